// FOLHINHA: the month calendar of the agenda. The chosen day moves with the
// keys below over services/calendar.h; the dialog shows the day and its month,
// the difference from today, the working date and the month's grid.
//
//   Right, Left      next or previous day
//   Down, Up         seven days later or earlier
//   PgDn, PgUp       next or previous month (the day limited to its length)
//   Home             today (the clock's)
//   End              the chosen day becomes the working date (no redraw)
//   F2               the birthdays of the month shown (the caller's)
//   Enter            leave, to the chosen day's events
//   Esc, space       leave
#ifndef DODU_SHELL_INTERNAL_CALENDAR_SCREEN_H_
#define DODU_SHELL_INTERNAL_CALENDAR_SCREEN_H_

#include <functional>

#include "core/date.h"
#include "screen/toolkit.h"

namespace dodu::shell {

inline constexpr char kCalendarStatus[] =
    "Setas de direção muda o dia - PgUp/PgDn muda mês HOME=hoje END=atualiza data ESC=Sai";

struct CalendarRun {
  core::Date chosen;     // DATCALEN: where the calendar was left
  core::Date working;    // HOJE: the chosen day as the calendar was left
  bool to_events = false;  // left with Enter
};

// Runs the calendar from `chosen` (a real date) with `working` (HOJE) shown;
// `today` is the clock's date. `birthdays` runs on F2 with the month shown.
CalendarRun FOLHINHA(screen::Toolkit& tk, const core::Date& chosen, const core::Date& working,
                     const core::Date& today,
                     const std::function<void(int year, int month)>& birthdays);

// Draws the calendar's contents for `chosen` inside the dialog (rows 4..21,
// columns 16..65): for tests and for FOLHINHA.
void DrawCalendar(screen::Toolkit& tk, const core::Date& chosen, const core::Date& working,
                  const core::Date& today);

}  // namespace dodu::shell

#endif  // DODU_SHELL_INTERNAL_CALENDAR_SCREEN_H_
