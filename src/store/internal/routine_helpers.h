// Small pieces the store's opening and upkeep routines share: the styles of
// the boxes they show, upper case of file and field names, and a path without
// its extension.
#ifndef DODU_STORE_INTERNAL_ROUTINE_HELPERS_H_
#define DODU_STORE_INTERNAL_ROUTINE_HELPERS_H_

#include <string>
#include <string_view>

#include "platform/message_sink.h"
#include "platform/paths.h"

namespace dodu::store::internal {

inline constexpr int kErrorBox = static_cast<int>(platform::BoxStyle::kError);
inline constexpr int kInfoBox = static_cast<int>(platform::BoxStyle::kInfo);

// ASCII letters upper-cased; every other byte (cp850 accents too) kept.
inline std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

// "x/IMP0920.DBF" -> "x/IMP0920"; a name without extension stays. A dot in a
// folder name is not an extension.
inline std::string WithoutExtension(const std::string& path) {
  const std::string base = platform::BaseName(path);
  const size_t dot = base.rfind('.');
  return dot == std::string::npos ? path : path.substr(0, path.size() - (base.size() - dot));
}

}  // namespace dodu::store::internal

#endif  // DODU_STORE_INTERNAL_ROUTINE_HELPERS_H_
