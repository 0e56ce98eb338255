/*
 * Works out where the caption, menu bar, application area and status bar sit for a terminal size,
 * and builds the message shown when the terminal is too small.
 */
#include "screen/internal/layout.h"

namespace dodu::screen {

Layout ComputeLayout(int rows, int cols) {
  Layout l;
  // Under 25 x 80, the default Layout comes back with fits false.
  if (rows < 25 || cols < 80) return l;
  l.fits = true;
  l.width = cols;
  // Centring rounds down: 100 columns give app_left 10, and 81 give 0.
  l.app_left = (cols - 80) / 2;
  if (rows >= 28) {
    l.caption_row = 0;
    l.menu_row = 1;
    // On 31 rows the status bar is row 30 and app_top is 2 + 1 = 3, so the area covers rows 3..27,
    // with one free row above and two below.
    l.app_top = 2 + (rows - 28) / 2;
    l.status_row = rows - 1;
  } else if (rows == 27) {
    l.caption_row = 0;
    l.menu_row = 0;
    l.menu_only_while_active = true;
    l.app_top = 1;
    l.status_row = 26;
  } else if (rows == 26) {
    l.menu_row = 0;
    l.menu_only_while_active = true;
    l.app_top = 0;
    l.status_row = 25;
  } else {
    l.menu_row = 0;
    l.menu_only_while_active = true;
    l.app_top = 0;
    l.status_row = 24;
    l.status_shares_app_row = true;
  }
  return l;
}

std::string TooSmallMessage(int rows, int cols) {
  return "dodu2020: the terminal has " + std::to_string(cols) + " columns and " +
         std::to_string(rows) +
         " rows; it needs at least 80 columns and 25 rows (28 rows show the caption, menu "
         "and status bars apart). Enlarge the window and start again.";
}

}  // namespace dodu::screen
