/*
 * Lets one terminal edit a taxpayer's ledger entries (table 13) in a private work copy and then
 * post them into the declaration. BeginLedger marks the register record with this terminal, writes
 * a marker file naming the CPF, and fills the copy from table 13. LedgerEntries, AppendLedgerEntry
 * and TransferLedger then work on that open copy and fail with kNotFound when it is not open.
 * TransferLedger posts the entries into tables 2, 6 and 13 and marks the copy's rows as
 * transferred. EndLedger writes the copy back, clears the register mark, and removes the copy and
 * marker. FinishInterruptedLedger uses the marker to do the same after a station was killed.
 */
#include "declaration/ledger.h"

#include <algorithm>
#include <set>

#include "core/codepage.h"
#include "declaration/internal/tables.h"
#include "import/apply.h"
#include "import/carry_over.h"
#include "import/conversion.h"
#include "platform/paths.h"
#include "store/catalogue.h"
#include "store/folder_list.h"
#include "store/opener.h"
#include "store/rec_lock.h"
#include "store/record_values.h"
#include "store/replace.h"
#include "store/work_areas.h"

namespace dodu::declaration {
namespace {

using core::Decimal;
using store::Record;
using store::WorkArea;

// Catalogue number of the declaration table that holds the ledger entries.
constexpr int kEntryTable = 13;

// Strips trailing blanks only, so CPF comparisons ignore right padding but not leading blanks.
std::string Trim(const std::string& s) { return internal::Trimmed(s); }

// Pads with blanks or cuts to n bytes: "123" becomes "123" followed by 8 blanks. Used for the
// 11-wide register and table keys.
std::string Padded(std::string s, size_t n) {
  s.resize(n, ' ');
  return s;
}

// The name ends with the terminal's name, e.g. terminal "03" gives TMP_1303.DBF and TMP_1303.CPF.
std::string CopyBase(const store::OpenerContext& ctx) { return "TMP_13" + ctx.terminal; }
std::string CopyPath(const store::OpenerContext& ctx) {
  return platform::JoinPath(ctx.work_folder, CopyBase(ctx) + ".DBF");
}
// The marker holds the CPF. While it exists, a ledger session of this terminal has not been
// finished.
std::string MarkerPath(const store::OpenerContext& ctx) {
  return platform::JoinPath(ctx.work_folder, CopyBase(ctx) + ".CPF");
}

// The work copy's catalogue entry: table 13's layout, in the work folder.
const store::TableDef& CopyDef() {
  // Built once. Table 13's layout is taken as is, but with no keys, so the copy is always opened
  // without an index.
  static const store::TableDef def = [] {
    store::TableDef d = *store::FindTable(kEntryTable);
    d.number = kLedgerCopyArea.number();
    d.rule = store::NameRule::kWorkCopy;
    d.folder = store::Folder::kWork;
    d.mode = store::ShareMode::kCaller;
    d.keys = {};
    return d;
  }();
  return def;
}

Status OpenCopy(store::OpenerContext& ctx, store::WorkAreas& areas) {
  store::OpenRequest req;
  req.area = kLedgerCopyArea;
  req.number = kLedgerCopyArea.number();
  req.table = &CopyDef();
  req.file = CopyPath(ctx);
  req.exclusive = true;
  return store::ABREARQ(ctx, areas, req);
}

// Every public operation on the copy goes through this check, so it fails with kNotFound until
// BeginLedger or FinishInterruptedLedger has opened it.
Result<WorkArea*> Copy(store::WorkAreas& areas) {
  WorkArea* a = areas.Get(kLedgerCopyArea);
  if (a == nullptr) return Status::NotFound("the ledger work copy is not open");
  return a;
}

// The reverse of PutEntry, except for CPF, which entries do not carry.
LedgerEntry EntryOf(const Record& r) {
  LedgerEntry e;
  e.account = store::TrimmedOr(r, "CDCONTA");
  e.source = store::TrimmedOr(r, "DESCONTA");
  e.value = store::NumberOr(r, "VALODESP");
  e.item = static_cast<int>(store::WholeOr(r, "NROITEM"));
  e.number = store::TrimmedOr(r, "NROCGCCPF");
  e.transferred = store::LogicalOr(r, "LANCADO");
  e.month_from = static_cast<int>(store::WholeOr(r, "MESINI"));
  e.month_to = static_cast<int>(store::WholeOr(r, "MESFIM"));
  e.dependant_cpf = store::TrimmedOr(r, "CPFDEPEN");
  e.description = store::TrimmedOr(r, "DESCRI");
  return e;
}

// The source is cut to 60 bytes and the description to 50, e.g. a 70-byte source keeps its first
// 60. The caller passes the CPF already padded.
Status PutEntry(Record& r, const std::string& cpf, const LedgerEntry& e) {
  DODU_RETURN_IF_ERROR(r.PutText("CPF", cpf));
  DODU_RETURN_IF_ERROR(r.PutText("CDCONTA", e.account));
  DODU_RETURN_IF_ERROR(r.PutText("DESCONTA", e.source.substr(0, 60)));
  DODU_RETURN_IF_ERROR(r.PutNumber("VALODESP", e.value));
  DODU_RETURN_IF_ERROR(r.PutNumber("NROITEM", Decimal::FromInt(e.item)));
  DODU_RETURN_IF_ERROR(r.PutText("NROCGCCPF", e.number));
  DODU_RETURN_IF_ERROR(r.PutLogical("LANCADO", e.transferred));
  DODU_RETURN_IF_ERROR(r.PutNumber("MESINI", Decimal::FromInt(e.month_from)));
  DODU_RETURN_IF_ERROR(r.PutNumber("MESFIM", Decimal::FromInt(e.month_to)));
  DODU_RETURN_IF_ERROR(r.PutText("CPFDEPEN", e.dependant_cpf));
  return r.PutText("DESCRI", e.description.substr(0, 50));
}

// Writes `nusuat` into the register record of `cpf` under its lock. With
// `only_free`, a mark of a running terminal refuses (kLocked naming it). A
// blank `nusuat` clears only this terminal's mark.
Status MarkRegister(store::OpenerContext& ctx, store::WorkAreas& areas, const std::string& cpf,
                    const std::string& nusuat, bool only_free) {
  DODU_RETURN_IF_ERROR(internal::OpenRegister(ctx, areas));
  WorkArea* reg = areas.Get(store::kRegisterArea);
  Status st = reg->SetOrder(1);
  // Order 1 is searched with the CPF padded to 11. A failed SetOrder is passed on as the seek's
  // error.
  Result<bool> found = st.ok() ? reg->Seek(Padded(cpf, 11)) : Result<bool>(st);
  if (!found.ok() || !*found) {
    areas.Close(store::kRegisterArea);
    // A missing record is kNotFound; a search error keeps its own status.
    return found.ok() ? Status::NotFound("no register record of " + cpf) : found.status();
  }
  // Waits up to 5 seconds for the record lock. When the lock fails, nothing is written and no
  // unlock is attempted.
  st = store::REC_LOCK(ctx, *reg, 5);
  if (st.ok()) {
    Result<Record> r = reg->Current();
    st = r.status();
    if (st.ok()) {
      const std::string at = store::TrimmedOr(*r, "NUSUAT");
      // Callers clear with "  ", which trims to empty. Clearing a mark that belongs to another
      // terminal writes nothing and still returns Ok.
      if (Trim(nusuat).empty() && at != ctx.terminal) {
        // another station's mark: not ours to clear
      } else if (only_free && !at.empty() && at != ctx.terminal &&
                 store::IsTerminalRunning(ctx, at)) {
        st = Status::Locked(core::Cp850("A declaração desse contribuinte está aberta no terminal " +
                                        at + ", em uso."));
      } else if (Trim(nusuat) != at) {
        st = r->PutText("NUSUAT", nusuat);
        if (st.ok()) st = reg->WriteCurrent(*r);
      }
    }
    // Unlocked after every successful lock, even when the write failed, so the register record is
    // never left locked.
    reg->table().UnlockRecord(reg->recno());
  }
  // The register is closed on every path, so no call keeps it open between calls.
  areas.Close(store::kRegisterArea);
  return st;
}

// The register's mark (NUSUAT) of `cpf`, trimmed.
Result<std::string> RegisterMark(store::OpenerContext& ctx, store::WorkAreas& areas,
                                 const std::string& cpf) {
  // A read without a record lock. kNotFound means the register has no record for the CPF.
  DODU_RETURN_IF_ERROR(internal::OpenRegister(ctx, areas));
  WorkArea* reg = areas.Get(store::kRegisterArea);
  Status st = reg->SetOrder(1);
  Result<bool> found = st.ok() ? reg->Seek(Padded(cpf, 11)) : Result<bool>(st);
  Result<std::string> out = Status::NotFound("no register record of " + cpf);
  if (!found.ok()) out = found.status();
  if (found.ok() && *found) {
    Result<Record> r = reg->Current();
    out = r.ok() ? Result<std::string>(store::TrimmedOr(*r, "NUSUAT")) : r.status();
  }
  areas.Close(store::kRegisterArea);
  return out;
}

// The taxpayer's entries of table 13 (held exclusively in its area).
Status OpenEntries(store::OpenerContext& ctx, store::WorkAreas& areas) {
  return internal::OpenDeclarationTable(ctx, areas, kEntryTable,
                                        store::WorkAreaId::OfTable(kEntryTable), true);
}

// The work copy's records to be written back: an entry that table 13 already
// holds as transferred stays transferred (a transfer whose intent log was
// rolled forward after a kill, before the work copy was marked).
Result<std::vector<Record>> WriteBackRecords(WorkArea& copy, WorkArea& entries,
                                             const std::string& cpf) {
  // Item numbers that table 13 already marks as transferred.
  DODU_ASSIGN_OR_RETURN(std::vector<Record> stored, internal::TaxpayerRecords(entries, cpf));
  std::set<int> done;
  for (const Record& r : stored) {
    if (store::LogicalOr(r, "LANCADO")) done.insert(static_cast<int>(store::WholeOr(r, "NROITEM")));
  }
  DODU_ASSIGN_OR_RETURN(std::vector<Record> live, store::LiveRecords(copy.table()));
  std::vector<Record> out;
  for (Record& r : live) {
    // The copy may hold rows of other taxpayers; only this CPF's rows are written back.
    if (store::TrimmedOr(r, "CPF") != Trim(cpf)) continue;
    // E.g. item 4 transferred in table 13 but not in the copy is written back as transferred.
    if (done.count(static_cast<int>(store::WholeOr(r, "NROITEM")))) DODU_RETURN_IF_ERROR(r.PutLogical("LANCADO", true));
    // The copy's bytes are re-wrapped in table 13's layout. CopyDef takes that same layout, so the
    // bytes line up field for field.
    out.emplace_back(entries.table().shared_layout(), r.bytes());
  }
  return out;
}

// Table 13 is held exclusively while this taxpayer's records are replaced, and it is closed again
// whatever the outcome. The copy stays open.
Status WriteBack(store::OpenerContext& ctx, store::WorkAreas& areas, const std::string& cpf) {
  DODU_ASSIGN_OR_RETURN(WorkArea * copy, Copy(areas));
  DODU_RETURN_IF_ERROR(OpenEntries(ctx, areas));
  WorkArea& entries = *areas.Get(store::WorkAreaId::OfTable(kEntryTable));
  Result<std::vector<Record>> records = WriteBackRecords(*copy, entries, cpf);
  Status st = records.status();
  if (st.ok())
    st = store::ReplaceTaxpayerRecords(ctx.env, entries, Padded(cpf, 11), *records).status();
  areas.Close(store::WorkAreaId::OfTable(kEntryTable));
  return st;
}

Status RemoveCopy(store::OpenerContext& ctx, store::WorkAreas& areas) {
  // Closed first because the copy is open exclusively. Files that are already gone are not an
  // error.
  areas.Close(kLedgerCopyArea);
  if (ctx.env.Exists(CopyPath(ctx))) DODU_RETURN_IF_ERROR(ctx.env.Remove(CopyPath(ctx)));
  if (ctx.env.Exists(MarkerPath(ctx))) DODU_RETURN_IF_ERROR(ctx.env.Remove(MarkerPath(ctx)));
  return Status::Ok();
}

// A row the posting created, completed as the program writes a new record:
// every number it does not set 0, every logical false (not blank).
void Complete(std::vector<import::Row>& rows, int table) {
  const store::TableDef* def = store::FindTable(table);
  for (import::Row& r : rows) {
    for (const store::FieldSpec& f : def->layout) {
      if (r.Get(f.name) != nullptr) continue;
      if (f.type == store::FieldType::kNumeric) r.Set(f.name, Decimal());
      if (f.type == store::FieldType::kLogical) r.Set(f.name, false);
    }
  }
}

std::vector<import::Row> RowsOf(const std::vector<Record>& records) {
  std::vector<import::Row> rows;
  for (const Record& r : records) rows.push_back(import::RowFromRecord(r));
  return rows;
}

// The taxpayer's live records of declaration table n, read shared.
Result<std::vector<Record>> StoredRecords(store::OpenerContext& ctx, store::WorkAreas& areas, int n,
                                          const std::string& cpf) {
  // Opened shared and closed again after reading. A missing table is created by
  // OpenDeclarationTable.
  const store::WorkAreaId area = store::WorkAreaId::OfTable(n);
  DODU_RETURN_IF_ERROR(internal::OpenDeclarationTable(ctx, areas, n, area, false));
  Result<std::vector<Record>> out = internal::TaxpayerRecords(*areas.Get(area), Padded(cpf, 11));
  areas.Close(area);
  return out;
}

}  // namespace

Result<std::vector<LedgerAccount>> ReadLedgerAccounts(store::OpenerContext& ctx,
                                                      store::WorkAreas& areas) {
  DODU_RETURN_IF_ERROR(store::ABERTURA(ctx, areas, 62));
  WorkArea* a = areas.Get(store::WorkAreaId::OfTable(62));
  if (a == nullptr) return Status::NotFound("the chart of accounts (table 62) is missing");
  Result<std::vector<Record>> records = store::LiveRecords(a->table());
  // The chart is closed before a read error is reported, so table 62 is never left open.
  areas.Close(store::WorkAreaId::OfTable(62));
  DODU_RETURN_IF_ERROR(records.status());
  std::vector<LedgerAccount> chart;
  for (const Record& r : *records) {
    // Only a trimmed "S" sets an account's flag; any other value clears it.
    auto flag = [&r](const char* f) { return store::TrimmedOr(r, f) == "S"; };
    LedgerAccount acc;
    acc.code = store::TrimmedOr(r, "CDCONTA");
    acc.description = store::TrimmedOr(r, "NMDESCRICA");
    acc.detail = flag("CDSTATUS");
    acc.page = static_cast<int>(store::WholeOr(r, "PAGINA"));
    acc.line = static_cast<int>(store::WholeOr(r, "LINHA"));
    acc.asks_cpf = flag("TEMCPF");
    acc.asks_cnpj = flag("TEMCGC");
    acc.asks_months = flag("LIVROCX");
    acc.asks_source = flag("TEMDESCR");
    acc.asks_note = flag("TEMOBSV");
    chart.push_back(std::move(acc));
  }
  return chart;
}

std::optional<LedgerAccount> FindAccount(const std::vector<LedgerAccount>& chart,
                                         const std::string& code) {
  // Codes in the chart are stored trimmed, so the wanted code is trimmed the same way. The first
  // match wins.
  const std::string wanted = Trim(code);
  for (const LedgerAccount& a : chart) {
    if (a.code == wanted) return a;
  }
  return std::nullopt;
}

Status BeginLedger(store::OpenerContext& ctx, store::WorkAreas& areas, const std::string& cpf) {
  // Refused when another running terminal holds this taxpayer. Nothing else is touched in that
  // case.
  DODU_RETURN_IF_ERROR(MarkRegister(ctx, areas, cpf, ctx.terminal, true));
  // The marker first: from here on a kill is finished by the next selection.
  Status st = platform::WriteFileAtomic(ctx.env, MarkerPath(ctx), Trim(cpf));
  if (st.ok()) st = OpenCopy(ctx, areas);
  // Emptied of whatever an earlier session left before table 13's rows are copied in.
  if (st.ok()) st = (*Copy(areas))->table().Zap();
  if (st.ok()) {
    Result<std::vector<Record>> stored = StoredRecords(ctx, areas, kEntryTable, cpf);
    st = stored.status();
    WorkArea& copy = *areas.Get(kLedgerCopyArea);
    for (size_t i = 0; st.ok() && i < stored->size(); ++i) {
      Record r(copy.table().shared_layout(), (*stored)[i].bytes());
      Result<store::RecNo> n = copy.table().Append(r);
      st = n.status();
    }
  }
  // Undoes the marker and the register mark. The undo steps' own errors are ignored so the first
  // failure is the one returned.
  if (!st.ok()) {
    areas.Close(kLedgerCopyArea);
    (void)ctx.env.Remove(MarkerPath(ctx));
    (void)MarkRegister(ctx, areas, cpf, "  ", false);
  }
  return st;
}

// Returns every live row of the copy, whatever its CPF.
Result<std::vector<LedgerEntry>> LedgerEntries(store::WorkAreas& areas) {
  DODU_ASSIGN_OR_RETURN(WorkArea * copy, Copy(areas));
  DODU_ASSIGN_OR_RETURN(std::vector<Record> live, store::LiveRecords(copy->table()));
  std::vector<LedgerEntry> out;
  for (const Record& r : live) out.push_back(EntryOf(r));
  return out;
}

Status AppendLedgerEntry(store::WorkAreas& areas, const std::string& cpf, LedgerEntry e) {
  DODU_ASSIGN_OR_RETURN(WorkArea * copy, Copy(areas));
  DODU_ASSIGN_OR_RETURN(std::vector<LedgerEntry> all, LedgerEntries(areas));
  // The new item is one past the highest item, e.g. items 1, 2 and 5 give 6; an empty copy gives
  // 1. A new entry always starts untransferred.
  int last = 0;
  for (const LedgerEntry& x : all) last = std::max(last, x.item);
  e.item = last + 1;
  e.transferred = false;
  Record r = copy->table().BlankRecord();
  DODU_RETURN_IF_ERROR(PutEntry(r, Padded(cpf, 11), e));
  return copy->table().Append(r).status();
}

Result<LedgerTransfer> TransferLedger(store::OpenerContext& ctx, store::WorkAreas& areas,
                                      const std::string& cpf, const std::string& name,
                                      const std::vector<LedgerAccount>& chart) {
  const std::string key = Padded(cpf, 11);
  DODU_ASSIGN_OR_RETURN(WorkArea * copy, Copy(areas));
  // An intent log a kill left behind is completed before the rows are read.
  DODU_RETURN_IF_ERROR(import::RecoverInterruptedImport(ctx, areas, key).status());
  // entries[i] is built from copies[i], so both vectors share indexes; the marking below relies on
  // that.
  DODU_ASSIGN_OR_RETURN(std::vector<Record> copies, store::LiveRecords(copy->table()));
  std::vector<LedgerEntry> entries;
  for (const Record& r : copies) entries.push_back(EntryOf(r));

  LedgerBooks books;
  books.cpf = key;
  // Tables 2, 6 and 3 are read shared and each closed again before posting.
  DODU_ASSIGN_OR_RETURN(std::vector<Record> income, StoredRecords(ctx, areas, 2, cpf));
  DODU_ASSIGN_OR_RETURN(std::vector<Record> payments, StoredRecords(ctx, areas, 6, cpf));
  DODU_ASSIGN_OR_RETURN(std::vector<Record> people, StoredRecords(ctx, areas, 3, cpf));
  books.income = RowsOf(income);
  books.payments = RowsOf(payments);
  books.dependants = RowsOf(people);

  LedgerTransfer out;
  out.posting = PostLedgerEntries(
      [&chart](const std::string& code) { return FindAccount(chart, code); }, entries, books);

  import::TaxpayerPlan plan;
  plan.cpf = key;
  plan.name = name;
  // ApplyPlan is told the register record must already exist.
  plan.register_must_exist = true;
  plan.declaration_fields = books.declaration;
  Complete(books.income, import::kIncomeTable);
  Complete(books.payments, import::kPaymentTable);
  plan.replace[import::kIncomeTable] = books.income;
  plan.replace[import::kPaymentTable] = books.payments;
  std::vector<import::Row> marked;
  // Only this taxpayer's rows go into table 13, with the CPF padded to 11 and the transfer flag
  // taken from entries[i].
  for (size_t i = 0; i < copies.size(); ++i) {
    if (store::TrimmedOr(copies[i], "CPF") != Trim(cpf)) continue;
    import::Row r = import::RowFromRecord(copies[i]);
    r.Set("CPF", key).Set("LANCADO", entries[i].transferred);
    marked.push_back(std::move(r));
  }
  plan.replace[kEntryTable] = marked;
  // A failed apply returns here, before any copy row is marked, so the copy still shows the
  // entries as untransferred.
  DODU_ASSIGN_OR_RETURN(import::ApplyReport applied, import::ApplyPlan(ctx, areas, plan));
  out.notes = applied.notes;

  // The work copy follows what table 13 now holds.
  DODU_ASSIGN_OR_RETURN(uint32_t count, copy->table().RefreshCount());
  for (uint32_t i = 1; i <= count; ++i) {
    DODU_ASSIGN_OR_RETURN(Record r, copy->table().Read(store::RecNo{i}));
    if (r.deleted() || store::LogicalOr(r, "LANCADO")) continue;
    DODU_RETURN_IF_ERROR(r.PutLogical("LANCADO", true));
    DODU_RETURN_IF_ERROR(copy->table().Write(store::RecNo{i}, r));
  }
  return out;
}

Status EndLedger(store::OpenerContext& ctx, store::WorkAreas& areas, const std::string& cpf) {
  // A failed write-back stops before the mark is cleared and the marker removed, so
  // LedgerInterrupted still reports the session.
  DODU_RETURN_IF_ERROR(WriteBack(ctx, areas, cpf));
  DODU_RETURN_IF_ERROR(MarkRegister(ctx, areas, cpf, "  ", false));
  return RemoveCopy(ctx, areas);
}

bool LedgerInterrupted(const store::OpenerContext& ctx, const std::string& cpf) {
  // A missing or unreadable marker counts as no interrupted session. CPFs are compared without
  // trailing blanks.
  Result<std::string> named = platform::ReadWholeFile(ctx.env, MarkerPath(ctx));
  return named.ok() && Trim(*named) == Trim(cpf);
}

Status FinishInterruptedLedger(store::OpenerContext& ctx, store::WorkAreas& areas,
                               const std::string& cpf) {
  if (!LedgerInterrupted(ctx, cpf)) return Status::Ok();
  // Only while the mark is still this terminal's: a station that took the
  // taxpayer up since (its operator agreed to) may have changed his entries,
  // which the copy would undo.
  Result<std::string> mark = RegisterMark(ctx, areas, cpf);
  // Without a register record there is no mark to clear, so only the copy and the marker are
  // removed.
  if (!mark.ok() && mark.status().IsNotFound()) return RemoveCopy(ctx, areas);
  DODU_RETURN_IF_ERROR(mark.status());
  // The copy is written back only while the register still carries this terminal's mark. Otherwise
  // it is dropped unwritten.
  if (*mark == ctx.terminal && ctx.env.Exists(CopyPath(ctx))) {
    DODU_RETURN_IF_ERROR(OpenCopy(ctx, areas));
    DODU_RETURN_IF_ERROR(WriteBack(ctx, areas, cpf));
  }
  // Clears only this terminal's mark: another station's mark is left as it is (see MarkRegister).
  DODU_RETURN_IF_ERROR(MarkRegister(ctx, areas, cpf, "  ", false));
  return RemoveCopy(ctx, areas);
}

}  // namespace dodu::declaration
