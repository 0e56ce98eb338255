// The values a form's fields hold, read as the option screens use them: text
// without its blanks, numbers as 0 when the field holds none; and a text cut or
// padded to a field's width.
#ifndef DODU_SHELL_INTERNAL_FORM_VALUES_H_
#define DODU_SHELL_INTERNAL_FORM_VALUES_H_

#include <string>
#include <variant>

#include "core/decimal.h"
#include "screen/edit_value.h"
#include "screen/form_variables.h"

namespace dodu::shell::form_values {

inline std::string Trim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  const size_t first = s.find_first_not_of(' ');
  return first == std::string::npos ? "" : s.substr(first);
}

inline std::string Padded(std::string s, size_t width) {
  if (s.size() > width) s.resize(width);
  return s + std::string(width - s.size(), ' ');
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
