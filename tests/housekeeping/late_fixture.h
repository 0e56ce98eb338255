// Fixture records for the tests of the late check stages and the asset pass:
// rows built from (field, value) lists, numbers written as text.
#ifndef DODU_TESTS_HOUSEKEEPING_LATE_FIXTURE_H_
#define DODU_TESTS_HOUSEKEEPING_LATE_FIXTURE_H_

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "core/decimal.h"
#include "core/variables.h"
#include "housekeeping/findings.h"

namespace dodu::housekeeping::late_test {

// A field's value: text, a number written as text ("1234.56"), a date, a
// logical.
struct FieldValue {
  std::string name;
  core::Value value;
  FieldValue(std::string n, const char* text) : name(std::move(n)), value(std::string(text)) {}
  FieldValue(std::string n, std::string text) : name(std::move(n)), value(std::move(text)) {}
  FieldValue(std::string n, core::Decimal d) : name(std::move(n)), value(d) {}
  FieldValue(std::string n, core::Date d) : name(std::move(n)), value(d) {}
  FieldValue(std::string n, bool b) : name(std::move(n)), value(b) {}
};
using Fields = std::vector<FieldValue>;

inline core::Decimal Amount(const char* text) { return *core::Decimal::Parse(text); }

inline core::VariableMap MapOf(const Fields& fields) {
  core::VariableMap m;
  for (const FieldValue& f : fields) m.Declare(f.name, f.value);
  return m;
}

inline void SetAll(core::VariableMap& m, const Fields& fields) {
  for (const FieldValue& f : fields) m.Declare(f.name, f.value);
}

inline InputRow RowOf(uint32_t recno, const Fields& fields) { return {recno, MapOf(fields)}; }

// The findings of `code` (any text).
inline std::vector<Finding> WithCode(const Findings& all, int code) {
  std::vector<Finding> out;
  for (const Finding& f : all) {
    if (f.code == code) out.push_back(f);
  }
  return out;
}

// A finding as one line: "code suffix [note] screen/record/option/column", so
// that a failing comparison shows what was found.
inline std::string Shown(const Finding& f) {
  return std::to_string(f.code) + " \"" + f.suffix + "\"" + (f.note ? " note " : " ") +
         std::to_string(f.screen) + "/" + std::to_string(f.record) + "/" +
         std::to_string(f.option) + "/" + std::to_string(f.column);
}
inline std::vector<std::string> Shown(const Findings& all) {
  std::vector<std::string> out;
  for (const Finding& f : all) out.push_back(Shown(f));
  return out;
}

}  // namespace dodu::housekeeping::late_test


#endif  // DODU_TESTS_HOUSEKEEPING_LATE_FIXTURE_H_
