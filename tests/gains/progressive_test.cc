#include "gains/progressive.h"

#include <gtest/gtest.h>

#include "gains/gains_fixture.h"

namespace dodu::gains {
namespace {

using testing::D;
using testing::Dec;

TEST(ProgressiveTaxTest, WorkedExamples) {
  struct Case {
    const char* gain;
    const char* earlier;  // GANHOAN
    Date sale;
    int tipo_bem, tipopart;
    const char* tax;
    const char* rate;
  };
  const Date y2019 = D(2019, 6, 15);
  const Case cases[] = {
      {"5000000", "0", y2019, kRealEstate, 0, "750000", "15"},  // exactly the first band
      {"6000000", "0", y2019, kRealEstate, 0, "925000", "15.416667"},
      {"12000000", "0", y2019, kRealEstate, 0, "2025000", "16.875"},
      // The last band is taxed to the cent whatever the gain's width.
      {"40000000", "0", y2019, kRealEstate, 0, "7875000", "19.6875"},
      // 1,000,000.00 at 15 % and 1,000,000.00 at 17.5 %.
      {"2000000", "4000000", y2019, kRealEstate, 0, "325000", "16.25"},
      {"1000000", "4000000", y2019, kRealEstate, 0, "150000", "15"},
      {"1000000", "31000000", y2019, kRealEstate, 0, "225000", "22.5"},
      // Sales before 2017 are flat: real-estate fund quotas 20 %, shares 15 %.
      {"10000000", "0", D(2016, 5, 2), kParticipation, 3, "2000000", "20"},
      {"10000000", "0", D(2016, 5, 2), kParticipation, 1, "1500000", "15"},
      {"0", "0", y2019, kRealEstate, 0, "0", "0"},
      {"100.01", "0", y2019, kRealEstate, 0, "15", "15"},  // 15.0015 truncated
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.gain) + " after " + c.earlier);
    const ProgressiveTax t = VALIMP(Dec(c.gain), Dec(c.earlier), c.sale, c.tipo_bem, c.tipopart);
    EXPECT_EQ(t.tax, Dec(c.tax));
    EXPECT_EQ(t.rate, Dec(c.rate));
  }
}

// Fault: with an earlier gain the tax filled only the band the earlier gain fell
// in and the next one, so a gain crossing more bands was taxed short: 4,000,000.00
// earlier and 10,000,000.00 now gave 1,725,000.00 (9,000,000.00 at 17.5 % and
// 1,000,000.00 at 15 %) instead of the bands' 1,825,000.00.
TEST(ProgressiveTaxTest, EarlierGainWalksEveryBandTheGainCrosses) {
  const ProgressiveTax t = BandTax(Dec("10000000"), Dec("4000000"));
  EXPECT_EQ(t.tax, Dec("1825000"));  // 150,000 + 875,000 + 800,000
  EXPECT_NE(t.tax, Dec("1725000"));
  // Taxed in two sales or in one, the same gain pays the same tax.
  EXPECT_EQ(BandTax(Dec("4000000"), Dec("0")).tax + t.tax, BandTax(Dec("14000000"), Dec("0")).tax);
}

TEST(BandDistributionTest, PartsOfTheEarlierAndCurrentGain) {
  struct Case {
    const char* gain;
    const char* earlier;
    std::array<const char*, 4> earlier_parts;
    std::array<const char*, 4> current_parts;
  };
  const Case cases[] = {
      {"3000000", "0", {"0", "0", "0", "0"}, {"3000000", "0", "0", "0"}},
      {"40000000", "0", {"0", "0", "0", "0"}, {"5000000", "5000000", "20000000", "10000000"}},
      {"2000000", "4000000", {"4000000", "0", "0", "0"}, {"1000000", "1000000", "0", "0"}},
      {"3000000", "6000000", {"5000000", "1000000", "0", "0"}, {"0", "3000000", "0", "0"}},
      {"25000000", "12000000", {"5000000", "5000000", "2000000", "0"},
       {"0", "0", "18000000", "7000000"}},
      {"1000000", "35000000", {"5000000", "5000000", "20000000", "5000000"},
       {"0", "0", "0", "1000000"}},
      // The mended crossing: the current gain reaches the third band.
      {"10000000", "4000000", {"4000000", "0", "0", "0"}, {"1000000", "5000000", "4000000", "0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.gain) + " after " + c.earlier);
    const BandSplit s = FAIXAIMP(Dec(c.gain), Dec(c.earlier));
    for (int b = 0; b < kBandCount; ++b) {
      EXPECT_EQ(s.earlier[b], Dec(c.earlier_parts[b])) << "band " << b;
      EXPECT_EQ(s.current[b], Dec(c.current_parts[b])) << "band " << b;
    }
  }
}

}  // namespace
}  // namespace dodu::gains
