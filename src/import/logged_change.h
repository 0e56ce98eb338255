// A change of one or several declarations written under one intent log
// (declaration_journal.h): the save of an open declaration, the deletion and
// the recall of declarations. The tables are had by the caller (the
// multi-record ones exclusively, the register shared); the change is then
//
// 1. its log written, synced and held (the commit of the change: from then on
//    the next start of any station or batch run completes it should this
//    process die),
// 2. each table of each taxpayer written in the log's order,
// 3. every table written synced, and the log removed.
//
// When each table appears once in the change (a save), the multi-record
// tables are replaced as one step (store/replace.h, PrepareReplacement): the
// log renamed in unsynced and every rollback journal written, all of them made
// durable by one sync (the commit point) before step 2, and in step 3 every
// table made durable by one sync, then the journals removed and their folder
// synced once. A save costs the same four syncs whatever the number of tables
// it changes.
//
// A write that fails puts back what was written (the `before` images, written
// the same way) and removes the log: nothing changed, and the message says so.
// When the putting back fails too the log stays, unheld, and the next start
// completes the change: the message says that instead.
#ifndef DODU_IMPORT_LOGGED_CHANGE_H_
#define DODU_IMPORT_LOGGED_CHANGE_H_

#include <functional>
#include <string>
#include <vector>

#include "import/declaration_journal.h"
#include "platform/status.h"
#include "store/opener_context.h"
#include "store/workarea.h"

namespace dodu::import {

struct LoggedChange {
  // The records the change leaves, per taxpayer and table, in writing order.
  std::vector<DeclarationImage> after;
  // The same tables as they were, for the undo: a one-record table whose
  // record did not exist has no record here (the one written is deleted).
  std::vector<DeclarationImage> before;
  // The open area of table `number` (nullptr: not had; kInvalid).
  std::function<store::WorkArea*(int number)> area_of;
};

// Writes `change` in the data folder of `ctx`. OK: every table holds `after`.
// kLocked: a live writer holds a log of the same taxpayers. Any other code: a
// write failed; the message tells whether the change was undone ("nada foi
// gravado") or will be completed at the next start. Texts in code page 850.
Status WriteLoggedChange(store::OpenerContext& ctx, const LoggedChange& change);

// The message suffixes of a failed change (code page 850).
std::string UndoneText();
std::string CompletedLaterText();

}  // namespace dodu::import

#endif  // DODU_IMPORT_LOGGED_CHANGE_H_
