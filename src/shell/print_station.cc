/*
 * Builds the printout settings from the station's print selection, clock and status line, and
 * wires the station's print run. StationPrintoutSettings is not called once at construction. It is
 * handed as a factory to the declaration printout and office-report hooks, so the settings are
 * built whenever those hooks call it. The DARF run and the two month prompts also come from the
 * same station. RegisterStationPrintRun registers the print-run profiles before it registers the
 * run's actions.
 */
#include "shell/internal/print_station.h"

#include <cstdio>

#include "core/codepage.h"
#include "declaration/gains_report.h"
#include "declaration/office_reports.h"
#include "entry/lookup.h"
#include "shell/internal/print_months.h"
#include "store/opener.h"

namespace dodu::shell {
namespace {

constexpr int kStatusTable = 66;

// The description of status `code` in table 66, blank when it is not there.
std::string StatusDescription(Station& st, int code) {
  // `opened` is true only when the status area was closed on entry. In that case the function
  // opens table 66 itself and closes it again at the end, and an area that was already open is
  // left open.
  const bool opened = st.areas.Get(store::kStatusArea) == nullptr;
  // If opening the table fails, the description is blank rather than an error.
  if (opened && !store::ABERTURA(st.ctx, st.areas, kStatusTable).ok()) return "";
  // The lookup may select another work area, so the current one is remembered here and reselected
  // on both paths.
  const store::WorkAreaId selected = st.areas.current();
  std::string description = entry::StatusDescriptions(st.areas)(code);
  if (opened) st.areas.Close(store::kStatusArea);
  st.areas.Select(selected);
  return description;
}

}  // namespace

print::PrintoutSettings StationPrintoutSettings(Station& st) {
  print::PrintoutSettings s;
  const declaration::PrintSelection& sel = st.menu.print;
  s.lines_per_page = sel.nrolinhas;
  // Printing counts as non-DOS both when no printer is named and when the name equals kNaoDos.
  s.nao_dos = sel.nomeimp.empty() || sel.nomeimp == print::kNaoDos;
  const platform::CivilTime now = st.env.clock().Now();
  s.today = declaration::DateOfCivil(now);
  char time[16];
  // Formats the time with two digits per field, e.g. 9:05:03 becomes "09:05:03", which fits the
  // 16-byte buffer with room to spare.
  std::snprintf(time, sizeof time, "%02d:%02d:%02d", now.hour, now.minute, now.second);
  s.time = time;
  // Both callbacks capture the station by reference, so the returned settings must not be used
  // after the station is gone.
  s.status_text = [&st](int code) { return StatusDescription(st, code); };
  s.status_line = [&st](std::string_view text) {
    st.tk.SetStatusLine(core::Cp850(std::string(text)));
    st.tk.Flush();
  };
  declaration::UseGainsReport(s, st, declaration::GainsChoice::kAsk);
  return s;
}

StationPrintRun::StationPrintRun(Station& st, entry::EntryContext& entry,
                                 entry::ProfileRegistry& profiles, print::PrinterSystem& printers)
    : prompts(st, entry, profiles),
      dispatch(st, printers),
      run{.ctx = st.ctx,
          .areas = st.areas,
          .selection = st.menu.print,
          .prompts = prompts,
          .dispatch = dispatch,
          .hooks = {},
          .month_choice = {},
          .last_cpf = st.settings.ult_cpf,
          .answers = {}} {
  // Both hooks receive the same settings factory, so each one builds fresh settings when it runs.
  print::UseDeclarationPrintout(run.hooks, [&st] { return StationPrintoutSettings(st); });
  declaration::UseOfficeReports(run.hooks, st, [&st] { return StationPrintoutSettings(st); });
  run.darf = StationDarfRun(st);
  // These lambdas capture `this`, so `run` refers back into this object; the object must stay at
  // its address for as long as the run is used.
  run.month_choice = [this, &st](int kind, print::RunAnswers& a) {
    return ESCOLHE_COMO(prompts, st.prompts, kind, a);
  };
  run.birth_months = [this, &st](print::RunAnswers& a) {
    return ESCOLHE_MES(prompts, st.prompts, a);
  };
}

void RegisterStationPrintRun(ActionRegistry& registry, SelectionContext& selection,
                             entry::ProfileRegistry& profiles, StationPrintRun& run) {
  // The profiles are registered first, then the actions that use `run.run`.
  RegisterPrintRunProfiles(profiles);
  RegisterPrintRun(registry, selection, run.run);
}

}  // namespace dodu::shell
