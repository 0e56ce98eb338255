// The calculation screen (screen 7 of a declaration): the whole calculation
// recomputed on entry and after every edited value, drawn in the complete
// layout (USAPADRAO "N" or blank) or the simplified one ("S"), with the few
// values the operator types there: the model switch, line 31, the foreign tax
// IR_EXTER (only with foreign income), line 33, the number of quotas and the
// simulator. Each time the layout is drawn the quota rule splits the balance
// to pay (tax/quota.h), the number of quotas being typed only when there is
// something to pay outside final and exit declarations. The figures come from
// the tax library through the declaration's calculation; the screen only shows
// them and asks.
//
// Texts on the screen and in the message boxes are code page 850.
#ifndef DODU_SHELL_INTERNAL_CALCULATION_SCREEN_H_
#define DODU_SHELL_INTERNAL_CALCULATION_SCREEN_H_

#include <functional>
#include <string>
#include <vector>

#include "core/date.h"
#include "core/variables.h"
#include "platform/status.h"
#include "screen/form.h"
#include "screen/keys.h"
#include "screen/toolkit.h"
#include "tax/annual_calc.h"
#include "tax/annual_rows.h"

namespace dodu::shell {

struct CalculationScreenPorts {
  // The whole calculation on the declaration's variables for a model (0 as
  // the declaration stands, 1 complete, 2 simplified), the row fields it
  // changes written into the work copies (declaration::AnnualWhole). A
  // failure is shown and ends the screen with it.
  std::function<Result<tax::AnnualOutcome>(core::Variables&, int model)> calculate;
  // The work-copy rows as they are now, for the figures drawn beside the
  // calculation's (the balance screen's cash balance). A failure is returned
  // by the screen.
  std::function<Result<tax::DeclarationRows>()> rows;
  // Today, for the single-quota automatic-debit rule of the quotas.
  core::Date today;
};

enum class CalculationScreenEnd {
  kExitKey,  // a screen key (F1..F12, Tab ...): `key` says which
  kEscaped,  // Esc
  kMenu,     // a menu choice is pending
};

struct CalculationScreenResult {
  CalculationScreenEnd end = CalculationScreenEnd::kEscaped;
  screen::Key key;
};

// Runs the screen until a screen key or Esc. A final or exit declaration is
// made complete on entry. Errors: a failed row write, ScriptExhausted on the
// virtual terminal.
Result<CalculationScreenResult> RunCalculationScreen(screen::Toolkit& tk, core::Variables& vars,
                                                     CalculationScreenPorts& ports);

// Draws the layout of the current model from the variables (the summary as
// last computed) over the whole window.
void DrawCalculationScreen(screen::Toolkit& tk, const core::Variables& vars);

}  // namespace dodu::shell

#endif  // DODU_SHELL_INTERNAL_CALCULATION_SCREEN_H_
