#include "screen/terminal.h"

#include <algorithm>

namespace dodu::screen {
namespace {

// Caption length as shown: the "&" accelerator marks take no cell.
int ShownLength(const std::string& caption) {
  return static_cast<int>(std::count_if(caption.begin(), caption.end(), [](char c) { return c != '&'; }));
}

}  // namespace

std::vector<int> MenuBarColumns(const MenuBarView& view) {
  // Two blanks between captions while the bar fits the 80 columns of the
  // application area, one when it does not: the main menu's seven captions
  // need 82 columns with two, which cut "Fim" to its first letter.
  const int n = static_cast<int>(view.captions.size());
  const int bar = view.width;
  int width = 1;
  for (const std::string& c : view.captions) width += ShownLength(c) + 2;
  const int gap = width - 2 > bar ? 1 : 2;
  std::vector<int> cols(n, -1);
  int col = 1;
  for (int i = 0; i < n; ++i) {
    cols[i] = col;
    col += ShownLength(view.captions[i]) + gap;
  }
  if (n == 0 || cols[n - 1] + ShownLength(view.captions[n - 1]) <= bar) return cols;

  // Still too long: the bar scrolls. The captions from `first` on are laid out
  // after the "<" mark (none when `first` is 0), as far as they fit whole before
  // the ">" mark; `first` is the smallest that shows the highlighted caption.
  const auto layout = [&](int first) {
    std::vector<int> shown(n, -1);
    int at = first > 0 ? 2 : 1;
    for (int i = first; i < n; ++i) {
      const int end = at + ShownLength(view.captions[i]);
      // The last caption may use the column of the ">" mark, which it makes needless.
      if (end > (i + 1 < n ? bar - 2 : bar)) break;
      shown[i] = at;
      at = end + gap;
    }
    return shown;
  };
  const int wanted = view.highlighted >= 0 && view.highlighted < n ? view.highlighted : 0;
  for (int first = 0; first < wanted; ++first) {
    std::vector<int> shown = layout(first);
    if (shown[wanted] >= 0) return shown;
  }
  return layout(wanted);
}

bool MenuBarHasMore(const MenuBarView& view, bool before) {
  const std::vector<int> cols = MenuBarColumns(view);
  if (cols.empty()) return false;
  return (before ? cols.front() : cols.back()) < 0;
}

int MenuBarHit(const MenuBarView& view, int col) {
  std::vector<int> cols = MenuBarColumns(view);
  for (size_t i = 0; i < cols.size(); ++i) {
    if (cols[i] < 0) continue;
    // The blank before a caption belongs to it, so a click is never lost between two.
    if (col >= cols[i] - 1 && col < cols[i] + ShownLength(view.captions[i]) + 1) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

std::string StatusBarText(const std::vector<StatusPartView>& parts, int cols) {
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += ' ';
    bool last = i + 1 == parts.size();
    int width = parts[i].width > 0 ? parts[i].width : static_cast<int>(parts[i].text.size());
    std::string t = parts[i].text;
    if (!last) {
      t.resize(width, ' ');
    }
    out += t;
  }
  out.resize(cols, ' ');
  return out;
}

}  // namespace dodu::screen
