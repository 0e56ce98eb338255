#include "handover/value_formats.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>

#include "core/codepage.h"

namespace dodu::handover {
namespace {

using core::Decimal;
using core::Rounding;

// The value rounded to `places` as sign, whole digits and decimal digits.
struct NumberParts {
  bool negative = false;
  std::string whole;
  std::string frac;
};

NumberParts SplitAt(const Decimal& value, int places) {
  // ToFixed rounds half away from zero and drops the sign of a rounded zero.
  std::string fixed = value.ToFixed(places);
  NumberParts s;
  if (!fixed.empty() && fixed[0] == '-') {
    s.negative = true;
    fixed.erase(0, 1);
  }
  size_t point = fixed.find('.');
  s.whole = fixed.substr(0, point);
  if (point != std::string::npos) s.frac = fixed.substr(point + 1);
  return s;
}

// The value rounded to `places`, "," before the decimals and, with
// `grouped`, "." between groups of thousands. A document has tens of
// thousands of amounts, most of them zero: they are made in one pass.
std::string Formatted(const Decimal& value, int places, bool grouped) {
  if (value.IsZero()) {
    std::string zero = "0";
    if (places > 0) zero.append(1, ',').append(static_cast<size_t>(places), '0');
    return zero;
  }
  // ToFixed rounds half away from zero and drops the sign of a rounded zero.
  const std::string fixed = value.ToFixed(places);
  const size_t begin = !fixed.empty() && fixed[0] == '-' ? 1 : 0;
  const size_t point = std::min(fixed.find('.'), fixed.size());
  std::string out;
  out.reserve(fixed.size() + (point - begin) / 3 + 1);
  out.append(fixed, 0, begin);
  for (size_t i = begin; i < point; ++i) {
    if (grouped && i > begin && (point - i) % 3 == 0) out += '.';
    out += fixed[i];
  }
  if (places > 0) {
    out += ',';
    if (point < fixed.size()) out.append(fixed, point + 1);
  }
  return out;
}

std::string Grouped(const Decimal& value, int places) { return Formatted(value, places, true); }

std::string Plain(const Decimal& value, int places) { return Formatted(value, places, false); }

const char* ClosingText(Closing c) {
  switch (c) {
    case Closing::kOpen:
      return ">";
    case Closing::kEnd:
      return "/>";
    case Closing::kNone:
      break;
  }
  return "";
}

}  // namespace

std::string_view Trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && s[b] == ' ') ++b;
  while (e > b && s[e - 1] == ' ') --e;
  return s.substr(b, e - b);
}

std::string FormatNumber(const Decimal& value, NumberFormat format) {
  switch (format) {
    case NumberFormat::kAmount:
      return Grouped(value, 2);
    case NumberFormat::kAmountOrEmpty:
      return value.RoundHalfAway(2).IsZero() ? "" : Grouped(value, 2);
    case NumberFormat::kWhole:
      return Grouped(value, 0);
    case NumberFormat::kTenth:
      // The old conversion also turned a ".0" of the thousands into ",0"
      // (1000.5 gave "1,000,5"); the thousands stay separated by ".".
      if (value.RoundHalfAway(1).IsZero()) return "0";
      return Grouped(value, 1);
    case NumberFormat::kInt:
      return Plain(value, 0);
    case NumberFormat::kPlain2: {
      std::string s = Plain(value, 2);
      if (s.size() >= 3 && s.compare(s.size() - 3, 3, ",00") == 0) s.erase(s.size() - 3);
      return s;
    }
    case NumberFormat::kRate:
    case NumberFormat::kRate3:
      if (value.RoundHalfAway(6).IsZero()) return "";
      return Plain(value, 6);
    case NumberFormat::kArea:
      return Grouped(value, 1);
    case NumberFormat::kFixed4: {
      NumberParts s = SplitAt(value, 4);
      std::string whole = s.whole;
      while (whole.size() < 3) whole.insert(0, "0");
      return (s.negative ? "-" : "") + whole + "," + s.frac;
    }
  }
  return "";
}

std::string SemPonto(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c == '.' || c == ',' || c == '/' || c == '\\' || c == ')' || c == '(') c = ' ';
  }
  return out;
}

std::string XmlSafe(std::string_view cp850) {
  std::string out;
  out.reserve(cp850.size());
  for (char c : cp850) {
    auto b = static_cast<uint8_t>(c);
    if (b < 0x20 || b == 0x7F) continue;
    if (c == '&') {
      out += "&amp;";
    } else if (c == '<') {
      out += "&lt;";
    } else if (c == '"') {
      out += "&quot;";
    } else if (b < 0x80) {
      out += c;
    } else {
      core::AppendUtf8(out, core::Cp850ToUnicode(b));
    }
  }
  return out;
}

std::string FormatText(std::string_view cp850, TextMode mode) {
  switch (mode) {
    case TextMode::kText:
      return XmlSafe(Trim(cp850));
    case TextMode::kConverted:
      return XmlSafe(Trim(ConvCar(cp850)));
    case TextMode::kTwoDigits: {
      std::string_view t = Trim(cp850);
      // VAL(): the leading digits of the text; no digits read as 0.
      int value = 0;
      size_t i = 0;
      while (i < t.size() && t[i] >= '0' && t[i] <= '9' && value < 10) {
        value = value * 10 + (t[i] - '0');
        ++i;
      }
      bool more_digits = i < t.size() && t[i] >= '0' && t[i] <= '9';
      if (!more_digits && value < 10 && (t.empty() || t[0] != '-')) {
        char buf[3] = {static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10), 0};
        return buf;
      }
      return XmlSafe(t);
    }
  }
  return "";
}

std::string ConvNro(const Decimal& value, Closing closing, NumberFormat format) {
  std::string out = "\"";
  out += FormatNumber(value, format);
  out += '"';
  out += ClosingText(closing);
  return out;
}

std::string PoeAspas(std::string_view cp850, Closing closing, TextMode mode, bool dots_when_empty) {
  std::string v = FormatText(cp850, mode);
  if (v.empty() && dots_when_empty) v = "...";
  return "\"" + v + "\"" + ClosingText(closing);
}

std::string FormatDate(const core::Date& d) { return d.ToDmy(); }

std::string FormatTrimmedDate(const core::Date& d) { return std::string(Trim(d.ToDmy())); }

std::string FormatNow(const platform::CivilTime& t) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d/%02d/%04d %02d:%02d:%02d", t.day, t.month, t.year, t.hour,
                t.minute, t.second);
  return buf;
}

namespace {
// An "@R" mask over a field: every '9' of the mask takes the next character of
// the field (blank padded), every other mask character is inserted.
std::string Mask(std::string_view field, std::string_view mask) {
  std::string out;
  size_t next = 0;
  for (char m : mask) {
    if (m == '9') {
      out += next < field.size() ? field[next] : ' ';
      ++next;
    } else {
      out += m;
    }
  }
  return out;
}
}  // namespace

std::string FormatCpf(std::string_view field) {
  if (Trim(field).empty()) return std::string(kBlankCpf);
  return XmlSafe(Trim(Mask(field, "999.999.999-99")));
}

std::string FormatCnpj(std::string_view field) {
  return XmlSafe(Mask(field, "99.999.999/9999-99"));
}

std::string FormatCep(std::string_view field) {
  // A blank CEP is "" (the mask alone would leave a lone "-").
  if (Trim(field).empty()) return "";
  return XmlSafe(Trim(Mask(Trim(field), "99999-999")));
}

}  // namespace dodu::handover
