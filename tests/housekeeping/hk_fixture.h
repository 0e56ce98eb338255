// Check inputs built field by field for the tests of the check's stages.
#ifndef DODU_TESTS_HOUSEKEEPING_HK_FIXTURE_H_
#define DODU_TESTS_HOUSEKEEPING_HK_FIXTURE_H_

#include <initializer_list>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "core/date.h"
#include "core/decimal.h"
#include "core/variables.h"
#include "housekeeping/findings.h"

namespace dodu::housekeeping {

// Field values for the fixtures: text, numbers given as decimal text, dates.
struct HkValue {
  // Each constructor sets this. The implicit ones let a fixture list write plain strings and dates
  // as values.
  core::Value value;
  HkValue(const char* text) : value(std::string(text)) {}  // NOLINT: fixture shorthand
  HkValue(std::string text) : value(std::move(text)) {}    // NOLINT
  HkValue(core::Date date) : value(date) {}                // NOLINT
  // A decimal enters only through this parse of text, because the Decimal constructor is private.
  static HkValue Money(const char* text) { return HkValue(*core::Decimal::Parse(text)); }

 private:
  explicit HkValue(core::Decimal d) : value(d) {}
};
inline HkValue HkMoney(const char* text) { return HkValue::Money(text); }
inline core::Date HkDate(int y, int m, int d) { return *core::Date::FromYmd(y, m, d); }

using HkFields = std::vector<std::pair<std::string, HkValue>>;

// Declares each pair in list order into the given map.
inline void HkPut(core::VariableMap& map, const HkFields& fields) {
  for (const auto& [name, v] : fields) map.Declare(name, v.value);
}
// Only recno and the fields are set; any other InputRow member keeps its default.
inline InputRow HkRow(uint32_t recno, const HkFields& fields) {
  InputRow r;
  r.recno = recno;
  HkPut(r.fields, fields);
  return r;
}

inline Finding HkFinding(int code, std::string suffix, int screen, int option, int column,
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

// Shows every field by name, so a failed comparison of Findings displays each one in full.
inline void PrintTo(const Finding& f, std::ostream* os) {
  *os << "{" << f.code << " \"" << f.suffix << "\" note=" << f.note << " screen=" << f.screen
      << " rec=" << f.record << " opt=" << f.option << " col=" << f.column << "}";
}

}  // namespace dodu::housekeeping

#endif  // DODU_TESTS_HOUSEKEEPING_HK_FIXTURE_H_
