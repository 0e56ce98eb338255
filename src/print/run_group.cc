/*
 * Names, reads and writes taxpayer group files. GroupName and GroupFileName turn a typed name into
 * the stored name and the file name. ParseGroupFile collects CPFs line by line, and GroupFileText
 * writes the form that ParseGroupFile reads back.
 */
#include "print/run_group.h"

#include <algorithm>
#include <set>

#include "print/dispatch.h"

namespace dodu::print {
namespace {

// Strips any of `chars` from both ends; a string made only of them gives an empty view.
std::string_view Trim(std::string_view s, std::string_view chars) {
  const size_t first = s.find_first_not_of(chars);
  if (first == std::string_view::npos) return {};
  const size_t last = s.find_last_not_of(chars);
  return s.substr(first, last - first + 1);
}

bool ElevenDigits(std::string_view s) {
  return s.size() == 11 && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::string GroupName(std::string_view typed) {
  std::string_view name = Trim(typed, " ");
  if (name.size() > static_cast<size_t>(kGroupNameLength)) {
    // Trimmed again after the cut, because the cut may end on blanks; a name whose 20th character
    // is a blank loses it.
    name = Trim(name.substr(0, kGroupNameLength), " ");
  }
  return std::string(name);
}

std::string GroupFileName(std::string_view typed) {
  const std::string name = GroupName(typed);
  if (name.empty()) return "";
  return SafeFileName(name + ".grp");
}

std::vector<std::string> ParseGroupFile(std::string_view bytes) {
  std::vector<std::string> out;
  std::set<std::string> seen;
  size_t at = 0;
  while (at < bytes.size()) {
    size_t end = bytes.find('\n', at);
    if (end == std::string_view::npos) end = bytes.size();
    // Blanks, tabs, quotes and a CR left by a CR LF end surround the CPF.
    const std::string_view cpf = Trim(bytes.substr(at, end - at), " \t\r\"\x1A");
    // A line that is not 11 digits after trimming is dropped, and a repeated CPF keeps only its
    // first position.
    if (ElevenDigits(cpf) && seen.insert(std::string(cpf)).second) out.emplace_back(cpf);
    at = end + 1;
  }
  return out;
}

std::string GroupFileText(const std::vector<std::string>& cpfs) {
  std::string out;
  for (const std::string& cpf : cpfs) out += "\"" + cpf + "\"\r\n";
  return out;
}

}  // namespace dodu::print
