/*
 * Builds a Gain or CostRow from a row of named values by running the shared field lists through
 * ReadFields. ReadFields asks a FieldSource for each field with its layout type and converts the
 * answer with one of the *OfValue readings. A Variables row is wrapped by SourceOf, whose lambda
 * captures the row by reference, so that source must not outlive the row.
 */
#include "gains/gain_values.h"

#include "gains/gain_fields.h"

namespace dodu::gains {
namespace {

bool IsPad(char c) { return c == ' ' || c == '\0'; }

// Cuts pads from both ends, and an all-pad text becomes empty.
std::string_view TrimPads(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && IsPad(s[b])) ++b;
  while (e > b && IsPad(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// Each field of the lists through its reading.
class ReadFields {
 public:
  explicit ReadFields(const FieldSource& row) : row_(row) {}
  void Int(const std::string& f, int& v) { v = WholeOfValue(row_(f, core::ValueType::kNumber)); }
  void Num(const std::string& f, Decimal& v) { v = NumberOfValue(row_(f, core::ValueType::kNumber)); }
  void Text(const std::string& f, std::string& v) { v = TextOfValue(row_(f, core::ValueType::kText)); }
  void Flag(const std::string& f, char& v) { v = FlagOfValue(row_(f, core::ValueType::kText)); }
  void DateOf(const std::string& f, Date& v) { v = DateOfValue(row_(f, core::ValueType::kDate)); }

 private:
  // A reference, so a ReadFields must not outlive its source.
  const FieldSource& row_;
};

// A value as text, before the padding is cut.
std::string AsText(const core::Value& v) {
  if (const auto* s = std::get_if<std::string>(&v)) return *s;
  if (const auto* d = std::get_if<Decimal>(&v)) return d->ToString();
  // A blank date reads as "", not as a YYYYMMDD text.
  if (const auto* dt = std::get_if<Date>(&v)) return dt->IsBlank() ? std::string() : dt->Dtos();
  return std::string(std::get<bool>(v) ? "T" : "F");
}

std::optional<core::Value> Find(const core::Variables& row, std::string_view field) {
  if (!row.Has(field)) return std::nullopt;
  return row.Get(field);
}

FieldSource SourceOf(const core::Variables& row) {
  return [&row](std::string_view field, core::ValueType) { return Find(row, field); };
}

}  // namespace

std::string TextOfValue(const std::optional<core::Value>& v) {
  if (!v) return std::string();
  std::string text = AsText(*v);
  // The two-character view keeps NUL in the set, which a plain literal would end at. When every
  // character is a pad, npos + 1 wraps to 0 and the whole text is erased.
  text.erase(text.find_last_not_of(std::string_view(" \0", 2)) + 1);
  return text;
}

Decimal NumberOfValue(const std::optional<core::Value>& v) {
  if (!v) return Decimal();
  if (const auto* d = std::get_if<Decimal>(&*v)) return *d;
  if (const auto* s = std::get_if<std::string>(&*v)) {
    const std::optional<Decimal> d = Decimal::Parse(TrimPads(*s));
    // Text that does not parse reads as 0, as does any value that is neither a number nor a text.
    return d ? *d : Decimal();
  }
  return Decimal();
}

int WholeOfValue(const std::optional<core::Value>& v) {
  // Example: 2.5 reads as 3 and −2.5 as −3.
  return static_cast<int>(NumberOfValue(v).ToScaled(0, core::Rounding::kHalfAwayFromZero));
}

Date DateOfValue(const std::optional<core::Value>& v) {
  if (!v) return Date();
  if (const auto* d = std::get_if<Date>(&*v)) return *d;
  if (const auto* s = std::get_if<std::string>(&*v)) {
    const std::string_view t = TrimPads(*s);
    if (t.empty()) return Date();
    const std::optional<Date> d = Date::FromDtos(t);
    return d ? *d : Date();
  }
  return Date();
}

char FlagOfValue(const std::optional<core::Value>& v) {
  const std::string t = TextOfValue(v);
  for (char c : t) {
    // Trailing pads are already gone, so this skips only the leading ones.
    if (!IsPad(c)) return c;
  }
  return ' ';
}

Gain GainOfFields(const FieldSource& row) {
  Gain g;
  ReadFields io(row);
  GainFieldList(io, g);
  return g;
}

CostRow CostRowOfFields(const FieldSource& row) {
  CostRow c;
  ReadFields io(row);
  CostFieldList(io, c);
  return c;
}

Gain GainOfValues(const core::Variables& row) { return GainOfFields(SourceOf(row)); }

CostRow CostRowOfValues(const core::Variables& row) { return CostRowOfFields(SourceOf(row)); }

std::string ValueText(const core::Variables& row, std::string_view field) {
  return TextOfValue(Find(row, field));
}

Decimal ValueNumber(const core::Variables& row, std::string_view field) {
  return NumberOfValue(Find(row, field));
}

Date ValueDate(const core::Variables& row, std::string_view field) {
  return DateOfValue(Find(row, field));
}

char ValueFlag(const core::Variables& row, std::string_view field) {
  return FlagOfValue(Find(row, field));
}

}  // namespace dodu::gains
