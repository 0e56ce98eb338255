// What a running station offers beyond the start-up's short actions: the
// taxpayer selection and the open declaration (with the computations it
// calls on load and save), the maintenance and list options, the import of
// the official files and printing. One StationServices lives from the end of
// the start-up to leaving; RegisterStationServices puts its options into the
// dispatcher.
#ifndef DODU_SHELL_STATION_SERVICES_H_
#define DODU_SHELL_STATION_SERVICES_H_

#include <memory>

#include "entry/entry_context.h"
#include "entry/profile.h"
#include "handover/handover.h"
#include "print/printers.h"
#include "shell/declaration_menu.h"
#include "shell/declaration_screen.h"
#include "declaration/session.h"
#include "shell/import_screen.h"
#include "shell/maintenance_screens.h"
#include "shell/print_station.h"
#include "shell/selection.h"
#include "shell/station.h"

namespace dodu::shell {

// The calls loading and saving make into the computations: the capital-gain
// totals (SOMA_NTRIB) and the annual calculation (BALANCO, CALC 7, LIMDOA) over
// the open work copies, the spouse's figures fetched again from the spouse's
// declaration on load (BUSCA_CONJU, as the identification screen fetches them),
// and the hand-over after a final save when the station's settings ask for it.
class ComputationHooks : public declaration::DeclarationHooks {
 public:
  // `batch`: the batch command line, which never writes to the spouse's
  // register (see entry::SpouseFetchOptions).
  explicit ComputationHooks(Station& st, bool batch = false) : st_(st), batch_(batch) {}
  Status BALANCO(declaration::DeclarationSession& s) override;
  Status CALC(declaration::DeclarationSession& s, int what, int arg) override;
  // The declaration's gain figures rebuilt from the work copies of tables 07
  // and 08 (mode 0 on load: no gain was just edited; otherwise the number of
  // the gain just edited).
  Status SOMA_NTRIB(declaration::DeclarationSession& s, int mode) override;
  // A spouse's register that cannot be read is told; the load goes on with
  // the figures of the last save.
  Status BUSCA_CONJU(declaration::DeclarationSession& s) override;
  core::Decimal LIMDOA(declaration::DeclarationSession& s, int fund) override;
  Status HandOver(declaration::DeclarationSession& s) override;

 private:
  Station& st_;
  bool batch_ = false;
  handover::WriteOptions handover_state_;  // one automatic-debit answer a run
};

// The session's settings from the station's (NOMEAG, OPTTRAN, SOESTE,
// STATRAVA, TEMP_SAL).
declaration::SessionSettings SessionSettingsOf(const Station& st);

struct StationServices {
  // `st` has been started; it must outlive the services.
  explicit StationServices(Station& st);
  StationServices(const StationServices&) = delete;
  StationServices& operator=(const StationServices&) = delete;

  Station& st;
  ComputationHooks hooks;
  SelectionContext selection;
  declaration::DeclarationSession session;
  ScreenRegistry screens;  // the declaration's screens built so far
  MaintenanceContext maintenance;
  entry::EntryState entry_state;
  entry::EntryContext entry;
  entry::ProfileRegistry profiles;
  ImportScreenContext import;
  std::unique_ptr<print::PrinterSystem> printers;
  StationPrintRun print_run;  // option 51
};

// Registers every option the services perform with the station's dispatcher.
void RegisterStationServices(StationServices& services);

}  // namespace dodu::shell

#endif  // DODU_SHELL_STATION_SERVICES_H_
