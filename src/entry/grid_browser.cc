/*
 * Implements the grid browser and its windowed wrapper MOSBROW. Run loops Draw, NextKey and
 * HandleKey until a key leaves. HandleKey offers each key first to the profile's on_key hook, then
 * to the exit keys, then to the default moves and edits. EditCurrent and WriteCell share one write
 * path: Admits, the check hook, Set, then after_edit or RecomputeTotals. Keys that an edit answers
 * queue in pending_ and are replayed before NextKey waits again. top_row_ and left_col_ are the
 * scroll state; EnsureVisible adjusts them after every move.
 */
#include "entry/grid_browser.h"

#include <algorithm>
#include <deque>

#include "entry/internal/shared.h"

namespace dodu::entry {

namespace {

using internal::kCross;
using internal::kHorizontal;
using internal::kVertical;
using screen::Attr;
using screen::Cell;
using screen::Key;
using screen::KeyType;

// Ends each column separator on the last line when only a footing separator is drawn. With a
// footing line below, a cross is drawn instead.
constexpr uint8_t kUpTee = 0xC1;       // ┴

}  // namespace

// The ten fixed keys come first. With `screen_keys`, F2 to F10 follow, giving 19 keys in all.
std::vector<Key> GridExitKeys(bool screen_keys) {
  std::vector<Key> keys = {Key::Named(KeyType::kTab),
                           Key::Named(KeyType::kShiftTab),
                           Key::Esc(),
                           Key::F(1),
                           Key::AltF(1),
                           Key::F(11),
                           Key::AltF(2),
                           Key::F(12),
                           Key::AltF(3),
                           Key::AltF(7)};
  if (screen_keys)
    for (int n = 2; n <= 10; ++n) keys.push_back(Key::F(n));
  return keys;
}

// Column 0 gets the label. Columns that are not totalled or not numbers get an empty string.
std::function<std::string(const GridModel&, int col)> ColumnTotalFooting(std::string label) {
  return [label = std::move(label)](const GridModel& g, int c) -> std::string {
    if (c == 0) return label;
    const GridColumn& col = g.column(c);
    if (col.kind != screen::EditKind::kNumber || !col.totalled) return std::string();
    std::string text =
        core::Picture::Parse(col.picture).FormatNumber(g.Sum(c, 0, g.rows() - 1), col.shape);
    const size_t w = static_cast<size_t>(col.DisplayWidth());
    // Right-aligns the sum to the column's display width. A longer text is left whole; Draw keeps
    // its rightmost characters.
    if (text.size() < w) text.insert(0, w - text.size(), ' ');
    return text;
  };
}

// The stored rectangle is one cell inside the frame. For example, a frame of 5,10,20,70 gives rows
// 6..19 and columns 11..69. left_col_ is set before SetPosition because EnsureVisible reads it.
GridBrowser::GridBrowser(screen::Toolkit& tk, GridModel& grid, int top, int left, int bottom,
                         int right, GridOptions options)
    : tk_(tk),
      grid_(grid),
      top_(top + 1),
      left_(left + 1),
      bottom_(bottom - 1),
      right_(right - 1),
      options_(std::move(options)) {
  left_col_ = FirstMovable();
  SetPosition(options_.start_row, options_.start_col < 0 ? FirstMovable() : options_.start_col);
}

// ------------------------------------------------------------------ geometry

// Lines under the rows: the footing separator, and the footing itself.
static int FootLines(const GridOptions& o) {
  // A footing takes two lines (separator and text); a separator alone takes one.
  if (o.footing) return 2;
  return o.footing_separator ? 1 : 0;
}

int GridBrowser::DataRows() const {
  // Inner height minus the heading and its separator minus the foot lines, never below 1. For
  // example, 14 inner lines with a footing leave 10 data rows.
  return std::max(1, bottom_ - top_ + 1 - 2 - FootLines(options_));
}

int GridBrowser::FirstMovable() const {
  // The cursor's lowest column. It is clamped into range, so a frozen count above the column
  // count, or an empty grid, still gives a valid index.
  return std::clamp(options_.frozen, 0, std::max(grid_.cols() - 1, 0));
}

void GridBrowser::SetPosition(int row, int col) {
  // An empty grid gives row 0.
  row_ = std::clamp(row, 0, std::max(grid_.rows() - 1, 0));
  col_ = std::clamp(col, FirstMovable(), std::max(grid_.cols() - 1, 0));
  EnsureVisible();
}

// The columns shown, in screen order, with their first screen column.
namespace {
struct Placed {
  int col;
  int x;
  int width;
};
}  // namespace

// Places the frozen columns, then scrolling columns from `left_col`. Each takes its width plus one
// separator cell, and the first column that does not fit ends the layout. For example, with left
// 11, right 30 and widths of 8, columns land at 11 and 20; the third would end at 36, so it is
// dropped. If the frozen columns overflow, no scrolling column is placed.
static std::vector<Placed> Layout(const GridModel& grid, int frozen, int left_col, int left,
                                  int right) {
  // Each column is followed by its separator, as in the record browser.
  std::vector<Placed> out;
  int x = left;
  auto place = [&](int c) -> bool {
    const int w = grid.column(c).DisplayWidth();
    if (x + w - 1 > right) return false;
    out.push_back(Placed{c, x, w});
    x += w + 1;
    return true;
  };
  for (int c = 0; c < std::min(frozen, grid.cols()); ++c)
    if (!place(c)) return out;
  for (int c = left_col; c < grid.cols(); ++c)
    if (!place(c)) break;
  return out;
}

// Counts only the scrolling columns that fit from `left_col`.
int GridBrowser::VisibleColumnsFrom(int left_col) const {
  int n = 0;
  for (const Placed& p : Layout(grid_, options_.frozen, left_col, left_, right_))
    if (p.col >= options_.frozen) ++n;
  return n;
}

void GridBrowser::EnsureVisible() {
  if (row_ < top_row_) top_row_ = row_;
  if (row_ >= top_row_ + DataRows()) top_row_ = row_ - DataRows() + 1;
  // A frozen cursor column never moves the horizontal scroll.
  if (col_ < options_.frozen) return;
  if (col_ < left_col_) left_col_ = col_;
  while (left_col_ < col_ && left_col_ + VisibleColumnsFrom(left_col_) <= col_) ++left_col_;
}

// Data rows start two lines below the heading line.
std::optional<std::pair<int, int>> GridBrowser::CellPosition(int row, int col) const {
  if (row < top_row_ || row >= top_row_ + DataRows()) return std::nullopt;
  for (const Placed& p : Layout(grid_, options_.frozen, left_col_, left_, right_))
    if (p.col == col) return std::make_pair(top_ + 2 + (row - top_row_), p.x);
  return std::nullopt;
}

std::optional<std::pair<int, int>> GridBrowser::CellAt(int screen_row, int screen_col) const {
  // Clicks below the last grid row, on the heading lines, or on a separator cell match no cell.
  const int r = top_row_ + (screen_row - top_ - 2);
  if (screen_row < top_ + 2 || screen_row >= top_ + 2 + DataRows() || r >= grid_.rows())
    return std::nullopt;
  for (const Placed& p : Layout(grid_, options_.frozen, left_col_, left_, right_))
    if (screen_col >= p.x && screen_col < p.x + p.width) return std::make_pair(r, p.col);
  return std::nullopt;
}

Attr GridBrowser::NormalAttr() const {
  if (options_.normal_attr) return *options_.normal_attr;
  return static_cast<Attr>(tk_.colours().COR_TEL1);
}

Attr GridBrowser::CurrentAttr() const {
  if (options_.current_attr) return *options_.current_attr;
  return static_cast<Attr>(tk_.colours().COR_ESCOL);
}

// ------------------------------------------------------------------ drawing

void GridBrowser::Draw() {
  const Attr normal = NormalAttr();
  const Attr current = CurrentAttr();
  // The whole inner area is cleared first, so nothing from an earlier layout remains.
  tk_.Fill(top_, left_, bottom_, right_, ' ', normal);
  const std::vector<Placed> placed = Layout(grid_, options_.frozen, left_col_, left_, right_);
  const int sep_row = top_ + 1;
  for (int x = left_; x <= right_; ++x) tk_.Put(sep_row, x, Cell{kHorizontal, normal});
  // With a footing, the separator sits one line above it; a separator alone takes the bottom line.
  const int foot_sep = bottom_ - (options_.footing ? 1 : 0);
  if (FootLines(options_) > 0)
    for (int x = left_; x <= right_; ++x) tk_.Put(foot_sep, x, Cell{kHorizontal, normal});
  for (const Placed& p : placed) {
    std::string heading = grid_.column(p.col).heading;
    heading.resize(p.width, ' ');
    tk_.Write(top_, p.x, heading, normal);
    const int x = p.x + p.width;
    // A column that reaches right_ gets no separator after it.
    if (x <= right_) {
      tk_.Put(top_, x, Cell{kVertical, normal});
      tk_.Put(sep_row, x, Cell{kCross, normal});
      for (int r = 0; r < DataRows(); ++r) tk_.Put(top_ + 2 + r, x, Cell{kVertical, normal});
      if (FootLines(options_) > 0)
        tk_.Put(foot_sep, x, Cell{options_.footing ? kCross : kUpTee, normal});
      if (options_.footing) tk_.Put(bottom_, x, Cell{kVertical, normal});
    }
    if (options_.footing) {
      std::string foot = options_.footing(grid_, p.col);
      // The rightmost part is kept, so a number that is too wide loses its leading digits.
      if (static_cast<int>(foot.size()) > p.width) foot = foot.substr(foot.size() - p.width);
      foot.resize(p.width, ' ');
      tk_.Write(bottom_, p.x, foot, normal);
    }
    for (int r = 0; r < DataRows(); ++r) {
      const int gr = top_row_ + r;
      if (gr >= grid_.rows()) break;
      const bool here = gr == row_ && p.col == col_;
      tk_.Write(top_ + 2 + r, p.x, grid_.Display(gr, p.col), here ? current : normal);
    }
  }
  tk_.Flush();
}

// ------------------------------------------------------------------ moving

bool GridBrowser::MoveColumn(int delta) {
  // Answers false when already at the edge.
  const int target = std::clamp(col_ + delta, FirstMovable(), grid_.cols() - 1);
  if (target == col_) return false;
  col_ = target;
  EnsureVisible();
  return true;
}

void GridBrowser::Pan(int delta) {
  const int last_left = grid_.cols() - 1;
  // After a pan the cursor is pulled into the shown scrolling columns. For example, with left_col_
  // 5 and three columns shown, a cursor on column 9 moves to 7. If none fit, it goes to left_col_.
  left_col_ = std::clamp(left_col_ + delta, FirstMovable(), std::max(last_left, FirstMovable()));
  // The cursor follows the view when the pan pushed its column out.
  const int shown = VisibleColumnsFrom(left_col_);
  if (col_ >= options_.frozen) {
    if (col_ < left_col_) col_ = left_col_;
    if (col_ >= left_col_ + shown) col_ = left_col_ + std::max(shown, 1) - 1;
  }
}

bool GridBrowser::CanEdit(int row, int col) const {
  if (options_.can_edit) return options_.can_edit(grid_, row, col);
  return grid_.column(col).editable && !grid_.is_totals_row(row);
}

bool GridBrowser::IsExitKey(const Key& key) const {
  return std::find(options_.exit_keys.begin(), options_.exit_keys.end(), key) !=
         options_.exit_keys.end();
}

// ------------------------------------------------------------------ editing

bool GridBrowser::WriteCell(int row, int col, const screen::EditValue& value) {
  // Admits failures beep; a check refusal is silent. A hook's after_edit replaces the default
  // RecomputeTotals. Alt C and Alt S write through here.
  if (!grid_.Admits(col, value).ok()) {
    tk_.Beep();
    return false;
  }
  if (options_.check && options_.check(*this, row, col, value) != CellVerdict::kAccept)
    return false;
  if (!grid_.Set(row, col, value).ok()) return false;
  if (options_.after_edit)
    options_.after_edit(*this, row, col);
  else
    grid_.RecomputeTotals();
  return true;
}

Result<std::vector<Key>> GridBrowser::EditCurrent(std::optional<Key> first_key) {
  if (!CanEdit(row_, col_)) return std::vector<Key>{};
  // The cell is scrolled into view and redrawn before its screen position is taken. If the layout
  // still cannot show it, nothing is edited.
  EnsureVisible();
  Draw();
  const auto pos = CellPosition(row_, col_);
  if (!pos) return std::vector<Key>{};
  const GridColumn& column = grid_.column(col_);
  // The edited cell is pinned, so validation and Set use it even if a hook moves the cursor.
  const int row = row_, col = col_;

  CellVerdict verdict = CellVerdict::kAccept;
  CellEditRequest req;
  req.row = pos->first;
  req.col = pos->second;
  req.value = grid_.At(row, col);
  req.picture = column.picture;
  // Numbers take their width from the picture; only text passes a width.
  req.width = column.kind == screen::EditKind::kText ? column.width : 0;
  req.first_key = first_key;
  req.attr = CurrentAttr();
  // An inadmissible value beeps and keeps the editor open. The check's verdict is remembered:
  // kKeepEditing keeps the cell open, while kReject lets the edit close and is stopped at the
  // write below.
  req.valid = [&](const screen::EditValue& v) {
    if (!grid_.Admits(col, v).ok()) {
      tk_.Beep();
      return false;
    }
    verdict = options_.check ? options_.check(*this, row, col, v) : CellVerdict::kAccept;
    return verdict != CellVerdict::kKeepEditing;
  };
  DODU_ASSIGN_OR_RETURN(CellEditResult result, EditCellAt(tk_, req));
  // Only a confirmed edit whose last verdict was kAccept is written.
  if (result.confirmed && verdict == CellVerdict::kAccept) {
    if (grid_.Set(row, col, result.value).ok()) {
      if (options_.after_edit)
        options_.after_edit(*this, row, col);
      else
        grid_.RecomputeTotals();
    }
  }
  Draw();
  // A menu key is handed back alone, without ExitKey.
  if (result.key.type == KeyType::kMenu) return std::vector<Key>{result.key};
  // ExitKey is told whether the edited column is ULT_POS (-1 meaning the last column).
  const int ult = options_.ult_pos < 0 ? grid_.cols() - 1 : options_.ult_pos;
  return ExitKey(result.key, /*appending=*/false, col == ult);
}

// ------------------------------------------------------------------ keys

Result<std::optional<GridExit>> GridBrowser::HandleKey(const Key& key) {
  auto leave = [&](const Key& k) { return std::optional<GridExit>(GridExit{k, row_, col_, {}}); };

  // The hook sees every key first, including exit keys and clicks.
  if (options_.on_key) {
    switch (options_.on_key(*this, key)) {
      case GridKeyAction::kHandled:
        return std::optional<GridExit>();
      case GridKeyAction::kLeave:
        return leave(key);
      case GridKeyAction::kNotMine:
        break;
    }
  }
  // Exit keys are checked before moves, so a key such as Tab never moves the cursor.
  if (key.type == KeyType::kMenu || IsExitKey(key)) return leave(key);

  const int last_col = grid_.cols() - 1;
  const int end_col = options_.end_limit < 0 ? last_col : std::min(options_.end_limit, last_col);
  switch (key.type) {
    case KeyType::kUp:
      row_ += SkipMatriz(row_, -1, grid_.rows());
      break;
    case KeyType::kDown:
      row_ += SkipMatriz(row_, 1, grid_.rows());
      break;
    case KeyType::kPgUp:
      row_ += SkipMatriz(row_, -DataRows(), grid_.rows());
      break;
    case KeyType::kPgDn:
      row_ += SkipMatriz(row_, DataRows(), grid_.rows());
      break;
    case KeyType::kCtrlPgUp:
      row_ = 0;
      break;
    case KeyType::kCtrlPgDn:
      row_ = std::max(grid_.rows() - 1, 0);
      break;
    case KeyType::kLeft:
      MoveColumn(-1);
      break;
    case KeyType::kRight:
      if (options_.right_limit >= 0 && col_ >= options_.right_limit) break;
      MoveColumn(1);
      break;
    case KeyType::kHome:
      // Home goes to the first scrolling column in view, not the grid's first; Ctrl Home does
      // that.
      col_ = std::max(left_col_, FirstMovable());
      break;
    case KeyType::kEnd: {
      // Goes to the last column in view, capped at end_col, and only when the cursor is left of
      // end_col. For example, with columns 3..6 shown, end_limit 5 and the cursor on 3, the cursor
      // goes to 5.
      int last_shown = col_;
      for (const Placed& p : Layout(grid_, options_.frozen, left_col_, left_, right_))
        last_shown = std::max(last_shown, p.col);
      if (col_ < end_col) col_ = std::min(last_shown, end_col);
      break;
    }
    case KeyType::kCtrlHome:
      col_ = FirstMovable();
      break;
    case KeyType::kCtrlEnd:
      if (options_.ctrl_end_ignored) break;
      if (col_ < end_col) col_ = end_col;
      break;
    case KeyType::kCtrlLeft:
      Pan(-1);
      break;
    case KeyType::kCtrlRight:
      Pan(1);
      break;
    case KeyType::kEnter:
      if (options_.enter_returns_cell) {
        GridExit exit{key, row_, col_, grid_.At(row_, col_)};
        return std::optional<GridExit>(exit);
      } else {
        DODU_ASSIGN_OR_RETURN(std::vector<Key> next, EditCurrent());
        for (const Key& k : next) pending_.push_back(k);
      }
      break;
    case KeyType::kChar: {
      // Control characters start no edit.
      if (key.code < 32) break;
      DODU_ASSIGN_OR_RETURN(std::vector<Key> next, EditCurrent(key));
      for (const Key& k : next) pending_.push_back(k);
      break;
    }
    case KeyType::kClick:
    case KeyType::kDoubleClick:
      if (auto cell = CellAt(key.row, key.col)) {
        // A click on a frozen column lands on the first movable one.
        SetPosition(cell->first, std::max(cell->second, FirstMovable()));
        if (key.type == KeyType::kDoubleClick) {
          DODU_ASSIGN_OR_RETURN(std::vector<Key> next, EditCurrent());
          for (const Key& k : next) pending_.push_back(k);
        }
      }
      break;
    case KeyType::kAlt:
      switch (key.code) {
        case 'M':
          if (options_.clip) options_.clip->Copy(grid_.At(row_, col_));
          break;
        case 'C':
          if (options_.clip && CanEdit(row_, col_)) {
            const GridColumn& c = grid_.column(col_);
            auto v = options_.clip->PasteFor(c.kind, c.width);
            // Pastes only when the buffer yields a value for this column's kind and width.
            if (auto* value = std::get_if<screen::EditValue>(&v)) WriteCell(row_, col_, *value);
          }
          break;
        case 'S':
          if (options_.commands != nullptr && CanEdit(row_, col_)) {
            const GridColumn& c = grid_.column(col_);
            screen::CalculatorTarget target{c.kind, c.picture, c.width, grid_.Text(row_, col_)};
            std::optional<core::Decimal> r = options_.commands->Calculator(&target);
            if (r) {
              if (c.kind == screen::EditKind::kNumber) {
                // The calculator result is rounded to the column's decimals; text columns get it
                // appended.
                WriteCell(row_, col_, r->RoundHalfAway(c.shape.decimals));
              } else if (c.kind == screen::EditKind::kText) {
                WriteCell(row_, col_, screen::AppendCalculatorResult(*r, target));
              }
            }
          }
          break;
        case 'K': {
          platform::SpawnOptions spawn;
          spawn.wait = false;
          (void)tk_.terminal().Launch({"calc.exe"}, spawn);
          break;
        }
        case 'W':
          if (options_.commands != nullptr) options_.commands->Save();
          break;
        default:
          break;
      }
      break;
    default:
      break;
  }
  // An edit's hooks can change the row count, so the row is pulled back into range.
  if (row_ > grid_.rows() - 1) row_ = std::max(grid_.rows() - 1, 0);
  EnsureVisible();
  return std::optional<GridExit>();
}

std::optional<Key> GridBrowser::NextKey() {
  if (!pending_.empty()) {
    Key k = pending_.front();
    pending_.pop_front();
    return k;
  }
  // With an exit watch, waits last at most one second so the request is polled.
  const bool watch_exit = static_cast<bool>(options_.exit_requested);
  const int64_t idle_ms =
      options_.idle_minutes > 0 && options_.on_idle ? int64_t{options_.idle_minutes} * 60000 : 0;
  const int64_t since = tk_.clock().MonotonicMillis();
  while (true) {
    if (watch_exit && options_.exit_requested()) return std::nullopt;
    int64_t timeout = watch_exit ? 1000 : -1;
    if (idle_ms > 0 && !idle_stopped_) {
      const int64_t left = since + idle_ms - tk_.clock().MonotonicMillis();
      // on_idle runs once per wait; the loop then goes on waiting without an idle deadline.
      if (left <= 0) {
        idle_stopped_ = true;
        options_.on_idle();
        continue;
      }
      timeout = timeout < 0 ? left : std::min(timeout, left);
    }
    std::optional<Key> key =
        timeout < 0 ? std::optional<Key>(tk_.WaitKey()) : tk_.ReadKey(static_cast<int>(timeout));
    // A timeout without a key just loops back to the checks.
    if (!key) continue;
    if (idle_stopped_) {
      idle_stopped_ = false;
      if (options_.on_resume) options_.on_resume();
    }
    return key;
  }
}

Result<GridExit> GridBrowser::Run() {
  // Keys left over from an earlier run are dropped.
  pending_.clear();
  EnsureVisible();
  while (true) {
    Draw();
    std::optional<Key> key = NextKey();
    // Only the exit request makes NextKey answer nothing; it leaves as Esc.
    if (!key) return GridExit{Key::Esc(), row_, col_, {}};  // the exit request
    DODU_ASSIGN_OR_RETURN(std::optional<GridExit> exit, HandleKey(*key));
    if (exit) {
      Draw();
      return *exit;
    }
  }
}

// Any nonzero frame draws the window. Every one except 2 saves the screen under it and puts it
// back after Run, errors included.
Result<GridExit> MOSBROW(screen::Toolkit& tk, GridModel& grid, int top, int left, int bottom,
                         int right, int frame, GridOptions options, std::string_view title) {
  std::optional<screen::SavedRegion> under;
  if (frame != 0) {
    if (frame != 2) under = tk.Save(top, left, bottom, right);
    const auto attr = static_cast<Attr>(tk.colours().COR_TEL1);
    tk.Fill(top, left, bottom, right, ' ', attr);
    tk.Frame(top, left, bottom, right, attr, title);
  }
  GridBrowser browser(tk, grid, top, left, bottom, right, std::move(options));
  Result<GridExit> exit = browser.Run();
  if (under) tk.Restore(*under);
  tk.Flush();
  return exit;
}

}  // namespace dodu::entry
