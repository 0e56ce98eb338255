// The rural activity's result: the worked figures of the activity's rules,
// one case per row.
#include "tax/rural.h"

#include <gtest/gtest.h>

#include "tax/testutil.h"

namespace dodu::tax {
namespace {

using core::Decimal;
using testing::Dec;

struct ResultCase {
  const char* name;
  const char* receipts;
  const char* expenses;
  const char* prior_losses;
  bool option20;
  const char* advances_year;
  const char* advances_earlier;
  // expected
  const char* result1;
  const char* compensated;
  const char* taxable;
  const char* loss_balance;
  const char* loss_of_year;
  const char* non_taxable;
};

TEST(RuralResultTest, ActivityInBrazil) {
  const ResultCase cases[] = {
      {"profit compensates the earlier losses", "100000", "60000", "10000", false, "0", "0",
       "40000", "10000", "30000", "0", "0", "10000"},
      {"a loss year carries the losses and the year's loss", "50000", "80000", "10000", false,
       "0", "0", "-30000", "0", "0", "40000", "30000", "0"},
      // The option taxes 20 % of the receipts and gives up the loss balance.
      {"a loss year with the 20 % option", "50000", "80000", "10000", true, "0", "0", "-30000",
       "0", "10000", "0", "30000", "0"},
      // 40,000 + 5,000 - (2,000 + 30,000).
      {"advances make the non-taxable result", "100000", "60000", "10000", false, "5000",
       "2000", "40000", "10000", "30000", "0", "0", "13000"},
      // A profit smaller than the losses compensates only itself; what was
      // compensated stays in the non-taxable result.
      {"a profit below the losses", "30000", "25000", "8000", false, "0", "0", "5000", "5000",
       "0", "3000", "0", "5000"},
  };
  for (const ResultCase& c : cases) {
    SCOPED_TRACE(c.name);
    RuralFigures f;
    f.i4r_01 = Dec(c.receipts);
    f.i4r_02 = Dec(c.expenses);
    f.i4r_04 = Dec(c.prior_losses);
    f.i5_09 = Dec(c.advances_year);
    f.i5_10 = Dec(c.advances_earlier);
    f.option20 = c.option20;
    ComputeRuralResult(f);
    EXPECT_EQ(f.i4r_03, Dec(c.result1));
    EXPECT_EQ(f.i4r_05, Dec(c.compensated));
    EXPECT_EQ(f.i4r_06, Dec(c.receipts) * Dec("0.2"));
    EXPECT_EQ(f.i4r_07, Dec(c.taxable));
    EXPECT_EQ(f.i5_08, Dec(c.loss_balance));
    EXPECT_EQ(RuralLossOfYear(f), Dec(c.loss_of_year));
    EXPECT_EQ(f.i6_10, Dec(c.non_taxable));
  }
}

TEST(RuralResultTest, PropertyAbroadAtTheSettingsDollarRate) {
  // 50,000 and 30,000 of the local currency at 5.0 per dollar, the settings
  // rate 4.0301.
  const PropertyAbroad p = PropertyAbroadResult(Dec("50000"), Dec("30000"), Dec("5"), Dec("4.0301"));
  EXPECT_EQ(p, (PropertyAbroad{Dec("4000"), Dec("2000"), Dec("8060.20")}));

  RuralFigures f;
  const RuralAbroadInput abroad{SumPropertiesAbroad({p}), Dec("4.0301")};
  ComputeRuralResult(f, &abroad);
  EXPECT_EQ(f.i4r_01, Dec("4000"));
  EXPECT_EQ(f.i4r_03, Dec("16120.40"));
  EXPECT_EQ(f.i4r_06, Dec("8060.20"));
  EXPECT_EQ(f.i4r_07, Dec("16120.40"));
  f.option20 = true;
  ComputeRuralResult(f, &abroad);
  EXPECT_EQ(f.i4r_07, Dec("8060.20"));
}

// Fault: a property whose currency value was not typed yet divided by zero.
// The ratio is 0, and so are the results built on it.
TEST(RuralResultTest, PropertyAbroadWithoutCurrencyValueIsZero) {
  EXPECT_EQ(PropertyAbroadResult(Dec("50000"), Dec("30000"), Decimal(), Dec("4.0301")),
            PropertyAbroad{});
}

TEST(RuralLedgerTest, MonthlyTotalsFromTheCashBook) {
  const core::Date march = testing::D(2019, 3, 10);
  const std::vector<Decimal> shares = {Dec("50"), Dec("100")};
  struct Case {
    const char* name;
    RuralLedgerEntry entry;
    int mode;
    const char* march_receipts;
    const char* march_expenses;
  };
  const Case cases[] = {
      {"mode 0 weighs by the property's share", {march, Dec("1000"), 1, true}, 0, "500", "0"},
      {"mode 2 counts in full", {march, Dec("1000"), 1, true}, 2, "1000", "0"},
      {"no property counts in full", {march, Dec("1000"), 0, true}, 0, "1000", "0"},
      {"a property beyond the list counts in full", {march, Dec("1000"), 3, true}, 0, "1000", "0"},
      {"an expense", {march, Dec("250.10"), 1, false}, 0, "0", "125.05"},
      {"no date counts in no month", {core::Date(), Dec("1000"), 0, true}, 0, "0", "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RuralMonths m = SumRuralLedger({c.entry}, shares, c.mode);
    EXPECT_EQ(m[2], (RuralMonth{Dec(c.march_receipts), Dec(c.march_expenses)}));
    EXPECT_EQ(RuralYearTotals(m), m[2]);
  }
}

TEST(RuralLedgerTest, MonthMarkedWhenExpensesExceedReceipts) {
  EXPECT_TRUE(RuralMonthMarked({Dec("1000"), Dec("1500")}));
  EXPECT_FALSE(RuralMonthMarked({Dec("1500"), Dec("1500")}));
  EXPECT_FALSE(RuralMonthMarked({}));
}

TEST(RuralLedgerTest, ModeCycle) {
  EXPECT_EQ(NextLedgerMode(0), 1);
  EXPECT_EQ(NextLedgerMode(1), 2);
  EXPECT_EQ(NextLedgerMode(2), 0);
  EXPECT_EQ(NextLedgerMode(7), 0);
}

RuralActivity Activity(const char* i4r_03, const char* i4r_04, const char* i5_08,
                       const char* i5_09, const char* taxable, const char* non_taxable) {
  RuralActivity a;
  a.figures.i4r_03 = Dec(i4r_03);
  a.figures.i4r_04 = Dec(i4r_04);
  a.figures.i5_08 = Dec(i5_08);
  a.figures.i5_09 = Dec(i5_09);
  a.figures.i4r_07 = Dec(taxable);
  a.figures.i6_10 = Dec(non_taxable);
  return a;
}

TEST(RuralDeclarationTest, LinesSevenAndElevenAddBothActivities) {
  const RuralActivity br = Activity("40000", "10000", "0", "0", "30000", "13000");
  const RuralActivity ex = Activity("16120.40", "0", "0", "0", "16120.40", "0");
  const RuralDeclaration d = CombineRuralActivities(br, &ex);
  EXPECT_EQ(d.i13_07, Dec("46120.40"));
  EXPECT_EQ(d.i3_11, Dec("13000"));
  EXPECT_EQ(d.trib_br, Dec("30000"));
  EXPECT_EQ(d.trib_ex, Dec("16120.40"));
  // Without an activity abroad its figures count as 0.
  EXPECT_EQ(CombineRuralActivities(br, nullptr).i13_07, Dec("30000"));
}

TEST(RuralDeclarationTest, DebtsGiveAmortisationOrBorrowing) {
  RuralActivity br;
  br.debts = SumRuralDebts({{Dec("20000"), Dec("15000")}, {Dec("10000"), Dec("5000")}});
  EXPECT_EQ(br.debts, (RuralDebtTotals{Dec("30000"), Dec("20000")}));
  RuralDeclaration d = CombineRuralActivities(br, nullptr);
  EXPECT_EQ(d.amorur, Dec("10000"));
  EXPECT_EQ(d.emprur, Decimal());

  br.debts = {Dec("20000"), Dec("30000")};
  d = CombineRuralActivities(br, nullptr);
  EXPECT_EQ(d.emprur, Dec("10000"));
  EXPECT_EQ(d.amorur, Decimal());
  // The debts of both activities together.
  RuralActivity ex;
  ex.debts = {Dec("10000"), Dec("0")};
  d = CombineRuralActivities(br, &ex);
  EXPECT_EQ(d.emprur, Decimal());
  EXPECT_EQ(d.amorur, Decimal());
}

// Fault: PREJRUR took away only the advances of the activity on screen, so the
// declaration's figure changed with the activity visited last. The advances of
// both activities are taken away, whichever is current.
TEST(RuralDeclarationTest, RuralLossLessTheAdvancesOfBothActivities) {
  // Brazil: loss of the year 30,000 with 4,000 advanced; abroad: a loss of
  // 5,000 with 1,000 advanced.
  const RuralActivity br = Activity("-30000", "10000", "40000", "4000", "0", "0");
  const RuralActivity ex = Activity("-5000", "0", "5000", "1000", "0", "0");
  EXPECT_EQ(CombineRuralActivities(br, &ex).prejrur, Dec("30000"));
  EXPECT_EQ(CombineRuralActivities(ex, &br).prejrur, Dec("30000"));
  // Advances above the losses leave nothing.
  const RuralActivity big = Activity("-1000", "0", "1000", "50000", "0", "0");
  EXPECT_EQ(CombineRuralActivities(big, &ex).prejrur, Decimal());
}

TEST(RuralHerdTest, FinalStockNeverNegative) {
  // Initial 10, purchases 0, births 2, consumption 3: sales of 10 leave -1.
  HerdRow row = {Dec("10"), Dec("0"), Dec("2"), Dec("3"), Dec("0")};
  EXPECT_FALSE(HerdEditAccepted(row, 4, Dec("10")));
  EXPECT_TRUE(HerdEditAccepted(row, 4, Dec("9")));
  row[4] = Dec("9");
  EXPECT_EQ(HerdFinalStock(row), Decimal());
}

// Fault: only consumption and sales were checked, so lowering the purchases
// after a sale left the final stock negative. Every column is checked.
TEST(RuralHerdTest, LoweringPurchasesAfterASaleIsRefused) {
  const HerdRow row = {Dec("10"), Dec("5"), Dec("0"), Dec("0"), Dec("15")};
  EXPECT_FALSE(HerdEditAccepted(row, 1, Dec("4")));
  EXPECT_FALSE(HerdEditAccepted(row, 0, Dec("9")));
  EXPECT_TRUE(HerdEditAccepted(row, 1, Dec("6")));
}

TEST(RuralVariablesTest, FiguresReadAndWrittenByName) {
  core::VariableMap v;
  testing::DeclareNumbers(v, {"I4R_01", "I4R_02", "I4R_03", "I4R_04", "I4R_05", "I4R_06",
                              "I4R_07", "I5_08", "I5_09", "I5_10", "I6_10", "I13_07", "I3_11",
                              "PREJRUR", "EMPRUR", "AMORUR"});
  v.Declare("OPT_20", std::string("N"));
  v.Declare("OPT_20E", std::string("S"));
  v.SetNumber("I4R_01", Dec("100000"));
  v.SetNumber("I4R_02", Dec("60000"));
  v.SetNumber("I4R_04", Dec("10000"));
  EXPECT_FALSE(RuralFiguresOf(v, true).option20);
  EXPECT_TRUE(RuralFiguresOf(v, false).option20);
  RuralFigures f = RuralFiguresOf(v, true);
  ComputeRuralResult(f);
  StoreRuralFigures(f, v);
  EXPECT_EQ(v.Number("I4R_07"), Dec("30000"));
  StoreRuralDeclaration(CombineRuralActivities({f, {}}, nullptr), v);
  EXPECT_EQ(v.Number("I13_07"), Dec("30000"));
  EXPECT_EQ(v.Number("I3_11"), Dec("10000"));
}

}  // namespace
}  // namespace dodu::tax
