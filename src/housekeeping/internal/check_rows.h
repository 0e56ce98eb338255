// A check as a row of data: when it applies to its subject (the declaration,
// a payment, a gain...), the code it records, the text after the code's own,
// where it points (screen, option, column) and whether it is a note. A stage
// runs its table in order over each subject.
#ifndef DODU_HOUSEKEEPING_INTERNAL_CHECK_ROWS_H_
#define DODU_HOUSEKEEPING_INTERNAL_CHECK_ROWS_H_

#include <span>
#include <string>

#include "housekeeping/findings.h"

namespace dodu::housekeeping::rows {

template <typename Subject>
struct CheckRow {
  bool (*applies)(const Subject&);
  int code;
  // The suffix: a fixed text, or built from the subject when `built` is set.
  const char* suffix;
  std::string (*built)(const Subject&) = nullptr;
  int screen = 0;
  int option = 0;
  int column = 0;
  bool note = false;
};

// Runs `table` over one subject; `record` is the line the findings point at.
template <typename Subject>
void Run(std::span<const CheckRow<Subject>> table, const Subject& s, int record,
         Findings& out) {
  for (const CheckRow<Subject>& row : table) {
    if (!row.applies(s)) continue;
    Finding f;
    f.code = row.code;
    f.suffix = row.built != nullptr ? row.built(s) : std::string(row.suffix);
    f.note = row.note;
    f.screen = row.screen;
    f.record = record;
    f.option = row.option;
    f.column = row.column;
    out.push_back(std::move(f));
  }
}

}  // namespace dodu::housekeeping::rows

#endif  // DODU_HOUSEKEEPING_INTERNAL_CHECK_ROWS_H_
