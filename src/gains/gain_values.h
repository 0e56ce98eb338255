// A gain and its cost rows read from named values: a table-07 or table-08 row
// as the print run loads it (core::Variables, one value per field, typed as its
// field). A field the row lacks, or holds with another type, reads as blank or
// zero, as a field left empty would; nothing here fails.
#ifndef DODU_GAINS_GAIN_VALUES_H_
#define DODU_GAINS_GAIN_VALUES_H_

#include <string>
#include <string_view>

#include "core/variables.h"
#include "gains/gain.h"

namespace dodu::gains {

Gain GainOfValues(const core::Variables& row);
CostRow CostRowOfValues(const core::Variables& row);

// The helpers behind them, for the fields a gain does not keep (texts
// trimmed at the right only, so columns stay where the record put them).
std::string ValueText(const core::Variables& row, std::string_view field);
Decimal ValueNumber(const core::Variables& row, std::string_view field);
Date ValueDate(const core::Variables& row, std::string_view field);
// The first letter of a text field, ' ' when blank.
char ValueFlag(const core::Variables& row, std::string_view field);

}  // namespace dodu::gains

#endif  // DODU_GAINS_GAIN_VALUES_H_
