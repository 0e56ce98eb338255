// The tables a batch import keeps between the declarations it writes.
//
// An import on its own opens every table it writes exclusively, writes it
// under a rollback journal of its own, syncs it and closes it: some sixteen
// syncs and a hundred opens per declaration. A run of imports instead holds
// each multi-record table from its first declaration to the run's commit, under
// one deferred run of replacements (store/replace.h) begun when it is first had.
//
// Group commit. The declarations of the run are decided by one log, the run
// log (declaration_journal.h, `DLOTE.JNL`): each declaration's image is
// appended to it, without a sync, before the first of its tables is touched,
// and its multi-record tables are written at once. Its register and
// declaration records, which no rollback journal covers, wait. Once a group of
// declarations is finished (`group_declarations` of them, or `group_ms` after
// the first), the log is synced: one sync decides the whole group, the group's
// register and declaration records are written, and the run is told which
// declarations are durable (OnDurable). A kill at any moment leaves the log's
// whole images to redo, a cut last image undone: every held table goes back to
// the run's beginning on its next exclusive open, and the run log is rolled
// forward (RecoverInterruptedImports). A loss of power loses at most the group
// not yet synced, whose register and declaration records were not written.
// The rollback journals of the tables a declaration holds first are made
// durable together, by one sync, before its image goes to the log. The tables
// are made durable once, at the run's commit (one sync of the file system
// where it can be done at once, store/replace.h), the journals removed and the
// folder synced, and only then does the log go.
//
// The hold is bounded: the run commits and lets the tables go as soon as
// another station waits for one of them, after the declaration it is writing,
// so that it gets its turn: the run then keeps away from the tables it wrote
// while a station waits for one or has one exclusively (a declaration being
// loaded takes its tables one after the other), at most `max_yield_ms`. Every
// wait of this system for a table holds its waiting mark (lock_file.h) from
// the first refusal: the exclusive opens of a load or a save, the shared opens
// of a print run, a report, the register and another import, the wait for the
// register alone and the folder copy's. A waiting station is thus let in
// within one declaration, whatever the bounds below.
//
// `max_hold_ms` is a backstop only: it lets the tables go for a station that
// waits without marking (another program, or one waiting by hand), and it
// bounds what a crash leaves to redo. Set short it would commit, and sync
// every held table, several times a second when the run is slowed down
// (tracing, a loaded machine), for no one. `max_declarations` bounds the
// declarations its run log keeps.
#ifndef DODU_IMPORT_HELD_TABLES_H_
#define DODU_IMPORT_HELD_TABLES_H_

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "import/declaration_journal.h"
#include "import/internal/table_open.h"
#include "platform/status.h"
#include "store/opener_context.h"
#include "store/workarea.h"

namespace dodu::import {

class HeldTables {
 public:
  struct Limits {
    int64_t max_hold_ms = 5000;
    int max_declarations = 500;
    int64_t max_yield_ms = 2000;
    // The group a sync of the run log decides. One declaration each: every
    // declaration durable when its ApplyPlan returns.
    int group_declarations = 1;
    int64_t group_ms = 0;
  };

  HeldTables(store::OpenerContext& ctx, store::WorkAreas& areas, Limits limits);
  explicit HeldTables(store::OpenerContext& ctx, store::WorkAreas& areas)
      : HeldTables(ctx, areas, Limits{}) {}
  // Commits; a failure leaves the journals for the next run to complete.
  ~HeldTables();
  HeldTables(const HeldTables&) = delete;
  HeldTables& operator=(const HeldTables&) = delete;

  // Multi-record table `number` of the data folder had exclusively (waiting as
  // an import waits; kLocked when the operator gives up) with a deferred run
  // begun on it, its journal not yet synced: the table must not be written
  // before the next Log. At once when already held.
  Status Hold(int number);
  bool holds(int number) const { return held_.count(number) > 0; }
  bool holds_any() const { return !held_.empty(); }

  // The single-record tables (register, declaration) written in the run,
  // synced at the commit.
  void Touched(int number) {
    touched_.insert(number);
    written_.insert(number);
  }

  // Appends the image of a declaration to the run log (made, held, when the
  // run has none) before any of its tables is written, having first made
  // durable the rollback journals of the tables held since the last call (a
  // failure of that sync appends nothing). kIoError; kLocked when another
  // station's run log is there.
  Status Log(const DeclarationImage& image);

  // Declaration `cpf`, logged, has its multi-record tables written;
  // `single_records` (its register and declaration records) are written once
  // its group is durable. Ends the group at its bound, and
  // commits when the hold has reached its bound or another station waits for a
  // held table.
  Status Finished(const std::string& cpf, std::vector<internal::HeldRecord> single_records);

  // Called with the CPFs of each group once the run log holds it durably.
  void OnDurable(std::function<void(const std::vector<std::string>&)> durable) {
    on_durable_ = std::move(durable);
  }

  // Whether the run log is this run's (the recovery of a taxpayer passes it
  // over: BeforeTaxpayer has committed when the taxpayer is in it).
  bool holds_log() const { return log_.held(); }

  // Before the import of `cpf` reads or recovers anything: commits first when
  // `cpf` is in the run log, or a declaration journal of `cpf` is there (one a
  // crash left, whose recovery needs the tables).
  Status BeforeTaxpayer(const std::string& cpf);

  // Ends the group (the log synced, the group's single records written),
  // syncs every table written, removes the rollback journals and then the run
  // log, and lets the tables of the run go. On a failure the log stays for the
  // next run.
  Status Commit();

  // The declaration logged last failed half-way: every held table is rolled
  // back to the run's beginning, its image cut from the log, the tables let
  // go, and the declarations logged before it redone from the log (the tables
  // synced, the log removed). When the rollback fails the log stays for the
  // next run.
  Status Abort();

  // Every table written since the construction (for the rebuild that follows).
  const std::set<int>& written() const { return written_; }

 private:
  bool OtherStationWaits();
  // The group durable: the run log synced, the single records written.
  Status EndGroup();
  // Lets the tables and the log go as they are (the log left for the next
  // run) and answers `why`.
  Status LetGo(Status why);
  void TellDurable(std::vector<std::string> cpfs);
  // After a commit for a waiting station: the pause while it takes its turn.
  void GiveWay();

  store::OpenerContext& ctx_;
  store::WorkAreas& areas_;
  Limits limits_;
  std::set<int> held_;
  std::set<int> touched_;
  std::set<int> written_;
  // Tables held whose rollback journals are not yet synced (Log syncs them).
  std::vector<std::string> unsynced_journals_;
  JournalHold log_;
  std::set<std::string> logged_;  // the CPFs of the run log
  // The group not yet durable: each CPF with its register and declaration records.
  std::vector<std::pair<std::string, std::vector<internal::HeldRecord>>> group_;
  int64_t since_ms_ = 0;
  int64_t group_since_ms_ = 0;
  std::function<void(const std::vector<std::string>&)> on_durable_;
};

// The grouping of a run over many taxpayers (the batch import, the
// carry-overs, the payroll transfer): one sync decides the declarations
// finished within `group_ms` of the group's first, at most
// `group_declarations` of them.
HeldTables::Limits GroupedLimits();

// The taxpayers of a grouped run told written once their group is durable:
// `Written` when the taxpayer's declaration is written, `Durable` with the
// CPFs of each group the run log holds durably (HeldTables::OnDurable). The
// last taxpayer of a group is made durable by its own write, so its Durable
// may come before its Written; either way `tell` comes once, after both.
class DurableOutcomes {
 public:
  explicit DurableOutcomes(std::function<void(const std::string& cpf)> tell)
      : tell_(std::move(tell)) {}
  void Written(const std::string& cpf);
  void Durable(const std::vector<std::string>& cpfs);
  // The taxpayers written whose group never became durable (the run's sync or
  // commit failed), in CPF order; forgotten.
  std::vector<std::string> NeverDurable();

 private:
  std::set<std::string> written_;
  std::set<std::string> durable_;
  std::function<void(const std::string&)> tell_;
};

}  // namespace dodu::import

#endif  // DODU_IMPORT_HELD_TABLES_H_
