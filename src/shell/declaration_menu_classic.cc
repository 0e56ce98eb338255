// The old style's in-screen menu bar (row 0, colours CORMENU) with its
// pull-down lists, and the screen index line shown while a screen runs.
#include <algorithm>
#include <string>

#include "screen/colour.h"
#include "shell/internal/declaration_menu_window.h"

namespace dodu::shell {

using screen::Attr;
using screen::Key;
using screen::KeyType;

namespace {

// Holds the two attributes the old-style bar and its lists paint with: plain entries and the
// highlighted one.
struct BarColours {
  Attr normal, selected;
};

// Reads CORMENU as a colour list. The first entry is the plain attribute and the second is the
// highlight. A missing entry, or one that ColourOr cannot use, keeps the built-in value.
BarColours Colours(screen::Toolkit& tk) {
  const std::vector<std::string> pairs = screen::SplitColourList(tk.colours().CORMENU);
  BarColours c{0x70, 0x1F};
  if (!pairs.empty()) c.normal = screen::ColourOr(pairs[0], c.normal);
  if (pairs.size() > 1) c.selected = screen::ColourOr(pairs[1], c.selected);
  return c;
}

// Returns the character after the first '&', with a-z raised to upper case. For example, "is&Ento"
// gives 'E'. It returns 0 when there is no '&' or the '&' is the last character, so such a caption
// never matches a typed key.
char Accelerator(const std::string& caption) {
  const size_t amp = caption.find('&');
  if (amp == std::string::npos || amp + 1 >= caption.size()) return 0;
  const char c = caption[amp + 1];
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string WithoutAccelerator(const std::string& caption) {
  std::string s;
  for (char c : caption) {
    if (c != '&') s += c;
  }
  return s;
}

// The bar's columns: each caption after two blanks.
std::vector<int> Columns(const std::vector<ClassicMenu>& bar) {
  // Captions start at column 1. Each next caption starts after the previous one's visible width
  // plus two blanks. For example, "p.&Jur" shows as "p.Jur" (5 columns), so the next caption sits
  // at 1+5+2 = 8.
  std::vector<int> cols;
  int col = 1;
  for (const auto& m : bar) {
    cols.push_back(col);
    col += static_cast<int>(WithoutAccelerator(m.caption).size()) + 2;
  }
  return cols;
}

// Clears all of row 0 (columns 0 to 79) before writing, so a shorter bar leaves nothing from an
// earlier one. When sel matches no index, nothing is highlighted.
void DrawBar(screen::Toolkit& tk, const std::vector<ClassicMenu>& bar, int sel) {
  const BarColours c = Colours(tk);
  tk.Fill(0, 0, 0, 79, ' ', c.normal);
  const std::vector<int> cols = Columns(bar);
  for (size_t i = 0; i < bar.size(); ++i) {
    tk.Write(0, cols[i], WithoutAccelerator(bar[i].caption),
             static_cast<int>(i) == sel ? c.selected : c.normal);
  }
  tk.Flush();
}

// These keys leave the menu and go back to the caller: any F or Alt+F key with no item bound to
// it, plus Alt X, Alt Z and Alt T.
bool IsScreenKey(const Key& k) {
  switch (k.type) {
    case KeyType::kF:
    case KeyType::kAltF:
      return true;
    case KeyType::kAlt:
      return k.code == 'X' || k.code == 'Z' || k.code == 'T';
    default:
      return false;
  }
}

// Searches the menus in bar order and their items in list order. When two items share a shortcut,
// the first one found wins.
std::optional<int> ShortcutItem(const std::vector<ClassicMenu>& bar, const Key& k) {
  for (const auto& m : bar) {
    for (const auto& it : m.items) {
      if (it.shortcut && *it.shortcut == k) return it.id;
    }
  }
  return std::nullopt;
}

// An id of 0 means no item was chosen, either because the list was left with Esc or with a
// left/right move.
struct DropOutcome {
  int id = 0;
  int move = 0;  // -1 / +1 to the neighbouring list
};

// Draws one pull-down list under the bar and runs its keys until the user picks an item, presses
// Esc, or moves sideways. The screen under the list is saved first and put back on the way out.
DropOutcome RunDropDown(screen::Toolkit& tk, const ClassicMenu& menu, int left) {
  const BarColours c = Colours(tk);
  const int n = static_cast<int>(menu.items.size());
  int width = 0;
  // The width is the longest visible caption, plus two blanks and the shortcut's name when the
  // item has one.
  for (const auto& it : menu.items) {
    int w = static_cast<int>(WithoutAccelerator(it.caption).size());
    if (it.shortcut) w += 2 + static_cast<int>(it.shortcut->Name().size());
    width = std::max(width, w);
  }
  int lines = 0;
  // An item with line_before takes an extra row for its separator.
  for (const auto& it : menu.items) lines += it.line_before ? 2 : 1;
  // The list starts on row 1, under the bar. The last row (bottom) is left for the lower edge of
  // the frame.
  const int top = 1, bottom = top + lines + 1;
  // Shifts the list left so its right edge never passes column 79. For example, with width 30,
  // left is held at 46 at most, so right is at most 79.
  left = std::min(left, 79 - width - 3);
  const int right = left + width + 3;
  const screen::SavedRegion under = tk.Save(top, left, bottom, right);
  int sel = 0;
  DropOutcome out;
  while (true) {
    tk.Fill(top, left, bottom, right, ' ', c.normal);
    tk.Frame(top, left, bottom, right, c.normal);
    // Item rows start one row inside the frame.
    int row = top + 1;
    for (int i = 0; i < n; ++i) {
      const ClassicItem& it = menu.items[i];
      if (it.line_before) {
        // Fills the separator row with character 0xC4 between the side edges.
        tk.Fill(row, left + 1, row, right - 1, 0xC4, c.normal);
        ++row;
      }
      std::string text = WithoutAccelerator(it.caption);
      if (it.shortcut) {
        const std::string sc = it.shortcut->Name();
        // Aligns the shortcut name to the right edge of the list. Since width already counts text
        // + 2 + name, the gap is never below two blanks.
        text += std::string(std::max<size_t>(2, width - text.size() - sc.size()), ' ') + sc;
      }
      // Pads every row to the full width so the highlight bar has the same length on each item.
      text.resize(static_cast<size_t>(width), ' ');
      tk.Write(row, left + 2, text, i == sel ? c.selected : c.normal);
      ++row;
    }
    // The status line shows the highlighted item's message and is cleared again once the list
    // closes.
    tk.SetStatusLine(menu.items[sel].message);
    tk.Flush();
    const Key k = tk.WaitKey();
    if (k.type == KeyType::kUp) {
      // Up on the first item wraps to the last: sel 0 with n items becomes n-1.
      sel = (sel + n - 1) % n;
    } else if (k.type == KeyType::kDown) {
      sel = (sel + 1) % n;
    } else if (k.type == KeyType::kEnter) {
      out.id = menu.items[sel].id;
      break;
    } else if (k.type == KeyType::kEsc) {
      break;
    } else if (k.type == KeyType::kLeft || k.type == KeyType::kRight) {
      // Left or right closes this list and tells RunClassicMenu to open the neighbour list.
      out.move = k.type == KeyType::kLeft ? -1 : 1;
      break;
    } else if (k.is_char()) {
      // A typed letter picks the first item whose accelerator matches it, even if other items
      // share the letter. When nothing matches, it beeps and the list stays open.
      const uint8_t letter = k.upper_byte();
      auto hit = std::find_if(menu.items.begin(), menu.items.end(), [&](const ClassicItem& it) {
        return static_cast<uint8_t>(Accelerator(it.caption)) == letter;
      });
      if (hit != menu.items.end()) {
        out.id = hit->id;
        break;
      }
      tk.Beep();
    }
  }
  tk.Restore(under);
  tk.SetStatusLine("");
  tk.Flush();
  return out;
}

}  // namespace

// Runs the old-style bar and returns either an item id or a key for the caller. bar_index always
// holds the last highlighted menu, so the caller can reopen the bar at the same place. An empty
// bar returns the default choice at once.
ClassicChoice RunClassicMenu(screen::Toolkit& tk, const std::vector<ClassicMenu>& bar, int first) {
  ClassicChoice choice;
  if (bar.empty()) return choice;
  const int n = static_cast<int>(bar.size());
  // An out-of-range starting index is clamped to the first or last menu.
  int sel = std::clamp(first, 0, n - 1);
  const std::vector<int> cols = Columns(bar);
  bool open = false;
  while (true) {
    DrawBar(tk, bar, sel);
    choice.bar_index = sel;
    if (open) {
      // Opens the list one column left of its caption so the frame's left edge lines up before the
      // text. The column is held at 0 at the least.
      const DropOutcome d = RunDropDown(tk, bar[sel], std::max(cols[sel] - 1, 0));
      if (d.id != 0) {
        choice.id = d.id;
        return choice;
      }
      if (d.move != 0) {
        // The neighbour wraps around the bar. Because open stays true, the next pass draws the bar
        // with the new highlight and opens that list straight away.
        sel = (sel + d.move + n) % n;
        continue;
      }
      // Esc in a list returns to the bar with no list open. It does not leave the bar.
      open = false;
      continue;
    }
    const Key k = tk.WaitKey();
    if (k.type == KeyType::kLeft) {
      sel = (sel + n - 1) % n;
    } else if (k.type == KeyType::kRight) {
      sel = (sel + 1) % n;
    } else if (k.type == KeyType::kEnter || k.type == KeyType::kDown) {
      open = true;
    } else if (k == Key::Alt('T')) {
      choice.key = k;
      return choice;
    } else if (auto id = ShortcutItem(bar, k)) {
      choice.id = *id;
      return choice;
    } else if (IsScreenKey(k)) {
      choice.key = k;
      return choice;
    } else if (k.is_char()) {
      const uint8_t letter = k.upper_byte();
      for (int i = 0; i < n; ++i) {
        if (static_cast<uint8_t>(Accelerator(bar[i].caption)) == letter) {
          sel = i;
          open = true;
          break;
        }
      }
    }
  }
}

// Uses the same row and plain colour as the bar, so the index line takes the bar's place while a
// screen runs.
void MOS_IND(screen::Toolkit& tk) {
  const BarColours c = Colours(tk);
  tk.Fill(0, 0, 0, 79, ' ', c.normal);
  tk.Write(0, 0, kScreenIndexLine, c.normal);
  tk.Flush();
}

}  // namespace dodu::shell
