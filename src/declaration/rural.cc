/*
 * Links the session's rural globals and work copies to the tax/rural computations. RuralRowsOf is
 * the shared reader: it returns the live rows of one table whose ATV_BRASIL equals the activity
 * ("S" or "N"), each with its record number. On top of it, the cash book is summed into the
 * monthly I3_ globals, debts and properties abroad are totalled, and the current activity's result
 * is computed. RuralResultOfSession writes its figures into the globals before calling
 * CalcPrejuOfSession, which reads them back for the current activity and reads the stored record
 * for the other.
 */
#include "declaration/rural.h"

#include <optional>

#include "declaration/internal/tables.h"
#include "declaration/session.h"
#include "store/record_values.h"
#include "store/table.h"
#include "store/work_areas.h"

namespace dodu::declaration {
namespace {

using core::Decimal;
using internal::Mm;
using internal::Trimmed;

// A missing or non-text variable reads as "", so an absent TEMRURAL or AAR_EXTER never equals "S".
std::string TextVar(const core::Variables& v, const char* name) {
  if (!v.Has(name) || v.Type(name) != core::ValueType::kText) return "";
  return Trimmed(v.Text(name));
}

// A missing or non-number variable reads as 0. In SumRuralLedgerOfSession this means an absent
// TIPO_LANCA is treated as mode 0.
int64_t WholeVar(const core::Variables& v, const char* name) {
  if (!v.Has(name) || v.Type(name) != core::ValueType::kNumber) return 0;
  return internal::Whole(v.Number(name));
}

// The figures of an activity as its record of table 15 stores them.
Result<tax::RuralFigures> FiguresOfRecord(const store::Record& r, bool brazil) {
  // The pointer array lets one loop fill the seven I4R_ fields in order, i = 0 through 6.
  tax::RuralFigures f;
  Decimal* const fields[] = {&f.i4r_01, &f.i4r_02, &f.i4r_03, &f.i4r_04, &f.i4r_05, &f.i4r_06,
                             &f.i4r_07};
  for (int i = 0; i < 7; ++i) {
    DODU_ASSIGN_OR_RETURN(*fields[i], store::NumberIfPresent(r, "I4R_" + Mm(i + 1)));
  }
  DODU_ASSIGN_OR_RETURN(f.i5_08, store::NumberIfPresent(r, "I5_08"));
  DODU_ASSIGN_OR_RETURN(f.i5_09, store::NumberIfPresent(r, "I5_09"));
  DODU_ASSIGN_OR_RETURN(f.i5_10, store::NumberIfPresent(r, "I5_10"));
  DODU_ASSIGN_OR_RETURN(f.i6_10, store::NumberIfPresent(r, "I6_10"));
  // Brazil reads OPT_20 and abroad reads OPT_20E. The option is on only when the trimmed value is
  // exactly "S".
  DODU_ASSIGN_OR_RETURN(std::string opt, r.GetTrimmed(brazil ? "OPT_20" : "OPT_20E"));
  f.option20 = opt == "S";
  return f;
}

// The stored figures of `activity` (zeros when it has no record yet).
Result<tax::RuralFigures> StoredFigures(DeclarationSession& s, std::string_view activity) {
  store::WorkArea* w = s.areas().Get(store::kRuralArea);
  if (w == nullptr) return Status::NotFound("the rural work copy is not open");
  const std::string cpf = Trimmed(s.vars().Text("CPF"));
  std::optional<store::Record> mine;
  // Returning !mine stops the walk at the first record matching both activity and CPF, so a later
  // duplicate is never read.
  DODU_RETURN_IF_ERROR(store::ForEachLiveUntil(
      w->table(), [&](store::RecNo, const store::Record& r) -> Result<bool> {
        DODU_ASSIGN_OR_RETURN(std::string act, r.GetTrimmed("ATV_BRASIL"));
        DODU_ASSIGN_OR_RETURN(std::string who, r.GetTrimmed("CPF"));
        if (act == activity && who == cpf) mine = r;
        return !mine;
      }));
  // No record for this CPF and activity yields the default-constructed figures, not an error.
  if (!mine) return tax::RuralFigures{};
  return FiguresOfRecord(*mine, activity == "S");
}

}  // namespace

Result<std::vector<RuralRow>> RuralRowsOf(DeclarationSession& s, int table,
                                          std::string_view activity) {
  store::WorkArea* w = s.WorkCopy(table);
  if (w == nullptr) return Status::NotFound("the work copy of table " + Mm(table) + " is not open");
  std::vector<RuralRow> rows;
  DODU_RETURN_IF_ERROR(
      store::ForEachLive(w->table(), [&](store::RecNo n, const store::Record& r) -> Status {
        DODU_ASSIGN_OR_RETURN(std::string act, r.GetTrimmed("ATV_BRASIL"));
        // Each row keeps its record number with the record, in the order ForEachLive visits them.
        // Rows of the other activity are left out.
        if (act == activity) rows.push_back({n, r});
        return Status::Ok();
      }));
  return rows;
}

Status SumRuralLedgerOfSession(DeclarationSession& s) {
  core::Variables& v = s.vars();
  const int64_t mode = WholeVar(v, "TIPO_LANCA");
  // Ledger mode 1, or the activity abroad being current, leaves the I3_ globals untouched.
  if (mode == tax::kLedgerTotalsOnly || s.CATVATUAL() != "S") return Status::Ok();
  DODU_ASSIGN_OR_RETURN(std::vector<RuralRow> properties, RuralRowsOf(s, 16, "S"));
  std::vector<Decimal> shares;
  // The shares are filled in the same order as the property rows and are passed positionally to
  // SumRuralLedger.
  for (const RuralRow& p : properties) {
    DODU_ASSIGN_OR_RETURN(Decimal share, p.record.GetNumber("I2R_04"));
    shares.push_back(share);
  }
  DODU_ASSIGN_OR_RETURN(std::vector<RuralRow> ledger, RuralRowsOf(s, 19, "S"));
  std::vector<tax::RuralLedgerEntry> entries;
  for (const RuralRow& row : ledger) {
    tax::RuralLedgerEntry e;
    DODU_ASSIGN_OR_RETURN(e.date, row.record.GetDate("DT_LC"));
    DODU_ASSIGN_OR_RETURN(e.value, row.record.GetNumber("VALOR"));
    DODU_ASSIGN_OR_RETURN(Decimal n, row.record.GetNumber("NROIMO"));
    // The property number keeps only the whole part of NROIMO.
    e.property = static_cast<int>(internal::Whole(n));
    DODU_ASSIGN_OR_RETURN(std::string kind, row.record.GetTrimmed("TIPOCR"));
    if (kind != "C" && kind != "D") continue;  // neither receipt nor expense
    e.receipt = kind == "C";
    entries.push_back(e);
  }
  const tax::RuralMonths months = tax::SumRuralLedger(entries, shares, static_cast<int>(mode));
  // months[m - 1] holds month m. Every month's receipts and expenses are overwritten, including
  // months with no entries.
  for (int m = 1; m <= 12; ++m) {
    v.SetNumber("I3_" + Mm(m) + "OR", months[m - 1].receipts);
    v.SetNumber("I3_" + Mm(m) + "OD", months[m - 1].expenses);
  }
  return Status::Ok();
}

Result<tax::RuralDebtTotals> RuralDebtsOf(DeclarationSession& s, std::string_view activity) {
  DODU_ASSIGN_OR_RETURN(std::vector<RuralRow> debts, RuralRowsOf(s, 18, activity));
  std::vector<tax::RuralDebtRow> rows;
  for (const RuralRow& d : debts) {
    tax::RuralDebtRow r;
    DODU_ASSIGN_OR_RETURN(r.previous, d.record.GetNumber("I9R_2"));
    DODU_ASSIGN_OR_RETURN(r.current, d.record.GetNumber("I9R_3"));
    rows.push_back(r);
  }
  return tax::SumRuralDebts(rows);
}

Status RuralDebtsOfSession(DeclarationSession& s) {
  DODU_ASSIGN_OR_RETURN(tax::RuralDebtTotals t, RuralDebtsOf(s, s.CATVATUAL()));
  // Only the base-year total is kept; the previous-year sum is discarded. A session without the
  // variable is left unchanged.
  const char* name = s.CATVATUAL() == "S" ? "DIVAD_BR" : "DIVAD_EX";
  if (s.vars().Has(name)) s.vars().SetNumber(name, t.current);
  return Status::Ok();
}

Result<tax::PropertyAbroad> PropertiesAbroadTotals(DeclarationSession& s) {
  // The properties abroad are the table 16 rows whose ATV_BRASIL is "N".
  DODU_ASSIGN_OR_RETURN(std::vector<RuralRow> rows, RuralRowsOf(s, 16, "N"));
  std::vector<tax::PropertyAbroad> props;
  for (const RuralRow& r : rows) {
    tax::PropertyAbroad p;
    DODU_ASSIGN_OR_RETURN(p.result_us, r.record.GetNumber("RESUS"));
    DODU_ASSIGN_OR_RETURN(p.twenty_us, r.record.GetNumber("OPC20US"));
    DODU_ASSIGN_OR_RETURN(p.twenty_rs, r.record.GetNumber("OPC20RS"));
    props.push_back(p);
  }
  return tax::SumPropertiesAbroad(props);
}

Status RuralResultOfSession(DeclarationSession& s, const Decimal& dollar_rate) {
  const bool brazil = s.CATVATUAL() == "S";
  tax::RuralFigures f = tax::RuralFiguresOf(s.vars(), brazil);
  if (brazil) {
    tax::ComputeRuralResult(f);
  } else {
    DODU_ASSIGN_OR_RETURN(tax::PropertyAbroad totals, PropertiesAbroadTotals(s));
    const tax::RuralAbroadInput abroad{totals, dollar_rate};
    tax::ComputeRuralResult(f, &abroad);
  }
  // The figures are stored first, so CalcPrejuOfSession finds the current activity's new values in
  // the globals.
  tax::StoreRuralFigures(f, s.vars());
  return CalcPrejuOfSession(s);
}

Status CalcPrejuOfSession(DeclarationSession& s) {
  core::Variables& v = s.vars();
  // Only TEMRURAL gates this. With it not "S", nothing is written even when AAR_EXTER is "S".
  if (TextVar(v, "TEMRURAL") != "S") return Status::Ok();
  const bool with_abroad = TextVar(v, "AAR_EXTER") == "S";
  auto activity = [&](std::string_view act) -> Result<tax::RuralActivity> {
    tax::RuralActivity a;
    // The globals are used only after the rural load and only for the activity that is current;
    // any other case reads the stored record.
    if (s.rural_loaded() && s.CATVATUAL() == act) {
      a.figures = tax::RuralFiguresOf(v, act == "S");
    } else {
      DODU_ASSIGN_OR_RETURN(a.figures, StoredFigures(s, act));
    }
    DODU_ASSIGN_OR_RETURN(a.debts, RuralDebtsOf(s, act));
    return a;
  };
  DODU_ASSIGN_OR_RETURN(tax::RuralActivity brazil, activity("S"));
  tax::RuralActivity abroad;
  // Without AAR_EXTER "S" the abroad activity is neither read nor passed; a null pointer goes to
  // CombineRuralActivities instead.
  if (with_abroad) {
    DODU_ASSIGN_OR_RETURN(abroad, activity("N"));
  }
  tax::StoreRuralDeclaration(
      tax::CombineRuralActivities(brazil, with_abroad ? &abroad : nullptr), v);
  return Status::Ok();
}

}  // namespace dodu::declaration
