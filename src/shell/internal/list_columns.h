// The columns of the shell's browse lists: a column that shows an expression
// and one that edits a field. Headings are written in UTF-8 in the source.
#ifndef DODU_SHELL_INTERNAL_LIST_COLUMNS_H_
#define DODU_SHELL_INTERNAL_LIST_COLUMNS_H_

#include <string>
#include <utility>

#include "core/codepage.h"
#include "entry/profile_column.h"

namespace dodu::shell::list_columns {

inline entry::Column ShownColumn(std::string heading, std::string expression, std::string mask) {
  entry::Column c;
  c.heading = core::Cp850(heading);
  c.expression = std::move(expression);
  c.mask = std::move(mask);
  return c;
}

// `field` is both what the column shows and what it edits.
inline entry::Column EditedColumn(std::string heading, const char* field, std::string mask) {
  entry::Column c = ShownColumn(std::move(heading), field, std::move(mask));
  c.field = field;
  return c;
}

}  // namespace dodu::shell::list_columns

#endif  // DODU_SHELL_INTERNAL_LIST_COLUMNS_H_
