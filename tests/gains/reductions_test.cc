#include "gains/internal/reductions.h"

#include <gtest/gtest.h>

#include "gains/gains_fixture.h"

namespace dodu::gains {
namespace {

using testing::D;
using testing::Dec;

TEST(ReductionsTest, MonthCountCountsBothEnds) {
  struct Case {
    Date a, b;
    int months;
  };
  const Case cases[] = {
      {D(2019, 9, 10), D(2010, 3, 1), 115},
      {D(2019, 3, 31), D(2019, 3, 1), 1},
      {D(2005, 11, 30), D(1980, 5, 5), 119},  // counted from January 1996
      {D(2019, 6, 15), D(2005, 12, 1), 163},
      {D(2019, 3, 1), D(2019, 5, 1), -1},  // after the sale's month
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DIF_MESES(c.a, c.b), c.months) << c.a << " from " << c.b;
  }
}

// Fault: only acquisitions before 31/12/1995 were counted from 01/01/1996, so
// one on 31/12/1995 itself counted December 1995 too: one month more than any
// earlier acquisition (120 instead of 119 months up to November 2005).
TEST(ReductionsTest, AcquisitionOnTheLastDayOf1995CountsFrom1996) {
  EXPECT_EQ(DIF_MESES(D(2005, 11, 30), D(1995, 12, 31)), 119);
  EXPECT_EQ(CALC_RED(D(1995, 12, 31), D(2019, 6, 15), false).rate1,
            CALC_RED(D(1990, 7, 1), D(2019, 6, 15), false).rate1);
  EXPECT_EQ(DIF_MESES(D(2005, 11, 30), D(1996, 1, 1)), 119);
}

TEST(ReductionsTest, PreNinetyEightyEightPercent) {
  struct Case {
    Date parcel;
    bool exterior;
    int percent;
  };
  const Case cases[] = {
      {D(1980, 5, 5), false, 45},  {D(1965, 1, 1), false, 100}, {D(1969, 12, 31), false, 100},
      {D(1970, 1, 1), false, 95},  {D(1988, 12, 31), false, 5}, {D(1989, 1, 1), false, 0},
      {D(1980, 5, 5), true, 0},    {Date(), false, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FPER_RED(c.parcel, c.exterior), c.percent) << c.parcel;
  }
}

TEST(ReductionsTest, RatesByTheSaleDate) {
  struct Case {
    const char* what;
    Date parcel, sale;
    const char* rate1;
    const char* rate2;
  };
  const Case cases[] = {
      // Both factors, to 8 decimals: 119 months at 1.0060, 163 at 1.0035.
      {"bought 1980, sold 2019", D(1980, 5, 5), D(2019, 6, 15), "0.50927261", "0.43419396"},
      // Acquisition before 1996: the same months as one in January 1996.
      {"bought 1990, sold 2019", D(1990, 7, 1), D(2019, 6, 15), "0.50927261", "0.43419396"},
      // A parcel after 2005: FR2 only, 115 months (0.3308836108...). Every
      // case keeps 8 decimals: cut to 6 (0.330883) the reduction of a large
      // gain lost cents.
      {"bought 03/2010", D(2010, 3, 1), D(2019, 9, 10), "0", "0.33088361"},
      {"bought 15/03/2010, sold 15/08/2019", D(2010, 3, 15), D(2019, 8, 15), "0", "0.32854170"},
      // A sale between 14/10/2005 and 30/11/2005: FR1 only (68 months).
      {"sold 20/10/2005", D(2000, 3, 15), D(2005, 10, 20), "0.33420993", "0"},
      // A sale in December 2005: FR1 up to November (66 months), FR2 one month.
      {"sold 05/12/2005", D(2000, 6, 10), D(2005, 12, 5), "0.32619648", "0.00348779"},
      {"sold 2004", D(2000, 1, 1), D(2004, 6, 1), "0", "0.17194029"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ReductionRates r = CALC_RED(c.parcel, c.sale, false);
    EXPECT_EQ(r.rate1, Dec(c.rate1));
    EXPECT_EQ(r.rate2, Dec(c.rate2));
    EXPECT_TRUE(r.message.empty());
  }
}

TEST(ReductionsTest, ParcelAfterTheSaleAndTaxpayerAbroad) {
  const ReductionRates late = CALC_RED(D(2019, 11, 1), D(2019, 6, 15), false);
  EXPECT_EQ(late.rate1, Decimal());
  EXPECT_EQ(late.rate2, Decimal());
  EXPECT_EQ(late.message, Message{"Data invalida. Posterior ao mes da venda"});

  const ReductionRates abroad = CALC_RED(D(1980, 5, 5), D(2019, 6, 15), true);
  EXPECT_EQ(abroad.rate1, Decimal());
  EXPECT_EQ(abroad.rate2, Decimal());
}

}  // namespace
}  // namespace dodu::gains
