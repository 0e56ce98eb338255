/*
 * Appends a record to a work area and fills it with the presets of the entry profile that asks for
 * it. ADIC_REG adds the record with ADD_REC, takes its number, reads it as the current record,
 * lets ApplyPresets set the fields the profile number calls for from the entry state, and writes
 * the record back. Every preset first checks the layout, so a field the table lacks is skipped
 * silently, and the status of each put is ignored.
 */
#include "entry/internal/adic_reg.h"

#include <cstdio>

#include "gains/average_cost.h"
#include "store/rec_lock.h"

namespace dodu::entry {
namespace {

// Presets skip fields the table does not have.
void PutTextIfPresent(store::Record& r, std::string_view field, std::string_view value) {
  if (r.layout().Find(field) != nullptr) (void)r.PutText(field, value);
}

void PutNumberIfPresent(store::Record& r, std::string_view field, int64_t value) {
  if (r.layout().Find(field) != nullptr) (void)r.PutNumber(field, core::Decimal::FromInt(value));
}

void LineWhenZero(store::Record& r, std::string_view field, store::RecNo recno) {
  if (r.layout().Find(field) == nullptr) return;
  Result<core::Decimal> v = r.GetNumber(field);
  if (v.ok() && v->IsZero()) PutNumberIfPresent(r, field, int64_t{recno.value} * 10);
}

bool OneOf(int p, std::initializer_list<int> set) {
  for (int x : set)
    if (x == p) return true;
  return false;
}

}  // namespace

void ApplyPresets(const EntryContext& ec, int p, store::RecNo recno, store::Record& r) {
  const EntryState& s = ec.state;
  const AppendPresets& pre = s.presets;
  // Profiles below 28 and the rural profiles 34 to 39 take the open taxpayer's CPF; profiles 28 to
  // 33 and 40 and above do not.
  if (p < 28 || (p >= 34 && p <= 39)) PutTextIfPresent(r, "CPF", s.cpf);
  if (p >= 34 && p <= 39) PutTextIfPresent(r, "ATV_BRASIL", pre.rural_activity);
  if (OneOf(p, {1, 2, 16, 17, 18, 20, 24})) {
    PutTextIfPresent(r, "I1_1", pre.income_kind);
    PutTextIfPresent(r, "I1_11", pre.titular);
    // The dependant's CPF is set for profiles 1 and 2 when the income kind is "D", and for
    // profiles 16, 17, 18, 20 and 24 when the holder flag is "N".
    const bool dependant_kind = pre.income_kind == "D" && OneOf(p, {1, 2});
    const bool dependant_line = pre.titular == "N" && OneOf(p, {16, 17, 18, 20, 24});
    if (dependant_kind || dependant_line) PutTextIfPresent(r, "I1_8", pre.dependant_cpf);
  }
  if (p == 3) {
    // The heirs' list gets code 100 and the alimony list 99; any other list leaves CODIDEPEN as
    // appended.
    if (pre.dependant_list == DependantList::kHeirs) PutNumberIfPresent(r, "CODIDEPEN", 100);
    if (pre.dependant_list == DependantList::kAlimony) PutNumberIfPresent(r, "CODIDEPEN", 99);
  }
  if (OneOf(p, {5, 8, 22})) LineWhenZero(r, "I7_0", recno);
  if (OneOf(p, {6, 9, 23})) LineWhenZero(r, "I8_0", recno);
  if (p == 35) LineWhenZero(r, "I8R_0", recno);
  if (p == 36) LineWhenZero(r, "I9R_0", recno);
  if (p == 10) {
    PutNumberIfPresent(r, "BEM_NRO", pre.asset_number);
    // Quotas, funds and others have one kind of share only.
    if (const int kind = gains::ForcedShareKind(pre.share_kind); kind != 0) {
      PutNumberIfPresent(r, "TIPO_ACAO", kind);
    }
  }
  if (OneOf(p, {14, 19})) {
    PutNumberIfPresent(r, "RVAR_NRO", pre.variable_item);
    PutTextIfPresent(r, "DAY_TRADE", pre.day_trade);
  }
  if (OneOf(p, {18, 38})) PutTextIfPresent(r, "TIPOCR", pre.credit_debit);
  if (p == 27) PutNumberIfPresent(r, "REFEREN", pre.asset_line);
  if (p == 48 || p == 49) {
    if (r.layout().Find("DATAG") != nullptr) (void)r.PutDate("DATAG", pre.agenda_day);
    PutTextIfPresent(r, "NOMEAG", pre.agenda_owner);
  }
  if (p == 48) {
    // Profile 48 stamps the current time as HHMM. The % 100 keeps each part to two digits so the
    // text fits the buffer: 9:05 gives "0905".
    platform::CivilTime now = ec.tk.clock().Now();
    char hhmm[8];
    std::snprintf(hhmm, sizeof hhmm, "%02d%02d", now.hour % 100, now.minute % 100);
    PutTextIfPresent(r, "HORAG", hhmm);
  }
  if (p == 49 && r.layout().Find("AVISAG") != nullptr) (void)r.PutLogical("AVISAG", true);
}

Result<store::RecNo> ADIC_REG(EntryContext& ec, store::WorkArea& area, int profile) {
  DODU_RETURN_IF_ERROR(store::ADD_REC(ec.store, area, 5));
  // The new record is current after ADD_REC, so its number is taken from the area.
  const store::RecNo n = area.recno();
  DODU_ASSIGN_OR_RETURN(store::Record rec, area.Current());
  ApplyPresets(ec, profile, n, rec);
  Status st = area.WriteCurrent(rec);
  // A failed write unlocks the new record before returning the error; on success no unlock is done
  // here.
  if (!st.ok()) {
    area.table().UnlockRecord(n);
    return st;
  }
  return n;
}

}  // namespace dodu::entry
