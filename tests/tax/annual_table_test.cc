/*
 * Tests the tax tables and the part-year month count. The cases cover the annual progressive table
 * with its truncation, the monthly table, the part-year table built from monthly bands, the
 * six-place monthly table for cumulative income, and the months of final and exit declarations
 * read from declaration variables. Each expected figure is the base times the band rate less that
 * band's deduction. Several cases carry the product and deduction as a worked note.
 */
#include "tax/annual_table.h"

#include <gtest/gtest.h>

#include "tax/testutil.h"

#include "annual_fixture.h"

namespace dodu::tax {
namespace {

using namespace core::literals;
using testing::DeclarationVariables;

using testing::D;

struct TaxCase {
  Decimal base, want;
};

// Zero and negative bases give zero. In the top band, 60,000.00 x 27.5% = 16,500.00, less
// 10,432.32, gives 6,067.68. Between 38,000 and 40,000 the tax rises by 300.00, a 15% marginal
// rate.
TEST(AnnualTableTest, AnnualTableBandsAndTruncation) {
  const TaxCase cases[] = {
      {"0"_dec, "0"_dec},
      {"-10"_dec, "0"_dec},
      {"22847.76"_dec, "0"_dec},     // the exempt band's limit
      {"22847.77"_dec, "0.00"_dec},  // truncate(1,713.58275 - 1,713.58)
      {"33919.80"_dec, "830.40"_dec},
      {"38000.00"_dec, "1442.43"_dec},
      {"40000.00"_dec, "1742.43"_dec},
      {"60000.00"_dec, "6067.68"_dec},
      {"83245.66"_dec, "12460.23"_dec},  // 22,892.5565 - 10,432.32 cut
      {"100235.00"_dec, "17132.30"_dec},
  };
  for (const TaxCase& c : cases) EXPECT_EQ(AnnualTax(c.base), c.want) << c.base;
}

// 2,000.00 x 7.5% = 150.00, less 142.80, gives 7.20. A base of 1,903.99 still falls in the exempt
// band.
TEST(AnnualTableTest, MonthlyTableStartsAbove1903_99) {
  const TaxCase cases[] = {
      {"1903.98"_dec, "0"_dec},
      {"1903.99"_dec, "0"_dec},
      {"2000.00"_dec, "7.20"_dec},
      {"5000.00"_dec, "505.64"_dec},
  };
  for (const TaxCase& c : cases) EXPECT_EQ(MonthlyTax(c.base), c.want) << c.base;
}

struct PartYearCase {
  Decimal base;
  int months;
  Decimal want;
};

TEST(AnnualTableTest, PartYearTableMultipliesTheMonthlyBands) {
  const PartYearCase cases[] = {
      // A partition in June: limits and deductions of the monthly table x 6.
      {"30000.00"_dec, 6, "3033.84"_dec},   // 8,250.00 - 6 x 869.36
      {"11423.94"_dec, 6, "0"_dec},         // 6 x 1,903.99
      {"12000.00"_dec, 6, "43.20"_dec},     // 900.00 - 856.80
      {"60000.00"_dec, 12, "6067.68"_dec},  // twelve months: 10,432.32 as the annual table
      {"60000.00"_dec, 0, "6067.68"_dec},   // no month counts as the year
  };
  for (const PartYearCase& c : cases) {
    EXPECT_EQ(PartYearTax(c.base, c.months), c.want) << c.base << " " << c.months;
  }
}

// The result is expected to be clamped at zero just above n x 1,903.99, including a base with
// three decimals.
TEST(AnnualTableTest, PartYearTableNeverNegative) {
  // Fault: just above n x 1,903.99 the cut product falls short of n x 142.80
  // and the table answered -0.01.
  EXPECT_EQ(PartYearTax("11423.95"_dec, 6), "0"_dec);
  EXPECT_EQ(PartYearTax("1903.995"_dec, 1), "0"_dec);
}

// Results keep six places, and the deductions carry three decimals (142.798, 354.798, 869.360)
// instead of two.
TEST(AnnualTableTest, RraMonthlyTaxKeepsSixPlaces) {
  const TaxCase cases[] = {
      {"1903.99"_dec, "0"_dec},
      {"3000"_dec, "95.202"_dec},             // 450.000000 - 354.798
      {"5000.123456"_dec, "505.673950"_dec},  // 1,375.033950 - 869.360
      {"2000.000001"_dec, "7.202"_dec},       // 150.000000 (rounded) - 142.798
  };
  for (const TaxCase& c : cases) EXPECT_EQ(RraMonthlyTax(c.base), c.want) << c.base;
}

struct MonthsCase {
  const char* name;
  const char* final_flag;
  const char* exit_flag;
  core::Date partition, deed, exit, start;
  bool part_year;
  int months;
  bool warns;
};

// A final declaration uses the partition month, which wins over the deed (June over March), and
// falls back to the deed month. An exit declaration uses the exit month, or exit less start plus
// one when the start falls in that year (8 - 3 + 1 = 6). A start after the exit gives 1. A missing
// date gives 12 with a warning.
TEST(AnnualTableTest, PartYearMonthsOfFinalAndExitDeclarations) {
  const core::Date blank;
  const MonthsCase cases[] = {
      {"regular", " ", " ", blank, blank, blank, blank, false, 12, false},
      {"final, partition in June", "S", " ", D(2019, 6, 10), D(2019, 3, 1), blank, blank, true, 6,
       false},
      {"final, deed only", "S", " ", blank, D(2019, 3, 1), blank, blank, true, 3, false},
      {"final, no date", "S", " ", blank, blank, blank, blank, true, 12, true},
      {"exit in August", " ", "S", blank, blank, D(2019, 8, 20), blank, true, 8, false},
      {"exit, start in March", " ", "S", blank, blank, D(2019, 8, 20), D(2019, 3, 5), true, 6,
       false},
      {"exit, start the year before", " ", "S", blank, blank, D(2019, 8, 20), D(2018, 11, 5), true,
       8, false},
      {"exit, start after exit", " ", "S", blank, blank, D(2019, 2, 20), D(2019, 5, 5), true, 1,
       false},
      {"exit, no date", " ", "S", blank, blank, blank, blank, true, 12, true},
  };
  // Every flag and date is set on fresh variables, so no case inherits dates from an earlier one.
  for (const MonthsCase& c : cases) {
    core::VariableMap v = DeclarationVariables();
    v.SetText("DECFINAL", c.final_flag);
    v.SetText("DECSAIDA", c.exit_flag);
    v.SetDate("DATAPARTI", c.partition);
    v.SetDate("DATALAVRA", c.deed);
    v.SetDate("DATASAIDA", c.exit);
    v.SetDate("DATADECIS", c.start);
    PartYearMonths m = PartYearMonthsOf(v);
    EXPECT_EQ(m.part_year, c.part_year) << c.name;
    EXPECT_EQ(m.months, c.months) << c.name;
    EXPECT_EQ(!m.warning.empty(), c.warns) << c.name;
    if (c.warns) {
      // Only the warning's last line is compared. It names month 12, the count used when the date
      // is missing.
      EXPECT_EQ(m.warning.back(), "O cálculo apresentado corresponde ao mês 12") << c.name;
    }
  }
}

}  // namespace
}  // namespace dodu::tax
