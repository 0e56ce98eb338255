// The live records of one taxpayer in a declaration table of the data folder,
// as rows (import/row.h), for the copies that make a taxpayer's new records in
// memory.
#ifndef DODU_DECLARATION_INTERNAL_TAXPAYER_ROWS_H_
#define DODU_DECLARATION_INTERNAL_TAXPAYER_ROWS_H_

#include <string>
#include <vector>

#include "import/row.h"
#include "platform/status.h"
#include "store/opener_context.h"
#include "store/workarea.h"

namespace dodu::declaration::internal {

// Table n opened shared in `areas` when it is not (a table not in the folder
// holds nothing: none, and it is not made), then the rows of `cpf` in its CPF
// order.
Result<std::vector<import::Row>> TaxpayerRows(store::OpenerContext& ctx, store::WorkAreas& areas,
                                              int n, const std::string& cpf);

}  // namespace dodu::declaration::internal

#endif  // DODU_DECLARATION_INTERNAL_TAXPAYER_ROWS_H_
