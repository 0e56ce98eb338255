// The rural activity of the open declaration: the computations of
// tax/rural.h over the rural globals and the work copies of tables 15 to 19
// (the activities' records in area 35, the properties in 36, the debts in 38,
// the cash book in 39). The current activity is the session's `CATVATUAL`;
// its figures are the globals, the other activity's are its stored record.
//
// None of these moves the record pointer of a work copy: the rows are read by
// record number.
#ifndef DODU_DECLARATION_RURAL_H_
#define DODU_DECLARATION_RURAL_H_

#include <string>
#include <string_view>
#include <vector>

#include "core/decimal.h"
#include "platform/status.h"
#include "store/dbf_record.h"
#include "tax/rural.h"

namespace dodu::declaration {

class DeclarationSession;

// The live rows of declaration table `table` (16 .. 19, 21) whose
// `ATV_BRASIL` is `activity`, in record order (the lists' order), with their
// record numbers. kNotFound when the work copy is not open.
struct RuralRow {
  store::RecNo recno;
  store::Record record;
};
Result<std::vector<RuralRow>> RuralRowsOf(DeclarationSession& s, int table,
                                          std::string_view activity);

// SOMA_RUR: in ledger modes 0 and 2 the monthly totals `I3_mmOR`/`I3_mmOD`
// of the activity in Brazil are rebuilt from its cash book (area 39) with the
// participations of its properties (area 36). Mode 1, or the activity abroad
// current: nothing changes.
Status SumRuralLedgerOfSession(DeclarationSession& s);

// SOMA_DIV of `activity`: the sums of its debts at the end of the previous and
// of the base year.
Result<tax::RuralDebtTotals> RuralDebtsOf(DeclarationSession& s, std::string_view activity);

// SOMA_DIV for the current activity, its base-year sum into `DIVAD_BR` or
// `DIVAD_EX`.
Status RuralDebtsOfSession(DeclarationSession& s);

// The US$ totals of the properties abroad (Σ RESUS, OPC20US, OPC20RS as
// stored in area 36).
Result<tax::PropertyAbroad> PropertiesAbroadTotals(DeclarationSession& s);

// CALCRUR(14) on the current activity (abroad at `dollar_rate`, NVALDOLAR),
// the figures into the globals, then CALC_PREJU.
Status RuralResultOfSession(DeclarationSession& s, const core::Decimal& dollar_rate);

// CALC_PREJU: both activities into `I13_07`, `I3_11`, `PREJRUR`, `EMPRUR`,
// `AMORUR` and the per-activity totals. The current activity comes from the
// globals once they hold it (PRENCHEAAR ran), otherwise from its stored
// record, as the other one always does; the activity abroad counts only with
// `AAR_EXTER` "S". Without rural activity nothing changes.
Status CalcPrejuOfSession(DeclarationSession& s);

}  // namespace dodu::declaration

#endif  // DODU_DECLARATION_RURAL_H_
