// The form of the header of a declaration file (its line 1), checked as the
// records' fields are before anything of the file is believed: every field
// the official program writes at the start of the header (positions 1 to 235)
// has a form of its own (digits, a flag among a few letters, a date, a CPF
// whose check digits hold, a receipt number of ten digits or blanks, blanks),
// and the CPF of the header is the one of the identification record. A
// rectifying header carries the receipt of the declaration it rectifies, an
// original one none.
//
// The positions past 235 are free text and figures the import does not read;
// only their bytes are checked (no control characters), with the rest of the
// line, by the reader.
#ifndef DODU_IMPORT_INTERNAL_HEADER_FORM_H_
#define DODU_IMPORT_INTERNAL_HEADER_FORM_H_

#include <string>
#include <string_view>

namespace dodu::import::internal {

// The shortest header that holds every field checked.
inline constexpr size_t kHeaderFormLength = 235;

// "" when the fields of `header` have their form, else what is wrong, naming
// the field and its positions ("campo NR_CPF (22-32): dígitos verificadores
// não conferem"), for the operator's message. `exercise` is the header's own
// (positions 9-12), already known to be 2019 or 2020.
std::string CheckHeaderForm(std::string_view header, int exercise);

// The position (1-based) of the first control character (below 0x20, or
// 0x7F) of `line`, or 0 when it has none.
size_t FirstControlCharacter(std::string_view line);

}  // namespace dodu::import::internal

#endif  // DODU_IMPORT_INTERNAL_HEADER_FORM_H_
