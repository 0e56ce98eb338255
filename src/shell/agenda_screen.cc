/*
 * Runs the shell's agenda window: a dialog whose menu actions browse events through three EDITA
 * profiles, set the calendar day, list birthdays, change the operator and delete old events.
 * AgendaState keeps the calendar day across openings. Each browse passes that day and the
 * operator's name to the profile builder through the entry context's presets. After each action
 * the alarm list is rebuilt and the window redrawn. RegisterAgendaOption binds the window to
 * action 14 and starts watching alarms.
 */
#include "shell/internal/agenda_screen.h"

#include <cstdio>
#include <string>
#include <vector>

#include "core/codepage.h"
#include "declaration/record_fields.h"
#include "entry/edita.h"
#include "screen/dialog.h"
#include "screen/form_variables.h"
#include "screen/mens.h"
#include "screen/menu.h"
#include "screen/message_box.h"
#include "services/agenda.h"
#include "shell/internal/calendar_screen.h"
#include "shell/internal/list_columns.h"
#include "shell/internal/screen_helpers.h"
#include "shell/internal/startup.h"
#include "store/opener.h"
#include "store/record_values.h"
#include "store/work_areas.h"

namespace dodu::shell {
namespace {

using core::Cp850;
using screen::Key;

using screen_helpers::kError;
using screen_helpers::kInfo;

// Shows one line, already in code page 850, in a box of the given style.
void LineBox(Station& st, const std::string& cp850, int style) {
  screen::AVISOSN(st.tk, std::vector<std::string>{cp850}, style);
}

using list_columns::EditedColumn;

bool IsOwner(const store::Record& r, const std::string& owner) {
  // The stored name is trimmed before comparing; owner is compared as given.
  return store::TrimmedOr(r, "NOMEAG") == owner;
}

// The cells' checks: a time of day, a date.
bool ValidCell(entry::RecordBrowser& b, int column, screen::EditValue& v,
               const std::vector<entry::Column>& columns, screen::Toolkit& tk) {
  (void)b;
  // Fields other than HORAG and DATAG pass unchecked; a refused value gets an error box and false.
  const std::string& field = columns[column].field;
  if (field == "HORAG") {
    const auto* s = std::get_if<std::string>(&v);
    // The time must be text that AlarmTime accepts; a value of any other type is refused too.
    if (s == nullptr || !services::AlarmTime(*s)) {
      screen::AVISOSN(tk, std::vector<std::string>{Cp850("Hora inválida: informe horas (00 a 23) e minutos (00 a 59)")}, kError);
      return false;
    }
  }
  if (field == "DATAG") {
    const auto* d = std::get_if<core::Date>(&v);
    // A blank date, or a value that is not a date, is refused.
    if (d == nullptr || d->IsBlank()) {
      screen::AVISOSN(tk, std::vector<std::string>{Cp850("Informe a data do evento")}, kError);
      return false;
    }
  }
  return true;
}

// 48 and 49: the calendar day's events of the operator; 50: all of them.
Result<entry::Profile> BuildAgendaProfile(entry::EntryContext& ec, int number) {
  entry::Profile p;
  p.number = number;
  p.area = store::kAgendaArea;
  p.rect = {4, 1, 21, 78};
  p.frame = 1;
  // Owner and day are copied when the profile is built, so the filter and preset hooks keep these
  // values even if the presets change later.
  const std::string owner = ec.state.presets.agenda_owner;
  const core::Date day = ec.state.presets.agenda_day;
  if (number == kAgendaListProfile) {
    p.title = "Todos os eventos de " + owner;
    // The list shows all of the owner's events in order 0 with a date column; the day profiles
    // also filter by the calendar day.
    p.order = 0;
    p.filter = [owner](const store::Record& r) { return IsOwner(r, owner); };
    p.columns = {EditedColumn("Data", "DATAG", "@D"), EditedColumn("Hora", "HORAG", "@R 99:99"),
                 EditedColumn("Anotação", "ANOTAG", "@S58")};
    // A new event of the list is the operator's, on the calendar day until
    // its date is typed.
    p.hooks.preset = [owner, day](entry::RecordBrowser&, store::Record& r, store::RecNo) {
      DODU_RETURN_IF_ERROR(r.PutText("NOMEAG", owner));
      DODU_RETURN_IF_ERROR(r.PutDate("DATAG", day));
      return Status::Ok();
    };
  } else {
    // Only the alarm profile gets the timed title and the extra alarm column.
    p.title = (number == kAgendaAlarmProfile ? Cp850("Agenda com horário - ") : "Eventos do dia ") +
              day.ToDmy();
    p.order = 2;  // by time
    p.filter = [owner, day](const store::Record& r) {
      return IsOwner(r, owner) && store::DateOr(r, "DATAG") == day;
    };
    p.columns = {EditedColumn("Hora", "HORAG", "@R 99:99"),
                 EditedColumn("Anotação", "ANOTAG", "@S60")};
    if (number == kAgendaAlarmProfile) {
      entry::Column alarm;
      alarm.heading = "Aviso";
      alarm.text = [](const store::Record& r) {
        // Trailing blanks pad both answers to the same width.
        return std::string(store::LogicalOr(r, "AVISAG") ? "Sim  " : Cp850("Não  "));
      };
      p.columns.push_back(alarm);
    }
  }
  // The columns are copied into the hook so its index lookups match this profile's columns; tk is
  // held by reference and must outlive the profile.
  p.hooks.validate = [columns = p.columns, &tk = ec.tk](entry::RecordBrowser& b, int column,
                                                        screen::EditValue& v) {
    return ValidCell(b, column, v, columns, tk);
  };
  return p;
}

class AgendaWindow {
 public:
  AgendaWindow(Station& st, entry::EntryContext& ec, AgendaState& state)
      : st_(st), ec_(ec), state_(state) {
    // The three agenda profiles go into the window's own registry, which Browse hands to EDITA.
    RegisterAgendaProfiles(profiles_);
  }

  Status Run() {
    // A blank calendar day starts at the working date.
    if (state_.datcalen.IsBlank()) state_.datcalen = st_.today;
    // An agenda area that was not open is opened here and closed on leaving; one already open is
    // left open.
    const bool opened = st_.areas.Get(store::kAgendaArea) == nullptr;
    if (opened) {
      Status s = store::ABERTURA(st_.ctx, st_.areas, store::kAgendaArea.number());
      if (!s.ok() || st_.areas.Get(store::kAgendaArea) == nullptr) {
        LineBox(st_, Cp850("Não foi possível abrir a agenda: ") + s.message(), kError);
        // An open that reports success but leaves no area is answered NotFound.
        return s.ok() ? Status::NotFound("AGENDA.DBF") : s;
      }
    }
    // The selected area is remembered and selected again on leaving, whatever the actions
    // selected.
    const store::WorkAreaId before = st_.areas.current();
    screen::Toolkit& tk = st_.tk;
    window_ = tk.LDLGSHOW(0, 0, 24, 79, Title());
    // When the dialog cannot be shown, cleanup runs at once and Run still returns Ok.
    if (window_ != nullptr) {
      tk.LSBDRAW({screen::Toolkit::PartSpec(Cp850("Ctrl F10 abre o menu da agenda - Esc sai"))});
      BuildMenu();
      Draw();
      window_->activate();
      tk.LDLGCLOSE();
    }
    // Clearing window_ makes Draw and the menu handlers do nothing once the dialog is closed.
    window_ = nullptr;
    if (opened) st_.areas.Close(store::kAgendaArea);
    st_.areas.Select(before);
    tk.Flush();
    return Status::Ok();
  }

 private:
  std::string Title() const { return "Agenda - " + st_.settings.nomeag; }

  void BuildMenu() {
    screen::LMenu& m = window_->newMenu();
    m.subMenu("&Agenda");
    m.menuItem("Registra um evento ", [this] { Act([this] { DayEvents(kAgendaDayProfile); }); });
    m.menuItem(Cp850("Aniversarios no mês"), [this] {
      Act([this] { NIVER_MES(st_, state_.datcalen.year(), state_.datcalen.month()); });
    });
    m.menuItem(Cp850("Ajusta calendário  "), [this] { Act([this] { Calendar(); }); });
    m.menuItem(Cp850("Agenda com horário"), [this] { Act([this] { DayEvents(kAgendaAlarmProfile); }); });
    m.endMenu();
    m.subMenu(Cp850("&Usuário"));
    m.menuItem(Cp850("Cria ou escolhe usuário"), [this] { Act([this] { ChooseOperator(); }); });
    m.endMenu();
    m.subMenu("&Eventos");
    m.menuItem("Lista todos eventos", [this] { Act([this] { (void)Browse(kAgendaListProfile); }); });
    m.menuItem("Exclui eventos", [this] { Act([this] { DeletePast(); }); });
    m.endMenu();
    m.subMenu("&Terminar");
    // Sair stores the operator's name before ending the dialog.
    m.menuItem("Sair", [this] {
      (void)FIMSISTEMA(st_);  // a refused lock has been told
      if (window_ != nullptr) window_->end();
    });
    m.endMenu();
    m.create();
  }

  // Every action ends with the alarm list rebuilt (ENCHEAG) and the window redrawn.
  void Act(const std::function<void()>& action) {
    action();
    // A failed reload goes to the status line rather than a box, and the window is redrawn anyway.
    if (Status s = LoadAlarms(st_); !s.ok()) st_.tk.SetStatusLine(Cp850("Agenda: " + s.message()));
    Draw();
  }

  void Draw() {
    if (window_ == nullptr) return;
    screen::Toolkit& tk = st_.tk;
    const screen::Attr text = static_cast<screen::Attr>(tk.colours().COR_TEL1);
    tk.Fill(1, 1, 23, 78, ' ', text);
    tk.Write(3, 4, "Operador: " + st_.settings.nomeag, text);
    tk.Write(5, 4, Cp850("Dia do calendário: ") + state_.datcalen.ToDmy(), text);
    tk.Write(6, 4, "Data de trabalho:  " + st_.today.ToDmy(), text);
    char pending[64];
    // The count is the size of the station's alarm list, as last loaded by LoadAlarms.
    std::snprintf(pending, sizeof pending, "Avisos pendentes hoje: %zu", st_.aagen.size());
    tk.Write(8, 4, pending, text);
    tk.Write(10, 4, Cp850("Ctrl F10: Agenda, Usuário, Eventos, Terminar"), text);
    tk.Flush();
  }

  Result<Key> Browse(int profile) {
    // The presets are set before EDITA because the profile builders read the day and the owner
    // from them.
    ec_.state.presets.agenda_day = state_.datcalen;
    ec_.state.presets.agenda_owner = st_.settings.nomeag;
    Result<Key> k = entry::EDITA(ec_, profiles_, profile);
    // An error is boxed here and also returned to the caller.
    if (!k.ok()) LineBox(st_, k.status().ToString(), kError);
    return k;
  }

  // The day's events, shown again until left with Esc.
  void DayEvents(int profile) {
    // At most 100 rounds. A browse ending with any other key opens the profile again; an error,
    // Esc, no key or a menu request ends it.
    for (int i = 0; i < 100; ++i) {
      Result<Key> k = Browse(profile);
      if (!k.ok() || k->type == screen::KeyType::kEsc || k->type == screen::KeyType::kNone ||
          st_.tk.menu_request())
        return;
    }
  }

  void Calendar() {
    const core::Date today = declaration::DateOfCivil(st_.env.clock().Now());
    // FOLHINHA gets the calendar day, the working date and the clock's date; its callback runs
    // NIVER_MES for the year and month it passes.
    CalendarRun run = FOLHINHA(st_.tk, state_.datcalen, st_.today, today,
                               [this](int year, int month) { NIVER_MES(st_, year, month); });
    state_.datcalen = run.chosen;
    // The calendar can change the working date as well as the calendar day.
    st_.today = run.working;
    if (run.to_events) DayEvents(kAgendaDayProfile);
  }

  void ChooseOperator() {
    screen::MapVariableStore vars;
    std::string name = st_.settings.nomeag;
    // The name is padded to 22 characters for the typed field, then trimmed at both ends after
    // typing.
    name.resize(22, ' ');
    vars.Define("NOMEAG", name);
    screen::MensArgs a;
    a.text = Cp850(kAskOperator);
    a.column = "C";
    a.variable = "NOMEAG";
    a.vars = &vars;
    a.picture = "@!";
    Result<screen::MensResult> r = screen::MENS(st_.tk, 74, a);
    if (!r.ok() || r->cancelled || !r->value) return;
    const auto* typed = std::get_if<std::string>(&*r->value);
    std::string chosen = typed == nullptr ? "" : *typed;
    while (!chosen.empty() && chosen.back() == ' ') chosen.pop_back();
    while (!chosen.empty() && chosen.front() == ' ') chosen.erase(chosen.begin());
    // A blank name is refused and the operator stays as before.
    if (chosen.empty()) {
      LineBox(st_, Cp850(kBlankOperator), kError);
      return;
    }
    st_.settings.nomeag = chosen;
    // Both the dialog's title and the frame drawn on screen take the new name.
    if (window_ != nullptr) window_->cTitle = Title();
    st_.tk.Frame(0, 0, 24, 79, static_cast<screen::Attr>(st_.tk.colours().COR_TEL2), Title());
  }

  void DeletePast() {
    const std::string question =
        "Exclui compromissos anteriores ao dia " + state_.datcalen.ToDmy() + "?";
    // Style 2 asks a question, and only an answer of "S" goes on to delete.
    if (screen::AVISOSN(st_.tk, std::vector<std::string>{question}, 2) != "S") return;
    Result<int> n = services::DeletePastEvents(st_.ctx, st_.areas, st_.settings.nomeag, state_.datcalen);
    if (!n.ok()) {
      // Locked and cancelled results get no box here.
      if (!n.status().IsLocked() && !n.status().IsCancelled())
        LineBox(st_, n.status().ToString(), kError);
      return;
    }
    LineBox(st_, services::DeletedText(*n), kInfo);
  }

  Station& st_;
  entry::EntryContext& ec_;
  AgendaState& state_;
  entry::ProfileRegistry profiles_;
  screen::LDialog* window_ = nullptr;
};

}  // namespace

void RegisterAgendaProfiles(entry::ProfileRegistry& registry) {
  for (int n : {kAgendaDayProfile, kAgendaAlarmProfile, kAgendaListProfile}) {
    // Each builder captures its own profile number and ignores the number passed at build time.
    registry.Register(n, [n](entry::EntryContext& ec, int) { return BuildAgendaProfile(ec, n); });
  }
}

Status AGENDE(Station& st, entry::EntryContext& ec, AgendaState& state) {
  AgendaWindow window(st, ec, state);
  return window.Run();
}

void NIVER_MES(Station& st, int year, int month) {
  st.tk.SetStatusLine(Cp850("Procurando os aniversariantes do mês..."));
  Result<services::BirthdayRun> run =
      services::EnterBirthdays(st.ctx, st.areas, st.settings.nomeag, year, month);
  st.tk.SetStatusLine("");
  if (!run.ok()) {
    LineBox(st, run.status().ToString(), kError);
    return;
  }
  LineBox(st, services::BirthdayCountText(run->entered), kInfo);
}

Status FIMSISTEMA(Station& st) {
  // Only the operator's name is written to the configuration.
  return st.tables.WriteConfig({declaration::CharField("NOMEAG", st.settings.nomeag)});
}

void RegisterAgendaOption(ActionRegistry& registry, Station& st, entry::EntryContext& entry) {
  // The state is shared with the registered action, so the calendar day lasts from one opening of
  // the agenda to the next.
  auto state = std::make_shared<AgendaState>();
  registry.Register(14, [&st, &entry, state](ActionContext&) {
    // The action answers whether the window ran without error.
    return AGENDE(st, entry, *state).ok();
  });
  // Alarms are watched from registration on, not only while the agenda is open.
  WatchAlarms(st);
}

}  // namespace dodu::shell
