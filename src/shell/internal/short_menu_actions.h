// Short main-menu actions of a running station that need its screen, tables
// or folders beyond the dispatcher's own seams:
//   25      "Valores a Cobrar": the fee rates and the idle time of the clock,
//           written to the installation's defaults (table 43) and kept in the
//           station's settings for the rest of the run;
//   37      the one-cent markers of the income from legal entities removed in
//           every declaration of the data folder (folder_updates.h);
//   38 (n)  the flag sending the mobile number and e-mail to the official
//           program set (1) or cleared (2) in every declaration of the folder;
//   40 (2)  the municipality codes of the assets filled from their names;
//   68      the official program's declaration index rebuilt from its
//           taxpayer folders (handover/index_recovery.h), the names taken from
//           the registers of this folder and of the others of the list.
// And, inside an open declaration, the declaration menu's code 63: the
// personal notes (browse profile 11, option 2) over the notes work copy.
#ifndef DODU_SHELL_INTERNAL_SHORT_MENU_ACTIONS_H_
#define DODU_SHELL_INTERNAL_SHORT_MENU_ACTIONS_H_

#include <memory>
#include <optional>
#include <string>

#include "core/variables.h"
#include "entry/entry_context.h"
#include "entry/profile.h"
#include "handover/index_recovery.h"
#include "shell/dispatcher.h"
#include "shell/internal/declaration_screen.h"
#include "shell/station.h"

namespace dodu::shell {

// The taxpayers' register records for the index recovery: the register
// (table 09) of the current data folder first, then those of the other
// folders of the terminal's list (area 50, put back on its record). Read
// shared and closed again; a folder without a register is passed over.
class StationRegisterLookup : public handover::RegisterLookup {
 public:
  explicit StationRegisterLookup(Station& st) : st_(st) {}
  std::unique_ptr<core::Variables> Find(const std::string& cpf) override;
  // The same record whole (every field, numbers and dates too); nullopt when
  // no register of the list holds `cpf`.
  std::optional<store::Record> FindRecord(const std::string& cpf);

 private:
  Station& st_;
};

// The box of a CPF that no register of the list holds (UTF-8).
inline constexpr char kNotInAnyFolder1[] =
    "O contribuinte não foi localizado em nenhum das pastas ";
inline constexpr char kNotInAnyFolder2[] = "registradas. Confira o CPF ou as pastas digitadas.   ";

// Registers 25, 37, 38, 40 (2) and 68 with the station's dispatcher. `st` must
// outlive the registry.
void RegisterShortMenuActions(ActionRegistry& registry, Station& st);

// Registers the declaration menu's code 63 (the personal notes). `entry` and
// `profiles` must outlive `screens`.
void RegisterPersonalNotes(ScreenRegistry& screens, entry::EntryContext& entry,
                           entry::ProfileRegistry& profiles);

}  // namespace dodu::shell

#endif  // DODU_SHELL_INTERNAL_SHORT_MENU_ACTIONS_H_
