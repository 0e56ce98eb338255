// The integrity checks the official program writes into a declaration file,
// checked before anything of the file is believed:
// - every record but the header ends with a ten-digit control number, the
//   CRC-32 (the common one: reflected polynomial 0xEDB88320) of the record's
//   text before it, as a decimal number;
// - the header's hash field (positions 102-111) is the CRC-32 of the records
//   from the identification record to "T9" joined without their line ends;
// - the end record "T9" counts the records: 14-19 the header and every record
//   before "T9", then five digits per record type from 16 (20-24) to 99
//   (435-439).
// The header's own control number follows a rule of its own that is not
// checked: only its form (ten digits) is.
#ifndef DODU_IMPORT_CONTROL_NUMBERS_H_
#define DODU_IMPORT_CONTROL_NUMBERS_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dodu::import {

inline constexpr size_t kControlNumberLength = 10;
inline constexpr size_t kHeaderHashStart = 101;  // 0-based, positions 102-111
inline constexpr size_t kEndCountsStart = 13;    // 0-based, positions 14-439

uint32_t Crc32(std::string_view bytes);

// The control number `record` (its text without the line end) should end
// with: the CRC-32 of all but its last ten characters, in ten digits.
std::string ControlNumberFor(std::string_view record);

// "" when the record's last ten characters are its control number, else what
// is wrong (for the operator's message).
std::string CheckControlNumber(std::string_view record);

// The header's hash over `records` (the identification record to "T9").
std::string HeaderHashFor(const std::vector<std::string_view>& records);

// The counts "T9" must hold, positions 14-439, for the header and `body` (the
// records between the header and "T9").
std::string EndRecordCounts(const std::vector<std::string_view>& body);

}  // namespace dodu::import

#endif  // DODU_IMPORT_CONTROL_NUMBERS_H_
