/*
 * Loads one taxpayer's declaration into memory for printing, and lists, looks up and marks the
 * register's taxpayers for print runs. Each table is opened in the print-load area through
 * OpenWaiting, which retries while another terminal holds it, and is closed right after its read,
 * so that area holds one table at a time. WithRegister wraps this for the register, table 09.
 * LoadForPrinting declares every variable of tables 09 and 01 blank, applies the run's defaults,
 * then overlays the register record, the table 01 record and one variable map per row of each
 * table in the range. MarkGroup is the only function here that writes.
 */
#include "declaration/print_input.h"

#include <algorithm>
#include <memory>
#include <set>

#include "core/codepage.h"
#include "core/collation.h"
#include "declaration/internal/tables.h"
#include "declaration/record_fields.h"
#include "platform/paths.h"
#include "store/folder_list.h"
#include "store/key_expr.h"
#include "store/lock_file.h"
#include "store/opener.h"
#include "store/rec_lock.h"
#include "store/record_values.h"
#include "store/replace_wait.h"
#include "store/work_areas.h"
#include "tax/annual_totals.h"

namespace dodu::declaration {
namespace {

using internal::Trimmed;
using store::Record;
using store::WorkArea;

// Every field of a record as a variable of its type (memo fields left out).
Status PutRecord(const Record& r, core::VariableMap& vars, bool keep_cpf) {
  // Fields come out as RecordValues gives them, each already typed.
  DODU_ASSIGN_OR_RETURN(FieldValues fields, RecordValues(r));
  for (FieldValue& f : fields) {
    // Keeps the CPF variable already declared from the register when table 01 is overlaid.
    if (keep_cpf && f.name == "CPF" && vars.Has("CPF")) continue;
    vars.Declare(f.name, std::move(f.value));
  }
  return Status::Ok();
}

// The variables of a layout at their empty values.
void DeclareEmpty(const store::Layout& layout, core::VariableMap& vars) {
  for (const store::FieldSpec& f : layout) {
    switch (f.type) {
      // Character fields are filled with spaces to their full length; for example, a length of 11
      // gives 11 spaces, matching what a record read from disk would hold.
      case store::FieldType::kChar: vars.Declare(f.name, core::Value(std::string(f.length, ' '))); break;
      case store::FieldType::kNumeric: vars.Declare(f.name, core::Value(core::Decimal())); break;
      case store::FieldType::kDate: vars.Declare(f.name, core::Value(core::Date())); break;
      case store::FieldType::kLogical: vars.Declare(f.name, core::Value(false)); break;
      case store::FieldType::kMemo: break;
    }
  }
}

// A default is set only when the variable exists and has the same type; otherwise it is silently
// not applied.
void SetIfThere(core::VariableMap& vars, const char* name, core::Value v) {
  if (vars.Has(name) && vars.Type(name) == core::TypeOf(v)) vars.Set(name, std::move(v));
}

// Opens declaration table `table` of `folder` in `area`, waiting while another
// terminal holds it.
Status OpenWaiting(store::OpenerContext& ctx, store::WorkAreas& areas, int table,
                   store::WorkAreaId area, bool exclusive, const PrintLoadOptions& options) {
  const int64_t start = ctx.env.clock().MonotonicMillis();
  // Marked as waiting from the first refusal: a batch import holding the
  // table lets it go after the declaration it is writing.
  std::unique_ptr<store::LockFile> mark;
  // The attempt number feeds the pause between retries, along with the process id.
  for (int attempt = 1;; ++attempt) {
    Status st = internal::OpenDeclarationTable(ctx, areas, table, area, exclusive);
    // Success, or any error other than a lock, returns at once. The status text is cleared only if
    // the waiting message was shown.
    if (!st.IsLocked()) {
      if (attempt > 1) ctx.wait.StatusText("");
      return st;
    }
    // The waiting mark is made once and released when the function returns.
    if (mark == nullptr) mark = store::MarkWaitingFor(ctx.env, internal::DeclarationTablePath(ctx, table));
    ctx.wait.StatusText(store::WaitingOtherTerminal());
    const bool esc = ctx.wait.EscPressed();
    // A negative limit means only Esc ends the wait. A limit of 0 returns the lock status after
    // the first refusal.
    const bool late = options.wait_limit_ms >= 0 &&
                      ctx.env.clock().MonotonicMillis() - start >= options.wait_limit_ms;
    if (esc || late) {
      ctx.wait.StatusText("");
      // Esc gives kCancelled; the time limit gives the lock status itself.
      return esc ? Status::Cancelled() : st;
    }
    ctx.env.clock().SleepFor(
        std::chrono::milliseconds(store::ExclusiveRetryPauseMs(ctx.env.ProcessId(), attempt)));
  }
}

// The rows in the printing order of their table; rows whose key cannot be
// made keep the order they came in.
void SortForPrinting(int table, const store::Layout& layout, std::vector<Record>& records) {
  // If the key cannot be compiled, the records keep their order.
  Result<store::KeyExpr> key = store::KeyExpr::Compile(print::PrintOrderKey(table), layout);
  if (!key.ok()) return;
  std::vector<std::pair<std::string, Record>> keyed;
  keyed.reserve(records.size());
  // Each key image is computed once per record, then the records are moved into the pairs.
  for (Record& r : records) keyed.emplace_back(key->EvaluateImage(r.bytes()), std::move(r));
  // A stable sort keeps rows with equal keys in the order they were read; NationalLess supplies
  // the collation.
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return core::NationalLess(a.first, b.first); });
  records.clear();
  for (auto& [k, r] : keyed) records.push_back(std::move(r));
}

// Runs `read` over the register of `ctx`'s data folder, opened shared in the
// loading area and closed afterwards.
template <typename Fn>
Status WithRegister(store::OpenerContext& ctx, store::WorkAreas& areas,
                    const PrintLoadOptions& options, Fn read) {
  DODU_RETURN_IF_ERROR(OpenWaiting(ctx, areas, 9, store::kPrintLoadArea, false, options));
  WorkArea* reg = areas.Get(store::kPrintLoadArea);
  // Deleted register records are skipped by Seek and Skip.
  reg->hide_deleted = true;
  Status st = read(*reg);
  // The register is closed even when the read fails; the read's status is returned after closing.
  areas.Close(store::kPrintLoadArea);
  return st;
}

Status AssetTotals(print::DeclarationData& d) {
  std::vector<const core::Variables*> assets, debts;
  for (const core::VariableMap& r : d.Rows(4)) assets.push_back(&r);
  for (const core::VariableMap& r : d.Rows(5)) debts.push_back(&r);
  const tax::AssetTotals t = tax::AssetTotalsOf(assets, debts);
  // These totals replace any values of the same names that came from the table 01 record.
  d.vars.Declare("I13_39", core::Value(t.assets_previous));
  d.vars.Declare("I13_40", core::Value(t.assets_current));
  d.vars.Declare("I13_41", core::Value(t.debts_previous));
  d.vars.Declare("I13_42", core::Value(t.debts_current));
  d.vars.Declare("I13_51", core::Value(t.debts_paid));
  d.vars.Declare("JA_CALC", core::Value(false));  // the tax is not calculated
  return Status::Ok();
}

}  // namespace

Result<print::DeclarationData> LoadForPrinting(store::OpenerContext& base, store::WorkAreas& areas,
                                               const print::RunTaxpayer& t,
                                               std::optional<print::TableRange> range,
                                               const PrintLoadOptions& options) {
  // Works on a copy, so changing the folder does not reach the caller's context.
  store::OpenerContext ctx = base;
  if (!t.folder.empty()) ctx.data_folder = t.folder;
  ctx.wait.StatusText("Processando.......");

  print::DeclarationData d;
  DeclareEmpty(store::FindTable(9)->layout, d.vars);
  DeclareEmpty(store::FindTable(1)->layout, d.vars);
  // The defaults apply only where no record supplies the variable; the register and table 01
  // records read next overwrite them.
  SetIfThere(d.vars, "ESTATUS", core::Value(core::Decimal::FromInt(1)));
  SetIfThere(d.vars, "INDALERTA", core::Value(core::Decimal::FromInt(10)));
  SetIfThere(d.vars, "USAPADRAO", core::Value(std::string("S")));
  SetIfThere(d.vars, "BANCO", core::Value(std::string("000")));

  bool found = false;
  DODU_RETURN_IF_ERROR(WithRegister(ctx, areas, options, [&](WorkArea& reg) -> Status {
    DODU_RETURN_IF_ERROR(reg.SetOrder(1));
    DODU_ASSIGN_OR_RETURN(bool hit, reg.Seek(t.cpf));
    if (!hit) return Status::Ok();
    DODU_ASSIGN_OR_RETURN(Record r, reg.Current());
    found = true;
    return PutRecord(r, d.vars, false);
  }));
  if (!found) {
    ctx.wait.StatusText("");
    // The status text is cleared before returning.
    return Status::NotFound("CPF " + t.cpf + " is not in the register of " + ctx.data_folder);
  }

  // Each table is opened for its own read and closed right after, whether or not the read
  // succeeded.
  auto read_table = [&](int n, bool exclusive) -> Result<std::vector<Record>> {
    DODU_RETURN_IF_ERROR(OpenWaiting(ctx, areas, n, store::kPrintLoadArea, exclusive, options));
    Result<std::vector<Record>> rows = internal::TaxpayerRecords(*areas.Get(store::kPrintLoadArea), t.cpf);
    areas.Close(store::kPrintLoadArea);
    return rows;
  };
  // Table 01 alone: its record is the declaration's summary.
  DODU_ASSIGN_OR_RETURN(std::vector<Record> declaration, read_table(1, true));
  // Only the first record is used, and the register's CPF is kept.
  if (!declaration.empty()) DODU_RETURN_IF_ERROR(PutRecord(declaration.front(), d.vars, true));

  // Without a range, only the register and table 01 are loaded.
  if (range) {
    for (int n = range->first; n <= range->last; ++n) {
      if (n == 9) continue;
      DODU_ASSIGN_OR_RETURN(std::vector<Record> rows, read_table(n, false));
      SortForPrinting(n, store::FindTable(n)->layout, rows);
      std::vector<core::VariableMap>& out = d.tables[n];
      for (const Record& r : rows) {
        core::VariableMap row;
        DODU_RETURN_IF_ERROR(PutRecord(r, row, false));
        out.push_back(std::move(row));
      }
    }
    if (print::RecomputesAssetTotals(*range)) DODU_RETURN_IF_ERROR(AssetTotals(d));
  }
  ctx.wait.StatusText("");
  return d;
}

Result<std::vector<print::RunTaxpayer>> RunTaxpayerList(store::OpenerContext& ctx,
                                                        store::WorkAreas& areas, print::Whom whom,
                                                        bool by_name, int queimp, int questat) {
  std::vector<std::string> folders;
  if (whom == print::Whom::kAllFolders) {
    bool opened = false;
    // The folder list is opened only if it is not already open, and closed only when this call
    // opened it.
    if (areas.Get(store::kFolderListArea) == nullptr) {
      DODU_RETURN_IF_ERROR(store::ABERTURA(ctx, areas, store::kFolderListArea.number()));
      opened = true;
    }
    WorkArea* list = areas.Get(store::kFolderListArea);
    const std::string register_file = store::TableFileName(*store::FindTable(9), ctx.names()) + ".DBF";
    std::set<std::string> seen;
    Status st = list->Top();
    // The loop stops at the first error; that status is returned after the list is closed.
    for (; st.ok() && !list->eof(); st = list->Skip()) {
      Result<Record> entry = list->Current();
      if (!entry.ok()) {
        st = entry.status();
        break;
      }
      // A folder is passed over when its name does not resolve, is blank, is not on disk, or holds
      // no register file.
      Result<std::string> folder = store::FolderFromList(ctx, store::TextOr(*entry, "DIRETOR"));
      if (!folder.ok() || internal::Trimmed(*folder).empty()) continue;
      Result<std::string> on_disk = platform::ResolveExisting(ctx.env, *folder);
      if (!on_disk.ok()) continue;
      if (!platform::ResolveExisting(ctx.env, platform::JoinPath(*on_disk, register_file)).ok()) {
        continue;
      }
      // Duplicates are removed by resolved path, so two list entries naming the same folder give
      // one pass.
      if (seen.insert(*on_disk).second) folders.push_back(*on_disk);
    }
    if (opened) areas.Close(store::kFolderListArea);
    DODU_RETURN_IF_ERROR(st);
  } else {
    folders.push_back(ctx.data_folder);
  }

  std::vector<print::RunTaxpayer> out;
  for (const std::string& folder : folders) {
    store::OpenerContext c = ctx;
    c.data_folder = folder;
    // Empty options mean the register is waited for without a time limit.
    DODU_RETURN_IF_ERROR(WithRegister(c, areas, {}, [&](WorkArea& reg) -> Status {
      DODU_RETURN_IF_ERROR(reg.SetOrder(by_name ? 2 : 1));
      for (Status st = reg.Top(); !reg.eof(); st = reg.Skip()) {
        DODU_RETURN_IF_ERROR(st);
        DODU_ASSIGN_OR_RETURN(Record r, reg.Current());
        const std::string impre = store::TrimmedOr(r, "IMPRE");
        // Truncated: an ESTATUS of 2.9 counts as 2.
        const int estatus = static_cast<int>(
            store::NumberOr(r, "ESTATUS").ToScaled(0, core::Rounding::kTruncate));
        if (!print::TakesPart(whom, queimp, questat, impre, estatus)) continue;
        // The folder is filled in only across folders; an empty folder makes LoadForPrinting use
        // the context's data folder.
        out.push_back({store::TextOr(r, "CPF"), store::TextOr(r, "NOMECONTR"),
                       whom == print::Whom::kAllFolders ? folder : "", estatus});
      }
      return Status::Ok();
    }));
  }
  return out;
}

// Returns the entries in the order of cpfs; a CPF given twice is listed twice.
Result<std::vector<print::RunTaxpayer>> TaxpayersByCpf(store::OpenerContext& ctx,
                                                       store::WorkAreas& areas,
                                                       const std::vector<std::string>& cpfs) {
  std::vector<print::RunTaxpayer> out;
  DODU_RETURN_IF_ERROR(WithRegister(ctx, areas, {}, [&](WorkArea& reg) -> Status {
    DODU_RETURN_IF_ERROR(reg.SetOrder(1));
    for (const std::string& cpf : cpfs) {
      // Order 1 is the one Seek uses with a CPF here.
      DODU_ASSIGN_OR_RETURN(bool hit, reg.Seek(cpf));
      if (!hit) continue;
      DODU_ASSIGN_OR_RETURN(Record r, reg.Current());
      out.push_back({store::TextOr(r, "CPF"), store::TextOr(r, "NOMECONTR"), ""});
    }
    return Status::Ok();
  }));
  return out;
}

// Returns the taxpayers RunTaxpayerList accepts for kMarked with choices 1 and 1, in CPF order,
// trimmed.
Result<std::vector<std::string>> MarkedCpfs(store::OpenerContext& ctx, store::WorkAreas& areas) {
  DODU_ASSIGN_OR_RETURN(std::vector<print::RunTaxpayer> marked,
                        RunTaxpayerList(ctx, areas, print::Whom::kMarked, false, 1, 1));
  std::vector<std::string> out;
  for (const print::RunTaxpayer& t : marked) out.push_back(internal::Trimmed(t.cpf));
  return out;
}

Result<int> MarkGroup(store::OpenerContext& ctx, store::WorkAreas& areas,
                      const std::vector<std::string>& cpfs) {
  // Compared with the register's trimmed CPF, so padded entries in cpfs never match.
  const std::set<std::string> group(cpfs.begin(), cpfs.end());
  int marked = 0;
  DODU_RETURN_IF_ERROR(WithRegister(ctx, areas, {}, [&](WorkArea& reg) -> Status {
    DODU_RETURN_IF_ERROR(reg.SetOrder(1));
    for (Status st = reg.Top(); !reg.eof(); st = reg.Skip()) {
      DODU_RETURN_IF_ERROR(st);
      DODU_ASSIGN_OR_RETURN(Record r, reg.Current());
      const bool in_group = group.count(store::TrimmedOr(r, "CPF")) > 0;
      const std::string want = in_group ? "S" : " ";
      // Counts every group member found, including those that were already marked.
      if (in_group) ++marked;
      // Records that already hold the wanted mark are neither locked nor written.
      if (store::TextOr(r, "IMPRE") == want) continue;
      DODU_RETURN_IF_ERROR(store::REC_LOCK(ctx, reg, 5));
      const store::RecNo n = reg.recno();
      // Runs inside a lambda so the record is unlocked whether the read or the write succeeds or
      // fails.
      Status w = [&]() -> Status {
        // Read again under the lock: another station may have written it meanwhile.
        DODU_ASSIGN_OR_RETURN(Record locked, reg.Current());
        DODU_RETURN_IF_ERROR(locked.PutText("IMPRE", want));
        return reg.WriteCurrent(locked);
      }();
      reg.table().UnlockRecord(n);
      DODU_RETURN_IF_ERROR(w);
    }
    return Status::Ok();
  }));
  return marked;
}

}  // namespace dodu::declaration
