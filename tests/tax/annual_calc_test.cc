/*
 * Tests of the annual income tax calculation. Each test fills a fresh variable map from
 * DeclarationVariables, adds income, people, payment, asset and debt rows through the Rows
 * builder, and runs AnnualCalculation, mostly through Whole in the whole-declaration mode. It then
 * checks the I13_* lines written back into the map and the AnnualOutcome's figures, hint, warnings
 * and row changes. Balanco and the screen modes of Calc are called directly where their scope or
 * order is the point, and CalcHooks stand in for the carne-leão, patrimony and cash-balance steps
 * so tests can watch their order or inject values.
 */
#include "tax/annual_calc.h"

#include <gtest/gtest.h>

#include "tax/testutil.h"

#include <functional>
#include <string>
#include <vector>

#include "annual_fixture.h"
#include "core/picture.h"
#include "tax/annual_rate.h"

namespace dodu::tax {
namespace {

using namespace core::literals;
using testing::DeclarationVariables;
using testing::Rows;

// Shorthand for the assertions: reads a numeric variable by name from the map the calculation
// wrote into.
Decimal L(const core::Variables& v, const char* name) { return v.Number(name); }

using testing::D;

// A titular's company income line.
Rows& Salary(Rows& rows, Decimal amount, Decimal withheld = Decimal(), Decimal social = Decimal()) {
  // Puts the amount in I1_4, the withheld tax in I1_5 and social security in I1_6.
  // CompleteDeductionsAndLimits shows where they land: 20,000.00 withheld comes back as I13_27 and
  // 5,000.00 of social security as I13_09. It returns the same Rows so calls chain.
  return rows.Income({{"I1_1", "J"},
                      {"I1_11", "S"},
                      {"I1_3", "11.111.111/0001-11"},
                      {"I1_4", amount},
                      {"I1_5", withheld},
                      {"I1_6", social}});
}

// Mode defaults to 1. The hint tests show that mode decides whether the hint's text lines are
// filled, not the hint kind.
AnnualOutcome Whole(core::Variables& v, const Rows& rows, int mode = 1, CalcHooks hooks = {}) {
  // A temporary calculation per call, so a second Whole on the same map starts from whatever the
  // first one left there.
  return AnnualCalculation(v, rows.view(), std::move(hooks)).Calc(kCalcWhole, mode);
}

TEST(AnnualCalcTest, SimplifiedDiscountIsCapped) {
  core::VariableMap v = DeclarationVariables();
  Rows rows;
  Salary(rows, "100000.00"_dec);
  Whole(v, rows);
  // The discount taken is 16,754.34, so the base is 100,000.00 - 16,754.34 = 83,245.66. With
  // nothing withheld, the tax of 12,460.23 carries unchanged to I13_26 and to the balance to pay,
  // I13_36.
  EXPECT_EQ(L(v, "I13_08"), "100000.00"_dec);
  EXPECT_EQ(L(v, "DESPADRAO"), "16754.34"_dec);
  EXPECT_EQ(L(v, "I13_20"), "83245.66"_dec);
  EXPECT_EQ(L(v, "I13_21"), "12460.23"_dec);
  EXPECT_EQ(L(v, "I13_26"), "12460.23"_dec);
  EXPECT_EQ(L(v, "I13_36"), "12460.23"_dec);
}

// A total past the range of the numbers ends the calculation naming the
// figure it was computing (the batch stopped at a bare "Decimal out of range").
TEST(AnnualCalcTest, ATotalPastTheRangeNamesItsFigure) {
  const Decimal largest = "999999999.99"_dec;  // the widest field, N(12,2)
  struct Case {
    const char* what;
    std::function<void(Rows&)> rows;
    CalcHooks hooks;
    std::string figure;
  };
  // A hook total that leaves the range: 90,000,000,000 times the widest field value. The expected
  // figure name shows the error is tagged with the hook's step.
  CalcHooks cash;
  cash.cash_balance = [&](core::Variables&) {
    (void)(Decimal::FromInt(90000000000) * largest);
  };
  // Each case drives a different total out of range. One hundred income lines of 999,999,999.99
  // add up to 99,999,999,999.00, and the same sum of medical payments overflows the payments
  // lines.
  const std::vector<Case> cases = {
      {"income lines", [&](Rows& r) { for (int i = 0; i < 100; ++i) Salary(r, largest); }, {},
       "rendimentos (I13_01 a I13_34)"},
      {"medical payments",
       [&](Rows& r) {
         // Payment code 10 is what CompleteDeductionsAndLimits treats as medical.
         for (int i = 0; i < 100; ++i) r.Payment({{"I6_3", 10}, {"I6_4", largest}});
       },
       {}, "pagamentos (I13_13 a I13_16)"},
      {"a hook's own total", [](Rows&) {}, cash, "SALDO (saldo de caixa)"},
  };
  // Each case gets a fresh map. Mode 0 keeps the hint lines out of the way.
  for (const Case& c : cases) {
    core::VariableMap v = DeclarationVariables();
    Rows rows;
    c.rows(rows);
    try {
      Whole(v, rows, 0, c.hooks);
      // Reached only if the calculation returned normally. Any exception other than
      // FigureOutOfRange escapes and fails the test on its own.
      ADD_FAILURE() << c.what << ": no error";
    } catch (const FigureOutOfRange& e) {
      EXPECT_EQ(e.figure(), c.figure) << c.what;
    }
  }
}

// Income 50,000.00 with 12,000.00 of deductions: simplified base 40,000.00
// (tax 1,742.43), complete base 38,000.00 (tax 1,442.43).
TEST(AnnualCalcTest, ModelComparisonAndHint) {
  struct Case {
    const char* model;
    int mode;
    Decimal base, tax;
    HintKind hint;
    std::vector<std::string> lines;
  };
  // Model "N" takes the complete base (50,000.00 less 12,000.00 of social security) and gets no
  // hint. "S" and a blank model take the simplified base and get kCompleteBetter, with the four
  // text lines only in mode 2.
  const Case cases[] = {
      {"N", 1, "38000.00"_dec, "1442.43"_dec, HintKind::kNone, {}},
      {"S",
       2,
       "40000.00"_dec,
       "1742.43"_dec,
       HintKind::kCompleteBetter,
       {"  ATENÇAO!!  ", " Melhor opção", "  Formulario ", "   Completo  "}},
      {"S", 1, "40000.00"_dec, "1742.43"_dec, HintKind::kCompleteBetter, {}},
      {" ",
       2,
       "40000.00"_dec,
       "1742.43"_dec,
       HintKind::kCompleteBetter,
       {"  ATENÇAO!!  ", " Melhor opção", "  Formulario ", "   Completo  "}},
  };
  for (const Case& c : cases) {
    core::VariableMap v = DeclarationVariables();
    v.SetText("USAPADRAO", c.model);
    Rows rows;
    Salary(rows, "50000.00"_dec, Decimal(), "12000.00"_dec);
    AnnualOutcome out = Whole(v, rows, c.mode);
    EXPECT_EQ(L(v, "I13_20"), c.base) << c.model << c.mode;
    EXPECT_EQ(L(v, "I13_21"), c.tax) << c.model << c.mode;
    // Both taxes are computed whatever model is chosen; only I13_20 and I13_21 follow the model.
    EXPECT_EQ(out.figures.complete_tax, "1442.43"_dec);
    EXPECT_EQ(out.figures.simplified_tax, "1742.43"_dec);
    EXPECT_EQ(out.hint.kind, c.hint) << c.model << c.mode;
    EXPECT_EQ(out.hint.lines, c.lines) << c.model << c.mode;
    EXPECT_EQ(v.Text("USAPADRAO"), c.model) << "the model is never switched";
  }
}

TEST(AnnualCalcTest, SimplifiedBetterHintByDeclarationKind) {
  struct Case {
    const char* final_flag;
    const char* exit_flag;
    int mode;
    std::vector<std::string> lines;
  };
  // The complete model with nothing to deduct taxes all 50,000.00, so the simplified model is
  // cheaper in every case. Only the lines change: the ordinary declaration explains itself in mode
  // 1 only, a final one in mode 0, an exit one in mode 1.
  const Case cases[] = {
      {" ", " ", 1, {"ATENÇÃO! É mais vantajoso usar o formulário simples"}},
      {" ", " ", 0, {}},
      {"S", " ", 0, {"Na declaração Final somente uma quota e completa"}},
      {" ", "S", 1, {"Na declaração de Saida so uma quota e completa"}},
  };
  for (const Case& c : cases) {
    core::VariableMap v = DeclarationVariables();
    v.SetText("USAPADRAO", "N");
    v.SetText("DECFINAL", c.final_flag);
    v.SetText("DECSAIDA", c.exit_flag);
    // Both part dates are set, so the flags alone decide which line appears.
    v.SetDate("DATAPARTI", D(2019, 12, 1));
    v.SetDate("DATASAIDA", D(2019, 12, 1));
    Rows rows;
    Salary(rows, "50000.00"_dec);
    AnnualOutcome out = Whole(v, rows, c.mode);
    EXPECT_EQ(out.hint.kind, HintKind::kSimplifiedBetter);
    EXPECT_EQ(out.hint.lines, c.lines) << c.final_flag << c.exit_flag << c.mode;
  }
}

TEST(AnnualCalcTest, ComparisonCountsTheCompleteModelsDonations) {
  // Fault: in the simplified model the comparison took the complete tax less
  // line 22, which is 0 there, so a declaration the donations made cheaper in
  // the complete model never showed the hint.
  core::VariableMap v = DeclarationVariables();
  Rows rows;
  Salary(rows, "50000.00"_dec, Decimal(), "9600.00"_dec);
  rows.Pay(41, "200.00"_dec);
  AnnualOutcome out = Whole(v, rows, 2);
  EXPECT_EQ(out.figures.simplified_tax, "1742.43"_dec);
  // 6 % of 1,802.43 is 108.1458. The expected 1,694.29 implies 108.14 is taken, below the 200.00
  // donated, so the complete tax beats 1,742.43.
  EXPECT_EQ(out.figures.complete_tax, "1694.29"_dec);  // 1,802.43 less 6 % of it
  EXPECT_EQ(out.hint.kind, HintKind::kCompleteBetter);
  // The default model here is the simplified one, so the donation line itself stays 0 even though
  // the comparison counts it.
  EXPECT_EQ(L(v, "I13_22"), "0"_dec);
}

TEST(AnnualCalcTest, EqualTaxesGiveNoHint) {
  core::VariableMap v = DeclarationVariables();
  v.SetText("USAPADRAO", "N");
  Rows rows;
  // Both taxes are 0, and equal taxes give no hint in either model or mode.
  Salary(rows, "20000.00"_dec);  // both bases exempt
  EXPECT_EQ(Whole(v, rows).hint.kind, HintKind::kNone);
  v.SetText("USAPADRAO", "S");
  EXPECT_EQ(Whole(v, rows, 2).hint.kind, HintKind::kNone);
}

TEST(AnnualCalcTest, CompleteDeductionsAndLimits) {
  core::VariableMap v = DeclarationVariables();
  v.SetText("USAPADRAO", "N");
  Rows rows;
  Salary(rows, "100000.00"_dec, "20000.00"_dec, "5000.00"_dec);
  rows.Dependant()
      .Dependant()
      .Pay(1, "5000.00"_dec)                 // titular's education, capped
      .Pay(1, "1000.00"_dec, Decimal(), 1)   // dependant 1
      .Pay(2, "800.00"_dec, Decimal(), 7)    // a person that does not exist
      .Pay(10, "3000.00"_dec, "500.00"_dec)  // medical less reimbursed
      .Pay(30, "1200.00"_dec)
      .Pay(33, "300.00"_dec)
      .Pay(36, "15000.00"_dec);  // private pension above 12 %
  AnnualOutcome out = Whole(v, rows);
  // Social security is taken from the salary's I1_6.
  EXPECT_EQ(L(v, "I13_09"), "5000.00"_dec);
  // Private pension is cut to 12,000.00, 12 % of the 100,000.00 income, while the figures keep the
  // 15,000.00 paid.
  EXPECT_EQ(L(v, "I13_11"), "12000.00"_dec);
  EXPECT_EQ(out.figures.private_pension_total, "15000.00"_dec);
  // Two dependants at 2,275.08 each; BalancoRebuildsEveryTotal shows the single amount.
  EXPECT_EQ(L(v, "I13_12"), "4550.16"_dec);
  // The titular's 5,000.00 of education stops at 3,561.50, plus the dependant's 1,000.00. The
  // 800.00 for person 7 counts in education_total (6,800.00) but not in the deduction.
  EXPECT_EQ(L(v, "I13_13"), "4561.50"_dec);
  EXPECT_EQ(out.figures.education_total, "6800.00"_dec);
  // Medical is 3,000.00 paid less 500.00 reimbursed.
  EXPECT_EQ(L(v, "I13_14"), "2500.00"_dec);
  EXPECT_EQ(out.figures.medical_reimbursed, "500.00"_dec);
  EXPECT_EQ(L(v, "I13_15"), "1200.00"_dec);
  EXPECT_EQ(L(v, "I13_16"), "300.00"_dec);
  const Decimal deductions = "5000.00"_dec + "12000.00"_dec + "4550.16"_dec + "4561.50"_dec +
                             "2500.00"_dec + "1200.00"_dec + "300.00"_dec;
  EXPECT_EQ(L(v, "I13_19"), deductions);
  EXPECT_EQ(L(v, "I13_20"), "100000.00"_dec - deductions);
  EXPECT_EQ(L(v, "I13_21"), AnnualTax("100000.00"_dec - deductions));
  EXPECT_EQ(L(v, "DESCON"), deductions);
  EXPECT_EQ(L(v, "I13_27"), "20000.00"_dec);
  EXPECT_EQ(L(v, "I13_35"), "20000.00"_dec);
  // The refund and the balance to pay are mirror images against the 20,000.00 withheld: one is
  // 20,000.00 - I13_26, the other its negation.
  EXPECT_EQ(L(v, "I13_38"), "20000.00"_dec - L(v, "I13_26"));
  EXPECT_EQ(L(v, "IMPPGRE"), L(v, "I13_26") - "20000.00"_dec);
}

TEST(AnnualCalcTest, FunpresppDeductsAtMostWhatWasPaid) {
  // Fault: code 37 counted its whole not-deductible column (the sponsor's
  // contribution) as official social security even when it exceeded what the
  // taxpayer paid.
  struct Case {
    Decimal paid, sponsor, social, pension;
  };
  // Of the 1,000.00 paid under code 37, the sponsor column up to what was paid goes to official
  // social security and the rest to private pension: 1,500.00 gives 1,000.00/0, 400.00 gives
  // 400.00/600.00, 0 gives 0/1,000.00.
  const Case cases[] = {
      {"1000.00"_dec, "1500.00"_dec, "1000.00"_dec, "0"_dec},
      {"1000.00"_dec, "400.00"_dec, "400.00"_dec, "600.00"_dec},
      {"1000.00"_dec, "0"_dec, "0"_dec, "1000.00"_dec},
  };
  for (const Case& c : cases) {
    core::VariableMap v = DeclarationVariables();
    v.SetText("USAPADRAO", "N");
    Rows rows;
    // 60,000.00 of income puts the 12 % pension cap at 7,200.00, above every case, so only the
    // split is tested.
    Salary(rows, "60000.00"_dec);
    rows.Pay(37, c.paid, c.sponsor);
    AnnualOutcome out = Whole(v, rows);
    EXPECT_EQ(L(v, "I13_09"), c.social) << c.sponsor;
    EXPECT_EQ(out.figures.funpresp, c.social) << c.sponsor;
    EXPECT_EQ(out.figures.private_pension_total, c.pension) << c.sponsor;
    EXPECT_EQ(L(v, "I13_11"), c.pension) << c.sponsor;
  }
}

TEST(AnnualCalcTest, FinalDeclarationUsesThePartYearTable) {
  core::VariableMap v = DeclarationVariables();
  v.SetText("USAPADRAO", "N");
  v.SetText("DECFINAL", "S");
  // A part date in mid-June gives six months of the monthly table, as the worked figure below
  // shows.
  v.SetDate("DATAPARTI", D(2019, 6, 15));
  Rows rows;
  Salary(rows, "30000.00"_dec);
  AnnualOutcome out = Whole(v, rows);
  EXPECT_EQ(L(v, "I13_20"), "30000.00"_dec);
  EXPECT_EQ(L(v, "I13_21"), "3033.84"_dec);  // 8,250.00 - 6 x 869.36
  EXPECT_TRUE(out.warnings.empty());

  // Without a part date the calculation falls back to twelve months and warns.
  v.SetDate("DATAPARTI", core::Date());
  out = Whole(v, rows);
  // Twelve months of the monthly table: 2,250.00 - 12 x 142.80 (the annual
  // table would deduct 1,713.58).
  EXPECT_EQ(L(v, "I13_21"), "536.40"_dec);
  ASSERT_EQ(out.warnings.size(), 1u);
  EXPECT_EQ(out.warnings[0][0], "Na declaração final o cálculo do Imposto");
}

TEST(AnnualCalcTest, FinalAndExitDeclarationsAreComplete) {
  core::VariableMap v = DeclarationVariables();
  // Neither flag set: nothing is enforced and no refusal text is given.
  EXPECT_FALSE(EnforceCompleteModel(v));
  EXPECT_EQ(ModelSwitchRefusal(v), "");
  v.SetText("DECSAIDA", "S");
  // An exit declaration forces the model to "N" and reports that it changed it.
  EXPECT_TRUE(EnforceCompleteModel(v));
  EXPECT_EQ(v.Text("USAPADRAO"), "N");
  EXPECT_EQ(ModelSwitchRefusal(v), "A declaração de saída definitiva só pode ser uma completa");
  v.SetText("DECFINAL", "S");
  // With both flags set, the final declaration's message takes precedence.
  EXPECT_EQ(ModelSwitchRefusal(v), "A declaração final de espólio só pode ser uma completa");
}

TEST(AnnualCalcTest, CumulativeIncomeTaxedExclusively) {
  core::VariableMap v = DeclarationVariables();
  v.SetText("USAPADRAO", "N");
  Rows rows;
  Salary(rows, "60000.00"_dec);
  // 30,000.00 over 10 months: monthly base 3,000.000000, tax 95.202 a month.
  rows.Income({{"I1_1", "A"},
               {"I1_11", "S"},
               {"TIPOCR", "N"},
               {"I1_4", "30000.00"_dec},
               {"I1_5", "900.00"_dec},
               {"I1_21", 10},
               {"I1_36", "05"}});
  // In the adjustment: income, withheld tax, social security and alimony join
  // the annual lines.
  rows.Income({{"I1_1", "A"},
               {"I1_11", "N"},
               {"TIPOCR", "S"},
               {"I1_4", "5000.00"_dec},
               {"I1_5", "50.00"_dec},
               {"I1_6", "400.00"_dec},
               {"I1_12", "300.00"_dec},
               {"I1_17", "700.00"_dec}});
  // Rows are indexed from 0: the salary is row 0, the exclusive cumulative line row 1, the
  // adjustment line row 2.
  AnnualOutcome out = Whole(v, rows);
  // 95.202 a month over 10 months gives 952.02 of exclusive tax.
  EXPECT_EQ(L(v, "I13_25"), "952.02"_dec);
  EXPECT_EQ(L(v, "I13_34"), "900.00"_dec);
  // The exclusive income line is 30,000.00 less the 900.00 withheld.
  EXPECT_EQ(L(v, "I4_05"), "29100.00"_dec);
  EXPECT_EQ(L(v, "I13_06"), "5000.00"_dec);
  EXPECT_EQ(L(v, "I13_28"), "50.00"_dec);
  EXPECT_EQ(L(v, "I13_10"), "400.00"_dec);
  EXPECT_EQ(L(v, "I13_17"), "300.00"_dec);
  EXPECT_EQ(L(v, "I3_06"), "700.00"_dec);
  // The exclusive tax is added to the tax due on top of the adjusted balance.
  EXPECT_EQ(L(v, "I13_26"), L(v, "I13_23") + "952.02"_dec);
  // The mixed choices are reported; the lines' own fields come back to write.
  ASSERT_EQ(out.warnings.size(), 1u);
  EXPECT_EQ(out.warnings[0][0],
            "Atenção! Todos os lançamentos devem ter a mesma opção de tributação");
  // Only fields the calculation filled on the rows come back. The adjustment line gets its I1_25
  // but no I1_20, because its tax goes into the annual lines.
  const std::vector<RowChange> want = {
      {RowTable::kIncome, 1, "I1_25", core::Value("30000.00"_dec)},
      {RowTable::kIncome, 1, "I1_20", core::Value("952.02"_dec)},
      {RowTable::kIncome, 2, "I1_25", core::Value("5000.00"_dec)},
  };
  EXPECT_EQ(out.changes, want);
}

TEST(AnnualCalcTest, CumulativeIncomeWithoutMonthsHasNoTax) {
  // A line without its number of months divided by zero.
  core::VariableMap v = DeclarationVariables();
  Rows rows;
  // Neither months (I1_21) nor month of receipt (I1_36) is given, so there is no tax and one
  // warning for each.
  rows.Income({{"I1_1", "A"}, {"I1_11", "S"}, {"TIPOCR", "N"}, {"I1_4", "30000.00"_dec}});
  AnnualOutcome out = Whole(v, rows);
  EXPECT_EQ(L(v, "I13_25"), "0"_dec);
  ASSERT_EQ(out.warnings.size(), 2u);
  EXPECT_EQ(out.warnings[0][0], "É necessário informar a quantidade de meses");
  EXPECT_EQ(out.warnings[1][0], "É necessário informar o mês do recebimento");
}

// Fault: a line without months lost the tax it carried (an imported
// declaration's RRA tax) to zero, and with it the balance to pay.
TEST(AnnualCalcTest, CumulativeIncomeWithoutMonthsKeepsItsOwnTax) {
  core::VariableMap v = DeclarationVariables();
  Rows rows;
  rows.Income({{"I1_1", "A"},
               {"I1_11", "S"},
               {"TIPOCR", "N"},
               {"I1_36", "03"},
               {"I1_4", "30000.00"_dec},
               {"I1_20", "1234.56"_dec}});
  AnnualOutcome out = Whole(v, rows);
  // The line's own I1_20 is taken as its tax when no months are given, and it reaches the tax due.
  EXPECT_EQ(L(v, "I13_25"), "1234.56"_dec);
  EXPECT_EQ(L(v, "I13_26"), L(v, "I13_23") + "1234.56"_dec);
  // The calculation must not write back a tax of its own over the carried one.
  for (const RowChange& c : out.changes) EXPECT_NE(c.field, "I1_20");
}

TEST(AnnualCalcTest, ThirteenthSalaryAndExemptColumns) {
  core::VariableMap v = DeclarationVariables();
  // Values typed on other screens must survive and are added into the totals below.
  v.SetNumber("I3_02", "123.00"_dec);  // typed on screen 3, kept
  v.SetNumber("I4_03", "45.00"_dec);   // variable income, kept
  Rows rows;
  rows.Income({{"I1_1", "J"},
               {"I1_11", "S"},
               {"I1_4", "1000.00"_dec},
               {"I1_7", "800.00"_dec},
               {"I1_29", "10.00"_dec},
               {"I1_9", "20.00"_dec},
               {"I1_38", "30.00"_dec},
               {"I1_19", "70.00"_dec},
               {"I1_20", "5.00"_dec}});
  rows.Income({{"I1_1", "D"},
               {"I1_11", "N"},
               {"I1_4", "2000.00"_dec},
               {"I1_7", "600.00"_dec},
               {"I1_5", "10.00"_dec}});
  // A serious-illness pension: its thirteenth is exempt and its tax credited.
  rows.Income({{"I1_1", "J"},
               {"I1_11", "S"},
               {"I1_18", "900.00"_dec},
               {"I1_7", "75.00"_dec},
               {"I1_39", "7.00"_dec}});
  Whole(v, rows);
  // The thirteenth salaries (I1_7) split into I4_01 and I4_06 by row.
  EXPECT_EQ(L(v, "I4_01"), "800.00"_dec);
  EXPECT_EQ(L(v, "I4_06"), "600.00"_dec);
  // The illness pension's 900.00 and its 75.00 thirteenth make the exempt 975.00.
  EXPECT_EQ(L(v, "I3_07"), "975.00"_dec);
  EXPECT_EQ(L(v, "I13_27"), "7.00"_dec);
  EXPECT_EQ(L(v, "I13_28"), "10.00"_dec);
  EXPECT_EQ(L(v, "I3_01"), "10.00"_dec);
  EXPECT_EQ(L(v, "I3_24"), "20.00"_dec);
  EXPECT_EQ(L(v, "I4_04"), "30.00"_dec);
  // EXGSUSP is I1_19 less I1_20: 70.00 - 5.00.
  EXPECT_EQ(L(v, "EXGSUSP"), "65.00"_dec);
  // The exempt total gathers I3_01, I3_07, I3_24 and the typed I3_02.
  EXPECT_EQ(L(v, "I13_44"), "10.00"_dec + "975.00"_dec + "20.00"_dec + "123.00"_dec);
  EXPECT_EQ(L(v, "I13_45"), "800.00"_dec + "600.00"_dec + "30.00"_dec + "45.00"_dec);
  // Row 1 has the largest amount (2,000.00) but no I1_3, so no payer id is written.
  EXPECT_EQ(v.Text("CGCPAGADOR"), "");  // the largest line names no payer
}

TEST(AnnualCalcTest, FiguresOfOtherPartsAreTakenAsStored) {
  // The rural result (I13_07), the taxes on gains (I13_46 .. I13_48) and the
  // exclusive lines of gains and variable income (I4_02, I4_03) are computed
  // elsewhere: the calculation counts them as they stand, and as zero while
  // the declaration has no such variables.
  const std::initializer_list<std::string> others = {"I13_07", "I13_46", "I13_47",
                                                     "I13_48", "I4_02",  "I4_03"};
  struct Case {
    bool stored;
    Decimal income, exclusive;
  };
  const Case cases[] = {
      {true, "43000.00"_dec, "95.00"_dec},
      {false, "40000.00"_dec, "0"_dec},
  };
  for (const Case& c : cases) {
    // Without stored values, those six variables are left out of the map entirely.
    core::VariableMap v = c.stored ? DeclarationVariables() : DeclarationVariables(others);
    if (c.stored) {
      v.SetNumber("I13_07", "3000.00"_dec);
      v.SetNumber("I13_46", "100.00"_dec);
      v.SetNumber("I13_47", "200.00"_dec);
      v.SetNumber("I13_48", "300.00"_dec);
      v.SetNumber("I4_02", "50.00"_dec);
      v.SetNumber("I4_03", "45.00"_dec);
    }
    v.SetText("USAPADRAO", "N");
    Rows rows;
    Salary(rows, "40000.00"_dec);
    AnnualCalculation calc(v, rows.view());
    // Balanco runs first so that any total it rebuilds is in place before the whole calculation.
    calc.Balanco();
    calc.Calc(kCalcWhole, 0);
    // 40,000.00 of salary plus the stored rural result of 3,000.00 makes 43,000.00. The exclusive
    // total adds the stored 50.00 and 45.00.
    EXPECT_EQ(L(v, "I13_08"), c.income) << c.stored;
    EXPECT_EQ(L(v, "I13_20"), c.income) << c.stored;
    EXPECT_EQ(L(v, "I13_45"), c.exclusive) << c.stored;
    // The calculation must not declare a variable the declaration lacks.
    EXPECT_EQ(v.Has("I13_07"), c.stored) << "nothing is declared on the way";
    if (c.stored) {
      EXPECT_EQ(L(v, "I13_07"), "3000.00"_dec);
      EXPECT_EQ(L(v, "I13_46") + L(v, "I13_47") + L(v, "I13_48"), "600.00"_dec);
    }
  }
}

TEST(AnnualCalcTest, ForeignTaxCredit) {
  struct Case {
    const char* model;
    Decimal typed, credit;
    bool explained;
  };
  // Titular: 80,000.00 from companies and 20,000.00 from abroad.
  const Case cases[] = {
      {"N", "1000.00"_dec, "1000.00"_dec, false},
      {"N", "9000.00"_dec, "5500.00"_dec, true},
      {"S", "9000.00"_dec, "5292.55"_dec, true},  // 12,460.23 - 7,167.68
      {"S", "100.00"_dec, "100.00"_dec, false},
  };
  for (const Case& c : cases) {
    core::VariableMap v = DeclarationVariables();
    v.SetText("USAPADRAO", c.model);
    v.SetNumber("I13_49", "20000.00"_dec);
    v.SetNumber("IR_EXTER", c.typed);
    Rows rows;
    Salary(rows, "80000.00"_dec);
    AnnualOutcome out = Whole(v, rows);
    EXPECT_EQ(L(v, "I13_32"), c.credit) << c.model << " " << c.typed;
    // The limit is always the difference of the two taxes, whatever the model.
    EXPECT_EQ(out.figures.foreign_limit,
              out.figures.foreign_tax_with - out.figures.foreign_tax_without);
    EXPECT_EQ(!out.foreign_explanation.empty(), c.explained) << c.model << " " << c.typed;
    if (c.explained) {
      EXPECT_EQ(out.foreign_explanation.back(), "       O limite Legal assumido é de.....:" +
                                                    core::Transform(c.credit, "@E 999,999,999.99"));
    }
  }
  // Without foreign income there is no credit, whatever was typed.
  core::VariableMap v = DeclarationVariables();
  v.SetNumber("IR_EXTER", "500.00"_dec);
  // A stale credit is cleared as well as the typed amount.
  v.SetNumber("I13_32", "500.00"_dec);
  Rows rows;
  Salary(rows, "80000.00"_dec);
  Whole(v, rows);
  EXPECT_EQ(L(v, "I13_32"), "0"_dec);
}

TEST(AnnualCalcTest, ForeignLimitLeavesOutTheExclusiveCumulativeTax) {
  // Fault: the complete model's limit took the tax with the foreign income
  // including the exclusive tax of cumulative income (line 25) and the tax
  // without it excluding that tax, so the limit grew by line 25.
  core::VariableMap v = DeclarationVariables();
  v.SetText("USAPADRAO", "N");
  v.SetNumber("I13_49", "20000.00"_dec);
  v.SetNumber("IR_EXTER", "9000.00"_dec);
  Rows rows;
  Salary(rows, "80000.00"_dec);
  rows.Income({{"I1_1", "A"},
               {"I1_11", "S"},
               {"TIPOCR", "N"},
               {"I1_4", "30000.00"_dec},
               {"I1_21", 10},
               {"I1_36", "05"}});
  AnnualOutcome out = Whole(v, rows);
  EXPECT_EQ(L(v, "I13_25"), "952.02"_dec);
  // The tax with foreign income excludes the 952.02 of exclusive tax, so the limit stays at
  // 5,500.00 as without the cumulative line.
  EXPECT_EQ(out.figures.foreign_tax_with, L(v, "I13_26") - "952.02"_dec);
  EXPECT_EQ(L(v, "I13_32"), "5500.00"_dec);
}

TEST(AnnualCalcTest, DonationsInTheSimplifiedModelAreNotDeductible) {
  core::VariableMap v = DeclarationVariables();
  v.SetNumber("I13_22", "300.00"_dec);  // left by a complete computation
  Rows rows;
  Salary(rows, "100000.00"_dec);
  rows.Pay(41, "300.00"_dec);
  // Balanco alone, in the default simplified model.
  AnnualOutcome out = AnnualCalculation(v, rows.view()).Balanco();
  // A donation line left by a complete computation is reset, so the tax due equals the tax on the
  // base.
  EXPECT_EQ(L(v, "I13_22"), "0"_dec);
  EXPECT_EQ(L(v, "I13_23"), L(v, "I13_21"));
  ASSERT_EQ(out.warnings.size(), 1u);
  EXPECT_EQ(out.warnings[0][0], "Abatimentos somente na declaração completa!");
  // The donation row, payments row 0, gets I6_5 set to its 300.00.
  const std::vector<RowChange> want = {{RowTable::kPayments, 0, "I6_5", core::Value("300.00"_dec)}};
  EXPECT_EQ(out.changes, want);
}

TEST(AnnualCalcTest, BalancoRebuildsEveryTotal) {
  core::VariableMap v = DeclarationVariables();
  v.SetText("USAPADRAO", "N");
  v.SetNumber("I9_2", "777.00"_dec);
  v.SetNumber("I13_31", "100.00"_dec);     // typed complementary tax
  v.SetNumber("I13_01", "999999.00"_dec);  // stale
  Rows rows;
  Salary(rows, "70000.00"_dec, "9000.00"_dec, "3000.00"_dec);
  rows.Dependant().Person({{"CODIDEPEN", 99}, {"NRODEPEN", 2}}).Person({{"CODIDEPEN", 100}});
  rows.Pay(41, "500.00"_dec);
  rows.Asset({{"I7_3", "100.00"_dec}, {"I7_4", "150.00"_dec}})
      .Asset({{"I7_3", "1.00"_dec}, {"I7_4", "2.00"_dec}})
      .Debt({{"I8_3", "40.00"_dec}, {"I8_4", "30.00"_dec}, {"I8_7", "10.00"_dec}});
  std::vector<std::string> order;
  CalcHooks hooks;
  // The carne hook is called with mode 2 by Balanco. The values it sets enter the totals: 5,000.00
  // joins the income and 200.00 the social security.
  hooks.carne_leao = [&](core::Variables& vars, int mode) {
    order.push_back("carne" + std::to_string(mode));
    vars.SetNumber("I13_03", "5000.00"_dec);
    vars.SetNumber("CARNEINSS", "200.00"_dec);
  };
  hooks.patrimony = [&](core::Variables&) { order.push_back("patrimony"); };
  // The cash hook runs last and sees the balance already computed.
  hooks.cash_balance = [&](core::Variables& vars) {
    order.push_back("cash");
    EXPECT_EQ(vars.Number("IMPPGRE"), vars.Number("I13_26") - vars.Number("I13_35"));
  };
  AnnualOutcome out = AnnualCalculation(v, rows.view(), hooks).Balanco();
  EXPECT_EQ(order, (std::vector<std::string>{"carne2", "patrimony", "cash"}));
  EXPECT_EQ(L(v, "I13_01"), "70000.00"_dec);
  // 70,000.00 of salary plus the hook's 5,000.00.
  EXPECT_EQ(L(v, "I13_08"), "75000.00"_dec);
  // 3,000.00 from the salary plus the hook's 200.00.
  EXPECT_EQ(L(v, "I13_09"), "3200.00"_dec);
  EXPECT_EQ(L(v, "I13_12"), "2275.08"_dec);  // alimony recipients and heirs are no dependants
  // Assets add up I7_3 and I7_4 over both rows: 100.00 + 1.00 and 150.00 + 2.00.
  EXPECT_EQ(L(v, "I13_39"), "101.00"_dec);
  EXPECT_EQ(L(v, "I13_40"), "152.00"_dec);
  EXPECT_EQ(L(v, "I13_41"), "40.00"_dec);
  EXPECT_EQ(L(v, "I13_42"), "30.00"_dec);
  EXPECT_EQ(L(v, "I13_51"), "10.00"_dec);
  EXPECT_EQ(L(v, "I13_43"), "777.00"_dec);
  // 9,000.00 withheld plus the 100.00 typed complementary tax.
  EXPECT_EQ(L(v, "I13_35"), "9100.00"_dec);
  // 6 % of the tax on the base (521.22) covers the donation.
  EXPECT_EQ(L(v, "I13_21"), "8687.03"_dec);
  EXPECT_EQ(L(v, "I13_22"), "500.00"_dec);
  // The donation of 500.00 is under the 521.22 limit, so it is taken in full: 8,687.03 - 500.00.
  EXPECT_EQ(L(v, "I13_23"), "8187.03"_dec);
  // People are renumbered by position to 1, 2, 3. Row 1 already holds 2 and row 2's alimony
  // recipient moves from nothing to 3; only rows whose number changed are reported.
  const std::vector<RowChange> want = {
      {RowTable::kPeople, 0, "NRODEPEN", core::Value("1"_dec)},
      {RowTable::kPeople, 2, "NRODEPEN", core::Value("3"_dec)},
  };
  EXPECT_EQ(out.changes, want);
}

// Fault: the base recalculation numbered the people by their place and left
// the payments' person numbers alone, so after an import that numbered the
// people 1, 5, 7 the payments for 5 and 7 named another person or nobody. The
// payments now follow their people through the same map as after a delete.
TEST(AnnualCalcTest, BalancoRenumberingCarriesThePayments) {
  core::VariableMap v = DeclarationVariables();
  Rows rows;
  rows.Person({{"CODIDEPEN", 21}, {"NRODEPEN", 1}})
      .Person({{"CODIDEPEN", 21}, {"NRODEPEN", 5}})
      .Person({{"CODIDEPEN", 99}, {"NRODEPEN", 7}});
  // Payment person numbers 0 (titular) and 1 keep their values. 5 and 7 are mapped to the new
  // numbers 2 and 3.
  rows.Pay(1, "100.00"_dec, Decimal(), 0)   // the titular's stays 0
      .Pay(1, "200.00"_dec, Decimal(), 5)   // the second dependant's
      .Pay(30, "300.00"_dec, Decimal(), 7)  // the alimony recipient's
      .Pay(10, "400.00"_dec, Decimal(), 1);
  AnnualOutcome out = AnnualCalculation(v, rows.view()).Balanco();
  const std::vector<RowChange> want = {
      {RowTable::kPeople, 1, "NRODEPEN", core::Value("2"_dec)},
      {RowTable::kPeople, 2, "NRODEPEN", core::Value("3"_dec)},
      {RowTable::kPayments, 1, "I6_6", core::Value("2"_dec)},
      {RowTable::kPayments, 2, "I6_6", core::Value("3"_dec)},
  };
  EXPECT_EQ(out.changes, want);
}

TEST(AnnualCalcTest, ScreenModesComputeTheirOwnPart) {
  core::VariableMap v = DeclarationVariables();
  Rows rows;
  Salary(rows, "70000.00"_dec, "9000.00"_dec, "3000.00"_dec);
  rows.Pay(37, "500.00"_dec, "500.00"_dec);
  AnnualCalculation calc(v, rows.view());
  // The social security screen computes only I13_09: 3,000.00 from the salary plus the 500.00 of
  // code 37 that the sponsor column covers.
  calc.Calc(kCalcSocialSecurity, 0);
  EXPECT_EQ(L(v, "I13_09"), "3500.00"_dec);
  EXPECT_EQ(L(v, "I13_20"), "0"_dec);  // nothing else
  // The exempt-totals screen also fills the income total but still no base.
  calc.Calc(kCalcExemptTotals, 0);
  EXPECT_EQ(L(v, "I13_08"), "70000.00"_dec);
  EXPECT_EQ(L(v, "I13_20"), "0"_dec);
  // An unknown mode must neither throw nor write.
  calc.Calc(99, 0);  // no such screen: nothing happens
  calc.Calc(kCalcWhole, 0);
  EXPECT_EQ(L(v, "I13_20"), "70000.00"_dec - "14000.00"_dec);
}

// Inputs go to I13_08 (income), I13_35 (paid), I13_36 (to pay) and I13_38 (refund); the rest are
// the expected label, rate and text.
struct RateCase {
  Decimal income, paid, to_pay, refund;
  const char* label;
  Decimal rate;
  const char* text;
};

TEST(AnnualCalcTest, EffectiveRate) {
  // The rate is tax borne over income. For the first case, (15,421.65 - 39.95) / 110,623.52 gives
  // 13.90 %, and for the third, (4,000.00 + 2,067.68) / 60,000.00 gives 10.11 %. The text pads to
  // five places with a decimal comma.
  const RateCase cases[] = {
      {"110623.52"_dec, "15421.65"_dec, "0"_dec, "39.95"_dec, "Imposto a Restituir", "13.90"_dec,
       "13,90%"},
      // A refund of all the tax paid: paid / income.
      {"50000.00"_dec, "1000.00"_dec, "0"_dec, "1000.00"_dec, "Imposto a Restituir", "2.00"_dec,
       " 2,00%"},
      {"60000.00"_dec, "4000.00"_dec, "2067.68"_dec, "0"_dec, "Imposto a PAGAR", "10.11"_dec,
       "10,11%"},
      {"30000.00"_dec, "300.00"_dec, "0"_dec, "0"_dec, "Sem saldo de Imposto", "1.00"_dec,
       " 1,00%"},
      {"20000.00"_dec, "0"_dec, "0"_dec, "0"_dec, "Zero", "0"_dec, " 0,00%"},
      // No taxable income: the division yields 0.
      {"0"_dec, "500.00"_dec, "0"_dec, "500.00"_dec, "Imposto a Restituir", "0"_dec, " 0,00%"},
      // Fault: a tax paid typed at its maximum times 100 left the range and
      // ended the program.
      {"3999999999.96"_dec, "999999999.99"_dec, "0"_dec, "0"_dec, "Sem saldo de Imposto",
       "25.00"_dec, "25,00%"},
  };
  // Only the four inputs are set; each case starts from fresh variables.
  for (const RateCase& c : cases) {
    core::VariableMap v = DeclarationVariables();
    v.SetNumber("I13_08", c.income);
    v.SetNumber("I13_35", c.paid);
    v.SetNumber("I13_36", c.to_pay);
    v.SetNumber("I13_38", c.refund);
    EffectiveRate r = EffectiveRateOf(v);
    EXPECT_EQ(r.label, c.label) << c.income;
    EXPECT_EQ(r.rate, c.rate) << c.income;
    EXPECT_EQ(r.text, c.text) << c.income;
  }
}

TEST(AnnualCalcTest, RegisterCopiesAndSpouseFigures) {
  core::VariableMap v = DeclarationVariables();
  v.SetNumber("I13_27", "100.00"_dec);
  v.SetNumber("I13_28", "20.00"_dec);
  v.SetNumber("I13_35", "500.00"_dec);
  v.SetNumber("I13_34", "80.00"_dec);
  // Withheld adds I13_27 and I13_28 (120.00). Paid is I13_35 less I13_34 (420.00).
  RegisterCopies r = RegisterCopiesOf(v);
  EXPECT_EQ(r.withheld, "120.00"_dec);
  EXPECT_EQ(r.paid, "420.00"_dec);

  core::VariableMap spouse;
  spouse.Declare("I13_20", "1.00"_dec);
  spouse.Declare("I13_44", "2.00"_dec);
  spouse.Declare("I13_45", "3.00"_dec);
  spouse.Declare("I13_35", "4.00"_dec);
  spouse.Declare("EXGSUSP", "5.00"_dec);
  // The spouse's base, exempt total, exclusive total, tax paid and EXGSUSP land in I13_1C to
  // I13_5C in that order.
  SpouseFigures(spouse, v);
  EXPECT_EQ(L(v, "I13_1C"), "1.00"_dec);
  EXPECT_EQ(L(v, "I13_2C"), "2.00"_dec);
  EXPECT_EQ(L(v, "I13_3C"), "3.00"_dec);
  EXPECT_EQ(L(v, "I13_4C"), "4.00"_dec);
  EXPECT_EQ(L(v, "I13_5C"), "5.00"_dec);
}

}  // namespace
}  // namespace dodu::tax
