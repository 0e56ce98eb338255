/*
 * Tests CorrectTax, which turns a tax balance into either a refund (a negative balance) or one
 * quota, then adds interest at a percent rate and cuts the result to centavos. It also tests
 * SelicHasPreviousMonth, which tells whether the Selic register holds the month before a given
 * date.
 */
#include "tax/corrected_tax.h"

#include <gtest/gtest.h>

#include <vector>

#include "tax/testutil.h"

namespace dodu::tax {
namespace {

using testing::D;
using testing::Dec;

TEST(CorrectedTaxTest, RefundAndQuotaWithTheirInterest) {
  struct Case {
    const char* imppgre;
    int quotas;
    const char* rate;
    const char* quota, *refund, *corrected;
    const char* why;
  };
  // A quota is the balance divided by the quotas and cut: 1,000 / 3 = 333.33. Interest is cut too:
  // 100 x 1.999 % = 1.999 gives 101.99. A refund of 1,000 at 2.5 % is 1,025.00 whatever the quota
  // count.
  const Case cases[] = {
      {"-1000.00", 1, "2.5", "0", "1000.00", "1025.00", "the refund of the worked example"},
      {"-1000.00", 0, "2.5", "0", "1000.00", "1025.00", "a refund ignores the quotas"},
      {"900.00", 3, "1.13", "300.00", "0", "303.39", "one quota of three"},
      {"1000.00", 3, "0", "333.33", "0", "333.33", "the quota cut to centavos"},
      {"1000.00", 0, "1.5", "1000.00", "0", "1015.00", "no quotas counts as one, no failure"},
      {"100.00", 1, "1.999", "100.00", "0", "101.99", "the interest cut, not rounded"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const CorrectedTax t = CorrectTax(Dec(c.imppgre), c.quotas, Dec(c.rate));
    EXPECT_EQ(t.quota, Dec(c.quota));
    EXPECT_EQ(t.refund, Dec(c.refund));
    EXPECT_EQ(t.corrected, Dec(c.corrected));
  }
}

TEST(CorrectedTaxTest, TheRegisterMustHoldThePreviousMonth) {
  const std::vector<SelicRow> to_november = {{*YearMonth::Of(2020, 10), Dec("0.16")},
                                             {*YearMonth::Of(2020, 11), Dec("0.15")}};
  // A date in December 2020 needs November, which is present. A date in January 2021 needs
  // December 2020, and an empty register never holds it.
  EXPECT_TRUE(SelicHasPreviousMonth(to_november, D(2020, 12, 15)));
  EXPECT_FALSE(SelicHasPreviousMonth(to_november, D(2021, 1, 10)));  // December is needed
  const std::vector<SelicRow> to_december = {{*YearMonth::Of(2020, 12), Dec("0.16")}};
  EXPECT_TRUE(SelicHasPreviousMonth(to_december, D(2021, 1, 10)));
  EXPECT_FALSE(SelicHasPreviousMonth({}, D(2020, 12, 15)));
}

}  // namespace
}  // namespace dodu::tax
