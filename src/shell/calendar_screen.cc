/*
 * Shows a month calendar in a framed dialog, where the operator moves a chosen day with the keys
 * until Enter, Esc, space or a menu choice ends it. DrawCalendar repaints the heading, the day's
 * distance from today, the working date and a six-week grid of days. FOLHINHA loops on keys,
 * stepping the chosen day through services::Move, and repaints after every key unless the key
 * changed nothing on screen. It returns the chosen day, which also becomes the working day on
 * leaving, and whether Enter asked for the events.
 */
#include "shell/internal/calendar_screen.h"

#include <cstdio>
#include <string>

#include "core/codepage.h"
#include "screen/colour.h"
#include "screen/dialog.h"
#include "services/calendar.h"

namespace dodu::shell {
namespace {

using core::Cp850;
using screen::Attr;
using screen::Key;
using screen::KeyType;
using services::CalendarMove;

// The dialog's frame. The day grid starts two columns in and eight rows below its top, and each
// weekday takes seven columns.
constexpr int kTop = 4, kLeft = 16, kBottom = 21, kRight = 65;
constexpr int kDaysLeft = kLeft + 2;
constexpr int kDaysTop = kTop + 8;

// Pads to two columns, so 7 becomes " 7" and every day lines up under its weekday heading.
std::string DayNumber(int n) {
  char s[8];
  std::snprintf(s, sizeof s, "%2d", n);
  return s;
}

}  // namespace

void DrawCalendar(screen::Toolkit& tk, const core::Date& chosen, const core::Date& working,
                  const core::Date& today) {
  const screen::ColourSettings& c = tk.colours();
  const Attr text = static_cast<Attr>(c.COR_TEL1);
  const Attr marked = screen::ColourOr(c.COR_2_CLI, 0x1F);
  const Attr sunday = screen::ColourOr(c.CORATEN, 0x74);
  tk.Fill(kTop + 1, kLeft + 1, kBottom - 1, kRight - 1, ' ', text);
  char year[8];
  std::snprintf(year, sizeof year, "%4d", chosen.year());
  tk.Write(kTop + 2, kLeft + 4,
           DayNumber(chosen.day()) + " de " + services::MonthName(chosen.month()) + " de " + year,
           text);
  tk.Write(kTop + 3, kLeft + 4, services::DifferenceText(chosen, today), text);
  tk.Write(kTop + 5, kLeft + 4, "Data de Hoje " + working.ToDmy(), text);
  tk.Write(kDaysTop - 1, kDaysLeft, Cp850("Dom.   Seg.   Ter.   Qua.   Qui.   Sex.   Sab."), text);
  const services::MonthGrid grid = services::GridOf(chosen.year(), chosen.month());
  // Six rows of seven cells cover any month. A zero cell lies outside the month and stays blank.
  for (int week = 0; week < 6; ++week) {
    for (int wd = 0; wd < 7; ++wd) {
      const int day = grid[week][wd];
      if (day == 0) continue;
      // The chosen day's colour wins over Sunday's; column 0 is Sunday, under the heading Dom.
      const Attr a = day == chosen.day() ? marked : (wd == 0 ? sunday : text);
      tk.Write(kDaysTop + week, kDaysLeft + wd * 7 + 1, DayNumber(day), a);
    }
  }
  tk.Flush();
}

CalendarRun FOLHINHA(screen::Toolkit& tk, const core::Date& chosen, const core::Date& working,
                     const core::Date& today,
                     const std::function<void(int year, int month)>& birthdays) {
  CalendarRun run{chosen, working, false};
  screen::ScopedDialog dialog(tk, kTop, kLeft, kBottom, kRight, Cp850("Calendário"));
  tk.LSBDRAW({screen::Toolkit::PartSpec(Cp850(kCalendarStatus))});
  bool draw = true;
  while (true) {
    if (draw) DrawCalendar(tk, run.chosen, run.working, today);
    draw = true;
    const Key k = tk.WaitKey();
    std::optional<CalendarMove> move;
    switch (k.type) {
      case KeyType::kRight: move = CalendarMove::kNextDay; break;
      case KeyType::kLeft: move = CalendarMove::kPreviousDay; break;
      case KeyType::kDown: move = CalendarMove::kNextWeek; break;
      case KeyType::kUp: move = CalendarMove::kPreviousWeek; break;
      case KeyType::kPgDn: move = CalendarMove::kNextMonth; break;
      case KeyType::kPgUp: move = CalendarMove::kPreviousMonth; break;
      // Home jumps back to today and repaints, skipping the move step below.
      case KeyType::kHome: run.chosen = today; continue;
      // End makes the chosen day the working day without leaving; the screen is not repainted, so
      // the working date shown stays the old one until the next paint.
      case KeyType::kEnd:
        run.working = run.chosen;
        draw = false;
        continue;
      case KeyType::kF:
        // F2 hands the chosen year and month to the birthdays callback when one is given; every
        // function key then repaints.
        if (k.code == 2 && birthdays) birthdays(run.chosen.year(), run.chosen.month());
        continue;
      case KeyType::kEnter:
        run.to_events = true;
        break;
      case KeyType::kEsc:
        break;
      case KeyType::kMenu:
        // A menu choice made meanwhile: the calendar gives way to it.
        break;
      default:
        // Space ends the calendar like Esc; any other key is ignored without a repaint.
        if (k == Key::Char(' ')) break;
        draw = false;
        continue;
    }
    // A move key steps the chosen day and loops; every other path that reaches here ends the loop.
    if (move) {
      run.chosen = services::Move(run.chosen, *move);
      continue;
    }
    break;
  }
  // On leaving, the chosen day is the day worked on.
  run.working = run.chosen;
  return run;
}

}  // namespace dodu::shell
