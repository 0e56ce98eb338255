// Option 16 of the main menu: deleting declarations and bringing them back.
//   (1, 1) several whole declarations, marked in the register's list (browse
//          profile 51) titled "Exclusão de toda a declaração";
//   (1, 2) one, chosen in the taxpayer selection (SelectionHooks::remove);
//   (2, 1) the rural-activity data of several, in the list "Exclusão apenas da
//          Atividade Rural" (only the taxpayers with rural activity, when any);
//   (3)    the recovery of recently deleted declarations.
// The data steps are the declaration library's (declaration/removal.h).
#ifndef DODU_SHELL_INTERNAL_REMOVAL_OPTIONS_H_
#define DODU_SHELL_INTERNAL_REMOVAL_OPTIONS_H_

#include "declaration/prompts.h"
#include "entry/entry_context.h"
#include "shell/dispatcher.h"
#include "shell/internal/selection.h"

namespace dodu::shell {

inline constexpr char kRemoveDeclarationsTitle[] = "Exclusão de toda a declaração";
inline constexpr char kRemoveRuralTitle[] = "Exclusão apenas da Atividade Rural";
inline constexpr char kRecoverTitle[] = "Recupera uma Exclusão recente";

// Sets `s.hooks.remove` and registers option 16's sub-choices. `s`, `ec` and
// `prompts` must outlive the registry. After a deletion the selection's
// current CPF and the terminal's last CPF are cleared when they name a
// taxpayer that no longer has a register record.
void RegisterRemovalOptions(ActionRegistry& registry, SelectionContext& s, entry::EntryContext& ec,
                            declaration::Prompts& prompts);

}  // namespace dodu::shell

#endif  // DODU_SHELL_INTERNAL_REMOVAL_OPTIONS_H_
