// Option 22 of the main menu: whole declarations of chosen taxpayers copied
// or moved from one data folder to another (the data step is
// declaration/transfer.h).
//
// The folder dialog (TRANOME mode 1: origin the data folder, destination
// typed), then three choice boxes: "Parcial" (the taxpayers marked in the
// origin register's list, profile 51) or "Total" (every one, confirmed with
// their count); "Copiar" or "Mover"; "Tudo", "Só Ir" or "Só AAR" (only the
// taxpayers with rural activity). Then the rule for a taxpayer the
// destination has ("Encontrando CPF iguais": 1 adds, 2 replaces, 3 passes
// over; Esc adds). Each taxpayer is shown in the selection frame while it is
// copied; Esc between two asks whether to give up. A taxpayer whose tables
// another station holds is told and passed over; a failure of the disk ends
// the run. At the end: the count of
// the taxpayers passed over ("Foram saltados " + n + " CPFs iguais"), the
// taxpayers done when the run stopped early, and "Muda para a nova Pasta?",
// whose "Sim" makes the destination the current data folder (entered in the
// folder list when it is not there).
#ifndef DODU_SHELL_INTERNAL_TRANSFER_OPTION_H_
#define DODU_SHELL_INTERNAL_TRANSFER_OPTION_H_

#include <functional>

#include "entry/entry_context.h"
#include "shell/dispatcher.h"
#include "shell/internal/folder_dialog.h"
#include "shell/internal/selection.h"

namespace dodu::shell {

// ---- texts (UTF-8) ----
inline constexpr char kTransferSwitchFolder[] = "Muda para a nova Pasta?";
inline constexpr char kTransferCopying[] = "Copiando os dados...";
inline constexpr char kTransferMoving[] = "Movendo os dados...";

// Registers option 22. `s` and `ec` must outlive the registry; `start` gives
// the folder dialog's start values when it opens.
void RegisterTransferOption(ActionRegistry& registry, SelectionContext& s, entry::EntryContext& ec,
                            std::function<FolderDialogStart()> start);

}  // namespace dodu::shell

#endif  // DODU_SHELL_INTERNAL_TRANSFER_OPTION_H_
