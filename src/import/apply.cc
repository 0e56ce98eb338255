#include "import/apply.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>

#include "core/codepage.h"
#include "import/declaration_journal.h"
#include "import/held_tables.h"
#include "import/internal/table_open.h"
#include "import/internal/taxpayer_rows.h"
#include "platform/message_sink.h"
#include "platform/paths.h"
#include "store/catalogue.h"
#include "store/opener.h"
#include "store/opener_messages.h"
#include "store/rec_lock.h"
#include "store/rec_lock_wait.h"
#include "store/replace_wait.h"
#include "store/table_request.h"

namespace dodu::import {
namespace internal {
namespace {

class QuietSink : public platform::MessageSink {
 public:
  void Box(int, const std::vector<std::string>&, const std::string&) override {}
  void Tone(int, int) override {}
  void StatusText(const std::string&) override {}
};

}  // namespace

using store::OpenerContext;
using store::WorkAreas;

// Opens declaration table `number` of the destination in its own area, with
// its index keys, without the opener's box (a refusal is the caller's to tell).
Status OpenQuiet(OpenerContext& ctx, WorkAreas& areas, int number, bool exclusive) {
  const store::TableDef* def = store::FindTable(number);
  if (def == nullptr) return Status::Invalid("no table " + std::to_string(number));
  const store::OpenRequest req =
      store::TableRequest(ctx, *def, ctx.data_folder, store::WorkAreaId::OfTable(number), exclusive);
  QuietSink quiet_sink;
  OpenerContext quiet(ctx.env, quiet_sink, ctx.wait);
  quiet.paths = ctx.paths;
  quiet.terminal = ctx.terminal;
  quiet.year = ctx.year;
  quiet.installation_folder = ctx.installation_folder;
  quiet.data_folder = ctx.data_folder;
  quiet.work_folder = ctx.work_folder;
  Status st = store::ABREARQ(quiet, areas, req);
  if (st.ok() && areas.Get(store::WorkAreaId::OfTable(number)) == nullptr)
    return Status::NotFound(store::TableFileName(*def, ctx.names()));
  return st;
}

namespace {

// The file of table `number` in the data folder, whose waiting mark a wait for
// it holds; empty for a number the catalogue does not know.
std::string WaitedTablePath(const OpenerContext& ctx, int number) {
  const store::TableDef* def = store::FindTable(number);
  if (def == nullptr) return std::string();
  return platform::JoinPath(ctx.data_folder, store::TableFileName(*def, ctx.names()) + ".DBF");
}

}  // namespace

Status OpenExclusiveWaiting(OpenerContext& ctx, WorkAreas& areas, int number) {
  store::ExclusiveWaitRule rule = store::SaveWaitRule(number, ctx.year, kImportAskAfterMs);
  rule.esc_cancels = true;
  rule.table_path = WaitedTablePath(ctx, number);
  return store::WaitForExclusive(ctx, rule, [&] { return OpenQuiet(ctx, areas, number, true); });
}

// A shared open that waits while another station has the table exclusively
// for a moment (a declaration being loaded or saved there). When the wait runs
// out, the operator is asked whether to go on waiting, as a save asks: with
// several stations at work one of them could wait past the limit and fail
// although its turn was coming.
Status OpenSharedWaiting(OpenerContext& ctx, WorkAreas& areas, int number) {
  const store::WaitRule rule{kImportAskAfterMs, true, store::WaitingOtherTerminal()};
  for (;;) {
    Status st = store::WaitWhileLocked(
        ctx, rule, [&] { return OpenQuiet(ctx, areas, number, false); },
        WaitedTablePath(ctx, number));
    if (!st.IsLocked() || !ctx.Confirm(store::TableInUseQuestion(number, ctx.year))) return st;
  }
}

}  // namespace internal

namespace {

using internal::OpenExclusiveWaiting;
using internal::OpenQuiet;
using internal::OpenSharedWaiting;

using store::OpenerContext;
using store::Record;
using store::WorkArea;
using store::WorkAreas;

std::string Trim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Text of a field with the blanks around it removed: numbers are stored
// right-aligned.
Result<std::string> BareText(const Record& r, const std::string& field) {
  DODU_ASSIGN_OR_RETURN(std::string_view raw, r.Raw(field));
  std::string v(raw);
  while (!v.empty() && v.back() == ' ') v.pop_back();
  v.erase(0, std::min(v.find_first_not_of(' '), v.size()));
  return v;
}

// Whether record `r` is of one of `kinds` (TaxpayerPlan::replaced_kinds).
Result<bool> OfAnyKind(const Record& r, const std::vector<Row>& kinds) {
  for (const Row& kind : kinds) {
    bool all = true;
    for (const auto& [field, value] : kind.cells()) {
      DODU_ASSIGN_OR_RETURN(std::string v, BareText(r, field));
      const std::string* want = std::get_if<std::string>(&value);
      if (want == nullptr || v != *want) {
        all = false;
        break;
      }
    }
    if (all) return true;
  }
  return false;
}

// One RecordUpdate on the taxpayer's records `out` of the table in `area`.
Status UpdateOne(WorkArea& area, const std::string& cpf, const TaxpayerPlan::RecordUpdate& u,
                 std::vector<Record>& out, std::vector<std::string>& notes) {
  Record* target = nullptr;
  for (Record& r : out) {
    DODU_ASSIGN_OR_RETURN(std::string v, r.GetTrimmed(u.match_field));
    if (v == u.match_value) {
      target = &r;
      break;
    }
  }
  if (target == nullptr) {
    Record r = area.table().BlankRecord();
    DODU_RETURN_IF_ERROR(r.PutText("CPF", cpf));
    DODU_RETURN_IF_ERROR(r.PutText(u.match_field, u.match_value));
    out.push_back(std::move(r));
    target = &out.back();
  }
  return FillRecord(*target, u.fields, notes);
}

// The current record of a one-record-per-taxpayer table, or nullopt (checked
// against the table's records before nullopt is believed).
Result<std::optional<Record>> FindOne(WorkArea& area, const std::string& cpf) {
  area.hide_deleted = true;
  DODU_RETURN_IF_ERROR(area.SetOrder(1));
  DODU_ASSIGN_OR_RETURN(bool hit, area.Seek(cpf));
  if (!hit) {
    // Not found adds the taxpayer's record: a record its order lost would
    // then have a twin. Checked whole, whatever the table's size.
    DODU_RETURN_IF_ERROR(area.VerifyOrderFor(cpf));
    return std::optional<Record>();
  }
  DODU_ASSIGN_OR_RETURN(Record r, area.Current());
  return std::optional<Record>(std::move(r));
}

// Appends `record` whole, in one write, waiting as ADD_REC waits, and leaves
// it locked and current: a process killed right after leaves no blank record.
Status AppendWhole(OpenerContext& ctx, WorkArea& area, const Record& record, int seconds) {
  store::WaitRule rule{seconds * 1000, true, store::msg::WaitingAppend()};
  store::RecNo added{0};
  DODU_RETURN_IF_ERROR(store::WaitWhileLocked(ctx, rule, [&]() -> Status {
    DODU_ASSIGN_OR_RETURN(added, area.table().Append(record));
    return Status::Ok();
  }));
  return area.GoTo(added);
}

// Everything the apply holds while it writes; released in every case.
struct Held {
  WorkAreas& areas;
  std::vector<int> exclusive;
  std::vector<std::pair<int, store::RecNo>> record_locks;
  explicit Held(WorkAreas& a) : areas(a) {}
  ~Held() {
    for (auto [n, rec] : record_locks) {
      if (WorkArea* a = areas.Get(store::WorkAreaId::OfTable(n))) a->table().UnlockRecord(rec);
    }
    for (int n : exclusive) areas.Close(store::WorkAreaId::OfTable(n));
  }
};

Status SyncArea(WorkArea& area) {
  DODU_RETURN_IF_ERROR(area.table().file().Sync());
  for (size_t i = 0; i < area.order_count(); ++i) DODU_RETURN_IF_ERROR(area.order(i).index().Sync());
  return Status::Ok();
}

// A table a held run reads and writes shared, kept open from one declaration
// to the next (the run lets it go at its commit, or for a waiting station).
Status HaveShared(OpenerContext& ctx, WorkAreas& areas, int number, const HeldTables* run) {
  if (run != nullptr && areas.Get(store::WorkAreaId::OfTable(number)) != nullptr)
    return Status::Ok();
  return OpenSharedWaiting(ctx, areas, number);
}

Result<bool> RecoverTaxpayerLogs(OpenerContext& ctx, WorkAreas& areas, const std::string& cpf,
                                 bool own_run_log);

// The recovery before an import reads or writes taxpayer `cpf`: a held run
// passes its own run log over (it has committed first when `cpf` is in it).
Result<bool> RecoverTaxpayer(OpenerContext& ctx, WorkAreas& areas, const std::string& cpf,
                             const HeldTables* run) {
  return RecoverTaxpayerLogs(ctx, areas, cpf, run != nullptr && run->holds_log());
}

// A failure whose change could not be undone: its log stays and is completed
// by the next start of a station or batch run.
Status WhyKept(const Status& why) {
  return Status(why.code(), why.message() +
                                core::Cp850(" (a gravação será completada no próximo início)"));
}

}  // namespace

Status FillRecord(Record& record, const Row& row, std::vector<std::string>& notes) {
  for (const auto& [name, cell] : row.cells()) {
    const store::FieldSlot* slot = record.layout().Find(name);
    if (slot == nullptr) return Status::Invalid("campo " + name + " inexistente");
    Status st;
    if (const auto* s = std::get_if<std::string>(&cell)) {
      if (slot->spec.type != store::FieldType::kChar)
        return Status::Invalid("campo " + name + " não é texto");
      if (Trim(*s).size() > static_cast<size_t>(slot->spec.length)) {
        notes.push_back(core::Cp850("Campo " + name + " cortado: ") + Trim(*s));
      }
      st = record.PutText(name, *s);
    } else if (const auto* d = std::get_if<core::Decimal>(&cell)) {
      st = record.PutNumber(name, *d);
    } else if (const auto* t = std::get_if<core::Date>(&cell)) {
      st = record.PutDate(name, *t);
    } else {
      st = record.PutLogical(name, std::get<bool>(cell));
    }
    if (!st.ok())
      return Status::Invalid(core::Cp850("valor fora do campo " + name + ": ") + st.message());
  }
  return Status::Ok();
}

Result<Existing> ReadExisting(OpenerContext& ctx, WorkAreas& areas, const std::string& cpf,
                              HeldTables* run) {
  if (run != nullptr) DODU_RETURN_IF_ERROR(run->BeforeTaxpayer(cpf));
  DODU_RETURN_IF_ERROR(RecoverTaxpayer(ctx, areas, cpf, run).status());
  // Waited for as the write waits: another station's import rebuilds the
  // register's indexes when it ends, and a refusal at once failed this file.
  DODU_RETURN_IF_ERROR(HaveShared(ctx, areas, kRegisterTable, run));
  DODU_ASSIGN_OR_RETURN(std::optional<Record> r,
                        FindOne(*areas.Get(store::WorkAreaId::OfTable(kRegisterTable)), cpf));
  Existing e;
  if (!r) return e;
  e.registered = true;
  DODU_ASSIGN_OR_RETURN(core::Decimal st, r->GetNumber("ESTATUS"));
  e.estatus = static_cast<int>(st.ToScaled(0));
  return e;
}

Result<ApplyReport> ApplyPlan(OpenerContext& ctx, WorkAreas& areas, const TaxpayerPlan& plan,
                              HeldTables* run) {
  ApplyReport report;
  if (run != nullptr) DODU_RETURN_IF_ERROR(run->BeforeTaxpayer(plan.cpf));
  DODU_RETURN_IF_ERROR(RecoverTaxpayer(ctx, areas, plan.cpf, run).status());
  Held held(areas);

  // The declaration table is had before the multi-record tables, as a save
  // has it (exclusively, before them): an import holding those and waiting for
  // it, while a save held it and waited for them, waited for each other for
  // good. A run that still holds tables of its earlier declarations lets them
  // go before it waits.
  const bool touches_decl = !plan.declaration_fields.empty();
  if (touches_decl && run != nullptr && run->holds_any() &&
      areas.Get(store::WorkAreaId::OfTable(kDeclarationTable)) == nullptr) {
    Status st = OpenQuiet(ctx, areas, kDeclarationTable, false);
    if (st.IsLocked()) st = run->Commit();
    DODU_RETURN_IF_ERROR(st);
  }
  if (touches_decl) DODU_RETURN_IF_ERROR(HaveShared(ctx, areas, kDeclarationTable, run));

  // The register first: is the taxpayer there, and free?
  DODU_RETURN_IF_ERROR(HaveShared(ctx, areas, kRegisterTable, run));
  WorkArea& reg_area = *areas.Get(store::WorkAreaId::OfTable(kRegisterTable));
  DODU_ASSIGN_OR_RETURN(std::optional<Record> reg, FindOne(reg_area, plan.cpf));
  if (!reg && plan.register_must_exist) {
    if (!plan.missing_message.empty()) return Status::NotFound(plan.missing_message);
    return Status::NotFound(
        core::Cp850("O contribuinte " + Trim(plan.name) + " não foi localizado no cadastro"));
  }
  if (reg) {
    DODU_ASSIGN_OR_RETURN(std::string at, reg->GetTrimmed("NUSUAT"));
    if (!at.empty() && at != ctx.terminal) {
      return Status::Locked(core::Cp850("A declaração de " + Trim(plan.name) +
                                        " está aberta no terminal " + at + ". Nada foi gravado."));
    }
  }

  // Every multi-record table, exclusively, with the taxpayer's old records.
  std::set<int> tables;
  for (const auto& [n, rows] : plan.replace) tables.insert(n);
  for (const auto& [n, rows] : plan.append) tables.insert(n);
  for (const auto& [n, u] : plan.update) tables.insert(n);
  std::map<int, std::vector<Record>> old_records, new_records;
  for (int n : tables) {
    Status st = run != nullptr ? run->Hold(n) : OpenExclusiveWaiting(ctx, areas, n);
    if (!st.ok()) return st.IsCancelled() ? Status::Locked(st.message()) : st;
    if (run == nullptr) held.exclusive.push_back(n);
    WorkArea& area = *areas.Get(store::WorkAreaId::OfTable(n));
    DODU_ASSIGN_OR_RETURN(old_records[n], internal::TaxpayerRecords(area, plan.cpf));
    std::vector<Record>& out = new_records[n];
    if (auto u = plan.update.find(n); u != plan.update.end()) {
      out = old_records[n];
      for (const TaxpayerPlan::RecordUpdate& one : u->second) {
        DODU_RETURN_IF_ERROR(UpdateOne(area, plan.cpf, one, out, report.notes));
      }
      continue;
    }
    if (plan.append.count(n)) out = old_records[n];
    if (plan.append_when_empty.count(n) && !old_records[n].empty()) continue;
    if (auto k = plan.replaced_kinds.find(n); k != plan.replaced_kinds.end()) {
      for (const Record& r : old_records[n]) {
        DODU_ASSIGN_OR_RETURN(bool replaced, OfAnyKind(r, k->second));
        if (!replaced) out.push_back(r);
      }
    }
    auto rows_it = plan.replace.count(n) ? plan.replace.find(n) : plan.append.find(n);
    for (const Row& row : rows_it->second) {
      Record r = area.table().BlankRecord();
      DODU_RETURN_IF_ERROR(FillRecord(r, row, report.notes));
      out.push_back(std::move(r));
    }
  }

  // The declaration record and the register record, prepared and locked.
  std::optional<Record> decl, old_decl;
  bool decl_new = false;
  if (touches_decl) {
    WorkArea& d = *areas.Get(store::WorkAreaId::OfTable(kDeclarationTable));
    DODU_ASSIGN_OR_RETURN(decl, FindOne(d, plan.cpf));
    if (decl) {
      DODU_RETURN_IF_ERROR(store::REC_LOCK(ctx, d, 5));
      held.record_locks.push_back({kDeclarationTable, d.recno()});
      DODU_ASSIGN_OR_RETURN(decl, d.Current());  // as it is now, under the lock
      old_decl = decl;
    } else if (!plan.declaration_only_if_present) {
      decl = d.table().BlankRecord();
      decl_new = true;
      DODU_RETURN_IF_ERROR(decl->PutText("CPF", plan.cpf));
      DODU_RETURN_IF_ERROR(FillRecord(*decl, plan.declaration_new_fields, report.notes));
    }
    if (decl) DODU_RETURN_IF_ERROR(FillRecord(*decl, plan.declaration_fields, report.notes));
  }
  Record reg_record = reg_area.table().BlankRecord();
  std::optional<Record> old_reg;
  if (reg) {
    DODU_RETURN_IF_ERROR(store::REC_LOCK(ctx, reg_area, 5));
    held.record_locks.push_back({kRegisterTable, reg_area.recno()});
    DODU_ASSIGN_OR_RETURN(reg_record, reg_area.Current());
    old_reg = reg_record;
    DODU_ASSIGN_OR_RETURN(std::string at, reg_record.GetTrimmed("NUSUAT"));
    if (!at.empty() && at != ctx.terminal) {
      return Status::Locked(core::Cp850("A declaração de " + Trim(plan.name) +
                                        " está aberta no terminal " + at + ". Nada foi gravado."));
    }
  } else {
    DODU_RETURN_IF_ERROR(reg_record.PutText("CPF", plan.cpf));
    DODU_RETURN_IF_ERROR(FillRecord(reg_record, plan.register_new_fields, report.notes));
  }
  DODU_RETURN_IF_ERROR(FillRecord(reg_record, plan.register_fields, report.notes));
  if (!plan.register_address_fields.empty()) {
    DODU_ASSIGN_OR_RETURN(std::string address, reg_record.GetTrimmed("ENDERECO"));
    if (address.empty()) {
      DODU_RETURN_IF_ERROR(FillRecord(reg_record, plan.register_address_fields, report.notes));
    }
  }

  // The whole new declaration goes to the intent log before the first table
  // is touched: from its sync on, a crash is completed by the next run.
  DeclarationImage image;
  image.cpf = plan.cpf;
  for (int n : tables) {
    JournalTable t{n, false, {}};
    for (const Record& r : new_records[n]) {
      if (!r.deleted()) t.records.push_back(r.bytes());
    }
    image.tables.push_back(std::move(t));
  }
  if (decl) image.tables.push_back({kDeclarationTable, true, {decl->bytes()}});
  image.tables.push_back({kRegisterTable, true, {reg_record.bytes()}});
  JournalHold hold;
  if (run != nullptr) {
    DODU_RETURN_IF_ERROR(run->Log(image));
  } else {
    DODU_ASSIGN_OR_RETURN(hold, WriteHeldJournal(ctx.env, DeclarationJournalPath(ctx.data_folder, plan.cpf),
                                                 {image}));
  }
  // Writing. A failure puts back what was written before it; when that fails
  // too the log stays, and the next run completes the new declaration.
  std::vector<int> written;
  std::vector<std::pair<int, store::RecNo>> appended;
  // A record write that failed may have changed the record and not its
  // indexes: it is put back as well.
  bool decl_written = false, reg_written = false;
  auto replace = run != nullptr ? store::ReplaceTaxpayerRecordsDeferred : store::ReplaceTaxpayerRecords;
  auto undo = [&](Status why) {
    bool restored = true;
    if (run != nullptr) {
      // Only held tables were written: they go back to the run's beginning,
      // and the declarations logged before this one are redone from the log.
      if (Status again = run->Abort(); !again.ok()) {
        return Status(why.code(), why.message() + " (" + again.message() + ")");
      }
      return why;
    }
    for (int n : written) {
      restored &= store::ReplaceTaxpayerRecords(ctx.env, *areas.Get(store::WorkAreaId::OfTable(n)),
                                                plan.cpf, old_records[n])
                      .ok();
    }
    for (auto [n, rec] : appended)
      restored &= areas.Get(store::WorkAreaId::OfTable(n))->table().SetDeleted(rec, true).ok();
    if (decl_written && !decl_new) {
      restored &=
          areas.Get(store::WorkAreaId::OfTable(kDeclarationTable))->WriteCurrent(*old_decl).ok();
    }
    if (reg_written && old_reg) restored &= reg_area.WriteCurrent(*old_reg).ok();
    if (restored && hold.Remove().ok()) return why;
    // The log stays, and the next run gives every table the new declaration.
    hold.Release();
    return WhyKept(why);
  };
  for (int n : tables) {
    // The one that fails too: a failure after its journal went (the folder's
    // sync) leaves it written.
    written.push_back(n);
    Result<store::ReplaceStats> st =
        replace(ctx.env, *areas.Get(store::WorkAreaId::OfTable(n)), plan.cpf, new_records[n]);
    if (!st.ok()) return undo(st.status());
    report.tables[n] = *st;
  }
  if (run != nullptr) {
    // The register and declaration records wait for the log's sync: no
    // rollback journal covers them (held_tables.h).
    report.register_added = !reg;
    run->Touched(kRegisterTable);
    if (decl) run->Touched(kDeclarationTable);
    std::vector<internal::HeldRecord> single;
    if (decl) {
      const WorkArea& d = *areas.Get(store::WorkAreaId::OfTable(kDeclarationTable));
      single.push_back({kDeclarationTable, decl->bytes(), decl_new ? 0 : d.recno().value});
    }
    single.push_back({kRegisterTable, reg_record.bytes(), reg ? reg_area.recno().value : 0});
    if (Status st = run->Finished(plan.cpf, std::move(single)); !st.ok()) {
      report.notes.push_back(core::Cp850("As tabelas não foram gravadas em disco: ") + st.message());
    }
    return report;
  }
  if (decl) {
    WorkArea& d = *areas.Get(store::WorkAreaId::OfTable(kDeclarationTable));
    decl_written = true;
    Status st = decl_new ? AppendWhole(ctx, d, *decl, 5) : d.WriteCurrent(*decl);
    if (!st.ok()) return undo(st);
    if (decl_new) {
      held.record_locks.push_back({kDeclarationTable, d.recno()});
      appended.push_back({kDeclarationTable, d.recno()});
    }
  }
  reg_written = true;
  Status st = reg ? reg_area.WriteCurrent(reg_record)
                  : AppendWhole(ctx, reg_area, reg_record, 5);
  if (!st.ok()) return undo(st);
  if (!reg) {
    held.record_locks.push_back({kRegisterTable, reg_area.recno()});
    report.register_added = true;
  }
  // The register durable before the log goes (the multi-record tables were
  // synced by their replacements).
  for (int n : {kDeclarationTable, kRegisterTable}) {
    WorkArea* a = areas.Get(store::WorkAreaId::OfTable(n));
    if (a == nullptr || (n == kDeclarationTable && !decl)) continue;
    if (Status synced = SyncArea(*a); !synced.ok()) {
      hold.Release();  // the next run writes them again from the log
      return WhyKept(synced);
    }
  }
  (void)hold.Remove();  // the commit; a log left behind is rolled forward harmlessly
  return report;
}

namespace internal {

Status WriteHeldRecord(OpenerContext& ctx, WorkArea& area, const std::string& cpf,
                       const HeldRecord& record) {
  store::Table& table = area.table();
  if (record.at != 0) {
    const store::RecNo at{record.at};
    Result<Record> now = table.Read(at);
    Result<std::string> whose = now.ok() ? now->GetTrimmed("CPF") : Result<std::string>(now.status());
    if (whose.ok() && *whose == cpf && !now->deleted()) {
      DODU_RETURN_IF_ERROR(area.GoTo(at));
      const bool lock = !table.HoldsRecordLock(at) && !table.HoldsTableLock();
      if (lock) DODU_RETURN_IF_ERROR(store::REC_LOCK(ctx, area, 5));
      Status st = area.WriteCurrent(Record(table.shared_layout(), record.bytes));
      if (lock) table.UnlockRecord(at);
      return st;
    }
    // Not where it was found: looked for again.
    return WriteJournalTable(ctx, area, cpf, {record.number, true, {record.bytes}});
  }
  DODU_RETURN_IF_ERROR(AppendWhole(ctx, area, Record(table.shared_layout(), record.bytes), 5));
  table.UnlockRecord(area.recno());
  return Status::Ok();
}

}  // namespace internal

Status WriteJournalTable(OpenerContext& ctx, WorkArea& area, const std::string& cpf,
                         const JournalTable& t) {
  std::string padded = cpf;
  padded.resize(11, ' ');
  store::Table& table = area.table();
  const size_t length = table.BlankRecord().bytes().size();
  std::vector<Record> records;
  for (const std::string& bytes : t.records) {
    if (bytes.size() != length)
      return Status::Corrupt("a record of another layout for " + table.path());
    records.emplace_back(table.shared_layout(), bytes);
  }
  if (!t.at.empty()) {
    if (t.at.size() != records.size())
      return Status::Corrupt("record numbers missing for " + table.path());
    // Under the file lock of a shared table (an exclusive open needs none).
    const bool lock = !table.HoldsTableLock();
    if (lock) DODU_RETURN_IF_ERROR(store::FIL_LOCK(ctx, area, 5));
    Status st;
    for (size_t i = 0; i < records.size() && st.ok(); ++i) {
      const store::RecNo n{t.at[i]};
      Result<Record> now = table.Read(n);
      if (!now.ok()) {
        st = now.status().IsNotFound()
                 ? Status::Corrupt(table.path() + ": record " + std::to_string(n.value) + " is gone")
                 : now.status();
        break;
      }
      // The same record but for its deletion flag: anything else means the
      // table was packed or rewritten since, and the number names another.
      if (now->bytes().substr(1) != t.records[i].substr(1)) {
        st = Status::Corrupt(table.path() + ": record " + std::to_string(n.value) +
                             " is no longer the one the log names");
        break;
      }
      if (now->deleted() != records[i].deleted()) st = table.SetDeleted(n, records[i].deleted());
    }
    if (lock) table.UnlockTable();
    return st;
  }
  if (!t.single) return store::ReplaceTaxpayerRecords(ctx.env, area, padded, records).status();
  if (records.empty()) {
    // The record did not exist (an undo): the one written goes.
    area.hide_deleted = true;
    DODU_RETURN_IF_ERROR(area.SetOrder(1));
    DODU_ASSIGN_OR_RETURN(bool hit, area.Seek(padded));
    if (!hit) return Status::Ok();
    const bool lock = !table.HoldsRecordLock(area.recno()) && !table.HoldsTableLock();
    if (lock) DODU_RETURN_IF_ERROR(store::REC_LOCK(ctx, area, 5));
    Status st = table.SetDeleted(area.recno(), true);
    if (lock) table.UnlockRecord(area.recno());
    return st;
  }
  if (records.size() != 1) return Status::Corrupt("no single record for " + table.path());
  DODU_ASSIGN_OR_RETURN(std::optional<Record> now, FindOne(area, padded));
  if (now) {
    if (now->bytes() == records[0].bytes()) return Status::Ok();
    const bool lock = !table.HoldsRecordLock(area.recno()) && !table.HoldsTableLock();
    if (lock) DODU_RETURN_IF_ERROR(store::REC_LOCK(ctx, area, 5));
    Status st = area.WriteCurrent(records[0]);
    if (lock) table.UnlockRecord(area.recno());
    return st;
  }
  DODU_RETURN_IF_ERROR(AppendWhole(ctx, area, records[0], 5));
  table.UnlockRecord(area.recno());
  return Status::Ok();
}

namespace {

// The tables of `images` had as their writer had them: a multi-record table
// exclusively (the register never: every station keeps it open), the others
// shared. A live writer holds them, so having them means it is gone.
Status HaveTables(OpenerContext& ctx, Held& held, const std::vector<DeclarationImage>& images) {
  std::map<int, bool> tables;  // number -> exclusive
  for (const DeclarationImage& image : images) {
    for (const JournalTable& t : image.tables) {
      tables[t.number] |= !t.single && t.number != kRegisterTable;
    }
  }
  for (const auto& [n, exclusive] : tables) {
    if (held.areas.Get(store::WorkAreaId::OfTable(n)) != nullptr) {
      if (!exclusive) continue;
      held.areas.Close(store::WorkAreaId::OfTable(n));
    }
    DODU_RETURN_IF_ERROR(OpenQuiet(ctx, held.areas, n, exclusive));
    if (exclusive) held.exclusive.push_back(n);
  }
  return Status::Ok();
}

Status SyncTables(WorkAreas& areas, const std::vector<DeclarationImage>& images) {
  std::set<int> tables;
  for (const DeclarationImage& image : images) {
    for (const JournalTable& t : image.tables) tables.insert(t.number);
  }
  for (int n : tables) {
    if (WorkArea* a = areas.Get(store::WorkAreaId::OfTable(n))) DODU_RETURN_IF_ERROR(SyncArea(*a));
  }
  return Status::Ok();
}

}  // namespace

Result<bool> CompleteJournal(OpenerContext& ctx, WorkAreas& areas, const std::string& path,
                             JournalHold* own) {
  JournalHold claimed;
  JournalHold* hold = own;
  if (hold == nullptr) {
    if (!ctx.env.Exists(path)) return false;
    DODU_ASSIGN_OR_RETURN(claimed, ClaimJournal(ctx.env, path));
    if (!claimed.held()) {
      if (!ctx.env.Exists(path)) return false;
      return Status::Locked(core::Cp850("A declaração está sendo gravada em outro terminal; tente de novo. (") +
                            platform::BaseName(path) + ")");
    }
    hold = &claimed;
  }
  DODU_ASSIGN_OR_RETURN(auto images, ReadJournalImages(ctx.env, path));
  if (!images) {
    // Cut short while it was being written: no table was touched yet.
    DODU_RETURN_IF_ERROR(hold->Remove());
    return false;
  }
  auto busy = [&](const Status& st) {
    return Status::Locked(core::Cp850("A declaração do CPF " + images->front().cpf +
                                      " está sendo gravada em outro terminal; tente de novo. (") +
                          st.message() + ")");
  };
  Held held(areas);
  if (Status st = HaveTables(ctx, held, *images); !st.ok()) return st.IsLocked() ? busy(st) : st;
  for (const DeclarationImage& image : *images) {
    for (const JournalTable& t : image.tables) {
      Status st =
          WriteJournalTable(ctx, *areas.Get(store::WorkAreaId::OfTable(t.number)), image.cpf, t);
      if (st.IsCorrupt()) return Status::Corrupt(path + ": " + st.message());
      if (!st.ok()) return st.IsLocked() ? busy(st) : st;
    }
  }
  DODU_RETURN_IF_ERROR(SyncTables(areas, *images));
  DODU_RETURN_IF_ERROR(hold->Remove());
  return true;
}

namespace {

// Completes the run log of a run of imports that died; when its run lives, a
// taxpayer in it is that run's to write (kLocked).
Result<bool> RecoverFromRunLog(OpenerContext& ctx, WorkAreas& areas, const std::string& cpf) {
  const std::string path = RunJournalPath(ctx.data_folder);
  if (!ctx.env.Exists(path)) return false;
  DODU_ASSIGN_OR_RETURN(JournalHold claimed, ClaimJournal(ctx.env, path));
  if (claimed.held()) return CompleteJournal(ctx, areas, path, &claimed);
  DODU_ASSIGN_OR_RETURN(auto images, ReadJournalImages(ctx.env, path));
  if (!images) return false;
  for (const DeclarationImage& image : *images) {
    if (image.cpf == cpf) {
      return Status::Locked(core::Cp850("A declaração do CPF " + cpf +
                                        " está sendo gravada em outro terminal; tente de novo. (") +
                            platform::BaseName(path) + ")");
    }
  }
  return false;
}

Result<bool> RecoverTaxpayerLogs(OpenerContext& ctx, WorkAreas& areas, const std::string& cpf,
                                 bool own_run_log) {
  bool done = false;
  if (!own_run_log) {
    DODU_ASSIGN_OR_RETURN(done, RecoverFromRunLog(ctx, areas, cpf));
  }
  // A change of several declarations names them all in one log.
  const std::string several = SeveralDeclarationsJournalPath(ctx.data_folder);
  if (ctx.env.Exists(several)) {
    DODU_ASSIGN_OR_RETURN(bool d, CompleteJournal(ctx, areas, several));
    done |= d;
  }
  DODU_ASSIGN_OR_RETURN(bool own, CompleteJournal(ctx, areas, DeclarationJournalPath(ctx.data_folder, cpf)));
  return done || own;
}

}  // namespace

Result<bool> RecoverInterruptedImport(OpenerContext& ctx, WorkAreas& areas, const std::string& cpf) {
  return RecoverTaxpayerLogs(ctx, areas, cpf, false);
}

Result<std::vector<std::string>> RecoverInterruptedImports(OpenerContext& ctx, WorkAreas& areas) {
  std::vector<std::string> done;
  if (ctx.data_folder.empty() || !ctx.env.IsDirectory(ctx.data_folder)) return done;
  DODU_ASSIGN_OR_RETURN(std::vector<platform::DirEntry> entries, ctx.env.ListDir(ctx.data_folder));
  Status first;
  for (const platform::DirEntry& e : entries) {
    if (e.is_dir) continue;
    if (IsLeftTemporaryJournal(e.name)) {
      // A log its writer never renamed in: nothing was written under it.
      const std::string path = platform::JoinPath(ctx.data_folder, e.name);
      Result<JournalHold> left = ClaimJournal(ctx.env, path);
      if (left.ok() && left->held()) (void)left->Remove();
      continue;
    }
    if (!IsDeclarationJournalName(e.name)) continue;
    const std::string path = platform::JoinPath(ctx.data_folder, e.name);
    // The CPFs it names, for the message.
    Result<std::optional<std::vector<DeclarationImage>>> images = ReadJournalImages(ctx.env, path);
    Result<bool> r = CompleteJournal(ctx, areas, path);
    if (!r.ok()) {
      // A log whose writer lives is its writer's: passed over in silence.
      Result<JournalHold> live = ClaimJournal(ctx.env, path);
      const bool alive = live.ok() && !live->held() && ctx.env.Exists(path);
      if (!alive && first.ok()) first = r.status();
    } else if (*r && images.ok() && *images) {
      for (const DeclarationImage& image : **images) done.push_back(image.cpf);
    }
  }
  if (!first.ok()) return first;
  return done;
}

}  // namespace dodu::import
