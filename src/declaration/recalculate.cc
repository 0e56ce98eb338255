/*
 * Maps each RecalcScope to the calculation steps it names and runs the whole scope inside
 * WithinRange, so that an overflowing total returns kInvalid naming a figure instead of throwing.
 * Recalculate picks that figure with FigureOf and calls Run. Run reads rows through a lookup into
 * the session's work copies.
 */
#include "declaration/recalculate.h"

#include <memory>
#include <stdexcept>

#include "declaration/calc_hooks.h"
#include "declaration/carne_leao_pass.h"
#include "declaration/cash_balance.h"
#include "declaration/rural.h"
#include "declaration/session.h"
#include "declaration/station.h"
#include "declaration/work_copy_rows.h"
#include "core/codepage.h"
#include "tax/annual_calc.h"

namespace dodu::declaration {
namespace {

// The lambda holds a reference to the session, so the lookup is only usable while `s` lives; each
// call asks the session for work copy n.
WorkCopyLookup WorkCopiesOf(DeclarationSession& s) {
  return [&s](int n) { return s.WorkCopy(n); };
}

core::Date TodayOf(DeclarationSession& s) { return DateOfCivil(s.ctx().env.clock().Now()); }

// What each scope computes, for a total too large that names no figure.
const char* FigureOf(RecalcScope scope) {
  // Scopes without a figure of their own fall out of the switch to the summary text; kQuotas, for
  // example, gives "QTD_QUOTA (quotas)".
  switch (scope) {
    case RecalcScope::kCarneLeao:
    case RecalcScope::kCarneLeaoTotals:
      return "carnê-leão";
    case RecalcScope::kQuotas:
      return "QTD_QUOTA (quotas)";
    case RecalcScope::kCashBalance:
      return "SALDO (saldo de caixa)";
    case RecalcScope::kBase:
    case RecalcScope::kWhole:
    case RecalcScope::kIncomeLine:
    case RecalcScope::kSummary:
      break;
  }
  return "resumo do cálculo (I13_01 a I13_51)";
}

Status Run(DeclarationSession& s, RecalcScope scope) {
  // Line 07 and exempt line 11 are read by the sums of the calculation: the
  // rural figures are combined before it (and again by its cash balance).
  if (scope == RecalcScope::kBase || scope == RecalcScope::kWhole) {
    DODU_RETURN_IF_ERROR(WithinRange("I13_07 (resultado da atividade rural)",
                                     [&] { return CalcPrejuOfSession(s); }));
  }
  switch (scope) {
    case RecalcScope::kBase: {
      // The hooks share `last` with this function; once the calculation itself succeeds, whatever
      // status the steps left there is returned.
      auto last = std::make_shared<Status>();
      DODU_RETURN_IF_ERROR(
          AnnualBalanco(s.vars(), s.ctx(), WorkCopiesOf(s), DeclarationCalcHooks(s, last)));
      return *last;
    }
    case RecalcScope::kWhole: {
      // The quota value stored for the DARFs follows the balance even when the
      // calculation screen was not seen.
      auto last = std::make_shared<Status>();
      DODU_RETURN_IF_ERROR(AnnualCalc(s.vars(), s.ctx(), WorkCopiesOf(s), tax::kCalcWhole, 0,
                                      DeclarationCalcHooks(s, last)));
      // After the calculation, so that the quotas follow the balance it has just computed, dated
      // today by the session's clock.
      QuotaStep(s.vars(), TodayOf(s));
      return *last;
    }
    case RecalcScope::kCarneLeao:
      return CarneLeaoPass(s, 1, 0);
    case RecalcScope::kCarneLeaoTotals:
      return CarneLeaoPass(s, 2, 0);
    case RecalcScope::kQuotas:
      QuotaStep(s.vars(), TodayOf(s));
      return Status::Ok();
    case RecalcScope::kCashBalance: {
      // Not wrapped as in kBase and kWhole: an overflow in this combining step reaches the outer
      // WithinRange and is named as the cash balance.
      DODU_RETURN_IF_ERROR(CalcPrejuOfSession(s));
      DODU_ASSIGN_OR_RETURN(CalculationRows rows, CalculationRows::Read(WorkCopiesOf(s)));
      (void)ApplyCashBalance(s.vars(), rows.view());
      return Status::Ok();
    }
    case RecalcScope::kIncomeLine:
      // Social security runs only when the exempt totals succeeded; otherwise that first failure
      // is returned.
      DODU_RETURN_IF_ERROR(
          AnnualCalc(s.vars(), s.ctx(), WorkCopiesOf(s), tax::kCalcExemptTotals, 0));
      return AnnualCalc(s.vars(), s.ctx(), WorkCopiesOf(s), tax::kCalcSocialSecurity, 0);
    case RecalcScope::kSummary:
      return AnnualCalc(s.vars(), s.ctx(), WorkCopiesOf(s), tax::kCalcWhole, 0);
  }
  // Reached only for a value outside the enumerators, such as an int cast to RecalcScope.
  return Status::Invalid("unknown recalculation scope");
}

}  // namespace

Status Recalculate(DeclarationSession& s, RecalcScope scope) {
  return WithinRange(FigureOf(scope), [&] { return Run(s, scope); });
}

Status WithinRange(const std::string& figure, const std::function<Status()>& compute) {
  const auto too_large = [](const std::string& named) {
    return Status::Invalid(core::Cp850("Valor grande demais para o cálculo de " + named +
                                       "; confira os valores digitados."));
  };
  // A FigureOutOfRange names its own figure; any other std::overflow_error is named by `figure`;
  // other exceptions pass through uncaught.
  try {
    return compute();
  } catch (const tax::FigureOutOfRange& e) {
    return too_large(e.figure());
  } catch (const std::overflow_error&) {
    return too_large(figure);
  }
}

}  // namespace dodu::declaration
