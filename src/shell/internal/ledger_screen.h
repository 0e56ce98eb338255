// Main-menu option 12, "Lancamentos": a taxpayer's figures typed as entries
// booked to the chart of accounts and transferred into his stored declaration
// (declaration/ledger.h). The window "Lancamentos para " + name offers
// "Lancar" (the entry form "Criando Lancamentos"), "Transferir", "Visualizar"
// (the entries typed so far), "Modificar" and "Sair".
#ifndef DODU_SHELL_INTERNAL_LEDGER_SCREEN_H_
#define DODU_SHELL_INTERNAL_LEDGER_SCREEN_H_

#include "entry/entry_context.h"
#include "entry/profile.h"
#include "shell/internal/selection.h"
#include "shell/station.h"

namespace dodu::shell {

// Binds the selection's option-12 hook to the window, for the taxpayer the
// selection chose. `entry` serves the accounts list of F1 and the lists of
// "Visualizar" (profile 25, the entries) and "Modificar" (profile 28, the
// chart), registered in `profiles`.
void UseLedger(SelectionContext& s, Station& st, entry::EntryContext& entry,
               entry::ProfileRegistry& profiles);

}  // namespace dodu::shell

#endif  // DODU_SHELL_INTERNAL_LEDGER_SCREEN_H_
