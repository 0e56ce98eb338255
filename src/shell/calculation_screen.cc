/*
 * Runs the interactive calculation screen. Each pass recalculates through the calculate port,
 * applies the quota rule, draws the complete or simplified layout and reads a form of the few
 * editable summary fields. Field validations recalculate and redraw in place. A model switch, or
 * moving past the last field, restarts the loop with the layout that USAPADRAO now selects. Errors
 * raised inside callbacks are held in failure_ and returned once the form ends. The screen-only
 * answers live in a local store layered over the declaration variables.
 */
#include "shell/internal/calculation_screen.h"

#include <optional>
#include <utility>

#include "core/codepage.h"
#include "core/picture.h"
#include "screen/message_box.h"
#include "shell/internal/calculation_layout.h"
#include "shell/internal/screen_helpers.h"
#include "tax/annual_simulator.h"
#include "tax/balance.h"
#include "tax/quota.h"

namespace dodu::shell {
namespace {

using core::Cp850;
using namespace internal;

// The screen's own fields (the switch, the simulator) beside the declaration
// variables.
class ScreenVariables final : public screen::DeclarationVariables {
 public:
  // The one-character answers start blank and the money fields start at zero, and they are defined
  // afresh each time the screen runs.
  explicit ScreenVariables(core::Variables& vars) : DeclarationVariables(vars) {
    Define("MUDAMOD", std::string(" "));
    Define("SIMULA", std::string(" "));
    Define("SALDODES", core::Decimal());
    Define("ABATEXTRA", core::Decimal());
  }
};

// Trailing spaces are dropped, so the blank initial " " reads as "" and counts the same as N.
std::string LocalText(const ScreenVariables& store, const char* name) {
  auto v = store.Get(name);
  if (!v.ok() || !std::holds_alternative<std::string>(*v)) return "";
  std::string s = std::get<std::string>(*v);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// A missing value, or one that is not a number, reads as zero.
core::Decimal LocalNumber(const ScreenVariables& store, const char* name) {
  auto v = store.Get(name);
  if (!v.ok() || !std::holds_alternative<core::Decimal>(*v)) return core::Decimal();
  return std::get<core::Decimal>(*v);
}

using screen_helpers::Cp850Lines;

using screen_helpers::MoneyWithZero;

class CalculationView {
 public:
  CalculationView(screen::Toolkit& tk, core::Variables& vars, CalculationScreenPorts& ports)
      : tk_(tk), vars_(vars), ports_(ports), store_(vars) {}

  Result<CalculationScreenResult> Run() {
    // Called once, before the first calculation of the loop.
    tax::EnforceCompleteModel(vars_);
    bool first = true;
    for (;;) {
      // Cleared on each pass so that, after a switch, the new form's WHEN checks open the fields
      // again.
      switched_ = false;
      // Warnings are shown only on the first pass; passes after a switch or after the last field
      // redraw without repeating them.
      DODU_RETURN_IF_ERROR(Recompute(first));
      first = false;
      // Esc leaves the screen keeping what was typed in the fields left.
      screen::FormOptions options;
      options.esc_keeps_left_fields = true;
      // Alt T (leave the declaration) is the declaration window's: in a field
      // it ends the screen like a screen key, so that the window acts on it.
      options.exit_keys.push_back(screen::Key::Alt('T'));
      screen::Form form(tk_, store_, Fields(), options);
      DODU_ASSIGN_OR_RETURN(screen::FormResult r, form.Read());
      // A failed recalculation inside a VALID closes the remaining fields through Open, so the
      // form ends and that failure is returned instead of the form's result.
      if (!failure_.ok()) return failure_;
      switch (r.end) {
        case screen::FormEnd::kExitKey:
          return CalculationScreenResult{CalculationScreenEnd::kExitKey, r.key};
        case screen::FormEnd::kEscaped:
          // Esc dropped only the value being typed: the summary follows it.
          DODU_RETURN_IF_ERROR(Silent());
          return CalculationScreenResult{CalculationScreenEnd::kEscaped, r.key};
        case screen::FormEnd::kMenu:
          return CalculationScreenResult{CalculationScreenEnd::kMenu, r.key};
        default:
          // A switch closes every field, so the form ends here and the next pass draws the other
          // layout.
          break;  // past the last field or a model switch: the screen again
      }
    }
  }

 private:
  bool Simplified() const { return vars_.Has("USAPADRAO") && vars_.Text("USAPADRAO") == "S"; }
  bool Foreign() const {
    auto n = [&](const char* name) {
      return vars_.Has(name) ? vars_.Number(name) : core::Decimal();
    };
    return (n("I13_49") + n("I13_50")).Sign() > 0;
  }

  // The whole calculation, its row changes written, the layout drawn; the
  // explanation of a foreign tax above its limit and, on entry, the warnings.
  Status Recompute(bool show_warnings) {
    // Passes 2 for the simplified model and 1 for the complete one; Silent passes 0.
    Result<tax::AnnualOutcome> out = Calculate(Simplified() ? 2 : 1);
    if (!out.ok()) {
      // The error is shown in a box and then returned, which ends Run.
      screen::AVISOSN(tk_, std::vector<std::string>{out.status().message()}, 8);
      return out.status();
    }
    outcome_ = *std::move(out);
    // Quotas are applied before drawing so the layout shows the updated quota values; their
    // message is shown only after the screen is drawn.
    const std::vector<std::string> quota_message = Quotas();
    DrawCalculationScreen(tk_, vars_);
    const auto attr = static_cast<screen::Attr>(tk_.colours().COR_TEL1);
    if (!outcome_.hint.lines.empty()) {
      if (Simplified()) {
        // The simplified layout stacks every hint line in the box column, while the complete
        // layout shows only the first line.
        for (size_t i = 0; i < outcome_.hint.lines.size(); ++i) {
          tk_.Write(kRowSimpleHint + static_cast<int>(i), kBoxLeft,
                    Cp850(outcome_.hint.lines[i]), attr);
        }
      } else {
        tk_.Write(kRowCompleteHint, kLeftHeading, Cp850(outcome_.hint.lines[0]), attr);
      }
    }
    if (CashProblem()) {
      if (Simplified()) {
        const char* const lines[] = {"  ATENÇAO!!  ", " PROBLEMAS   ", "  NO CAIXA   "};
        for (int i = 0; i < 3; ++i) tk_.Write(kRowSimpleCash + i, kBoxLeft, Cp850(lines[i]), attr);
      } else {
        tk_.Write(kRowCompleteCash, kLeftHeading, "PROBLEMA NO CAIXA!", attr);
      }
    }
    if (show_warnings) {
      for (const auto& w : outcome_.warnings) screen::AVISOSN(tk_, Cp850Lines(w), 1);
    }
    if (!outcome_.foreign_explanation.empty()) {
      screen::AVISOSN(tk_, Cp850Lines(outcome_.foreign_explanation), 1);
    }
    if (!quota_message.empty()) screen::AVISOSN(tk_, Cp850Lines(quota_message), 1);
    return Status::Ok();
  }

  // The quota rule of the layout being drawn: FQTD_QUOTA on the complete one,
  // FPARCELA with the single-quota debit rule on the simplified one. Answers
  // the message to show.
  std::vector<std::string> Quotas() {
    const tax::QuotaInput in = tax::QuotaInputOf(vars_, ports_.today);
    // FParcela gets true here, so the simplified layout follows the single-quota debit rule.
    return tax::ApplyQuotas(vars_, Simplified() ? tax::FParcela(in, true) : tax::FqtdQuota(in));
  }

  // The cash-problem rule over the cash balance the calculation left (SALDO,
  // INDGAS) and the alert percentage; never for a declaration without them.
  bool CashProblem() const {
    if (!vars_.Has("SALDO") || !vars_.Has("INDGAS")) return false;
    tax::CashBalance b;
    b.saldo = vars_.Number("SALDO");
    b.indgas = vars_.Number("INDGAS");
    const core::Decimal alert =
        vars_.Has("INDALERTA") ? vars_.Number("INDALERTA") : core::Decimal();
    return tax::CashProblem(b, alert);
  }

  // VE_QUOT: the number of quotas is typed only with something to pay, outside
  // final and exit declarations.
  bool QuotaCountOpen() const {
    return tax::QuotaCountEditable(tax::QuotaInputOf(vars_, ports_.today));
  }

  // The whole calculation without drawing or messages.
  Status Silent() {
    Result<tax::AnnualOutcome> out = Calculate(0);
    (void)Quotas();
    return out.status();
  }

  Result<tax::AnnualOutcome> Calculate(int model) {
    // With no calculate port, the outcome is empty and Ok, so the screen only redraws the current
    // values.
    if (!ports_.calculate) return tax::AnnualOutcome{};
    return ports_.calculate(vars_, model);
  }

  // VALID of a summary value: recompute and redraw.
  std::function<bool(screen::VariableStore&, screen::ActiveField&)> Recomputes() {
    return [this](screen::VariableStore&, screen::ActiveField&) {
      // Returns true so the typed value is accepted; a failed recalculation is recorded rather
      // than keeping the cursor in the field.
      failure_ = Recompute(false);
      return true;
    };
  }
  // WHEN: nothing more after a model switch.
  std::function<bool(screen::VariableStore&)> Open(std::function<bool()> extra = nullptr) {
    return [this, extra](screen::VariableStore&) {
      // A field can be entered only while no switch has happened, no failure is recorded and the
      // extra condition, if any, holds.
      return !switched_ && failure_.ok() && (!extra || extra());
    };
  }

  bool SwitchValid() {
    const std::string answer = LocalText(store_, "MUDAMOD");
    // A blank or N answer is accepted with no action; any other answer except S shows a prompt and
    // is rejected, so the cursor stays in the field.
    if (answer.empty() || answer == "N") return true;
    if (answer != "S") {
      screen::AVISOSN(tk_, std::vector<std::string>{Cp850("Digite S (sim) ou N (não)")}, 1);
      return false;
    }
    (void)store_.local().Set("MUDAMOD", std::string(" "));
    // Only a move from complete to simplified is checked: a refusal is shown and the answer
    // accepted, and the model stays the same.
    if (!Simplified()) {
      std::string refusal = tax::ModelSwitchRefusal(vars_);
      if (!refusal.empty()) {
        screen::AVISOSN(tk_, std::vector<std::string>{Cp850(refusal)}, 1);
        return true;
      }
    }
    // Flips the model; switched_ closes the remaining fields, so the form ends and Run draws the
    // other layout.
    vars_.SetText("USAPADRAO", Simplified() ? "N" : "S");
    switched_ = true;
    return true;
  }

  bool SimulateValid() {
    const std::string answer = LocalText(store_, "SIMULA");
    if (answer.empty() || answer == "N") return true;
    if (answer != "S") {
      std::vector<std::string> help(std::begin(tax::kSimulationQuestionHelp),
                                    std::end(tax::kSimulationQuestionHelp));
      screen::AVISOSN(tk_, Cp850Lines(help), 1);
      return false;
    }
    (void)store_.local().Set("SIMULA", std::string(" "));
    // The answer is cleared first so the simulator is not reopened on the next pass.
    CompleteSimulation();
    return true;
  }

  // The window of the complete layout's simulator: an extra deduction and a
  // desired balance, each answered beside it.
  void CompleteSimulation() {
    const auto attr = static_cast<screen::Attr>(tk_.colours().COR_TEL2);
    // The area under the window is saved and then restored after its form, so the calculation
    // layout reappears unchanged.
    screen::SavedRegion under = tk_.Save(8, 10, 15, 70);
    tk_.Fill(8, 10, 15, 70, ' ', attr);
    tk_.Frame(8, 10, 15, 70, attr, Cp850("Simulação"));
    tk_.Write(10, 12, Cp850("Novo abatimento"), attr);
    tk_.Write(12, 12, Cp850("Saldo desejado"), attr);
    std::vector<screen::FormField> fields = {
        {10, 30, "ABATEXTRA", kMoneyPicture, 0, nullptr,
         [this, attr](screen::VariableStore&, screen::ActiveField&) {
           // Each extra deduction shows the resulting balance, using the figures from the last
           // successful calculation.
           core::Decimal balance =
               tax::CompleteBalanceWith(vars_, outcome_.figures, LocalNumber(store_, "ABATEXTRA"));
           tk_.Write(11, 12, Cp850("Saldo: ") + MoneyWithZero(balance), attr);
           return true;
         }},
        {12, 30, "SALDODES", kMoneyPicture, 0, nullptr,
         [this, attr](screen::VariableStore&, screen::ActiveField&) {
           tax::InverseResult r =
               tax::CompleteIncomeFor(vars_, outcome_.figures, LocalNumber(store_, "SALDODES"));
           // A refused target keeps the cursor in SALDODES until an acceptable balance is typed.
           if (r.refused) {
             screen::AVISOSN(tk_, std::vector<std::string>{Cp850(r.message)}, 1);
             return false;
           }
           tk_.Write(13, 12, Cp850("Renda: ") + MoneyWithZero(r.income), attr);
           return true;
         }},
    };
    screen::Form form(tk_, store_, std::move(fields));
    auto r = form.Read();
    // Only a form error is kept; it closes the main form's fields through Open.
    if (!r.ok()) failure_ = r.status();
    tk_.Restore(under);
  }

  bool DesiredValid() {
    // Unlike the complete simulator, this inverse uses only the variables and not
    // outcome_.figures.
    tax::InverseResult r = tax::SimplifiedIncomeFor(vars_, LocalNumber(store_, "SALDODES"));
    if (r.refused) {
      screen::AVISOSN(tk_, std::vector<std::string>{Cp850(r.message)}, 1);
      return false;
    }
    tk_.Write(kRowIncome, kBoxLeft, MoneyWithZero(r.income),
              static_cast<screen::Attr>(tk_.colours().COR_TEL1));
    return true;
  }

  std::vector<screen::FormField> Fields() {
    using screen::FormField;
    auto switch_valid = [this](screen::VariableStore&, screen::ActiveField&) {
      return SwitchValid();
    };
    auto foreign = [this] { return Foreign(); };
    auto quotas = [this] { return QuotaCountOpen(); };
    if (Simplified()) {
      const int line = kSimpleFirstRow;
      // The row offsets match the index in kSimpleHeadings: for example, line + 15 is "Imposto
      // complementar" and line + 21 is the quotas row.
      return {
          {kRowSwitch, kBoxLeft + 9, "MUDAMOD", "!", 1, Open(), switch_valid},
          {line + 15, kSimpleValue, "I13_31", kMoneyPicture, 0, Open(), Recomputes()},
          {line + 16, kSimpleValue, "IR_EXTER", kMoneyPicture, 0, Open(foreign), Recomputes()},
          {line + 17, kSimpleValue, "I13_33", kMoneyPicture, 0, Open(), Recomputes()},
          {line + 21, kSimpleHeading + 33, "QTD_QUOTA", "9", 0, Open(quotas), Recomputes()},
          {kRowDesired, kBoxLeft, "SALDODES", kMoneyPicture, 0, Open(),
           [this](screen::VariableStore&, screen::ActiveField&) { return DesiredValid(); }},
      };
    }
    return {
        {kRowFooter, kColSwitch, "MUDAMOD", "!", 1, Open(), switch_valid},
        {kRowLine31, kRightValue, "I13_31", kMoneyPicture, 0, Open(), Recomputes()},
        {kRowFooter, kColForeign, "IR_EXTER", kMoneyPicture, 0, Open(foreign), Recomputes()},
        {kRowLine33, kRightValue, "I13_33", kMoneyPicture, 0, Open(), Recomputes()},
        {kRowQuotas, kRightHeading + 3, "QTD_QUOTA", "9", 0, Open(quotas), Recomputes()},
        {kRowFooter, kColSimulate, "SIMULA", "!", 1, Open(),
         [this](screen::VariableStore&, screen::ActiveField&) { return SimulateValid(); }},
    };
  }

  screen::Toolkit& tk_;
  core::Variables& vars_;
  CalculationScreenPorts& ports_;
  ScreenVariables store_;
  // The last successful calculation; the complete simulator reads its figures.
  tax::AnnualOutcome outcome_;
  bool switched_ = false;
  // Overwritten by each recalculating VALID, so it holds the status of the latest one;
  // CompleteSimulation sets it only on error.
  Status failure_;
};

}  // namespace

Result<CalculationScreenResult> RunCalculationScreen(screen::Toolkit& tk, core::Variables& vars,
                                                     CalculationScreenPorts& ports) {
  // A new view is built on each call, so switched_ and failure_ start fresh and the local answers
  // are defined again.
  return CalculationView(tk, vars, ports).Run();
}

}  // namespace dodu::shell
