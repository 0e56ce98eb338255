// The variable-income statements: the recomputation of both grids, the
// loading of a statement from the stored rows, the lines stored, the
// declaration figures and the cell rules.
#include "tax/variable_income.h"

#include <gtest/gtest.h>

#include "tax/testutil.h"

namespace dodu::tax {
namespace {

using core::Decimal;
using testing::Dec;

// A stored row of a statement with the given months (January first).
VariableIncomeRow VarRow(int line, const char* column, std::vector<const char*> months,
                         const char* person = "") {
  VariableIncomeRow r;
  r.line = line;
  r.column = column;
  r.person = person;
  for (size_t i = 0; i < months.size(); ++i) r.months[i] = Dec(months[i]);
  return r;
}

TEST(VariableIncomeStatement, AllZeroStatementStoresNoLine) {
  for (char column : {kCommonColumn, kDayTradeColumn, kFundColumn}) {
    Statement s = EmptyStatement(column);
    RecomputeStatement(s);
    EXPECT_TRUE(LinesToStore(s).empty()) << column;
  }
  EXPECT_EQ(EmptyStatement('7').column, kCommonColumn);
  EXPECT_EQ(EmptyStatement('3').LineCount(), kFundLines);
  EXPECT_EQ(EmptyStatement('2').LineCount(), kStockLines);
}

TEST(VariableIncomeStatement, JanuaryLossIsKeptNegativeAndCarried) {
  Statement s = EmptyStatement(kCommonColumn);
  s.At(15, 1) = Dec("1000.00");  // typed positive
  s.At(1, 1) = Dec("400.00");
  RecomputeStatement(s);
  EXPECT_EQ(s.At(15, 1), Dec("-1000.00"));
  EXPECT_EQ(s.At(14, 1), Dec("400.00"));
  EXPECT_EQ(s.At(16, 1), Decimal());
  EXPECT_EQ(s.At(17, 1), Dec("-600.00"));
  EXPECT_EQ(s.At(15, 2), Dec("-600.00"));
  // February with a gain of 1000.00 uses the carried loss up.
  s.At(4, 2) = Dec("1000.00");
  RecomputeStatement(s);
  EXPECT_EQ(s.At(16, 2), Dec("400.00"));
  EXPECT_EQ(s.At(17, 2), Decimal());
  EXPECT_EQ(s.At(15, 3), Decimal());
}

TEST(VariableIncomeStatement, TaxesAreTruncatedToCents) {
  struct Case {
    char column;
    const char* base;
    int tax_line;
    const char* tax;
  } cases[] = {
      {kCommonColumn, "1000.05", 18, "150.00"},    // 150.0075 cut, not rounded
      {kCommonColumn, "33.33", 18, "4.99"},        // 4.9995
      {kDayTradeColumn, "1000.09", 19, "200.01"},  // 200.018
  };
  for (const Case& c : cases) {
    Statement s = EmptyStatement(c.column);
    s.At(1, 3) = Dec(c.base);
    RecomputeStatement(s);
    EXPECT_EQ(s.At(c.tax_line, 3), Dec(c.tax)) << c.base;
    EXPECT_EQ(s.At(20, 3), Dec(c.tax)) << c.base;
    EXPECT_EQ(s.At(27, 3), Dec(c.tax)) << c.base;
  }
}

TEST(VariableIncomeStatement, WithheldTaxCarriesIntoTheNextMonth) {
  Statement s = EmptyStatement(kCommonColumn);
  s.At(1, 1) = Dec("1000.00");  // tax 150.00
  s.At(21, 1) = Dec("200.00");  // withheld: 50.00 left to offset
  s.At(24, 1) = Dec("30.00");   // Law 11.033 withholding, unused this month
  s.At(1, 2) = Dec("200.00");   // tax 30.00
  RecomputeStatement(s);
  EXPECT_EQ(s.At(23, 1), Dec("50.00"));
  EXPECT_EQ(s.At(26, 1), Dec("30.00"));
  EXPECT_EQ(s.At(27, 1), Decimal());
  EXPECT_EQ(s.At(22, 2), Dec("50.00"));
  EXPECT_EQ(s.At(25, 2), Dec("30.00"));
  // February: 30.00 due against 50.00 carried: 20.00 still to offset.
  EXPECT_EQ(s.At(23, 2), Dec("20.00"));
  EXPECT_EQ(s.At(26, 2), Dec("30.00"));
  EXPECT_EQ(s.At(22, 3), Dec("20.00"));
  // The Law 11.033 withholding offsets what is left after the day-trade one.
  s.At(1, 4) = Dec("1000.00");  // April: 150.00 - 20.00 - 30.00
  RecomputeStatement(s);
  EXPECT_EQ(s.At(26, 4), Decimal());
  EXPECT_EQ(s.At(27, 4), Dec("100.00"));
  // December's balances go nowhere: there is no thirteenth month.
  s.At(21, 12) = Dec("99.00");
  RecomputeStatement(s);
  EXPECT_EQ(s.At(23, 12), Dec("99.00"));
}

TEST(VariableIncomeStatement, FundWithholdingAboveTheTaxCarriesTheDifference) {
  Statement s = EmptyStatement(kFundColumn);
  s.At(1, 1) = Dec("500.00");  // tax due 100.00
  s.At(7, 1) = Dec("150.00");
  s.At(2, 1) = Dec("0.00");
  RecomputeStatement(s);
  EXPECT_EQ(s.At(3, 1), Dec("500.00"));
  EXPECT_EQ(s.At(5, 1), Dec("100.00"));
  EXPECT_EQ(s.At(8, 1), Dec("50.00"));
  EXPECT_EQ(s.At(9, 1), Decimal());
  for (int m = 2; m <= 12; ++m) EXPECT_EQ(s.At(6, m), Dec("50.00")) << m;
  // A loss typed positive in January is made negative and carried.
  s.At(2, 1) = Dec("800.00");
  RecomputeStatement(s);
  EXPECT_EQ(s.At(2, 1), Dec("-800.00"));
  EXPECT_EQ(s.At(3, 1), Decimal());
  EXPECT_EQ(s.At(4, 1), Dec("-300.00"));
  EXPECT_EQ(s.At(2, 2), Dec("-300.00"));
  EXPECT_EQ(s.At(8, 1), Dec("150.00"));
  EXPECT_EQ(s.At(6, 2), Dec("150.00"));
}

TEST(VariableIncomeStatement, DayTradeLinesTwentySevenAndTwentyEightAreNeverStored) {
  Statement s = EmptyStatement(kDayTradeColumn);
  s.At(1, 5) = Dec("1000.00");
  s.At(28, 5) = Dec("10.00");
  RecomputeStatement(s);
  EXPECT_EQ(s.At(27, 5), Dec("200.00"));
  for (const StoredLine& l : LinesToStore(s)) EXPECT_LE(l.line, kDayTradeStoredLines);
  Statement c = EmptyStatement(kCommonColumn);
  c.At(28, 5) = Dec("10.00");
  ASSERT_EQ(LinesToStore(c).size(), 1u);
  EXPECT_EQ(LinesToStore(c)[0].line, 28);
}

TEST(VariableIncomeStatement, CommonStatementShowsTheDayTradeTax) {
  const std::vector<VariableIncomeRow> rows = {
      VarRow(1, "1", {"1000.00"}), VarRow(1, "2", {"500.00"}), VarRow(19, "2", {"100.00"}),
      VarRow(24, "1", {"5.00"}),   VarRow(24, "2", {"7.00"}),  VarRow(28, "2", {"9.00"})};
  const Statement common = LoadStatement(rows, kCommonColumn, "");
  EXPECT_EQ(common.At(1, 1), Dec("1000.00"));
  EXPECT_EQ(common.At(18, 1), Dec("150.00"));
  EXPECT_EQ(common.At(19, 1), Dec("100.00"));
  EXPECT_EQ(common.At(20, 1), Dec("250.00"));
  EXPECT_EQ(common.At(24, 1), Dec("5.00"));  // only the common column's
  EXPECT_EQ(common.At(28, 1), Decimal());
  const Statement day = LoadStatement(rows, kDayTradeColumn, "");
  EXPECT_EQ(day.At(1, 1), Dec("500.00"));
  EXPECT_EQ(day.At(19, 1), Dec("100.00"));
  EXPECT_EQ(day.At(24, 1), Decimal());  // the common column's alone
  EXPECT_EQ(day.At(28, 1), Decimal());
}

// The day-trade statement loaded line 18 (the common tax) from every stock
// row with the day-trade row read last, and never recomputes it: once the
// common statement changed, the day-trade statement showed and stored again
// the stale tax it had stored before. Line 18 comes from the common rows.
TEST(VariableIncomeStatement, DayTradeStatementTakesTheCommonTaxFromTheCommonRows) {
  const std::vector<VariableIncomeRow> rows = {
      VarRow(1, "1", {"2000.00"}), VarRow(18, "1", {"300.00"}), VarRow(20, "1", {"300.00"}),
      VarRow(1, "2", {"100.00"}),  VarRow(18, "2", {"150.00"}),  // stale: common was 1000.00
      VarRow(20, "2", {"170.00"})};
  const Statement day = LoadStatement(rows, kDayTradeColumn, "");
  EXPECT_EQ(day.At(18, 1), Dec("300.00"));
  EXPECT_EQ(day.At(20, 1), Dec("320.00"));
  EXPECT_EQ(day.At(27, 1), Dec("320.00"));
}

TEST(VariableIncomeStatement, LoadingKeepsToThePersonAndItsColumns) {
  const std::vector<VariableIncomeRow> rows = {
      VarRow(1, "1", {"100.00"}), VarRow(1, "1", {"900.00"}, "12345678909"),
      VarRow(1, "2", {"50.00"}),
      // Fund rows of the older layout carry stock line numbers; they belong
      // to the fund statement only.
      VarRow(22, "3", {"40.00"}), VarRow(15, "3", {"-70.00"})};
  const Statement holder = LoadStatement(rows, kCommonColumn, "");
  EXPECT_EQ(holder.At(1, 1), Dec("100.00"));
  EXPECT_EQ(holder.At(22, 1), Decimal());
  EXPECT_EQ(holder.At(15, 1), Decimal());
  const Statement dependant = LoadStatement(rows, kCommonColumn, "12345678909");
  EXPECT_EQ(dependant.At(1, 1), Dec("900.00"));
  const Statement funds = LoadStatement(rows, kFundColumn, "");
  EXPECT_EQ(funds.At(2, 1), Dec("-70.00"));  // line 15 of the older layout
  EXPECT_EQ(funds.At(6, 1), Dec("40.00"));   // line 22
  for (const StoredLine& l : LinesToStore(funds)) EXPECT_LE(l.line, kFundLines);
}

TEST(VariableIncomeStatement, RowsStoredFromAStatementLoadBackUnchanged) {
  Statement typed = EmptyStatement(kCommonColumn);
  typed.At(1, 1) = Dec("1234.56");
  typed.At(4, 2) = Dec("-300.00");
  typed.At(15, 1) = Dec("-50.00");
  typed.At(21, 3) = Dec("12.00");
  typed.At(24, 6) = Dec("1.11");
  typed.At(28, 1) = Dec("100.00");
  RecomputeStatement(typed);
  std::vector<VariableIncomeRow> rows;
  for (const StoredLine& l : LinesToStore(typed)) {
    VariableIncomeRow r;
    r.line = l.line;
    r.column = "1";
    r.months = l.months;
    rows.push_back(r);
  }
  const Statement back = LoadStatement(rows, kCommonColumn, "");
  EXPECT_EQ(back.lines, typed.lines);
  std::vector<StoredLine> again = LinesToStore(back);
  ASSERT_EQ(again.size(), rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(again[i].line, rows[i].line);
    EXPECT_EQ(again[i].months, rows[i].months);
  }
}

TEST(VariableIncomeFiguresTest, RecoupedLossesOfTheYear) {
  struct Case {
    const char* name;
    std::vector<VariableIncomeRow> rows;
    const char* i3_20;
  } cases[] = {
      {"loss still carried in December",
       {VarRow(15, "1", {"-5000.00"}),
        VarRow(17, "1", {"0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "-2000.00"})},
       "3000.00"},
      {"nothing carried out", {VarRow(15, "1", {"-5000.00"})}, "5000.00"},
      {"no loss carried in: December's loss is no recovery",
       {VarRow(17, "1", {"0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "-2000.00"})},
       "0"},
      {"fund lines 2 and 4",
       {VarRow(2, "3", {"-1000.00"}),
        VarRow(4, "3", {"0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "-400.00"})},
       "600.00"},
  };
  for (const Case& c : cases) EXPECT_EQ(CalcGrv(c.rows).i3_20, Dec(c.i3_20)) << c.name;
}

TEST(VariableIncomeFiguresTest, GainsLossesAndTaxOfEveryPerson) {
  const std::vector<VariableIncomeRow> rows = {
      VarRow(14, "1", {"1000.00", "-300.00"}),
      VarRow(16, "1", {"1000.00"}),
      VarRow(14, "2", {"-200.00"}, "12345678909"),
      VarRow(21, "2", {"5.00"}),
      VarRow(21, "1", {"999.00"}),  // common line 21 counts for nothing
      VarRow(24, "1", {"2.00"}),
      VarRow(28, "1", {"150.00"}),
      VarRow(28, "2", {"999.00"}),  // never stored; ignored if present
      VarRow(3, "3", {"500.00"}),
      VarRow(7, "3", {"100.00"})};
  VariableIncomeRow gain = VarRow(16, "1", {"7777.00"});
  gain.tipo_bem = 1;  // a capital gain, not a statement
  std::vector<VariableIncomeRow> all = rows;
  all.push_back(gain);
  const VariableIncomeFigures f = CalcGrv(all);
  EXPECT_EQ(f.lucrrva, Dec("1500.00"));
  EXPECT_EQ(f.prejrva, Dec("500.00"));
  EXPECT_EQ(f.i13_47, Dec("257.00"));
  EXPECT_EQ(f.i4_03, Dec("1243.00"));  // 1000 + 500 - 257
}

TEST(VariableIncomeFiguresTest, NetGainsNeverGoBelowZero) {
  const std::vector<VariableIncomeRow> rows = {VarRow(16, "1", {"100.00"}),
                                               VarRow(28, "1", {"500.00"})};
  const VariableIncomeFigures f = CalcGrv(rows);
  EXPECT_EQ(f.i4_03, Decimal());
  EXPECT_EQ(f.i13_47, Dec("500.00"));
}

// CALC_GRV added fund line 6 (the withheld balance carried from earlier
// months) to I13_47 in every month, so one withholding counted again month
// after month while the tax withheld in the month (line 7) and the tax paid
// (line 10) counted never: 150.00 withheld in January against 100.00 due gave
// 50.00 in each of the eleven later months, 550.00. The withholding counts
// once, in its month, and the tax paid counts too.
TEST(VariableIncomeFiguresTest, FundWithholdingCountsOnceInItsMonth) {
  Statement s = EmptyStatement(kFundColumn);
  s.At(1, 1) = Dec("500.00");
  s.At(7, 1) = Dec("150.00");
  RecomputeStatement(s);
  std::vector<VariableIncomeRow> rows;
  for (const StoredLine& l : LinesToStore(s)) {
    VariableIncomeRow r;
    r.line = l.line;
    r.column = "3";
    r.months = l.months;
    rows.push_back(r);
  }
  EXPECT_EQ(CalcGrv(rows).i13_47, Dec("150.00"));
  rows.push_back(VarRow(10, "3", {"0", "0", "20.00"}));
  EXPECT_EQ(CalcGrv(rows).i13_47, Dec("170.00"));
}

TEST(VariableIncomeCells, ProfileFourteenRules) {
  const std::string refused = "Não é permitido inserir valor nesse campo.";
  const std::string common_only = "Lance o valor do imposto pago na operação comum";
  struct Case {
    char column;
    int line, month;
    bool accepted;
    std::string message;
  } cases[] = {
      {'3', 1, 5, true, ""},
      {'3', 7, 12, true, ""},
      {'3', 10, 2, true, ""},
      {'3', 2, 1, true, ""},
      {'3', 6, 1, true, ""},
      {'3', 2, 2, false, refused},
      {'3', 6, 3, false, refused},
      {'3', 5, 1, false, refused},
      {'3', 9, 1, false, refused},
      {'1', 1, 7, true, ""},
      {'2', 13, 12, true, ""},
      {'1', 15, 1, true, ""},
      {'1', 22, 1, true, ""},
      {'2', 21, 6, true, ""},
      {'1', 24, 4, true, ""},
      {'2', 24, 4, false, common_only},
      {'1', 19, 1, false, ""},
      {'2', 19, 1, false, ""},
      // Computed lines accept a value the recomputation then replaces.
      {'1', 16, 3, true, ""},
      {'1', 27, 1, false, refused},
      {'2', 27, 1, false, refused},
      {'1', 28, 9, true, ""},
      {'2', 28, 9, false, common_only},
      {'1', 18, 2, true, ""},
      // The day-trade statement shows the common tax; it is typed nowhere there.
      {'2', 18, 2, false, refused},
  };
  for (const Case& c : cases) {
    const CellRule r = StatementCellRule(c.column, c.line, c.month);
    EXPECT_EQ(r.accepted, c.accepted) << c.column << " " << c.line << " " << c.month;
    EXPECT_EQ(r.message, c.message) << c.column << " " << c.line << " " << c.month;
  }
}

}  // namespace
}  // namespace dodu::tax
