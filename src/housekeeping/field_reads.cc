/*
 * Typed reads of a record's variables by name, each checking the stored type first so that an
 * absent or wrong-typed field reads as empty. Fields gives the same reads over several records:
 * Holder picks the first record holding the name, then the one-record read is applied to it. A
 * name found in an earlier record with the wrong type therefore reads empty, even when a later
 * record has it with the right type. Amount, Head and TwoDigits build the findings' texts.
 */
#include "housekeeping/internal/field_reads.h"

#include "core/codepage.h"
#include "core/picture.h"

namespace dodu::housekeeping::field {
namespace {

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\0')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.remove_suffix(1);
  return s;
}

bool OfType(const core::Variables& v, std::string_view name, core::ValueType type) {
  return v.Has(name) && v.Type(name) == type;
}

}  // namespace

std::string Text(const core::Variables& v, std::string_view name) {
  if (!OfType(v, name, core::ValueType::kText)) return "";
  return std::string(TrimBlanks(v.Text(name)));
}

core::Decimal Num(const core::Variables& v, std::string_view name) {
  if (!OfType(v, name, core::ValueType::kNumber)) return {};
  return v.Number(name);
}

core::Date DateOf(const core::Variables& v, std::string_view name) {
  if (!OfType(v, name, core::ValueType::kDate)) return {};
  return v.DateOf(name);
}

// A number is truncated at scale 0, so 12.9 reads 12. A text counts only when every character is a
// digit: "11" gives 11, while "1 1", "-3" or an empty text give 0.
int Int(const core::Variables& v, std::string_view name) {
  if (!v.Has(name)) return 0;
  if (v.Type(name) == core::ValueType::kNumber) {
    return static_cast<int>(v.Number(name).ToScaled(0, core::Rounding::kTruncate));
  }
  int n = 0;
  for (char c : Text(v, name)) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
    // Gives up as soon as the value passes a million, before the int could overflow, and reads the
    // field as 0.
    if (n > 1000000) return 0;
  }
  return n;
}

bool Blank(const core::Variables& v, std::string_view name) {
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

const core::Variables* Fields::Holder(std::string_view name) const {
  for (const core::Variables* m : maps_) {
    if (m != nullptr && m->Has(name)) return m;
  }
  return nullptr;
}

std::string Fields::Text(std::string_view name) const {
  const core::Variables* m = Holder(name);
  return m == nullptr ? "" : field::Text(*m, name);
}

core::Decimal Fields::Num(std::string_view name) const {
  const core::Variables* m = Holder(name);
  return m == nullptr ? core::Decimal() : field::Num(*m, name);
}

core::Date Fields::DateOf(std::string_view name) const {
  const core::Variables* m = Holder(name);
  return m == nullptr ? core::Date() : field::DateOf(*m, name);
}

int Fields::Int(std::string_view name) const {
  const core::Variables* m = Holder(name);
  return m == nullptr ? 0 : field::Int(*m, name);
}

bool Fields::Blank(std::string_view name) const {
  const core::Variables* m = Holder(name);
  return m == nullptr || field::Blank(*m, name);
}

std::string Amount(const core::Decimal& value) {
  return std::string(TrimBlanks(core::Transform(value, "@E 999,999.99")));
}

std::string Head(std::string_view text, size_t width) {
  return core::Cp850ToUtf8(TrimBlanks(text.substr(0, width)));
}

// Pads only one-digit values: 3 gives "03", and 12 stays "12".
std::string TwoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

}  // namespace dodu::housekeeping::field
