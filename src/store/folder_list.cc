// The folder list and the switching of the current data folder.
#include "store/folder_list.h"

#include "core/codepage.h"
#include "store/catalogue.h"
#include "store/key_expr.h"
#include "store/lock_file.h"
#include "store/opener.h"
#include "store/opener_messages.h"
#include "store/rec_lock.h"
#include "store/table_request.h"

namespace dodu::store {

// If the folder already exists as a directory, nothing is done. Otherwise the user is asked
// whether to create it. Declining gives kCancelled. If creation fails, an error box is shown and
// the failure is returned.
Status CRI_NDIR(OpenerContext& ctx, const std::string& folder, const std::string& label) {
  DODU_ASSIGN_OR_RETURN(std::string native, ctx.paths.ToNative(folder));
  if (Result<std::string> found = platform::ResolveExisting(ctx.env, native);
      found.ok() && ctx.env.IsDirectory(*found)) {
    return Status::Ok();
  }
  if (!ctx.Confirm({msg::NewFolderFor(label), msg::CreateNewFolder()})) {
    return Status::Cancelled(folder);
  }
  // CreateDir makes every missing level, as the level-by-level retry did.
  Status st = ctx.env.CreateDir(native);
  if (!st.ok() || !ctx.env.IsDirectory(native)) {
    ctx.sink.Box(static_cast<int>(platform::BoxStyle::kError), {msg::CannotCreateFolder(folder)},
                 "");
    // CreateDir may report success yet leave no directory; that case becomes kIoError.
    return st.ok() ? Status::IoError(folder + ": not created") : st;
  }
  return Status::Ok();
}

// Builds the file name table 50 takes for `terminal` and looks for that .DBF in the installation
// folder. The terminal counts as running only when the file is in exclusive use. A missing file or
// a failed probe gives false.
bool IsTerminalRunning(OpenerContext& ctx, const std::string& terminal) {
  NameContext names = ctx.names();
  names.terminal = terminal;
  const std::string base = TableFileName(*FindTable(50), names);
  std::optional<std::string> path =
      FindExisting(ctx, platform::JoinPath(ctx.installation_folder, base + ".DBF"));
  if (!path) return false;
  Result<TableUse> use = ProbeTableUse(ctx.env, *path);
  return use.ok() && *use == TableUse::kExclusive;
}

std::string FolderListName(const OpenerContext& ctx, const std::string& native_folder) {
  // Trailing separators are cut, but never below 3 characters, so a drive root keeps its own.
  // "D:\DADOS\" becomes "D:\DADOS" and "C:\" stays as it is.
  std::string system = ctx.paths.ToSystem(native_folder);
  while (system.size() > 3 && (system.back() == '\\' || system.back() == '/')) system.pop_back();
  // Kept in the case it has: on a disk where case matters, the upper-case
  // name may be another folder or none. Entries are compared without case.
  return core::Utf8ToCp850(system);
}

// DIRETOR is blank padded, so trailing blanks are cut before the code page 850 text is turned into
// a native path. An all-blank entry gives kNotFound.
Result<std::string> FolderFromList(const OpenerContext& ctx, const std::string& diretor) {
  std::string text = diretor;
  while (!text.empty() && text.back() == ' ') text.pop_back();
  if (text.empty()) return Status::NotFound("empty folder entry");
  return ctx.paths.ToNative(core::Cp850ToUtf8(text));
}

namespace {

bool FolderExists(OpenerContext& ctx, const std::string& native) {
  Result<std::string> found = platform::ResolveExisting(ctx.env, native);
  return found.ok() && ctx.env.IsDirectory(*found);
}

}  // namespace

// Walks the list from the top. For each non-blank entry whose folder is missing, the user is asked
// whether to remove it. On a yes, the entry is deleted if its record lock is taken. A lock that is
// not taken leaves the entry in place without an error. The list ends back at the top.
Status CleanFolderList(OpenerContext& ctx, WorkArea& list) {
  DODU_RETURN_IF_ERROR(list.Top());
  while (!list.eof()) {
    DODU_ASSIGN_OR_RETURN(Record r, list.Current());
    DODU_ASSIGN_OR_RETURN(std::string diretor, r.GetTrimmed("DIRETOR"));
    Result<std::string> native = FolderFromList(ctx, diretor);
    const bool present = native.ok() && FolderExists(ctx, *native);
    if (!present && !diretor.empty() &&
        ctx.Confirm({msg::FolderNotFound(diretor), msg::RemoveFromList()})) {
      if (REC_LOCK(ctx, list, 5).ok()) {
        Status st = list.table().SetDeleted(list.recno(), true);
        // The lock is released before SetDeleted's status is checked, so a failed delete does not
        // leave the record locked.
        list.table().UnlockRecord(list.recno());
        DODU_RETURN_IF_ERROR(st);
      }
    }
    DODU_RETURN_IF_ERROR(list.Skip(1));
  }
  return list.Top();
}

// Makes sure the folder exists (this may ask to create it), then opens table 9 from it in the
// register area and seeks `cpf`. The result is NOMECONTR, blank padded as stored, when found, else
// nullopt with the area at its top. If the open fails, an error box is shown; kNotFound is
// returned when ABREARQ succeeded but left no area.
Result<std::optional<std::string>> MUDADIR(OpenerContext& ctx, WorkAreas& areas,
                                           const std::string& folder, const std::string& cpf) {
  DODU_RETURN_IF_ERROR(CRI_NDIR(ctx, folder, kLabelData));
  DODU_ASSIGN_OR_RETURN(std::string native, ctx.paths.ToNative(folder));
  if (Result<std::string> on_disk = platform::ResolveExisting(ctx.env, native); on_disk.ok()) {
    native = *on_disk;
  }
  const TableDef* t09 = FindTable(9);
  const OpenRequest req = TableRequest(ctx, *t09, native, kRegisterArea, false);
  Status st = ABREARQ(ctx, areas, req);
  WorkArea* reg = areas.Get(kRegisterArea);
  if (!st.ok() || reg == nullptr) {
    ctx.sink.Box(static_cast<int>(platform::BoxStyle::kError),
                 {msg::CouldNotOpen(), core::Utf8ToCp850(ctx.paths.ToShown(req.file))}, "");
    return st.ok() ? Status::NotFound(req.file) : st;
  }
  std::optional<std::string> name;
  DODU_ASSIGN_OR_RETURN(bool found, reg->Seek(cpf));
  if (found) {
    DODU_ASSIGN_OR_RETURN(Record r, reg->Current());
    DODU_ASSIGN_OR_RETURN(std::string n, r.GetText("NOMECONTR"));
    name = n;
  } else {
    DODU_RETURN_IF_ERROR(reg->Top());
  }
  // The seek by cpf is done first; the area is then left in order 2 whether or not it found.
  DODU_RETURN_IF_ERROR(reg->SetOrder(2));
  return name;
}

namespace {

// ROTADOANO of this terminal's settings record, when table 42 is open.
void StoreDataFolder(OpenerContext& ctx, WorkAreas& areas) {
  // Each step gives up without an error: no settings area, no index order, this terminal not
  // found, or its record not locked. A failed write is ignored as well, and the record is unlocked
  // either way.
  WorkArea* config = areas.Get(kSettingsArea);
  if (config == nullptr || config->order_count() == 0) return;
  (void)config->SetOrder(1);
  Result<bool> found = config->Seek(ctx.terminal);
  if (!found.ok() || !*found || !REC_LOCK(ctx, *config, 5).ok()) return;
  Result<Record> r = config->Current();
  if (r.ok() && r->PutText("ROTADOANO", FolderListName(ctx, ctx.data_folder)).ok()) {
    (void)config->WriteCurrent(*r);
  }
  config->table().UnlockRecord(config->recno());
}

}  // namespace

// Leaves the list's current entry as the only selected one, by clearing SELEC on every other
// entry. In mode 1 it also selects the current entry, appending one when the list is at its end,
// and makes that entry's folder the data folder. Any other mode keeps ctx.data_folder. Either way
// it then opens the register there and stores the folder in the settings record.
Status TROCASIM(OpenerContext& ctx, WorkAreas& areas, int mode, const std::string& cpf) {
  WorkArea* list = areas.Get(kFolderListArea);
  if (list == nullptr) return Status::NotFound("folder list not open");
  const RecNo here = list->recno();
  // With no current entry (end of list or record 0), every selected entry is cleared and the list
  // is left at the top.
  const bool on_record = !list->eof() && here.value != 0;

  // Every other selected entry is unselected.
  DODU_ASSIGN_OR_RETURN(uint32_t count, list->table().RefreshCount());
  // The walk goes by record number, not by the area's order. GoTo makes each record current so
  // REC_LOCK locks it, and an entry whose lock is not taken stays selected.
  for (uint32_t n = 1; n <= count; ++n) {
    if (on_record && n == here.value) continue;
    DODU_ASSIGN_OR_RETURN(Record r, list->table().Read(RecNo{n}));
    if (r.deleted()) continue;
    DODU_ASSIGN_OR_RETURN(std::string selec, r.GetTrimmed("SELEC"));
    if (selec != "S") continue;
    DODU_RETURN_IF_ERROR(list->GoTo(RecNo{n}));
    if (!REC_LOCK(ctx, *list, 5).ok()) continue;
    Status st = r.PutText("SELEC", "N");
    if (st.ok()) st = list->WriteCurrent(r);
    list->table().UnlockRecord(RecNo{n});
    DODU_RETURN_IF_ERROR(st);
  }
  // The GoTo calls above moved the area, so its earlier position is restored.
  if (on_record) {
    DODU_RETURN_IF_ERROR(list->GoTo(here));
  } else {
    DODU_RETURN_IF_ERROR(list->Top());
  }

  if (mode == 1) {
    if (list->eof()) {
      DODU_RETURN_IF_ERROR(ADD_REC(ctx, *list, 5));
    } else {
      DODU_RETURN_IF_ERROR(REC_LOCK(ctx, *list, 5));
    }
    const RecNo n = list->recno();
    // Hands back the status it is given after releasing record n, so the early error returns below
    // do not leave the entry locked.
    auto unlock = [&](Status st) {
      list->table().UnlockRecord(n);
      return st;
    };
    Result<Record> r = list->Current();
    if (!r.ok()) return unlock(r.status());
    DODU_RETURN_IF_ERROR(unlock(r->PutText("SELEC", "S")));
    Result<std::string> diretor = r->GetTrimmed("DIRETOR");
    if (!diretor.ok()) return unlock(diretor.status());
    std::string folder;
    // A blank entry takes the installation folder, stored in the list's own form.
    if (diretor->empty()) {
      DODU_RETURN_IF_ERROR(
          unlock(r->PutText("DIRETOR", FolderListName(ctx, ctx.installation_folder))));
      folder = ctx.installation_folder;
    } else {
      Result<std::string> native = FolderFromList(ctx, *diretor);
      if (!native.ok()) return unlock(native.status());
      // A folder the entry names but that is missing is created on confirmation; declining returns
      // kCancelled.
      DODU_RETURN_IF_ERROR(unlock(CRI_NDIR(ctx, *native, kLabelData)));
      folder = *native;
    }
    DODU_RETURN_IF_ERROR(unlock(list->WriteCurrent(*r)));
    list->table().UnlockRecord(n);
    if (Result<std::string> on_disk = platform::ResolveExisting(ctx.env, folder); on_disk.ok()) {
      folder = *on_disk;
    }
    ctx.data_folder = folder;
  }
  // This runs in every mode, with whatever data folder is now current.
  DODU_RETURN_IF_ERROR(MUDADIR(ctx, areas, ctx.data_folder, cpf).status());
  // Failures to store the folder in the settings record do not fail TROCASIM.
  StoreDataFolder(ctx, areas);
  return Status::Ok();
}

}  // namespace dodu::store
