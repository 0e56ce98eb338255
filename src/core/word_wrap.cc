/*
 * Finds where each row starts by searching back from pos + width for a blank; the blanks after a
 * cut are skipped, and a word too long for the row is cut at the width.
 */
#include "core/word_wrap.h"

#include <algorithm>

namespace dodu::core {

std::vector<size_t> WrapStarts(std::string_view line, size_t width) {
  width = std::max<size_t>(1, width);
  std::vector<size_t> starts{0};
  size_t pos = 0;
  while (line.size() - pos > width) {
    size_t cut = line.rfind(' ', pos + width);
    size_t next;
    const size_t first_word = line.find_first_not_of(' ', pos);
    // Example with width 5 and "abc defgh": rfind(' ', 5) finds 3, so the next row starts at 4.
    if (cut == std::string_view::npos || cut < pos || first_word >= cut) {
      next = pos + width;  // one long word (or blanks only): cut at the width
    } else {
      next = line.find_first_not_of(' ', cut);
      if (next == std::string_view::npos) next = line.size();
    }
    starts.push_back(next);
    pos = next;
  }
  return starts;
}

}  // namespace dodu::core
