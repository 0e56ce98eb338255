// How a check writes what it finds: a finding built in one call (At, NoteAt),
// or a check as a row of data: when it applies to its subject (the
// declaration, a payment, a gain...), the code it records, the text after the
// code's own, where it points (screen, option, column) and whether it is a
// note. A stage runs its table in order over each subject.
#ifndef DODU_HOUSEKEEPING_INTERNAL_CHECK_ROWS_H_
#define DODU_HOUSEKEEPING_INTERNAL_CHECK_ROWS_H_

#include <span>
#include <string>
#include <utility>

#include "housekeeping/findings.h"

namespace dodu::housekeeping::rows {

// A finding of `code` with `suffix` after the code's text, that sends the
// operator to `column` of `option` on `screen`, at line `record` (1 when the
// finding is not about a line).
inline Finding At(int code, std::string suffix, int screen, int option, int column = 0,
                  int record = 1) {
  Finding f;
  f.code = code;
  f.suffix = std::move(suffix);
  f.screen = screen;
  f.record = record;
  f.option = option;
  f.column = column;
  return f;
}
// The same as a note (severity 0 whatever the code's own).
inline Finding NoteAt(int code, std::string suffix, int screen, int option, int column = 0,
                      int record = 1) {
  Finding f = At(code, std::move(suffix), screen, option, column, record);
  f.note = true;
  return f;
}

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
    std::string suffix = row.built != nullptr ? row.built(s) : std::string(row.suffix);
    out.push_back(row.note ? NoteAt(row.code, std::move(suffix), row.screen, row.option,
                                    row.column, record)
                           : At(row.code, std::move(suffix), row.screen, row.option, row.column,
                                record));
  }
}

}  // namespace dodu::housekeeping::rows

#endif  // DODU_HOUSEKEEPING_INTERNAL_CHECK_ROWS_H_
