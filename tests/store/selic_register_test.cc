// The SELIC register: checks, the month proposed, the rate shown, the save.
#include "store/selic_register.h"

#include <gtest/gtest.h>

#include "store/maintenance_testutil.h"

namespace dodu::store {
namespace {

using testing::AppendTo;

// Fixture: each test builds the register file under /inst, opens it through ABERTURA for area 51
// and hands back the work area kSelicArea, which the helpers below query.
class SelicTest : public testing::OpenerFixture {
 protected:
  // The register with these (ANOMES, TJM) rows, opened in area 51.
  WorkArea& Open(const std::vector<std::pair<std::string, std::string>>& rows) {
    // Uses the layout FindTable(51) gives, so the file matches what ABERTURA opens; Create refuses
    // an existing table, so a test that opens again first closes and removes the file.
    EXPECT_TRUE(Table::Create(env, "/inst/UFIRM.DBF", FindTable(51)->layout, Sharing::kShared).ok());
    for (const auto& [am, tjm] : rows) AppendTo(env, "/inst/UFIRM.DBF", {{"ANOMES", am}, {"TJM", tjm}});
    // EXPECT rather than ASSERT: a gtest ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(ABERTURA(ctx, areas, 51).ok());
    return *areas.Get(kSelicArea);
  }
  std::string Proposed(WorkArea& a) {
    Result<std::optional<core::YearMonth>> m = ProposedMonth(a);
    EXPECT_TRUE(m.ok()) << m.status().ToString();
    // Folds both outcomes into one string: "none" for an empty answer, otherwise the month as
    // text, such as "2019-12".
    return m.ok() && *m ? (*m)->ToString() : "none";
  }
  WorkAreas areas;
};

TEST(SelicChecksTest, MonthsAndRates) {
  // Fault: the register took any month and any rate text, storing months such
  // as "201913" and rates that were not numbers.
  struct {
    int year, month;
    bool ok;
  } months[] = {{2019, 1, true}, {2019, 12, true}, {2019, 13, false}, {2019, 0, false},
                {19, 5, false},  {2100, 1, false}};
  for (const auto& m : months) EXPECT_EQ(AnoMes(m.year, m.month).has_value(), m.ok) << m.month;
  EXPECT_EQ(AnoMes(2019, 3), std::optional<std::string>("201903"));
  // Text is refused when the month is out of range, the length is short, a character is not a
  // digit, or the year is zero.
  for (const char* bad : {"201913", "20190", "2019a1", "000012"}) EXPECT_FALSE(ParseAnoMes(bad)) << bad;
  EXPECT_TRUE(ParseAnoMes("202001"));

  struct {
    const char* text;
    const char* want;  // nullptr: refused
  } rates[] = {{"0,87", "0.87"}, {" 1.2 ", "1.2"}, {"12", "12"}, {"999.99", "999.99"},
               {"", nullptr},    {"abc", nullptr}, {"1,2,3", nullptr}, {"-1", nullptr},
               {"1000", nullptr}, {"1.23456", nullptr}, {".", nullptr}};
  for (const auto& r : rates) {
    Result<core::Decimal> d = ParseRate(r.text);
    EXPECT_EQ(d.ok(), r.want != nullptr) << r.text;
    if (d.ok() && r.want) {
      EXPECT_EQ(*d, *core::Decimal::Parse(r.want)) << r.text;
    }
  }
}

TEST_F(SelicTest, ProposesTheFirstMonthWithoutARate) {
  WorkArea& a = Open({{"201910", "0.48"}, {"201911", "0.38"}, {"201912", "0"}, {"202001", "0"}});
  // 201912 is the first month whose rate is zero, so it is proposed.
  EXPECT_EQ(Proposed(a), "2019-12");
  EXPECT_EQ(RateOf(a, *core::YearMonth::Of(2019, 11))->ToString(), "0.38");
  // A month with no record reads as rate 1.
  EXPECT_EQ(RateOf(a, *core::YearMonth::Of(2018, 1))->ToString(), "1");  // no record
}

TEST_F(SelicTest, LastMonthWithARateAtTheEnd) {
  WorkArea& a = Open({{"201910", "0.48"}, {"201911", "0.38"}});
  // With no zero-rate month, the last month holding a rate is proposed.
  EXPECT_EQ(Proposed(a), "2019-11");
}

TEST_F(SelicTest, NoRateAnywhereEndsTheSearch) {
  // Fault: with every rate zero the search moved back for ever.
  WorkArea& a = Open({{"201901", "0"}, {"201902", "0"}});
  EXPECT_EQ(Proposed(a), "2019-01");
  // Close before removing the files; the index removal is ignored because the file may not exist.
  areas.CloseAll();
  ASSERT_TRUE(env.Remove("/inst/UFIRM.DBF").ok());
  (void)env.Remove("/inst/UFIRM.CDX");
  WorkArea& empty = Open({});
  EXPECT_EQ(Proposed(empty), "none");
}

TEST_F(SelicTest, SaveUpdatesOrAppends) {
  WorkArea& a = Open({{"201910", "0.48"}});
  // The first save updates the 201910 record in place and the second appends 201911, giving two
  // records.
  OPENER_ASSERT_OK(SaveRate(ctx, a, *core::YearMonth::Of(2019, 10), *core::Decimal::Parse("0.5")));
  OPENER_ASSERT_OK(SaveRate(ctx, a, *core::YearMonth::Of(2019, 11), *core::Decimal::Parse("0.38")));
  std::vector<std::string> imgs = testing::RecordImages(env, "/inst/UFIRM.DBF");
  ASSERT_EQ(imgs.size(), 2u);
  // Rates are stored with four decimals: 0.5 becomes 0.5000.
  EXPECT_EQ(imgs[0], " 201910  0.5000R$  ");
  EXPECT_EQ(imgs[1], " 201911  0.3800R$  ");
  // 201911 now holds a rate and is the last month, so it is proposed.
  EXPECT_EQ(Proposed(a), "2019-11");
}

}  // namespace
}  // namespace dodu::store
