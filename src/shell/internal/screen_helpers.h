// Small helpers the shell's screens share: the message box styles and the
// boxes built from UTF-8 source texts, the variables of a declaration read as
// text, and a few display conversions. The screens bring the ones they use into
// their own namespace with using-declarations.
#ifndef DODU_SHELL_INTERNAL_SCREEN_HELPERS_H_
#define DODU_SHELL_INTERNAL_SCREEN_HELPERS_H_

#include <string>
#include <string_view>
#include <vector>

#include "core/codepage.h"
#include "core/decimal.h"
#include "core/picture.h"
#include "core/variables.h"
#include "platform/message_sink.h"
#include "screen/message_box.h"
#include "screen/toolkit.h"
#include "shell/internal/box_wrap.h"
#include "store/dbf_record.h"
#include "store/record_values.h"

namespace dodu::shell::screen_helpers {

// The AVISOSN styles of the information and the error box.
inline constexpr int kInfo = static_cast<int>(platform::BoxStyle::kInfo);
inline constexpr int kError = static_cast<int>(platform::BoxStyle::kError);

// The picture of an amount on the entry screens: blank when zero.
inline constexpr char kMoney[] = "@Ez 999,999,999.99";

inline std::string Money(const core::Decimal& d) { return core::Transform(d, kMoney); }

// An amount that shows its zero ("0,00"), as the calculation shows totals.
inline std::string MoneyWithZero(const core::Decimal& d) {
  return core::Transform(d, "@E 999,999,999.99");
}

// The question a form asks before its data are kept.
inline constexpr char kConfirm[] = "Confirma os dados ?";

// The refusal of an option about dependants when the declaration has none.
inline constexpr char kNoDependants[] = "Sem dependentes para usar essa opção";

// Lines written in UTF-8 in the source, in code page 850 for the screen.
inline std::vector<std::string> Cp850Lines(const std::vector<std::string>& utf8) {
  std::vector<std::string> out;
  out.reserve(utf8.size());
  for (const std::string& l : utf8) out.push_back(core::Cp850(l));
  return out;
}

// AVISOSN of code page 850 lines.
inline void Cp850Box(screen::Toolkit& tk, int style, const std::vector<std::string>& lines) {
  (void)screen::AVISOSN(tk, lines, style);
}

// AVISOSN of UTF-8 lines; an error box unless another style is given.
inline void Utf8Box(screen::Toolkit& tk, const std::vector<std::string>& utf8, int style = kError) {
  (void)screen::AVISOSN(tk, Cp850Lines(utf8), style);
}

// The information box of UTF-8 lines.
inline void InfoBox(screen::Toolkit& tk, const std::vector<const char*>& utf8) {
  std::vector<std::string> lines;
  for (const char* l : utf8) lines.push_back(core::Cp850(l));
  (void)screen::AVISOSN(tk, lines, kInfo);
}

// AVISOSN of UTF-8 lines, the long ones wrapped to the box's width.
inline void WrappedUtf8Box(screen::Toolkit& tk, int style, const std::vector<std::string>& utf8) {
  (void)screen::AVISOSN(tk, WrapForBox(Cp850Lines(utf8)), style);
}

// The Sim/Não question of UTF-8 lines: true for "Sim".
inline bool Utf8YesNo(screen::Toolkit& tk, const std::vector<std::string>& utf8) {
  return screen::AVISOSN(tk, Cp850Lines(utf8), 2) == "S";
}

// A text variable of the declaration without its trailing blanks; "" when
// there is no such variable or it holds no text.
inline std::string TextVariable(const core::Variables& v, std::string_view name) {
  if (!v.Has(name) || v.Type(name) != core::ValueType::kText) return "";
  std::string s = v.Text(name);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// A text variable every open declaration has, without its trailing blanks
// (Variables::Text throws for a missing one: a programming error).
inline std::string DeclarationText(const core::Variables& v, std::string_view name) {
  std::string s = v.Text(name);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Whether the taxpayer of a register record declares a rural activity.
inline bool HasRuralActivity(const store::Record& r) {
  return store::TextOr(r, "TEMRURAL").substr(0, 1) == "S";
}

// A month (or any number below 100) as two digits: "07".
inline std::string Mm(int m) { return (m < 10 ? "0" : "") + std::to_string(m); }

// A count right-aligned in three columns.
inline std::string Count3(long long n) {
  std::string s = std::to_string(n);
  if (s.size() < 3) s.insert(0, 3 - s.size(), ' ');
  return s;
}

// ASCII letters in upper case; every other byte (code page 850 accents) kept.
inline std::string Upper(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return s;
}

}  // namespace dodu::shell::screen_helpers

#endif  // DODU_SHELL_INTERNAL_SCREEN_HELPERS_H_
