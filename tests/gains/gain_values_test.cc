// The readings of a row's values (gains/gain_values.h) for rows built by hand
// or kept with another type than the table's: the hand-over's rows and the
// print run's variables may hold a number as text.
#include "gains/gain_values.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace dodu::gains {
namespace {

using core::Value;

// The size is passed so embedded NULs stay in the string; a plain const char* constructor would
// stop at the first NUL.
std::optional<Value> TextValue(const char* text, size_t size) {
  return Value(std::string(text, size));
}

// Each row gives the text, number, date and flag readings of one value. Trailing blanks and NULs
// are cut off, but leading blanks are kept. Text that does not parse as a number reads as 0. The
// flag is the first character of the text, or a blank when the text is empty.
TEST(GainValueReadingTest, TextsNumbersDatesAndFlags) {
  struct Case {
    const char* what;
    std::optional<Value> value;
    std::string text;
    std::string number;
    std::string date;  // Dtos, "" for the blank date
    // Expected flag: the first character of the trimmed text, or ' ' when that text is empty.
    char flag;
  };
  // Parsed once so the "number" row holds a real Decimal; ToString then drops the trailing zero
  // and gives "12.5".
  const Decimal twelve_fifty = *Decimal::Parse("12.50");
  const std::vector<Case> cases = {
      {"absent", std::nullopt, "", "0", "", ' '},
      {"blank padded text", Value(std::string("S  ")), "S", "0", "", 'S'},
      {"NUL padded text", TextValue("S\0\0", 3), "S", "0", "", 'S'},
      {"leading blank kept", Value(std::string(" S ")), " S", "0", "", 'S'},
      {"NULs only", TextValue("\0\0\0", 3), "", "0", "", ' '},
      {"number as padded text", TextValue(" 12.50\0", 7), " 12.50", "12.5", "", '1'},
      {"not a number", Value(std::string("12a")), "12a", "0", "", '1'},
      {"date as text", Value(std::string("20190615  ")), "20190615", "20190615", "20190615", '2'},
      {"blank date text", Value(std::string("        ")), "", "0", "", ' '},
      {"number", Value(twelve_fifty), "12.5", "12.5", "", '1'},
      {"date", Value(*core::Date::FromYmd(2019, 6, 15)), "20190615", "0", "20190615", '2'},
      {"blank date", Value(core::Date()), "", "0", "", ' '},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(TextOfValue(c.value), c.text);
    EXPECT_EQ(NumberOfValue(c.value).ToString(), c.number);
    const core::Date d = DateOfValue(c.value);
    // A blank date is compared as "" so the table does not depend on what Dtos returns for it.
    EXPECT_EQ(d.IsBlank() ? "" : d.Dtos(), c.date);
    EXPECT_EQ(FlagOfValue(c.value), c.flag);
  }
}

// Ties at .5 go away from zero on both signs (2.5 to 3, -2.5 to -3), and empty text reads as 0.
TEST(GainValueReadingTest, WholeNumbersRoundHalfAwayFromZero) {
  const struct {
    const char* number;
    int whole;
  } cases[] = {{"2", 2}, {"2.4", 2}, {"2.5", 3}, {"-2.5", -3}, {"", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    EXPECT_EQ(WholeOfValue(Value(std::string(c.number))), c.whole);
  }
}

}  // namespace
}  // namespace dodu::gains
