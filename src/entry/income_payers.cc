/*
 * Keeps the shared payers list and the income work area in step with a payer name or a CPF: it
 * adds a payer once by name, reports whether a dependant's lines are taxable or exempt, and
 * deletes a dependant's lines. Every comparison goes through PayerKey, so matches ignore
 * surrounding blanks and letter case. SendPayerToList opens the payers area itself when it is
 * closed and closes it again afterwards. The other two functions work only on an income area that
 * is already open, and return an empty result when it is not.
 */
#include "entry/internal/income_payers.h"

#include <cctype>

#include "entry/internal/income_rows.h"
#include "entry/internal/shared.h"
#include "entry/record_write.h"
#include "store/opener.h"
#include "store/rec_lock.h"
#include "store/record_values.h"
#include "store/work_areas.h"

namespace dodu::entry {
namespace {

constexpr int kPayersList = 74;


// Trims spaces (only ' ') from both ends and upper-cases the rest; e.g. "  acme ltda " becomes
// "ACME LTDA". A blank-only string becomes empty, which callers treat as no key.
std::string PayerKey(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && s[b] == ' ') ++b;
  while (e > b && s[e - 1] == ' ') --e;
  std::string out(s.substr(b, e - b));
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

Result<bool> SendPayerToList(EntryContext& ec, std::string_view name, std::string_view id) {
  const std::string wanted = PayerKey(name);
  if (wanted.empty()) return false;
  const bool was_open = ec.areas.Get(store::kPayersArea) != nullptr;
  // was_open decides the close at the end, so an area opened here is closed again even when the
  // lambda below returns an error.
  if (!was_open) DODU_RETURN_IF_ERROR(store::ABERTURA(ec.store, ec.areas, kPayersList));
  store::WorkArea* area = ec.areas.Get(store::kPayersArea);
  if (area == nullptr) return false;
  // The work runs inside a lambda so that its early error returns still fall through to the close
  // below.
  Result<bool> added = [&]() -> Result<bool> {
    DODU_ASSIGN_OR_RETURN(uint32_t count, area->table().RefreshCount());
    for (uint32_t n = 1; n <= count; ++n) {
      DODU_ASSIGN_OR_RETURN(store::Record r, area->table().Read(store::RecNo{n}));
      // A live record whose NOME matches by key means the payer is already listed, so nothing is
      // added and the result is false.
      if (!r.deleted() && PayerKey(store::TrimmedOr(r, "NOME")) == wanted) return false;
    }
    DODU_RETURN_IF_ERROR(store::ADD_REC(ec.store, *area, kBrowserLockSeconds));
    const store::RecNo n = area->recno();
    Status st = [&]() -> Status {
      DODU_ASSIGN_OR_RETURN(store::Record r, area->Current());
      DODU_RETURN_IF_ERROR(r.PutText("NOME", std::string(name)));
      DODU_RETURN_IF_ERROR(r.PutText("CGCCPF", std::string(id)));
      return area->WriteCurrent(r);
    }();
    // The lock taken by ADD_REC is released whether the field writes succeeded or not, before
    // their error is passed on.
    area->table().UnlockRecord(n);
    DODU_RETURN_IF_ERROR(st);
    return true;
  }();
  if (!was_open) ec.areas.Close(store::kPayersArea);
  return added;
}

DependantIncome DependantIncomeOf(EntryContext& ec, std::string_view cpf) {
  DependantIncome out;
  store::WorkArea* area = ec.areas.Get(store::kIncomeArea);
  if (area == nullptr || PayerKey(cpf).empty()) return out;
  Result<WorkRows> rows = WorkRows::Read(*area);
  if (!rows.ok()) return out;
  for (const core::Variables* line : rows->rows()) {
    const std::string kind = PayerKey(line->Text("I1_1"));
    // Only dependant lines (kind D) and cumulative lines (kind A) count, matched on the CPF in
    // I1_8.
    if ((kind != "D" && kind != "A") || PayerKey(line->Text("I1_8")) != PayerKey(cpf)) continue;
    // A positive I1_4 sets taxable and any other matching line sets exempt, so one CPF can end
    // with both flags true.
    if (line->Number("I1_4").Sign() > 0) {
      out.taxable = true;
    } else {
      out.exempt = true;
    }
  }
  return out;
}

Result<int> DeleteIncomeLinesOf(EntryContext& ec, std::string_view cpf) {
  const std::string wanted = PayerKey(cpf);
  if (wanted.empty()) return 0;
  store::WorkArea* area = ec.areas.Get(store::kIncomeArea);
  if (area == nullptr) return 0;
  DODU_ASSIGN_OR_RETURN(WorkRows rows, WorkRows::Read(*area));
  int deleted = 0;
  for (size_t i = 0; i < rows.rows().size(); ++i) {
    if (PayerKey(rows.rows()[i]->Text("I1_8")) != wanted) continue;
    const store::RecNo n = rows.recnos()[i];
    DODU_RETURN_IF_ERROR(area->GoTo(n));
    // A lock that is already held is used and left in place. Otherwise a lock is taken just for
    // this delete and released afterwards, even when SetDeleted fails.
    const bool held = area->table().HoldsRecordLock(n);
    if (!held) DODU_RETURN_IF_ERROR(store::REC_LOCK(ec.store, *area, kBrowserLockSeconds));
    Status st = area->table().SetDeleted(n, true);
    if (!held) area->table().UnlockRecord(n);
    DODU_RETURN_IF_ERROR(st);
    // Only successful deletions are counted. On an error the deletions made before it stay, and
    // the error is returned instead of the count.
    ++deleted;
  }
  return deleted;
}

}  // namespace dodu::entry
