/*
 * Shows a framed list of names, at most kNameListRows rows tall and scrolling, and returns the
 * name picked, in its own key loop. The list is clamped onto the screen, and the screen under it
 * is saved and put back whether the operator leaves with Enter or Esc.
 */
#include "screen/name_list.h"

#include <algorithm>

#include "screen/colour.h"

namespace dodu::screen {

std::string ChooseName(Toolkit& tk, const std::vector<std::string>& names, int row, int col,
                       std::string_view title) {
  if (names.empty()) return "";
  int width = static_cast<int>(title.size()) + 2;
  for (const std::string& n : names) width = std::max(width, static_cast<int>(n.size()) + 2);
  // The width is the widest of the title and the names plus 2, capped so the frame stays on the
  // screen.
  width = std::min(width, kScreenCols - 2);
  const int rows = std::min(kNameListRows, static_cast<int>(names.size()));
  // Clamping keeps the whole frame (rows + 2 tall, width + 2 wide) on the screen, moving it up or
  // left as needed.
  const int top = std::clamp(row, 0, kScreenRows - rows - 2);
  const int left = std::clamp(col, 0, kScreenCols - width - 2);
  const int bottom = top + rows + 1, right = left + width + 1;
  const SavedRegion under = tk.Save(top, left, bottom, right);
  const Attr frame = ColourOr("W+/B", 0x1F);
  const Attr bar = ColourOr("N/W", 0x70);
  const int count = static_cast<int>(names.size());
  int current = 0, first = 0;
  std::string chosen;
  for (;;) {
    // Scrolls just enough to keep the current name visible: with 8 rows, current 10 and first 0,
    // first becomes 3.
    first = std::clamp(first, std::max(0, current - rows + 1), current);
    tk.Fill(top, left, bottom, right, ' ', frame);
    tk.Frame(top, left, bottom, right, frame, title);
    for (int i = 0; i < rows && first + i < count; ++i) {
      std::string text = " " + names[first + i];
      text.resize(static_cast<size_t>(width), ' ');
      tk.Write(top + 1 + i, left + 1, text, first + i == current ? bar : frame);
    }
    tk.Flush();
    const Key k = tk.RawKey();
    if (k.type == KeyType::kEsc) break;
    if (k.type == KeyType::kEnter) {
      chosen = names[current];
      break;
    }
    switch (k.type) {
      // Moves stop at the ends without wrapping; PgUp and PgDn move by one page of rows.
      case KeyType::kUp: current = std::max(0, current - 1); break;
      case KeyType::kDown: current = std::min(count - 1, current + 1); break;
      case KeyType::kPgUp: current = std::max(0, current - rows); break;
      case KeyType::kPgDn: current = std::min(count - 1, current + rows); break;
      case KeyType::kHome: current = 0; break;
      case KeyType::kEnd: current = count - 1; break;
      default: break;
    }
  }
  tk.Restore(under);
  tk.Flush();
  return chosen;
}

}  // namespace dodu::screen
