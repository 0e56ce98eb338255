// The text of a multi-line editor with word wrap: lines of text (what CR LF
// separates in the file) shown as rows cut at the text width (the same cuts
// printing makes, core/word_wrap.h), a cursor on a line and an offset in it,
// insert or overwrite mode, and a changed flag. Pure: no screen here; the
// letter editor draws the rows and maps the keys to these operations.
#ifndef DODU_SCREEN_TEXT_AREA_H_
#define DODU_SCREEN_TEXT_AREA_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace dodu::screen {

class TextArea {
 public:
  // One row of the display: the part [start, end) of line `line`.
  struct Row {
    size_t line = 0, start = 0, end = 0;
  };

  // `text` in code page 850, lines separated by CR LF (or LF); tabs become
  // blanks up to the next multiple of the tab size. The cursor goes to the
  // start; the text counts as unchanged.
  explicit TextArea(std::string_view text = {}, int width = 80);

  void set_width(int width);
  int width() const { return width_; }
  // The text with CR LF between the lines.
  std::string Text() const;
  bool changed() const { return changed_; }
  void set_changed(bool c) { changed_ = c; }
  bool insert_mode() const { return insert_; }
  void ToggleInsert() { insert_ = !insert_; }

  const std::vector<std::string>& lines() const { return lines_; }
  // Every row of the display, in order.
  std::vector<Row> Rows() const;
  // The row the cursor is on (an index into Rows()) and its column in it.
  size_t CursorRow() const;
  size_t CursorColumn() const;
  size_t line() const { return line_; }
  size_t offset() const { return off_; }

  // ---- editing: each sets the changed flag ----
  // Types `c` at the cursor: inserted, or over the character there in
  // overwrite mode (appended at the end of a line).
  void Type(char c);
  // Inserts `text` (no line ends) at the cursor, whatever the mode.
  void InsertText(std::string_view text);
  void Enter();       // splits the line at the cursor; the cursor to the new line's start
  void Backspace();   // the character left of the cursor, or joins with the line above
  void Delete();      // the character at the cursor, or joins the line below
  void Tab();         // blanks up to the next multiple of the tab size on the row
  void DeleteRow();   // Ctrl Y: the text of the cursor's row (an emptied line goes)
  void DeleteWord();  // Ctrl T: from the cursor to the next word's start

  // ---- moving ----
  void Left();
  void Right();
  void Up();
  void Down();
  void WordLeft();
  void WordRight();
  void RowStart();
  void RowEnd();
  // To row `row` of Rows() (clamped), at `column` (clamped to the row).
  void MoveToRow(size_t row, size_t column);
  void Top();     // the first line's start
  void Bottom();  // the last line's end

  // Case-sensitive search of `what` from the cursor (`skip_one`: from one
  // character after it) to the end, within lines. True and the cursor at the
  // text found; false and the cursor where it was.
  bool Find(std::string_view what, bool skip_one);

  static constexpr int kTabSize = 4;

 private:
  std::vector<size_t> Starts(size_t line) const;
  void Edited() { changed_ = true; }

  std::vector<std::string> lines_;
  int width_ = 80;
  size_t line_ = 0, off_ = 0;
  bool insert_ = true;
  bool changed_ = false;
};

}  // namespace dodu::screen

#endif  // DODU_SCREEN_TEXT_AREA_H_
