/*
 * Punctuates identification numbers by applying picture masks through Transform, and strips values
 * back to their digits. The mask is chosen from the trimmed length, or in mode 1 from a payment
 * code. Telephone numbers are formatted with their dash and area code.
 */
#include "core/id_format.h"

#include <algorithm>

#include "core/picture.h"
#include "core/text_helpers.h"

namespace dodu::core {
namespace {

std::string Masked(std::string_view digits, const char* picture) {
  return Transform(digits, picture);
}

bool IsOneOf(int code, std::initializer_list<int> codes) {
  return std::find(codes.begin(), codes.end(), code) != codes.end();
}

}  // namespace

// A CPF form has '.' at index 3, a CNPJ form at index 2.
bool LooksPunctuated(std::string_view value) {
  return (value.size() >= 3 && value[2] == '.') ||
         (value.size() >= 4 && (value[3] == '.' || value[3] == ' '));
}

std::string ContaPonto(std::string_view value) {
  if (LooksPunctuated(value)) return std::string(value);
  std::string_view t = TrimBlanks(value);
  if (t.size() == 14) return Masked(t, kCnpjPicture);
  // The four blanks make the 14-character CPF form as long as the 18-character CNPJ form.
  if (t.size() == 11) return Masked(t, kCpfPicture) + "    ";
  return std::string(value);
}

std::string PoePonto(std::string_view value, int mode, int payment_code) {
  std::string_view t = TrimBlanks(value);
  // Any mode other than 1 behaves as mode 0.
  if (mode != 1) return ContaPonto(t);
  if (LooksPunctuated(t)) return std::string(t);
  if (IsOneOf(payment_code, {1, 21, 26, 36, 37, 38, 40, 41, 42, 43, 98})) {
    return Masked(t, kCnpjPicture);
  }
  if (IsOneOf(payment_code, {9, 10, 11, 12, 13, 14, 15, 30, 31, 33, 34, 66, 76, 80, 81, 94})) {
    return Masked(t, kCpfPicture) + "    ";
  }
  if (payment_code == 50) return Masked(t, kNitPicture) + "    ";
  return ContaPonto(t);
}

std::string TiraPonto(std::string_view value) {
  std::string out;
  for (char c : TrimBlanks(value)) {
    if (c >= '0' && c <= '9') out += c;
  }
  return out;
}

std::string FormatPhone(std::string_view number, std::string_view area_code) {
  std::string digits = TiraPonto(number);
  if (digits.empty()) return "";
  // E.g. "33334444" gives "3333-4444"; four digits or fewer stay as they are.
  if (digits.size() > 4) {
    const size_t cut = digits.size() - 4;
    digits = digits.substr(0, cut) + '-' + digits.substr(cut);
  }
  std::string area = TiraPonto(area_code);
  // Area codes were kept with a leading zero for long-distance calls ("011").
  while (area.size() > 2 && area[0] == '0') area.erase(0, 1);
  // A two-digit area code is kept whole: "0011" loses zeros only down to "11".
  return area.empty() ? digits : "(" + area + ") " + digits;
}

}  // namespace dodu::core
