// The operator's agenda below the screens: the events of table 72 (AGENDA:
// NOMEAG operator, HORAG "hhmm", ANOTAG note, DATAG day, AVISAG alarm wanted),
// when a pending alarm is due, the deletion of an operator's past events and
// the taxpayers' birthdays of a month entered as events.
//
// Operators are compared without their trailing blanks. Table 72 is opened in
// its work area through the opener when it is not open, and closed again
// afterwards; an area the caller holds open stays open and keeps its order.
#ifndef DODU_SERVICES_AGENDA_H_
#define DODU_SERVICES_AGENDA_H_

#include <optional>
#include <string>
#include <string_view>

#include "core/date.h"
#include "platform/env.h"
#include "platform/status.h"
#include "store/opener_context.h"
#include "store/workarea.h"

namespace dodu::services {

// HORAG as hours x 100 + minutes: four digits of a real time of day ("0930"
// 930); nullopt for anything else ("2570", "09 3", blanks).
std::optional<int> AlarmTime(std::string_view horag);

// Whether a pending alarm of `horag`, in the list built on `list_day`, is due
// at `now`: on that day once its minute has come (at or before now, so a
// station busy through the minute still shows it), on any later day at once.
// A HORAG that is no time is never due.
bool AlarmDue(std::string_view horag, const core::Date& list_day, const platform::CivilTime& now);

// Deletes, under a table lock (5 seconds; refused: its status, nothing
// deleted), every event of `operator_name` dated before `before`; events
// without a date are kept. Answers how many were deleted.
Result<int> DeletePastEvents(store::OpenerContext& ctx, store::WorkAreas& areas,
                             std::string_view operator_name, const core::Date& before);

// The texts after a deletion (code page 850): "Sem compromissos anteriores a
// essa data" for none, else "Excluido" + "S" + " " + count in 3 + " compromisso"
// + "S", the two "S" only for more than one.
std::string DeletedText(int count);

// The day of `birth`'s birthday in `year`: 29 February is 28 February in a
// year without it.
core::Date BirthdayIn(const core::Date& birth, int year);

struct BirthdayRun {
  int entered = 0;              // events appended
  int refused = 0;              // appends refused (the lock not had in 5 seconds)
  int folders_read = 0;         // registers walked
  int folders_passed_over = 0;  // registers held by another station, or unreadable
};

// NIVER_MES: for every existing folder of the folder list (table 50), every
// live register record born in `month` gives an event on that day of `month`
// in `year`: time "0000", note "Aniversario de " + name, `operator_name`, no
// alarm, appended under a 5-second lock (refused: passed over). A register
// another station holds exclusively is passed over. The station's register
// (area 9) is not touched. Errors: the agenda table's.
Result<BirthdayRun> EnterBirthdays(store::OpenerContext& ctx, store::WorkAreas& areas,
                                   std::string_view operator_name, int year, int month);

// The count box's text (code page 850): count in 3 + " contribuinte" + " faz"
// (one) or "s fazem" + " aniversário nesse mês"; none: "Nenhum contribuinte faz
// aniversário nesse mês".
std::string BirthdayCountText(int count);

}  // namespace dodu::services

#endif  // DODU_SERVICES_AGENDA_H_
