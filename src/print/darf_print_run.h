// The DARFs of a print run (report kind 5) and of one taxpayer: where the
// slips of each taxpayer go and when they are dispatched (FAZ_A_IMPRESSAO).
//
//   one taxpayer             each set is dispatched as its own job, named by
//                            FazONome, and the work file is emptied for the next
//   several, a PDF printer   the same for every taxpayer: one PDF per taxpayer
//   several, other printers  all slips stay in the one work file, dispatched
//                            once by Finish at the end of the run
//
// In a run over several taxpayers a declaration paid by automatic debit gets
// no slip of the quotas the debit pays (SkippedByAutomaticDebit); its other
// DARFs are printed.
//
// The work file is created (emptied) when a set is about to be written, not
// when the run starts nor after a dispatch: a run that writes nothing leaves
// the last job in place for its reprint, and so does the end of a run.
#ifndef DODU_PRINT_DARF_PRINT_RUN_H_
#define DODU_PRINT_DARF_PRINT_RUN_H_

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "darf/darf.h"
#include "platform/env.h"
#include "platform/status.h"
#include "print/darf_slip.h"
#include "print/dispatch.h"
#include "print/print_output.h"

namespace dodu::print {

struct DarfRunSettings {
  DarfPaper paper = DarfPaper::kBlankSheet;  // QUEMOD
  int vertical_offset = 0;                   // pre-printed sheets, asked once per run
  PrintOptions options;                      // destination and NRO_VIAS
  PrintFolders folders;                      // the work folder holds the work file
};

// IMP_TXT of the closed work file as job `job`; `one_taxpayer` as in
// DispatchPrintFile.
using DarfDispatchFn = std::function<Status(const std::string& job, bool one_taxpayer)>;

class DarfPrintRun {
 public:
  // A run over `taxpayers` taxpayers whose jobs go out through `dispatch`.
  static std::unique_ptr<DarfPrintRun> Start(platform::Env& env, DarfDispatchFn dispatch,
                                             DarfRunSettings settings, int taxpayers);
  // The same, dispatched by DispatchPrintFile with `settings`.
  static std::unique_ptr<DarfPrintRun> Start(platform::Env& env, PrinterSystem& printers,
                                             DispatchPorts& ports, DarfRunSettings settings,
                                             int taxpayers);

  // The set of one taxpayer (`set` carries the first taxpayer's choices and this
  // taxpayer's name, CPF and phone), written and, when the rule above says so,
  // dispatched. Answers the slips written. Fails on a SELIC month missing or a
  // failed write or dispatch; the work file then holds what was written.
  Result<int> Taxpayer(const darf::Darf& set, const darf::DarfSources& src,
                       std::span<const tax::SelicRow> selic, const core::Date& today);

  // The end of the run: the slips written since the last dispatch go out as
  // one job named `job`. Nothing is sent when there are none.
  Status Finish(const std::string& job);

  // The jobs sent with slips in them.
  int jobs() const { return jobs_; }
  const DarfRunSettings& settings() const { return settings_; }

 private:
  DarfPrintRun(platform::Env& env, DarfDispatchFn dispatch, DarfRunSettings settings, int taxpayers)
      : env_(env),
        dispatch_(std::move(dispatch)),
        settings_(std::move(settings)),
        taxpayers_(taxpayers) {}
  Status Open();
  Status Dispatch(const std::string& job);

  platform::Env& env_;
  DarfDispatchFn dispatch_;
  DarfRunSettings settings_;
  int taxpayers_;
  int jobs_ = 0;
  int pending_ = 0;  // slips in the work file not yet dispatched
  std::unique_ptr<PrintOutput> out_;
};

// Whether each taxpayer's set is dispatched as its own job (a PDF destination)
// instead of staying in the run's one output file: "PDF" in its name, in any
// case.
bool DarfDispatchesEachTaxpayer(const std::string& printer);

// The three lines shown when, in a run over several taxpayers, quota DARFs go
// to "NAO DOS" or "Sem Impressora" (all slips end up on one sheet). Empty when
// no notice is due. UTF-8.
std::vector<std::string> DarfSharedSheetNotice(const std::string& printer, int taxpayers,
                                               darf::Kind kind);

}  // namespace dodu::print

#endif  // DODU_PRINT_DARF_PRINT_RUN_H_
