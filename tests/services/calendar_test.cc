// The month calendar's pure model: moves across month and year ends, the
// Gregorian February, the month grid and the difference-in-days text.
#include "services/calendar.h"

#include <gtest/gtest.h>

#include "core/codepage.h"

namespace dodu::services {
namespace {

// Takes the day, month and year in the order the cases read them and passes them on as year,
// month, day; the result is dereferenced, so every case must name a real date.
core::Date Day(int d, int m, int y) { return *core::Date::FromYmd(y, m, d); }

// One expected move: the date it starts from, the move, and the date it must land on.
struct MoveCase {
  core::Date from;
  CalendarMove move;
  core::Date to;
};

TEST(CalendarTest, MovesCrossMonthAndYearEnds) {
  // A month move keeps the day when it can and otherwise takes the last day of the new month, so
  // 31 January 2020 becomes 29 February.
  const MoveCase cases[] = {
      {Day(28, 6, 2020), CalendarMove::kNextWeek, Day(5, 7, 2020)},
      {Day(3, 7, 2020), CalendarMove::kPreviousWeek, Day(26, 6, 2020)},
      {Day(31, 1, 2020), CalendarMove::kNextMonth, Day(29, 2, 2020)},
      // 2100 is divisible by 4 and still not a leap year.
      {Day(31, 1, 2100), CalendarMove::kNextMonth, Day(28, 2, 2100)},
      {Day(31, 3, 2000), CalendarMove::kPreviousMonth, Day(29, 2, 2000)},
      {Day(31, 12, 2020), CalendarMove::kNextDay, Day(1, 1, 2021)},
      {Day(1, 1, 2021), CalendarMove::kPreviousDay, Day(31, 12, 2020)},
      {Day(15, 12, 2020), CalendarMove::kNextMonth, Day(15, 1, 2021)},
      {Day(15, 1, 2021), CalendarMove::kPreviousMonth, Day(15, 12, 2020)},
      {Day(28, 12, 2020), CalendarMove::kNextWeek, Day(4, 1, 2021)},
  };
  for (const MoveCase& c : cases) {
    // The move is cast to int so a failure message can print it.
    EXPECT_EQ(Move(c.from, c.move), c.to) << c.from << " move " << static_cast<int>(c.move);
  }
}

// A year divisible by 4 is a leap year, but a century is one only when divisible by 400: 2100 is
// not, 2000 is.
TEST(CalendarTest, DaysOfFebruaryFollowTheGregorianRule) {
  EXPECT_EQ(DaysInMonth(2020, 2), 29);
  EXPECT_EQ(DaysInMonth(2021, 2), 28);
  EXPECT_EQ(DaysInMonth(2100, 2), 28);
  EXPECT_EQ(DaysInMonth(2000, 2), 29);
  EXPECT_EQ(DaysInMonth(2020, 4), 30);
  EXPECT_EQ(DaysInMonth(2020, 12), 31);
}

// Each name is padded with blanks to nine characters, the length of "Fevereiro", and a month out
// of range gives an empty string.
TEST(CalendarTest, MonthNamesArePaddedToNine) {
  EXPECT_EQ(MonthName(1), "Janeiro  ");
  EXPECT_EQ(MonthName(2), "Fevereiro");
  EXPECT_EQ(MonthName(3), "Marco    ");
  EXPECT_EQ(MonthName(12), "Dezembro ");
  EXPECT_EQ(MonthName(13), "");
}

// The text comes in CP850, so it is converted before being compared. The count fills six
// characters after "de", and 30 June 2020 to 30 June 2021 is 365 days.
TEST(CalendarTest, DifferenceInDays) {
  const core::Date today = Day(30, 6, 2020);
  EXPECT_EQ(DifferenceText(today, today), "");
  EXPECT_EQ(core::Cp850ToUtf8(DifferenceText(Day(1, 7, 2020), today)), "diferença de     1 dia");
  EXPECT_EQ(core::Cp850ToUtf8(DifferenceText(Day(29, 6, 2020), today)), "diferença de    -1 dia");
  EXPECT_EQ(core::Cp850ToUtf8(DifferenceText(Day(2, 7, 2020), today)), "diferença de     2 dias");
  EXPECT_EQ(core::Cp850ToUtf8(DifferenceText(Day(30, 6, 2021), today)), "diferença de   365 dias");
}

// Rows are weeks and columns start on Sunday, with 0 in cells that hold no day: 1 June 2020, a
// Monday, goes in column 1, and 31 August, a Monday, goes in row 5, column 1.
TEST(CalendarTest, TheGridPlacesTheFirstDayUnderItsWeekday) {
  // June 2020 starts on a Monday and fills five weeks.
  const MonthGrid june = GridOf(2020, 6);
  EXPECT_EQ(june[0], (std::array<int, 7>{0, 1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(june[4], (std::array<int, 7>{28, 29, 30, 0, 0, 0, 0}));
  EXPECT_EQ(june[5], (std::array<int, 7>{}));
  // August 2020 starts on a Saturday and reaches the sixth week.
  const MonthGrid august = GridOf(2020, 8);
  EXPECT_EQ(august[0][6], 1);
  EXPECT_EQ(august[5][1], 31);
}

}  // namespace
}  // namespace dodu::services
