// The month calendar as a pure model: the day chosen moves by day, week and
// month over the proleptic Gregorian calendar (core::Date), the month names as
// the calendar shows them, the six-week grid of a month and the text of the
// difference between the chosen day and today. No clock: today is given.
#ifndef DODU_SERVICES_CALENDAR_H_
#define DODU_SERVICES_CALENDAR_H_

#include <array>
#include <string>

#include "core/date.h"

namespace dodu::services {

// VE_MES: the days of `month` in `year` (February 29 in Gregorian leap years
// only: 2100 has 28).
int DaysInMonth(int year, int month);

// QUEMES: the month's name padded to 9 characters ("Marco    "), code page
// 850; "" outside 1..12.
std::string MonthName(int month);

enum class CalendarMove {
  kNextDay,        // Right
  kPreviousDay,    // Left
  kNextWeek,       // Down, wheel down
  kPreviousWeek,   // Up, wheel up
  kNextMonth,      // PgDn
  kPreviousMonth,  // PgUp
};

// The chosen day after a move: days and weeks cross month and year ends; a
// month move keeps the day, limited to the new month's length (31/01 PgDn
// 29/02 in 2020, 28/02 in 2100). `day` must be a real date.
core::Date Move(const core::Date& day, CalendarMove move);

// "diferença de " + the days from today to `day` in 5 positions (negative
// before today) + " dia", "s" added unless they are one apart; "" on today
// itself. Code page 850.
std::string DifferenceText(const core::Date& day, const core::Date& today);

// The month of `day` as six weeks from Sunday to Saturday: the day numbers,
// 0 where the cell has no day of the month.
using MonthGrid = std::array<std::array<int, 7>, 6>;
MonthGrid GridOf(int year, int month);

}  // namespace dodu::services

#endif  // DODU_SERVICES_CALENDAR_H_
