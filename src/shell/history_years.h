// Main-menu option 20, the history of earlier years (BUSCAESTA): the summary
// of every declaration transmitted from this station's official program in a
// past exercise is read into table 80 (one record per CPF and base year), and
// the table is browsed (profile 41).
//
// The folder of an exercise is the official folder's "TRANSMITIDAS" with the
// year of its "IRPF" + year component replaced. Its ".DEC" files are read from
// the last to the first by name (case ignored); each is checked whole
// (import/history_summary.h) and a damaged one is named in a box and passed
// over, its history record untouched. A file that cannot be read at all ends
// the run ("Erro de leitura"). Table 80 is held exclusively while the run
// writes it.
#ifndef DODU_SHELL_HISTORY_YEARS_H_
#define DODU_SHELL_HISTORY_YEARS_H_

#include <string>

#include "entry/entry_context.h"
#include "entry/profile.h"
#include "platform/status.h"
#include "shell/dispatcher.h"
#include "shell/station.h"

namespace dodu::shell {

inline constexpr int kHistoryProfile = 41;

// What a run read: the files whose summaries are in table 80, those passed over.
struct HistoryRun {
  int read = 0;
  int passed_over = 0;
};

// BUSCAESTA(year): the transmitted declarations of exercise `year` ("2019")
// into table 80, then the box "Buscado dados de " + count + " contribuintes do
// anobase " + year. kNotFound after the box of a folder without declarations
// (or no "IRPF" + year component); kIoError after "Erro de leitura"; the
// table's status (told by the opener) when 80 cannot be held.
Result<HistoryRun> BUSCAESTA(Station& st, const std::string& year);

// Option 20: sub-choices 0..5 run BUSCAESTA for the years of HistoryYears, 6
// browses table 80 in profile 41 (registered here).
void RegisterHistoryOption(ActionRegistry& registry, Station& st, entry::EntryContext& entry,
                           entry::ProfileRegistry& profiles);

}  // namespace dodu::shell

#endif  // DODU_SHELL_HISTORY_YEARS_H_
