// Recalculating the open declaration: every computation that loading, saving
// and the screens run over the declaration variables and the work copies of
// the taxpayer's tables, named by what it recomputes. Each reads the rows it
// needs from the work copies, computes on the session's variables and writes
// the row fields it changed back into the work copies, each record under its
// lock (REC_LOCK, 5 seconds). Nothing reaches the shared tables until the
// session saves. Today is the date of the clock of the session's Env.
#ifndef DODU_DECLARATION_RECALCULATE_H_
#define DODU_DECLARATION_RECALCULATE_H_

#include <functional>
#include <string>

#include "platform/status.h"

namespace dodu::declaration {

class DeclarationSession;

enum class RecalcScope {
  // The base recalculation of loading (BALANCO): the summary lines, the
  // carnê-leão totals and the cash balance. This one and kWhole first combine
  // the rural activities (CALC_PREJU, declaration/rural.h).
  kBase,
  // The whole annual calculation of saving (CALC 7) with its steps: the
  // carnê-leão, the single-quota automatic-debit rule, the exempt parts of the
  // gains and the cash balance; then the quotas follow the balance to pay
  // (QTD_QUOTA, I13_37, DEBITAUT).
  kWhole,
  // The carnê-leão of the person the month grid holds (CALC 1): the whole grid
  // rebuilt from the income lines and payments, as for the screen.
  kCarneLeao,
  // Only the carnê-leão's totals row (CALC 2).
  kCarneLeaoTotals,
  // The quota rule over the balance to pay as it stands.
  kQuotas,
  // The cash balance (SALDO, INDGAS, EMPREST) over the variables and rows as
  // they stand.
  kCashBalance,
  // After an income line was written or deleted (screens 1 and 3): the
  // exempt and exclusive totals with the tax of the cumulative lines (CALC 3),
  // then the social-security figures (CALC 6). No step of kWhole runs.
  kIncomeLine,
  // After a dependant, alimony recipient or payment was written (screen 4):
  // the summary lines with the payment totals (CALC 7) without the steps of
  // kWhole (no carnê-leão, cash balance or quotas).
  kSummary,
};

// Runs `scope` on `session`, open or being loaded (its variables and work
// copies in place). Errors: a work copy that is not open (kNotFound), the
// store's, a record lock refused (kLocked), a figure past the range of the
// numbers (kInvalid, see WithinRange); the calculation's steps that failed
// are reported after it has run (the variables then hold what the other
// steps computed).
Status Recalculate(DeclarationSession& session, RecalcScope scope);

// Runs `compute`, a computation over the open declaration. A total too large
// for the numbers (core::Decimal's std::overflow_error) ends it with kInvalid
// and a message in code page 850 naming the figure: the one
// tax::FigureOutOfRange names, else `figure`. The computations started from
// loading, saving and the screens go through here, so that an absurd value
// fails that declaration alone, as any refused value does.
Status WithinRange(const std::string& figure, const std::function<Status()>& compute);

}  // namespace dodu::declaration

#endif  // DODU_DECLARATION_RECALCULATE_H_
