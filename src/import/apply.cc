#include "import/apply.h"

#include <algorithm>
#include <memory>
#include <set>

#include "core/codepage.h"
#include "import/declaration_journal.h"
#include "platform/message_sink.h"
#include "platform/paths.h"
#include "store/catalogue.h"
#include "store/opener.h"
#include "store/opener_messages.h"
#include "store/rec_lock.h"
#include "store/rec_lock_wait.h"
#include "store/replace_wait.h"
#include "import/held_tables.h"
#include "import/internal/table_open.h"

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
  const std::string base = store::TableFileName(*def, ctx.names());
  store::OpenRequest req;
  req.area = number;
  req.number = number;
  req.table = def;
  req.file = platform::JoinPath(ctx.data_folder, base + ".DBF");
  req.exclusive = exclusive;
  for (const store::IndexDef& k : def->keys) {
    req.keys.push_back(
        {platform::JoinPath(ctx.data_folder, store::IndexFileName(k, base)), k.expression});
  }
  QuietSink quiet_sink;
  OpenerContext quiet(ctx.env, quiet_sink, ctx.wait);
  quiet.paths = ctx.paths;
  quiet.terminal = ctx.terminal;
  quiet.year = ctx.year;
  quiet.installation_folder = ctx.installation_folder;
  quiet.data_folder = ctx.data_folder;
  quiet.work_folder = ctx.work_folder;
  Status st = store::ABREARQ(quiet, areas, req);
  if (st.ok() && areas.Get(number) == nullptr) return Status::NotFound(base);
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
// for a moment (a declaration being loaded or saved there).
Status OpenSharedWaiting(OpenerContext& ctx, WorkAreas& areas, int number) {
  const store::WaitRule rule{kImportAskAfterMs, true, store::WaitingOtherTerminal()};
  return store::WaitWhileLocked(ctx, rule, [&] { return OpenQuiet(ctx, areas, number, false); },
                                WaitedTablePath(ctx, number));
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

// The taxpayer's live records in the area, by its CPF order.
Result<std::vector<Record>> TaxpayerRecords(WorkArea& area, const std::string& cpf) {
  std::vector<Record> out;
  area.hide_deleted = true;
  DODU_RETURN_IF_ERROR(area.SetOrder(1));
  DODU_ASSIGN_OR_RETURN(bool hit, area.Seek(cpf));
  if (!hit) return out;
  while (!area.eof()) {
    DODU_ASSIGN_OR_RETURN(Record r, area.Current());
    DODU_ASSIGN_OR_RETURN(std::string c, r.GetTrimmed("CPF"));
    if (c != cpf) break;
    out.push_back(std::move(r));
    DODU_RETURN_IF_ERROR(area.Skip(1));
  }
  return out;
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

}  // namespace

namespace internal {

Status WriteWholeRecord(OpenerContext& ctx, WorkArea& area, std::optional<store::RecNo> at,
                        const Record& record) {
  if (at) {
    DODU_RETURN_IF_ERROR(area.GoTo(*at));
    return area.WriteCurrent(record);
  }
  DODU_RETURN_IF_ERROR(AppendWhole(ctx, area, record, 5));
  area.table().UnlockRecord(area.recno());
  return Status::Ok();
}

}  // namespace internal

namespace {

// Everything the apply holds while it writes; released in every case.
struct Held {
  WorkAreas& areas;
  std::vector<int> exclusive;
  std::vector<std::pair<int, store::RecNo>> record_locks;
  explicit Held(WorkAreas& a) : areas(a) {}
  ~Held() {
    for (auto [n, rec] : record_locks) {
      if (WorkArea* a = areas.Get(n)) a->table().UnlockRecord(rec);
    }
    for (int n : exclusive) areas.Close(n);
  }
};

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
  DODU_RETURN_IF_ERROR(RecoverInterruptedImport(ctx, areas, cpf).status());
  // A batch run keeps the register open from one declaration to the next.
  if (run == nullptr || areas.Get(kRegisterTable) == nullptr) {
    DODU_RETURN_IF_ERROR(OpenQuiet(ctx, areas, kRegisterTable, false));
  }
  DODU_ASSIGN_OR_RETURN(std::optional<Record> r, FindOne(*areas.Get(kRegisterTable), cpf));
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
  DODU_RETURN_IF_ERROR(RecoverInterruptedImport(ctx, areas, plan.cpf).status());
  Held held(areas);

  // A batch run keeps the shared tables open from one declaration to the next.
  auto open_shared = [&](int number) {
    if (run != nullptr && areas.Get(number) != nullptr) return Status::Ok();
    return OpenSharedWaiting(ctx, areas, number);
  };

  // The register first: is the taxpayer there, and free?
  DODU_RETURN_IF_ERROR(open_shared(kRegisterTable));
  WorkArea& reg_area = *areas.Get(kRegisterTable);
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
    WorkArea& area = *areas.Get(n);
    DODU_ASSIGN_OR_RETURN(old_records[n], TaxpayerRecords(area, plan.cpf));
    std::vector<Record>& out = new_records[n];
    if (auto u = plan.update.find(n); u != plan.update.end()) {
      out = old_records[n];
      Record* target = nullptr;
      for (Record& r : out) {
        DODU_ASSIGN_OR_RETURN(std::string v, r.GetTrimmed(u->second.match_field));
        if (v == u->second.match_value) {
          target = &r;
          break;
        }
      }
      if (target == nullptr) {
        Record r = area.table().BlankRecord();
        DODU_RETURN_IF_ERROR(r.PutText("CPF", plan.cpf));
        DODU_RETURN_IF_ERROR(r.PutText(u->second.match_field, u->second.match_value));
        out.push_back(std::move(r));
        target = &out.back();
      }
      DODU_RETURN_IF_ERROR(FillRecord(*target, u->second.fields, report.notes));
      continue;
    }
    if (plan.append.count(n)) out = old_records[n];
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
  const bool touches_decl = !plan.declaration_fields.empty();
  if (touches_decl) {
    DODU_RETURN_IF_ERROR(open_shared(kDeclarationTable));
    WorkArea& d = *areas.Get(kDeclarationTable);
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
  if (reg) {
    DODU_RETURN_IF_ERROR(store::REC_LOCK(ctx, reg_area, 5));
    held.record_locks.push_back({kRegisterTable, reg_area.recno()});
    DODU_ASSIGN_OR_RETURN(reg_record, reg_area.Current());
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
  const std::string journal = DeclarationJournalPath(ctx.data_folder, plan.cpf);
  // The run's rollback journals of the tables had for this declaration are
  // durable before any of them is written.
  if (run != nullptr) DODU_RETURN_IF_ERROR(run->BeforeWrites());
  // In a batch run the journal is made durable with its group's (held_tables.h).
  if (Status st = WriteDeclarationJournal(ctx.env, journal, image, /*sync=*/run == nullptr); !st.ok()) {
    (void)ctx.env.Remove(journal);
    return st;
  }

  // Writing. A failure puts back what was written before it; when that fails
  // too the log stays, and the next run completes the new declaration.
  std::vector<int> written;
  std::vector<std::pair<int, store::RecNo>> appended;
  bool decl_written = false;
  auto replace = run != nullptr ? store::ReplaceTaxpayerRecordsDeferred : store::ReplaceTaxpayerRecords;
  auto undo = [&](Status why) {
    bool restored = true;
    for (int n : run != nullptr ? std::vector<int>{} : written) {
      restored &= store::ReplaceTaxpayerRecords(ctx.env, *areas.Get(n), plan.cpf, old_records[n]).ok();
    }
    for (auto [n, rec] : appended) restored &= areas.Get(n)->table().SetDeleted(rec, true).ok();
    if (decl_written && !decl_new) {
      restored &= areas.Get(kDeclarationTable)->WriteCurrent(*old_decl).ok();
    }
    if (run != nullptr) {
      // The held tables go back to the run's beginning with this declaration;
      // the run's finished ones are redone from their journals.
      if (restored) {
        if (Status again = run->Abort(journal); !again.ok()) {
          return Status(why.code(), why.message() + " (" + again.message() + ")");
        }
      }
      return why;
    }
    if (restored) (void)ctx.env.Remove(journal);
    return why;
  };
  for (int n : tables) {
    Result<store::ReplaceStats> st = replace(ctx.env, *areas.Get(n), plan.cpf, new_records[n]);
    if (!st.ok()) return undo(st.status());
    report.tables[n] = *st;
    written.push_back(n);
  }
  if (run != nullptr) {
    // The register and declaration records wait, locked, for the group's
    // sync: none of them reaches the disk before the journal that redoes it.
    std::vector<HeldTables::KeptRecord> kept;
    auto locked = [&](int number) -> std::optional<store::RecNo> {
      for (auto [n, rec] : held.record_locks) {
        if (n == number) return rec;
      }
      return std::nullopt;
    };
    if (decl) kept.push_back({kDeclarationTable, decl_new ? std::nullopt : locked(kDeclarationTable), *decl});
    kept.push_back({kRegisterTable, reg ? locked(kRegisterTable) : std::nullopt, reg_record});
    held.record_locks.clear();  // the run lets them go once written
    run->Touched(kRegisterTable);
    if (decl) run->Touched(kDeclarationTable);
    if (!reg) report.register_added = true;
    if (Status st = run->Finished(plan.cpf, journal, std::move(kept)); !st.ok()) {
      report.notes.push_back(core::Cp850("As tabelas não foram gravadas em disco: ") + st.message());
    }
    return report;
  }
  if (decl) {
    WorkArea& d = *areas.Get(kDeclarationTable);
    Status st = decl_new ? AppendWhole(ctx, d, *decl, 5) : d.WriteCurrent(*decl);
    if (!st.ok()) return undo(st);
    if (decl_new) {
      held.record_locks.push_back({kDeclarationTable, d.recno()});
      appended.push_back({kDeclarationTable, d.recno()});
    }
    decl_written = true;
  }
  Status st = reg ? reg_area.WriteCurrent(reg_record)
                  : AppendWhole(ctx, reg_area, reg_record, 5);
  if (!st.ok()) return undo(st);
  if (!reg) {
    held.record_locks.push_back({kRegisterTable, reg_area.recno()});
    report.register_added = true;
  }
  (void)ctx.env.Remove(journal);  // the commit; a log left behind is rolled forward harmlessly
  return report;
}

Result<bool> RecoverInterruptedImport(OpenerContext& ctx, WorkAreas& areas, const std::string& cpf) {
  const std::string path = DeclarationJournalPath(ctx.data_folder, cpf);
  if (!ctx.env.Exists(path)) return false;
  DODU_ASSIGN_OR_RETURN(std::optional<DeclarationImage> image, ReadDeclarationJournal(ctx.env, path));
  if (!image) {
    // Cut short while it was being written: no table was touched yet.
    DODU_RETURN_IF_ERROR(ctx.env.Remove(path));
    return false;
  }
  const std::string padded = [&] {
    std::string p = image->cpf;
    p.resize(11, ' ');
    return p;
  }();
  auto busy = [&](const Status& st) {
    return Status::Locked(core::Cp850("A declaração do CPF " + cpf +
                                      " está sendo gravada em outro terminal; tente de novo. (") +
                          st.message() + ")");
  };
  Held held(areas);
  // Every table had as the import had it: a live import holds them all, so
  // having them means the one that wrote the log is gone.
  for (const JournalTable& t : image->tables) {
    if (areas.Get(t.number) != nullptr && !t.single) areas.Close(t.number);
    Status st = OpenQuiet(ctx, areas, t.number, !t.single);
    if (!st.ok()) return st.IsLocked() ? busy(st) : st;
    if (!t.single) held.exclusive.push_back(t.number);
  }
  for (const JournalTable& t : image->tables) {
    WorkArea& area = *areas.Get(t.number);
    store::Table& table = area.table();
    std::vector<Record> records;
    for (const std::string& bytes : t.records) {
      if (bytes.size() != table.BlankRecord().bytes().size())
        return Status::Corrupt(path + ": a record of another layout for " + table.path());
      records.emplace_back(table.shared_layout(), bytes);
    }
    if (!t.single) {
      DODU_RETURN_IF_ERROR(
          store::ReplaceTaxpayerRecords(ctx.env, area, padded, records).status());
      continue;
    }
    if (records.size() != 1) return Status::Corrupt(path + ": no single record for " + table.path());
    DODU_ASSIGN_OR_RETURN(std::optional<Record> now, FindOne(area, padded));
    if (now) {
      Status st = store::REC_LOCK(ctx, area, 5);
      if (!st.ok()) return st.IsLocked() ? busy(st) : st;
      held.record_locks.push_back({t.number, area.recno()});
      DODU_RETURN_IF_ERROR(area.WriteCurrent(records[0]));
    } else {
      DODU_RETURN_IF_ERROR(AppendWhole(ctx, area, records[0], 5));
      held.record_locks.push_back({t.number, area.recno()});
    }
  }
  DODU_RETURN_IF_ERROR(ctx.env.Remove(path));
  return true;
}

Result<std::vector<std::string>> RecoverInterruptedImports(OpenerContext& ctx, WorkAreas& areas) {
  std::vector<std::string> done;
  if (ctx.data_folder.empty() || !ctx.env.IsDirectory(ctx.data_folder)) return done;
  DODU_ASSIGN_OR_RETURN(std::vector<platform::DirEntry> entries, ctx.env.ListDir(ctx.data_folder));
  Status first;
  for (const platform::DirEntry& e : entries) {
    const std::string cpf = CpfOfDeclarationJournal(e.name);
    if (e.is_dir || cpf.empty()) continue;
    Result<bool> r = RecoverInterruptedImport(ctx, areas, cpf);
    if (!r.ok()) {
      if (first.ok()) first = r.status();
    } else if (*r) {
      done.push_back(cpf);
    }
  }
  if (!first.ok()) return first;
  return done;
}

}  // namespace dodu::import
