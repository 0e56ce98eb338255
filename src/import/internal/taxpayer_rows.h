// A taxpayer's records of one declaration table of the destination, read as
// rows for a plan that replaces them (apply.h).
#ifndef DODU_IMPORT_INTERNAL_TAXPAYER_ROWS_H_
#define DODU_IMPORT_INTERNAL_TAXPAYER_ROWS_H_

#include <string>
#include <vector>

#include "import/row.h"
#include "platform/status.h"
#include "store/opener_context.h"

namespace dodu::import::internal {

// The live records of `cpf` in table `n` of `ctx.data_folder`, in record
// order, read shared without locks (ApplyPlan has the tables when it writes).
// None when the table does not exist yet.
Result<std::vector<Row>> CurrentRows(store::OpenerContext& ctx, int n, const std::string& cpf);

}  // namespace dodu::import::internal

#endif  // DODU_IMPORT_INTERNAL_TAXPAYER_ROWS_H_
