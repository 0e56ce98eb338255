// A gain and its cost rows read from named values: a table-07 or table-08 row
// as the declaration's record, the print run's variables or the hand-over's
// row hold it. Every one of them reads through GainOfFields / CostRowOfFields,
// so that blank or NUL padding, empty dates and whole numbers read one way and
// a gain computed on one path gives the same figures on the others.
//
// The readings, one per kind of field (a field the row lacks reads as empty):
//   text    as stored, less the blanks and NULs at its end (leading ones kept:
//           columns stay where the record put them); no code page conversion,
//           the bytes stay code page 850. A number reads as its digits, a date
//           as YYYYMMDD ("" when blank), a logical as "T" / "F".
//   number  the number; a text is parsed without the blanks and NULs around
//           it, and reads 0 when empty or not a number.
//   whole   the number rounded half away from zero to a whole.
//   date    the date; a text as YYYYMMDD; blank, NUL-filled or not a date
//           reads as the blank date.
//   flag    the first character that is neither blank nor NUL; ' ' when none.
// Nothing here fails.
#ifndef DODU_GAINS_GAIN_VALUES_H_
#define DODU_GAINS_GAIN_VALUES_H_

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/variables.h"
#include "gains/gain.h"

namespace dodu::gains {

// Where the readers find a row's fields: called once per field with its name
// and the type it has in the table's layout, it returns the field's value, or
// nullopt when the row has none. A value of another type is converted as the
// readings above say; a source may instead refuse it (and keep its own error).
using FieldSource =
    std::function<std::optional<core::Value>(std::string_view field, core::ValueType type)>;

Gain GainOfFields(const FieldSource& row);
CostRow CostRowOfFields(const FieldSource& row);

// The same over variables (the print run's rows: one variable per field).
Gain GainOfValues(const core::Variables& row);
CostRow CostRowOfValues(const core::Variables& row);

// The readings of one value (nullopt: the row lacks the field).
std::string TextOfValue(const std::optional<core::Value>& v);
Decimal NumberOfValue(const std::optional<core::Value>& v);
int WholeOfValue(const std::optional<core::Value>& v);
Date DateOfValue(const std::optional<core::Value>& v);
char FlagOfValue(const std::optional<core::Value>& v);

// The readings of one field of variables, for the fields a gain does not keep.
std::string ValueText(const core::Variables& row, std::string_view field);
Decimal ValueNumber(const core::Variables& row, std::string_view field);
Date ValueDate(const core::Variables& row, std::string_view field);
char ValueFlag(const core::Variables& row, std::string_view field);

}  // namespace dodu::gains

#endif  // DODU_GAINS_GAIN_VALUES_H_
