// Reading the fields of a check's input rows. A field the row lacks reads as
// empty (blank text, zero, blank date, false): the checks treat an absent
// field as one left unfilled, and fixtures give only the fields they need.
#ifndef DODU_HOUSEKEEPING_INTERNAL_FIELD_READS_H_
#define DODU_HOUSEKEEPING_INTERNAL_FIELD_READS_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "core/decimal.h"
#include "core/variables.h"

namespace dodu::housekeeping::field {

// The text without its blank padding; "" for a field of another type.
inline std::string Text(const core::Variables& v, std::string_view name) {
  if (!v.Has(name) || v.Type(name) != core::ValueType::kText) return "";
  const std::string& s = v.Text(name);
  const size_t first = s.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

inline core::Decimal Num(const core::Variables& v, std::string_view name) {
  if (!v.Has(name) || v.Type(name) != core::ValueType::kNumber) return {};
  return v.Number(name);
}

// A whole number: a numeric field truncated, or the digits of a text field
// ("11" of a nature code stored as text); 0 otherwise.
inline int Int(const core::Variables& v, std::string_view name) {
  if (!v.Has(name)) return 0;
  if (v.Type(name) == core::ValueType::kNumber) {
    return static_cast<int>(v.Number(name).ToScaled(0, core::Rounding::kTruncate));
  }
  const std::string s = Text(v, name);
  int n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
    if (n > 1000000) return 0;
  }
  return n;
}

// Nothing filled: blank text, zero, blank date, false or absent.
inline bool Blank(const core::Variables& v, std::string_view name) {
  if (!v.Has(name)) return true;
  switch (v.Type(name)) {
    case core::ValueType::kText:
      return Text(v, name).empty();
    case core::ValueType::kNumber:
      return v.Number(name).IsZero();
    case core::ValueType::kDate:
      return v.DateOf(name).IsBlank();
    case core::ValueType::kLogical:
      return !v.Logical(name);
  }
  return true;
}

inline bool Is(const core::Variables& v, std::string_view name, std::string_view flag) {
  return Text(v, name) == flag;
}

}  // namespace dodu::housekeeping::field

#endif  // DODU_HOUSEKEEPING_INTERNAL_FIELD_READS_H_
