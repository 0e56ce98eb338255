/*
 * Runs the screen's side of a station's start-up. StartUp hands a ScreenStart to
 * declaration::StartStation, which drives the steps and calls back into it: it opens the window,
 * asks for the terminal, applies the colours, draws the main screen, builds the menu state and
 * dispatcher, and loads the alarms. LoadAlarms fills the station's alarm list. VE_AGEN, hooked to
 * the toolkit's tick by WatchAlarms, empties that list as each alarm comes due. ColourFields and
 * ApplyColours convert between the colour record and the toolkit's colour settings.
 */
#include "shell/internal/startup.h"

#include <cstdio>

#include "core/codepage.h"
#include "declaration/record_fields.h"
#include "declaration/startup_args.h"
#include "platform/paths.h"
#include "screen/colour.h"
#include "screen/dialog.h"
#include "screen/form_variables.h"
#include "screen/mens.h"
#include "screen/message_box.h"
#include "services/agenda.h"
#include "shell/internal/screen_helpers.h"
#include "store/opener.h"
#include "store/record_values.h"
#include "store/table.h"

namespace dodu::shell {
namespace {

using core::Cp850;
using screen::Toolkit;

using screen_helpers::kError;

// Shows one code-page-850 line in an error-style box; the alarms use it too.
void StartupError(Station& st, const std::string& cp850) {
  screen::AVISOSN(st.tk, std::vector<std::string>{cp850}, kError);
}

// Step 9: the whole screen in COR_ENCH_C and the banner window.
void DrawMainScreen(Station& st) {
  Toolkit& tk = st.tk;
  const screen::ColourSettings& c = tk.colours();
  const screen::Attr fill = screen::ColourOr(c.COR_ENCH_C, 0x1F);
  tk.Fill(0, 0, screen::kScreenRows - 1, screen::kScreenCols - 1, ' ', fill);
  const screen::Attr frame = static_cast<screen::Attr>(c.COR_TEL2);
  const screen::Attr text = static_cast<screen::Attr>(c.COR_TEL1);
  // The banner window covers rows 5..17 and columns 2..77, an inner width of 76. A 40-byte line
  // centred in it starts at column 2 + (76 - 40) / 2 = 20.
  const int top = 5, left = 2, bottom = 17, right = 77;
  tk.Fill(top, left, bottom, right, ' ', text);
  tk.Frame(top, left, bottom, right, frame);
  static const char* const kEmblem[] = {
      "╔═══╗ ╔═══╗ ╔═══╗ ╦   ╦   ╔═══╗ ╔═══╗ ╔═══╗ ╔═══╗",
      "║   ║ ║   ║ ║   ║ ║   ║       ║ ║  ╔╝     ║ ║  ╔╝",
      "║   ║ ║   ║ ║   ║ ║   ║   ╔═══╝ ║ ╔╝║ ╔═══╝ ║ ╔╝║",
      "║   ║ ║   ║ ║   ║ ║   ║   ║     ║╔╝ ║ ║     ║╔╝ ║",
      "╚═══╝ ╚═══╝ ╚═══╝ ╚═══╝   ╚═══╝ ╚═══╝ ╚═══╝ ╚═══╝",
  };
  // The five emblem lines fill rows 7..11, and the title goes on row 13.
  int row = top + 2;
  for (const char* line : kEmblem) {
    // The line is converted before it is measured, since box-drawing characters take several bytes
    // in UTF-8 but one in code page 850; measuring the UTF-8 would put the line off centre.
    std::string l = Cp850(line);
    tk.Write(row++, left + (right - left + 1 - static_cast<int>(l.size())) / 2, l, text);
  }
  const std::string title = Cp850("Imposto de Renda Pessoa Física 2020");
  tk.Write(row + 1, left + (right - left + 1 - static_cast<int>(title.size())) / 2, title, text);
  std::string banner = BannerLine(st);
  // The banner is cut to 74 bytes so it stays inside the frame. A 74-byte banner starts at column
  // 2 + (76 - 74) / 2 = 3, just inside the left border, on row 16.
  if (static_cast<int>(banner.size()) > right - left - 1) banner.resize(right - left - 1);
  tk.Write(bottom - 1, left + (right - left + 1 - static_cast<int>(banner.size())) / 2, banner,
           text);
  tk.Flush();
}

// The screen's side of the start-up: the main window, the terminal-number
// window, the status line, the main screen in the terminal's colours, the
// main menu's state and its dispatcher, the update check and the alarms.
class ScreenStart : public declaration::StartFrontEnd {
 public:
  // Holds references only; StartUp keeps the station and the hooks alive for as long as this
  // object lives.
  ScreenStart(Station& st, const StartupHooks& hooks) : st_(st), hooks_(hooks) {}

  void Opening() override {
    // The main window and its status bar of one wide part.
    st_.tk.Start(kProgramCaption);
    st_.tk.LSBDRAW({Toolkit::PartSpec(std::string(250, ' '))});
  }
  void Note(const std::string& text) override { st_.tk.SetStatusLine(text); }
  // The proposal is cut or padded to the two places of the picture "99", so "5" becomes "5 " and
  // "123" becomes "12". A failed prompt, or a value that is not text, answers an empty string.
  std::string AskTerminal(const declaration::TerminalQuestion& q) override {
    screen::MapVariableStore vars;
    std::string proposal = q.proposal;
    proposal.resize(2, ' ');
    vars.Define("TERMINAL", proposal);
    screen::MensArgs a;
    a.text = Cp850(q.operator_name + q.prompt);
    a.title = Cp850(q.title);
    a.column = "C";
    a.variable = "TERMINAL";
    a.vars = &vars;
    a.picture = "99";
    Result<screen::MensResult> r = screen::MENS(st_.tk, 74, a);
    std::string answer;
    if (r.ok() && r->value) {
      if (const auto* s = std::get_if<std::string>(&*r->value)) answer = *s;
    }
    return answer;
  }
  void ColoursRead() override { ApplyColours(st_.colours, st_.tk.colours()); }
  // Drawn only once the settings are read, because the banner uses the terminal and nomeag.
  void SettingsRead() override { DrawMainScreen(st_); }
  void FoldersSet() override {
    screen::ColourSettings& c = st_.tk.colours();
    st_.tk.REDEFJAN(10, c.COR_TEL2, c.COR_TEL1, c.COR_TEL2, 20, 10, 20, 70, 7);
  }
  void PrinterRead() override {
    // The menu state is rebuilt before the dispatcher is made over it. register_actions runs only
    // once the dispatcher exists, and is skipped when it is empty.
    st_.menu = MainMenuStateFrom(st_.settings, st_.installation);
    st_.menu.print.nomeimp = core::Cp850ToUtf8(declaration::CharOf(st_.printer, "NOMEIMP"));
    st_.dispatcher = std::make_unique<Dispatcher>(st_.menu, st_.sink, st_.prompts, &st_.tables,
                                                  st_.env.clock());
    if (hooks_.register_actions) hooks_.register_actions(st_);
  }
  void StartRefused() override {
    st_.tk.Fill(0, 0, screen::kScreenRows - 1, screen::kScreenCols - 1, ' ', 0x07);
    st_.tk.Flush();
  }
  void FolderRegistered() override {
    // Skipped when VER_ATUAL is "N" or no update hook is set.
    if (st_.installation.ver_atual != "N" && hooks_.update_check) hooks_.update_check(st_);
    // The operator's alarms of today (a damaged agenda only loses them).
    if (Status s = LoadAlarms(st_); !s.ok()) st_.tk.SetStatusLine(Cp850("Agenda: " + s.message()));
  }
  void BackupReminderAnswered(bool backup_now) override {
    if (backup_now) {
      // Relies on PrinterRead having made the dispatcher.
      st_.dispatcher->MenuSelect(71, 1, 2);
    } else {
      st_.menu.ultback = st_.today;
    }
  }

 private:
  Station& st_;
  const StartupHooks& hooks_;
};

}  // namespace

// The list is cleared and aagen_day is set to today before anything else, so the day holds even
// when there is no agenda. The area is opened only when it is closed, and only an area opened here
// is closed again.
Status LoadAlarms(Station& st) {
  st.aagen.clear();
  const platform::CivilTime now = st.env.clock().Now();
  st.aagen_day = declaration::DateOfCivil(now);
  if (!store::FindExisting(st.ctx, platform::JoinPath(st.ctx.installation_folder, "AGENDA.DBF"))) {
    return Status::Ok();  // no agenda yet: no alarms
  }
  const bool was_open = st.areas.Get(store::kAgendaArea) != nullptr;
  if (!was_open) DODU_RETURN_IF_ERROR(store::ABERTURA(st.ctx, st.areas, 72));
  store::WorkArea* agenda = st.areas.Get(store::kAgendaArea);
  // An area that still cannot be had gives no alarms rather than an error.
  if (agenda == nullptr) return Status::Ok();
  const std::string owner = st.settings.nomeag;
  // Read in record order straight from the table: an area the agenda window
  // holds keeps its order and its record.
  store::Table& table = agenda->table();
  // Wrapped in a lambda so that a failed count or read still reaches the close below before the
  // error is returned.
  Status result = [&]() -> Status {
    DODU_ASSIGN_OR_RETURN(uint32_t count, table.RefreshCount());
    // Record numbers run from 1 through the count, deleted ones included; the next line skips
    // those.
    for (uint32_t i = 1; i <= count; ++i) {
      DODU_ASSIGN_OR_RETURN(store::Record r, table.Read(store::RecNo{i}));
      if (r.deleted() || !store::LogicalOr(r, "AVISAG")) continue;
      if (store::TrimmedOr(r, "NOMEAG") != owner) continue;
      if (store::DateOr(r, "DATAG") != st.aagen_day) continue;
      const std::string horag = store::TextOr(r, "HORAG");
      // Compared as times: the field's trailing blank made "0900 " later than "0900".
      const std::optional<int> at = services::AlarmTime(horag);
      // At 9:05 the current time is 905. "0930" gives 930 and is kept, while "0905" is this minute
      // and is left out. A HORAG that AlarmTime cannot read gives no value and is dropped.
      if (at && *at > now.hour * 100 + now.minute) {
        st.aagen.push_back({horag, store::TrimmedOr(r, "ANOTAG")});
      }
    }
    return Status::Ok();
  }();
  if (!was_open) st.areas.Close(store::kAgendaArea);
  return result;
}

// The % 100 keeps each part to two digits, so 9:05 shows as "09:05".
void VE_AGEN(Station& st) {
  if (st.aagen.empty()) return;
  const platform::CivilTime now = st.env.clock().Now();
  char shown[16];
  std::snprintf(shown, sizeof shown, "%02d:%02d", now.hour % 100, now.minute % 100);
  // Taken from the list before the box shows: the box waits for a key, and
  // the timer looks at the list meanwhile.
  std::vector<Station::Alarm> due;
  // erase returns the next element, so the loop advances only when it keeps one.
  for (auto it = st.aagen.begin(); it != st.aagen.end();) {
    if (services::AlarmDue(it->horag, st.aagen_day, now)) {
      due.push_back(std::move(*it));
      it = st.aagen.erase(it);
    } else {
      ++it;
    }
  }
  // Each due alarm gets its own box, one after another.
  for (const Station::Alarm& a : due)
    StartupError(st, Cp850("ATENÇÃO - ") + shown + " " + a.anotag);
}

// The hook captures the station by reference, so the station must outlive the toolkit's ticks.
void WatchAlarms(Station& st) {
  (void)st.tk.SetTickHook([&st] { VE_AGEN(st); });
}

// register_actions is left empty, so PrinterRead skips it.
StartupHooks DefaultStartupHooks() {
  StartupHooks h;
  h.update_check = [](Station&) {};
  h.upgrade_check = declaration::DefaultUpgradeCheck();
  return h;
}

// Nine numeric and eight character fields, under the same names ApplyColours reads back.
declaration::FieldValues ColourFields(const screen::ColourSettings& c) {
  return {
      declaration::NumericField("COR_TEL1", c.COR_TEL1),   declaration::NumericField("COR_TEL2", c.COR_TEL2),
      declaration::NumericField("COR_TEL3", c.COR_TEL3),   declaration::NumericField("COR_MENS", c.COR_MENS),
      declaration::NumericField("COR_PEGA", c.COR_PEGA),   declaration::NumericField("COR_HELP", c.COR_HELP),
      declaration::NumericField("COR_FERID", c.COR_FERID), declaration::NumericField("COR_ESCOL", c.COR_ESCOL),
      declaration::NumericField("COR_ENCHE", c.COR_ENCHE), declaration::CharField("COR_1_CLI", c.COR_1_CLI),
      declaration::CharField("COR_2_CLI", c.COR_2_CLI),    declaration::CharField("COR_INI", c.COR_INI),
      declaration::CharField("COR_SAY", c.COR_SAY),        declaration::CharField("COR_GET", c.COR_GET),
      declaration::CharField("COR_CLI_HE", c.COR_CLI_HE),  declaration::CharField("COR_ESC_CL", c.COR_ESC_CL),
      declaration::CharField("COR_ENCH_C", c.COR_ENCH_C),
  };
}

void ApplyColours(const declaration::FieldValues& r, screen::ColourSettings& c) {
  // IntOf gets the current value as its default, and empty text is ignored, so a missing field
  // keeps the setting it had. The composites are rebuilt once, after every field is in.
  auto num = [&](const char* name, int& out) { out = static_cast<int>(declaration::IntOf(r, name, out)); };
  auto text = [&](const char* name, std::string& out) {
    std::string v = declaration::CharOf(r, name);
    if (!v.empty()) out = v;
  };
  num("COR_TEL1", c.COR_TEL1);
  num("COR_TEL2", c.COR_TEL2);
  num("COR_TEL3", c.COR_TEL3);
  num("COR_MENS", c.COR_MENS);
  num("COR_PEGA", c.COR_PEGA);
  num("COR_HELP", c.COR_HELP);
  num("COR_FERID", c.COR_FERID);
  num("COR_ESCOL", c.COR_ESCOL);
  num("COR_ENCHE", c.COR_ENCHE);
  text("COR_1_CLI", c.COR_1_CLI);
  text("COR_2_CLI", c.COR_2_CLI);
  text("COR_INI", c.COR_INI);
  text("COR_SAY", c.COR_SAY);
  text("COR_GET", c.COR_GET);
  text("COR_CLI_HE", c.COR_CLI_HE);
  text("COR_ESC_CL", c.COR_ESC_CL);
  text("COR_ENCH_C", c.COR_ENCH_C);
  c.RebuildComposites();
}

// A failed read returns before either the station or the toolkit changes.
Status LoadColours(Station& st) {
  Result<declaration::FieldValues> r = declaration::ReadColourRecord(st);
  DODU_RETURN_IF_ERROR(r.status());
  st.colours = *r;
  ApplyColours(st.colours, st.tk.colours());
  return Status::Ok();
}

// For terminal "05" this gives "Terminal 05 IR Versão 2020.1", seven blanks, nomeag, five blanks,
// then " de " and the build date. Only the literal is converted; the terminal and nomeag go in as
// they are.
std::string BannerLine(const Station& st) {
  return "Terminal " + st.ctx.terminal + Cp850(" IR Versão ") + kProgramVersion + std::string(7, ' ') +
         st.settings.nomeag + std::string(5, ' ') + " de " + kCultimaver;
}

Status StartUp(Station& st, const declaration::StartOptions& opt, const StartupHooks& hooks) {
  ScreenStart front(st, hooks);
  return declaration::StartStation(st, opt, front, hooks.upgrade_check);
}

}  // namespace dodu::shell
