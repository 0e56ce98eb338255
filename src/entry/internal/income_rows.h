// The live records of a work copy as the computations read them: each record
// a core::Variables under its field names and types (memo fields left out),
// with the record number it came from. The income screens read the income
// lines (table 02) and the people (table 03) this way for their totals and
// the 65+ rule.
#ifndef DODU_ENTRY_INTERNAL_INCOME_ROWS_H_
#define DODU_ENTRY_INTERNAL_INCOME_ROWS_H_

#include <deque>
#include <vector>

#include "core/variables.h"
#include "platform/status.h"
#include "store/dbf_record.h"
#include "store/work_areas.h"
#include "store/workarea.h"

namespace dodu::entry {

// Work areas of the income screens.

class WorkRows {
 public:
  // Every record of the area not marked deleted, in record order. The store's
  // errors pass through (kCorrupt for a field that holds no value).
  static Result<WorkRows> Read(store::WorkArea& area);
  // No rows (an area that is not open).
  WorkRows() = default;

  const std::vector<const core::Variables*>& rows() const { return view_; }
  const std::vector<store::RecNo>& recnos() const { return recnos_; }

 private:
  std::deque<core::VariableMap> rows_;
  std::vector<const core::Variables*> view_;
  std::vector<store::RecNo> recnos_;
};

}  // namespace dodu::entry

#endif  // DODU_ENTRY_INTERNAL_INCOME_ROWS_H_
