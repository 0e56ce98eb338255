// One taxpayer's declaration as the printed reports read it: the variables
// (the register record, the declaration record of table 01 and the run's
// globals, under their field names) and the taxpayer's rows of each table of
// the declaration, in record order. The print run fills it (INIVAR) from the
// tables; the pages only read it, so tests build it by hand.
#ifndef DODU_PRINT_DECLARATION_DATA_H_
#define DODU_PRINT_DECLARATION_DATA_H_

#include <map>
#include <vector>

#include "core/variables.h"

namespace dodu::print {

struct DeclarationData {
  core::VariableMap vars;
  std::map<int, std::vector<core::VariableMap>> tables;  // table number (2 = table 02) -> rows

  // The rows of table `n`; empty when the table was not loaded or has none.
  const std::vector<core::VariableMap>& Rows(int n) const {
    static const std::vector<core::VariableMap> kNone;
    auto it = tables.find(n);
    return it == tables.end() ? kNone : it->second;
  }
};

}  // namespace dodu::print

#endif  // DODU_PRINT_DECLARATION_DATA_H_
