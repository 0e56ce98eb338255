// The ledger entries of a taxpayer (table 13) and their transfer into the
// stored declaration: what main-menu option 12 does below its screen.
//
// Lifecycle. BeginLedger marks the taxpayer's register record (`NUSUAT`) with
// this terminal, under its record lock, and copies his entries into this
// terminal's work copy ("TMP_13" + terminal, work folder, area 33, held
// exclusively); a file beside it ("TMP_13" + terminal + ".CPF") names the
// taxpayer, which tells a station killed inside option 12 apart from a
// declaration left open by option 11. Entries are typed into the work copy
// (AppendLedgerEntry). TransferLedger posts them (ledger_posting.h) and writes
// the taxpayer's tables 01, 02, 06 and 13 in one change through the import's
// apply step (one intent log: a kill leaves the old rows of every table or the
// new ones). EndLedger writes the work copy back into table 13 in one
// replacement and clears the mark; the work copy stays until that succeeded.
//
// A station killed in between leaves the mark and the work copy:
// FinishInterruptedLedger (run by the next selection of the taxpayer on this
// terminal) writes the work copy back as EndLedger would and clears the mark.
// While the mark stands, no other station opens the declaration, and the
// import refuses it (its NUSUAT check).
#ifndef DODU_DECLARATION_LEDGER_H_
#define DODU_DECLARATION_LEDGER_H_

#include <optional>
#include <string>
#include <vector>

#include "declaration/ledger_posting.h"
#include "platform/status.h"
#include "store/opener_context.h"
#include "store/workarea.h"

namespace dodu::declaration {

// The work copy's area.
inline constexpr store::WorkAreaId kLedgerCopyArea = store::WorkAreaId::OfTable(33);

// The chart of accounts (table 62 of the installation folder) as a lookup.
// kNotFound when the table is missing.
Result<std::vector<LedgerAccount>> ReadLedgerAccounts(store::OpenerContext& ctx,
                                                      store::WorkAreas& areas);
std::optional<LedgerAccount> FindAccount(const std::vector<LedgerAccount>& chart,
                                         const std::string& code);

// Marks the register record of `cpf` with this terminal (kLocked when another
// terminal's mark stands: the declaration is open there; kNotFound without a
// register record) and opens the work copy with the taxpayer's entries.
// kLocked as well when the work copy cannot be had exclusively.
Status BeginLedger(store::OpenerContext& ctx, store::WorkAreas& areas, const std::string& cpf);

// The entries of the open work copy, in record order.
Result<std::vector<LedgerEntry>> LedgerEntries(store::WorkAreas& areas);

// Appends `e` to the work copy (not transferred), numbered after the last.
Status AppendLedgerEntry(store::WorkAreas& areas, const std::string& cpf, LedgerEntry e);

struct LedgerTransfer {
  PostingReport posting;
  std::vector<std::string> notes;  // texts cut to their field (cp850)
};

// Posts the work copy's untransferred entries into the stored declaration of
// `cpf` and marks them transferred there and in the work copy. Nothing is
// written when a table or record cannot be had (kLocked) or a figure does not
// fit its field (kInvalid).
Result<LedgerTransfer> TransferLedger(store::OpenerContext& ctx, store::WorkAreas& areas,
                                      const std::string& cpf, const std::string& name,
                                      const std::vector<LedgerAccount>& chart);

// Writes the work copy back into table 13 (one replacement of the taxpayer's
// entries), closes and removes it, and clears the mark.
Status EndLedger(store::OpenerContext& ctx, store::WorkAreas& areas, const std::string& cpf);

// Whether this terminal was killed inside option 12 for `cpf` (its marker).
bool LedgerInterrupted(const store::OpenerContext& ctx, const std::string& cpf);

// The end of an interrupted option 12: the work copy (when it holds `cpf`'s
// entries) written back, the mark cleared, the marker removed.
Status FinishInterruptedLedger(store::OpenerContext& ctx, store::WorkAreas& areas,
                               const std::string& cpf);

}  // namespace dodu::declaration

#endif  // DODU_DECLARATION_LEDGER_H_
