// A choice among names (the letter templates of a folder, the saved groups):
// a framed list of at most eight rows at a given place, scrolling, with the
// arrows, PgUp, PgDn, Home and End; Enter takes the name under the bar, Esc
// takes none.
#ifndef DODU_SCREEN_NAME_LIST_H_
#define DODU_SCREEN_NAME_LIST_H_

#include <string>
#include <string_view>
#include <vector>

#include "screen/toolkit.h"

namespace dodu::screen {

inline constexpr int kNameListRows = 8;

// The name chosen from `names` (code page 850) in a list whose frame's top
// left corner is at (row, col), titled `title`; "" for Esc or an empty list
// (which shows nothing). The screen under the list is put back. The list is
// moved left or up when it would not fit the screen.
std::string ChooseName(Toolkit& tk, const std::vector<std::string>& names, int row, int col,
                       std::string_view title = {});

}  // namespace dodu::screen

#endif  // DODU_SCREEN_NAME_LIST_H_
