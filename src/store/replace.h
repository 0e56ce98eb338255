// In-place replacement of one taxpayer's records in a shared declaration
// table: the save of an open declaration writes its work copy back this way.
//
// Cost. Only the taxpayer's records are touched: they are found through an
// index whose key begins with the CPF, their slots are reused in record order
// (a record already equal is not written at all), only the records beyond
// the old ones are appended and only the old ones left over are marked
// deleted. Every index attached to the table follows each change. Records of
// other taxpayers, deleted ones included, are never read or written: nothing
// is packed.
//
// Crash safety. Before its first write the replacement writes and syncs a
// rollback journal (journal.h) with the old bytes of every slot it will
// overwrite and of the header; when done it syncs the table and its indexes and
// removes the journal. A process killed at any moment thus leaves either the
// old records of the taxpayer (the journal undoes the part written, when the
// table is next opened exclusively or before the next replacement) or the new
// ones; the indexes are rebuilt after a rollback. A failure reported while the
// replacement runs is rolled back at once when the disk allows, so the caller
// sees the old records and may simply save again.
#ifndef DODU_STORE_REPLACE_H_
#define DODU_STORE_REPLACE_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/env.h"
#include "platform/status.h"
#include "store/dbf_record.h"
#include "store/journal.h"
#include "store/table.h"
#include "store/workarea.h"

namespace dodu::store {

struct ReplaceStats {
  uint32_t rewritten = 0;  // old slots overwritten with a new record
  uint32_t unchanged = 0;  // old slots that already held the new record
  uint32_t appended = 0;
  uint32_t deleted = 0;    // old records marked deleted (surplus)
  bool recovered = false;  // an earlier interrupted replacement was rolled back first
  bool operator==(const ReplaceStats&) const = default;
};

// Replaces the records of taxpayer `cpf` in the table open in `area` by
// `records`, in their order (records marked deleted among them are skipped).
// Needs the table opened exclusively (kInvalid otherwise) and an order of the
// area whose key begins with the CPF field (kInvalid otherwise). Each record
// must have the table's layout and carry `cpf` in its CPF field (kInvalid,
// nothing written). Tables with memo fields are refused (kInvalid): their
// records point into a memo file of their own.
//
// First rolls back an interrupted earlier replacement of the table
// (stats.recovered). On kIoError / kCorrupt while writing, the part written is
// rolled back before returning when possible; otherwise the journal stays and
// the next exclusive open or replacement undoes it.
Result<ReplaceStats> ReplaceTaxpayerRecords(platform::Env& env, WorkArea& area,
                                            std::string_view cpf,
                                            const std::vector<Record>& records);

// The same with the live records of `work_copy` (a taxpayer's work copy, same
// layout), read in record order.
Result<ReplaceStats> ReplaceFromWorkCopy(platform::Env& env, WorkArea& area, std::string_view cpf,
                                         Table& work_copy);

// Deferred replacements: a run of replacements of one table, held exclusively
// from its beginning to its commit, that share one rollback journal and one
// sync, for a caller that keeps an intent log of its own for every change of
// the run (the batch import's declaration journals) and so can redo them.
//
// BeginDeferredReplacements writes and syncs the journal of the table as it is
// (its header, size and the bytes past its records): a crash at any later
// moment of the run rolls the table back to that state on its next exclusive
// open, the indexes rebuilt. ReplaceTaxpayerRecordsDeferred then replaces as
// ReplaceTaxpayerRecords does, without a sync: appends need nothing more; the
// old bytes of slots the table held when the run began are added to the journal
// (synced) before they are overwritten. A failure leaves the run's part written:
// the caller rolls the run back (RecoverReplacement) and redoes from its log.
// CommitDeferredReplacements syncs the table and its indexes and removes the
// journal: the run's changes are durable from then on.
//
// Runs of several tables begun together: with JournalSync::kByCaller the
// journal is written but not synced, and the caller makes the journals of all
// the tables durable at once (SyncJournals, journal.h) before the first
// replacement of any of them. The runs are committed together by
// CommitDeferredReplacementsTogether.
Status BeginDeferredReplacements(platform::Env& env, WorkArea& area,
                                 JournalSync sync = JournalSync::kNow);
Result<ReplaceStats> ReplaceTaxpayerRecordsDeferred(platform::Env& env, WorkArea& area,
                                                    std::string_view cpf,
                                                    const std::vector<Record>& records);
Status CommitDeferredReplacements(platform::Env& env, WorkArea& area);

// Commits the deferred runs of `runs` together, with `also` (tables the caller
// wrote beside them that no journal covers, made durable in the same step).
// Every table and index of both is made durable first: one sync of the file
// system where that can be done at once (platform::SyncFileSystem), else file
// by file. Only then are the journals removed, and their folder synced once:
// from that sync on no run rolls back. A failure before the removals leaves
// every journal (the next exclusive open rolls back); one after leaves those
// not yet removed, or their removal not durable: the caller keeps its own log
// so that the tables rolled back are redone. kIoError.
Status CommitDeferredReplacementsTogether(platform::Env& env, const std::vector<WorkArea*>& runs,
                                          const std::vector<WorkArea*>& also);

// A replacement prepared to be written with those of other tables as one
// step, under the caller's intent log (a save: import/logged_change.h): the
// rollback journals of all of them made durable by one sync before the first
// write to any of them, the tables by one sync and the journals removed
// together (CommitDeferredReplacementsTogether) once every one is written.
//
// PrepareReplacement checks and plans as ReplaceTaxpayerRecords does (and
// rolls back an interrupted earlier replacement first), and writes the
// journal of a plan with changes without a sync (JournalSync::kByCaller);
// nothing of the table is written. The caller makes the journals durable
// (SyncJournals) and then applies each, with the table still held:
// ApplyPreparedReplacement writes the plan without a sync. A failure of it
// leaves the part written under the journal: the caller rolls it back
// (RecoverReplacement). A plan without changes has no journal and writes
// nothing.
struct ReplacementPlan {
  std::vector<std::pair<RecNo, std::string>> writes;  // slot, new bytes
  std::vector<RecNo> deletes;
  std::vector<std::string> appends;
  uint32_t unchanged = 0;
  bool empty() const { return writes.empty() && deletes.empty() && appends.empty(); }
};
struct PreparedReplacement {
  ReplacementPlan plan;
  ReplaceStats stats;
  bool journaled() const { return !plan.empty(); }
};
Result<PreparedReplacement> PrepareReplacement(platform::Env& env, WorkArea& area,
                                               std::string_view cpf,
                                               const std::vector<Record>& records);
Result<ReplaceStats> ApplyPreparedReplacement(WorkArea& area, const PreparedReplacement& prepared);

// Rolls back an interrupted replacement of the table open in `area` (held
// exclusively) and makes the open table and its orders reread their files.
// Answers whether there was one. See RollBackInterruptedReplacement.
Result<bool> RecoverReplacement(platform::Env& env, WorkArea& area);

}  // namespace dodu::store

#endif  // DODU_STORE_REPLACE_H_
