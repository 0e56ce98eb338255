// What a running station offers beyond the start-up's short actions: the
// taxpayer selection and the open declaration (with the computations it
// calls on load and save), the maintenance and list options, the import of
// the official files and printing. One StationServices lives from the end of
// the start-up to leaving; RegisterStationServices puts its options into the
// dispatcher.
#ifndef DODU_SHELL_INTERNAL_STATION_SERVICES_H_
#define DODU_SHELL_INTERNAL_STATION_SERVICES_H_

#include <memory>

#include "declaration/computation_hooks.h"
#include "declaration/session.h"
#include "entry/entry_context.h"
#include "entry/profile.h"
#include "print/printers.h"
#include "shell/internal/declaration_menu.h"
#include "shell/internal/declaration_screen.h"
#include "shell/internal/import_screen.h"
#include "shell/internal/maintenance_screens.h"
#include "shell/internal/portal.h"
#include "shell/internal/print_station.h"
#include "shell/internal/selection.h"
#include "shell/station.h"

namespace dodu::shell {

// The computations of loading and saving (declaration::ComputationHooks), the
// hand-over after a final save with the main menu's hand-over settings of the
// moment, and the declaration check on the screen.
class ComputationHooks : public declaration::ComputationHooks {
 public:
  explicit ComputationHooks(Station& st);
  // Code 62 and the balance screen: the check into the work copy (shell/conference_options).
  Status CheckDeclaration(declaration::DeclarationSession& s) override;

 private:
  Station& st_;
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
  std::shared_ptr<Portal> portal;  // option 10, screen 11 and the corrected list
};

// Registers every option the services perform with the station's dispatcher.
void RegisterStationServices(StationServices& services);

}  // namespace dodu::shell

#endif  // DODU_SHELL_INTERNAL_STATION_SERVICES_H_
