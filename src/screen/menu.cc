/*
 * Builds nested menus as a tree of LMenuItem vectors and runs them from the menu bar. Items are
 * built by calling subMenu, menuItem, separator and endMenu in order: path_ holds the indices of
 * the submenus still open, so current() knows where the next item goes, and create() resets the
 * path and redraws the bar. At run time RunMenuBar walks the top-level captions of the newest
 * dialog that has a menu. It opens RunDropdown for a submenu, and RunDropdown recurses for nested
 * ones. The chosen item's nSequence is returned, and LMenu::event later looks that id up and runs
 * its action. RawKey feeds both loops and keeps the timer ticking while it waits.
 */
#include "screen/menu.h"

#include <algorithm>

#include "screen/colour.h"
#include "screen/dialog.h"
#include "screen/internal/layout.h"
#include "screen/toolkit.h"

namespace dodu::screen {

// ---------------------------------------------------------------- items

char LMenuItem::accelerator() const {
  // The accelerator is the character after the first '&', else the first character, upper-cased.
  // "&Sim" and "Sim" both give 'S'; "Fim&" has nothing after the '&' and so gives 'F'.
  size_t amp = cPrompt.find('&');
  unsigned char c = 0;
  if (amp != std::string::npos && amp + 1 < cPrompt.size()) c = cPrompt[amp + 1];
  else if (!cPrompt.empty()) c = cPrompt[0];
  return static_cast<char>(Key::Char(c).upper_byte());
}

std::string LMenuItem::shown() const {
  // Every '&' is dropped, so the text drawn and measured never shows the accelerator marks.
  std::string s;
  for (char c : cPrompt) {
    if (c != '&') s += c;
  }
  return s;
}

bool LMenuItem::action() {
  // A submenu header, a disabled item or an item with no action returns false without calling
  // anything; true means the action ran.
  if (submenu || !enabled_ || !bAction) return false;
  bAction();
  return true;
}

// ---------------------------------------------------------------- building

std::vector<LMenuItem>& LMenu::current() {
  // Follows path_ from the root items_, each index choosing the child vector of the submenu opened
  // at that depth. With an empty path this is the top level.
  std::vector<LMenuItem>* v = &items_;
  for (size_t i : path_) v = &(*v)[i].items;
  return *v;
}

LMenu& LMenu::subMenu(std::string caption) {
  LMenuItem item;
  // Ids come from one counter shared by the whole tree and are taken with pre-increment, so the
  // first is 1 and 0 never names an item.
  item.nSequence = ++nCount;
  item.cPrompt = std::move(caption);
  item.submenu = true;
  std::vector<LMenuItem>& v = current();
  v.push_back(std::move(item));
  // Pushing the new index makes the following menuItem calls land inside this submenu until
  // endMenu pops it.
  path_.push_back(v.size() - 1);
  last_id_ = nCount;
  return *this;
}

LMenu& LMenu::menuItem(std::string caption, LMenuItem::Action action, bool enabled) {
  LMenuItem item;
  item.nSequence = ++nCount;
  item.cPrompt = std::move(caption);
  item.bAction = std::move(action);
  if (!enabled) item.disable();
  current().push_back(std::move(item));
  last_id_ = nCount;
  return *this;
}

LMenu& LMenu::separator() {
  std::vector<LMenuItem>& v = current();
  // A separator is a flag on the item before it, drawn as a line under that item; on a level that
  // has no items yet it does nothing.
  if (!v.empty()) v.back().lSeparator = true;
  return *this;
}

LMenu& LMenu::endMenu() {
  // An endMenu with no submenu open is ignored.
  if (!path_.empty()) path_.pop_back();
  return *this;
}

LMenu& LMenu::create() {
  // Clearing the path sends later additions to the top level even if an endMenu was missing; the
  // bar is then redrawn with the new captions.
  path_.clear();
  oParent->tk_.RefreshMenuBar();
  return *this;
}

namespace {
// Depth first: an item is checked before its children, and the first match wins.
LMenuItem* FindIn(std::vector<LMenuItem>& items, int id) {
  for (LMenuItem& it : items) {
    if (it.nSequence == id) return &it;
    if (LMenuItem* sub = FindIn(it.items, id)) return sub;
  }
  return nullptr;
}
}  // namespace

// Id 0 is never given out by the builders, so it is answered with null without a search.
LMenuItem* LMenu::find(int id) { return id == 0 ? nullptr : FindIn(items_, id); }

bool LMenu::event(int id) {
  // False for an unknown id, a submenu, a disabled item or an item with no action.
  LMenuItem* item = find(id);
  return item != nullptr && item->action();
}

LMenu& LDialog::newMenu() {
  // Assigning to the unique_ptr destroys any earlier menu of the dialog, so pointers to its items
  // no longer hold.
  menu_ = std::make_unique<LMenu>(*this);
  return *menu_;
}

// ---------------------------------------------------------------- running the bar

LMenu* Toolkit::current_menu() {
  // Searching from the newest dialog backwards gives the bar to the topmost dialog that has a
  // menu; a dialog without one shows the menu of the dialog beneath it.
  for (auto it = dialogs_.rbegin(); it != dialogs_.rend(); ++it) {
    if (LMenu* m = (*it)->menu()) return m;
  }
  return nullptr;
}

void Toolkit::RefreshMenuBar(int highlighted, bool active) {
  MenuBarView view;
  const Layout layout = ComputeLayout(term_.rows(), term_.cols());
  if (layout.fits) view.width = layout.width;
  if (LMenu* m = current_menu()) {
    for (const LMenuItem& it : m->aItem()) view.captions.push_back(it.cPrompt);
  }
  view.highlighted = highlighted;
  view.active = active;
  // The drawn view is kept so that later clicks on the bar are hit-tested against what the
  // operator actually sees.
  shown_bar_ = view;
  term_.SetMenuBar(view);
}

Key Toolkit::RawKey() {
  // Keys in kept_keys_ are handed out first, in order, with no wait and no timer tick.
  if (!kept_keys_.empty()) {
    const Key key = kept_keys_.front();
    kept_keys_.pop_front();
    return key;
  }
  while (true) {
    int64_t now = clock().MonotonicMillis();
    // Each pass runs a due tick and flushes the drawing, then waits for at most the time left
    // until the next tick (at least 1 ms). This way TimerTick keeps its schedule while no key
    // arrives.
    if (now >= next_tick_ms_) TimerTick();
    Flush();
    int wait = static_cast<int>(std::max<int64_t>(next_tick_ms_ - clock().MonotonicMillis(), 1));
    if (std::optional<Key> k = term_.ReadKey(wait)) {
      // A box or a menu that opened after a field filled asks a question of
      // its own: the key answers it, and ends the burst.
      burst_until_ms_ = -1;
      return *k;
    }
  }
}

// Sizes the box from the widest shown caption (plus 2 for a submenu's mark) and gives each item
// its row; an item with a separator takes an extra row for its line. With "Abrir" (separator) and
// "Sair" and top 1, the items sit on rows 2 and 4, height is 3, bottom is 5, width is 5 and right
// is left + 8.
Toolkit::DropResult Toolkit::RunDropdown(std::vector<LMenuItem>& items, int top, int left, bool nested) {
  DropResult result;
  if (items.empty()) return result;
  int width = 0;
  int height = 0;
  std::vector<int> item_row;
  for (const LMenuItem& it : items) {
    width = std::max<int>(width, static_cast<int>(it.shown().size()) + (it.submenu ? 2 : 0));
    item_row.push_back(top + 1 + height);
    height += it.lSeparator ? 2 : 1;
  }
  // A separator on the last item draws no line (see the check in draw), so its extra row is
  // dropped.
  if (items.back().lSeparator) --height;
  int right = left + width + 3;
  // A box that would pass the right or bottom edge is shifted left or up by the overflow, and item
  // rows move with it.
  if (right >= kScreenCols) {
    left -= right - (kScreenCols - 1);
    right = kScreenCols - 1;
  }
  int bottom = top + height + 1;
  if (bottom >= kScreenRows) {
    int shift = bottom - (kScreenRows - 1);
    top -= shift;
    bottom -= shift;
    for (int& r : item_row) r -= shift;
  }
  const Attr text = ColourOr(colours_.COR_1_CLI, 0x1E);
  const Attr chosen = ColourOr(colours_.COR_ESC_CL, 0xC7);
  const Attr frame = ColourOr(colours_.COR_2_CLI, 0x1F);
  // Disabled items use grey (8) on the background of the normal text colour.
  const Attr disabled = MakeAttr(8, (text >> 4) & 15);
  SavedRegion under = Save(top, left, bottom, right);
  int sel = 0;
  auto draw = [&] {
    Fill(top, left, bottom, right, ' ', text);
    Frame(top, left, bottom, right, frame);
    for (size_t i = 0; i < items.size(); ++i) {
      const LMenuItem& it = items[i];
      // The highlight wins over the disabled colour, so a disabled item under the bar looks
      // chosen; choose then beeps.
      Attr a = static_cast<int>(i) == sel ? chosen : it.lEnable() ? text : disabled;
      std::string label = " " + it.shown();
      label.resize(width + 2, ' ');
      if (it.submenu) label[width + 1] = 0x10;  // a right-pointing mark
      Write(item_row[i], left + 1, label, a);
      if (it.lSeparator && i + 1 < items.size()) {
        Put(item_row[i] + 1, left, Cell{0xC3, frame});
        for (int c = left + 1; c < right; ++c) Put(item_row[i] + 1, c, Cell{0xC4, frame});
        Put(item_row[i] + 1, right, Cell{0xB4, frame});
      }
    }
  };
  // A submenu opens beside its item, starting one column inside this box's right frame. On return
  // this box is redrawn. A chosen id, a leave or a bar click from the inner box passes straight
  // up. Right on a plain item inside a nested box moves the bar only when this box is the
  // top-level dropdown. Left or Esc in the inner box just returns here.
  auto choose = [&](int i) -> bool {  // true when the dropdown ends
    LMenuItem& it = items[i];
    if (!it.lEnable()) {
      Beep();
      return false;
    }
    if (!it.submenu) {
      result.id = it.nSequence;
      return true;
    }
    DropResult inner = RunDropdown(it.items, item_row[i], right - 1, true);
    draw();
    if (inner.id > 0 || inner.leave || inner.bar_click >= 0) {
      result = inner;
      return true;
    }
    if (inner.move > 0 && !nested) {  // Right inside a nested one goes on to the next bar item
      result.move = 1;
      return true;
    }
    return false;
  };
  const int n = static_cast<int>(items.size());
  bool done = false;
  while (!done) {
    draw();
    Key k = RawKey();
    switch (k.type) {
      // Up and Down wrap around, and they also stop on disabled items.
      case KeyType::kUp: sel = (sel + n - 1) % n; break;
      case KeyType::kDown: sel = (sel + 1) % n; break;
      case KeyType::kHome: sel = 0; break;
      case KeyType::kEnd: sel = n - 1; break;
      case KeyType::kEnter: done = choose(sel); break;
      case KeyType::kEsc: done = true; break;
      case KeyType::kLeft:
        // Left closes the box; only a top-level dropdown also asks the bar to move to the previous
        // caption.
        if (!nested) result.move = -1;
        done = true;
        break;
      case KeyType::kRight:
        if (items[sel].submenu) {
          done = choose(sel);
        } else {
          result.move = 1;
          done = true;
        }
        break;
      case KeyType::kF:
      case KeyType::kCtrlF:
        // The menu key or F10 leaves the whole menu, however deep the dropdown.
        if (k == menu_key_ || k == Key::F(10)) {
          result.leave = true;
          done = true;
        }
        break;
      case KeyType::kClick:
      case KeyType::kDoubleClick: {
        // A click on the bar reports the caption hit; a click on the bar that hits no caption
        // leaves the menu.
        if (k.row == Key::kMenuBarRow) {
          result.bar_click = MenuBarHit(shown_bar_, k.col);
          if (result.bar_click < 0) result.leave = true;
          done = true;
          break;
        }
        bool hit = false;
        // Only clicks strictly inside the frame on an item's row choose. Clicks on the frame, on a
        // separator line or outside the box leave the menu. A disabled item that is hit only
        // beeps.
        for (int i = 0; i < n; ++i) {
          if (k.row == item_row[i] && k.col > left && k.col < right) {
            sel = i;
            hit = true;
            done = choose(i);
          }
        }
        if (!hit) {
          result.leave = true;
          done = true;
        }
        break;
      }
      case KeyType::kChar:
      case KeyType::kAlt: {
        // An Alt key's code is compared as it is, and a plain character is upper-cased. The first
        // item with that accelerator is chosen as with Enter; a letter that matches nothing is
        // ignored.
        uint8_t letter = k.type == KeyType::kAlt ? static_cast<uint8_t>(k.code) : k.upper_byte();
        for (int i = 0; i < n; ++i) {
          if (static_cast<uint8_t>(items[i].accelerator()) == letter) {
            sel = i;
            draw();
            done = choose(i);
            break;
          }
        }
        break;
      }
      default: break;
    }
  }
  // The screen under the box is put back on every way out, after any nested boxes have put back
  // theirs.
  Restore(under);
  return result;
}

// Returns 0 when there is no menu or it has no captions. The Reset guard clears in_menu_ on every
// return path, including the early return for a click that misses.
int Toolkit::RunMenuBar(std::optional<Key> opening_key) {
  LMenu* menu = current_menu();
  if (menu == nullptr || menu->aItem().empty()) return 0;
  in_menu_ = true;
  struct Reset {
    bool& f;
    ~Reset() { f = false; }
  } reset{in_menu_};
  std::vector<LMenuItem>& top = menu->aItem();
  const int n = static_cast<int>(top.size());
  MenuBarView view;
  for (const LMenuItem& it : top) view.captions.push_back(it.cPrompt);
  const Layout layout = ComputeLayout(term_.rows(), term_.cols());
  if (layout.fits) view.width = layout.width;
  const int drop_top = layout.menu_only_while_active ? 1 : 0;
  int sel = 0;
  bool open = false;
  // A click that opens the menu goes straight to the caption under it; if it hits no caption,
  // nothing is shown and 0 is returned.
  if (opening_key && opening_key->type == KeyType::kClick) {
    sel = MenuBarHit(view, opening_key->col);
    if (sel < 0) return 0;
    open = true;
  }
  int result = 0;
  while (true) {
    RefreshMenuBar(sel, true);
    // A top-level caption with no submenu is chosen as soon as it is opened if it is enabled; if
    // it is disabled it beeps and the bar waits for keys again.
    if (open) {
      LMenuItem& item = top[sel];
      if (!item.submenu) {
        if (item.lEnable()) {
          result = item.nSequence;
          break;
        }
        Beep();
        open = false;
        continue;
      }
      // A bar too long for the screen scrolls to show the highlighted caption.
      view.highlighted = sel;
      const int column = MenuBarColumns(view)[sel];
      // Under its caption, in the application area's columns (the dropdown
      // keeps itself inside them).
      DropResult r =
          RunDropdown(item.items, drop_top, std::max(column - 1 - layout.app_left, 0), false);
      if (r.id > 0) {
        result = r.id;
        break;
      }
      if (r.leave) break;
      if (r.bar_click >= 0) {
        sel = r.bar_click;
      } else if (r.move != 0) {
        // The move wraps: sel 0, move -1 and 5 captions give 4.
        sel = (sel + r.move + n) % n;
        // Walking the bar with the arrows only highlights a caption that has
        // no menu of its own ("Fim"); Enter chooses it.
        if (!top[sel].submenu) open = false;
      } else {
        // Esc or Left inside a dropdown (no id, no move) closes the dropdown, and the caption
        // stays highlighted for the next key.
        open = false;
      }
      continue;
    }
    Key k = RawKey();
    if (k.type == KeyType::kLeft) {
      sel = (sel + n - 1) % n;
    } else if (k.type == KeyType::kRight) {
      sel = (sel + 1) % n;
    } else if (k.type == KeyType::kEnter || k.type == KeyType::kDown) {
      open = true;
    } else if (k.type == KeyType::kEsc || k == menu_key_ || k == Key::F(10)) {
      break;
    } else if (k.type == KeyType::kClick || k.type == KeyType::kDoubleClick) {
      // A click anywhere but on a caption of the bar leaves the menu; a click on a caption opens
      // it.
      if (k.row != Key::kMenuBarRow) break;
      int hit = MenuBarHit(shown_bar_, k.col);
      if (hit < 0) break;
      sel = hit;
      open = true;
    } else if (k.is_char() || k.type == KeyType::kAlt) {
      // A letter opens the first caption whose accelerator matches; a letter that matches nothing
      // is ignored.
      uint8_t letter = k.type == KeyType::kAlt ? static_cast<uint8_t>(k.code) : k.upper_byte();
      for (int i = 0; i < n; ++i) {
        if (static_cast<uint8_t>(top[i].accelerator()) == letter) {
          sel = i;
          open = true;
          break;
        }
      }
    }
  }
  // The bar is redrawn with no highlight and as inactive on every exit, before the chosen id is
  // returned.
  RefreshMenuBar(-1, false);
  return result;
}

}  // namespace dodu::screen
