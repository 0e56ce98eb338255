// One running station: the context below the screens (declaration/station.h)
// and the screen it draws on, the main menu's run state and the dispatcher. The
// start-up (startup.h) fills it; the main loop (main_loop.h) runs on it; leaving
// writes its settings back.
//
// Also here: the toolkit's side of the seams the workflow reaches the operator
// through (ToolkitPrompts, ToolkitWaitObserver).
#ifndef DODU_SHELL_STATION_H_
#define DODU_SHELL_STATION_H_

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/date.h"
#include "platform/env.h"
#include "platform/status.h"
#include "screen/toolkit.h"
#include "screen/toolkit_sink.h"
#include "declaration/prompts.h"
#include "declaration/station.h"
#include "shell/dispatcher.h"

namespace dodu::shell {

// Build constants. kVersao is the licence label the update check sends and
// compares ("Lib": a version that is never renamed); the main screen and
// "Sobre" show the program's own version and build date.
inline constexpr char kVersao[] = "Lib  ";
inline constexpr char kProgramVersion[] = "2020.1";
inline constexpr char kCultimaver[] = "22/07/21";
inline constexpr char kProgramCaption[] = "DODU2020 - Vesk";

// ---- seams over the screen ---------------------------------------------------

// A timed wait's messages on the status line; Esc read without waiting, any
// other key typed meanwhile kept for the screen that comes next.
class ToolkitWaitObserver : public store::WaitObserver {
 public:
  explicit ToolkitWaitObserver(screen::Toolkit& tk) : tk_(tk) {}
  void StatusText(const std::string& text) override { tk_.SetStatusLine(text); }
  bool EscPressed() override;

 private:
  screen::Toolkit& tk_;
};

// The operator's side as the toolkit shows it: questions as message boxes
// (AVISOSN style 2), numbers as one-field prompts (MENS kind 4), numbered
// choices as AVISOSN style 7, choices as an
// alert box with a row of buttons, messages as AVISOSN boxes (style 0, or 8 for
// an error), a wait's text on the status line with Esc giving it up. AVISOSN
// answers "N" to Esc, so YesNo never gives nullopt.
class ToolkitPrompts : public declaration::Prompts {
 public:
  explicit ToolkitPrompts(screen::Toolkit& tk) : tk_(tk) {}
  std::optional<bool> YesNo(const std::vector<std::string>& lines,
                            const std::string& title) override;
  std::optional<bool> ConfirmDestructive(const std::vector<std::string>& lines,
                                         const std::string& title) override;
  std::optional<int> Number(const std::string& prompt, const std::string& title, int digits,
                            int initial) override;
  // AVISOSN style 7; the digit typed.
  int ChooseNumbered(const std::vector<std::string>& lines) override;
  std::optional<int> Choose(const std::vector<std::string>& lines,
                            const std::vector<std::string>& options,
                            const std::string& title) override;
  void Tell(declaration::MessageKind kind, const std::vector<std::string>& lines,
            const std::string& title) override;
  void WaitStatus(const std::string& text) override;
  bool WaitGivenUp() override;

 private:
  screen::Toolkit& tk_;
};

// ---- the station --------------------------------------------------------------

// The toolkit's side of a station's seams, made before the context that takes them.
struct ToolkitSeams {
  explicit ToolkitSeams(screen::Toolkit& tk) : sink(tk), wait(tk), toolkit_prompts(tk) {}
  screen::ToolkitMessageSink sink;
  ToolkitWaitObserver wait;
  ToolkitPrompts toolkit_prompts;  // the context's `prompts`
};

// A station with a screen: the context below the screens, and the toolkit, the
// alarms, the main menu's run state and the dispatcher.
struct Station : ToolkitSeams, declaration::StationContext {
  // `env` and `tk` must outlive the station.
  Station(platform::Env& env, screen::Toolkit& tk);

  screen::Toolkit& tk;
  struct Alarm {
    std::string horag;   // "hhmm", as the agenda keeps it
    std::string anotag;  // the note, code page 850
  };
  std::vector<Alarm> aagen;                // the operator's alarms still due today
  core::Date aagen_day;                    // the day the list was built for
  MainMenuState menu;                      // OPCAO_1, print selection, hand-over options...
  std::unique_ptr<Dispatcher> dispatcher;  // made once the settings are read
  bool leaving = false;                    // ROTSAIDA has run: the main loop ends
};

}  // namespace dodu::shell

#endif  // DODU_SHELL_STATION_H_
