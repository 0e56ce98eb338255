// Main-menu option 33, the fee slips (Opções › Boletos):
//   33 (1)  the payee's settings in the installation's defaults;
//   33 (2)  slips one at a time, the payer found by CPF (F1 lists the
//           register) in this folder or another of the list, the fee proposed;
//   33 (3)  one slip for each marked taxpayer with a fee (browse profile 55,
//           the register's marking list), after the first numbers were asked;
//   33 (4)  the slips in browse profile 45, to change value, date or number;
//   33 (5)  the remittance file for the bank (declaration/fee_slips.h), after
//           which the slip table is empty.
#ifndef DODU_SHELL_INTERNAL_FEE_SLIPS_MENU_H_
#define DODU_SHELL_INTERNAL_FEE_SLIPS_MENU_H_

#include "entry/entry_context.h"
#include "entry/profile.h"
#include "shell/dispatcher.h"
#include "shell/station.h"

namespace dodu::shell {

inline constexpr int kSlipsProfile = 45;
inline constexpr int kSlipMarkProfile = 55;

// Registers 33 (1 to 5) and the profiles 45 and 55. Every reference must
// outlive the registries.
void RegisterFeeSlipOptions(ActionRegistry& registry, Station& st, entry::EntryContext& entry,
                            entry::ProfileRegistry& profiles);

}  // namespace dodu::shell

#endif  // DODU_SHELL_INTERNAL_FEE_SLIPS_MENU_H_
