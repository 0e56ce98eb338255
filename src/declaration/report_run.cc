/*
 * Runs the declaration print run with no operator and builds the page routine a station uses for
 * it. RunReportFor looks up the named CPFs, supplies a default loader when the caller gave none,
 * and fills the run request from the BatchReport. It then runs print::RunTaxpayers into a plain
 * output and adds a skipped entry for each CPF the lookup did not return. StationPrintoutHooks
 * takes one settings snapshot when it is called and installs the declaration printout and office
 * report hooks with copies of it.
 */
#include "declaration/report_run.h"

#include <algorithm>

#include "core/codepage.h"
#include "declaration/gains_report.h"
#include "declaration/internal/values.h"
#include "declaration/office_reports.h"
#include "declaration/print_input.h"
#include "declaration/station.h"
#include "declaration/status_texts.h"
#include "print/print_output.h"
#include "print/run_folha.h"
#include "print/run_output.h"
#include "print/run_plan.h"
#include "store/opener_context.h"
#include "store/workarea.h"

namespace dodu::declaration {
namespace {

using internal::TrimBlanks;

// Pads to two digits, so 7 gives "07" and 12 gives "12".
std::string TwoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

}  // namespace

// Only the keys "gains", "notes" and "rural" are translated, so an unknown key such as "assets"
// comes back unchanged.
std::string OmittedPartName(const std::string& part) {
  if (part == "gains") return "ganhos de capital";
  if (part == "notes") return "anotações";
  if (part == "rural") return "atividade rural";
  return part;
}

Result<print::RunSummary> RunReportFor(store::OpenerContext& ctx, store::WorkAreas& areas,
                                       const BatchReport& report, const print::RunHooks& hooks,
                                       print::PrintOutput& out) {
  DODU_ASSIGN_OR_RETURN(std::vector<print::RunTaxpayer> found,
                        TaxpayersByCpf(ctx, areas, report.cpfs));
  print::RunHooks h = hooks;
  PrintLoadOptions load;
  load.wait_limit_ms = report.wait_limit_ms;
  // A load hook given by the caller wins. The default lambda holds ctx and areas by reference, so
  // both must outlive the run; the load options are copied in.
  if (!h.load) {
    h.load = [&ctx, &areas, load](const print::RunTaxpayer& t,
                                  std::optional<print::TableRange> range) {
      return LoadForPrinting(ctx, areas, t, range, load);
    };
  }
  print::RunRequest req;
  req.queimp = report.queimp;
  req.quemod = report.quemod;
  req.quepag = report.quepag;
  req.copies = report.copies;
  // Exactly one CPF gives kOne; any other count, zero included, gives kAll.
  req.whom = report.cpfs.size() == 1 ? print::Whom::kOne : print::Whom::kAll;
  print::RunAnswers answers;
  answers.separators = print::SeparatorsFor(report.destination);
  answers.nomcart = report.letter;
  print::PlainRunOutput output(out);
  DODU_ASSIGN_OR_RETURN(print::RunSummary summary,
                        print::RunTaxpayers(output, req, answers, h, found));
  // Runs after the print run, so these entries follow the run's own skipped ones. Blanks are
  // trimmed on both sides, so "123 " matches "123". A repeated unmatched CPF is reported once per
  // occurrence, with empty name fields.
  for (const std::string& cpf : report.cpfs) {
    bool listed = false;
    for (const print::RunTaxpayer& t : found) {
      listed = listed || TrimBlanks(t.cpf) == TrimBlanks(cpf);
    }
    if (!listed) {
      summary.skipped.push_back({{cpf, "", ""}, core::Cp850("CPF não cadastrado")});
    }
  }
  return summary;
}

print::RunHooks StationPrintoutHooks(StationContext& st, int lines_per_page) {
  print::PrintoutSettings settings;
  settings.lines_per_page = lines_per_page;
  settings.nao_dos = false;
  // The settings are captured by value below, so the date and time are those of this call, not of
  // when a page prints.
  const platform::CivilTime now = st.env.clock().Now();
  settings.today = DateOfCivil(now);
  // For example, 9:05:03 becomes "09:05:03".
  settings.time = TwoDigits(now.hour) + ":" + TwoDigits(now.minute) + ":" + TwoDigits(now.second);
  settings.status_text = StatusDescriptions(st.areas);
  UseGainsReport(settings, st, GainsChoice::kEvery);
  print::RunHooks hooks;
  print::UseDeclarationPrintout(hooks, [settings] { return settings; });
  UseOfficeReports(hooks, st, [settings] { return settings; });
  return hooks;
}

}  // namespace dodu::declaration
