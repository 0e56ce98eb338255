/*
 * Implements the calendar model on top of core::Date and core::YearMonth. Move turns a key into a
 * new chosen day, GridOf places a month's day numbers into a six-by-seven array, and
 * DifferenceText formats the signed day count between the chosen day and the given today.
 */
#include "services/calendar.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "core/codepage.h"

namespace dodu::services {

int DaysInMonth(int year, int month) { return core::Date::DaysInMonth(year, month); }

std::string MonthName(int month) {
  static const char* const kNames[] = {"Janeiro  ", "Fevereiro", "Marco    ", "Abril    ",
                                       "Maio     ", "Junho    ", "Julho    ", "Agosto   ",
                                       "Setembro ", "Outubro  ", "Novembro ", "Dezembro "};
  if (month < 1 || month > 12) return "";
  return kNames[month - 1];
}

core::Date Move(const core::Date& day, CalendarMove move) {
  switch (move) {
    case CalendarMove::kNextDay:
      return day.AddDays(1);
    case CalendarMove::kPreviousDay:
      return day.AddDays(-1);
    case CalendarMove::kNextWeek:
      return day.AddDays(7);
    case CalendarMove::kPreviousWeek:
      return day.AddDays(-7);
    case CalendarMove::kNextMonth:
    case CalendarMove::kPreviousMonth: {
      const core::YearMonth ym =
          core::YearMonth::Of(day).AddMonths(move == CalendarMove::kNextMonth ? 1 : -1);
      // The day is clamped to the target month's length, so 31 January 2021 moved one month on
      // becomes 28 February. The clamped triple is then a real date, which is why FromYmd's result
      // is dereferenced without a check.
      const int d = std::min(day.day(), ym.Days());
      return *core::Date::FromYmd(ym.year(), ym.month(), d);
    }
  }
  return day;
}

std::string DifferenceText(const core::Date& day, const core::Date& today) {
  const int64_t n = day.DaysSince(today);
  if (n == 0) return "";
  char count[32];
  // %5lld pads the count to five positions with the sign inside them, so -3 becomes "   -3" and 12
  // becomes "   12".
  std::snprintf(count, sizeof count, "%5lld", static_cast<long long>(n));
  return core::Cp850("diferença de ") + count + " dia" + (std::llabs(n) == 1 ? "" : "s");
}

MonthGrid GridOf(int year, int month) {
  MonthGrid grid{};
  const core::Date first = *core::Date::FromYmd(year, month, 1);
  // The grid's columns start at Sunday, so the first day's weekday is its cell. The cells then run
  // on: a 31-day month starting in cell 6 ends in cell 36, row 5, the sixth week.
  int cell = first.Weekday();
  for (int d = 1; d <= DaysInMonth(year, month); ++d, ++cell) grid[cell / 7][cell % 7] = d;
  return grid;
}

}  // namespace dodu::services
