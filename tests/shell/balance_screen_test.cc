// The cash-balance screen on the virtual terminal: the two columns and the
// result line, typed values recomputing the balance, the detail windows, the
// wealth-sign list's total and the conference flag.
#include "shell/internal/balance_screen.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "core/codepage.h"
#include "screen/colour.h"
#include "screen/virtual_terminal.h"
#include "declaration/vars.h"

namespace dodu::shell {
namespace {

using core::Cp850;
using namespace core::literals;

class BalanceScreenTest : public ::testing::Test {
 protected:
  BalanceScreenTest() {
    tk.Start("DODU2020");
    vars.SetText("USAPADRAO", "N");
    vars.SetNumber("INDALERTA", core::Decimal::FromInt(10));
    // 50,000.00 of salary with 12,000.00 of social security and 3,000.00
    // withheld; assets 100,000.00 -> 150,000.00, debts 20,000.00 -> 30,000.00.
    Row(view.income, {{"I1_1", std::string("J")},
                      {"I1_11", std::string("S")},
                      {"I1_4", "50000.00"_dec},
                      {"I1_5", "3000.00"_dec},
                      {"I1_6", "12000.00"_dec}});
    Row(view.assets, {{"I7_3", "100000.00"_dec}, {"I7_4", "150000.00"_dec}});
    Row(view.debts, {{"I8_3", "20000.00"_dec}, {"I8_4", "30000.00"_dec}});
    ports.calc.rows = [this]() -> Result<tax::DeclarationRows> { return view; };
    ports.calc.calculate = [this](core::Variables& v, int model) -> Result<tax::AnnualOutcome> {
      return tax::AnnualCalculation(v, view, {}).Calc(tax::kCalcWhole, model);
    };
    ports.show_detail = [this](const tax::DetailWindow& w) {
      details.push_back(w);
      return Status::Ok();
    };
    ports.check_declaration = [this] { ++checks; };
    ports.working_seconds = [] { return int64_t{3725}; };
    ports.fees = {"1.00"_dec, "2.00"_dec, "50.00"_dec};
  }

  void Row(std::vector<const core::Variables*>& table,
           std::vector<std::pair<const char*, core::Value>> fields) {
    core::VariableMap& row = store.emplace_back();
    for (auto& [name, value] : fields) row.Declare(name, value);
    table.push_back(&row);
  }

  BalanceScreenResult Run(const std::string& keys) {
    term.Feed(keys);
    Result<BalanceScreenResult> r = RunBalanceScreen(tk, vars, ports, state);
    EXPECT_TRUE(r.ok()) << r.status().ToString();
    screen_text.clear();
    for (int row = 0; row < 25; ++row) screen_text += tk.RowText(row) + "\n";
    return r.ok() ? *r : BalanceScreenResult{};
  }
  std::string At(int row, int col, int width) const {
    size_t start = 0;
    for (int r = 0; r < row; ++r) start = screen_text.find('\n', start) + 1;
    return screen_text.substr(start + col, width);
  }
  std::vector<std::string> BoxFirstLines() const {
    std::vector<std::string> out;
    for (const auto& b : term.boxes()) out.push_back(b.lines.empty() ? "" : b.lines[0]);
    return out;
  }

  screen::ManualClock clock;
  screen::VirtualTerminal term{clock};
  screen::Toolkit tk{term};
  declaration::DeclarationVars vars;
  std::deque<core::VariableMap> store;
  tax::DeclarationRows view;
  BalanceScreenPorts ports;
  BalanceRunState state;
  std::vector<tax::DetailWindow> details;
  int checks = 0;
  std::string screen_text;
};

TEST_F(BalanceScreenTest, ShowsReceiptsExpensesAndTheDeficit) {
  BalanceScreenResult r = Run("{Esc}");
  EXPECT_EQ(r.end, BalanceScreenEnd::kEscaped);
  EXPECT_EQ(At(1, 6, 15), "R E C E I T A S");
  EXPECT_EQ(At(2, 0, 24), Cp850("Rend. tributável - AltF1"));
  EXPECT_EQ(At(2, 24, 14), "     50.000,00");
  EXPECT_EQ(At(2, 65, 14), "      3.000,00");  // tax paid
  EXPECT_EQ(At(4, 65, 14), "     12.000,00");  // declared: social security
  EXPECT_EQ(At(12, 65, 14), "     40.000,00");  // increase of wealth
  EXPECT_EQ(At(8, 24, 14), "              ");  // no borrowing
  EXPECT_EQ(At(14, 65, 14), "     55.000,00");  // total of the expenses
  // Receipts 50,000.00 against 55,000.00: a deficit of 10 %.
  EXPECT_EQ(At(15, 40, 12), Cp850("Déficit de  "));
  EXPECT_EQ(At(15, 53, 6), "-10,00");  // a decimal comma, as the amounts (it was "-10.00")
  EXPECT_EQ(At(15, 65, 14), "     -5.000,00");
  EXPECT_EQ(vars.Number("SALDO"), "-5000.00"_dec);
  EXPECT_EQ(vars.Number("INDGAS"), "-10.00"_dec);
  // The footer: 1 h 2 min 5 s of work, the fee 3725 / 60 x 2.00 = 124.17.
  EXPECT_EQ(At(20, 12, 8), "01:02:05");
  EXPECT_EQ(At(20, 59, 13), "       124,17");
  EXPECT_EQ(At(19, 72, 2), "10");  // the alert percentage
  // The automatic conference ran on entry.
  EXPECT_EQ(checks, 1);
}

TEST_F(BalanceScreenTest, TypedReceiptTurnsTheResultIntoABalanceInTheAlertColour) {
  // Other receipts 10,000.00: 60,000.00 against 55,000.00, 8.33 % < 10 %.
  Run("10000{Enter}{F2}");
  EXPECT_EQ(vars.Number("OUTREC"), "10000.00"_dec);
  EXPECT_EQ(At(15, 40, 12), "   Saldo de ");
  EXPECT_EQ(At(15, 53, 6), "  8,33");
  EXPECT_EQ(At(15, 65, 14), "      5.000,00");
  EXPECT_EQ(tk.At(15, 70).attr, screen::ColourOr(tk.colours().CORATEN, 0x4F));
  // With the alert at 8 % the same balance is shown in the normal colour.
  vars.SetNumber("INDALERTA", core::Decimal::FromInt(8));
  Run("{F2}");
  EXPECT_EQ(tk.At(15, 70).attr, static_cast<screen::Attr>(tk.colours().COR_TEL1));
}

// Fault: Esc, which leaves the screen as Tab does, put back every value typed
// on it, so a receipt confirmed with Enter was lost. Only the value still being
// typed is dropped.
TEST_F(BalanceScreenTest, EscKeepsTheValuesTypedAndDropsTheOneBeingTyped) {
  Run("10000{Enter}{Esc}");
  EXPECT_EQ(vars.Number("OUTREC"), "10000.00"_dec);
  EXPECT_EQ(vars.Number("SALDO"), "5000.00"_dec);
  vars.SetNumber("OUTREC", core::Decimal());
  Run("10000{Esc}");
  EXPECT_EQ(vars.Number("OUTREC"), "0"_dec);
  EXPECT_EQ(vars.Number("SALDO"), "-5000.00"_dec);
}

TEST_F(BalanceScreenTest, DeferredGainQuestionOnlyWithADeferredAmount) {
  // Without VALFUTUR the cursor goes from OUTREC straight to IMPOANTER.
  Run("{Enter}500{Enter}{F2}");
  EXPECT_EQ(vars.Number("IMPOANTER"), "500.00"_dec);
  // With one, "N" moves it out of the receipts onto the "Valor a receber" row.
  vars.SetNumber("VALFUTUR", "2000.00"_dec);
  vars.SetNumber("IMPOANTER", core::Decimal());
  Run("{Enter}N{F2}");
  EXPECT_EQ(vars.Text("SOMAG"), "N");
  EXPECT_EQ(At(15, 24, 14), "              ");
  EXPECT_EQ(At(17, 24, 14), "      2.000,00");
  EXPECT_EQ(vars.Number("SALDO"), "-5000.00"_dec);
}

TEST_F(BalanceScreenTest, DetailWindowsGoToTheDetailTableOrSayNothingDeclared) {
  Run("{Alt F7}{Alt F5}{Enter}{Esc}");
  ASSERT_EQ(details.size(), 1u);  // Alt F5: no spouse, nothing to show
  const tax::DetailWindow& w = details[0];
  ASSERT_FALSE(w.rows.empty());
  EXPECT_EQ(w.rows.back().value, "40000.00"_dec);  // the total variation
  EXPECT_EQ(BoxFirstLines(), (std::vector<std::string>{"Nada declarado"}));
}

TEST_F(BalanceScreenTest, CtrlEnterOnTheUpkeepCostTakesTheListsTotal) {
  ports.upkeep = []() -> Result<std::optional<core::Decimal>> {
    return std::optional<core::Decimal>("12000.00"_dec);
  };
  // OUTREC, IMPOANTER, then DESPNAO.
  Run("{Enter}{Enter}{Ctrl Enter}{F2}");
  EXPECT_EQ(vars.Number("DESPNAO"), "12000.00"_dec);
  EXPECT_EQ(vars.Number("SALDO"), "-17000.00"_dec);
  // Elsewhere the key does nothing.
  vars.SetNumber("DESPNAO", core::Decimal());
  Run("{Ctrl Enter}{F2}");
  EXPECT_EQ(vars.Number("DESPNAO"), "0"_dec);
}

TEST_F(BalanceScreenTest, ConferenceFlagChecksRefusesOrTurnsAutomaticOff) {
  struct Case {
    const char* keys;
    int checks;  // besides the one on entry
    char flag_after;
    std::vector<std::string> boxes;
  };
  const Case cases[] = {
      {"N", 0, 'N', {}},
      {"S", 1, 'S', {}},
      {"X{Enter}{Esc}", 0, 'A', {Cp850("Informe com 'S'(Sim) ou 'N'(Não) ou 'A'(Automático)")}},
      {"A{Enter}", 0, 'A',
       {Cp850("A declaração passa ser conferida automaticamente ao passar nessa tela")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    state = {};
    checks = 0;
    const size_t before = term.boxes().size();
    // Down past every field to the flag (OUTREC, IMPOANTER, DESPNAO,
    // PREJVEN1, OUTRDES, INDALERTA, VALOREC).
    Run(std::string("{Down}{Down}{Down}{Down}{Down}{Down}{Down}") + c.keys);
    EXPECT_EQ(checks, 1 + c.checks);
    EXPECT_EQ(state.conference, c.flag_after);
    std::vector<std::string> boxes = BoxFirstLines();
    boxes.erase(boxes.begin(), boxes.begin() + static_cast<std::ptrdiff_t>(before));
    EXPECT_EQ(boxes, c.boxes);
  }
  // With "N" kept for the run the next entry runs no check.
  state.conference = 'N';
  checks = 0;
  Run("{Esc}");
  EXPECT_EQ(checks, 0);
}

TEST_F(BalanceScreenTest, SimplifiedModelAsksWhichExpensesCount) {
  vars.SetText("USAPADRAO", "S");
  vars.SetText("SO_SIMPLES", "S");
  Run("N{F2}");
  EXPECT_EQ(vars.Text("SO_SIMPLES"), "N");
  EXPECT_EQ(At(4, 64, 1), "N");
}

}  // namespace
}  // namespace dodu::shell
