// The variable-income statements of the open declaration in the work copy of
// table 07 (area 27): a person's statement read from its rows (PRENCHE_MAT),
// written back (GRAVA_RV), and the declaration figures I3_20, I4_03, I13_47,
// PREJRVA and LUCRRVA rebuilt from every statement row (CALC_GRV), which
// loading, the statement screen and the batch run. The computations are
// tax/variable_income.h.
//
// Neither the work copy's key (BEM_NRO, RVAR_NRO, DAY_TRADE) nor the work area
// tells the persons apart: every read, overwrite and delete here matches
// `CPF_DEPE` (blank for the holder) on each record, so a person's save never
// touches another person's rows.
#ifndef DODU_DECLARATION_VARIABLE_INCOME_H_
#define DODU_DECLARATION_VARIABLE_INCOME_H_

#include <string_view>
#include <vector>

#include "platform/status.h"
#include "tax/variable_income.h"

namespace dodu::core {
class Variables;
}
namespace dodu::store {
class OpenerContext;
class WorkArea;
}  // namespace dodu::store

namespace dodu::declaration {

class DeclarationSession;

// The live statement rows (`TIPO_BEM` 4) of the work copy, in record order.
// kCorrupt / kInvalid / kNotFound as the record's typed getters. A null area:
// no rows.
Result<std::vector<tax::VariableIncomeRow>> ReadVariableIncomeRows(store::WorkArea* gains07);

// PRENCHE_MAT: the statement of `column` ('1', '2', '3') for `person` (the
// dependant's CPF, "" the holder), recomputed.
Result<tax::Statement> ReadStatement(DeclarationSession& session, char column,
                                     std::string_view person);

// GRAVA_RV: the statement's lines into the work copy for `person`, `cpf` the
// declaration's.
//   Fund statement: each line 1..10 with a month not zero overwrites the
//   person's row of the line (appended when missing; further rows of the same
//   person, line and column deleted); a line all zero deletes the person's rows
//   of the line; then the person's fund rows of the older layout (lines above
//   10) are deleted.
//   Stock statements: the person's rows of the column are deleted and one row
//   appended for each line with a month not zero (the day-trade column stops at
//   line 26); then the person's common and day-trade statements are read back
//   from the rows, recomputed and written the same way, so that the month's
//   tax due and to pay (common lines 20 and 27) count both kinds whichever
//   was typed last.
// Each write is made under the record's lock (REC_LOCK / ADD_REC, 5 seconds);
// the store's status on failure (the rows written so far stay).
Status WriteStatement(store::OpenerContext& ctx, store::WorkArea& gains07, std::string_view cpf,
                      const tax::Statement& statement, std::string_view person);
Status WriteStatement(DeclarationSession& session, const tax::Statement& statement,
                      std::string_view person);

// The figures into the variables that exist (I3_20, I4_03, I13_47, PREJRVA,
// LUCRRVA), then the exempt and exclusive totals I13_44 and I13_45.
void ApplyVariableIncomeFigures(core::Variables& vars, const tax::VariableIncomeFigures& f);

// CALC_GRV over the session's work copy. The store's status when it cannot be
// read; the variables are then unchanged.
Status VariableIncomeOfSession(DeclarationSession& session);

}  // namespace dodu::declaration

#endif  // DODU_DECLARATION_VARIABLE_INCOME_H_
