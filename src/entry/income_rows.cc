/*
 * Collects each live record of a work area as a variable map, keeping at the same index its record
 * number in recnos_ and a pointer to the stored row in view_.
 */
#include "entry/internal/income_rows.h"

#include "declaration/record_fields.h"
#include "store/record_values.h"

namespace dodu::entry {

Result<WorkRows> WorkRows::Read(store::WorkArea& area) {
  WorkRows out;
  store::Table& t = area.table();
  DODU_RETURN_IF_ERROR(store::ForEachLive(t, [&](store::RecNo n, const store::Record& record) -> Status {
    DODU_ASSIGN_OR_RETURN(core::VariableMap row, declaration::RecordVariables(record));
    out.view_.push_back(&out.rows_.emplace_back(std::move(row)));
    out.recnos_.push_back(n);
    return Status::Ok();
  }));
  return out;
}

}  // namespace dodu::entry
