/*
 * Keeps a list of record numbers (rows_) read from a work area through the profile's filter, in
 * the area's order or that of a temporary index, and draws it as a framed grid with frozen and
 * panned columns, an optional footing and an append row past the last record. The cursor lives in
 * cur_, top_, col_, left_ and frozen_: Move and MoveColumn change it, EnsureVisible scrolls and
 * pans so the current cell is on screen, and SyncState copies it into the shared EntryState. Init
 * must run first, since it compiles the columns and reads the rows. Run then loops: Draw, read a
 * key, Handle it through the profile's key hook, the key table and HandleAction, until a key
 * leaves.
 */
#include "entry/record_browser.h"

#include <algorithm>

#include "core/codepage.h"
#include "core/picture.h"
#include "entry/internal/browse_keys.h"
#include "entry/internal/shared.h"
#include "screen/message_box.h"

namespace dodu::entry {

using screen::Attr;
using screen::Key;
using screen::KeyType;

namespace {

using internal::kCross;
using internal::kHorizontal;
using internal::kVertical;

}  // namespace

// Only stores its references; nothing is read or drawn until Init.
RecordBrowser::RecordBrowser(EntryContext& ec, Profile& profile, store::WorkArea& area,
                             BrowseRect rect)
    : ec_(ec), profile_(profile), area_(area), rect_(rect) {}

RecordBrowser::~RecordBrowser() {
  // A description popup still on screen has its saved region put back.
  if (popup_) ec_.tk.Restore(*popup_);
}

Status RecordBrowser::Init() {
  const int shown = profile_.shown_columns();
  // At least one shown column, and no more than the definitions; e.g. 3 shown over 2 definitions
  // is refused.
  if (static_cast<int>(profile_.columns.size()) < shown || shown == 0) {
    return Status::Invalid("profile " + std::to_string(profile_.number) +
                           ": fewer column definitions than N_CAM");
  }
  cols_.clear();
  for (int i = 0; i < shown; ++i) {
    // A column that fails to compile returns at once, leaving cols_ partly filled.
    DODU_ASSIGN_OR_RETURN(CompiledColumn c, CompiledColumn::Compile(profile_.columns[i],
                                                                    area_.table().shared_layout()));
    cols_.push_back(std::move(c));
  }
  // A negative order leaves the area's current order in place.
  if (profile_.order >= 0) DODU_RETURN_IF_ERROR(area_.SetOrder(profile_.order));
  frozen_ = profile_.frozen;
  // The first column is never left of the frozen ones: first_column 0 with frozen 2 and 5 shown
  // gives col_ 2.
  col_ = std::clamp(std::max(profile_.first_column, profile_.frozen), 0, shown - 1);
  left_ = frozen_;
  // Rows are read before cur_ is set, so Reload finds no record to keep and the list starts at its
  // first row.
  DODU_RETURN_IF_ERROR(Reload());
  cur_ = 0;
  appending_ = rows_.empty();
  if (appending_) cur_ = 0;
  EntryState& s = ec_.state;
  if (s.LTEMERR) {
    // A jump from the warnings list: the record and column asked for first.
    for (size_t i = 0; i < rows_.size(); ++i) {
      // Record numbers are compared with NPOSIATU; the last match wins, and no match leaves the
      // first row.
      if (static_cast<int>(rows_[i].value) == s.NPOSIATU) cur_ = static_cast<int>(i);
    }
    // NQCOL is 1-based; the flag is then cleared so a later Init does not jump again.
    if (s.NQCOL > 0) MoveColumn(std::min(s.NQCOL - 1, shown - 1));
    s.LTEMERR = false;
  }
  EnsureVisible();
  SyncState();
  return Status::Ok();
}

std::optional<store::RecNo> RecordBrowser::current_recno() const {
  if (appending_ || cur_ < 0 || cur_ >= static_cast<int>(rows_.size())) return std::nullopt;
  return rows_[cur_];
}

Result<store::Record> RecordBrowser::CurrentRecord() {
  std::optional<store::RecNo> n = current_recno();
  // On the append row callers get a blank record of the table's layout rather than an error.
  if (!n) return store::Record::Blank(area_.table().shared_layout());
  return area_.table().Read(*n);
}

Status RecordBrowser::Reload() {
  std::optional<store::RecNo> keep = current_recno();
  std::vector<store::RecNo> rows;
  auto take = [&](store::RecNo n, const store::Record& r) {
    // Deleted records are skipped only while the area hides them.
    if (r.deleted() && area_.hide_deleted) return;
    if (profile_.filter && !profile_.filter(r)) return;
    rows.push_back(n);
  };
  // After Alt O the temporary index gives the order; otherwise the area is walked from Top in its
  // active order. A read error returns with rows_ unchanged.
  if (temp_) {
    DODU_ASSIGN_OR_RETURN(std::vector<store::RecNo> order, temp_->Order());
    for (store::RecNo n : order) {
      DODU_ASSIGN_OR_RETURN(store::Record r, area_.table().Read(n));
      take(n, r);
    }
  } else {
    DODU_RETURN_IF_ERROR(area_.Top());
    while (!area_.eof()) {
      DODU_ASSIGN_OR_RETURN(store::Record r, area_.Current());
      take(area_.recno(), r);
      DODU_RETURN_IF_ERROR(area_.Skip(1));
    }
  }
  rows_ = std::move(rows);
  // The highlight follows its record when still listed; otherwise cur_ keeps its position and is
  // clamped below.
  if (keep) {
    auto it = std::find(rows_.begin(), rows_.end(), *keep);
    if (it != rows_.end()) cur_ = static_cast<int>(it - rows_.begin());
  }
  if (rows_.empty()) {
    appending_ = true;
    cur_ = 0;
  } else if (!appending_) {
    cur_ = std::clamp(cur_, 0, static_cast<int>(rows_.size()) - 1);
  } else {
    // On the append row the cursor stays one past the last row.
    cur_ = static_cast<int>(rows_.size());
  }
  EnsureVisible();
  return Status::Ok();
}

void RecordBrowser::SetCursor(int row_index, int column) {
  // Any index at or past the row count puts the cursor on the append row.
  if (row_index >= static_cast<int>(rows_.size())) {
    appending_ = true;
    cur_ = static_cast<int>(rows_.size());
  } else {
    appending_ = false;
    cur_ = std::max(0, row_index);
  }
  MoveColumn(column);
  EnsureVisible();
  SyncState();
}

int RecordBrowser::FootRows() const {
  // One separator line and one footing line.
  return (profile_.footing_separator || profile_.footing.any()) ? 2 : 0;
}

int RecordBrowser::DataRows() const {
  // Inside the frame: headings, their separator, the rows, the footing.
  return std::max(1, (rect_.bottom - 1) - (rect_.top + 1) + 1 - 2 - FootRows());
}

std::vector<RecordBrowser::Placed> RecordBrowser::Layout() const {
  std::vector<Placed> out;
  const int first = rect_.left + 1, last = rect_.right - 1;
  int x = first;
  // A text column that does not wholly fit is drawn as far as it fits (it was
  // left blank, a bank's name showing only once the cursor went right), and
  // is the last one drawn; any other column is drawn whole or not at all.
  auto place = [&](int c) {
    if (x > last) return false;
    // Each placed column is followed by one separator cell, hence x += w + 1.
    int w = std::min(cols_[c].width(), last - x + 1);
    // E.g. inner cells 2..77 and widths 10, 20, 50: the first two take 2..11 and 13..32, leaving
    // 44 cells; a text column of 50 is cut to 44, any other non-frozen, non-current one is
    // dropped.
    if (w < cols_[c].width() && !out.empty() && c >= frozen_ && c != col_ &&
        !cols_[c].is_text()) {
      return false;
    }
    out.push_back({c, x, w});
    x += w + 1;
    // A column that was cut ends the panned part of the layout.
    return w == cols_[c].width();
  };
  // Frozen columns are always placed first, whatever left_ is.
  for (int c = 0; c < frozen_ && c < column_count(); ++c) place(c);
  for (int c = std::max(left_, frozen_); c < column_count(); ++c) {
    if (!place(c)) break;
  }
  return out;
}

void RecordBrowser::EnsureVisible() {
  const int n = static_cast<int>(rows_.size());
  const int pos = appending_ ? n : cur_;
  const int h = DataRows();
  // Vertical scroll: with 15 data rows, top 0 and the cursor at 20, top_ becomes 6.
  if (pos < top_) top_ = pos;
  if (pos >= top_ + h) top_ = pos - h + 1;
  top_ = std::max(0, top_);
  if (left_ < frozen_) left_ = frozen_;
  if (col_ >= frozen_ && col_ < left_) left_ = col_;
  // Pans right one column at a time until the current column is drawn at full width, or left_
  // reaches it.
  for (;;) {
    std::vector<Placed> p = Layout();
    bool shown = std::any_of(p.begin(), p.end(), [&](const Placed& q) {
      return q.column == col_ && q.width == cols_[col_].width();
    });
    if (shown || left_ >= col_) break;
    ++left_;
  }
}

void RecordBrowser::MoveColumn(int to) {
  const int min_col = profile_.frozen;
  // The lowest column is the profile's frozen count, even when dynamic freezing has set frozen_ to
  // 0.
  col_ = std::clamp(to, min_col, column_count() - 1);
  if (profile_.dynamic_frozen > 0) {
    // Profiles 1 and 2 keep the payer at the left only while the cursor is
    // right of the third column.
    if (col_ > 2) frozen_ = profile_.dynamic_frozen;
    if (col_ < 3) frozen_ = 0;
  }
  EnsureVisible();
}

void RecordBrowser::Move(Key key) {
  const int n = static_cast<int>(rows_.size());
  const int h = DataRows();
  auto leave_append = [&] {
    if (n > 0) {
      appending_ = false;
      cur_ = n - 1;
    }
  };
  auto down_to = [&](int to) {
    // Down-type keys do nothing on the append row.
    if (appending_) return;
    if (to >= n) {
      // Past the end reaches the append row only from the last row and when the profile allows it;
      // otherwise the cursor stays on the last row.
      if (cur_ >= n - 1 && AppendRowAllowed(profile_.number)) {
        appending_ = true;
        cur_ = n;
      } else {
        cur_ = std::max(0, n - 1);
      }
    } else {
      cur_ = to;
    }
  };
  switch (key.type) {
    case KeyType::kDown:
      down_to(cur_ + 1);
      break;
    case KeyType::kPgDn:
      // PgDn on the last row asks for the append row; elsewhere it moves a page, stopping at the
      // last row.
      down_to(cur_ >= n - 1 ? n : std::min(n - 1, cur_ + h));
      break;
    case KeyType::kUp:
      // Up-type keys from the append row return to the last record, when there is one.
      if (appending_)
        leave_append();
      else if (cur_ > 0)
        --cur_;
      break;
    case KeyType::kPgUp:
      if (appending_)
        leave_append();
      else
        cur_ = std::max(0, cur_ - h);
      break;
    case KeyType::kCtrlPgUp:
      if (appending_)
        leave_append();
      else
        cur_ = 0;
      break;
    case KeyType::kCtrlPgDn:
      if (appending_)
        leave_append();
      else
        cur_ = std::max(0, n - 1);
      break;
    case KeyType::kRight:
      MoveColumn(col_ + 1);
      break;
    case KeyType::kLeft:
      MoveColumn(col_ - 1);
      break;
    case KeyType::kCtrlHome:
      MoveColumn(0);
      // Ctrl Home also undoes the panning.
      left_ = frozen_;
      EnsureVisible();
      break;
    case KeyType::kCtrlEnd:
      MoveColumn(column_count() - 1);
      break;
    case KeyType::kHome: {
      std::vector<Placed> p = Layout();
      for (const Placed& q : p) {
        // Home goes to the first non-frozen column now drawn.
        if (q.column >= frozen_) {
          MoveColumn(q.column);
          break;
        }
      }
      break;
    }
    case KeyType::kEnd: {
      std::vector<Placed> p = Layout();
      if (!p.empty()) MoveColumn(p.back().column);
      break;
    }
    case KeyType::kCtrlRight: {
      std::vector<Placed> p = Layout();
      // Ctrl arrows move by the count of non-frozen columns drawn, at least one.
      int shown = std::max<int>(1, static_cast<int>(p.size()) - frozen_);
      MoveColumn(col_ + shown);
      break;
    }
    case KeyType::kCtrlLeft: {
      std::vector<Placed> p = Layout();
      int shown = std::max<int>(1, static_cast<int>(p.size()) - frozen_);
      MoveColumn(col_ - shown);
      break;
    }
    default:
      break;
  }
  EnsureVisible();
}

void RecordBrowser::SyncState() {
  EntryState& s = ec_.state;
  s.OPC = profile_.number;
  // PONTEIRO is the 1-based column; PONTVERT the 1-based screen row, e.g. cur_ 20 with top_ 6
  // gives 15.
  s.PONTEIRO = col_ + 1;
  s.PONTVERT = (appending_ ? static_cast<int>(rows_.size()) : cur_) - top_ + 1;
  s.LAPPEND = appending_;
  s.EDI_CAMPO = cols_.empty() ? std::string() : cols_[col_].column().field;
}

// ---- drawing ----

void RecordBrowser::DrawFrameAndHeadings() {
  screen::Toolkit& tk = ec_.tk;
  const screen::ColourSettings& cs = tk.colours();
  const Attr text = static_cast<Attr>(cs.COR_TEL1);
  const int l = rect_.left + 1, r = rect_.right - 1, t = rect_.top + 1;
  tk.Fill(t, l, rect_.bottom - 1, r, ' ', text);
  std::vector<Placed> p = Layout();
  // The line under the headings, with a cross under each column separator.
  std::string sep_line(r - l + 1, static_cast<char>(kHorizontal));
  for (const Placed& q : p) {
    std::string head = cols_[q.column].column().heading;
    head.resize(q.width, ' ');
    tk.Write(t, q.x, head, text);
    // A separator is drawn only when it falls inside the frame.
    if (q.x + q.width <= r) {
      tk.Put(t, q.x + q.width, screen::Cell{kVertical, text});
      sep_line[q.x + q.width - l] = static_cast<char>(kCross);
    }
  }
  tk.Write(t + 1, l, sep_line, text);
  // The line above the footing, at the frame's second-last inner row.
  if (FootRows() > 0) tk.Write(rect_.bottom - 2, l, sep_line, text);
}

void RecordBrowser::DrawFooting() {
  if (!profile_.footing.any()) return;
  screen::Toolkit& tk = ec_.tk;
  const Attr text = static_cast<Attr>(tk.colours().COR_TEL1);
  const int row = rect_.bottom - 1, l = rect_.left + 1, r = rect_.right - 1;
  const Footing& f = profile_.footing;
  std::vector<Placed> p = Layout();
  // The footing is the last inner row; per-column texts come first and the total's label and count
  // may overwrite them.
  tk.Fill(row, l, row, r, ' ', text);
  for (const Placed& q : p) {
    if (q.column < static_cast<int>(f.per_column.size())) {
      std::string s = f.per_column[q.column];
      s.resize(q.width, ' ');
      tk.Write(row, q.x, s, text);
    }
    if (q.x + q.width <= r) tk.Put(row, q.x + q.width, screen::Cell{kVertical, text});
  }
  if (!f.total_field.empty()) {
    core::Decimal sum;
    // The total covers every listed row, not just those on screen; unreadable records and
    // non-numeric values are skipped.
    for (store::RecNo n : rows_) {
      Result<store::Record> rec = area_.table().Read(n);
      if (!rec.ok()) continue;
      Result<core::Decimal> v = rec->GetNumber(f.total_field);
      if (v.ok()) sum += *v;
    }
    if (!p.empty()) tk.Write(row, p.front().x, f.total_label.substr(0, p.front().width), text);
    for (const Placed& q : p) {
      if (cols_[q.column].column().field == f.total_field) {
        std::string s = core::Transform(sum, f.total_mask);
        // A sum wider than its cell keeps its rightmost characters, then is right-aligned.
        if (static_cast<int>(s.size()) > q.width) s = s.substr(s.size() - q.width);
        s.insert(0, q.width - s.size(), ' ');
        tk.Write(row, q.x, s, text);
      }
    }
  }
  if (!f.count_label.empty()) {
    // The count in four places after its label ("Nro. de Declarações.   1").
    std::string n = std::to_string(rows_.size());
    // E.g. 7 rows give "   7"; five or more digits are written whole.
    if (n.size() < 4) n.insert(0, 4 - n.size(), ' ');
    std::string s = f.count_label + n;
    tk.Write(row, l, s.substr(0, r - l + 1), text);
  }
}

void RecordBrowser::DrawRow(int slot) {
  screen::Toolkit& tk = ec_.tk;
  const screen::ColourSettings& cs = tk.colours();
  const Attr text = static_cast<Attr>(cs.COR_TEL1);
  const Attr current = static_cast<Attr>(cs.COR_ESCOL);
  const Attr append = static_cast<Attr>(cs.COR_ENCHE);
  // Data rows start three rows below the frame's top: frame line, headings, separator.
  const int row = rect_.top + 3 + slot, l = rect_.left + 1, r = rect_.right - 1;
  const int index = top_ + slot;
  const int n = static_cast<int>(rows_.size());
  tk.Fill(row, l, row, r, ' ', text);
  std::vector<Placed> p = Layout();
  std::optional<store::Record> rec;
  if (index < n) {
    Result<store::Record> got = area_.table().Read(rows_[index]);
    if (got.ok()) rec = std::move(*got);
  }
  const bool is_append_row = appending_ && index == n;
  // On the append row only that row is current; otherwise the row at cur_.
  const bool is_current = is_append_row || (!appending_ && index == cur_);
  for (const Placed& q : p) {
    std::string cell(q.width, ' ');
    if (rec) cell = cols_[q.column].Display(*rec).substr(0, q.width);
    Attr a = text;
    if (is_append_row) a = append;
    if (is_current && q.column == col_) a = current;
    // Slots past the list's end get only their separators.
    if (rec || is_append_row) tk.Write(row, q.x, cell, a);
    if (q.x + q.width <= r) tk.Put(row, q.x + q.width, screen::Cell{kVertical, text});
  }
}

void RecordBrowser::Draw(bool interruptible) {
  DrawFrameAndHeadings();
  DrawFooting();
  const int h = DataRows();
  // The current row first, so what the user looks at is there when a key
  // cuts the redraw short.
  const int pos = (appending_ ? static_cast<int>(rows_.size()) : cur_) - top_;
  // pos stays inside the data rows because EnsureVisible keeps it so.
  DrawRow(pos);
  for (int slot = 0; slot < h; ++slot) {
    if (slot == pos) continue;
    if (interruptible) {
      std::optional<Key> k = ec_.tk.PollKey();
      if (k) {
        // The typed key is kept in pending_ and Run handles it before reading another.
        pending_.push_back(*k);
        break;
      }
    }
    DrawRow(slot);
  }
  ec_.tk.Flush();
}

// ---- the loop ----

Result<std::optional<Key>> RecordBrowser::Leave(Key key) {
  EntryState& s = ec_.state;
  // The key and TECLAMUDA tell the caller's screen loop which key ended the list.
  s.ULTTECLA = key;
  s.TECLAMUDA = true;
  return std::optional<Key>(key);
}

bool RecordBrowser::Confirm(const std::vector<std::string>& lines) {
  // True only when the box answers "S".
  return screen::AVISOSN(ec_.tk, lines, 2) == "S";
}

Result<Key> RecordBrowser::Run() {
  EntryState& s = ec_.state;
  s.TECLAMUDA = false;
  if (s.SO_MOS == 0) {
    Draw(false);
    // Display-only mode: drawn once, no keys read.
    return Key();
  }
  for (;;) {
    Draw(true);
    // A key typed ahead cuts the redraw short, leaving rows blank until the
    // next one; a list left on such a key is drawn whole before it goes.
    const bool cut_short = !pending_.empty();
    // An exit request leaves as if Esc were pressed; Leave always holds a key.
    if (s.LSAI) return Leave(Key::Esc()).value().value();
    Key key;
    if (!pending_.empty()) {
      key = pending_.front();
      pending_.pop_front();
    } else {
      std::optional<Key> k = ec_.tk.ReadKey(1000);
      if (!k) continue;  // the exit request is looked at once a second
      key = *k;
    }
    DODU_ASSIGN_OR_RETURN(std::optional<Key> left, Handle(key));
    if (left) {
      if (cut_short) Draw(false);
      return *left;
    }
  }
}

Result<std::optional<Key>> RecordBrowser::Handle(Key key) {
  // HandleAction may queue follow-up keys (movements after an edit), which pass through the same
  // hook and key table as typed ones.
  std::deque<Key> next{key};
  while (!next.empty()) {
    Key k = next.front();
    next.pop_front();
    // The menu key always leaves, before the profile's hook sees it.
    if (k.type == KeyType::kMenu) return Leave(k);
    if (profile_.hooks.key) {
      KeyOutcome o = profile_.hooks.key(*this, k);
      if (o == KeyOutcome::kLeave) return Leave(k);
      if (o == KeyOutcome::kHandled) continue;
    }
    BrowseAction a = ClassifyKey(profile_.number, k, {ec_.state.has_rural});
    // Alt T leaves the list with the key: the screen loop ends the declaration.
    if (a == BrowseAction::kLeave || a == BrowseAction::kEndDeclaration) return Leave(k);
    Status st = HandleAction(k, next);
    // A locked record or a cancelled action does not end the list; any other failure does.
    if (!st.ok() && !st.IsLocked() && !st.IsCancelled()) return st;
    SyncState();
  }
  return std::optional<Key>();
}

int IncomeLineEntryCount(const store::Record& record) {
  int count = 0;
  // Missing or non-numeric fields count as zero: I1_4 = 10, I1_5 = 0 and I1_8 = 5 give 1.
  for (int i = 4; i <= 39; ++i) {
    if (i == 8 || i == 11 || i == 22 || i == 35 || i == 36) continue;
    Result<core::Decimal> v = record.GetNumber("I1_" + std::to_string(i));
    if (v.ok() && v->Sign() > 0) ++count;
  }
  return count;
}

}  // namespace dodu::entry
