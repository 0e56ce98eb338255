// The values a form's fields hold, read as the option screens use them: text
// without its blanks, numbers as 0 when the field holds none; and a text without
// its leading and trailing blanks (spaces only) or cut or padded to a width.
#ifndef DODU_SHELL_INTERNAL_FORM_VALUES_H_
#define DODU_SHELL_INTERNAL_FORM_VALUES_H_

#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "core/decimal.h"
#include "screen/edit_value.h"
#include "screen/form.h"
#include "screen/form_variables.h"

namespace dodu::shell::form_values {

inline std::string Trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return std::string(s);
}

inline std::string Padded(std::string s, size_t width) {
  if (s.size() > width) s.resize(width);
  return s + std::string(width - s.size(), ' ');
}

// A field of a form at (row, col) with its picture, and nothing else set.
inline screen::FormField PlainField(int row, int col, std::string name, std::string picture) {
  screen::FormField f;
  f.row = row;
  f.col = col;
  f.name = std::move(name);
  f.picture = std::move(picture);
  return f;
}

inline std::string TextOf(screen::VariableStore& v, const char* name) {
  Result<screen::EditValue> value = v.Get(name);
  const std::string* s = value.ok() ? std::get_if<std::string>(&*value) : nullptr;
  return s != nullptr ? Trim(*s) : "";
}

inline core::Decimal NumberOf(screen::VariableStore& v, const char* name) {
  Result<screen::EditValue> value = v.Get(name);
  const core::Decimal* d = value.ok() ? std::get_if<core::Decimal>(&*value) : nullptr;
  return d != nullptr ? *d : core::Decimal();
}

}  // namespace dodu::shell::form_values

#endif  // DODU_SHELL_INTERNAL_FORM_VALUES_H_
