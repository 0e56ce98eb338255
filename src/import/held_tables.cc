#include "import/held_tables.h"

#include <chrono>
#include <memory>

#include "platform/paths.h"
#include "store/catalogue.h"
#include "store/lock_file.h"
#include "import/apply.h"
#include "import/declaration_journal.h"
#include "import/internal/table_open.h"
#include "store/replace.h"

namespace dodu::import {

HeldTables::HeldTables(store::OpenerContext& ctx, store::WorkAreas& areas, Limits limits)
    : ctx_(ctx), areas_(areas), limits_(limits) {}

HeldTables::~HeldTables() { (void)Commit(); }

Status HeldTables::Hold(int number) {
  if (holds(number) && areas_.Get(store::WorkAreaId::OfTable(number)) != nullptr)
    return Status::Ok();
  if (held_.empty()) since_ms_ = ctx_.env.clock().MonotonicMillis();
  DODU_RETURN_IF_ERROR(internal::OpenExclusiveWaiting(ctx_, areas_, number));
  store::WorkArea& area = *areas_.Get(store::WorkAreaId::OfTable(number));
  // Its journal is made durable with those of the declaration's other tables
  // and the run log's name, by one sync in Log, before any table is written.
  if (Status st = store::BeginDeferredReplacements(ctx_.env, area, store::JournalSync::kByCaller);
      !st.ok()) {
    areas_.Close(store::WorkAreaId::OfTable(number));
    return st;
  }
  unsynced_journals_.push_back(area.table().path());
  held_.insert(number);
  written_.insert(number);
  return Status::Ok();
}

Status HeldTables::Log(const DeclarationImage& image) {
  if (!log_.held()) {
    if (held_.empty()) since_ms_ = ctx_.env.clock().MonotonicMillis();
    DODU_ASSIGN_OR_RETURN(log_, CreateAppendedJournal(ctx_.env, RunJournalPath(ctx_.data_folder)));
  }
  // The rollback journals of the tables held since the last declaration are
  // made durable together before the image goes in (a failure leaves nothing
  // of this declaration in the log) and before any of their tables is
  // written. The run log and the tables lie in the data folder, and the log's
  // name went in before this sync: the log needs no folder sync of its own.
  if (!unsynced_journals_.empty()) {
    DODU_RETURN_IF_ERROR(store::SyncJournals(ctx_.env, unsynced_journals_));
    unsynced_journals_.clear();
    log_.FolderSynced();
  }
  if (group_.empty()) group_since_ms_ = ctx_.env.clock().MonotonicMillis();
  Status st = log_.Append(image);
  // Cut short and not cut back, the log would hide whatever came after: the
  // run commits what it has, and the next declaration starts another log.
  if (!st.ok() && log_.broken()) (void)Commit();
  if (st.ok()) logged_.insert(image.cpf);
  return st;
}

Status HeldTables::Finished(const std::string& cpf,
                            std::vector<internal::HeldRecord> single_records) {
  group_.emplace_back(cpf, std::move(single_records));
  const int64_t now = ctx_.env.clock().MonotonicMillis();
  if (OtherStationWaits()) {
    Status st = Commit();
    GiveWay();
    return st;
  }
  if (now - since_ms_ >= limits_.max_hold_ms ||
      static_cast<int>(logged_.size()) >= limits_.max_declarations) {
    return Commit();
  }
  if (static_cast<int>(group_.size()) >= limits_.group_declarations ||
      now - group_since_ms_ >= limits_.group_ms) {
    return EndGroup();
  }
  return Status::Ok();
}

Status HeldTables::EndGroup() {
  if (group_.empty()) return Status::Ok();
  if (Status synced = log_.Sync(); !synced.ok()) return LetGo(synced);
  auto group = std::move(group_);
  group_.clear();
  std::vector<std::string> cpfs;
  for (const auto& [cpf, records] : group) cpfs.push_back(cpf);
  // Decided: a failure from here on leaves the log to complete them.
  Status first;
  for (const auto& [cpf, records] : group) {
    for (const internal::HeldRecord& r : records) {
      const store::WorkAreaId id = store::WorkAreaId::OfTable(r.number);
      Status st;
      if (areas_.Get(id) == nullptr) st = internal::OpenSharedWaiting(ctx_, areas_, r.number);
      if (st.ok()) st = internal::WriteHeldRecord(ctx_, *areas_.Get(id), cpf, r);
      Touched(r.number);
      if (!st.ok() && first.ok()) first = st;
    }
  }
  TellDurable(std::move(cpfs));
  if (!first.ok()) return LetGo(first);  // the next run writes them from the log
  return Status::Ok();
}

Status HeldTables::LetGo(Status why) {
  log_.Release();
  log_ = JournalHold();
  for (int n : held_) areas_.Close(store::WorkAreaId::OfTable(n));
  for (int n : touched_) areas_.Close(store::WorkAreaId::OfTable(n));
  held_.clear();
  touched_.clear();
  unsynced_journals_.clear();
  logged_.clear();
  group_.clear();
  return why;
}

void HeldTables::TellDurable(std::vector<std::string> cpfs) {
  if (on_durable_ && !cpfs.empty()) on_durable_(cpfs);
}

Status HeldTables::BeforeTaxpayer(const std::string& cpf) {
  if (held_.empty() && !log_.held()) return Status::Ok();
  if (logged_.count(cpf) == 0 && !ctx_.env.Exists(DeclarationJournalPath(ctx_.data_folder, cpf)))
    return Status::Ok();
  return Commit();
}

Status HeldTables::Commit() {
  DODU_RETURN_IF_ERROR(EndGroup());
  // The single-record tables with the held ones, all durable before the first
  // rollback journal goes: from then on nothing but the run log stands for
  // what they hold. The journals' removal is durable before the log's: a log
  // gone with a journal left would roll that table back to the run's
  // beginning with nothing to redo it.
  std::vector<store::WorkArea*> runs, also;
  for (int n : held_) {
    if (store::WorkArea* area = areas_.Get(store::WorkAreaId::OfTable(n))) runs.push_back(area);
  }
  for (int n : touched_) {
    if (store::WorkArea* area = areas_.Get(store::WorkAreaId::OfTable(n))) also.push_back(area);
  }
  Status first = store::CommitDeferredReplacementsTogether(ctx_.env, runs, also);
  // Every table durable: the declarations need their log no more. On a
  // failure it stays, and the next run rolls back and redoes.
  if (first.ok()) first = log_.Remove();
  return LetGo(first);
}

Status HeldTables::Abort() {
  bool rolled_back = true;
  for (int n : held_) {
    store::WorkArea* area = areas_.Get(store::WorkAreaId::OfTable(n));
    rolled_back &= area != nullptr && store::RecoverReplacement(ctx_.env, *area).ok();
  }
  for (int n : held_) areas_.Close(store::WorkAreaId::OfTable(n));
  held_.clear();
  touched_.clear();
  unsynced_journals_.clear();
  auto group = std::move(group_);
  group_.clear();
  logged_.clear();
  JournalHold log = std::move(log_);
  log_ = JournalHold();
  if (!rolled_back) {
    log.Release();
    return Status::IoError("tables of " + ctx_.data_folder +
                           " not rolled back; the next run completes the imports");
  }
  // The failed declaration's image goes; should it stay, the roll forward
  // would give that taxpayer the new declaration, whole.
  if (Status cut = log.DropLastImage(); !cut.ok()) {
    log.Release();
    return cut;
  }
  const std::string path = log.path();
  Result<bool> redone = CompleteJournal(ctx_, areas_, path, &log);
  if (!redone.ok()) {
    log.Release();
    return redone.status();
  }
  // The group waiting for its sync is in the tables now, synced.
  std::vector<std::string> cpfs;
  for (const auto& [cpf, records] : group) cpfs.push_back(cpf);
  TellDurable(std::move(cpfs));
  return Status::Ok();
}

bool HeldTables::OtherStationWaits() {
  for (const std::set<int>* tables : {&held_, &touched_}) {
    for (int n : *tables) {
      store::WorkArea* area = areas_.Get(store::WorkAreaId::OfTable(n));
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

HeldTables::Limits GroupedLimits() {
  HeldTables::Limits limits;
  limits.group_declarations = 100;
  limits.group_ms = 200;
  return limits;
}

void DurableOutcomes::Written(const std::string& cpf) {
  if (durable_.erase(cpf) > 0) {
    tell_(cpf);
  } else {
    written_.insert(cpf);
  }
}

void DurableOutcomes::Durable(const std::vector<std::string>& cpfs) {
  for (const std::string& cpf : cpfs) {
    if (written_.erase(cpf) > 0) {
      tell_(cpf);
    } else {
      durable_.insert(cpf);
    }
  }
}

std::vector<std::string> DurableOutcomes::NeverDurable() {
  std::vector<std::string> out(written_.begin(), written_.end());
  written_.clear();
  durable_.clear();
  return out;
}

}  // namespace dodu::import
