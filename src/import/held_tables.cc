#include "import/held_tables.h"

#include <chrono>
#include <memory>

#include "platform/env_extensions.h"
#include "platform/paths.h"
#include "store/catalogue.h"
#include "store/lock_file.h"
#include "import/apply.h"
#include "import/declaration_journal.h"
#include "import/internal/table_open.h"
#include "store/journal.h"
#include "store/replace.h"

namespace dodu::import {

HeldTables::HeldTables(store::OpenerContext& ctx, store::WorkAreas& areas, Limits limits)
    : ctx_(ctx), areas_(areas), limits_(limits) {}

HeldTables::~HeldTables() { (void)Commit(); }

Status HeldTables::Hold(int number) {
  if (holds(number) && areas_.Get(number) != nullptr) return Status::Ok();
  // No record is kept locked while the run waits for a table that another
  // station may hold, waiting in turn for one of those records.
  DODU_RETURN_IF_ERROR(CloseGroup());
  if (held_.empty()) since_ms_ = ctx_.env.clock().MonotonicMillis();
  DODU_RETURN_IF_ERROR(internal::OpenExclusiveWaiting(ctx_, areas_, number));
  store::WorkArea& area = *areas_.Get(number);
  if (Status st = store::BeginDeferredReplacements(ctx_.env, area, /*sync=*/false); !st.ok()) {
    areas_.Close(number);
    return st;
  }
  unsynced_holds_.push_back(store::JournalPathFor(area.table().path()));
  held_.insert(number);
  written_.insert(number);
  return Status::Ok();
}

Status HeldTables::Finished(const std::string& cpf, const std::string& journal,
                            std::vector<KeptRecord> kept) {
  const int64_t now = ctx_.env.clock().MonotonicMillis();
  finished_.emplace_back(cpf, journal);
  ++finished_count_;
  if (group_journals_.empty()) group_since_ms_ = now;
  group_journals_.push_back(journal);
  for (KeptRecord& k : kept) kept_.push_back(std::move(k));
  const bool long_held = now - since_ms_ >= limits_.max_hold_ms;
  if (OtherStationWaits()) {
    Status st = Commit();
    GiveWay();
    return st;
  }
  if (long_held || static_cast<int>(finished_.size()) >= limits_.max_declarations) return Commit();
  if (static_cast<int>(group_journals_.size()) >= limits_.group_declarations ||
      now - group_since_ms_ >= limits_.group_ms) {
    return CloseGroup();
  }
  return Status::Ok();
}

Status HeldTables::BeforeWrites() {
  if (unsynced_holds_.empty()) return Status::Ok();
  DODU_RETURN_IF_ERROR(SyncFiles(unsynced_holds_));
  unsynced_holds_.clear();
  return Status::Ok();
}

Status HeldTables::BeforeTaxpayer(const std::string& cpf) {
  if (held_.empty() && finished_.empty()) return Status::Ok();
  if (!ctx_.env.Exists(DeclarationJournalPath(ctx_.data_folder, cpf))) return Status::Ok();
  return Commit();
}

Status HeldTables::SyncFiles(const std::vector<std::string>& files) {
  if (whole_file_system_sync_) {
    Status st = platform::SyncFileSystem(ctx_.env, ctx_.data_folder);
    if (!st.IsNotFound()) return st;
    whole_file_system_sync_ = false;
  }
  for (const std::string& path : files) {
    DODU_ASSIGN_OR_RETURN(std::unique_ptr<platform::File> f,
                          ctx_.env.Open(path, platform::OpenMode::kReadWrite));
    DODU_RETURN_IF_ERROR(f->Sync());
  }
  return Status::Ok();
}

void HeldTables::ReleaseKept() {
  for (const KeptRecord& k : kept_) {
    store::WorkArea* area = areas_.Get(k.table);
    if (k.at && area != nullptr) area->table().UnlockRecord(*k.at);
  }
  kept_.clear();
}

Status HeldTables::WriteKept() {
  Status first;
  for (const KeptRecord& k : kept_) {
    if (!first.ok()) break;
    store::WorkArea* area = areas_.Get(k.table);
    first = area == nullptr ? Status::IoError("table " + std::to_string(k.table) + " closed")
                            : internal::WriteWholeRecord(ctx_, *area, k.at, k.record);
  }
  ReleaseKept();
  return first;
}

Status HeldTables::CloseGroup() {
  if (group_journals_.empty()) return Status::Ok();
  std::vector<std::string> group = std::move(group_journals_);
  group_journals_.clear();
  if (Status st = SyncFiles(group); !st.ok()) {
    // Not durable: the group's declarations are given up. Their records kept
    // back were never written; the held tables go back to the run's beginning
    // and the durable declarations are redone without them.
    ReleaseKept();
    finished_.resize(finished_.size() - group.size());
    for (size_t i = finished_count_ - group.size(); i < finished_count_; ++i) lost_.insert(i);
    for (const std::string& journal : group) (void)ctx_.env.Remove(journal);
    Status again = Abort("");
    return again.ok() ? st : Status(st.code(), st.message() + " (" + again.message() + ")");
  }
  settled_ = finished_count_;
  if (Status st = WriteKept(); !st.ok()) {
    // Decided all the same: their journals are durable, and redo them.
    Status again = Abort("");
    return again.ok() ? st : Status(st.code(), st.message() + " (" + again.message() + ")");
  }
  return Status::Ok();
}

Status HeldTables::SyncTables() {
  if (whole_file_system_sync_) {
    Status st = platform::SyncFileSystem(ctx_.env, ctx_.data_folder);
    if (!st.IsNotFound()) {
      DODU_RETURN_IF_ERROR(st);
      for (int n : held_) {
        if (store::WorkArea* area = areas_.Get(n)) {
          DODU_RETURN_IF_ERROR(store::CommitDeferredReplacements(ctx_.env, *area, /*synced=*/true));
        }
      }
      return Status::Ok();
    }
    whole_file_system_sync_ = false;
  }
  // The single-record tables first: once a rollback journal is gone nothing
  // but the declaration journals stands for what they hold.
  for (int n : touched_) {
    store::WorkArea* area = areas_.Get(n);
    if (area == nullptr) continue;
    DODU_RETURN_IF_ERROR(area->table().file().Sync());
    for (size_t i = 0; i < area->order_count(); ++i) DODU_RETURN_IF_ERROR(area->order(i).index().Sync());
  }
  for (int n : held_) {
    if (store::WorkArea* area = areas_.Get(n)) {
      DODU_RETURN_IF_ERROR(store::CommitDeferredReplacements(ctx_.env, *area));
    }
  }
  return Status::Ok();
}

Status HeldTables::Commit() {
  // A group that could not be made durable has rolled the run back already.
  Status first = CloseGroup();
  if (first.ok()) first = SyncTables();
  // Every table durable: the declarations need their journals no more. On a
  // failure they stay, and the next run rolls back and redoes.
  if (first.ok()) {
    for (const auto& [cpf, journal] : finished_) {
      if (Status st = ctx_.env.Remove(journal); !st.ok() && first.ok()) first = st;
    }
  }
  ReleaseKept();
  unsynced_holds_.clear();
  for (int n : held_) areas_.Close(n);
  // The shared ones too: a station loading a declaration has them exclusively.
  for (int n : touched_) areas_.Close(n);
  held_.clear();
  touched_.clear();
  finished_.clear();
  return first;
}

Status HeldTables::Abort(const std::string& failed_journal) {
  ReleaseKept();
  // The open group's journals are written whole: redone with the others.
  group_journals_.clear();
  bool rolled_back = true;
  for (int n : held_) {
    store::WorkArea* area = areas_.Get(n);
    rolled_back &= area != nullptr && store::RecoverReplacement(ctx_.env, *area).ok();
  }
  for (int n : held_) areas_.Close(n);
  held_.clear();
  touched_.clear();
  unsynced_holds_.clear();
  std::vector<std::pair<std::string, std::string>> finished = std::move(finished_);
  finished_.clear();
  if (!rolled_back) {
    return Status::IoError("tables of " + ctx_.data_folder +
                           " not rolled back; the next run completes the imports");
  }
  if (!failed_journal.empty()) (void)ctx_.env.Remove(failed_journal);
  Status first;
  for (const auto& [cpf, journal] : finished) {
    Result<bool> redone = RecoverInterruptedImport(ctx_, areas_, cpf);
    if (!redone.ok() && first.ok()) first = redone.status();
  }
  // Redone, each synced on its own: the run's finished declarations stand.
  if (first.ok()) settled_ = finished_count_;
  return first;
}

bool HeldTables::OtherStationWaits() {
  for (const std::set<int>* tables : {&held_, &touched_}) {
    for (int n : *tables) {
      store::WorkArea* area = areas_.Get(n);
      if (area != nullptr && area->table().OthersWaiting()) return true;
    }
  }
  return false;
}

void HeldTables::GiveWay() {
  // Watched through lock files of their own: the run holds none of the tables now.
  std::vector<std::unique_ptr<store::LockFile>> watched;
  for (int n : written_) {
    const store::TableDef* def = store::FindTable(n);
    if (def == nullptr) continue;
    const std::string path =
        platform::JoinPath(ctx_.data_folder, store::TableFileName(*def, ctx_.names()) + ".DBF");
    Result<std::string> on_disk = platform::ResolveExisting(ctx_.env, path);
    if (!on_disk.ok()) continue;
    if (auto lf = store::LockFile::Open(ctx_.env, *on_disk); lf.ok()) watched.push_back(std::move(lf).value());
  }
  auto busy = [&] {
    for (auto& lf : watched) {
      if (lf->OthersWaiting() || lf->OthersHoldExclusive()) return true;
    }
    return false;
  };
  // Free twice in a row, a short pause apart: the gap between two tables of a
  // load is not its end.
  platform::Clock& clock = ctx_.env.clock();
  const int64_t until = clock.MonotonicMillis() + limits_.max_yield_ms;
  int free_polls = 0;
  while (free_polls < 3 && clock.MonotonicMillis() < until) {
    free_polls = busy() ? 0 : free_polls + 1;
    clock.SleepFor(std::chrono::milliseconds(5));
  }
}

}  // namespace dodu::import
