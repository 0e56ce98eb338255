// The steps the annual calculation takes through tax::CalcHooks, over the open
// declaration: the carnê-leão of the person the month grid holds, the
// single-quota automatic-debit rule and the cash balance with the patrimony
// variation, preceded by the rural activity's declaration-wide figures
// (CALC_PREJU, declaration/rural.h). The calculation screen, the load's BALANCO and the save's whole
// calculation run with them, so that lines 29 and 30, DEBITAUT, SALDO and
// INDGAS are as current as the summary they go with.
#ifndef DODU_DECLARATION_CALC_HOOKS_H_
#define DODU_DECLARATION_CALC_HOOKS_H_

#include <memory>

#include "core/date.h"
#include "core/variables.h"
#include "platform/status.h"
#include "tax/annual_calc.h"

namespace dodu::declaration {

class DeclarationSession;

// The hooks over `session`, which must outlive them and whose variables the
// calculation runs on. The hooks answer nothing, so the status of the last
// step that failed (the carnê-leão pass, reading the rows for the cash
// balance, or the gains of tables 07 and 08 for screen 5's exempt parts) is
// kept in `*last` when it is not null, for the caller to report.
tax::CalcHooks DeclarationCalcHooks(DeclarationSession& session,
                                    std::shared_ptr<Status> last = nullptr);

// The single-quota automatic-debit rule (VEJA_UMA_QUOTA) over the variables:
// with one quota the flag DEBITAUT becomes what the rule leaves ("N" after
// 10/06 without an earlier delivery). Several quotas or none: nothing changes.
void AutomaticDebitStep(core::Variables& vars, const core::Date& today);

// The quota rule (FQTD_QUOTA) over the variables without showing its message:
// QTD_QUOTA, I13_37 and DEBITAUT follow the balance to pay I13_36.
void QuotaStep(core::Variables& vars, const core::Date& today);

}  // namespace dodu::declaration

#endif  // DODU_DECLARATION_CALC_HOOKS_H_
