#include "entry/income_rows.h"

namespace dodu::entry {

Result<core::VariableMap> RowOfRecord(const store::Record& record) {
  core::VariableMap row;
  for (const store::FieldSlot& slot : record.layout().slots()) {
    const std::string& name = slot.spec.name;
    switch (slot.spec.type) {
      case store::FieldType::kChar: {
        DODU_ASSIGN_OR_RETURN(std::string text, record.GetText(name));
        row.Declare(name, text);
        break;
      }
      case store::FieldType::kNumeric: {
        DODU_ASSIGN_OR_RETURN(core::Decimal number, record.GetNumber(name));
        row.Declare(name, number);
        break;
      }
      case store::FieldType::kDate: {
        DODU_ASSIGN_OR_RETURN(core::Date date, record.GetDate(name));
        row.Declare(name, date);
        break;
      }
      case store::FieldType::kLogical: {
        DODU_ASSIGN_OR_RETURN(bool flag, record.GetLogical(name));
        row.Declare(name, flag);
        break;
      }
      case store::FieldType::kMemo:
        break;
    }
  }
  return row;
}

Result<WorkRows> WorkRows::Read(store::WorkArea& area) {
  WorkRows out;
  store::Table& t = area.table();
  DODU_ASSIGN_OR_RETURN(uint32_t count, t.RefreshCount());
  for (uint32_t n = 1; n <= count; ++n) {
    DODU_ASSIGN_OR_RETURN(store::Record record, t.Read(store::RecNo{n}));
    if (record.deleted()) continue;
    DODU_ASSIGN_OR_RETURN(core::VariableMap row, RowOfRecord(record));
    out.view_.push_back(&out.rows_.emplace_back(std::move(row)));
    out.recnos_.push_back(store::RecNo{n});
  }
  return out;
}

}  // namespace dodu::entry
