// The calculation screen on the virtual terminal: both layouts, the model
// switch, typed values recomputing the summary, the foreign tax explanation
// and the simulators.
#include "shell/internal/calculation_screen.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "core/codepage.h"
#include "core/picture.h"
#include "screen/virtual_terminal.h"

namespace dodu::shell {
namespace {

using core::Cp850;
using namespace core::literals;

core::VariableMap Declaration() {
  core::VariableMap v;
  char name[8];
  for (int n = 1; n <= 51; ++n) {
    std::snprintf(name, sizeof name, "I13_%02d", n);
    v.Declare(name, core::Decimal());
  }
  for (const char* n : {"DESPADRAO", "IMPPGRE", "IR_EXTER", "I9_2"}) v.Declare(n, core::Decimal());
  v.Declare("QTD_QUOTA", core::Decimal());
  v.Declare("DEBITAUT", std::string(" "));
  v.Declare("DECJUDI", std::string(" "));
  for (const char* n : {"DATAPARTI", "DATALAVRA", "DENTREGA", "DATASAIDA"}) {
    v.Declare(n, core::Date());
  }
  v.Declare("USAPADRAO", std::string("N"));
  v.Declare("DECFINAL", std::string(" "));
  v.Declare("DECSAIDA", std::string(" "));
  return v;
}

class CalculationScreenTest : public ::testing::Test {
 protected:
  CalculationScreenTest() {
    tk.Start("DODU2020");
    tk.BindKey(screen::Key::F(9), [this] {
      snapshot.clear();
      for (int r = 0; r < 25; ++r) snapshot += tk.RowText(r) + "\n";
    });
    Income("50000.00"_dec, "12000.00"_dec, "3000.00"_dec);
    ports.rows = [this]() -> Result<tax::DeclarationRows> { return view; };
    ports.calculate = [this](core::Variables& v, int model) -> Result<tax::AnnualOutcome> {
      return tax::AnnualCalculation(v, view, {}).Calc(tax::kCalcWhole, model);
    };
  }

  void Income(core::Decimal amount, core::Decimal social, core::Decimal withheld) {
    core::VariableMap& row = store.emplace_back();
    row.Declare("I1_1", std::string("J"));
    row.Declare("I1_11", std::string("S"));
    row.Declare("I1_4", amount);
    row.Declare("I1_5", withheld);
    row.Declare("I1_6", social);
    view.income.push_back(&row);
  }

  CalculationScreenResult Run(const std::string& keys) {
    term.Feed(keys);
    Result<CalculationScreenResult> r = RunCalculationScreen(tk, vars, ports);
    EXPECT_TRUE(r.ok()) << r.status().ToString();
    for (int row = 0; row < 25; ++row) screen_text += tk.RowText(row) + "\n";
    return r.ok() ? *r : CalculationScreenResult{};
  }
  bool Shown(const std::string& utf8) const {
    return screen_text.find(Cp850(utf8)) != std::string::npos;
  }
  // The text at a row and column of the screen as the run left it (or of the
  // snapshot), `width` cells.
  static std::string At(const std::string& text, int row, int col, int width) {
    size_t start = 0;
    for (int r = 0; r < row; ++r) start = text.find('\n', start) + 1;
    return text.substr(start + col, width);
  }
  bool InSnapshot(const std::string& utf8) const {
    return snapshot.find(Cp850(utf8)) != std::string::npos;
  }
  std::vector<std::string> BoxFirstLines() const {
    std::vector<std::string> out;
    for (const auto& b : term.boxes()) out.push_back(b.lines.empty() ? "" : b.lines[0]);
    return out;
  }

  screen::ManualClock clock;
  screen::VirtualTerminal term{clock};
  screen::Toolkit tk{term};
  core::VariableMap vars = Declaration();
  std::deque<core::VariableMap> store;
  tax::DeclarationRows view;
  CalculationScreenPorts ports;
  std::string screen_text, snapshot;
};

TEST_F(CalculationScreenTest, CompleteLayoutShowsTheSummaryAndEscLeaves) {
  CalculationScreenResult r = Run("{Esc}");
  EXPECT_EQ(r.end, CalculationScreenEnd::kEscaped);
  EXPECT_TRUE(Shown("RENDIME.TRIBUTÁVEIS"));
  EXPECT_TRUE(Shown("Rend. PJ Titular"));
  EXPECT_EQ(At(screen_text, 3, 23, 14), "     50.000,00");
  EXPECT_EQ(At(screen_text, 3, 63, 14), "     38.000,00");   // base
  EXPECT_EQ(At(screen_text, 4, 63, 14), "      1.442,43");   // tax
  EXPECT_EQ(At(screen_text, 22, 63, 14), "      1.557,57");  // refund
  EXPECT_EQ(vars.Number("I13_38"), "1557.57"_dec);
}

TEST_F(CalculationScreenTest, SwitchToTheSimplifiedLayoutShowsItsHint) {
  CalculationScreenResult r = Run("S{F9}{F2}");
  EXPECT_EQ(r.end, CalculationScreenEnd::kExitKey);
  EXPECT_EQ(r.key, screen::Key::F(2));
  EXPECT_EQ(vars.Text("USAPADRAO"), "S");
  EXPECT_TRUE(InSnapshot("Declaração Simplificada"));
  EXPECT_TRUE(InSnapshot("Base de Cálculo do Imposto"));
  EXPECT_EQ(At(snapshot, 11, 46, 14), "     40.000,00") << snapshot;
  EXPECT_TRUE(InSnapshot(" Melhor opção"));
}

// Alt T was ignored while the cursor was in a field of the screen: it now
// ends the screen with that key, for the declaration window to leave on it.
TEST_F(CalculationScreenTest, AltTInAFieldEndsTheScreenWithIt) {
  CalculationScreenResult r = Run("{Alt T}");
  EXPECT_EQ(r.end, CalculationScreenEnd::kExitKey);
  EXPECT_EQ(r.key, screen::Key::Alt('T'));
}

// Fault: the simplified layout wrote the effective rate beside both "Imposto
// a PAGAR" and "Imposto a Restituir", so a refund showed a rate beside a
// balance to pay of 0,00 (and the reverse).
TEST_F(CalculationScreenTest, SimplifiedLayoutShowsTheRateBesideItsBalanceOnly) {
  struct Case {
    const char* name;
    core::Decimal income, withheld;
    int rate_row, blank_row;  // "Imposto a PAGAR" is row 22, "a Restituir" row 24
  } cases[] = {
      // 50,000.00: simplified tax 1,742.43.
      {"refund", "50000.00"_dec, "3000.00"_dec, 24, 22},
      {"to pay", "50000.00"_dec, "1000.00"_dec, 22, 24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vars = Declaration();
    vars.SetText("USAPADRAO", "S");
    store.clear();
    view = {};
    Income(c.income, "0"_dec, c.withheld);
    screen_text.clear();
    Run("{Esc}");
    EXPECT_EQ(At(screen_text, c.rate_row, 62, 10), "A.Efetiva ") << screen_text;
    EXPECT_EQ(At(screen_text, c.blank_row, 62, 10), std::string(10, ' ')) << screen_text;
  }
}

TEST_F(CalculationScreenTest, ExitDeclarationStaysComplete) {
  vars.SetText("USAPADRAO", "S");
  vars.SetText("DECSAIDA", "S");
  Run("{Enter}S{Enter}{Esc}");
  EXPECT_EQ(vars.Text("USAPADRAO"), "N");
  std::vector<std::string> boxes = BoxFirstLines();
  // The missing exit date, then the refused switch.
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0], Cp850("Na declaração de saída o cálculo do Imposto"));
  EXPECT_EQ(boxes[1], Cp850("A declaração de saída definitiva só pode ser uma completa"));
}

TEST_F(CalculationScreenTest, TypedComplementaryTaxIsPaid) {
  CalculationScreenResult r = Run("{Enter}100{Enter}{F1}");
  EXPECT_EQ(r.key, screen::Key::F(1));
  EXPECT_EQ(vars.Number("I13_31"), "100.00"_dec);
  EXPECT_EQ(vars.Number("I13_35"), "3100.00"_dec);
  EXPECT_EQ(vars.Number("I13_38"), "1657.57"_dec);
  EXPECT_EQ(At(screen_text, 19, 63, 14), "      3.100,00");  // tax paid
}

// Fault: Esc, which leaves the screen, put back every value typed on it, so a
// complementary tax confirmed with Enter was lost. Only the value still being
// typed is dropped; the summary follows what stays.
TEST_F(CalculationScreenTest, EscKeepsTheValuesTypedAndDropsTheOneBeingTyped) {
  Run("{Enter}100{Enter}{Esc}");
  EXPECT_EQ(vars.Number("I13_31"), "100.00"_dec);
  EXPECT_EQ(vars.Number("I13_35"), "3100.00"_dec);
  EXPECT_EQ(vars.Number("I13_38"), "1657.57"_dec);
  vars.SetNumber("I13_31", core::Decimal());
  Run("{Enter}100{Esc}");
  EXPECT_EQ(vars.Number("I13_31"), "0"_dec);
  EXPECT_EQ(vars.Number("I13_35"), "3000.00"_dec);
  EXPECT_EQ(vars.Number("I13_38"), "1557.57"_dec);
}

TEST_F(CalculationScreenTest, ForeignTaxAboveItsLimitIsExplained) {
  vars.SetNumber("I13_49", "20000.00"_dec);
  Run("{Enter}{Enter}9000{Enter}{Enter}{F1}");
  EXPECT_EQ(vars.Number("IR_EXTER"), "9000.00"_dec);
  ASSERT_EQ(term.boxes().size(), 1u);
  EXPECT_EQ(term.boxes()[0].lines.back(),
            Cp850("       O limite Legal assumido é de.....:") +
                core::Transform(vars.Number("I13_32"), "@E 999,999,999.99"));
  EXPECT_LT(vars.Number("I13_32"), "9000.00"_dec);
}

TEST_F(CalculationScreenTest, SimplifiedSimulatorFindsTheIncome) {
  vars.SetText("USAPADRAO", "S");
  // A refund leaves the number of quotas closed: the desired balance is the
  // fourth field.
  Run("{Enter}{Enter}{Enter}5000{Up}{F9}{F1}");  // 8,000.00 of tax
  EXPECT_TRUE(InSnapshot("83.780,96"));
}

TEST_F(CalculationScreenTest, SimulatorQuestionAcceptsOnlySOrN) {
  Run("{Enter}{Enter}{Enter}X{Enter}N{F1}");
  ASSERT_EQ(term.boxes().size(), 1u);
  EXPECT_EQ(term.boxes()[0].lines[0], Cp850("Digite S (sim) ou N (não) se deseja simular   "));
}

TEST_F(CalculationScreenTest, CompleteSimulatorAnswersBalanceAndIncome) {
  Run("{Enter}{Enter}{Enter}S1000{Enter}{F9}{Esc}{F1}");
  // Base 38,000.00 less 1,000.00: tax 1,292.43 less the 3,000.00 paid.
  EXPECT_TRUE(InSnapshot("1.707,57")) << snapshot;
}

TEST_F(CalculationScreenTest, BalanceToPayIsSplitIntoQuotasAsTheScreenIsDrawn) {
  // Fault: the screen showed "Em   Quotas  de" without ever splitting the
  // balance: QTD_QUOTA and I13_37 kept what was stored, so a saved quota
  // value did not follow the balance.
  struct Case {
    const char* model;
    const char* keys;
    int count;
  };
  // Income 80,000.00 and nothing withheld: 11,567.68 to pay in the complete
  // model, 7,167.68 in the simplified one.
  const Case cases[] = {
      {"N", "{Esc}", 8},                            // the most allowed
      {"N", "{Enter}{Enter}{Enter}3{Enter}{F1}", 3},  // typed: kept
      {"N", "{Enter}{Enter}{Enter}9{Enter}{F1}", 8},  // above eight: the most
      {"S", "{Enter}{Enter}{Enter}3{Enter}{F1}", 3},
  };
  for (const Case& c : cases) {
    vars = Declaration();
    vars.SetText("USAPADRAO", c.model);
    store.clear();
    view = {};
    Income("80000.00"_dec, "0"_dec, "0"_dec);
    screen_text.clear();
    Run(c.keys);
    const core::Decimal balance = vars.Number("I13_36");
    ASSERT_GT(balance, "400.00"_dec) << c.model << c.keys;
    EXPECT_EQ(vars.Number("QTD_QUOTA"), core::Decimal::FromInt(c.count)) << c.model << c.keys;
    EXPECT_EQ(vars.Number("I13_37"),
              balance.Div(core::Decimal::FromInt(c.count), 4, core::Rounding::kHalfAwayFromZero)
                  .Despreza(2))
        << c.model << c.keys;
  }
}

TEST_F(CalculationScreenTest, QuotasOfAFinalDeclarationAndOfARefund) {
  // A closed estate asking for several quotas gets one, with the message; a
  // refund has none, and the number of quotas cannot be typed.
  vars.SetText("DECFINAL", "S");
  vars.SetDate("DATAPARTI", *core::Date::FromYmd(2019, 6, 15));
  vars.SetText("DECJUDI", "S");
  vars.SetNumber("QTD_QUOTA", "3"_dec);
  store.clear();
  view = {};
  Income("80000.00"_dec, "0"_dec, "0"_dec);
  ports.today = *core::Date::FromYmd(2020, 5, 4);
  Run("{Enter}{Esc}");  // Enter closes the message
  EXPECT_EQ(vars.Number("QTD_QUOTA"), "1"_dec);
  EXPECT_EQ(vars.Number("I13_37"), vars.Number("I13_36"));
  ASSERT_FALSE(term.boxes().empty());
  EXPECT_EQ(term.boxes().back().lines,
            (std::vector<std::string>{Cp850(" ATENÇÃO! Não é permitido o"),
                                      Cp850("parcelamento em declaração final")}));

  vars = Declaration();
  vars.SetNumber("QTD_QUOTA", "2"_dec);
  store.clear();
  view = {};
  Income("50000.00"_dec, "12000.00"_dec, "3000.00"_dec);  // a refund
  // Enter on the switch, line 31 and line 33 reaches the simulator question
  // past the closed number of quotas.
  Run("{Enter}{Enter}{Enter}X{Enter}N{F1}");
  EXPECT_EQ(vars.Number("QTD_QUOTA"), "0"_dec);
  EXPECT_EQ(vars.Number("I13_37"), "0"_dec);
  EXPECT_EQ(term.boxes().back().lines[0], Cp850("Digite S (sim) ou N (não) se deseja simular   "));
}

TEST_F(CalculationScreenTest, CashProblemAndTheModelHintBesideTheEffectiveRate) {
  // Income 50,000.00 without deductions: the simplified model is better. Fault:
  // the complete layout wrote its hint over the effective rate, and neither
  // layout marked a cash problem.
  struct Case {
    const char* model;
    core::Decimal saldo, indgas;
    bool problem;
  };
  const Case cases[] = {
      {"N", "-100.00"_dec, "-5.00"_dec, true},
      {"N", "5000.00"_dec, "10.00"_dec, false},  // the index equal to the alert of 10
      {"N", "5000.00"_dec, "9.99"_dec, true},
      {"S", "0"_dec, "0"_dec, true},  // a balance of exactly 0
      {"S", "5000.00"_dec, "50.00"_dec, false},
  };
  for (const Case& c : cases) {
    vars = Declaration();
    vars.SetText("USAPADRAO", c.model);
    vars.Declare("SALDO", c.saldo);
    vars.Declare("INDGAS", c.indgas);
    vars.Declare("INDALERTA", "10"_dec);
    store.clear();
    view = {};
    Income("50000.00"_dec, "0"_dec, "0"_dec);
    screen_text.clear();
    Run("{Esc}");
    SCOPED_TRACE(std::string(c.model) + " " + c.saldo.ToString() + " " + c.indgas.ToString());
    if (std::string(c.model) == "N") {
      EXPECT_EQ(At(screen_text, 1, 1, 51),
                Cp850("ATENÇÃO! É mais vantajoso usar o formulário simples"));
      EXPECT_EQ(At(screen_text, 23, 41, 16), "A.Efetiva  7,23%");
      EXPECT_EQ(At(screen_text, 23, 1, 18), c.problem ? "PROBLEMA NO CAIXA!" : std::string(18, ' '));
    } else {
      const bool marked = At(screen_text, 20, 62, 13) == " PROBLEMAS   " &&
                          At(screen_text, 21, 62, 13) == "  NO CAIXA   ";
      EXPECT_EQ(marked, c.problem);
    }
  }
}

}  // namespace
}  // namespace dodu::shell
