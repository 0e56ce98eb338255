// The carnê-leão over the open declaration's work copies: the month tables of
// table 12 (area 32), the income lines of table 02 (area 22), the payments of
// table 06 (area 26), the dependants of table 03 (area 23) and the SELIC rates
// of table 51. It reads them, runs the recomputation (tax::FdeLeao) on the
// declaration variables and writes what it changed back, each record under its
// lock (REC_LOCK, 5 seconds).
//
// The month grid is the declaration variables `I2_kmm`; `CPFDEPEN` names whose
// it is (blank: the titular). It belongs to the person of the first row of
// table 12 after loading, and to the person last opened on screen 2 later.
#ifndef DODU_DECLARATION_CARNE_LEAO_PASS_H_
#define DODU_DECLARATION_CARNE_LEAO_PASS_H_

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/date.h"
#include "core/variables.h"
#include "store/work_areas.h"
#include "platform/status.h"
#include "store/opener_context.h"
#include "store/workarea.h"
#include "tax/carne.h"
#include "tax/carne_recompute.h"
#include "tax/selic.h"

namespace dodu::declaration {

class DeclarationSession;

// The rows of table 12 in record order (deleted ones left out) with their
// record numbers.
struct CarneTable {
  std::vector<tax::CarneRow> rows;
  std::vector<store::RecNo> recnos;
  // The row of the person (`cpfdepen` blank: the titular), if there is one.
  std::optional<size_t> Find(const std::string& cpfdepen) const;
};
Result<CarneTable> ReadCarneTable(store::WorkArea& area);

// Writes `row` (CPFDEPEN and every I2_kmm) into record `n` under its lock.
Status WriteCarneRow(store::OpenerContext& ctx, store::WorkArea& area, store::RecNo n,
                     const tax::CarneRow& row);
// Appends the person's row (CPF `cpf`, CPFDEPEN, the values of `row`) under
// ADD_REC; answers its record number.
Result<store::RecNo> AppendCarneRow(store::OpenerContext& ctx, store::WorkArea& area,
                                    const std::string& cpf, const tax::CarneRow& row);

// Marks record `n` deleted under its lock.
Status DeleteCarneRow(store::OpenerContext& ctx, store::WorkArea& area, store::RecNo n);

// The SELIC rates of table 51 (opened shared when it is not open). An absent
// or empty table gives no rows.
Result<std::vector<tax::SelicRow>> ReadSelicRows(store::OpenerContext& ctx,
                                                 store::WorkAreas& areas);

// The dependants of the declaration: rows of table 03 with a code below 98.
struct Dependant {
  std::string cpf;   // 11 digits as stored
  std::string name;  // code page 850
  store::RecNo recno;
};
Result<std::vector<Dependant>> ReadDependants(store::WorkArea* area);

// One recomputation of the person whose grid the variables hold.
struct LeaoPassInput {
  tax::CarnePass pass = tax::CarnePass::kScreen;
  core::Date today;             // HOJE: DF_PAGTO is the last business day of its month
  bool inverse_cursor = false;  // mode 4 with the grid's cursor on the cash book or right of it
  // The person's row is kept (appended when missing) even when it holds
  // nothing: the screen's. Otherwise a row is made only when the
  // recomputation leaves something in it, and in fill modes 1 and 3 a row left
  // with nothing goes (the passes of loading and saving).
  bool always_append = false;
};
struct LeaoPassResult {
  tax::CarneOutcome outcome;
  CarneTable table;    // as written; the person's row has RecNo 0 when it has none
  size_t current = 0;  // the person's row in `table`
  int dependants = 0;  // counted from table 03
};
// FDE_LEAO: stores the grid into the person's row, recomputes (the figures
// land in the variables, the grid included) and writes the rows and the
// income lines the ledger mode re-dated. In fill modes 1 and 3 every person
// with lines (the titular, the dependants of table 03) gets his row rebuilt,
// whether or not his screen was ever open. A missing SELIC month is no
// failure: outcome.correction says it and kind 7 stays 0. Errors: a work copy
// that is not open (kNotFound), the store's, a refused lock (kLocked).
Result<LeaoPassResult> RunLeaoPass(DeclarationSession& session, const LeaoPassInput& input);

// CALC(1, arg) and CALC(2, arg) of loading and saving: the carnê-leão of the
// person the grid holds, 1 the whole grid rebuilt as for the screen (nothing is
// drawn), 2 only its totals row. Any other `what` does nothing. Today is the
// clock's of the session's Env. Errors as RunLeaoPass.
Status CarneLeaoPass(DeclarationSession& session, int what, int arg);

// The carnê-leão step of the annual calculation (tax::CalcHooks::carne_leao)
// over `session`, whose variables the calculation must be running on: mode 2
// the totals pass, any other the silent one. The hook has no answer, so the
// status of its last run is kept in `*last` (when not null) for the caller to
// report after the calculation.
std::function<void(core::Variables&, int)> CarneLeaoCalcHook(DeclarationSession& session,
                                                             std::shared_ptr<Status> last = {});

}  // namespace dodu::declaration

#endif  // DODU_DECLARATION_CARNE_LEAO_PASS_H_
