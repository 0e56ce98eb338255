/*
 * Keeps a copy of the 25 x 80 cells and mirrors every Put to the terminal, so At, Save and RowText
 * read back what was last drawn and Restore can put it back. ReadKey is the wait loop: it runs
 * deferred bindings, serves kept keys first, fires the one-second timer, reads the terminal, drops
 * an Enter from a filled field's burst, and passes each key through DispatchSpecial, which opens
 * the menu, runs a binding or hands the key back. Dialogs form a stack whose back is the active
 * window. Each child saves the cells under it and its frame when shown, and only the top child can
 * be closed, which puts those cells back.
 */
#include "screen/toolkit.h"

#include <algorithm>

#include "screen/dialog.h"
#include "screen/internal/status_bar.h"
#include "screen/menu.h"
#include "screen/message_box.h"
#include "screen/virtual_terminal.h"

namespace dodu::screen {
namespace {

// Period of the timer; next_tick_ms_ always moves in whole steps of this.
constexpr int kTickMs = 1000;

// Every cell accessor clips through this check instead of failing on coordinates off the screen.
bool InScreen(int row, int col) {
  return row >= 0 && row < kScreenRows && col >= 0 && col < kScreenCols;
}

// Frame characters, code page 850.
constexpr uint8_t kTopLeft = 0xDA, kTopRight = 0xBF, kBottomLeft = 0xC0, kBottomRight = 0xD9;
constexpr uint8_t kHoriz = 0xC4, kVert = 0xB3;

}  // namespace

// Rerun whenever a single colour changes. With the defaults CORNORM becomes
// N/W+,W/N,"N/N","N/N",N/W+.
void ColourSettings::RebuildComposites() {
  const std::string tail = ",\"N/N\",\"N/N\",";
  CORNORM = COR_SAY + "," + COR_GET + tail + COR_SAY;
  CORLIMP = COR_1_CLI + "," + COR_GET + tail + COR_SAY;
  CORSELE = COR_CLI_HE + "," + COR_GET + tail + COR_SAY;
  CORMENU = COR_1_CLI + "," + COR_ESC_CL + "," + COR_ENCH_C + "," + COR_ENCH_C + "," + COR_2_CLI +
            "," + COR_2_CLI;
}

// The first dialog covers the whole screen and stays at the front of dialogs_, which is what
// main_window() returns. The first tick falls one period after construction.
Toolkit::Toolkit(Terminal& terminal) : term_(terminal) {
  colours_.RebuildComposites();
  for (auto& row : cells_) row.fill(Cell{' ', MakeAttr(0, 7)});
  dialogs_.push_back(std::make_unique<LDialog>(*this, 0, 0, kScreenRows - 1, kScreenCols - 1, "", true));
  // Window 0 is the bottom line; window 10 the default message window.
  REDEFJAN(0, ColourOr(colours_.COR_ENCH_C, 0x1F), colours_.COR_TEL1, colours_.COR_TEL2, 24, 0, 24, 79, 0);
  REDEFJAN(10, colours_.COR_TEL2, colours_.COR_TEL1, colours_.COR_TEL2, 20, 10, 20, 70, 7);
  next_tick_ms_ = clock().MonotonicMillis() + kTickMs;
}

Toolkit::~Toolkit() = default;

// Flush comes last so the caption, the cleared screen and both bars reach the terminal together.
void Toolkit::Start(std::string_view caption) {
  main_window().cTitle = std::string(caption);
  term_.SetCaption(caption);
  Fill(0, 0, kScreenRows - 1, kScreenCols - 1, ' ', MakeAttr(0, 7));
  ShowCursor(false);
  RefreshMenuBar();
  RefreshStatusBar();
  Flush();
}

// ---------------------------------------------------------------- cells

Cell Toolkit::At(int row, int col) const {
  // Off the screen a default Cell comes back, not an error.
  if (!InScreen(row, col)) return Cell{};
  return cells_[row][col];
}

// Off-screen cells are dropped silently; otherwise the copy and the terminal always get the same
// cell.
void Toolkit::Put(int row, int col, Cell cell) {
  if (!InScreen(row, col)) return;
  cells_[row][col] = cell;
  term_.Put(row, col, cell);
}

// The column advances even for clipped cells, so the result is col plus the text length: Write(0,
// 78, "abcd") draws a and b and returns 82.
int Toolkit::Write(int row, int col, std::string_view text, Attr attr) {
  for (char c : text) Put(row, col++, Cell{static_cast<uint8_t>(c), attr});
  return col;
}

int Toolkit::WriteKeepColour(int row, int col, std::string_view text) {
  for (char c : text) {
    Put(row, col, Cell{static_cast<uint8_t>(c), At(row, col).attr});
    ++col;
  }
  return col;
}

// Bounds are inclusive; top > bottom or left > right draws nothing.
void Toolkit::Fill(int top, int left, int bottom, int right, uint8_t ch, Attr attr) {
  for (int r = top; r <= bottom; ++r) {
    for (int c = left; c <= right; ++c) Put(r, c, Cell{ch, attr});
  }
}

// Characters stay as they are; a length of zero or less changes nothing.
void Toolkit::Recolour(int row, int col, int length, Attr attr) {
  for (int c = col; c < col + length; ++c) Put(row, c, Cell{At(row, c).ch, attr});
}

// The title is padded with a blank on each side, cut to the inner width and centred. For left 0
// and right 11 the inner width is 10, so " Ab " starts at 1 + (10 - 4) / 2 = 4. A frame with no
// inner width shows no title.
void Toolkit::Frame(int top, int left, int bottom, int right, Attr attr, std::string_view title) {
  for (int c = left + 1; c < right; ++c) {
    Put(top, c, Cell{kHoriz, attr});
    Put(bottom, c, Cell{kHoriz, attr});
  }
  for (int r = top + 1; r < bottom; ++r) {
    Put(r, left, Cell{kVert, attr});
    Put(r, right, Cell{kVert, attr});
  }
  Put(top, left, Cell{kTopLeft, attr});
  Put(top, right, Cell{kTopRight, attr});
  Put(bottom, left, Cell{kBottomLeft, attr});
  Put(bottom, right, Cell{kBottomRight, attr});
  if (!title.empty()) {
    int inner = right - left - 1;
    std::string t = " " + std::string(title) + " ";
    if (static_cast<int>(t.size()) > inner) t.resize(std::max(inner, 0));
    Write(top, left + 1 + (inner - static_cast<int>(t.size())) / 2, t, attr);
  }
}

// The rectangle is clipped first, and the cells are stored row by row. A rectangle wholly off the
// screen leaves cells empty.
SavedRegion Toolkit::Save(int top, int left, int bottom, int right) const {
  SavedRegion s;
  s.top = std::max(top, 0);
  s.left = std::max(left, 0);
  s.bottom = std::min(bottom, kScreenRows - 1);
  s.right = std::min(right, kScreenCols - 1);
  for (int r = s.top; r <= s.bottom; ++r) {
    for (int c = s.left; c <= s.right; ++c) s.cells.push_back(cells_[r][c]);
  }
  return s;
}

// Takes the cells in the same row-by-row order Save used, so the region must come from Save.
void Toolkit::Restore(const SavedRegion& s) {
  size_t i = 0;
  for (int r = s.top; r <= s.bottom; ++r) {
    for (int c = s.left; c <= s.right; ++c) Put(r, c, s.cells[i++]);
  }
}

void Toolkit::SetCursor(int row, int col) { term_.SetCursor(row, col); }
void Toolkit::ShowCursor(bool visible) { term_.ShowCursor(visible); }
void Toolkit::Flush() { term_.Flush(); }

// A valid row always gives 80 characters, one per cell; a row off the screen gives an empty
// string.
std::string Toolkit::RowText(int row) const {
  std::string s;
  if (row < 0 || row >= kScreenRows) return s;
  for (const Cell& c : cells_[row]) s += static_cast<char>(c.ch);
  return s;
}

// ---------------------------------------------------------------- keys

void Toolkit::TimerTick() {
  // Ticks missed during a long block are skipped, not replayed: next 5000 and now 7300 give next
  // 8000.
  int64_t now = clock().MonotonicMillis();
  while (next_tick_ms_ <= now) next_tick_ms_ += kTickMs;
  // Only the active window's bar is on the screen (see RefreshStatusBar).
  LStatusBar* bar = active_window().status_bar();
  if (bar != nullptr && bar->has_dynamic_parts()) term_.SetStatusBar(bar->view());
  // The hook does not run while it is already running or while the menu is open. The Running guard
  // clears the flag when the scope ends, however the hook leaves.
  if (tick_hook_ && !in_tick_hook_ && !in_menu_) {
    struct Running {
      bool& flag;
      ~Running() { flag = false; }
    } running{in_tick_hook_};
    in_tick_hook_ = true;
    TickHook copy = tick_hook_;  // the hook may replace itself
    copy();
  }
}

// A zero timeout is a plain poll: no binding, menu or timer work touches the key.
std::optional<Key> Toolkit::ReadKey(int timeout_ms) {
  if (timeout_ms == 0) return PollKey();
  RunDeferred();
  int64_t start = clock().MonotonicMillis();
  while (true) {
    // Kept keys first, also those a binding's wait kept while it ran here.
    if (!kept_keys_.empty()) {
      const Key key = kept_keys_.front();
      kept_keys_.pop_front();
      if (std::optional<Key> out = DispatchSpecial(key)) return out;
      // A timed wait returns nullopt after a kept key that a binding or the menu consumed.
      if (timeout_ms > 0) return std::nullopt;
      continue;
    }
    int64_t now = clock().MonotonicMillis();
    if (now >= next_tick_ms_) TimerTick();
    // The wait is capped by the next tick, so the timer fires on time, and by what is left of the
    // timeout. With start 1000, a timeout of 2500 and now 3000, only 500 ms remain.
    int64_t wait = next_tick_ms_ - now;
    if (timeout_ms > 0) {
      int64_t left = start + timeout_ms - now;
      if (left <= 0) return std::nullopt;
      wait = std::min(wait, left);
    }
    // Flushes before blocking, so everything drawn so far is visible during the wait.
    Flush();
    // Never asks for a zero wait, which would be a poll.
    std::optional<Key> key = term_.ReadKey(static_cast<int>(std::max<int64_t>(wait, 1)));
    if (!key) continue;
    if (DropsBurstEnter(*key)) continue;
    if (status_notice_ && key->type != KeyType::kResize) {
      // A notice has been seen once a key comes: the row is the application's again.
      status_notice_ = false;
      RefreshStatusBar();
    }
    if (std::optional<Key> out = DispatchSpecial(*key)) return out;
    // A bound key or the menu ran: a timed wait returns so its caller can look
    // at what changed (an event loop ended by the bound key).
    if (timeout_ms > 0) return std::nullopt;
  }
}

// With no limit ReadKey only returns through a key from DispatchSpecial, so the dereference always
// has a value.
Key Toolkit::WaitKey() { return *ReadKey(-1); }

// There are three cases. Keys already kept lose a leading Enter. A key waiting at the terminal is
// kept, unless it is Enter, which is dropped. Otherwise an Enter within kBurstMillis is dropped
// later by DropsBurstEnter.
void Toolkit::FieldFilled() {
  burst_until_ms_ = -1;
  // A key script is read key by key unless its test says it was typed in
  // bursts; a real terminal's keys always come as typed.
  if (const auto* script = dynamic_cast<const VirtualTerminal*>(&term_);
      script != nullptr && !script->types_in_bursts()) {
    return;
  }
  if (!kept_keys_.empty()) {
    if (kept_keys_.front().type == KeyType::kEnter) kept_keys_.pop_front();
    return;
  }
  // A key typed already came in the burst that filled the field.
  if (std::optional<Key> next = term_.ReadKey(0)) {
    if (next->type != KeyType::kEnter) kept_keys_.push_back(*next);
    return;
  }
  burst_until_ms_ = clock().MonotonicMillis() + kBurstMillis;
}

// The marker is used once: the first key after FieldFilled clears it. After FieldFilled at 1000,
// an Enter at 1060 is dropped and an Enter at 1150 counts.
bool Toolkit::DropsBurstEnter(const Key& key) {
  if (burst_until_ms_ < 0) return false;
  const bool drop = key.type == KeyType::kEnter && clock().MonotonicMillis() <= burst_until_ms_;
  burst_until_ms_ = -1;
  return drop;
}

// Deferred bindings run first, but the key returned is never dispatched. When a dropped Enter is
// the only key, one more poll takes its place.
std::optional<Key> Toolkit::PollKey() {
  RunDeferred();
  Flush();
  if (!kept_keys_.empty()) {
    const Key key = kept_keys_.front();
    kept_keys_.pop_front();
    return key;
  }
  std::optional<Key> key = term_.ReadKey(0);
  if (key && DropsBurstEnter(*key)) return term_.ReadKey(0);
  return key;
}

// A key other than Esc goes to the back, behind keys kept earlier, so the typed order holds.
bool Toolkit::PollEsc() {
  Flush();
  // Only the terminal is asked: the keys kept already were looked at before.
  std::optional<Key> key = term_.ReadKey(0);
  if (!key) return false;
  if (key->type == KeyType::kEsc) return true;
  kept_keys_.push_back(*key);
  return false;
}

// Returns the key for the caller, or nullopt when the key was consumed: a resize, a binding that
// ran, or a menu left with Esc.
std::optional<Key> Toolkit::DispatchSpecial(Key key) {
  switch (key.type) {
    case KeyType::kResize:
      // The back end repaints from what it was given; nothing is lost here.
      return std::nullopt;
    case KeyType::kMenu:
      menu_request_ = key.code;
      return key;
    default:
      break;
  }
  bool opens_menu = key == menu_key_ || (key.type == KeyType::kClick && key.row == Key::kMenuBarRow);
  if (opens_menu && !in_menu_) {
    int id = RunMenuBar(key);
    if (id > 0) {
      menu_request_ = id;
      return Key::Menu(id);
    }
    return std::nullopt;
  }
  if (bindings_suspended_ == 0) {
    for (auto& [k, action] : bindings_) {
      // Inside BindingsDeferred the bound key is recorded and handed to the caller instead of
      // running.
      if (k == key && action && bindings_deferred_ > 0) {
        deferred_keys_.push_back(key);
        return key;
      }
      if (k == key && action) {
        KeyAction copy = action;  // the action may rebind its own key
        copy();
        return std::nullopt;
      }
    }
  }
  return key;
}

Toolkit::BindingsDeferred::~BindingsDeferred() {
  // Only the outermost scope releases the keys, appending them after keys already due.
  if (--tk_.bindings_deferred_ > 0) return;
  // Run by the next read, before what was typed after them.
  tk_.run_after_.insert(tk_.run_after_.end(), tk_.deferred_keys_.begin(),
                        tk_.deferred_keys_.end());
  tk_.deferred_keys_.clear();
}

void Toolkit::RunDeferred() {
  // Each key runs the binding it has now, so one removed in the meantime runs nothing. The loop
  // stops if a deferral or suspension begins, leaving the rest due.
  while (!run_after_.empty() && bindings_deferred_ == 0 && bindings_suspended_ == 0) {
    const Key key = run_after_.front();
    run_after_.pop_front();
    for (auto& [k, action] : bindings_) {
      if (k == key && action) {
        KeyAction copy = action;  // the action may rebind its own key
        copy();
        break;
      }
    }
  }
}

bool Toolkit::IsDeferred(const Key& key) const {
  return std::find(deferred_keys_.begin(), deferred_keys_.end(), key) != deferred_keys_.end();
}

// Keeps one entry per key. An empty action removes the binding. The old action is returned, or
// nullptr when the key was unbound.
Toolkit::KeyAction Toolkit::BindKey(Key key, KeyAction action) {
  for (auto it = bindings_.begin(); it != bindings_.end(); ++it) {
    if (it->first == key) {
      KeyAction old = std::move(it->second);
      if (action) it->second = std::move(action);
      else bindings_.erase(it);
      return old;
    }
  }
  if (action) bindings_.emplace_back(key, std::move(action));
  return nullptr;
}

// ---------------------------------------------------------------- menu events

bool Toolkit::RunMenuRequest() {
  if (!menu_request_) return false;
  int id = *menu_request_;
  // Cleared before dispatch, so a request that the action itself makes stays pending.
  menu_request_.reset();
  MenuEvent(id);
  return true;
}

bool Toolkit::MenuEvent(int id) {
  if (id >= 1000 && id <= 1999) {
    // Searches from the top of the stack, so a child window without a menu uses the nearest menu
    // below it.
    for (auto it = dialogs_.rbegin(); it != dialogs_.rend(); ++it) {
      if (LMenu* m = (*it)->menu()) return m->event(id);
    }
  }
  ToolkitDiagnostic(*this, {"Evento de menu desconhecido: " + std::to_string(id)});
  return false;
}

void Toolkit::AttachMenu(LDialog& window, std::unique_ptr<LMenu> menu) {
  window.menu_ = std::move(menu);
  RefreshMenuBar();
}

// ---------------------------------------------------------------- dialogs

LDialog* Toolkit::LDLGSHOW(int top, int left, int bottom, int right, std::string_view title) {
  // The rectangle must fit the screen. The frame sits one cell outside it, and Put clips the frame
  // where it runs off the edge.
  if (top < 0 || left < 0 || bottom >= kScreenRows || right >= kScreenCols || top > bottom ||
      left > right) {
    ToolkitDiagnostic(*this, {"Erro ao criar a janela", std::string(title),
                              std::to_string(top) + ", " + std::to_string(left) + ", " +
                                  std::to_string(bottom) + ", " + std::to_string(right)});
    return nullptr;
  }
  auto d = std::make_unique<LDialog>(*this, top, left, bottom, right, std::string(title), false);
  // Saved before anything is drawn; close_dialog restores exactly these cells, frame included.
  d->under_ = Save(top - 1, left - 1, bottom + 1, right + 1);
  Attr attr = ColourOr(d->defaults().csColorWin, MakeAttr(0, 7));
  d->cColor = d->defaults().csColorWin;
  Fill(top, left, bottom, right, ' ', attr);
  Frame(top - 1, left - 1, bottom + 1, right + 1, attr, title);
  dialogs_.push_back(std::move(d));
  RefreshStatusBar();
  return dialogs_.back().get();
}

bool Toolkit::LDLGCLOSE() { return active_window().close(); }

void Toolkit::LDLGEND() { active_window().end(); }

bool Toolkit::close_dialog(LDialog& d) {
  // Only the top child that is open and not reading can close.
  if (d.closed_ || d.main_ || &d != dialogs_.back().get() || d.reading_) {
    std::string why = d.closed_ ? "já fechada" : d.main_ ? "principal" : d.reading_ ? "lendo dados" : "não ativa";
    ToolkitDiagnostic(*this, {"A janela não pode ser fechada (" + why + ")", d.cTitle});
    return false;
  }
  d.closed_ = true;
  Restore(d.under_);
  for (auto& [key, action] : d.replaced_keys_) BindKey(key, std::move(action));
  ShowCursor(d.cursor_was_visible_);
  // Drops type-ahead so keys meant for the closed window do not reach the one below.
  DropPendingKeys();
  // Held until return, so the dialog outlives the bar refreshes for the new active window.
  std::unique_ptr<LDialog> gone = std::move(dialogs_.back());
  dialogs_.pop_back();
  RefreshStatusBar();
  RefreshMenuBar();
  return true;
}

// ---------------------------------------------------------------- status bar

LStatusBar& Toolkit::LSBDRAW(const std::vector<PartSpec>& parts) {
  auto bar = std::make_unique<LStatusBar>();
  for (const PartSpec& p : parts) {
    // A part with a function becomes a part whose text is recomputed, the kind TimerTick redraws;
    // the rest keep fixed text.
    if (p.fn) bar->partAdd(p.fn, p.width);
    else bar->partAdd(p.text, {}, p.width);
  }
  LStatusBar& ref = *bar;
  active_window().set_status_bar(std::move(bar));
  RefreshStatusBar();
  // The reference stays valid while the active window keeps this bar.
  return ref;
}

void Toolkit::SetStatusNotice(std::string_view text) {
  // SetStatusLine clears the notice flag, so the flag must be set after it.
  SetStatusLine(text);
  status_notice_ = true;
  RefreshStatusBar();
}

void Toolkit::SetStatusLine(std::string_view text) {
  status_notice_ = false;
  LDialog& w = active_window();
  if (w.status_bar() == nullptr) w.set_status_bar(std::make_unique<LStatusBar>());
  LStatusBar& bar = *w.status_bar();
  // A bar with no parts gets an empty first part to hold the text.
  if (bar.aPart.empty()) bar.partAdd(std::string());
  bar.aPart[0].setText(std::string(text));
  RefreshStatusBar();
}

void Toolkit::RefreshStatusBar() {
  LStatusBar* bar = active_window().status_bar();
  std::vector<StatusPartView> view = bar != nullptr ? bar->view() : std::vector<StatusPartView>{};
  // Only the first part carries the notice mark, and only while a notice is up.
  if (status_notice_ && !view.empty()) view[0].notice = true;
  term_.SetStatusBar(view);
}

// ---------------------------------------------------------------- clipboard

std::string Toolkit::ClipboardForField(int width) {
  std::string out;
  for (char c : term_.GetClipboard()) {
    uint8_t b = static_cast<uint8_t>(c);
    // Skipped bytes do not count toward the width: "ab\tc" with width 3 gives "abc".
    if (b < 0x20 || b == 0x7F) continue;  // line breaks, tabs and other controls
    if (static_cast<int>(out.size()) >= width) break;
    out += c;
  }
  return out;
}

}  // namespace dodu::screen
