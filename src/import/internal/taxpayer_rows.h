// A taxpayer's records of one declaration table of the destination, read as
// rows for a plan that replaces them (apply.h).
#ifndef DODU_IMPORT_INTERNAL_TAXPAYER_ROWS_H_
#define DODU_IMPORT_INTERNAL_TAXPAYER_ROWS_H_

#include <string>
#include <vector>

#include "import/row.h"
#include "platform/status.h"
#include "store/dbf_record.h"
#include "store/opener_context.h"
#include "store/workarea.h"

namespace dodu::import {
class HeldTables;
}  // namespace dodu::import

namespace dodu::import::internal {

// The taxpayer's live records in `area`, found through its first order (whose
// key begins with the CPF), in that order. Leaves the area on that order.
Result<std::vector<store::Record>> TaxpayerRecords(store::WorkArea& area, const std::string& cpf);

// The live records of `cpf` in table `n` of `ctx.data_folder`, in record
// order, read shared without locks (ApplyPlan has the tables when it writes).
// None when the table does not exist yet.
Result<std::vector<Row>> CurrentRows(store::OpenerContext& ctx, int n, const std::string& cpf);
// The same within a run of imports: when `run` holds table `n`, read through
// the run's own open of it (no second open gets past its exclusive lock) and
// its CPF order, still answered in record order; otherwise as above.
Result<std::vector<Row>> CurrentRows(store::OpenerContext& ctx, store::WorkAreas& areas,
                                     const HeldTables* run, int n, const std::string& cpf);

}  // namespace dodu::import::internal

#endif  // DODU_IMPORT_INTERNAL_TAXPAYER_ROWS_H_
