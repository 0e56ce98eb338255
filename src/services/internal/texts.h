// Small helpers the services share: a field's text without its blanks, and
// the error box acknowledged with no title.
#ifndef DODU_SERVICES_INTERNAL_TEXTS_H_
#define DODU_SERVICES_INTERNAL_TEXTS_H_

#include <string>
#include <string_view>
#include <vector>

#include "services/operator.h"

namespace dodu::services::internal {

// `s` without the blanks on either side.
inline std::string Trimmed(std::string_view s) {
  const size_t first = s.find_first_not_of(' ');
  if (first == std::string_view::npos) return "";
  const size_t last = s.find_last_not_of(' ');
  return std::string(s.substr(first, last - first + 1));
}

// An error box of `lines` (cp850), without a title.
inline void Error(Operator& op, const std::vector<std::string>& lines) {
  op.Box(kErrorBox, lines, "");
}

}  // namespace dodu::services::internal

#endif  // DODU_SERVICES_INTERNAL_TEXTS_H_
