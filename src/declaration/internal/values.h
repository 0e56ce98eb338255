// Small helpers the workflows of this folder share: text without its padding
// blanks, whole numbers, a record's fields read with a default, the live
// records of a table, and the waits and table numbers several of them use.
// (tables.h keeps Mm, Whole and Trimmed, the trailing-blank trim.)
#ifndef DODU_DECLARATION_INTERNAL_VALUES_H_
#define DODU_DECLARATION_INTERNAL_VALUES_H_

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/decimal.h"
#include "core/variables.h"
#include "platform/status.h"
#include "store/dbf_record.h"
#include "store/table.h"

namespace dodu::declaration::internal {

// Seconds a record or header lock is waited for before the operator is asked.
inline constexpr int kLockSeconds = 5;

// The catalogue number of the register of taxpayers.
inline constexpr int kRegisterTable = 9;

// The text without the spaces that pad it on either side (other whitespace
// stays). The view points into `s`.
inline std::string_view TrimBlanksView(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}
inline std::string TrimBlanks(std::string_view s) { return std::string(TrimBlanksView(s)); }

// ASCII letters a..z made capitals; every other byte kept.
inline std::string UpperAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

// A number's whole part rounded half away from zero, as an int.
inline int RoundedInt(const core::Decimal& d) { return static_cast<int>(d.ToScaled(0)); }

// Sets a numeric variable that exists; leaves the others alone.
inline void SetNumberIfPresent(core::Variables& vars, const char* name, const core::Decimal& v) {
  if (vars.Has(name) && vars.Type(name) == core::ValueType::kNumber) vars.SetNumber(name, v);
}

}  // namespace dodu::declaration::internal

#endif  // DODU_DECLARATION_INTERNAL_VALUES_H_
