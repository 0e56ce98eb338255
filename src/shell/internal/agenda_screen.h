// AGENDE: the operator's agenda window (main-menu option 14) over table 72.
// A full-screen dialog "Agenda - " + operator with this menu (Esc closes it):
//
//   &Agenda    Registra um evento    the calendar day's events (profile 48)
//              Aniversarios no mês   the birthdays of the calendar's month
//              Ajusta calendário     the calendar (FOLHINHA)
//              Agenda com horário    the day's events with an alarm (profile 49)
//   &Usuário   Cria ou escolhe usuário   the operator's name (22, upper case)
//   &Eventos   Lista todos eventos   every event of the operator (profile 50)
//              Exclui eventos        deletes the operator's events before the day
//   &Terminar  Sair                  FIMSISTEMA: the name into the settings record
//
// After every action the alarm list is rebuilt (LoadAlarms). The calendar day
// (DATCALEN) starts at the working date and lives as long as the station.
#ifndef DODU_SHELL_INTERNAL_AGENDA_SCREEN_H_
#define DODU_SHELL_INTERNAL_AGENDA_SCREEN_H_

#include <string>

#include "core/date.h"
#include "entry/entry_context.h"
#include "entry/profile.h"
#include "platform/status.h"
#include "shell/dispatcher.h"
#include "shell/station.h"

namespace dodu::shell {

inline constexpr int kAgendaDayProfile = 48;
inline constexpr int kAgendaAlarmProfile = 49;
inline constexpr int kAgendaListProfile = 50;

inline constexpr char kAskOperator[] = "Informe o nome do Usuario";
inline constexpr char kBlankOperator[] = "Não deixe o nome em Branco!";

// The agenda's state across its runs.
struct AgendaState {
  core::Date datcalen;  // the calendar day; blank: the working date at the first run
};

// The profiles 48 (the day's events), 49 (the day's events with an alarm) and
// 50 (every event of the operator) over table 72. Their time column takes only
// a real time of day ("2570" is refused in the cell), their date column only a
// real date; a new row gets the operator and the calendar day from the
// EntryState's presets.
void RegisterAgendaProfiles(entry::ProfileRegistry& registry);

// Runs the agenda window. Errors: table 72 could not be opened (told).
Status AGENDE(Station& station, entry::EntryContext& entry, AgendaState& state);

// NIVER_MES for the station: the birthdays of `month`/`year` entered as events
// of the operator, then the count box.
void NIVER_MES(Station& station, int year, int month);

// FIMSISTEMA's write: NOMEAG into the terminal's settings record (5-second
// lock). The lock's status when refused.
Status FIMSISTEMA(Station& station);

// Option 14 and the alarms watched from the toolkit's timer (WatchAlarms).
void RegisterAgendaOption(ActionRegistry& registry, Station& station, entry::EntryContext& entry);

}  // namespace dodu::shell

#endif  // DODU_SHELL_INTERNAL_AGENDA_SCREEN_H_
