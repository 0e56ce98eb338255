// Report 5 of the print run: the DARF screens over the chosen taxpayers.
// The DARFs dispatch their own jobs (a set at a time for one taxpayer, a
// taxpayer at a time on a PDF destination), so they do not go through the
// run's job files: one print::DarfPrintRun owns the terminal's work file.
#include <algorithm>

#include "core/codepage.h"
#include "declaration/carne_leao_pass.h"
#include "print/darf_print_run.h"
#include "print/run_plan.h"
#include "shell/internal/print_run.h"
#include "shell/internal/print_screens.h"
#include "store/work_areas.h"
#include "tax/calendar.h"

namespace dodu::shell {

std::function<Result<DarfRunSetup>()> StationDarfRun(Station& st) {
  return [&st]() -> Result<DarfRunSetup> {
    DarfRunSetup setup;
    setup.tk = &st.tk;
    DarfScreenContext& c = setup.context;
    c.today = st.today;
    c.dates = DarfDatesOf(st.installation);
    c.deadline = tax::DeliveryDeadline();
    // The register is read once for the run and let go again: the DARF
    // screens run for a long while and table 51 is shared.
    const bool was_open = st.areas.Get(store::kSelicArea) != nullptr;
    Result<std::vector<tax::SelicRow>> selic = declaration::ReadSelicRows(st.ctx, st.areas);
    if (!was_open) st.areas.Close(store::kSelicArea);
    DODU_RETURN_IF_ERROR(selic.status());
    c.selic = std::move(selic).value();
    c.save_dates = [&st](const DarfDates& dates) {
      return SaveDarfDates(st.tables, st.installation, dates);
    };
    return setup;
  };
}

Result<print::RunSummary> RunDarfs(PrintRunContext& run,
                                   const std::vector<print::RunTaxpayer>& taxpayers,
                                   const print::RunAnswers& answers) {
  print::RunSummary summary;
  if (taxpayers.empty()) return summary;
  DODU_ASSIGN_OR_RETURN(DarfRunSetup setup, run.darf());
  if (setup.tk == nullptr) return Status::Invalid("DARF run without a screen");

  const declaration::PrintSelection& sel = run.selection;
  print::DarfRunSettings settings;
  settings.paper = static_cast<print::DarfPaper>(std::clamp(sel.quemod, 1, 3));
  settings.vertical_offset = std::clamp(answers.ndesloc, 0, 99);
  settings.options = PrintOptionsOf(sel);
  settings.folders.work = run.ctx.work_folder;
  const int count = static_cast<int>(taxpayers.size());
  PrintJobDispatch& dispatch = run.dispatch;
  std::unique_ptr<print::DarfPrintRun> out = print::DarfPrintRun::Start(
      run.ctx.env,
      [&dispatch](const std::string& job, bool one) { return dispatch.Dispatch(job, one); },
      settings, count);

  setup.context.taxpayers = count;
  setup.context.printer = settings.options.destination;
  const print::Whom whom = print::WhomOf(sel.quecon);
  setup.context.all_registered = whom == print::Whom::kAll || whom == print::Whom::kAllFolders;
  DarfScreenRun screens(*setup.tk, std::move(setup.context));

  auto load = run.hooks.load;
  if (!load) {
    load = [&run](const print::RunTaxpayer& t, std::optional<print::TableRange> range) {
      return declaration::LoadForPrinting(run.ctx, run.areas, t, range);
    };
  }
  auto abandon = run.hooks.abandon;
  if (!abandon) abandon = [&run] { return run.prompts.Abandon(); };

  for (size_t i = 0; i < taxpayers.size(); ++i) {
    const print::RunTaxpayer& t = taxpayers[i];
    if (screens.finished()) break;  // the first taxpayer's menu chose nothing
    if (i > 0 && abandon()) {
      summary.abandoned = true;
      break;
    }
    Result<print::DeclarationData> data = load(t, print::LoadRangeFor(print::report::kDarf));
    if (!data.ok() && data.status().IsCancelled()) {
      summary.abandoned = true;
      break;
    }
    if (!data.ok()) {
      summary.skipped.push_back({t, core::Cp850(data.status().ToString())});
      continue;
    }
    const int before = screens.slips();
    Status st = screens.Taxpayer(*out, *data);
    if (st.code() == StatusCode::kIoError) return st;
    if (!st.ok()) {
      summary.skipped.push_back({t, core::Cp850(st.ToString())});
      continue;
    }
    if (screens.slips() > before) summary.printed.push_back(t.cpf);
  }
  DODU_RETURN_IF_ERROR(out->Finish("NAO-DOS"));
  return summary;
}

}  // namespace dodu::shell
