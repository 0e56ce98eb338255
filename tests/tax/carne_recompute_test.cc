/*
 * Checks FdeLeao, which rebuilds one person's monthly carnê-leão grid from their lines and
 * payments. It writes the grid variables and the declaration lines they feed, keeps each person's
 * stored row in step, and returns the alimony, the dependants' deduction applied and the SELIC
 * correction status. CAL_AUTO picks the fill mode and CarnePass the pass: screen and silent passes
 * rebuild months, while the totals pass leaves month cells alone. Each test starts a fresh Fixture
 * with a titular row at index 0 and a dependant row at index 1. CarneCellEditable and
 * CarneCellTyped cover one typed cell.
 */
#include "tax/carne_recompute.h"

#include <gtest/gtest.h>

#include <vector>

#include "tax/testutil.h"

namespace dodu::tax {
namespace {

using testing::D;
using testing::Dec;

constexpr const char* kDependant = "12345678909";

// Puts the value both in the line's total and in the given month's cell (month 1 to 12). A
// non-titular line is tied to kDependant, which matches DependantRow's cpfdepen.
CarneLine Line(char kind, int month, const char* value, bool titular = true) {
  CarneLine l;
  l.kind = kind;
  l.titular = titular;
  if (!titular) l.dependant_cpf = kDependant;
  l.value = Dec(value);
  l.monthly[month - 1] = Dec(value);
  return l;
}

CarneRow DependantRow() {
  CarneRow r;
  r.cpfdepen = kDependant;
  return r;
}

// Payment and today are both 30/09/2020, so the SELIC correction runs over the 2019 to 2020 rates.
struct Fixture {
  core::VariableMap vars = testing::CarneVars();
  std::vector<CarneRow> rows = {CarneRow{}, DependantRow()};
  std::vector<SelicRow> selic = testing::Selic2019To2020();
  CarneSetting setting;
  Fixture() {
    setting.payment = D(2020, 9, 30);
    setting.today = D(2020, 9, 30);
    setting.selic = selic;
  }
  // Reads the screen grid variable for one column and month; kYearRow names the year row.
  Decimal Grid(int kind, int month) const { return vars.Number(CarneFieldName(kind, month)); }
};

TEST(CarneRecomputeTest, IndividualModeMonthWithCashBook) {
  // March 2019 of a titular with one dependant: income 5,000.00 from a patient,
  // cash book 1,200.00, social security 500.00, alimony 300.00, paid 100.00.
  Fixture f;
  f.setting.dependants = 1;
  CarneLine patient = Line('F', 3, "5000");
  patient.payer_cpf = "11144477735";
  const std::vector<CarneLine> lines = {
      patient,
      Line('L', 3, "1200"),
      Line('P', 3, "500"),
      Line('I', 3, "100"),
      Line('F', 2, "1000", false),  // the dependant's: not on the titular's table
      Line('P', 2, "50", false),
      Line('R', 3, "7000"),  // no carnê-leão kind
  };
  CarnePayment alimony{31, {}};
  alimony.monthly[2] = Dec("300");
  // Code 31 is alimony and feeds pensaom; the code-40 payment changes no expected figure.
  const std::vector<CarnePayment> payments = {alimony, CarnePayment{40, {Dec("999")}}};
  f.rows[1].at(kFromIndividuals, 2) = Dec("1000");  // as stored for the dependant

  CarneOutcome out = FdeLeao(f.vars, f.rows, 0, lines, payments, f.setting, CarnePass::kScreen);
  EXPECT_TRUE(out.correction.ok());
  EXPECT_TRUE(out.line_updates.empty());
  EXPECT_EQ(out.pensaom, Dec("300"));
  // One dependant is worth 189.59 a month, taken only in March, the one month with income.
  EXPECT_EQ(out.dependants_applied, Dec("189.59"));  // only March has the income for it
  EXPECT_EQ(f.Grid(kFromIndividuals, 3), Dec("5000"));
  EXPECT_EQ(f.Grid(kCashBook, 3), Dec("1200"));
  EXPECT_EQ(f.Grid(kDeductions, 3), Dec("989.59"));  // 500 + 300 + 189.59
  EXPECT_EQ(f.Grid(kDeductions, kYearRow), Dec("989.59"));
  EXPECT_EQ(f.Grid(kPaid, 3), Dec("100"));
  // Base 2,810.41: 210.78075 - 142.80 = 67.98075, cut to 67.98.
  EXPECT_EQ(f.Grid(kDue, 3), Dec("67.98"));
  EXPECT_EQ(f.Grid(kDue, kYearRow), Dec("67.98"));
  // Paid 100 exceeds the 67.98 due, so nothing is left to correct.
  EXPECT_EQ(f.Grid(kCorrected, kYearRow), Dec("0"));  // paid more than due
  EXPECT_EQ(f.rows[0].at(kDue, 3), Dec("67.98")) << "the person's row is kept in step";
  EXPECT_EQ(f.vars.Number("TOTTRABT"), Dec("5000"));
  EXPECT_EQ(f.vars.Number("CARNEINSS"), Dec("500"));
  // The dependant's February 50 goes to CARNEDEPEN, while the titular's 500 goes to CARNEINSS.
  EXPECT_EQ(f.vars.Number("CARNEDEPEN"), Dec("50"));
  EXPECT_EQ(f.vars.Number("I13_03"), Dec("5000"));
  EXPECT_EQ(f.vars.Number("I13_04"), Dec("1000"));
  EXPECT_EQ(f.vars.Number("I13_18"), Dec("1200"));
  EXPECT_EQ(f.vars.Number("I13_29"), Dec("100"));
}

TEST(CarneRecomputeTest, DependantsDeductionNeedsTheMonthsIncome) {
  // Two dependants (D = 379.18).
  Fixture f;
  f.setting.dependants = 2;
  const std::vector<CarneLine> lines = {Line('F', 1, "379.17"), Line('F', 2, "379.18"),
                                        Line('E', 3, "200"), Line('F', 3, "179.18")};
  CarneOutcome out = FdeLeao(f.vars, f.rows, 0, lines, {}, f.setting, CarnePass::kScreen);
  // January's 379.17 is a cent short of the two dependants' 379.18, so no deduction. March's 200
  // from abroad plus 179.18 from individuals reaches it.
  EXPECT_EQ(f.Grid(kDeductions, 1), Dec("0"));
  EXPECT_EQ(f.Grid(kDeductions, 2), Dec("379.18"));
  EXPECT_EQ(f.Grid(kDeductions, 3), Dec("379.18"));  // individuals and abroad together
  EXPECT_EQ(out.dependants_applied, Dec("758.36"));
  EXPECT_EQ(f.vars.Number("I13_49"), Dec("200"));
  // A dependant's own table never gets the dependants' deduction.
  f.rows[1] = DependantRow();
  FdeLeao(f.vars, f.rows, 1, {}, {}, f.setting, CarnePass::kScreen);
  EXPECT_EQ(f.Grid(kDeductions, kYearRow), Dec("0"));
}

TEST(CarneRecomputeTest, LedgerModeCountsADatedLineInItsMonthOnly) {
  // Fault: a ledger line's value was written into its dated month while the
  // other months kept what an earlier date or fill mode 1 had left there.
  Fixture f;
  f.vars.SetNumber("CAL_AUTO", Dec("3"));
  CarneLine dated = Line('F', 1, "1000");  // January left over from mode 1
  dated.date = D(2019, 3, 15);
  CarneLine undated = Line('L', 3, "400");
  const std::vector<CarneLine> lines = {dated, undated, Line('P', 5, "80")};
  CarneOutcome out = FdeLeao(f.vars, f.rows, 0, lines, {}, f.setting, CarnePass::kScreen);
  EXPECT_EQ(f.Grid(kFromIndividuals, 1), Dec("0"));
  EXPECT_EQ(f.Grid(kFromIndividuals, 3), Dec("1000"));
  EXPECT_EQ(f.Grid(kCashBook, kYearRow), Dec("0")) << "an undated ledger line adds nothing";
  EXPECT_EQ(f.Grid(kDeductions, 5), Dec("80")) << "social security keeps its months";
  ASSERT_EQ(out.line_updates.size(), 1u);
  EXPECT_EQ(out.line_updates[0].index, 0u);
  std::array<Decimal, 12> want{};
  want[2] = Dec("1000");
  EXPECT_EQ(out.line_updates[0].monthly, want);
}

// Fault: only the current person's row was rebuilt, so a dependant's row
// left stale (or never opened on screen) counted wrong figures in lines 04,
// 50 and 30. The other rows follow their lines too; the type totals and the
// outcome stay the current person's.
TEST(CarneRecomputeTest, EveryRowFollowsItsPersonsLines) {
  Fixture f;
  f.rows[1].at(kFromIndividuals, 2) = Dec("50");  // stale
  f.rows[1].at(kPaid, 2) = Dec("9");
  const std::vector<CarneLine> lines = {Line('F', 3, "5000", false), Line('E', 3, "1000", false),
                                        Line('P', 3, "200", false), Line('I', 3, "400", false)};
  // The totals pass rebuilds the dependant's row from its lines, dropping the stale February 50.
  // March's due is 5,800 × 27.5 % − 869.36 = 725.64, with the base being 5,000 + 1,000 − 200.
  FdeLeao(f.vars, f.rows, 0, lines, {}, f.setting, CarnePass::kTotals);
  const CarneRow& dep = f.rows[1];
  EXPECT_EQ(dep.at(kFromIndividuals, 2), Dec("0"));
  EXPECT_EQ(dep.at(kFromIndividuals, 3), Dec("5000"));
  EXPECT_EQ(dep.at(kDeductions, 3), Dec("200"));
  EXPECT_EQ(dep.at(kDue, 3), Dec("725.64"));  // base 5,800.00: 27.5 % less 869.36
  EXPECT_EQ(f.vars.Number("I13_04"), Dec("5000"));
  EXPECT_EQ(f.vars.Number("I13_50"), Dec("1000"));
  EXPECT_EQ(f.vars.Number("I13_30"), Dec("400"));  // SO_REC true: the paid tax
  EXPECT_EQ(f.vars.Number("TOTOUTRD"), Dec("0")) << "the titular is on screen";
  EXPECT_EQ(f.vars.Number("TOTTRABD"), Dec("0"));
  EXPECT_EQ(PersonsWithLines(lines), std::vector<std::string>{kDependant});
}

TEST(CarneRecomputeTest, TypeTotalsOfIncomeFromIndividuals) {
  struct Case {
    char type;
    const char* payer;
    const char* tipo_pf;
    const char* total;  // the variable that gets the value
  };
  // Types T, A and O pick their totals directly. A blank type with a payer CPF counts as work even
  // under TIPO_PF "A". Without a payer, TIPO_PF "A" and "O" choose rent or other, and a blank
  // TIPO_PF falls back to work.
  const Case cases[] = {
      {'T', "", "O", "TOTTRABT"}, {'A', "11144477735", "T", "TOTALUGT"},
      {'O', "", "T", "TOTOUTRT"}, {' ', "11144477735", "A", "TOTTRABT"},
      {' ', "", "A", "TOTALUGT"}, {' ', "", "O", "TOTOUTRT"},
      {' ', "", " ", "TOTTRABT"},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.vars.SetText("TIPO_PF", c.tipo_pf);
    CarneLine l = Line('F', 6, "700");
    l.type = c.type;
    l.payer_cpf = c.payer;
    // A one-element span over the local line l.
    FdeLeao(f.vars, f.rows, 0, {&l, 1}, {}, f.setting, CarnePass::kScreen);
    for (const char* n : {"TOTTRABT", "TOTALUGT", "TOTOUTRT"}) {
      EXPECT_EQ(f.vars.Number(n), std::string(n) == c.total ? Dec("700") : Dec("0"))
          << "type '" << c.type << "' payer '" << c.payer << "' TIPO_PF " << c.tipo_pf << ": " << n;
    }
  }
}

TEST(CarneRecomputeTest, TypedModesKeepTheGrid) {
  Fixture f;
  f.setting.dependants = 2;
  f.vars.SetNumber("CAL_AUTO", Dec("2"));
  f.vars.SetText("TIPO_PF", "A");
  f.vars.SetNumber("CARNEDEPEN", Dec("77"));
  f.vars.SetNumber(CarneFieldName(kFromIndividuals, 1), Dec("3000"));
  f.vars.SetNumber(CarneFieldName(kDeductions, 1), Dec("500"));
  f.vars.SetNumber(CarneFieldName(kPaid, 1), Dec("10"));
  // Lines are not read in the typed modes.
  const std::vector<CarneLine> lines = {Line('F', 1, "9999"), Line('P', 1, "9999")};
  // Mode 2 reads the typed grid, so the 9,999 lines are ignored; the income lands in TOTALUGT
  // because TIPO_PF is "A".
  FdeLeao(f.vars, f.rows, 0, lines, {}, f.setting, CarnePass::kScreen);
  EXPECT_EQ(f.Grid(kFromIndividuals, kYearRow), Dec("3000"));
  EXPECT_EQ(f.vars.Number("TOTALUGT"), Dec("3000"));
  EXPECT_EQ(f.vars.Number("TOTTRABT"), Dec("0"));
  // Base 2,500.00: 187.50 - 142.80.
  EXPECT_EQ(f.Grid(kDue, 1), Dec("44.70"));
  // The typed deductions of 500 less the two dependants' 379.18 give social security 120.82;
  // CARNEDEPEN keeps its stored 77.
  EXPECT_EQ(f.vars.Number("CARNEINSS"), Dec("120.82"));  // 500 less the dependants' 379.18
  EXPECT_EQ(f.vars.Number("CARNEDEPEN"), Dec("77"));
  // January 2019 due 28/02/2019, paid 30/09/2020: 34.70 x (1 + 20 % + 1 % + 6.85 %
  // of March 2019 .. August 2020) = 44.36395.
  EXPECT_EQ(f.Grid(kCorrected, 1), Dec("44.36"));
}

TEST(CarneRecomputeTest, InverseModeBackComputesUnderTheCursor) {
  Fixture f;
  f.vars.SetNumber("CAL_AUTO", Dec("4"));
  f.vars.SetNumber(CarneFieldName(kPaid, 4), Dec("100"));
  FdeLeao(f.vars, f.rows, 0, {}, {}, f.setting, CarnePass::kScreen);
  EXPECT_EQ(f.Grid(kFromIndividuals, 4), Dec("0")) << "the cursor is not on the paid column";
  f.setting.inverse_cursor = true;
  FdeLeao(f.vars, f.rows, 0, {}, {}, f.setting, CarnePass::kScreen);
  // With the cursor on the paid column, 100 paid is worked back to income 3,032: 3,032 × 15 % −
  // 354.80 = 100.
  EXPECT_EQ(f.Grid(kFromIndividuals, 4), Dec("3032"));
  EXPECT_EQ(f.Grid(kDue, 4), Dec("100"));
}

TEST(CarneRecomputeTest, SilentPassRebuildsTheGrid) {
  // Fault: the silent recomputation (after a payment changes the alimony, on
  // opening the declaration) took the stored month grid as it stood, so a new
  // alimony payment did not reach the month's deductions and due.
  Fixture f;
  const std::vector<CarneLine> lines = {Line('F', 7, "4000")};
  FdeLeao(f.vars, f.rows, 0, lines, {}, f.setting, CarnePass::kScreen);
  // 4,000 × 22.5 % − 636.13 = 263.87.
  EXPECT_EQ(f.Grid(kDue, 7), Dec("263.87"));
  CarnePayment alimony{30, {}};
  alimony.monthly[6] = Dec("1000");
  CarneOutcome out =
      FdeLeao(f.vars, f.rows, 0, lines, {&alimony, 1}, f.setting, CarnePass::kSilent);
  EXPECT_EQ(out.pensaom, Dec("1000"));
  EXPECT_EQ(f.Grid(kDeductions, 7), Dec("1000"));
  // The alimony of 1,000 lowers July's base to 3,000, and 3,000 × 15 % − 354.80 = 95.20.
  EXPECT_EQ(f.Grid(kDue, 7), Dec("95.20"));  // base 3,000.00
}

TEST(CarneRecomputeTest, TotalsPassRebuildsTheYearRowOnly) {
  Fixture f;
  f.vars.SetNumber(CarneFieldName(kFromIndividuals, 2), Dec("2000"));  // stale month
  const std::vector<CarneLine> lines = {Line('F', 1, "3000")};
  FdeLeao(f.vars, f.rows, 0, lines, {}, f.setting, CarnePass::kTotals);
  EXPECT_EQ(f.Grid(kFromIndividuals, kYearRow), Dec("3000"));
  EXPECT_EQ(f.Grid(kFromIndividuals, 1), Dec("0"));
  // Only the year row follows the lines; month 1 is not written and the stale February stays.
  EXPECT_EQ(f.Grid(kFromIndividuals, 2), Dec("2000"));
}

TEST(CarneRecomputeTest, MissingSelicMonthLeavesTheCorrectionAtZero) {
  Fixture f;
  // Index 5 of the SELIC table is June 2019. Its loss stops the correction, clearing the 5 there
  // before, while due and declaration lines are still computed.
  f.selic.erase(f.selic.begin() + 5);  // June 2019
  f.setting.selic = f.selic;
  f.vars.SetNumber(CarneFieldName(kCorrected, 1), Dec("5"));
  const std::vector<CarneLine> lines = {Line('F', 1, "3000")};
  CarneOutcome out = FdeLeao(f.vars, f.rows, 0, lines, {}, f.setting, CarnePass::kScreen);
  EXPECT_EQ(out.correction.code(), StatusCode::kNotFound);
  EXPECT_EQ(out.correction.message(), "Taxa Selic de Junho/2019 não cadastrada");
  EXPECT_EQ(f.Grid(kCorrected, 1), Dec("0"));
  EXPECT_EQ(f.Grid(kDue, 1), Dec("95.20")) << "the rest is computed";
  EXPECT_EQ(f.vars.Number("I13_03"), Dec("3000"));
}

TEST(CarneRecomputeTest, TypedCell) {
  // A cell is editable only in the typed modes and only on a month row, and never in the due
  // column. In the individual and ledger modes no cell can be typed.
  EXPECT_TRUE(CarneCellEditable(FillMode::kTotalsOnly, 1, kFromIndividuals));
  EXPECT_TRUE(CarneCellEditable(FillMode::kInverse, 12, kPaid));
  EXPECT_FALSE(CarneCellEditable(FillMode::kInverse, 13, kPaid)) << "the year row";
  EXPECT_FALSE(CarneCellEditable(FillMode::kTotalsOnly, 3, kDue));
  EXPECT_FALSE(CarneCellEditable(FillMode::kIndividual, 3, kFromIndividuals));
  EXPECT_FALSE(CarneCellEditable(FillMode::kCashBookLedger, 3, kCashBook));

  Fixture f;
  CarneRow row;
  row.at(kFromIndividuals, 2) = Dec("1000");
  ASSERT_TRUE(
      CarneCellTyped(row, FillMode::kTotalsOnly, 1, kFromIndividuals, Dec("3000"), f.setting).ok());
  // The year row sums February's 1,000 and the typed 3,000; the corrected total exceeds the due
  // once SELIC is added.
  EXPECT_EQ(row.at(kFromIndividuals, kYearRow), Dec("4000"));
  EXPECT_EQ(row.at(kDue, 1), Dec("95.20"));
  EXPECT_EQ(row.at(kDue, kYearRow), Dec("95.20"));
  EXPECT_GT(row.at(kCorrected, kYearRow), Dec("95.20"));

  // Mode 4: typing the paid tax back-computes the income.
  CarneRow inverse;
  ASSERT_TRUE(CarneCellTyped(inverse, FillMode::kInverse, 4, kPaid, Dec("500"), f.setting).ok());
  // 500 paid in the inverse mode gives 4,979.49, since 4,979.49 × 27.5 % − 869.36 = 500.00.
  EXPECT_EQ(inverse.at(kFromIndividuals, 4), Dec("4979.49"));
  // Typing the income itself does not.
  ASSERT_TRUE(
      CarneCellTyped(inverse, FillMode::kInverse, 4, kFromIndividuals, Dec("2000"), f.setting)
          .ok());
  EXPECT_EQ(inverse.at(kFromIndividuals, 4), Dec("2000"));
  // Typing the income of 2,000 gives a due of 2,000 × 7.5 % − 142.80 = 7.20.
  EXPECT_EQ(inverse.at(kDue, 4), Dec("7.20"));

  f.selic.clear();
  f.setting.selic = f.selic;
  // With no SELIC rates at all, typing reports kNotFound and the corrected year row is 0.
  Status st = CarneCellTyped(row, FillMode::kTotalsOnly, 1, kPaid, Dec("0"), f.setting);
  EXPECT_EQ(st.code(), StatusCode::kNotFound);
  EXPECT_EQ(row.at(kCorrected, kYearRow), Dec("0"));
}

}  // namespace
}  // namespace dodu::tax
