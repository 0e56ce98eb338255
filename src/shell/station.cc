/*
 * Implements the toolkit-backed seams the workflow reaches the operator through: questions,
 * numbers and choices as message boxes or one-field prompts, and waits on the status line. The
 * Station constructor also sets the context's confirm callback to the same yes/no box.
 */
#include "shell/station.h"

#include <variant>

#include "core/codepage.h"
#include "screen/form_variables.h"
#include "screen/mens.h"
#include "screen/message_box.h"

namespace dodu::shell {

// ---- seams ------------------------------------------------------------------

bool ToolkitWaitObserver::EscPressed() { return tk_.PollEsc(); }

std::optional<bool> ToolkitPrompts::YesNo(const std::vector<std::string>& lines,
                                          const std::string& title) {
  // Only an "S" answer counts as yes.
  return screen::AVISOSN(tk_, lines, 2, {}, title) == "S";
}

std::optional<bool> ToolkitPrompts::ConfirmDestructive(const std::vector<std::string>& lines,
                                                       const std::string& title) {
  return screen::AskDestructive(tk_, lines, title) == "S";
}

std::optional<int> ToolkitPrompts::Number(const std::string& prompt, const std::string& title,
                                          int digits, int initial) {
  // NUMERO starts at the initial value. The picture has one 9 per digit and at least one, so 3
  // digits give "999" and 0 give "9".
  screen::MapVariableStore vars;
  vars.Define("NUMERO", core::Decimal::FromInt(initial));
  screen::MensArgs a;
  a.text = prompt;
  a.title = title;
  a.column = "C";
  a.variable = "NUMERO";
  a.vars = &vars;
  a.length = digits;
  a.picture = std::string(static_cast<size_t>(digits > 0 ? digits : 1), '9');
  Result<screen::MensResult> r = screen::MENS(tk_, 74, a);
  // A failed prompt, a cancel, no value or a value that is not a Decimal all answer nullopt.
  if (!r.ok() || r->cancelled || !r->value) return std::nullopt;
  const auto* d = std::get_if<core::Decimal>(&*r->value);
  if (d == nullptr) return std::nullopt;
  // Truncated toward zero, so 12.7 becomes 12.
  return static_cast<int>(d->ToScaled(0, core::Rounding::kTruncate));
}

int ToolkitPrompts::ChooseNumbered(const std::vector<std::string>& lines) {
  const std::string answer = screen::AVISOSN(tk_, lines, 7);
  // Only a single digit counts. Anything else answers 0, the same as a typed "0".
  if (answer.size() != 1 || answer[0] < '0' || answer[0] > '9') return 0;
  return answer[0] - '0';
}

std::optional<int> ToolkitPrompts::Choose(const std::vector<std::string>& lines,
                                          const std::vector<std::string>& options,
                                          const std::string& title) {
  const int chosen =
      screen::MSGALERT(tk_, lines, options, static_cast<screen::Attr>(tk_.colours().COR_MENS), title);
  // MSGALERT numbers its buttons from 1, and zero or less means nothing was chosen; button 1
  // becomes index 0.
  if (chosen <= 0) return std::nullopt;
  return chosen - 1;
}

void ToolkitPrompts::Tell(declaration::MessageKind kind, const std::vector<std::string>& lines,
                          const std::string& title) {
  screen::AVISOSN(tk_, lines, kind == declaration::MessageKind::kError ? 8 : 0, {}, title);
}

void ToolkitPrompts::WaitStatus(const std::string& text) { tk_.SetStatusLine(text); }

// Polls without waiting for a key.
bool ToolkitPrompts::WaitGivenUp() { return tk_.PollEsc(); }

// ---- the station --------------------------------------------------------------

Station::Station(platform::Env& e, screen::Toolkit& t)
    : ToolkitSeams(t), declaration::StationContext(e, sink, wait, toolkit_prompts), tk(t) {
  // The callback captures this, so it must not outlive the station. Only "S" confirms.
  ctx.confirm = [this](const std::vector<std::string>& lines) {
    return screen::AVISOSN(tk, lines, 2) == "S";
  };
}

}  // namespace dodu::shell
