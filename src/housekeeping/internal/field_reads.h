// Reading the check's input: a field by name from one record, or from several
// looked up in order. A field that is absent or of another type reads as empty
// (blank text, 0, the blank date, false): the checks treat an absent field as
// one left unfilled, so a record of an older layout never fails a check, and
// fixtures give only the fields they need.
//
// Text is read without its padding of blanks or NULs at both ends (a field of
// NULs, as some writers leave an unfilled one, is blank).
#ifndef DODU_HOUSEKEEPING_INTERNAL_FIELD_READS_H_
#define DODU_HOUSEKEEPING_INTERNAL_FIELD_READS_H_

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "core/date.h"
#include "core/decimal.h"
#include "core/variables.h"
#include "housekeeping/findings.h"

namespace dodu::housekeeping::field {

// ---- one record -------------------------------------------------------------

// The text trimmed of blanks and NULs; "" for a field of another type.
std::string Text(const core::Variables& v, std::string_view name);
core::Decimal Num(const core::Variables& v, std::string_view name);
core::Date DateOf(const core::Variables& v, std::string_view name);
// A whole number: a numeric field truncated, or the digits of a text field
// ("11" of a nature code stored as text); 0 otherwise.
int Int(const core::Variables& v, std::string_view name);
// Nothing filled: blank text, zero, blank date, false or absent.
bool Blank(const core::Variables& v, std::string_view name);
inline bool Is(const core::Variables& v, std::string_view name, std::string_view flag) {
  return Text(v, name) == flag;
}

// ---- several records ----------------------------------------------------------

// Fields looked up in several records, the first that has the name answering;
// read as above.
class Fields {
 public:
  Fields(std::initializer_list<const core::Variables*> maps) : maps_(maps) {}
  std::string Text(std::string_view name) const;
  core::Decimal Num(std::string_view name) const;
  core::Date DateOf(std::string_view name) const;
  int Int(std::string_view name) const;
  bool Blank(std::string_view name) const;
  bool Is(std::string_view name, std::string_view flag) const { return Text(name) == flag; }

 private:
  // The first record that has the name, nullptr when none has.
  const core::Variables* Holder(std::string_view name) const;
  std::vector<const core::Variables*> maps_;
};

// The declaration as every stage reads it: the computations' figures first,
// then the declaration record, then the register record. (The two records
// share one set of variables in the open declaration, so a name both have
// reads the same from either.)
inline Fields Declaration(const CheckInput& in) {
  return Fields{&in.figures, &in.declaration, &in.taxpayer};
}
// A computed figure, else the records' field of that name.
inline core::Decimal Figure(const CheckInput& in, std::string_view name) {
  return Declaration(in).Num(name);
}
inline Fields Row(const InputRow& row) { return Fields{&row.fields}; }

// ---- texts of the findings ----------------------------------------------------

// "@E 999,999.99" trimmed: the amounts in the findings' texts.
std::string Amount(const core::Decimal& value);
// The first `width` characters of `text` (code page 850, a byte a character),
// trimmed, in UTF-8.
std::string Head(std::string_view text, size_t width);
// "01" .. "12": the month in a field's name.
std::string TwoDigits(int n);

}  // namespace dodu::housekeeping::field

#endif  // DODU_HOUSEKEEPING_INTERNAL_FIELD_READS_H_
