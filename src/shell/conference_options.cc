/*
 * Runs the declaration conference with its messages on screen. ScreenConference turns the
 * conference's status text into a CP850 status line and its message lines into a message box.
 * CheckOnScreen runs the conference for a declaration and shows a box on failure. UseConference
 * installs the main-menu conference hook, which then shows the taxpayer's warnings when the run
 * found anything. ComputationHooks sends its declaration check through CheckOnScreen, passing
 * itself as the hooks.
 */
#include "shell/internal/conference_options.h"

#include <string>
#include <vector>

#include "core/codepage.h"
#include "declaration/session.h"
#include "screen/mens.h"
#include "screen/message_box.h"
#include "shell/internal/selection.h"
#include "shell/internal/selection_windows.h"
#include "shell/internal/station_services.h"
#include "shell/station.h"

namespace dodu::shell {
namespace {

class ScreenConference : public declaration::ConferenceDisplay {
 public:
  explicit ScreenConference(screen::Toolkit& tk) : tk_(tk) {}
  void StatusLine(const std::string& text) override { screen::MENS(tk_, core::Cp850(text)); }
  void Message(const std::vector<std::string>& lines) override {
    std::vector<std::string> shown;
    for (const std::string& l : lines) shown.push_back(core::Cp850(l));
    (void)screen::AVISOSN(tk_, shown, 0);
  }

 private:
  screen::Toolkit& tk_;
};

// NOMECONTR with trailing spaces cut, e.g. "ANA   " gives "ANA"; a name of only spaces gives an
// empty string.
std::string TrimmedName(const declaration::DeclarationSession& session) {
  std::string name = session.vars().Text("NOMECONTR");
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return name;
}

void FailureBox(Station& st, const Status& s) {
  (void)screen::AVISOSN(st.tk,
                        std::vector<std::string>{core::Cp850("Erro ao conferir a declaração:"),
                                                 core::Cp850(s.ToString())},
                        1);
}

}  // namespace

Status CheckOnScreen(Station& st, declaration::DeclarationSession& session,
                     declaration::DeclarationHooks& hooks, declaration::ConferenceMode mode) {
  ScreenConference display(st.tk);
  Result<declaration::ConferenceReport> r =
      declaration::RunConference(session, hooks, mode, st.today, display);
  // The box shows only on failure; the status is returned either way for the caller to act on.
  if (!r.ok()) FailureBox(st, r.status());
  return r.status();
}

void UseConference(SelectionContext& s, Station& st, declaration::DeclarationSession& session,
                   declaration::DeclarationHooks& hooks) {
  // The hook keeps references to s, st, session and hooks, so all four must outlive every call of
  // the hook.
  s.hooks.conference = [&s, &st, &session, &hooks]() {
    if (!session.is_open()) return;
    // Taken before the conference runs; the warnings list below is looked up with these copies.
    const std::string cpf = session.cpf();
    const std::string name = TrimmedName(session);
    ScreenConference display(st.tk);
    Result<declaration::ConferenceReport> r = declaration::RunConference(
        session, hooks, declaration::ConferenceMode::kMainMenu, st.today, display);
    if (!r.ok()) {
      FailureBox(st, r.status());
      return;
    }
    // Warnings show only when the report counts at least one finding. A failure to show them gets
    // its own box, and the hook returns nothing either way.
    if (r->counts.findings > 0) {
      const Status shown = ShowTaxpayerWarnings(s, cpf, name);
      if (!shown.ok()) FailureBox(st, shown);
    }
  };
}

Status ComputationHooks::CheckDeclaration(declaration::DeclarationSession& s) {
  return CheckOnScreen(st_, s, *this, declaration::ConferenceMode::kDeclaration);
}

}  // namespace dodu::shell
