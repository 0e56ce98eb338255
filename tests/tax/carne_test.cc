/*
 * Tests the carnê-leão computations on a CarneRow, a grid addressed as row.at(column, month) with
 * months 1 to 12 plus kYearRow. MonthDue applies the monthly table to a base built from the row's
 * columns, and InverseMonth works back from the paid tax to the income from individuals.
 * ConfCarne, SplitDeduction and SplitYear divide the deductions between social security and
 * dependants, and CalcLeaoTotal sums the carried tax of titular and dependants. CorrDarf adds the
 * Selic correction to unpaid differences. InverseMonth is checked by feeding its result back into
 * MonthDue, so the two must stay each other's inverse.
 */
#include "tax/carne.h"

#include <gtest/gtest.h>

#include <vector>

#include "tax/testutil.h"

namespace dodu::tax {
namespace {

using testing::D;
using testing::Dec;

TEST(CarneTest, MonthDueByTheMonthlyTable) {
  struct Case {
    const char* base;
    const char* tax;
  };
  // The tax is cut to centavos, not rounded: 69.1995 becomes 69.19. A zero or negative base gives
  // 0 rather than a negative tax.
  const Case cases[] = {
      {"1903.99", "0"},     {"1904.00", "0"},      // 1,904.00 x 7.5 % - 142.80
      {"2000.00", "7.20"},  {"2826.66", "69.19"},  // 211.9995 - 142.80, cut
      {"3000.00", "95.20"}, {"4000.00", "263.87"}, {"5000.00", "505.64"}, {"-100", "0"}, {"0", "0"},
  };
  for (const Case& c : cases) {
    // The base is income from individuals alone.
    CarneRow row;
    row.at(kFromIndividuals, 5) = Dec(c.base);
    // The last argument true asks MonthDue to fill the year row too, so both cells are checked.
    MonthDue(row, 5, true);
    EXPECT_EQ(row.at(kDue, 5), Dec(c.tax)) << c.base;
    EXPECT_EQ(row.at(kDue, kYearRow), Dec(c.tax)) << c.base;
  }
  // Base = individuals + abroad - cash book - deductions: 1,500 + 900 - 300 - 100.
  CarneRow row;
  row.at(kFromIndividuals, 1) = Dec("1500");
  row.at(kFromAbroad, 1) = Dec("900");
  row.at(kCashBook, 1) = Dec("300");
  row.at(kDeductions, 1) = Dec("100");
  // The base here is 2,000.00, the same as the 2000.00 case above, so the tax is again 7.20.
  MonthDue(row, 1, false);
  EXPECT_EQ(row.at(kDue, 1), Dec("7.20"));
  EXPECT_EQ(row.at(kDue, kYearRow), Dec("0")) << "no year sum asked";
}

TEST(CarneTest, InverseCalculationFindsTheIncome) {
  struct Case {
    const char* paid;
    const char* cash_book;
    const char* deductions;
    const char* abroad;
    const char* income;
  };
  // The 50-paid cases show that the cash book and the deductions both lower the base alike: 0 +
  // 189.59 and 89.59 + 100 give the same 2,760.26. Income from abroad lowers the income from
  // individuals instead: 2,032.00 + 1,000 matches the 3,032.00 of the 100-paid case with nothing
  // abroad.
  const Case cases[] = {
      {"0", "0", "0", "0", "1904.00"},        {"100", "0", "0", "0", "3032.00"},  // 15 % band
      {"500", "0", "0", "0", "4979.49"},                                          // 27.5 % band
      {"50", "0", "189.59", "0", "2760.26"},   // 7.5 % band over the deduction
      {"50", "89.59", "100", "0", "2760.26"},  // cash book and deductions alike
      {"100", "0", "0", "1000", "2032.00"},    // abroad is part of the gross
  };
  for (const Case& c : cases) {
    CarneRow row;
    row.at(kPaid, 4) = Dec(c.paid);
    row.at(kCashBook, 4) = Dec(c.cash_book);
    row.at(kDeductions, 4) = Dec(c.deductions);
    row.at(kFromAbroad, 4) = Dec(c.abroad);
    // InverseMonth writes kFromIndividuals for the month and for the year row.
    InverseMonth(row, 4);
    EXPECT_EQ(row.at(kFromIndividuals, 4), Dec(c.income)) << "paid " << c.paid;
    EXPECT_EQ(row.at(kFromIndividuals, kYearRow), Dec(c.income));
    EXPECT_EQ(row.at(kPaid, 4), Dec(c.paid)) << "a matching band keeps the paid tax";
    MonthDue(row, 4, true);
    // The found income is a centavo amount, so the recomputed tax is compared only after both
    // sides are rounded to whole units.
    EXPECT_EQ(row.at(kDue, 4).RoundHalfAway(0), Dec(c.paid).RoundHalfAway(0)) << c.paid;
  }
  // Income from abroad above the gross: the income from individuals stays 0.
  CarneRow row;
  row.at(kFromAbroad, 1) = Dec("5000");
  // With nothing paid, the gross needed is 1,904.00, well below the 5,000 from abroad, so the
  // income from individuals is held at 0 rather than going negative.
  InverseMonth(row, 1);
  EXPECT_EQ(row.at(kFromIndividuals, 1), Dec("0"));
}

TEST(CarneTest, DeductionColumnSplit) {
  // Two dependants: D = 379.18.
  struct Case {
    const char* typed;
    DeductionEntry::Action action;
    const char* if_yes;
    const char* if_no;
    const char* social_security_if_yes;
  };
  // Only a typed value that differs from D is asked about. Above D, the excess becomes social
  // security if the answer is yes: 500.00 - 379.18 = 120.82. Below D, all of it does and the no
  // answer gives 0.
  const Case cases[] = {
      {"500.00", DeductionEntry::kAsk, "500.00", "379.18", "120.82"},
      {"300.00", DeductionEntry::kAsk, "300.00", "0", "300.00"},
      {"379.18", DeductionEntry::kKeep, "379.18", "0", "0"},
      {"0", DeductionEntry::kKeep, "0", "0", "0"},
  };
  for (const Case& c : cases) {
    DeductionEntry e = ConfCarne(Dec(c.typed), true, 2);
    EXPECT_EQ(e.action, c.action) << c.typed;
    EXPECT_EQ(e.if_yes, Dec(c.if_yes)) << c.typed;
    // if_no is compared only when the entry asks.
    if (e.action == DeductionEntry::kAsk) {
      EXPECT_EQ(e.if_no, Dec(c.if_no)) << c.typed;
    }
    EXPECT_EQ(SplitDeduction(e.if_yes, Dec("379.18")).social_security,
              Dec(c.social_security_if_yes))
        << c.typed;
  }
  EXPECT_EQ(ConfCarne(Dec("500"), true, 2).message.at(0),
            "O valor      120,82 deve ser considerado como  Previdência?");
  // With the second argument false the entry is refused, and the two message lines are the only
  // ones expected.
  DeductionEntry dep = ConfCarne(Dec("500"), false, 2);
  EXPECT_EQ(dep.action, DeductionEntry::kRefused);
  EXPECT_EQ(dep.message.size(), 2u);

  CarneRow titular;
  titular.at(kDeductions, 1) = Dec("500");
  titular.at(kDeductions, 2) = Dec("300");
  titular.at(kDeductions, 3) = Dec("379.18");
  // The month results are summed: social security 120.82 + 300 + 0 = 420.82, and dependants 379.18
  // + 0 + 379.18 = 758.36.
  DeductionSplit year = SplitYear(titular, 2);
  EXPECT_EQ(year.social_security, Dec("420.82"));
  EXPECT_EQ(year.dependants, Dec("758.36"));
}

TEST(CarneTest, CarriedTaxByPaidOrLarger) {
  std::vector<CarneRow> rows(2);
  rows[0].at(kPaid, 1) = Dec("100");
  rows[0].at(kDue, 1) = Dec("150");
  rows[0].at(kPaid, 2) = Dec("200");
  rows[0].at(kDue, 2) = Dec("150");
  rows[1].cpfdepen = "12345678909";
  rows[1].at(kDue, 5) = Dec("30");
  rows[1].at(kPaid, kYearRow) = Dec("999");  // the year row is not counted again
  // With false, each month takes the larger of paid and due: 150 + 200 = 350 for the titular. A
  // row with cpfdepen set counts as a dependant's, and the year row's 999 is skipped.
  CarriedTax larger = CalcLeaoTotal(rows, false);
  EXPECT_EQ(larger.titular, Dec("350"));
  EXPECT_EQ(larger.dependants, Dec("30"));
  // With true, only the paid cells count, so the dependant's 30 of due tax drops to 0.
  CarriedTax paid = CalcLeaoTotal(rows, true);
  EXPECT_EQ(paid.titular, Dec("300"));
  EXPECT_EQ(paid.dependants, Dec("0"));
}

TEST(CarneTest, CorrectionOfUnpaidDifferences) {
  const auto selic = testing::Selic2019To2020();
  CarneRow row;
  // March 2019: due 111.76, paid 100.00, due date 30/04/2019.
  row.at(kDue, 3) = Dec("111.76");
  row.at(kPaid, 3) = Dec("100");
  // June 2019 fully paid: nothing, whatever the dates.
  row.at(kDue, 6) = Dec("50");
  row.at(kPaid, 6) = Dec("50");
  // November 2019: due 40.00 unpaid, due 30/12/2019.
  row.at(kDue, 11) = Dec("40");
  // CorrDarf returns a status carrying the age of the Selic table, and on success it writes
  // kCorrected for each month and the year row.
  auto age = CorrDarf(row, D(2020, 9, 30), selic, D(2020, 9, 30));
  ASSERT_TRUE(age.ok()) << age.status().message();
  EXPECT_EQ(*age, SelicAge::kCurrent);
  // 11.76 x (1 + 20 % + 1 % + 5.86 % of May 2019 .. August 2020) = 14.918736
  EXPECT_EQ(row.at(kCorrected, 3), Dec("14.92"));
  EXPECT_EQ(row.at(kCorrected, 6), Dec("0"));
  // 40.00 x (1 + 20 % + 1 % + 2.09 % of January .. August 2020) = 49.236
  EXPECT_EQ(row.at(kCorrected, 11), Dec("49.24"));
  EXPECT_EQ(row.at(kCorrected, kYearRow), Dec("64.16"));

  // Paid on the due date itself: the difference alone.
  CarneRow on_time;
  on_time.at(kDue, 6) = Dec("80");
  // Paying on the due date adds neither interest nor fine.
  ASSERT_TRUE(CorrDarf(on_time, D(2019, 7, 31), selic, D(2019, 7, 31)).ok());
  EXPECT_EQ(on_time.at(kCorrected, 6), Dec("80"));
  // Two days after the due date 31/07/2019, in the next month: 0.66 % and 1 %.
  ASSERT_TRUE(CorrDarf(on_time, D(2019, 8, 2), selic, D(2019, 8, 2)).ok());
  EXPECT_EQ(on_time.at(kCorrected, 6), Dec("81.33"));  // 80 x 1.0166 = 81.328

  // A blank payment date clears the column.
  ASSERT_TRUE(CorrDarf(row, core::Date(), selic, D(2020, 9, 30)).ok());
  EXPECT_EQ(row.at(kCorrected, kYearRow), Dec("0"));
}

TEST(CarneTest, CorrectionWithAMissingSelicMonthFails) {
  auto selic = testing::Selic2019To2020();
  // The table's 14th entry is the month the expected message names. Removing it makes any
  // correction that spans that month fail.
  selic.erase(selic.begin() + 13);  // February 2020
  CarneRow row;
  row.at(kDue, 11) = Dec("40");
  row.at(kCorrected, 11) = Dec("1");
  auto age = CorrDarf(row, D(2020, 9, 30), selic, D(2020, 9, 30));
  ASSERT_FALSE(age.ok());
  EXPECT_EQ(age.status().message(), "Taxa Selic de Fevereiro/2020 não cadastrada");
  // The failure is reported before any cell is written, so the stale 1 survives.
  EXPECT_EQ(row.at(kCorrected, 11), Dec("1")) << "the row is left as it was";
}

TEST(CarneTest, FillModeAndGridNames) {
  // Only 3 selects the cash-book ledger; 0 and 7 alike fall back to the individual mode.
  EXPECT_EQ(FillModeOf(Dec("3")), FillMode::kCashBookLedger);
  EXPECT_EQ(FillModeOf(Dec("0")), FillMode::kIndividual);
  EXPECT_EQ(FillModeOf(Dec("7")), FillMode::kIndividual);
  // The name joins the first number to the second written as two digits, so 2 becomes "02".
  EXPECT_EQ(CarneFieldName(7, 13), "I2_713");
  EXPECT_EQ(CarneFieldName(1, 2), "I2_102");
}

// The register's carnê-leão summary: every person's months with a corrected
// tax above 0, counted and summed; other kinds and the year row do not count.
TEST(CarneTest, SummaryCountsEveryPersonsMonthsWithTax) {
  CarneRow titular, dependant;
  titular.at(kCorrected, 1) = Dec("100.50");
  titular.at(kCorrected, 2) = Dec("-5");
  titular.at(kCorrected, kYearRow) = Dec("95.50");
  titular.at(kDue, 3) = Dec("70");
  dependant.at(kCorrected, 12) = Dec("20");
  // Only months 1 and 12 count, at 100.50 + 20 = 120.50. The -5 month, the year row and the kDue
  // cell are left out.
  const CarneSummary s = CarneSummaryOf({titular, dependant});
  EXPECT_EQ(s.months, 2);
  EXPECT_EQ(s.due, Dec("120.50"));
  EXPECT_EQ(CarneSummaryOf({}).months, 0);
}

}  // namespace
}  // namespace dodu::tax
