/*
 * Replaces every record of one taxpayer (one CPF) in a table held exclusively with a given set of
 * records. PlanFor finds the taxpayer's slots through an order keyed on CPF and pairs them in
 * record order with the new records, which yields rewrites, deletes of leftover live slots and
 * appends of extra records. Replace first saves in a journal the file bytes the plan will
 * overwrite, applies the plan, syncs the table and its orders, then removes the journal; a failure
 * rolls the table back from that journal. In a deferred run, BeginDeferredReplacements writes one
 * journal, each deferred replacement adds its overwritten slots to it and writes without syncing,
 * and a commit syncs and removes the journals. PrepareReplacement and ApplyPreparedReplacement
 * split the journal write from the unsynced writes and leave the syncing to their caller.
 */
#include "store/replace.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include "platform/env_extensions.h"
#include "platform/paths.h"
#include "store/journal.h"

namespace dodu::store {
namespace {

// The CPF key is compared as 11 characters; a shorter CPF is blank padded and a longer one is cut
// to this length.
constexpr size_t kCpfLength = 11;
// The block at the very start of the file is always journaled, so a rollback restores it along
// with the records.
constexpr uint64_t kHeaderBlock = 32;

// The first order whose key starts with the CPF field: "CPF", "CPF+...".
OrderIndex* CpfOrder(WorkArea& area) {
  // Takes the first order whose expression begins with "CPF" in any case followed by the end, a
  // '+' or a blank; "CPFX" does not match.
  for (size_t i = 0; i < area.order_count(); ++i) {
    const std::string& text = area.order(i).expr().text();
    if (text.size() >= 3 && platform::EqualsIgnoreCase(text.substr(0, 3), "CPF") &&
        (text.size() == 3 || text[3] == '+' || text[3] == ' '))
      return &area.order(i);
  }
  return nullptr;
}

// "12345" becomes "12345" followed by six blanks, so that it compares byte for byte with the raw
// field and with the key prefix.
std::string PaddedCpf(std::string_view cpf) {
  std::string s(cpf.substr(0, kCpfLength));
  s.resize(kCpfLength, ' ');
  return s;
}

struct Slot {
  RecNo recno;
  std::string bytes;  // as on file before the replacement
};

// The taxpayer's records (deleted ones too: their slots are reused first-come
// with the rest), in record order.
Result<std::vector<Slot>> TaxpayerSlots(Table& table, OrderIndex& order, const std::string& cpf) {
  // Collects every index entry whose key starts with the padded CPF, beginning at the seek; a
  // failed seek leaves the list empty.
  std::vector<uint32_t> recnos;
  CdxIndex::Cursor c = order.index().NewCursor();
  DODU_ASSIGN_OR_RETURN(bool found, c.Seek(cpf));
  while (found && c.valid() && c.key().compare(0, kCpfLength, cpf) == 0) {
    recnos.push_back(c.recno());
    DODU_RETURN_IF_ERROR(c.Next());
  }
  // The cursor yields key order, which may differ from record order; slots are paired with the new
  // records in record number order.
  std::sort(recnos.begin(), recnos.end());
  std::vector<Slot> slots;
  for (uint32_t n : recnos) {
    DODU_ASSIGN_OR_RETURN(Record r, table.Read(RecNo{n}));
    // The index is the table's own; a record whose CPF disagrees with its key
    // means the index is wrong, and writing over it would hit another taxpayer.
    DODU_ASSIGN_OR_RETURN(std::string_view raw, r.Raw("CPF"));
    if (raw != cpf)
      return Status::Corrupt(table.path() + ": record " + std::to_string(n) +
                             " is not the taxpayer's its index says (rebuild the index)");
    // The bytes as they are on file are kept for two uses: PlanFor compares them with the wanted
    // bytes, and BuildJournal saves them.
    slots.push_back({RecNo{n}, r.bytes()});
  }
  return slots;
}

// The table file is synced first, then each order's index; the first failure stops the sync and is
// returned.
Status SyncTableAndOrders(Table& table, WorkArea& area) {
  DODU_RETURN_IF_ERROR(table.file().Sync());
  for (size_t i = 0; i < area.order_count(); ++i) DODU_RETURN_IF_ERROR(area.order(i).index().Sync());
  return Status::Ok();
}

using Plan = ReplacementPlan;

// Gathers everything a rollback needs to put the table back as it is now: generation, change word,
// record count and length, the file size, and the old bytes of each range the plan overwrites.
Result<Journal> BuildJournal(platform::Env& env, Table& table, WorkArea& area,
                             const std::vector<Slot>& slots, const Plan& plan,
                             bool keep_tail = false) {
  Journal j;
  DbfFile& dbf = table.file();
  j.generation = dbf.generation();
  {
    // The lock file is opened only to read the change word, and the scope closes it again right
    // away.
    DODU_ASSIGN_OR_RETURN(std::unique_ptr<LockFile> lock, LockFile::Open(env, table.path()));
    DODU_ASSIGN_OR_RETURN(j.change_word, lock->ReadChangeWord());
  }
  j.record_count = dbf.record_count();
  j.record_length = dbf.header().record_length;
  // A separate raw read handle copies the bytes exactly as they are on disk, including the header
  // block and the tail past the records.
  DODU_ASSIGN_OR_RETURN(std::unique_ptr<platform::File> raw,
                        env.Open(table.path(), platform::OpenMode::kRead));
  DODU_ASSIGN_OR_RETURN(j.file_size, raw->Size());
  // A read that ends early at the end of the file keeps only the bytes it got, so the journal
  // never restores bytes that were never there.
  auto read_range = [&](uint64_t offset, uint64_t length) -> Status {
    std::string bytes(length, '\0');
    DODU_ASSIGN_OR_RETURN(size_t got, raw->ReadAt(offset, {reinterpret_cast<std::byte*>(bytes.data()),
                                                           bytes.size()}));
    bytes.resize(got);
    j.ranges.push_back({offset, std::move(bytes)});
    return Status::Ok();
  };
  DODU_RETURN_IF_ERROR(read_range(0, kHeaderBlock));
  const uint64_t base = dbf.header().header_length;
  const uint64_t len = j.record_length;
  // Every write and delete of the plan takes its record number from these slots in PlanFor, so
  // each lookup finds its slot.
  auto slot_bytes = [&](RecNo n) -> const std::string& {
    return std::find_if(slots.begin(), slots.end(), [&](const Slot& s) { return s.recno == n; })->bytes;
  };
  // With a header length of 322 and records of 100 bytes, record 3 starts at 322 + 2 × 100 = 522.
  for (const auto& [n, bytes] : plan.writes) j.ranges.push_back({base + (n.value - 1) * len, slot_bytes(n)});
  for (RecNo n : plan.deletes) j.ranges.push_back({base + (n.value - 1) * len, slot_bytes(n)});
  const uint64_t data_end = base + uint64_t{j.record_count} * len;
  // Appends write from the end of the records onward. Whatever follows that point is saved only
  // when there are appends, or when keep_tail is set for a run that may append later.
  if ((keep_tail || !plan.appends.empty()) && j.file_size > data_end)
    DODU_RETURN_IF_ERROR(read_range(data_end, j.file_size - data_end));
  // The name and expression of each order are recorded with the journal, so the indexes to set
  // right are known.
  for (size_t i = 0; i < area.order_count(); ++i) {
    OrderIndex& o = area.order(i);
    j.indexes.push_back({platform::BaseName(o.path()), o.expr().text()});
  }
  return j;
}

// Inside a deferred run: the old bytes of the slots `plan` overwrites that the
// table had when the run began are added to the run's journal (synced) before
// the first of them is written. A slot already in the journal keeps the bytes
// it had then; one added during the run is cut off by the rollback anyway.
Status JournalOverwrites(platform::Env& env, Table& table, const std::vector<Slot>& slots,
                         const Plan& plan) {
  // Only overwrites need saving: appended records lie past the record count that the run's journal
  // holds, and a rollback cuts them off.
  if (plan.writes.empty() && plan.deletes.empty()) return Status::Ok();
  DODU_ASSIGN_OR_RETURN(std::optional<Journal> journal, ReadJournal(env, table.path()));
  if (!journal) return Status::Invalid(table.path() + ": no deferred run was begun");
  const uint64_t base = table.file().header().header_length;
  const uint64_t len = journal->record_length;
  std::set<uint64_t> held;
  for (const JournalRange& r : journal->ranges) held.insert(r.offset);
  bool added = false;
  auto add = [&](RecNo n) {
    // A record number beyond the journal's count was appended during the run, so no old bytes of
    // it are journaled.
    if (n.value > journal->record_count) return;
    const uint64_t offset = base + (n.value - 1) * len;
    // An offset the journal already holds keeps the bytes it had when the run began; a later
    // replacement of the same slot must not overwrite them.
    if (!held.insert(offset).second) return;
    auto slot = std::find_if(slots.begin(), slots.end(), [&](const Slot& s) { return s.recno == n; });
    journal->ranges.push_back({offset, slot->bytes});
    added = true;
  };
  for (const auto& w : plan.writes) add(w.first);
  for (RecNo n : plan.deletes) add(n);
  // The journal file is rewritten only when a range was added, so a run of unchanged slots adds no
  // write.
  if (!added) return Status::Ok();
  return WriteJournal(env, table.path(), *journal);
}

Status Apply(Table& table, WorkArea& area, const Plan& plan, bool sync = true) {
  // Rewrites go first, then deletion marks on leftover slots, then appends. Appends come last so
  // that they follow the existing records.
  for (const auto& [n, bytes] : plan.writes)
    DODU_RETURN_IF_ERROR(table.Write(n, Record(table.shared_layout(), bytes)));
  for (RecNo n : plan.deletes) DODU_RETURN_IF_ERROR(table.SetDeleted(n, true));
  for (const std::string& bytes : plan.appends) {
    DODU_ASSIGN_OR_RETURN(RecNo n, table.Append(Record(table.shared_layout(), bytes)));
    (void)n;
  }
  // Deferred and prepared callers pass false and sync later, at commit.
  if (!sync) return Status::Ok();
  return SyncTableAndOrders(table, area);
}

}  // namespace

Result<bool> RecoverReplacement(platform::Env& env, WorkArea& area) {
  Table& table = area.table();
  // The rollback rewrites the table's files in place, which is only done while no other open can
  // see them.
  if (table.sharing() != Sharing::kExclusive)
    return Status::Invalid(table.path() + ": a replacement is undone only with the table held exclusively");
  DODU_ASSIGN_OR_RETURN(bool recovered, RollBackInterruptedReplacement(env, table.path()));
  // The rollback rewrote the files under the open table: the change word it
  // left makes the table and every order reopen them.
  if (recovered) DODU_RETURN_IF_ERROR(table.LockTable());
  return recovered;
}

namespace {

// What a replacement will do, planned with the table as it is (an interrupted
// earlier replacement rolled back first unless `deferred`).
struct Planned {
  Plan plan;
  std::vector<Slot> slots;
  ReplaceStats stats;
};

Result<Planned> PlanFor(platform::Env& env, WorkArea& area, std::string_view cpf_text,
                        const std::vector<Record>& records, bool deferred) {
  Table& table = area.table();
  const std::string& path = table.path();
  // A read-only open is refused as well, because the plan ends in writes.
  if (table.sharing() != Sharing::kExclusive || table.read_only())
    return Status::Invalid(path + ": records are replaced only with the table held exclusively");
  for (const FieldSpec& f : table.layout().fields()) {
    // Tables with memo fields are refused, since only the fixed-length record bytes are journaled
    // and restored.
    if (f.type == FieldType::kMemo) return Status::Invalid(path + ": a table with memo fields");
  }
  OrderIndex* order = CpfOrder(area);
  if (order == nullptr) return Status::Invalid(path + ": no order on the CPF");
  const std::string cpf = PaddedCpf(cpf_text);

  std::vector<std::string> wanted;
  for (const Record& r : records) {
    // Deleted input records are dropped; only live ones become wanted bytes.
    if (r.deleted()) continue;
    // The input must have the table's exact field list and carry the same padded CPF, so no record
    // of another taxpayer is written into these slots.
    if (r.layout().fields() != table.layout().fields())
      return Status::Invalid(path + ": a record of another layout");
    DODU_ASSIGN_OR_RETURN(std::string_view raw, r.Raw("CPF"));
    if (raw != cpf) return Status::Invalid(path + ": a record of another taxpayer (" + std::string(raw) + ")");
    wanted.push_back(r.bytes());
  }

  Planned out;
  ReplaceStats& stats = out.stats;
  // Inside a deferred run the journal there is the run's own.
  if (!deferred) {
    // Outside a run, an earlier interrupted replacement is rolled back before planning, so the
    // slots are read from a table that is whole again.
    DODU_ASSIGN_OR_RETURN(stats.recovered, RecoverReplacement(env, area));
  }
  // The count is re-read and the file repaired if it needs it before the slots are read, so the
  // offsets in the plan match the file.
  DODU_RETURN_IF_ERROR(table.RefreshCount().status());
  if (table.file().NeedsRepair()) DODU_RETURN_IF_ERROR(table.file().Repair());

  DODU_ASSIGN_OR_RETURN(out.slots, TaxpayerSlots(table, *order, cpf));
  const std::vector<Slot>& slots = out.slots;
  Plan& plan = out.plan;
  // With 3 slots and 2 wanted records, the first 2 are compared and the third slot is deleted
  // unless it already starts with '*'. With 2 slots and 4 wanted records, the last 2 are appended.
  // A deleted slot in the pairing is rewritten with the live bytes.
  for (size_t i = 0; i < std::max(slots.size(), wanted.size()); ++i) {
    if (i < slots.size() && i < wanted.size()) {
      if (slots[i].bytes == wanted[i]) {
        ++plan.unchanged;
      } else {
        plan.writes.emplace_back(slots[i].recno, wanted[i]);
      }
    } else if (i < wanted.size()) {
      plan.appends.push_back(wanted[i]);
    } else if (slots[i].bytes[0] != '*') {
      plan.deletes.push_back(slots[i].recno);
    }
  }
  stats.unchanged = plan.unchanged;
  stats.rewritten = static_cast<uint32_t>(plan.writes.size());
  stats.deleted = static_cast<uint32_t>(plan.deletes.size());
  stats.appended = static_cast<uint32_t>(plan.appends.size());
  return out;
}

// The replacement, durable on its own (`deferred` false) or inside a run begun
// by BeginDeferredReplacements.
Result<ReplaceStats> Replace(platform::Env& env, WorkArea& area, std::string_view cpf_text,
                             const std::vector<Record>& records, bool deferred) {
  DODU_ASSIGN_OR_RETURN(Planned planned, PlanFor(env, area, cpf_text, records, deferred));
  const Plan& plan = planned.plan;
  const std::vector<Slot>& slots = planned.slots;
  Table& table = area.table();
  const std::string& path = table.path();
  ReplaceStats stats = planned.stats;
  // An empty plan writes neither a journal nor a record.
  if (plan.empty()) return stats;
  if (deferred) {
    // Inside a run, the overwritten slots are journaled (synced) before the first write. The
    // writes themselves stay unsynced until the commit.
    DODU_RETURN_IF_ERROR(JournalOverwrites(env, table, slots, plan));
    DODU_RETURN_IF_ERROR(Apply(table, area, plan, /*sync=*/false));
    return stats;
  }

  DODU_ASSIGN_OR_RETURN(Journal journal, BuildJournal(env, table, area, slots, plan));
  // A failed journal write leaves the table untouched, so only the partial journal is removed.
  if (Status st = WriteJournal(env, path, journal); !st.ok()) {
    (void)RemoveJournal(env, path);  // the table was not touched
    return st;
  }
  // The failure keeps its own code; the message adds whether the rollback succeeded now or will
  // happen at the next exclusive open.
  auto undo = [&](const Status& failure) -> Status {
    Result<bool> back = RecoverReplacement(env, area);
    if (back.ok())
      return Status(failure.code(), failure.message() + " (" + path + " left as it was)");
    return Status(failure.code(), failure.message() + " (" + path +
                                      " will be restored when next opened exclusively)");
  };
  if (Status st = Apply(table, area, plan); !st.ok()) return undo(st);
  // A journal that cannot be removed is also undone, so an error always means the table is as it
  // was or will be restored.
  if (Status st = RemoveJournal(env, path); !st.ok()) return undo(st);
  return stats;
}

}  // namespace

Result<ReplaceStats> ReplaceTaxpayerRecords(platform::Env& env, WorkArea& area,
                                            std::string_view cpf_text,
                                            const std::vector<Record>& records) {
  return Replace(env, area, cpf_text, records, /*deferred=*/false);
}

Result<PreparedReplacement> PrepareReplacement(platform::Env& env, WorkArea& area,
                                               std::string_view cpf,
                                               const std::vector<Record>& records) {
  // Plans as a standalone replacement, so an interrupted earlier replacement is rolled back first.
  DODU_ASSIGN_OR_RETURN(Planned planned, PlanFor(env, area, cpf, records, /*deferred=*/false));
  PreparedReplacement out{std::move(planned.plan), planned.stats};
  if (!out.journaled()) return out;
  const std::string& path = area.table().path();
  DODU_ASSIGN_OR_RETURN(Journal journal,
                        BuildJournal(env, area.table(), area, planned.slots, out.plan));
  // The journal's sync is left to the caller (kByCaller), so several prepared tables can be made
  // durable together.
  if (Status st = WriteJournal(env, path, journal, JournalSync::kByCaller); !st.ok()) {
    (void)RemoveJournal(env, path);  // the table was not touched
    return st;
  }
  return out;
}

Result<ReplaceStats> ApplyPreparedReplacement(WorkArea& area, const PreparedReplacement& prepared) {
  if (!prepared.journaled()) return prepared.stats;
  // The writes stay unsynced, and the journal from PrepareReplacement stays on disk; this does not
  // remove it.
  DODU_RETURN_IF_ERROR(Apply(area.table(), area, prepared.plan, /*sync=*/false));
  return prepared.stats;
}

// Opens a run: after recovery, a count refresh and a repair, the journal holds only the header
// block and the tail past the records, with keep_tail set because replacements in the run may
// append.
Status BeginDeferredReplacements(platform::Env& env, WorkArea& area, JournalSync sync) {
  Table& table = area.table();
  if (table.sharing() != Sharing::kExclusive || table.read_only())
    return Status::Invalid(table.path() + ": records are replaced only with the table held exclusively");
  DODU_RETURN_IF_ERROR(RecoverReplacement(env, area).status());
  DODU_RETURN_IF_ERROR(table.RefreshCount().status());
  if (table.file().NeedsRepair()) DODU_RETURN_IF_ERROR(table.file().Repair());
  DODU_ASSIGN_OR_RETURN(Journal journal, BuildJournal(env, table, area, {}, Plan{}, /*keep_tail=*/true));
  if (Status st = WriteJournal(env, table.path(), journal, sync); !st.ok()) {
    (void)RemoveJournal(env, table.path());
    return st;
  }
  return Status::Ok();
}

Result<ReplaceStats> ReplaceTaxpayerRecordsDeferred(platform::Env& env, WorkArea& area,
                                                    std::string_view cpf,
                                                    const std::vector<Record>& records) {
  return Replace(env, area, cpf, records, /*deferred=*/true);
}

Status CommitDeferredReplacements(platform::Env& env, WorkArea& area) {
  // The table and its orders are synced before the journal goes; removing it first would leave
  // unsynced writes with nothing to roll them back.
  DODU_RETURN_IF_ERROR(SyncTableAndOrders(area.table(), area));
  return RemoveJournal(env, area.table().path());
}

Status CommitDeferredReplacementsTogether(platform::Env& env, const std::vector<WorkArea*>& runs,
                                          const std::vector<WorkArea*>& also) {
  // Tables are grouped by their folder, so each folder is synced once; `also` joins the sync but
  // has no journal to remove.
  std::map<std::string, std::vector<WorkArea*>> by_folder;
  for (const std::vector<WorkArea*>* areas : {&runs, &also}) {
    for (WorkArea* area : *areas) by_folder[platform::ParentPath(area->table().path())].push_back(area);
  }
  // A table path without a folder part lies in the current folder.
  auto where = [&env](const std::string& folder) {
    return folder.empty() ? env.CurrentFolder() : folder;
  };
  for (const auto& [folder, areas] : by_folder) {
    // A whole-filesystem sync stands in for per-file syncs. When it reports kNotFound, each table
    // of the folder and its orders are synced one by one; any other error ends the commit.
    Status all = platform::SyncFileSystem(env, where(folder));
    if (all.ok()) continue;
    if (!all.IsNotFound()) return all;
    for (WorkArea* area : areas) DODU_RETURN_IF_ERROR(SyncTableAndOrders(area->table(), *area));
  }
  // Every table durable: the journals may go. Each removal alone needs no
  // sync of its own, since nothing is decided by one journal's going before
  // another's; the folder's one sync below makes them all durable before the
  // caller removes its own log.
  std::set<std::string> folders;
  for (WorkArea* area : runs) {
    // Journals are removed only for the `runs` areas.
    DODU_RETURN_IF_ERROR(env.Remove(JournalPathFor(area->table().path())));
    folders.insert(platform::ParentPath(area->table().path()));
  }
  for (const std::string& folder : folders) DODU_RETURN_IF_ERROR(env.SyncDir(where(folder)));
  return Status::Ok();
}

Result<ReplaceStats> ReplaceFromWorkCopy(platform::Env& env, WorkArea& area, std::string_view cpf,
                                         Table& work_copy) {
  // Every live record of the work copy is read into memory, in record order, after the count is
  // re-read. Deleted ones are skipped, and the set goes through the journaled, synced replacement.
  DODU_ASSIGN_OR_RETURN(uint32_t count, work_copy.RefreshCount());
  std::vector<Record> records;
  records.reserve(count);
  for (uint32_t n = 1; n <= count; ++n) {
    DODU_ASSIGN_OR_RETURN(Record r, work_copy.Read(RecNo{n}));
    if (!r.deleted()) records.push_back(std::move(r));
  }
  return ReplaceTaxpayerRecords(env, area, cpf, records);
}

}  // namespace dodu::store
