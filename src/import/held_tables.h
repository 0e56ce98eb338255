// The tables a batch import keeps between the declarations it writes.
//
// An import on its own opens every table it writes exclusively, writes it
// under a rollback journal of its own, syncs it and closes it: some sixteen
// syncs and a hundred opens per declaration. A run of imports instead holds
// each multi-record table from its first declaration to the run's commit, under
// one deferred run of replacements (store/replace.h) begun when it is first had.
// Each declaration is still decided by its own declaration journal, written and
// synced before its first table is touched (apply.h): that sync is its durable
// commit. The tables are synced once, at the run's commit, and only then are
// the declaration journals of the run removed. A crash in between rolls every
// held table back to the run's beginning on its next exclusive open, and the
// journals left redo every declaration of the run (RecoverInterruptedImports).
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
// Group commit. The declarations of a run are made durable in groups (at most
// `group_declarations` of them, or what `group_ms` saw finished): each one's
// journal is written without a sync, its multi-record tables written under the
// run's rollback journals, and its register and declaration records kept back,
// their records locked. When the group closes one sync of the data folder's
// file system (file by file where that cannot be had) makes every journal of
// the group durable, and only then are the kept records written: a record of
// the register never reaches the disk before the journal that redoes it. A
// declaration counts as durable (`durable()`, what the batch reports as
// converted) from its group's sync on (`settled`).
//
// `max_hold_ms` is a backstop only: it lets the tables go for a station that
// waits without marking (another program, or one waiting by hand), and it
// bounds what a crash leaves to redo. Set short it would commit, and sync
// every held table, several times a second when the run is slowed down
// (tracing, a loaded machine), for no one. `max_declarations` bounds the
// declaration journals a run keeps.
#ifndef DODU_IMPORT_HELD_TABLES_H_
#define DODU_IMPORT_HELD_TABLES_H_

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/status.h"
#include "store/dbf_record.h"
#include "store/opener_context.h"
#include "store/workarea.h"

namespace dodu::import {

class HeldTables {
 public:
  struct Limits {
    int64_t max_hold_ms = 5000;
    int max_declarations = 500;
    int64_t max_yield_ms = 2000;
    int group_declarations = 100;
    int64_t group_ms = 200;
  };

  // A record of a one-record-per-taxpayer table (register, declaration) that a
  // declaration leaves: written over record `at` (locked since the plan read
  // it; the lock goes once it is written) or appended whole.
  struct KeptRecord {
    int table = 0;
    std::optional<store::RecNo> at;
    store::Record record;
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
  // begun on it. At once when already held.
  Status Hold(int number);

  // The rollback journals of the tables had since the last call made durable,
  // in one sync: called before the run first writes one of them.
  Status BeforeWrites();
  bool holds(int number) const { return held_.count(number) > 0; }

  // The single-record tables (register, declaration) written in the run,
  // synced at the commit.
  void Touched(int number) {
    touched_.insert(number);
    written_.insert(number);
  }

  // Declaration `cpf`, whose journal is `journal` (written, not yet synced),
  // has its multi-record tables written; `kept` are its register and
  // declaration records, written once its group is durable. Its journal goes
  // at the commit. Closes the group when full or old enough; commits when the
  // hold has reached its bound or another station waits for a held table.
  Status Finished(const std::string& cpf, const std::string& journal, std::vector<KeptRecord> kept);

  // Makes the open group durable (one sync) and writes its kept records. A
  // failed sync leaves the group's declarations undecided: the run is rolled
  // back (Abort) without them, and they are not counted durable.
  Status CloseGroup();

  // How many of the run's finished declarations, in the order finished
  // (0, 1, ...), are settled: durable, decided by their synced journals,
  // unless `lost` (their group's sync failed; the run went on without them).
  size_t settled() const { return settled_; }
  bool lost(size_t declaration) const { return lost_.count(declaration) > 0; }

  // Before the import of `cpf` reads or recovers anything: commits first when a
  // declaration journal of `cpf` is there (one of this run's, or one a crash
  // left, whose recovery needs the tables).
  Status BeforeTaxpayer(const std::string& cpf);

  // Closes the group, syncs every table written, removes the rollback
  // journals and then the declaration journals of the run, and lets the
  // tables of the run go.
  Status Commit();

  // A declaration failed half-way: every held table is rolled back to the
  // run's beginning, `failed_journal` removed, the tables let go, and the
  // declarations finished in the run redone from their journals (each durable
  // on its own). When the rollback fails the journals stay for the next run.
  Status Abort(const std::string& failed_journal);

  // The run's syncs: one of the data folder's file system where the Env has
  // it, else each of `files` (with their indexes for tables) on its own.
  Status SyncFiles(const std::vector<std::string>& files);

  // Every table written since the construction (for the rebuild that follows).
  const std::set<int>& written() const { return written_; }

 private:
  bool OtherStationWaits();
  // The kept records of the open group written, their locks let go.
  Status WriteKept();
  void ReleaseKept();
  Status SyncTables();
  // After a commit for a waiting station: the pause while it takes its turn.
  void GiveWay();

  store::OpenerContext& ctx_;
  store::WorkAreas& areas_;
  Limits limits_;
  std::set<int> held_;
  std::vector<std::string> unsynced_holds_;  // table paths whose rollback journal waits for its sync
  std::set<int> touched_;
  std::set<int> written_;
  std::vector<std::pair<std::string, std::string>> finished_;  // CPF, journal
  int64_t since_ms_ = 0;
  // The open group: its journals and kept records, since when it is open.
  std::vector<std::string> group_journals_;
  std::vector<KeptRecord> kept_;
  int64_t group_since_ms_ = 0;
  size_t finished_count_ = 0;  // declarations finished in the run
  size_t settled_ = 0;
  std::set<size_t> lost_;
  bool whole_file_system_sync_ = true;
};

}  // namespace dodu::import

#endif  // DODU_IMPORT_HELD_TABLES_H_
