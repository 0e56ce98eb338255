// The computations loading and saving call (DeclarationHooks) over the open
// declaration, for every station with or without a screen: the base
// recalculation (BALANCO), the carnê-leão passes and the whole calculation
// (CALC 1, 2 and 7, declaration/recalculate.h), the capital-gain totals
// (SOMA_NTRIB), the variable-income figures (CALC_GRV,
// declaration/variable_income.h), the rural monthly totals from the cash book
// and the rural debt totals (declaration/rural.h), the direct-donation limit
// (LIMDOA) and the spouse's figures fetched again from the spouse's
// declaration (BUSCA_CONJU,
// declaration/spouse_fetch.h).
//
// The hand-over after a final save runs when the options give the main menu's
// hand-over settings (a station with a menu); without them (batch) a final
// save hands nothing over.
#ifndef DODU_DECLARATION_COMPUTATION_HOOKS_H_
#define DODU_DECLARATION_COMPUTATION_HOOKS_H_

#include "core/decimal.h"
#include "declaration/handover_input.h"
#include "declaration/session.h"
#include "platform/status.h"

namespace dodu::declaration {

struct StationContext;

struct ComputationOptions {
  // false (the batch command line): the spouse's register is never written
  // (see SpouseFetchOptions).
  bool write_spouse_register = true;
  // The main menu's hand-over settings, read when a final save hands the
  // declaration over. Unset: HandOver does nothing and succeeds.
  HandOverMenuSource handover_menu = nullptr;
};

class ComputationHooks : public DeclarationHooks {
 public:
  // `station` must outlive the hooks; the spouse fetch asks through its
  // prompts and tells through the session's message sink.
  explicit ComputationHooks(StationContext& station, ComputationOptions options = {})
      : station_(station), options_(options) {}

  Status BALANCO(DeclarationSession& s) override;
  // 1 and 2: the carnê-leão passes of loading; 7: the save's whole
  // calculation, the quotas following the balance. Any other does nothing.
  Status CALC(DeclarationSession& s, int what, int arg) override;
  // The declaration's gain figures rebuilt from the work copies of tables 07
  // and 08 (mode 0 on load: no gain was just edited; otherwise the number of
  // the gain just edited).
  Status SOMA_NTRIB(DeclarationSession& s, int mode) override;
  // The variable-income figures (I3_20, I4_03, I13_47, PREJRVA, LUCRRVA)
  // rebuilt from every statement row of the work copy of table 07.
  Status CALC_GRV(DeclarationSession& s) override;
  // A spouse's register that cannot be read is told (a box of style 1); the
  // load goes on with the figures of the last save.
  Status BUSCA_CONJU(DeclarationSession& s) override;
  // SOMA_DIV of the activity about to be shown.
  Status RuralDebts(DeclarationSession& s) override;
  // SOMA_RUR: the monthly totals of Brazil from the cash book.
  Status RuralTotals(DeclarationSession& s) override;
  // 0 when the payments cannot be read.
  core::Decimal LIMDOA(DeclarationSession& s, int fund) override;
  // HandOverOnSave with the settings `handover_menu` gives at that moment:
  // the guard's boxes and the hand-over's questions through the station's
  // prompts. OK without `handover_menu`.
  Status HandOver(DeclarationSession& s) override;

 private:
  StationContext& station_;
  ComputationOptions options_;
  handover::WriteOptions handover_state_;  // one automatic-debit answer a run
};

// The session's settings from the station's as read at start (NOMEAG,
// OPTTRAN, SOESTE, STATRAVA, TEMP_SAL). A station with a menu may change some
// of them while it runs and passes its own.
SessionSettings SessionSettingsOf(const StationContext& station);

}  // namespace dodu::declaration

#endif  // DODU_DECLARATION_COMPUTATION_HOOKS_H_
