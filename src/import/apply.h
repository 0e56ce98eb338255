// The apply step: a taxpayer's plan (conversion.h) written into the tables of
// the destination data folder (`ctx.data_folder`), all or nothing.
//
// Before anything is written every table the plan touches is had: the
// multi-record tables opened exclusively (waiting as a save waits, the operator
// may give up), the register record and the declaration record locked (5
// seconds). The taxpayer's records of each multi-record table are then replaced
// in place under the store's rollback journal (store/replace.h); should a later
// table fail, the tables already written get their old records back. The
// register record is written last. Before the first table is written the whole
// new declaration goes to an intent log (declaration_journal.h), synced, which
// the next run completes should this one die half-way: a taxpayer holds either
// the old declaration or the new one in every table, never a mix.
//
// Refusals, with nothing written:
// - kLocked: a table or record could not be had, or the declaration is open at
//   another station (`NUSUAT` another terminal; the message says which);
// - kNotFound: the plan needs a registered taxpayer and there is none;
// - kInvalid: a number does not fit its field (a format error of the file).
// A text longer than its field is cut and named in `ApplyReport::notes`.
#ifndef DODU_IMPORT_APPLY_H_
#define DODU_IMPORT_APPLY_H_

#include <map>
#include <string>
#include <vector>

#include "import/conversion.h"
#include "import/declaration_journal.h"
#include "platform/status.h"
#include "store/opener_context.h"
#include "store/replace.h"
#include "store/workarea.h"

namespace dodu::import {

// What the destination holds of taxpayer `cpf` (the register record), for the
// conversion. Opens the register shared in its area.
// With `held`, a batch run's tables: committed first when `cpf` has a
// declaration journal.
Result<Existing> ReadExisting(store::OpenerContext& ctx, store::WorkAreas& areas,
                              const std::string& cpf, HeldTables* held = nullptr);

struct ApplyReport {
  std::map<int, store::ReplaceStats> tables;
  bool register_added = false;
  std::vector<std::string> notes;  // texts cut to their field (cp850)
};

// How long an open of the import waits for a table another station holds
// before asking whether to keep waiting (a batch run answers no): as long as
// a save waits. Five seconds gave up on stations of one folder that only
// took their turn.
inline constexpr int kImportAskAfterMs = 30000;

// With `held` (a batch run, held_tables.h) the multi-record tables are had
// through it and kept, written without their own syncs, and the declaration
// journal stays until the run commits; a failure half-way rolls the run back
// and redoes its finished declarations (HeldTables::Abort).
Result<ApplyReport> ApplyPlan(store::OpenerContext& ctx, store::WorkAreas& areas,
                              const TaxpayerPlan& plan, HeldTables* held = nullptr);

// Completes the import of taxpayer `cpf` that a crash cut short, from its
// intent log (declaration_journal.h): every table given the taxpayer's records
// of the log, the log removed. Answers false when there was none (or only a
// log cut short, which is removed: nothing had been written). kLocked when a
// table or record is held by another station (the import may be alive there:
// retry later); kCorrupt when the log does not fit the tables; kIoError.
Result<bool> RecoverInterruptedImport(store::OpenerContext& ctx, store::WorkAreas& areas,
                                      const std::string& cpf);

// The same for every log of the data folder (those of every writer: import,
// save, deletion, recall); answers the CPFs completed. A log whose writer is
// alive (it holds the log's lock) is passed over in silence. Each is tried;
// the first failure is answered after all were.
Result<std::vector<std::string>> RecoverInterruptedImports(store::OpenerContext& ctx,
                                                          store::WorkAreas& areas);

// Completes the log at `path` (its writer gone: claimed here, or `own` when the
// caller holds it) and removes it. Answers false when there was none or it was
// cut short (removed). kLocked when its writer lives or a table is held by
// another station; kCorrupt when the log does not fit the tables (it stays).
Result<bool> CompleteJournal(store::OpenerContext& ctx, store::WorkAreas& areas,
                             const std::string& path, JournalHold* own = nullptr);

// Gives the table open in `area` (exclusively for the taxpayer's records
// replaced whole, shared otherwise) what `t` holds for taxpayer `cpf`: the
// roll forward of one table of a log, harmless where it is there already.
// Record and file locks it needs and does not hold are taken (5 seconds) and
// let go. Not synced. kCorrupt when the log does not fit the table.
Status WriteJournalTable(store::OpenerContext& ctx, store::WorkArea& area, const std::string& cpf,
                         const JournalTable& t);

// Puts the cells of `row` into `record` by field name. kInvalid names the field
// when the table has no such field, the value is of another type or a number
// does not fit; cut texts are added to `notes`.
Status FillRecord(store::Record& record, const Row& row, std::vector<std::string>& notes);

}  // namespace dodu::import

#endif  // DODU_IMPORT_APPLY_H_
