/*
 * Checks TextArea: the text reads back unchanged with CRLF line ends, long lines are cut into rows
 * at a given width, and single edits are applied from a fixed cursor. Also covered are cursor
 * moves across lines, rows and words, and Find with and without skipping the current match.
 */
#include "screen/text_area.h"

#include <gtest/gtest.h>

#include <functional>

namespace dodu::screen {
namespace {

TEST(TextAreaTest, KeepsTheFileTextWhole) {
  for (const char* text : {"", "um\r\ndois", "um\r\n\r\ndois\r\n", "tres"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(TextArea(text).Text(), text);
  }
  // The tab becomes blanks up to column 4, and the bare newline is written back as CRLF.
  EXPECT_EQ(TextArea("a\tb\nc").Text(), "a   b\r\nc");
}

TEST(TextAreaTest, RowsAreThePrintedCuts) {
  // At width 7 the first line is cut after "um dois ", keeping its trailing blank, and the second
  // file line starts the third row.
  const TextArea t("um dois tres\r\nquatro", 7);
  const std::vector<TextArea::Row> rows = t.Rows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(t.lines()[0].substr(rows[0].start, rows[0].end - rows[0].start), "um dois ");
  EXPECT_EQ(t.lines()[0].substr(rows[1].start), "tres");
  EXPECT_EQ(rows[2].line, 1u);
}

// Each edit from "abc def" (width 80) with the cursor after "abc".
TEST(TextAreaTest, Edits) {
  const struct {
    const char* what;
    std::function<void(TextArea&)> edit;
    const char* text;
    size_t line, offset;
  } cases[] = {
      {"type inserts", [](TextArea& t) { t.Type('X'); }, "abcX def", 0, 4},
      {"overwrite replaces", [](TextArea& t) { t.ToggleInsert(); t.Type('X'); }, "abcXdef", 0, 4},
      {"enter splits", [](TextArea& t) { t.Enter(); }, "abc\r\n def", 1, 0},
      {"backspace", [](TextArea& t) { t.Backspace(); }, "ab def", 0, 2},
      {"delete", [](TextArea& t) { t.Delete(); }, "abcdef", 0, 3},
      {"tab to column 4", [](TextArea& t) { t.Tab(); }, "abc  def", 0, 4},
      {"ctrl t", [](TextArea& t) { t.Right(); t.DeleteWord(); }, "abc ", 0, 4},
      {"ctrl y", [](TextArea& t) { t.DeleteRow(); }, "", 0, 0},
      {"field", [](TextArea& t) { t.InsertText(" \xAENome\xAF "); }, "abc \xAENome\xAF  def", 0, 11},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TextArea t("abc def");
    // Three Rights leave the cursor at offset 3, just before the blank. For example, the field
    // case inserts eight bytes there, so the cursor ends at 3 + 8 = 11.
    for (int i = 0; i < 3; ++i) t.Right();
    c.edit(t);
    EXPECT_EQ(t.Text(), c.text);
    EXPECT_EQ(t.line(), c.line);
    EXPECT_EQ(t.offset(), c.offset);
    EXPECT_TRUE(t.changed());
  }
}

TEST(TextAreaTest, JoinsLinesAndMovesByRowsAndWords) {
  TextArea t("um dois\r\ntres", 80);
  t.Down();
  t.Backspace();  // at a line's start: joins it to the one above
  EXPECT_EQ(t.Text(), "um doistres");
  // After the join the cursor stays where the lines met: offset 7, the length of "um dois".
  EXPECT_EQ(t.offset(), 7u);

  TextArea w("aaaa bbbb cccc", 5);  // rows "aaaa ", "bbbb ", "cccc"
  w.Down();
  EXPECT_EQ(w.offset(), 5u);
  // RowEnd stops at 9, the row's last blank, because offset 10 already begins the next row.
  w.RowEnd();
  EXPECT_EQ(w.offset(), 9u);  // stays on its row
  w.Down();
  EXPECT_EQ(w.offset(), 14u);
  w.WordLeft();
  EXPECT_EQ(w.offset(), 10u);
  w.WordLeft();
  EXPECT_EQ(w.offset(), 5u);
  w.WordRight();
  EXPECT_EQ(w.offset(), 10u);
  EXPECT_FALSE(w.changed());
}

TEST(TextAreaTest, FindIsCaseSensitiveAndRepeats) {
  TextArea t("Nome nome\r\nnome");
  // With false, a match at the cursor counts. "Nome" at 0 differs in case, so the first match is
  // at 5.
  EXPECT_TRUE(t.Find("nome", false));
  EXPECT_EQ(t.offset(), 5u);
  EXPECT_TRUE(t.Find("nome", false));  // found where it stands
  EXPECT_EQ(t.offset(), 5u);
  EXPECT_TRUE(t.Find("nome", true));  // the next one
  EXPECT_EQ(t.line(), 1u);
  EXPECT_FALSE(t.Find("nome", true));
  EXPECT_EQ(t.line(), 1u);  // not found: the cursor stays
  EXPECT_FALSE(t.Find("NOME", false));
}

}  // namespace
}  // namespace dodu::screen
