// The capital gains of the open declaration: the rows of tables 07 and 08 as
// the gains library's plain records and back, and the gain totals (SOMA_NTRIB)
// written into the declaration variables, which loading, the calculation
// screen and the batch run.
#ifndef DODU_DECLARATION_GAIN_RECORDS_H_
#define DODU_DECLARATION_GAIN_RECORDS_H_

#include <vector>

#include "gains/gain.h"
#include "gains/totals.h"
#include "platform/status.h"

namespace dodu::core {
class Variables;
}
namespace dodu::store {
class Record;
class WorkArea;
}  // namespace dodu::store

namespace dodu::declaration {

class DeclarationSession;

// A table-07 row as a gain (variable-income rows included, `TIPO_BEM` 4), and
// back. kCorrupt / kInvalid as the record's typed getters and puts; kNotFound
// when the table lacks a field of the layout.
Result<gains::Gain> GainOf(const store::Record& record);
Status PutGain(store::Record& record, const gains::Gain& gain);
// A table-08 row as a cost row, and back.
Result<gains::CostRow> CostRowOf(const store::Record& record);
Status PutCostRow(store::Record& record, const gains::CostRow& row);

struct GainTables {
  std::vector<gains::Gain> gains;     // table 07, physical order, deleted rows skipped
  std::vector<gains::CostRow> costs;  // table 08, entry order
};
// The live rows of the two work copies (either may be null: no rows).
Result<GainTables> ReadGainTables(store::WorkArea* gains07, store::WorkArea* costs08);

// `EXTERIOR`, `ULTRESI`, `ULTIMOV`, `DECFINAL` from the declaration variables
// (absent ones read as empty); in a final estate declaration also the
// estate's date a sale must carry and what that date is.
gains::DeclarationFacts FactsOf(const core::Variables& vars);

// The totals into the variables that exist: the four computed exempt parts,
// I4_02, I4_11, I4_12, I13_46, I13_48, VALFUTUR, CUSTOANO, CUSTOANT, ENTRADGP,
// ISENTNAO, TOTCORRET, ULTRESI, ULTIMOV; then I3_04C, I3_04D, I3_04 and the
// exempt and exclusive totals I13_44, I13_45.
void ApplyGainTotals(core::Variables& vars, const gains::GainTotals& totals);

// Only the four computed exempt parts I3_04GCPVC, I3_04UNICC, I3_04REDUC,
// I3_04EXTRC (those that exist).
void ApplyGainExemptParts(core::Variables& vars, const gains::GainTotals& totals);

// SOMA_NTRIB over the session's work copies of tables 07 and 08 (areas 27 and
// 28), written into its variables. `edited` is the gain just edited (0: none).
// Fails with the store's status when a work copy cannot be read; the variables
// are then unchanged.
Status GainTotalsOfSession(DeclarationSession& session, int edited);

// The same totals from the work copies, for the four computed exempt parts only
// (screen 3's gains window and the calculation's screen 5).
Result<gains::GainTotals> SessionGainTotals(DeclarationSession& session);

}  // namespace dodu::declaration

#endif  // DODU_DECLARATION_GAIN_RECORDS_H_
