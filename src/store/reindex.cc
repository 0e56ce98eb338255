// REORG and REINDEXA: index rebuilds through the store's rewrite.
#include "store/reindex.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include "platform/paths.h"
#include "store/catalogue.h"
#include "store/dbf_file.h"
#include "store/folder_list.h"
#include "store/internal/routine_helpers.h"
#include "store/maintenance_messages.h"
#include "store/opener_messages.h"
#include "store/opener.h"
#include "store/workarea_index.h"

namespace dodu::store {
namespace {

using internal::kErrorBox;
using internal::kInfoBox;
using internal::Upper;

// Builds each index afresh for the rewritten table; nothing else is asked of it
// while the table is held exclusively for the pack.
class RebuildHook final : public IndexHook {
 public:
  // The env is held by reference, so the hook must not outlive it; the IndexFile is copied, so its
  // path and expression stay fixed.
  RebuildHook(platform::Env& env, IndexFile file) : env_(env), file_(std::move(file)) {}
  // Appends and changes keep no keys here, because each index is built whole from the rewritten
  // table.
  Status OnAppend(RecNo, std::string_view) override { return Status::Ok(); }
  Status OnChange(RecNo, std::string_view, std::string_view) override { return Status::Ok(); }
  // The index is built under a temporary name beside its real path and stamped for the rewritten
  // table. The returned pair lets the rewrite rename it in; the real file is never written
  // directly.
  Result<ReplacementFile> BuildForRewrite(DbfFile& table, const TableStamp& stamp) override {
    ReplacementFile f{platform::TemporaryNameFor(env_, file_.path), file_.path};
    Result<CdxIndex> built = BuildIndexFile(env_, table, f.temp_path, file_.expression, stamp);
    if (!built.ok()) {
      (void)env_.Remove(f.temp_path);
      return built.status();
    }
    return f;
  }
  // Describes the same build as BuildForRewrite: the same temporary and final names and the
  // catalogue's key expression.
  std::optional<KeyBuild> RewriteKeyBuild() override {
    return KeyBuild{{platform::TemporaryNameFor(env_, file_.path), file_.path}, file_.expression};
  }
  // The hook keeps no open index, so there is nothing to reopen after the rename.
  Status OnReplaced(DbfFile&) override { return Status::Ok(); }

 private:
  platform::Env& env_;
  IndexFile file_;
};

// No deleted record, and every index file there, stamped for the table as it
// is, sound, and holding exactly the keys of its records: a pack would change
// nothing.
Result<bool> IsCurrent(platform::Env& env, Table& table, const std::vector<IndexFile>& indexes) {
  // The table's stamp is read once; every index must agree with it.
  DODU_ASSIGN_OR_RETURN(TableStamp stamp, table.Stamp());
  std::vector<CdxIndex> opened;
  std::vector<KeyExpr> exprs;
  for (const IndexFile& f : indexes) {
    // Each index is opened without writing (false), under the table's index lock. An index that
    // cannot be opened makes the table not current rather than failing, so it gets rebuilt.
    Result<CdxIndex> index = CdxIndex::Open(env, f.path, table.layout().fields(), false, &table.index_lock());
    if (!index.ok()) return false;
    const CdxStamp& s = index->stamp();
    // Any of these fails the test: no stamp, a change cut short, a collation other than national
    // order, an expression other than the catalogue's, a stamp that disagrees with the table's
    // generation and record count, or a tree that fails its check.
    if (!s.present || s.interrupted || !s.national_order || index->expr().text() != f.expression ||
        !IndexAgreesWithTable(stamp, {s.generation, s.record_count}) || !index->Check().ok()) {
      return false;
    }
    // exprs and opened stay parallel to `indexes`: entry k of each refers to the same file.
    exprs.push_back(index->expr());
    opened.push_back(std::move(index).value());
  }
  std::vector<std::vector<CdxEntry>> want(indexes.size());
  // Records are read in runs of 1024. With 2500 records the runs start at 1, 1025 and 2049; the
  // last run holds min(1024, 2500 − 2049 + 1) = 452 records.
  constexpr uint32_t kRun = 1024;
  DbfFile& dbf = table.file();
  const size_t len = dbf.header().record_length;
  for (uint32_t n = 1; n <= dbf.record_count(); n += kRun) {
    const uint32_t count = std::min(kRun, dbf.record_count() - n + 1);
    DODU_ASSIGN_OR_RETURN(std::string run, dbf.ReadRecords(RecNo{n}, count));
    for (uint32_t i = 0; i < count; ++i) {
      // Record i of the run starts i × record_length bytes into the block read.
      const std::string_view image(run.data() + static_cast<size_t>(i) * len, len);
      // Any deleted record ends the test, since a pack would drop it and change the table.
      if (image[0] == '*') return false;
      // Each key is computed from the raw record image and paired with its record number n + i.
      for (size_t k = 0; k < exprs.size(); ++k) want[k].push_back({exprs[k].EvaluateImage(image), n + i});
    }
  }
  // The order is by key bytes, then by record number, so duplicate keys line up the same way on
  // both sides.
  auto by_bytes = [](const CdxEntry& x, const CdxEntry& y) {
    return x.key != y.key ? x.key < y.key : x.recno < y.recno;
  };
  for (size_t k = 0; k < opened.size(); ++k) {
    Result<std::vector<CdxEntry>> have = opened[k].ReadAll();
    // An index whose entries cannot be read counts as not current.
    if (!have.ok()) return false;
    std::sort(have->begin(), have->end(), by_bytes);
    std::sort(want[k].begin(), want[k].end(), by_bytes);
    // Any missing, extra or different entry means the table needs its rebuild.
    if (*have != want[k]) return false;
  }
  return true;
}

// The path is mapped to its form on disk. An error or a missing file both give nullopt, so callers
// treat them as "no table".
std::optional<std::string> Existing(OpenerContext& ctx, const std::string& path) {
  Result<std::string> on_disk = platform::ResolveExisting(ctx.env, path);
  if (on_disk.ok() && ctx.env.Exists(*on_disk)) return *on_disk;
  return std::nullopt;
}

// An unreadable folder counts as having no index file. Otherwise, any plain file ending in ".CDX",
// in any case, counts.
bool HasIndexFile(OpenerContext& ctx, const std::string& folder) {
  Result<std::vector<platform::DirEntry>> list = ctx.env.ListDir(folder);
  if (!list.ok()) return false;
  for (const platform::DirEntry& e : *list) {
    if (!e.is_dir && Upper(e.name).ends_with(".CDX")) return true;
  }
  return false;
}

// The folder's declaration table `def` with its catalogue indexes, rebuilt.
// A missing table is left for the opener to create.
Status RebuildDeclaration(OpenerContext& ctx, const std::string& folder, const TableDef& def,
                          bool only_when_needed) {
  const std::string base = TableFileName(def, ctx.names());
  std::optional<std::string> path = Existing(ctx, platform::JoinPath(folder, base + ".DBF"));
  // A missing table counts as rebuilt; the opener creates it later.
  if (!path) return Status::Ok();
  if (ctx.show_messages) ctx.sink.StatusText(msg::Checking(Upper(base)));
  Status st = RebuildTable(ctx.env, *path, CatalogueIndexFiles(ctx, def, *path), only_when_needed);
  // The status text is cleared whatever the rebuild returned.
  if (ctx.show_messages) ctx.sink.StatusText("");
  return st;
}

// An installation table by base name, packed with its catalogue indexes (none
// for a table the catalogue does not know).
Status RebuildInstallation(OpenerContext& ctx, const std::string& base, bool& existed) {
  std::optional<std::string> path =
      Existing(ctx, platform::JoinPath(ctx.installation_folder, base + ".DBF"));
  // existed is set before the early return, so the caller learns of a missing file as well as of a
  // success.
  existed = path.has_value();
  if (!path) return Status::Ok();
  std::vector<IndexFile> indexes;
  // A table unknown to the catalogue is still packed, but with no index files.
  if (const TableDef* def = FindTableByFileName(base, ctx.names())) {
    indexes = CatalogueIndexFiles(ctx, *def, *path);
  }
  // Installation tables are always packed in full; only_when_needed keeps its default of false.
  return RebuildTable(ctx.env, *path, indexes);
}

}  // namespace

const std::vector<std::string>& InstallationPackList() {
  // Built once, on first use, and handed out by reference.
  static const std::vector<std::string> kList = {
      "AGENDA",   "AUXBENS",  "AUXPAG",   "AUXBANCO", "AUXFON",   "BANCOS",   "CODBENS",
      "CODABENS", "CODEPEN",  "CODDIVI",  "CODNATUR", "CONFIMP",  "CONTAS",   "DEFINE",
      "DESPESA",  "DETALH",   "ECACIDAD", "IDOCIDAD", "FOLHAPG",  "HELPTXT",  "HELPATXT",
      "LISERRO",  "LISNOME",  "OCUPACAO", "PRINTS",   "STATUS",   "TABPAIS",  "TABEMBA",
      "TABMUNI",  "TABLOGR",  "UFIRM"};
  return kList;
}

Result<std::optional<std::string>> OpenDeclarationTerminal(OpenerContext& ctx,
                                                           const std::string& folder) {
  // Declaration 9's file is read as the register that holds the NUSUAT field.
  const TableDef* def = FindTable(9);
  std::optional<std::string> path =
      Existing(ctx, platform::JoinPath(folder, TableFileName(*def, ctx.names()) + ".DBF"));
  if (!path) return std::optional<std::string>();
  // The register is opened without locking (false) and read directly, one record at a time; a read
  // error ends the lookup with that error.
  DODU_ASSIGN_OR_RETURN(std::unique_ptr<DbfFile> reg, DbfFile::Open(ctx.env, *path, false));
  const std::optional<size_t> field = reg->layout().IndexOf("NUSUAT");
  // A register layout without NUSUAT has no open declarations to report.
  if (!field) return std::optional<std::string>();
  const FieldSlot& slot = reg->layout().slots()[*field];
  std::vector<std::string> checked;
  for (uint32_t n = 1; n <= reg->record_count(); ++n) {
    DODU_ASSIGN_OR_RETURN(std::string image, reg->ReadRecord(RecNo{n}));
    // Deleted register entries are passed over.
    if (image[0] == '*') continue;
    // The field is cut straight from the record bytes at the slot's offset and length, and its
    // trailing blanks are trimmed.
    std::string nusuat = image.substr(slot.offset, slot.spec.length);
    while (!nusuat.empty() && nusuat.back() == ' ') nusuat.pop_back();
    // A blank NUSUAT, or this station's own terminal, does not block the folder.
    if (nusuat.empty() || nusuat == ctx.terminal) continue;
    bool seen = false;
    // Each terminal name is checked for a running station only once, however many register records
    // carry it.
    for (const std::string& c : checked) seen = seen || c == nusuat;
    if (seen) continue;
    checked.push_back(nusuat);
    // The first running terminal found is returned, and the rest are not checked.
    if (IsTerminalRunning(ctx, nusuat)) return std::optional<std::string>(nusuat);
  }
  return std::optional<std::string>();
}

Status RebuildTable(platform::Env& env, const std::string& path,
                    const std::vector<IndexFile>& indexes, bool only_when_needed) {
  // The exclusive open fails while any other open holds the table, before anything is read or
  // written.
  DODU_ASSIGN_OR_RETURN(std::unique_ptr<Table> table, Table::Open(env, path, Sharing::kExclusive));
  if (only_when_needed) {
    // An error from the test (a failed stamp or record read) is returned rather than forcing a
    // rebuild.
    DODU_ASSIGN_OR_RETURN(bool current, IsCurrent(env, *table, indexes));
    if (current) return Status::Ok();
  }
  // The hooks are owned by unique_ptr, so their addresses stay fixed while the table holds them as
  // attached.
  std::vector<std::unique_ptr<RebuildHook>> hooks;
  for (const IndexFile& f : indexes) {
    hooks.push_back(std::make_unique<RebuildHook>(env, f));
    table->AttachIndex(*hooks.back());
  }
  Status st = table->Pack();
  // Every hook is detached whatever Pack returned. The hooks are declared after the table and so
  // are destroyed before it; detaching first keeps the table from holding freed hooks.
  for (auto& h : hooks) table->DetachIndex(*h);
  return st;
}

Result<ReorgReport> REORG(OpenerContext& ctx, WorkAreas& areas, const std::string& folder,
                          int mode, const std::set<int>& only) {
  ReorgReport report;
  // A folder without any index file returns with rebuilt still false.
  if (!HasIndexFile(ctx, folder)) return report;
  DODU_ASSIGN_OR_RETURN(std::optional<std::string> open_on, OpenDeclarationTerminal(ctx, folder));
  if (open_on) {
    ctx.sink.Box(kErrorBox, {msg::FolderInUse(ctx.paths.ToShown(folder), *open_on)}, "");
    report.blocked_by = open_on;
    return report;
  }
  // All 21 declaration areas are closed first, since this station's own opens would make each
  // exclusive open fail as locked.
  for (int n = 1; n <= 21; ++n) areas.Close(WorkAreaId::OfTable(n));
  // rebuilt is set before the loop and stays true even when a table then fails.
  report.rebuilt = true;
  for (int n = 1; n <= 21; ++n) {
    if (!only.empty() && only.count(n) == 0) continue;
    const TableDef* def = FindTable(n);
    // Mode 3 rebuilds only the tables that fail the IsCurrent test.
    Status st = RebuildDeclaration(ctx, folder, *def, mode == 3);
    if (st.ok()) continue;
    const std::string base = TableFileName(*def, ctx.names());
    if (st.IsLocked()) {
      report.busy.push_back(base);
      continue;
    }
    // Declaration 9 failing for another reason than a lock is passed over; every other table's
    // failure ends the run with its name and status.
    if (n == 9) continue;
    report.failed = base;
    report.why = st;
    return report;
  }
  // The folder is compared with the installation folder ignoring case.
  if (mode == 4 && platform::EqualsIgnoreCase(folder, ctx.installation_folder)) {
    for (const std::string& base : InstallationPackList()) {
      bool existed = false;
      Status st = RebuildInstallation(ctx, base, existed);
      if (st.ok()) continue;
      // Any failure ends the installation packing, but only a lock is reported (as busy); other
      // errors are dropped.
      if (st.IsLocked()) report.busy.push_back(base);
      break;
    }
  }
  return report;
}

std::vector<std::string> OwnWorkCopyFiles(OpenerContext& ctx) {
  std::vector<std::string> out;
  Result<std::vector<platform::DirEntry>> list = ctx.env.ListDir(ctx.work_folder);
  if (!list.ok()) return out;
  for (const platform::DirEntry& e : *list) {
    if (e.is_dir) continue;
    const std::string name = Upper(e.name);
    // "TMP_" + two digits + terminal + "." ...
    if (name.size() < 9 || name.compare(0, 4, "TMP_") != 0) continue;
    if (!std::isdigit(static_cast<unsigned char>(name[4])) ||
        !std::isdigit(static_cast<unsigned char>(name[5]))) {
      continue;
    }
    // The terminal is matched in upper case right after the two digits.
    if (name.compare(6, ctx.terminal.size(), Upper(ctx.terminal)) != 0) continue;
    // A '.' must follow the terminal at once, so terminal "1" does not take "TMP_0512.DBF"
    // (terminal 12). "TMP_053.DBF" for terminal "3" is kept.
    if (name.size() <= 6 + ctx.terminal.size() || name[6 + ctx.terminal.size()] != '.') continue;
    // The name is kept as listed, in its case on disk, for the removal.
    out.push_back(platform::JoinPath(ctx.work_folder, e.name));
  }
  return out;
}

Result<ReindexReport> REINDEXA(OpenerContext& ctx, WorkAreas& areas, const std::string& cpf) {
  ReindexReport report;
  // When the operator answers no, the report returns with asked false and nothing changed.
  if (!ctx.Confirm(msg::ReindexQuestionCp850())) return report;
  report.asked = true;
  // Messages are turned on for the whole run, so each table being checked is named in the status
  // bar.
  ctx.show_messages = true;
  for (WorkAreaId open : areas.OpenAreas()) {
    if (open != kFolderListArea) areas.Close(open);
  }
  // Removal errors are ignored; a work copy that cannot be removed is left behind.
  for (const std::string& f : OwnWorkCopyFiles(ctx)) (void)ctx.env.Remove(f);

  // The installation folder's own indexed tables; the folder list is ours and
  // open, so it is packed through its open (its orders rebuild with it).
  WorkArea* list = areas.Get(kFolderListArea);
  const std::string list_base = TableFileName(*FindTable(50), ctx.names());
  for (const TableDef& def : AllTables()) {
    // Only installation tables that have keys are rebuilt.
    if (def.folder != Folder::kInstallation || def.keys.empty()) continue;
    const std::string base = TableFileName(def, ctx.names());
    // The folder list is skipped here, because this station's own open of it would make the
    // exclusive open fail.
    if (platform::EqualsIgnoreCase(base, list_base)) continue;
    bool existed = false;
    Status st = RebuildInstallation(ctx, base, existed);
    // Only locked tables are reported; any other failure is dropped.
    if (st.IsLocked()) report.busy.push_back(ctx.paths.ToShown(ctx.installation_folder) + ": " + base);
  }
  std::vector<std::string> folders;
  if (list != nullptr) {
    std::string here;
    // The current folder entry is remembered, so the list can be positioned on it again after the
    // pack and the walk.
    if (Result<Record> r = list->Current(); r.ok()) here = r->GetText("DIRETOR").value_or("");
    // The pack goes through the open area, and its orders are rebuilt with it; a failure is
    // reported under the list's base name.
    Status packed = list->table().Pack();
    if (!packed.ok()) report.busy.push_back(list_base);
    for (Status s = list->Top(); s.ok() && !list->eof(); s = list->Skip()) {
      Result<Record> r = list->Current();
      if (!r.ok()) break;
      // An entry that does not resolve to a folder is skipped.
      Result<std::string> folder = FolderFromList(ctx, r->GetText("DIRETOR").value_or(""));
      if (!folder.ok()) continue;
      // The list keeps folders in upper case; the disk may not.
      Result<std::string> on_disk = platform::ResolveExisting(ctx.env, *folder);
      // Only folders that exist as directories on disk are rebuilt, under their case on disk.
      if (on_disk.ok() && ctx.env.IsDirectory(*on_disk)) folders.push_back(*on_disk);
    }
    (void)list->Top();
    if (!here.empty()) (void)list->Seek(here);
  }

  // The data folder is saved before the REORG runs and put back after them.
  const std::string data_folder = ctx.data_folder;
  for (const std::string& folder : folders) {
    // Mode 4 also packs the installation tables when the folder is the installation folder. A
    // REORG that fails outright is skipped, and its `failed` entry is not reported.
    Result<ReorgReport> r = REORG(ctx, areas, folder, 4);
    if (!r.ok()) continue;
    const std::string shown = ctx.paths.ToShown(folder);
    if (r->blocked_by) report.refused.push_back(shown);
    for (const std::string& b : r->busy) report.busy.push_back(shown + ": " + b);
  }
  ctx.data_folder = data_folder;
  ctx.show_messages = false;
  (void)ABERTURA(ctx, areas, 0);
  (void)MUDADIR(ctx, areas, ctx.data_folder, cpf);
  // The box appears only when some table was skipped as busy; refused folders alone show no box
  // here.
  if (!report.busy.empty()) {
    std::vector<std::string> lines{msg::TablesSkipped()};
    for (const std::string& b : report.busy) lines.push_back(b);
    ctx.sink.Box(kInfoBox, lines, "");
  }
  return report;
}

}  // namespace dodu::store
