/*
 * Trims blanks, upper-cases ASCII letters, turns typed Brazilian amounts into Decimal and gives
 * month and weekday names from fixed tables. CarToVal works in two passes: it first rewrites the
 * separators, then reads the longest numeric prefix, cuts it at Decimal::kPlaces decimals and
 * rounds by the first dropped digit.
 */
#include "core/text_helpers.h"

namespace dodu::core {

std::string_view TrimBlanks(std::string_view text) {
  const size_t b = text.find_first_not_of(' ');
  // When the text is all blanks or empty, the result is an empty view; find_last_not_of would also
  // give npos here.
  if (b == std::string_view::npos) return {};
  return text.substr(b, text.find_last_not_of(' ') - b + 1);
}

std::string Trimmed(std::string_view text) { return std::string(TrimBlanks(text)); }

std::string UpperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

std::optional<Decimal> CarToVal(std::string_view text) {
  std::string s;
  bool comma_seen = false;
  for (char c : text) {
    if (c == '.') continue;
    // Only the first comma becomes the point. Later commas stay in the text and end the scan, so
    // "12,5,0" reads as 12.5.
    if (c == ',' && !comma_seen) {
      comma_seen = true;
      c = '.';
    }
    s += c;
  }
  // VAL(): the longest prefix that reads as a number.
  size_t i = s.find_first_not_of(' ');
  if (i == std::string::npos) return Decimal();
  std::string number;
  if (s[i] == '-' || s[i] == '+') number += s[i++];
  bool digits = false, point = false;
  for (; i < s.size(); ++i) {
    char c = s[i];
    if (c >= '0' && c <= '9') {
      digits = true;
      number += c;
    } else if (c == '.' && !point) {
      point = true;
      number += c;
    } else {
      break;
    }
  }
  if (!digits) return Decimal();
  // Round what lies beyond the eighth decimal instead of refusing it.
  size_t dot = number.find('.');
  bool round_up = false;
  // Example: "0.123456789" has nine decimals. The ninth digit, 9, sets round_up, and the text is
  // cut to "0.12345678".
  if (dot != std::string::npos && number.size() - dot - 1 > Decimal::kPlaces) {
    round_up = number[dot + 1 + Decimal::kPlaces] >= '5';
    number.resize(dot + 1 + Decimal::kPlaces);
  }
  std::optional<Decimal> v = Decimal::Parse(number);
  if (!v) return std::nullopt;
  if (round_up) {
    // The unit of the last place takes the number's sign. "-0.000000005" is cut to a value that
    // parses as zero, so the leading minus decides and the result is -0.00000001.
    Decimal ulp = Decimal::FromUnits(v->IsNegative() || number[0] == '-' ? -1 : 1);
    return v->CheckedAdd(ulp);
  }
  return v;
}

std::optional<std::string> TrazMes(int month) {
  static constexpr const char* kNames[] = {
      "Janeiro  ", "Fevereiro", "Marco    ", "Abril    ", "Maio     ", "Junho    ",
      "Julho    ", "Agosto   ", "Setembro ", "Outubro  ", "Novembro ", "Dezembro "};
  if (month < 1 || month > 12) return std::nullopt;
  return std::string(kNames[month - 1]);
}

std::string DiaSemana(const Date& date) {
  static constexpr const char* kNames[] = {"Domingo",      "Segunda feira", "Terca feira",
                                           "Quarta feira", "Quinta feira",  "Sexta feira",
                                           "Sabado"};
  if (date.IsBlank()) return "";
  // The table is indexed by Weekday() with 0 for Sunday.
  return kNames[date.Weekday()];
}

}  // namespace dodu::core
