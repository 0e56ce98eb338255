// Option 32 of the main menu, Opções › eXporta Arquivo (services/exports.h):
//   (1, 1)  the assets table whole, as delimited text in the work folder;
//   (1, 2)  each marked taxpayer's assets as tab-separated text, and
//   (1, 3)  as XML, into the destination of the folder dialog (mode 6);
//   (2..7, 1) the debts, payments, register, rural assets, rural debts and
//           rural properties whole, as delimited text in the work folder.
// The per-taxpayer exports close the declaration tables, mark the taxpayers
// of the origin's register (shell/internal/marked_taxpayers.h) and open the data
// folder's register again when they end.
#ifndef DODU_SHELL_INTERNAL_EXPORT_OPTIONS_H_
#define DODU_SHELL_INTERNAL_EXPORT_OPTIONS_H_

#include "entry/entry_context.h"
#include "shell/dispatcher.h"
#include "shell/station.h"

namespace dodu::shell {

inline constexpr char kExportAssetsTitle[] = "Exporta Declaração de Bens";
inline constexpr char kExportProgress[] = "exportação";

// Registers option 32. `st` and `ec` must outlive the registry.
void RegisterExportOptions(ActionRegistry& registry, Station& st, entry::EntryContext& ec);

}  // namespace dodu::shell

#endif  // DODU_SHELL_INTERNAL_EXPORT_OPTIONS_H_
