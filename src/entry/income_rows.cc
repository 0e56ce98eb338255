#include "entry/income_rows.h"

#include "declaration/record_fields.h"

namespace dodu::entry {

Result<WorkRows> WorkRows::Read(store::WorkArea& area) {
  WorkRows out;
  store::Table& t = area.table();
  DODU_ASSIGN_OR_RETURN(uint32_t count, t.RefreshCount());
  for (uint32_t n = 1; n <= count; ++n) {
    DODU_ASSIGN_OR_RETURN(store::Record record, t.Read(store::RecNo{n}));
    if (record.deleted()) continue;
    DODU_ASSIGN_OR_RETURN(core::VariableMap row, declaration::RecordVariables(record));
    out.view_.push_back(&out.rows_.emplace_back(std::move(row)));
    out.recnos_.push_back(store::RecNo{n});
  }
  return out;
}

}  // namespace dodu::entry
