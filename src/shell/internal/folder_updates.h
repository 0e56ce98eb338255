// The main-menu routines that change a shared declaration table for every
// taxpayer of the data folder: the one-cent markers of the income from legal
// entities (option 37), the flag that sends the mobile number and e-mail to
// the official program (38) and the municipality codes of the assets (40 (2)).
// They do the data work only, without a screen; the menu actions ask first
// and tell the outcome (short_menu_actions.h).
//
// Declarations open at another station: the register (table 09) names in
// NUSUAT the terminal that has the declaration open. That station saves its
// own work copies back over the shared tables when it closes, so a change made
// here meanwhile would be undone for that taxpayer without anyone knowing.
// Every taxpayer whose NUSUAT names another terminal that is running is
// therefore left as it is and reported in `not_changed`, with those whose
// record could not be locked.
//
// Each record is locked on its own while it is written (record lock of the
// opener, store/rec_lock.h) and let go at once; a record that already holds
// the value is not written. The declaration table is opened shared in its
// area when it is not open, and closed again afterwards.
#ifndef DODU_SHELL_INTERNAL_FOLDER_UPDATES_H_
#define DODU_SHELL_INTERNAL_FOLDER_UPDATES_H_

#include <set>
#include <string>
#include <vector>

#include "platform/status.h"
#include "store/opener_context.h"
#include "store/workarea.h"

namespace dodu::shell {

struct FolderUpdateReport {
  int records_changed = 0;
  // 40 (2): assets whose municipality code was found (written now or already
  // right), and the different taxpayers met in the assets table.
  int items_filled = 0;
  int declarations = 0;
  // Taxpayers (CPF, 11 digits) that needed the change and did not get it:
  // open at another running terminal, or a record lock refused.
  std::set<std::string> not_changed;
};

// The CPFs of the data folder's register whose NUSUAT names a terminal other
// than this one that is running now. A missing register gives none.
Result<std::set<std::string>> OpenAtOtherTerminals(store::OpenerContext& ctx);

// Option 37: in table 02 every one of I1_4, I1_15, I1_16, I1_17, I1_18, I1_32,
// I1_33, I1_37 and I1_38 that equals 0.01 becomes 0 (each record under
// REC_LOCK(2)). Errors: the table cannot be opened (its box shown by the opener).
Result<FolderUpdateReport> ClearCentMarkers(store::OpenerContext& ctx, store::WorkAreas& areas);

// Option 38: NOVREG of every record of table 01 becomes `send`.
Result<FolderUpdateReport> SetContactFlag(store::OpenerContext& ctx, store::WorkAreas& areas,
                                          bool send);

// Option 40 (2): every asset (table 04) with MUNICIMO and UFIMO filled gets
// CODMIMO from the municipality search over the installation's municipality
// tables (read shared; no index is built). The record lock is tried once:
// refused, the run stops with kLocked and what was done so far in the report
// (`partial`). kLocked also when the assets table cannot be opened shared.
Result<FolderUpdateReport> FillMunicipalityCodes(store::OpenerContext& ctx, store::WorkAreas& areas,
                                                 FolderUpdateReport* partial = nullptr);

// The lines naming the taxpayers left unchanged: "Não alterados " + n +
// " contribuinte(s) com a declaração aberta em outro terminal:" and their CPFs
// punctuated, four to a line. Empty when there are none. Code page 850.
std::vector<std::string> NotChangedLines(const std::set<std::string>& cpfs);

}  // namespace dodu::shell

#endif  // DODU_SHELL_INTERNAL_FOLDER_UPDATES_H_
