// Taxpayer group files: a saved list of CPFs a print run can print for
// (QUECON 5). The file lives in the installation folder and is named after the
// group: the name trimmed, at most 20 characters, + ".grp". Each line holds one
// CPF of 11 digits between double quotes, ended by CR LF.
//
// Reading is lenient about what editors do to such a file: lines may end with
// LF or CR LF, the last one may have no end at all, and blanks and quotes around
// the CPF are dropped. A line that is not then exactly 11 digits is no CPF and
// is left out (an old reader took bytes 2..12 of every 15-byte block, so one
// line saved with LF alone shifted every later CPF by one byte).
#ifndef DODU_PRINT_RUN_GROUP_H_
#define DODU_PRINT_RUN_GROUP_H_

#include <string>
#include <string_view>
#include <vector>

namespace dodu::print {

inline constexpr int kGroupNameLength = 20;

// The group's name as kept: trailing and leading blanks removed, cut to 20
// characters (code page 850). Empty when nothing is left.
std::string GroupName(std::string_view typed);

// The file name of a group (without folder), made safe for the file system:
// GroupName + ".grp". Empty for an empty name.
std::string GroupFileName(std::string_view typed);

// The CPFs of a group file's bytes, in file order, repeated ones kept once.
std::vector<std::string> ParseGroupFile(std::string_view bytes);

// The bytes of a group file holding `cpfs`: "\"" + CPF + "\"\r\n" a line.
std::string GroupFileText(const std::vector<std::string>& cpfs);

}  // namespace dodu::print

#endif  // DODU_PRINT_RUN_GROUP_H_
