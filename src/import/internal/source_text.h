// Small helpers of the readers of the files the import takes in: the blanks
// around a field, a name's extension, and the refusal of a damaged file that
// every reader words alike.
#ifndef DODU_IMPORT_INTERNAL_SOURCE_TEXT_H_
#define DODU_IMPORT_INTERNAL_SOURCE_TEXT_H_

#include <string>
#include <string_view>

#include "core/codepage.h"
#include "platform/status.h"

namespace dodu::import::internal {

// `s` without the blanks on either side.
inline std::string TrimBlanks(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return std::string(s);
}

// True when `s` is not empty and holds only the digits 0-9.
inline bool AllDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// ASCII capitals; other bytes as they are.
inline std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

// True when `name` is longer than `ext` (capitals, dot included) and ends
// with it in any case.
inline bool HasExtension(std::string_view name, std::string_view ext) {
  return name.size() > ext.size() && Upper(name.substr(name.size() - ext.size())) == ext;
}

// kCorrupt "Arquivo <file> incompleto ou danificado (linha <line>, registro
// <type>[: <detail>]). Nada foi gravado." (cp850); control bytes of the type
// shown as '?'.
inline Status DamagedFile(std::string_view file, int line, std::string_view type,
                          std::string_view detail) {
  std::string shown_type;
  for (char c : type) shown_type += (static_cast<unsigned char>(c) < 0x20) ? '?' : c;
  std::string text = "Arquivo " + std::string(file) + " incompleto ou danificado (linha " +
                     std::to_string(line) + ", registro " + shown_type;
  if (!detail.empty()) text += ": " + std::string(detail);
  text += "). Nada foi gravado.";
  return Status::Corrupt(core::Cp850(text));
}

}  // namespace dodu::import::internal

#endif  // DODU_IMPORT_INTERNAL_SOURCE_TEXT_H_
