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
  if (Status st = store::BeginDeferredReplacements(ctx_.env,
                                                   *areas_.Get(store::WorkAreaId::OfTable(number)));
      !st.ok()) {
    areas_.Close(store::WorkAreaId::OfTable(number));
    return st;
  }
  held_.insert(number);
  written_.insert(number);
  return Status::Ok();
}

Status HeldTables::Finished(const std::string& cpf, JournalHold journal) {
  finished_.emplace_back(cpf, std::move(journal));
  const bool long_held = ctx_.env.clock().MonotonicMillis() - since_ms_ >= limits_.max_hold_ms;
  if (OtherStationWaits()) {
    Status st = Commit();
    GiveWay();
    return st;
  }
  if (long_held || static_cast<int>(finished_.size()) >= limits_.max_declarations) return Commit();
  return Status::Ok();
}

Status HeldTables::BeforeTaxpayer(const std::string& cpf) {
  if (held_.empty() && finished_.empty()) return Status::Ok();
  if (!ctx_.env.Exists(DeclarationJournalPath(ctx_.data_folder, cpf))) return Status::Ok();
  return Commit();
}

Status HeldTables::Commit() {
  Status first;
  auto keep = [&first](Status st) {
    if (first.ok() && !st.ok()) first = std::move(st);
  };
  // The single-record tables first: once a rollback journal is gone nothing
  // but the declaration journals stands for what they hold.
  for (int n : touched_) {
    store::WorkArea* area = areas_.Get(store::WorkAreaId::OfTable(n));
    if (area == nullptr) continue;
    keep(area->table().file().Sync());
    for (size_t i = 0; i < area->order_count(); ++i) keep(area->order(i).index().Sync());
  }
  if (first.ok()) {
    for (int n : held_) {
      if (store::WorkArea* area = areas_.Get(store::WorkAreaId::OfTable(n)))
        keep(store::CommitDeferredReplacements(ctx_.env, *area));
    }
  }
  // Every table durable: the declarations need their journals no more. On a
  // failure they stay, and the next run rolls back and redoes.
  if (first.ok()) {
    for (auto& [cpf, journal] : finished_) keep(journal.Remove());
  }
  // On a failure they stay, let go for the next run.
  for (int n : held_) areas_.Close(store::WorkAreaId::OfTable(n));
  // The shared ones too: a station loading a declaration has them exclusively.
  for (int n : touched_) areas_.Close(store::WorkAreaId::OfTable(n));
  held_.clear();
  touched_.clear();
  finished_.clear();
  return first;
}

Status HeldTables::Abort(JournalHold failed_journal) {
  bool rolled_back = true;
  for (int n : held_) {
    store::WorkArea* area = areas_.Get(store::WorkAreaId::OfTable(n));
    rolled_back &= area != nullptr && store::RecoverReplacement(ctx_.env, *area).ok();
  }
  for (int n : held_) areas_.Close(store::WorkAreaId::OfTable(n));
  held_.clear();
  touched_.clear();
  std::vector<std::pair<std::string, JournalHold>> finished = std::move(finished_);
  finished_.clear();
  if (!rolled_back) {
    return Status::IoError("tables of " + ctx_.data_folder +
                           " not rolled back; the next run completes the imports");
  }
  (void)failed_journal.Remove();
  Status first;
  for (auto& [cpf, journal] : finished) {
    Result<bool> redone = CompleteJournal(ctx_, areas_, journal.path(), &journal);
    if (!redone.ok() && first.ok()) first = redone.status();
  }
  return first;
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

}  // namespace dodu::import
