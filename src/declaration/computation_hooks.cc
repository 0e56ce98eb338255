/*
 * Routes the session's computation entry points to the recalculation, gain, variable-income,
 * spouse, rural, donation-limit and handover routines. It also derives the session settings from
 * the station.
 */
#include "declaration/computation_hooks.h"

#include <string>
#include <vector>

#include "declaration/gain_records.h"
#include "declaration/recalculate.h"
#include "declaration/rural.h"
#include "declaration/spouse_fetch.h"
#include "declaration/station.h"
#include "declaration/variable_income.h"
#include "declaration/work_copy_rows.h"

namespace dodu::declaration {

Status ComputationHooks::BALANCO(DeclarationSession& s) {
  return Recalculate(s, RecalcScope::kBase);
}

// Example: CALC(7) recalculates the whole declaration, while CALC(1) and CALC(2) recalculate only
// the carnê-leão and its totals. Any other code succeeds without doing anything, and arg is
// ignored.
Status ComputationHooks::CALC(DeclarationSession& s, int what, int /*arg*/) {
  switch (what) {
    case 1:
      return Recalculate(s, RecalcScope::kCarneLeao);
    case 2:
      return Recalculate(s, RecalcScope::kCarneLeaoTotals);
    case 7:
      return Recalculate(s, RecalcScope::kWhole);
    default:
      return Status::Ok();
  }
}

Status ComputationHooks::SOMA_NTRIB(DeclarationSession& s, int mode) {
  return WithinRange("ganhos de capital", [&] { return GainTotalsOfSession(s, mode); });
}

Status ComputationHooks::CALC_GRV(DeclarationSession& s) {
  return WithinRange("renda variável", [&] { return VariableIncomeOfSession(s); });
}

Status ComputationHooks::BUSCA_CONJU(DeclarationSession& s) {
  SpouseFetchContext fc{s.ctx(), s.areas(), s.ctx().sink, station_.prompts};
  SpouseFetchOptions options;
  options.write_spouse_register = options_.write_spouse_register;
  // The current work area is saved and reselected afterwards, so the caller finds the same area
  // selected whatever InfoConju left selected.
  const store::WorkAreaId area = s.areas().current();
  Result<SpouseFetch> r = InfoConju(fc, s.vars(), options);
  s.areas().Select(area);
  // A failed fetch is shown in a message box and then dropped: this hook always answers Ok.
  if (!r.ok()) s.ctx().sink.Box(1, std::vector<std::string>{r.status().ToString()}, "");
  return Status::Ok();
}

Status ComputationHooks::RuralDebts(DeclarationSession& s) { return RuralDebtsOfSession(s); }

Status ComputationHooks::RuralTotals(DeclarationSession& s) { return SumRuralLedgerOfSession(s); }

core::Decimal ComputationHooks::LIMDOA(DeclarationSession& s, int fund) {
  const WorkCopyLookup work_copy = [&s](int n) { return s.WorkCopy(n); };
  return AnnualLimdoa(s.vars(), work_copy, fund);
}

Status ComputationHooks::HandOver(DeclarationSession& s) {
  // Without a handover menu, the save skips the handover step.
  if (!options_.handover_menu) return Status::Ok();
  return HandOverOnSave(station_, s, options_.handover_menu(), handover_state_);
}

SessionSettings SessionSettingsOf(const StationContext& station) {
  SessionSettings s;
  s.operator_name = OperatorName(station.settings.nomeag, station.ctx.terminal);
  s.opttran = station.settings.opttran;
  s.soeste = station.settings.soeste;
  // A non-positive statrava from the installation becomes -1.
  s.statrava = station.installation.statrava > 0 ? station.installation.statrava : -1;
  s.temp_sal = station.installation.temp_sal;
  return s;
}

}  // namespace dodu::declaration
