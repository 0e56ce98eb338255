// Check inputs built field by field for the tests of the check's stages and
// of the asset pass, and findings shown one to a line.
#ifndef DODU_TESTS_HOUSEKEEPING_CHECK_FIXTURE_H_
#define DODU_TESTS_HOUSEKEEPING_CHECK_FIXTURE_H_

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "core/date.h"
#include "core/decimal.h"
#include "core/variables.h"
#include "housekeeping/findings.h"

namespace dodu::housekeeping {

// A field's value: text, a number (Amount("1234.56")), a date, a logical.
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
inline core::Date DateYmd(int y, int m, int d) { return *core::Date::FromYmd(y, m, d); }

// `base` with the values of `changes` (a name it lacks added at the end).
inline Fields With(Fields base, const Fields& changes) {
  for (const FieldValue& c : changes) {
    bool replaced = false;
    for (FieldValue& b : base) {
      if (b.name == c.name) {
        b.value = c.value;
        replaced = true;
      }
    }
    if (!replaced) base.push_back(c);
  }
  return base;
}

inline void SetAll(core::VariableMap& m, const Fields& fields) {
  for (const FieldValue& f : fields) m.Declare(f.name, f.value);
}
inline core::VariableMap MapOf(const Fields& fields) {
  core::VariableMap m;
  SetAll(m, fields);
  return m;
}
inline InputRow RowOf(uint32_t recno, const Fields& fields) { return {recno, MapOf(fields)}; }

// An expected finding, field by field.
inline Finding FindingAt(int code, std::string suffix, int screen, int option, int column,
                         int record = 1, bool note = false) {
  Finding f;
  f.code = code;
  f.suffix = std::move(suffix);
  f.screen = screen;
  f.option = option;
  f.column = column;
  f.record = record;
  f.note = note;
  return f;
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
inline void PrintTo(const Finding& f, std::ostream* os) { *os << Shown(f); }

// A case of a stage run on a clean fixture declaration: what the case
// changes in it and the findings shown one to a line.
struct StageCase {
  const char* name;
  std::function<void(CheckInput&)> change;
  std::vector<std::string> findings;
};
inline void PrintTo(const StageCase& c, std::ostream* os) { *os << c.name; }

}  // namespace dodu::housekeeping

#endif  // DODU_TESTS_HOUSEKEEPING_CHECK_FIXTURE_H_
