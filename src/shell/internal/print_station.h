// The print run on a running station: option 51 ("Imprime os itens
// selecionados") and the taxpayer chooser's print reach SELECIONA and FAZIMP
// (print_run.h) with the station's screen for the questions, the terminal's
// settings for the dispatch, and the declaration printout (FOLHA) as the page
// routine, its options taken from the selection, the destination and the
// station's clock at each page; report 5 runs the DARF screens (StationDarfRun);
// the cash books ask their month range (print_months.h).
#ifndef DODU_SHELL_INTERNAL_PRINT_STATION_H_
#define DODU_SHELL_INTERNAL_PRINT_STATION_H_

#include "entry/entry_context.h"
#include "entry/profile.h"
#include "print/printers.h"
#include "print/run_folha.h"
#include "shell/dispatcher.h"
#include "shell/internal/print_run.h"
#include "shell/internal/selection.h"
#include "shell/station.h"

namespace dodu::shell {

// The printout's settings for the station now: lines per page and destination
// from its print selection, today and the time from its clock, the status
// texts of table 66 (opened for the lookup when it is not open), the status
// line of the screen, the gains report as page 6 (the operator chooses the
// gains) and the country names of its statements.
print::PrintoutSettings StationPrintoutSettings(Station& st);

// Everything a station's print run holds. The references outlive it.
struct StationPrintRun {
  StationPrintRun(Station& st, entry::EntryContext& entry, entry::ProfileRegistry& profiles,
                  print::PrinterSystem& printers);
  StationPrintRun(const StationPrintRun&) = delete;
  StationPrintRun& operator=(const StationPrintRun&) = delete;

  ToolkitPrintRunPrompts prompts;
  StationPrintDispatch dispatch;
  PrintRunContext run;
};

// Registers the marking lists 53 and 54 with `profiles`, the selection's print
// hooks and option 51.
void RegisterStationPrintRun(ActionRegistry& registry, SelectionContext& selection,
                             entry::ProfileRegistry& profiles, StationPrintRun& run);

}  // namespace dodu::shell

#endif  // DODU_SHELL_INTERNAL_PRINT_STATION_H_
