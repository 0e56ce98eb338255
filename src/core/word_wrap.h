// Word wrap of one line of text at a width, shared by the letter editor's
// screen and the printing of letters so that both cut a line at the same
// places.
#ifndef DODU_CORE_WORD_WRAP_H_
#define DODU_CORE_WORD_WRAP_H_

#include <cstddef>
#include <string_view>
#include <vector>

namespace dodu::core {

// Where the rows of `line` start when it is cut at `width` columns (0 < width):
// while the rest is longer than the width, a row ends at the last blank that
// lets its start fit (the blanks there are passed over and begin no row), or,
// for a word longer than the width, at the width. The first start is always 0;
// a line whose blanks run past the width ends with a start at its end (an
// empty row).
std::vector<size_t> WrapStarts(std::string_view line, size_t width);

}  // namespace dodu::core

#endif  // DODU_CORE_WORD_WRAP_H_
