/*
 * Helpers behind the declaration tables, which fall into three groups. The first opens the shared
 * tables of the data folder, exclusively or shared, with a wait while another station holds them.
 * The second covers the terminal's private work copies in the work folder: written from records,
 * rewritten through a temporary file, and opened with or without their index. The third finds a
 * taxpayer's records by CPF and retries locks. Attempts that may fail go through a QuietContext
 * copy of the station's context. Only the final attempt, or the final report, uses the real
 * context.
 */
#include "declaration/internal/tables.h"

#include <algorithm>
#include <functional>

#include "platform/paths.h"
#include "store/catalogue.h"
#include "store/lock_file.h"
#include "store/opener.h"
#include "store/rec_lock.h"
#include "store/rec_lock_wait.h"
#include "store/replace_wait.h"
#include "store/table.h"
#include "store/table_request.h"
#include "store/work_areas.h"
#include "store/workarea_index.h"

namespace dodu::declaration::internal {
namespace {

using store::OpenerContext;
using store::Record;
using store::WorkAreas;

// When both layouts have the same field list, the bytes are reused as they are. Otherwise the
// result starts blank, and each field whose spec is identical in the source gets the source's raw
// bytes. Fields that are missing or changed stay blank.
Record Convert(const Record& from, const std::shared_ptr<const store::RecordLayout>& to) {
  if (from.layout().fields() == to->fields()) return Record(to, from.bytes());
  Record r = Record::Blank(to);
  for (const store::FieldSlot& slot : to->slots()) {
    const store::FieldSlot* src = from.layout().Find(slot.spec.name);
    // A field with the same name but another type or length is left blank rather than
    // reinterpreted.
    if (src == nullptr || !(src->spec == slot.spec)) continue;
    (void)r.PutRaw(slot.spec.name, from.bytes().substr(src->offset, src->spec.length));
  }
  // The blank record has to be given the source's deletion mark explicitly.
  r.set_deleted(from.deleted());
  return r;
}

// A file that is not there counts as success. The path is resolved first, so the removal acts on
// the name actually found on disk.
Status RemoveIfThere(platform::Env& env, const std::string& path) {
  if (Result<std::string> on_disk = platform::ResolveExisting(env, path); on_disk.ok()) {
    return env.Remove(*on_disk);
  }
  return Status::Ok();
}

// Swaps the last four characters of the work copy's path, its ".DBF", for ".CDX": "X.DBF" becomes
// "X.CDX".
std::string IndexPathOfWorkCopy(const OpenerContext& ctx, int n) {
  std::string dbf = WorkCopyPath(ctx, n);
  return dbf.substr(0, dbf.size() - 4) + ".CDX";
}

// How long OpenSharedBriefly waits for a locked table: 10000 ms, that is 10 seconds.
constexpr int kSharedOpenWaitMs = 10000;

}  // namespace

// Pads only below 10: 7 gives "07", while 12 and 123 stay as they are.
std::string Mm(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// The fraction is dropped before the scaled units are divided by the scale, so 12.75 gives 12.
int64_t Whole(const core::Decimal& d) { return d.Truncate(0).units() / core::Decimal::kScale; }

// Only trailing spaces go and leading ones stay: "  AB  " gives "  AB". An empty or all-blank
// string gives "".
std::string Trimmed(std::string_view s) {
  size_t e = s.find_last_not_of(' ');
  return e == std::string_view::npos ? std::string() : std::string(s.substr(0, e + 1));
}

Record ConvertRecord(const Record& from, const std::shared_ptr<const store::RecordLayout>& to) {
  return Convert(from, to);
}

// The tables that have a work copy: 1 to 21 without 13, twenty numbers in all.
const std::vector<int>& WorkCopyTables() {
  static const std::vector<int> k = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10,
                                     11, 12, 14, 15, 16, 17, 18, 19, 20, 21};
  return k;
}

// An unknown table number gives an empty key.
std::string WorkCopyKey(int table_number) {
  const store::TableDef* t = store::FindTable(table_number);
  return t == nullptr ? std::string() : t->work_copy_key;
}

// The table must have a work copy, because the lookup's result is used without a check.
std::string WorkCopyPath(const OpenerContext& ctx, int table_number) {
  return platform::JoinPath(
      ctx.work_folder,
      store::TableFileName(*store::FindWorkCopy(table_number), ctx.names()) + ".DBF");
}

// Any OpenerContext field not copied here keeps its default in the quiet copy, so a new field that
// attempts need must be added to this list.
QuietContext::QuietContext(OpenerContext& base)
    : sink_(base.sink), ctx_(base.env, sink_, base.wait) {
  ctx_.confirm = base.confirm;
  ctx_.paths = base.paths;
  ctx_.terminal = base.terminal;
  ctx_.year = base.year;
  ctx_.installation_folder = base.installation_folder;
  ctx_.data_folder = base.data_folder;
  ctx_.work_folder = base.work_folder;
  ctx_.declaration_option = base.declaration_option;
  ctx_.show_messages = base.show_messages;
}

// The request is built from the real context, but the opening runs through the quiet copy.
// RET_FECHAJAN then gets the real context together with the result. An unknown table number is
// answered with Invalid before anything is opened.
Status OpenDeclarationTable(OpenerContext& ctx, WorkAreas& areas, int table_number,
                            store::WorkAreaId area, bool exclusive) {
  const store::TableDef* def = store::FindTable(table_number);
  if (def == nullptr)
    return Status::Invalid("no declaration table " + std::to_string(table_number));
  const store::OpenRequest req = store::TableRequest(ctx, *def, ctx.data_folder, area, exclusive);
  QuietContext quiet(ctx);
  return store::RET_FECHAJAN(ctx, store::ABREARQ(quiet.ctx(), areas, req));
}

// Returns an empty string for an unknown table number, so callers that pass it as the waited table
// name nothing.
std::string DeclarationTablePath(const OpenerContext& ctx, int table_number) {
  const store::TableDef* def = store::FindTable(table_number);
  if (def == nullptr) return std::string();
  return platform::JoinPath(ctx.data_folder, store::TableFileName(*def, ctx.names()) + ".DBF");
}

// Repeats the opening through the quiet context while the table is locked, for at most
// kSharedOpenWaitMs. waited_table names the table in the wait's report.
Status OpenSharedBriefly(OpenerContext& ctx, const std::function<Status(OpenerContext&)>& open,
                         const std::string& waited_table) {
  QuietContext quiet(ctx);
  const store::WaitRule rule{kSharedOpenWaitMs, false, store::WaitingOtherTerminal()};
  return store::WaitWhileLocked(ctx, rule, [&] { return open(quiet.ctx()); }, waited_table);
}

// Opens table 9 shared in the register area, with the brief wait.
Status OpenRegister(OpenerContext& ctx, WorkAreas& areas) {
  return OpenSharedBriefly(
      ctx,
      [&](OpenerContext& c) { return OpenDeclarationTable(c, areas, 9, store::kRegisterArea, false); },
      DeclarationTablePath(ctx, 9));
}

// Both kinds open the table exclusively. A save uses the save rule for this table and year. A load
// uses the load rule and asks the table-in-use question once ask_after_ms have passed.
Status OpenDeclarationTableWaiting(OpenerContext& ctx, WorkAreas& areas, int table_number,
                                   store::WorkAreaId area, WaitKind kind, int ask_after_ms) {
  auto attempt = [&] { return OpenDeclarationTable(ctx, areas, table_number, area, true); };
  const std::string path = DeclarationTablePath(ctx, table_number);
  if (kind == WaitKind::kSave) {
    store::ExclusiveWaitRule rule = store::SaveWaitRule(table_number, ctx.year, ask_after_ms);
    rule.table_path = path;
    return store::WaitForExclusive(ctx, rule, attempt);
  }
  // The question used to come at the first refusal, so that stations of one
  // folder loading at the same moment gave up at once (a batch run answers no).
  store::ExclusiveWaitRule rule = store::LoadWaitRule();
  // The load rule gets the path, the question and the delay filled in here, after it has been
  // built.
  rule.table_path = path;
  rule.question = store::TableInUseQuestion(table_number, ctx.year);
  rule.ask_after_ms = ask_after_ms;
  return store::WaitForExclusive(ctx, rule, attempt);
}

// Turns on hide_deleted and leaves it on for the caller. The area's current order is used if it
// has one, and order 1 only when none is active. The walk stops at the first record whose trimmed
// CPF differs from the trimmed cpf, so it relies on the order grouping the taxpayer's records
// together.
Result<std::vector<Record>> TaxpayerRecords(store::WorkArea& area, std::string_view cpf) {
  std::vector<Record> out;
  area.hide_deleted = true;
  if (area.active_order() == 0) DODU_RETURN_IF_ERROR(area.SetOrder(1));
  DODU_ASSIGN_OR_RETURN(bool hit, area.Seek(cpf));
  if (!hit) return out;
  const std::string want = Trimmed(cpf);
  while (!area.eof()) {
    DODU_ASSIGN_OR_RETURN(Record r, area.Current());
    DODU_ASSIGN_OR_RETURN(std::string c, r.GetText("CPF"));
    // Both sides are trimmed, so "123 " and "123" count as the same taxpayer.
    if (Trimmed(c) != want) break;
    if (!r.deleted()) out.push_back(std::move(r));
    DODU_RETURN_IF_ERROR(area.Skip(1));
  }
  return out;
}

// Any open area of the copy is closed, and the old file and its index are removed. A fresh
// exclusive table is then filled with the records converted to the copy's layout. Its index is
// built against the table's stamp, so OpenWorkCopyArea can keep that index when it is passed
// index_fresh.
Status WriteWorkCopy(OpenerContext& ctx, WorkAreas& areas, int table_number,
                     const std::vector<Record>& records) {
  const store::TableDef* w = store::FindWorkCopy(table_number);
  if (w == nullptr) return Status::Invalid("no work copy of table " + std::to_string(table_number));
  areas.Close(store::WorkAreaId::OfTable(w->number));
  const std::string path = WorkCopyPath(ctx, table_number);
  DODU_RETURN_IF_ERROR(RemoveIfThere(ctx.env, path));
  DODU_RETURN_IF_ERROR(RemoveIfThere(ctx.env, IndexPathOfWorkCopy(ctx, table_number)));
  // The terminal's own scratch copy of what the shared tables hold durably: no
  // sync. A killed station leaves it whole (the recovery question finds it); its
  // index is rebuilt whenever it is opened otherwise than by the load.
  DODU_ASSIGN_OR_RETURN(
      std::unique_ptr<store::Table> t,
      store::Table::Create(ctx.env, path, w->layout, store::Sharing::kExclusive, /*sync=*/false));
  for (const Record& r : records) {
    DODU_ASSIGN_OR_RETURN(store::RecNo n, t->Append(Convert(r, t->shared_layout())));
    (void)n;
  }
  // The stamp ties the new index to this exact state of the table.
  DODU_ASSIGN_OR_RETURN(store::TableStamp stamp, t->Stamp());
  return store::BuildIndexFile(ctx.env, t->file(), IndexPathOfWorkCopy(ctx, table_number),
                               WorkCopyKey(table_number), stamp, /*sync=*/false)
      .status();
}

// The copy must already exist, or ResolveExisting fails first. The new contents are written and
// synced under a temporary name, then renamed over the old file. The copy is then reopened as an
// indexed area and placed at its top, so a failure before the rename leaves the old copy whole.
Status RewriteWorkCopy(OpenerContext& ctx, WorkAreas& areas, int table_number,
                       const std::vector<Record>& records) {
  const store::TableDef* w = store::FindWorkCopy(table_number);
  if (w == nullptr) return Status::Invalid("no work copy of table " + std::to_string(table_number));
  DODU_ASSIGN_OR_RETURN(std::string path,
                        platform::ResolveExisting(ctx.env, WorkCopyPath(ctx, table_number)));
  const std::string temp = store::Table::TempPathFor(path);
  DODU_RETURN_IF_ERROR(RemoveIfThere(ctx.env, temp));
  {
    DODU_ASSIGN_OR_RETURN(
        std::unique_ptr<store::Table> t,
        store::Table::Create(ctx.env, temp, w->layout, store::Sharing::kExclusive));
    for (const Record& r : records) {
      DODU_ASSIGN_OR_RETURN(store::RecNo n, t->Append(Convert(r, t->shared_layout())));
      (void)n;
    }
    DODU_RETURN_IF_ERROR(t->file().Sync());
  }
  // The open area still holds the old file, so it is closed before the rename replaces that file.
  areas.Close(store::WorkAreaId::OfTable(w->number));
  DODU_RETURN_IF_ERROR(ctx.env.Rename(temp, path));
  (void)RemoveIfThere(ctx.env, store::LockFilePath(temp));
  DODU_RETURN_IF_ERROR(OpenWorkCopyArea(ctx, areas, table_number));
  return areas.Get(store::WorkAreaId::OfTable(w->number))->Top();
}

// Answers NotFound when the copy is missing. Otherwise the copy is opened exclusively with a
// single index key, under an unnamed tag, and that index is rebuilt unless index_fresh is set.
Status OpenWorkCopyArea(OpenerContext& ctx, WorkAreas& areas, int table_number,
                        bool index_fresh) {
  const store::TableDef* w = store::FindWorkCopy(table_number);
  if (w == nullptr) return Status::Invalid("no work copy of table " + std::to_string(table_number));
  areas.Close(store::WorkAreaId::OfTable(w->number));
  const std::string path = WorkCopyPath(ctx, table_number);
  if (!platform::ResolveExisting(ctx.env, path).ok())
    return Status::NotFound(path + ": no work copy");
  // The index is built afresh on every open (the copy is small and private),
  // but for the one WriteWorkCopy has just built.
  if (!index_fresh) DODU_RETURN_IF_ERROR(RemoveIfThere(ctx.env, IndexPathOfWorkCopy(ctx, table_number)));
  // The request is built by hand from the work-copy definition, not from a data-folder table
  // request.
  store::OpenRequest req;
  req.area = store::WorkAreaId::OfTable(w->number);
  req.table = w;
  req.file = path;
  req.exclusive = true;
  req.keys = {{"", WorkCopyKey(table_number)}};
  return store::RET_FECHAJAN(ctx, store::ABREARQ(ctx, areas, req));
}

// Opens the copy with no index, into whatever area the caller names. The alias is the file's base
// name without its four-character ".DBF" ending.
Status OpenWorkCopyPlain(OpenerContext& ctx, WorkAreas& areas, int table_number,
                         store::WorkAreaId area) {
  const store::TableDef* w = store::FindWorkCopy(table_number);
  if (w == nullptr) return Status::Invalid("no work copy of table " + std::to_string(table_number));
  areas.Close(area);
  const std::string path = WorkCopyPath(ctx, table_number);
  Result<std::string> on_disk = platform::ResolveExisting(ctx.env, path);
  if (!on_disk.ok()) return Status::NotFound(path + ": no work copy");
  DODU_ASSIGN_OR_RETURN(std::unique_ptr<store::Table> t,
                        store::Table::Open(ctx.env, *on_disk, store::Sharing::kExclusive));
  // The empty braces place the table with no index keys.
  areas.Place(area, platform::BaseName(path.substr(0, path.size() - 4)), std::move(t), {});
  return Status::Ok();
}

namespace {

// Always makes at least one attempt. Every attempt but the last goes through the quiet context,
// and the last goes through the real one. With attempts = 3, tries 1 and 2 are quiet and try 3 is
// reported. With attempts = 0 or 1, the single try is reported.
Status WithRetries(OpenerContext& ctx, int attempts,
                   const std::function<Status(OpenerContext&)>& f) {
  Status st = Status::Ok();
  QuietContext quiet(ctx);
  for (int i = 1; i <= std::max(attempts, 1); ++i) {
    const bool last = i >= attempts;
    st = f(last ? ctx : quiet.ctx());
    // Retries only on a lock. Success, a cancellation or any other error ends the loop at once.
    if (st.ok() || st.IsCancelled() || !st.IsLocked()) return st;
  }
  return st;
}

}  // namespace

// REC_LOCK on the current record of area, repeated through WithRetries.
Status LockWithRetries(OpenerContext& ctx, store::WorkArea& area, int attempts) {
  return WithRetries(ctx, attempts, [&](OpenerContext& c) { return store::REC_LOCK(c, area, 5); });
}

// PREP_REG for key in area, repeated through WithRetries.
Status PrepRegWithRetries(OpenerContext& ctx, store::WorkArea& area, std::string_view key,
                          int attempts) {
  return WithRetries(ctx, attempts,
                     [&](OpenerContext& c) { return store::PREP_REG(c, area, key); });
}

}  // namespace dodu::declaration::internal
