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
// `max_hold_ms` is a backstop only: it lets the tables go for a station that
// waits without marking (another program, or one waiting by hand), and it
// bounds what a crash leaves to redo. Set short it would commit, and sync
// every held table, several times a second when the run is slowed down
// (tracing, a loaded machine), for no one. `max_declarations` bounds the
// declaration journals a run keeps.
#ifndef DODU_IMPORT_HELD_TABLES_H_
#define DODU_IMPORT_HELD_TABLES_H_

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "import/declaration_journal.h"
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
  bool holds(int number) const { return held_.count(number) > 0; }
  bool holds_any() const { return !held_.empty(); }

  // The single-record tables (register, declaration) written in the run,
  // synced at the commit.
  void Touched(int number) {
    touched_.insert(number);
    written_.insert(number);
  }

  // Declaration `cpf`, whose journal `journal` holds, is written: its journal
  // goes at the commit (held till then, so that no other station completes it). Commits when the hold has reached its bound or another
  // station waits for a held table.
  Status Finished(const std::string& cpf, JournalHold journal);

  // Before the import of `cpf` reads or recovers anything: commits first when a
  // declaration journal of `cpf` is there (one of this run's, or one a crash
  // left, whose recovery needs the tables).
  Status BeforeTaxpayer(const std::string& cpf);

  // Syncs every table written, removes the rollback journals and then the
  // declaration journals of the run, and lets the tables of the run go.
  Status Commit();

  // A declaration failed half-way: every held table is rolled back to the
  // run's beginning, `failed_journal` removed, the tables let go, and the
  // declarations finished in the run redone from their journals (each durable
  // on its own). When the rollback fails the journals stay for the next run.
  Status Abort(JournalHold failed_journal);

  // Every table written since the construction (for the rebuild that follows).
  const std::set<int>& written() const { return written_; }

 private:
  bool OtherStationWaits();
  // After a commit for a waiting station: the pause while it takes its turn.
  void GiveWay();

  store::OpenerContext& ctx_;
  store::WorkAreas& areas_;
  Limits limits_;
  std::set<int> held_;
  std::set<int> touched_;
  std::set<int> written_;
  std::vector<std::pair<std::string, JournalHold>> finished_;  // CPF, journal
  int64_t since_ms_ = 0;
};

}  // namespace dodu::import

#endif  // DODU_IMPORT_HELD_TABLES_H_
