/*
 * Holds editable text as lines without line-break characters, with the cursor kept as a line index
 * (line_) and a byte offset in that line (off_). The constructor splits on '\n', drops a '\r'
 * before it and expands tabs; Text() joins the lines with "\r\n". Screen rows come from
 * core::WrapStarts at width_ and are recomputed on each call, and the cursor's row and column are
 * derived from them. Each change to the text calls Edited(). lines_ never becomes empty, so
 * lines_[line_] can always be indexed.
 */
#include "screen/text_area.h"

#include <algorithm>

#include "core/word_wrap.h"

namespace dodu::screen {

TextArea::TextArea(std::string_view text, int width) : width_(std::max(1, width)) {
  std::string line;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines_.push_back(std::move(line));
      line.clear();
    } else if (c == '\t') {
      // Pads to the next multiple of kTabSize; a line already at a stop gets a full kTabSize of
      // blanks, never none.
      line.append(kTabSize - line.size() % kTabSize, ' ');
    } else {
      line += c;
    }
  }
  // The last line is pushed even when empty, so empty text gives one empty line and text ending in
  // '\n' gives an empty last line.
  lines_.push_back(std::move(line));
}

void TextArea::set_width(int width) {
  width_ = std::max(1, width);
  off_ = std::min(off_, lines_[line_].size());
}

std::string TextArea::Text() const {
  std::string s;
  for (size_t i = 0; i < lines_.size(); ++i) {
    if (i > 0) s += "\r\n";
    s += lines_[i];
  }
  return s;
}

std::vector<size_t> TextArea::Starts(size_t line) const {
  return core::WrapStarts(lines_[line], static_cast<size_t>(width_));
}

std::vector<TextArea::Row> TextArea::Rows() const {
  std::vector<Row> rows;
  for (size_t l = 0; l < lines_.size(); ++l) {
    const std::vector<size_t> starts = Starts(l);
    for (size_t i = 0; i < starts.size(); ++i) {
      rows.push_back({l, starts[i], i + 1 < starts.size() ? starts[i + 1] : lines_[l].size()});
    }
  }
  return rows;
}

size_t TextArea::CursorRow() const {
  const std::vector<Row> rows = Rows();
  size_t found = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    // The last row of the cursor's line that starts at or before off_ wins, so an offset equal to
    // a wrap start belongs to the lower row.
    if (rows[i].line == line_ && rows[i].start <= off_) found = i;
  }
  return found;
}

size_t TextArea::CursorColumn() const { return off_ - Rows()[CursorRow()].start; }

void TextArea::Type(char c) {
  std::string& l = lines_[line_];
  // Overwrites only inside the line; at its end a character is appended even in overwrite mode.
  if (!insert_ && off_ < l.size()) {
    l[off_] = c;
  } else {
    l.insert(l.begin() + static_cast<std::ptrdiff_t>(off_), c);
  }
  ++off_;
  Edited();
}

void TextArea::InsertText(std::string_view text) {
  lines_[line_].insert(off_, text);
  off_ += text.size();
  Edited();
}

void TextArea::Enter() {
  std::string rest = lines_[line_].substr(off_);
  lines_[line_].erase(off_);
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(line_ + 1), std::move(rest));
  ++line_;
  off_ = 0;
  Edited();
}

void TextArea::Backspace() {
  if (off_ > 0) {
    lines_[line_].erase(--off_, 1);
  } else if (line_ > 0) {
    // At the start of a line the line joins the one above, and the cursor lands at the join.
    off_ = lines_[line_ - 1].size();
    lines_[line_ - 1] += lines_[line_];
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(line_));
    --line_;
  } else {
    return;
  }
  Edited();
}

void TextArea::Delete() {
  if (off_ < lines_[line_].size()) {
    lines_[line_].erase(off_, 1);
  } else if (line_ + 1 < lines_.size()) {
    lines_[line_] += lines_[line_ + 1];
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(line_ + 1));
  } else {
    return;
  }
  Edited();
}

void TextArea::Tab() {
  const size_t column = CursorColumn();
  // Uses the column within the wrapped row, not the offset in the line, so tab stops follow what
  // is shown.
  InsertText(std::string(kTabSize - column % kTabSize, ' '));
}

void TextArea::DeleteRow() {
  const Row row = Rows()[CursorRow()];
  lines_[line_].erase(row.start, row.end - row.start);
  // The line goes only when the row held all of it and other lines remain; otherwise the cursor
  // returns to the row's start, clamped to the shortened line.
  if (lines_[line_].empty() && lines_.size() > 1) {
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(line_));
    line_ = std::min(line_, lines_.size() - 1);
    off_ = 0;
  } else {
    off_ = std::min(row.start, lines_[line_].size());
  }
  Edited();
}

void TextArea::DeleteWord() {
  std::string& l = lines_[line_];
  if (off_ >= l.size()) {
    Delete();  // at the end of a line the next one joins it
    return;
  }
  // Removes the rest of the word and the blanks after it, leaving the cursor on the next word.
  size_t end = off_;
  while (end < l.size() && l[end] != ' ') ++end;
  while (end < l.size() && l[end] == ' ') ++end;
  l.erase(off_, end - off_);
  Edited();
}

void TextArea::Left() {
  if (off_ > 0) {
    --off_;
  } else if (line_ > 0) {
    --line_;
    off_ = lines_[line_].size();
  }
}

void TextArea::Right() {
  if (off_ < lines_[line_].size()) {
    ++off_;
  } else if (line_ + 1 < lines_.size()) {
    ++line_;
    off_ = 0;
  }
}

void TextArea::MoveToRow(size_t row, size_t column) {
  const std::vector<Row> rows = Rows();
  const Row& r = rows[std::min(row, rows.size() - 1)];
  line_ = r.line;
  // The last row of a line reaches its end; another stops before the next row.
  const bool last = &r == &rows.back() || rows[&r - rows.data() + 1].line != r.line;
  const size_t room = r.end - r.start - (last || r.end == r.start ? 0 : 1);
  off_ = r.start + std::min(column, room);
}

void TextArea::Up() {
  const size_t row = CursorRow();
  if (row > 0) MoveToRow(row - 1, CursorColumn());
}

// On the last row MoveToRow clamps to that row, so the cursor keeps its row and only its column is
// re-fitted.
void TextArea::Down() { MoveToRow(CursorRow() + 1, CursorColumn()); }

void TextArea::WordLeft() {
  if (off_ == 0) {
    Left();
    return;
  }
  const std::string& l = lines_[line_];
  while (off_ > 0 && l[off_ - 1] == ' ') --off_;
  while (off_ > 0 && l[off_ - 1] != ' ') --off_;
}

void TextArea::WordRight() {
  const std::string& l = lines_[line_];
  if (off_ >= l.size()) {
    Right();
    return;
  }
  while (off_ < l.size() && l[off_] != ' ') ++off_;
  while (off_ < l.size() && l[off_] == ' ') ++off_;
}

void TextArea::RowStart() { off_ = Rows()[CursorRow()].start; }

// npos as the column is capped to the room, putting the cursor at the row's end.
void TextArea::RowEnd() { MoveToRow(CursorRow(), std::string::npos); }

void TextArea::Top() {
  line_ = 0;
  off_ = 0;
}

void TextArea::Bottom() {
  line_ = lines_.size() - 1;
  off_ = lines_[line_].size();
}

bool TextArea::Find(std::string_view what, bool skip_one) {
  if (what.empty()) return false;
  // skip_one steps past a match at the cursor so that a repeated search finds the next one; the
  // search does not wrap to the top, and on failure the cursor stays where it was.
  size_t from = off_ + (skip_one ? 1 : 0);
  for (size_t l = line_; l < lines_.size(); ++l, from = 0) {
    if (from > lines_[l].size()) continue;
    const size_t at = lines_[l].find(what, from);
    if (at != std::string::npos) {
      line_ = l;
      off_ = at;
      return true;
    }
  }
  return false;
}

}  // namespace dodu::screen
