// The totals block of the assets and debts screen and its attention colour.
#include "tax/asset_totals.h"

#include <gtest/gtest.h>

namespace dodu::tax {
namespace {

using core::Decimal;

// Builds one screen row by declaring each listed field as a two-decimal value from integer cents,
// so 10000000 becomes 100,000.00; a field not listed is never declared on that row.
core::VariableMap Row(std::initializer_list<std::pair<const char*, int64_t>> cents) {
  core::VariableMap v;
  for (const auto& [name, value] : cents) v.Declare(name, Decimal::FromScaled(value, 2));
  return v;
}

TEST(AssetScreenTotalsTest, SumsDeclaredColumnsAndTheDifference) {
  core::VariableMap house = Row({{"I7_3", 10000000}, {"I7_4", 10000000}, {"I7_9", 9000000}});
  // The car row lacks I7_9 entirely, so assets_declared stays at the house's 90,000.00, showing
  // that an absent field adds nothing.
  core::VariableMap car = Row({{"I7_3", 4000000}, {"I7_4", 3500000}});  // no I7_9 field at all
  core::VariableMap loan =
      Row({{"I8_3", 2000000}, {"I8_4", 1500000}, {"I8_6", 2000000}, {"I8_7", 600000}});
  const AssetScreenTotals t = AssetScreenTotalsOf({&house, &car}, {&loan});
  // Previous assets sum I7_3 over both rows (100,000 + 40,000 = 140,000.00); current assets sum
  // I7_4 (100,000 + 35,000 = 135,000.00).
  EXPECT_EQ(t.lines.assets_previous, Decimal::FromScaled(14000000, 2));
  EXPECT_EQ(t.lines.assets_current, Decimal::FromScaled(13500000, 2));
  EXPECT_EQ(t.assets_declared, Decimal::FromScaled(9000000, 2));
  // debts_declared reads the loan's I8_6, 20,000.00, apart from its previous and current columns.
  EXPECT_EQ(t.debts_declared, Decimal::FromScaled(2000000, 2));
  // E = 20,000.00 - 15,000.00; F - E = 6,000.00 - 5,000.00.
  EXPECT_EQ(t.amortisation(), Decimal::FromScaled(500000, 2));
  EXPECT_EQ(t.paid_less_amortisation(), Decimal::FromScaled(100000, 2));
}

TEST(AssetScreenTotalsTest, AttentionColourRule) {
  struct Case {
    const char* name;
    int64_t declared, column;
    bool rectifying, attention;
  } cases[] = {
      {"equal sums", 150000, 150000, false, false},
      {"different sums", 150000, 140000, false, true},
      {"nothing declared beside a value", 0, 140000, false, true},
      {"both empty", 0, 0, false, false},
      {"rectifying never", 150000, 140000, true, false},
  };
  // Attention is expected only where the two sums differ, including 0 beside 1,400.00, and never
  // for a rectifying declaration.
  for (const Case& c : cases) {
    EXPECT_EQ(DeclaredSumNeedsAttention(Decimal::FromScaled(c.declared, 2),
                                        Decimal::FromScaled(c.column, 2), c.rectifying),
              c.attention)
        << c.name;
  }
}

}  // namespace
}  // namespace dodu::tax
