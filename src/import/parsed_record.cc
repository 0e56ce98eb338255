/*
 * Turns one fixed-column line of an import file into a ParsedRecord holding one typed value per
 * field of its RecordLayout. ParseRecord rejects a line shorter than the layout's minimum, then
 * reads each field by its 1-based start and its length. For the previous exercise, a field not
 * marked kRead gets its default instead. The accessors find a field by name and throw
 * std::logic_error when the layout lacks it or its value holds another type.
 */
#include "import/parsed_record.h"

#include <stdexcept>

#include "core/codepage.h"
#include "core/id_format.h"
#include "import/internal/source_text.h"

namespace dodu::import {
namespace {

// `start` is 1-based. A field that starts past the end of the line reads as empty, and one that
// runs past the end is cut short by substr.
std::string_view Slice(std::string_view line, int start, int length) {
  size_t from = static_cast<size_t>(start - 1);
  if (from >= line.size()) return {};
  return line.substr(from, static_cast<size_t>(length));
}

// Only spaces are dropped, and only at the end; leading blanks stay in the value.
std::string TrimTrailingBlanks(std::string_view s) {
  size_t e = s.size();
  while (e > 0 && s[e - 1] == ' ') --e;
  return std::string(s.substr(0, e));
}

// An empty view counts as all of any character, so an empty slice counts as both blank and all
// zeros.
bool AllOf(std::string_view s, char c) {
  for (char x : s) {
    if (x != c) return false;
  }
  return true;
}

// Expects digits only; callers check that first. For example, "0042" gives 42.
int64_t DigitsValue(std::string_view s) {
  int64_t v = 0;
  for (char c : s) v = v * 10 + (c - '0');
  return v;
}

// A blank or all-zero field is the empty Date rather than an error. Otherwise exactly eight digits
// are needed: DDMMYYYY by default and YYYYMMDD when `ymd` is set. For example, "25121999" becomes
// FromYmd(1999, 12, 25).
std::optional<core::Date> ReadDate(std::string_view s, bool ymd) {
  if (AllOf(s, ' ') || AllOf(s, '0')) return core::Date();
  if (s.size() != 8 || !internal::AllDigits(s)) return std::nullopt;
  int a = static_cast<int>(DigitsValue(s.substr(0, 2)));
  int b = static_cast<int>(DigitsValue(s.substr(2, 2)));
  int y = static_cast<int>(DigitsValue(s.substr(4, 4)));
  if (ymd) {
    y = static_cast<int>(DigitsValue(s.substr(0, 4)));
    b = static_cast<int>(DigitsValue(s.substr(4, 2)));
    a = static_cast<int>(DigitsValue(s.substr(6, 2)));
  }
  return core::Date::FromYmd(y, b, a);
}

// The value a field takes when a previous-exercise line does not read it. A kOneCent number gets
// 0.01 (1 scaled by two places), other numbers and months get zero, dates are empty, and anything
// else is empty text.
FieldValue DefaultOf(const FieldLayout& f) {
  switch (f.kind) {
    case FieldKind::kNumber:
      return f.previous == PreviousRule::kOneCent ? core::Decimal::FromScaled(1, 2)
                                                  : core::Decimal();
    case FieldKind::kMonth:
      return core::Decimal();
    case FieldKind::kDate:
    case FieldKind::kDateOrBlank:
    case FieldKind::kDateYmd:
      return core::Date();
    default:
      return std::string();
  }
}

Status Bad(const FieldLayout& f, std::string_view what) {
  return Status::Corrupt(std::string("campo ") + std::string(f.name) + " " + std::string(what));
}

bool HasControlCharacter(std::string_view s) {
  for (char c : s) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) return true;
  }
  return false;
}

Result<FieldValue> ReadField(const FieldLayout& f, std::string_view line) {
  std::string_view raw = Slice(line, f.start, f.length);
  // A name or a text with a control character would reach the tables, the
  // screens and the documents written from them.
  if (HasControlCharacter(raw)) return Bad(f, "com caractere de controle");
  switch (f.kind) {
    case FieldKind::kText:
    case FieldKind::kFlag:
      return FieldValue(TrimTrailingBlanks(raw));
    case FieldKind::kConverted:
      return FieldValue(core::AjusCar(raw));
    case FieldKind::kPunctuated:
      return FieldValue(TrimTrailingBlanks(core::ContaPonto(raw)));
    // The size test comes first, so DigitsValue never sees more than 18 digits and stays within
    // int64. For example, with two decimals, "000012345678901234" divided by 100 gives
    // 123456789012, which is at least 10^10 and is rejected.
    case FieldKind::kNumber:
      // A number left blank by the official program counts as zero.
      if (AllOf(raw, ' ')) return FieldValue(core::Decimal());
      if (!internal::AllDigits(raw)) return Bad(f, "não numérico");
      // No field of the tables holds more than ten whole digits; anything
      // larger is a damaged file, not a number to compute with.
      if (raw.size() > 18 || DigitsValue(raw) / core::Pow10(f.decimals) >= core::Pow10(10)) {
        return Bad(f, "fora do limite");
      }
      return FieldValue(core::Decimal::FromScaled(DigitsValue(raw), f.decimals));
    case FieldKind::kMonth: {
      // Exactly two digits from 01 to 12 are accepted. The month is kept as a Decimal.
      if (!internal::AllDigits(raw) || raw.size() != 2) return Bad(f, "não é um mês");
      int64_t m = DigitsValue(raw);
      if (m < 1 || m > 12) return Bad(f, "não é um mês");
      return FieldValue(core::Decimal::FromInt(m));
    }
    case FieldKind::kDate:
    case FieldKind::kDateYmd: {
      auto d = ReadDate(raw, f.kind == FieldKind::kDateYmd);
      if (!d) return Bad(f, "não é uma data");
      return FieldValue(*d);
    }
    case FieldKind::kDateOrBlank: {
      // An unreadable date here silently becomes the empty date instead of failing.
      auto d = ReadDate(raw, false);
      return FieldValue(d ? *d : core::Date());
    }
  }
  // Reached only for a kind that none of the cases above handles.
  return Bad(f, "de tipo desconhecido");
}

}  // namespace

// Linear search by name; the first field with that name wins.
const FieldValue& ParsedRecord::Value(std::string_view name) const {
  if (layout_ != nullptr) {
    for (size_t i = 0; i < layout_->fields.size(); ++i) {
      if (layout_->fields[i].name == name) return values_[i];
    }
  }
  throw std::logic_error("record " + std::string(type()) + " has no field " + std::string(name));
}

const std::string& ParsedRecord::Text(std::string_view name) const {
  const auto* v = std::get_if<std::string>(&Value(name));
  if (v == nullptr) throw std::logic_error("field " + std::string(name) + " is not text");
  return *v;
}

core::Decimal ParsedRecord::Number(std::string_view name) const {
  const auto* v = std::get_if<core::Decimal>(&Value(name));
  if (v == nullptr) throw std::logic_error("field " + std::string(name) + " is not a number");
  return *v;
}

int ParsedRecord::Int(std::string_view name) const {
  // Truncates toward zero, so 12.9 gives 12.
  return static_cast<int>(Number(name).ToScaled(0, core::Rounding::kTruncate));
}

core::Date ParsedRecord::DateOf(std::string_view name) const {
  const auto* v = std::get_if<core::Date>(&Value(name));
  if (v == nullptr) throw std::logic_error("field " + std::string(name) + " is not a date");
  return *v;
}

Result<ParsedRecord> ParseRecord(const RecordLayout& layout, std::string_view line, int line_no,
                                 Exercise exercise) {
  // Only the length is checked here. Each field's own content is checked by ReadField, and the
  // first bad field ends the parse.
  if (static_cast<int>(line.size()) < layout.min_length) {
    return Status::Corrupt("registro curto (" + std::to_string(line.size()) + " de " +
                           std::to_string(layout.min_length) + " caracteres)");
  }
  std::vector<FieldValue> values;
  values.reserve(layout.fields.size());
  for (const FieldLayout& f : layout.fields) {
    if (exercise == Exercise::kPrevious && f.previous != PreviousRule::kRead) {
      values.push_back(DefaultOf(f));
      continue;
    }
    Result<FieldValue> v = ReadField(f, line);
    if (!v.ok()) return v.status();
    values.push_back(std::move(v).value());
  }
  return ParsedRecord(&layout, line_no, std::move(values));
}

}  // namespace dodu::import
