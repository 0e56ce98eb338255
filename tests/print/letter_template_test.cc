#include "print/letter_template.h"

#include <gtest/gtest.h>

#include "platform/fault_env.h"
#include "platform/memory_env.h"
#include "platform/testutil.h"

namespace dodu::print {
namespace {

const std::string kHeader5_10 = "\xB2\xB3  5 10 6066 3 2\xB3\xB2";

TEST(LetterTemplateTest, HeaderWrittenForAnotherLayoutAndReadBack) {
  const LetterTemplate t{{5, 10, 60, 66, 3, 2}, "Prezado cliente,\r\nSegue."};
  const std::string bytes = FormatTemplate(t);
  EXPECT_EQ(bytes, kHeader5_10 + "Prezado cliente,\r\nSegue.");
  const LetterTemplate back = ParseTemplate(bytes);
  EXPECT_EQ(back.layout, t.layout);
  EXPECT_EQ(back.text, t.text);
  // The default layout is written without a header.
  EXPECT_EQ(FormatTemplate({LetterLayout{}, "Texto"}), "Texto");
  EXPECT_EQ(ParseTemplate("Texto").layout, LetterLayout{});
}

// A file beginning with the header's mark used to be read at fixed offsets
// whatever followed: a short file or one without digits there gave a layout
// of garbage and lost its first bytes. Only a whole, well-formed header counts.
TEST(LetterTemplateTest, OnlyAWellFormedHeaderIsTaken) {
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"ten bytes", std::string("\xB2\xB3  5 10 60")},
      {"eighteen bytes", kHeader5_10.substr(0, 18)},
      {"letters in a field", "\xB2\xB3  5 1x 6066 3 2\xB3\xB2texto"},
      {"a blank field", "\xB2\xB3  5    6066 3 2\xB3\xB2texto"},
      {"a digit before a blank", "\xB2\xB3 5  10 6066 3 2\xB3\xB2texto"},
      {"no closing mark", "\xB2\xB3  5 10 6066 3 2xxtexto"},
      {"a page shorter than its margins", "\xB2\xB3  5 10 60 4 3 2\xB3\xB2texto"},
      {"a width of 0", "\xB2\xB3  5 10  066 3 2\xB3\xB2texto"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const LetterTemplate t = ParseTemplate(c.bytes);
    EXPECT_EQ(t.layout, LetterLayout{});
    EXPECT_EQ(t.text, c.bytes);
  }
}

TEST(LetterTemplateTest, LayoutChecks) {
  const struct {
    LetterLayout layout;
    bool ok;
  } cases[] = {
      {{0, 0, 136, 66, 0, 0}, true},
      {{5, 10, 60, 66, 3, 2}, true},
      {{999, 999, 999, 99, 49, 49}, true},  // every field full
      {{-1, 0, 80, 66, 0, 0}, false},
      {{0, 0, 0, 66, 0, 0}, false},  // total width not past the margins
      {{0, 0, 80, 5, 3, 2}, false},  // page not past top + bottom
      // Past the header's fields: these corrupted the saved file.
      {{0, 0, 80, 100, 0, 0}, false},
      {{0, 0, 1000, 66, 0, 0}, false},
      {{1000, 0, 80, 66, 0, 0}, false},
      {{0, 1000, 80, 66, 0, 0}, false},
      {{0, 0, 80, 99, 100, 0}, false},
      {{0, 0, 80, 99, 0, 100}, false},
  };
  for (const auto& c : cases) {
    const LetterLayout& l = c.layout;
    SCOPED_TRACE(std::to_string(l.left) + " " + std::to_string(l.right) + " " +
                 std::to_string(l.width) + " " + std::to_string(l.page_length) + " " +
                 std::to_string(l.top) + " " + std::to_string(l.bottom));
    EXPECT_EQ(!LayoutError(l).has_value(), c.ok);
    if (c.ok) {
      EXPECT_EQ(ParseTemplate(FormatTemplate({l, "x"})).layout, l);
    }
  }
}

TEST(LetterTemplateTest, WordWrap) {
  const struct {
    const char* text;
    int width;
    std::vector<std::string> lines;
  } cases[] = {
      {"um dois tres", 7, {"um dois", "tres"}},
      {"um dois tres", 6, {"um", "dois", "tres"}},
      {"abcdefghij xy", 4, {"abcd", "efgh", "ij", "xy"}},  // a long word cut at the width
      {"a\r\n\r\nb\r\n", 10, {"a", "", "b"}},             // empty lines kept, last end no line
      {"x  \r\n", 10, {"x"}},                             // trailing blanks dropped
      {"\tx", 10, {"    x"}},                              // tab to column 4
      {"", 10, {""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(WrapText(c.text, c.width), c.lines);
  }
}

class LetterPrintTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_OK(env_.CreateDir("/w")); }
  std::string Printed(const std::function<void(PrintOutput&)>& report) {
    auto out = PrintOutput::Create(env_, "/w/NAO-DOS.TXT");
    EXPECT_TRUE(out.ok());
    report(**out);
    EXPECT_TRUE((*out)->Close().ok());
    return *platform::ReadWholeFile(env_, "/w/NAO-DOS.TXT");
  }
  platform::MemoryEnv env_;
};

std::string Rows(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "\r\n";
  return s;
}

TEST_F(LetterPrintTest, EachPageStartsAtTheTopMarginAndLeftColumn) {
  std::string text;
  for (int i = 1; i <= 62; ++i) text += "L" + std::to_string(i) + "\r\n";
  const std::string bytes = Printed(
      [&](PrintOutput& o) { PrintTemplate(o, {{5, 10, 60, 66, 3, 2}, text}); });
  // 61 lines on the first page, from row 3, column 5; the 62nd on the next.
  std::string expected = Rows(3) + "     L1";
  for (int i = 2; i <= 61; ++i) expected += "\r\n     L" + std::to_string(i);
  expected += "\x0C\r" + Rows(3) + "     L62";
  EXPECT_EQ(bytes, expected);
}

// With a top margin of 0 and one line a page, the next page began by moving to
// the same row, which wrote nothing: every line landed on one row of one
// sheet. A full body now ejects.
TEST_F(LetterPrintTest, AOneLineBodyWithTopZeroEjects) {
  const std::string bytes =
      Printed([](PrintOutput& o) { PrintTemplate(o, {{0, 0, 10, 2, 0, 1}, "a\r\nb\r\nc"}); });
  EXPECT_EQ(bytes, "a\x0C\rb\x0C\rc");
}

// A second letter printed after another began on the row where the first one
// ended, on the same sheet: each letter starts on a sheet of its own.
TEST_F(LetterPrintTest, ASecondLetterStartsOnANewSheet) {
  const LetterTemplate t{{2, 0, 10, 66, 1, 0}, "Ola"};
  const std::string bytes = Printed([&](PrintOutput& o) {
    PrintTemplate(o, t);
    PrintTemplate(o, t);
  });
  EXPECT_EQ(bytes, "\r\n  Ola\x0C\r\r\n  Ola");
  EXPECT_EQ(Printed([](PrintOutput& o) { PrintTemplate(o, {LetterLayout{}, ""}); }), "");
}

TEST(LetterTemplateTest, FileNames) {
  const struct {
    const char* typed;
    std::optional<std::string> name;
  } cases[] = {
      {"COBRANCA", "cobranca.txt"},
      {" Aviso.TXT ", "aviso.txt"},
      {"nota.doc", "nota.doc"},
      {"", std::nullopt},
      {"../etc", std::nullopt},
      {"a/b", std::nullopt},
      {"a\\b", std::nullopt},
      {"..", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(TemplateFileName(c.typed), c.name);
  }
}

TEST(LetterTemplateTest, SaveReplacesTheFileOrLeavesItWhole) {
  platform::MemoryEnv mem;
  ASSERT_OK(mem.CreateDir("/inst"));
  const LetterTemplate old{{5, 10, 60, 66, 3, 2}, "velho"};
  ASSERT_OK(SaveTemplate(mem, "/inst/carta.txt", old));
  const std::string old_bytes = *platform::ReadWholeFile(mem, "/inst/carta.txt");

  platform::FaultEnv faulty(mem);
  for (platform::FaultEnv::Op op :
       {platform::FaultEnv::Op::kWrite, platform::FaultEnv::Op::kSync,
        platform::FaultEnv::Op::kRename}) {
    SCOPED_TRACE(static_cast<int>(op));
    faulty.FailNth(op, 1);
    EXPECT_FALSE(SaveTemplate(faulty, "/inst/carta.txt", {LetterLayout{}, "novo"}).ok());
    faulty.Clear();
    EXPECT_EQ(*platform::ReadWholeFile(mem, "/inst/carta.txt"), old_bytes);
    EXPECT_EQ(FilesWithExtension(mem, "/inst", "", false),
              std::vector<std::string>{"carta.txt"});  // no temporary file left
  }
  // An upper-case file of the same name is the one replaced.
  ASSERT_OK(SaveTemplate(mem, "/inst/CARTA.TXT", {LetterLayout{}, "novo"}));
  EXPECT_EQ(FilesWithExtension(mem, "/inst", ".txt", true), std::vector<std::string>{"carta"});
  Result<LetterTemplate> loaded = LoadTemplate(mem, "/inst/CARTA.TXT");
  ASSERT_OK(loaded.status());
  EXPECT_EQ(loaded->text, "novo");
}

}  // namespace
}  // namespace dodu::print
