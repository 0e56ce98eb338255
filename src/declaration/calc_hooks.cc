/*
 * Builds the tax::CalcHooks that the annual calculation calls over the open declaration session,
 * plus two standalone steps for the quota rules. Each hook holds the session by reference and may
 * hold a shared status slot. A failure never stops the calculation: it is copied into `*last` so
 * the caller can report it afterwards.
 */
#include "declaration/calc_hooks.h"

#include <utility>

#include "declaration/carne_leao_pass.h"
#include "declaration/cash_balance.h"
#include "declaration/gain_records.h"
#include "declaration/rural.h"
#include "declaration/session.h"
#include "declaration/station.h"
#include "declaration/work_copy_rows.h"
#include "tax/quota.h"

namespace dodu::declaration {

void AutomaticDebitStep(core::Variables& vars, const core::Date& today) {
  const tax::QuotaInput in = tax::QuotaInputOf(vars, today);
  // Only a single chosen quota with an existing DEBITAUT variable gets the rule. Any other choice
  // returns with the flag untouched.
  if (in.chosen != 1 || !vars.Has("DEBITAUT")) return;
  const tax::DebitCheck d = tax::VejaUmaQuota(in.chosen, in.debit, today, in.delivery);
  // An empty answer from the rule is stored as one blank, so the variable never ends up empty.
  vars.SetText("DEBITAUT", d.debit.empty() ? " " : d.debit);
}

void QuotaStep(core::Variables& vars, const core::Date& today) {
  (void)tax::ApplyQuotas(vars, tax::FqtdQuota(tax::QuotaInputOf(vars, today)));
}

tax::CalcHooks DeclarationCalcHooks(DeclarationSession& session, std::shared_ptr<Status> last) {
  tax::CalcHooks h;
  // The carnê-leão pass reports into its own slot, so a failure is copied into `last` but a later
  // success does not erase a failure already recorded there.
  auto carne_status = std::make_shared<Status>();
  auto carne = CarneLeaoCalcHook(session, carne_status);
  h.carne_leao = [carne, carne_status, last](core::Variables& vars, int mode) {
    carne(vars, mode);
    if (last && !carne_status->ok()) *last = *carne_status;
  };
  h.automatic_debit = [&session](core::Variables& vars) {
    AutomaticDebitStep(vars, DateOfCivil(session.ctx().env.clock().Now()));
  };
  // The rural figures the balance reads (EMPRUR, AMORUR, PREJRUR) and line
  // 07 and exempt line 11 combined from both activities first.
  h.cash_balance = [&session, last](core::Variables& vars) {
    // A rural failure is recorded, but the balance still runs on whatever rural figures the
    // variables hold.
    if (Status rural = CalcPrejuOfSession(session); !rural.ok() && last) *last = rural;
    Result<CalculationRows> rows =
        CalculationRows::Read([&session](int n) { return session.WorkCopy(n); });
    if (!rows.ok()) {
      if (last) *last = rows.status();
      return;
    }
    (void)ApplyCashBalance(vars, rows->view());
  };
  // Screen 5: the computed exempt parts of the gains, before their sums.
  h.gains_exempt = [&session, last](core::Variables& vars) {
    Result<gains::GainTotals> totals = SessionGainTotals(session);
    if (!totals.ok()) {
      if (last) *last = totals.status();
      return;
    }
    ApplyGainExemptParts(vars, *totals);
  };
  return h;
}

}  // namespace dodu::declaration
