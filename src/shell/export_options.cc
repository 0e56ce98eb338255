/*
 * Registers the actions of option 32: whole-table exports chosen by the first sub-choice, and,
 * under sub-choice 1, asset exports of marked taxpayers as text or XML. The asset path closes
 * every work area, asks for an origin and a destination folder, and moves the register to the
 * origin for the marking. It then lets the operator choose the taxpayers, starts an AssetExport
 * and writes one file per taxpayer while walking the list. A folder or write error shows the
 * backup's system-error box and yields false.
 */
#include "shell/internal/export_options.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/codepage.h"
#include "platform/paths.h"
#include "screen/message_box.h"
#include "services/backup.h"
#include "services/exports.h"
#include "services/operator.h"
#include "shell/internal/backup_options.h"
#include "shell/internal/folder_dialog.h"
#include "shell/internal/marked_taxpayers.h"
#include "store/folder_list.h"
#include "store/opener.h"

namespace dodu::shell {
namespace {

using core::Cp850;
using services::AssetForm;

// The dialog number handed to TRANOME for the folder pair.
constexpr int kExportDialog = 6;

// A file that could not be written: the system-error box of the backup.
bool FileError(Station& st, const Status& status, const std::string& file) {
  // Always returns false, so callers can return its result directly.
  ToolkitOperator(st.tk).Box(services::kErrorBox, services::SpawnErrorLines(status, file), "");
  return false;
}

bool ExportWholeTable(Station& st, int kind) {
  // On failure, the file named in the box comes from the table's export entry, or is empty when
  // the kind is unknown.
  Result<std::string> path = services::ExportTable(st.ctx, kind);
  if (!path.ok()) {
    const services::TableExport* t = services::FindTableExport(kind);
    return FileError(st, path.status(), t != nullptr ? t->file : "");
  }
  ToolkitOperator(st.tk).Box(services::kInfoBox, services::TableExportedLines(st.ctx, kind), "");
  return true;
}

// "Imóveis" or "Todos " for the text export; nullopt for Esc.
std::optional<AssetForm> AskTextForm(Station& st) {
  // AVISOSN answers by position, "1" or "2"; any other answer gives nullopt.
  const std::string answer = screen::AVISOSN(
      st.tk,
      std::vector<std::string>{"Imoveis - Somente os Imoveis", "Todos   - Todos os bens    "}, 6,
      {Cp850("&Imóveis"), "&Todos "});
  if (answer == "1") return AssetForm::kPropertiesText;
  if (answer == "2") return AssetForm::kEveryText;
  return std::nullopt;
}

bool ExportAssets(Station& st, entry::EntryContext& ec, AssetForm form) {
  // Every area is closed before the folder dialog opens.
  store::FECHA_TODO(st.areas);
  Result<std::optional<FolderPair>> chosen =
      TRANOME(st.tk, st.ctx, st.areas, kExportDialog, 0, BackupDialogStart(st));
  // A failed or cancelled dialog returns false without a box.
  if (!chosen.ok() || !chosen->has_value()) return false;
  const FolderPair& shown = **chosen;
  Result<std::string> origin = services::NativeFolder(st.ctx, shown.origin);
  Result<std::string> destination = services::NativeFolder(st.ctx, shown.destination);
  if (!origin.ok()) return FileError(st, origin.status(), shown.origin);
  if (!destination.ok()) return FileError(st, destination.status(), shown.destination);

  // The origin's register in area 9 for the marking; the data folder's comes
  // back when the export ends.
  RegisterClosed closed(st);
  if (!store::MUDADIR(st.ctx, st.areas, *origin, "").ok()) return false;
  // Only the text forms ask which assets to take; XML keeps its form.
  if (form != AssetForm::kXml) {
    std::optional<AssetForm> text = AskTextForm(st);
    if (!text) return false;
    form = *text;
  }
  MarkingChoice choice;
  choice.lines = {"PARCIAL - Copia dos selecionados ", "TOTAL   - Copia de todos da pasta "};
  choice.list_title = Cp850(kExportAssetsTitle);
  choice.confirm_total = [&shown](const std::string& count) {
    return std::vector<std::string>{"Exporta os " + count + " contribuintes na pasta:",
                                    shown.origin, "Para a pasta:", shown.destination};
  };
  Result<std::optional<std::vector<MarkedTaxpayer>>> marked =
      ChooseMarkedTaxpayers(st.tk, st.ctx, st.areas, ec, choice);
  if (!marked.ok()) return FileError(st, marked.status(), "IMP09");
  if (!marked->has_value()) return false;
  const std::vector<MarkedTaxpayer>& list = **marked;

  // The set drops duplicate CPFs before the export starts.
  std::set<std::string> cpfs;
  for (const MarkedTaxpayer& t : list) cpfs.insert(t.cpf);
  // Held by another station: the opener has told the operator.
  Result<std::unique_ptr<services::AssetExport>> run =
      services::AssetExport::Start(st.ctx, st.areas, *origin, *destination, form, cpfs);
  if (!run.ok()) {
    // A lock returns false with no further box.
    if (run.status().code() == StatusCode::kLocked) return false;
    return FileError(st, run.status(), "IMP04");
  }
  const WalkEnd end = WalkMarkedTaxpayers(
      st.tk, list, shown.origin, Cp850(kExportProgress), [&](const MarkedTaxpayer& t) {
        // A failed write shows the box with the full destination path and gives false to the walk.
        Result<std::string> written = (*run)->Write(t.cpf, t.name);
        if (written.ok()) return true;
        return FileError(
            st, written.status(),
            platform::JoinPath(shown.destination, services::AssetFileName(t.cpf, t.name, form)));
      });
  // True only when the walk was neither stopped nor abandoned.
  return !end.stopped && !end.abandoned;
}

}  // namespace

void RegisterExportOptions(ActionRegistry& registry, Station& st, entry::EntryContext& ec) {
  // The lambdas hold st and ec by reference, so both must outlive the registry. The code-wide
  // action serves every sub-choice except 1, passing it as the table kind.
  registry.Register(32, [&st](ActionContext& c) { return ExportWholeTable(st, c.sub1); });
  registry.Register(32, 1, [&st, &ec](ActionContext& c) {
    // Second sub-choice 2 exports every asset as text, 3 exports XML, and any other value exports
    // table 1.
    if (c.sub2 == 2) return ExportAssets(st, ec, AssetForm::kEveryText);
    if (c.sub2 == 3) return ExportAssets(st, ec, AssetForm::kXml);
    return ExportWholeTable(st, 1);
  });
}

}  // namespace dodu::shell
