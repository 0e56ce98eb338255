/*
 * Registers the shell's copy and restore actions: copying one folder's data or all folders,
 * copying the official program's files either way, and restoring a data copy. Each action asks for
 * folders through TRANOME by way of AskFolders, which stores the folder to remember and maps both
 * folders to native paths. The paths then go to the matching services copy, with a ToolkitOperator
 * for its messages. Data copies close every table first and keep the register closed through a
 * RegisterClosed guard for the rest of the action.
 */
#include "shell/internal/copy_options.h"

#include <optional>
#include <string>
#include <vector>

#include "core/codepage.h"
#include "services/backup.h"
#include "services/folder_text.h"
#include "services/plain_copy.h"
#include "shell/internal/backup_options.h"
#include "shell/internal/folder_dialog.h"
#include "store/opener.h"

namespace dodu::shell {
namespace {

using core::Cp850;
using services::WithFinalSeparator;

// TRANOME modes: this system's data, and the official program's files.
constexpr int kCopyData = 2;
constexpr int kRestoreData = 3;
constexpr int kCopyOfficial = 4;
constexpr int kRestoreOfficial = 5;

// The two folders of the dialog, as typed and as native paths; nullopt when
// the operator left or a folder maps to no drive (the dialog checked the rest).
struct ChosenFolders {
  FolderPair shown;
  std::string origin, destination;
};

std::optional<ChosenFolders> AskFolders(Station& st, ActionContext& c, int mode) {
  Result<std::optional<FolderPair>> chosen =
      TRANOME(st.tk, st.ctx, st.areas, mode, 1, BackupDialogStart(st));
  if (!chosen.ok() || !chosen->has_value()) return std::nullopt;
  const FolderPair& p = **chosen;
  // The folder remembered is the one holding the copy: the origin when restoring, the destination
  // when copying.
  const bool restore = mode == kRestoreData || mode == kRestoreOfficial;
  // Stored before the native mapping, so it is kept even when a folder then maps to no drive and
  // the action ends.
  StoreRotaback(st, c, restore ? p.origin : p.destination);
  Result<std::string> origin = services::NativeFolder(st.ctx, p.origin);
  Result<std::string> destination = services::NativeFolder(st.ctx, p.destination);
  if (!origin.ok() || !destination.ok()) return std::nullopt;
  return ChosenFolders{p, *origin, *destination};
}

// The notice comes before anything is closed or asked.
bool CopyOneFolder(Station& st, ActionContext& c) {
  ToolkitOperator op(st.tk);
  op.Box(services::kInfoBox,
         {Cp850("Essa opção faz uma cópia direta dos dados"),
          Cp850("Somente de uma pasta escolhida.")},
         "");
  // The guard keeps the register closed for the rest of the function, through the dialog and the
  // copy.
  RegisterClosed closed(st);
  store::FECHA_TODO(st.areas);
  std::optional<ChosenFolders> f = AskFolders(st, c, kCopyData);
  if (!f) return false;
  services::CopyContext cc{st.ctx, op};
  return services::CopyOneFolder(cc, f->origin, f->destination,
                                 WithFinalSeparator(f->shown.destination))
      .complete();
}

bool CopyAllFolders(Station& st, ActionContext& c) {
  // The root is asked before any table is closed, so leaving this dialog leaves the tables as they
  // were.
  std::optional<services::CopiesRoot> root = AskCopiesRoot(st, c, "Copia de todas Pastas");
  if (!root) return false;
  RegisterClosed closed(st);
  store::FECHA_TODO(st.areas);
  ToolkitOperator op(st.tk);
  services::CopyContext cc{st.ctx, op};
  return services::CopyAllFolders(cc, st.areas, *root).complete();
}

bool OfficialFiles(Station& st, ActionContext& c, int mode) {
  // Official files are copied with the tables left open: no RegisterClosed or FECHA_TODO on this
  // path.
  std::optional<ChosenFolders> f = AskFolders(st, c, mode);
  if (!f) return false;
  ToolkitOperator op(st.tk);
  services::CopyContext cc{st.ctx, op};
  return services::CopyOfficialFiles(cc, f->origin, f->destination);
}

bool RestoreData(Station& st, ActionContext& c) {
  ToolkitOperator op(st.tk);
  // Declining the warning returns before any table is closed.
  if (!op.YesNo({Cp850("Atenção! Recuperar uma cópia significa copiar TODOS os CPF"),
                 Cp850("contidos na pasta de origem sobre a pasta destino. "),
                 Cp850("Se a intenção é copiar apenas alguns CPFs feito em outro local"),
                 Cp850("deve ser usada em Opção / Transfere declaração. Continua?")},
                "")) {
    return false;
  }
  // The tables are closed before the dialog and stay closed until the copy
  // is in; reopening the register then rebuilds its indexes.
  RegisterClosed closed(st);
  store::FECHA_TODO(st.areas);
  std::optional<ChosenFolders> f = AskFolders(st, c, kRestoreData);
  if (!f) return false;
  services::CopyContext cc{st.ctx, op};
  return services::RestoreFolderTables(cc, f->origin, f->destination,
                                       WithFinalSeparator(f->shown.origin),
                                       WithFinalSeparator(f->shown.destination));
}

}  // namespace

void RegisterCopyOptions(ActionRegistry& registry, Station& st) {
  // Action 71,1 branches on sub2: 2 copies every folder under a chosen root, and any other value
  // copies one folder.
  registry.Register(71, 1, [&st](ActionContext& c) {
    return c.sub2 == 2 ? CopyAllFolders(st, c) : CopyOneFolder(st, c);
  });
  registry.Register(71, 2, [&st](ActionContext& c) { return OfficialFiles(st, c, kCopyOfficial); });
  registry.Register(74, 1, [&st](ActionContext& c) { return RestoreData(st, c); });
  registry.Register(74, 2,
                    [&st](ActionContext& c) { return OfficialFiles(st, c, kRestoreOfficial); });
}

}  // namespace dodu::shell
