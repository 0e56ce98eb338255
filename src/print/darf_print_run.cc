#include "print/darf_print_run.h"

#include <cctype>

#include "darf/darf_run.h"
#include "darf/darf_texts.h"
#include "platform/paths.h"
#include "print/printers.h"

namespace dodu::print {

using darf::Darf;

std::unique_ptr<DarfPrintRun> DarfPrintRun::Start(platform::Env& env, DarfDispatchFn dispatch,
                                                  DarfRunSettings settings, int taxpayers) {
  return std::unique_ptr<DarfPrintRun>(
      new DarfPrintRun(env, std::move(dispatch), std::move(settings), taxpayers));
}

std::unique_ptr<DarfPrintRun> DarfPrintRun::Start(platform::Env& env, PrinterSystem& printers,
                                                  DispatchPorts& ports, DarfRunSettings settings,
                                                  int taxpayers) {
  const PrintOptions options = settings.options;
  const PrintFolders folders = settings.folders;
  DarfDispatchFn dispatch = [&env, &printers, &ports, options, folders](const std::string& job,
                                                                        bool one) {
    return DispatchPrintFile(env, printers, ports, options, folders, job, one).status();
  };
  return Start(env, std::move(dispatch), std::move(settings), taxpayers);
}

Status DarfPrintRun::Open() {
  if (out_) return Status::Ok();
  pending_ = 0;
  DODU_ASSIGN_OR_RETURN(
      out_, PrintOutput::Create(env_, platform::JoinPath(settings_.folders.work, kJobFile)));
  return Status::Ok();
}

Status DarfPrintRun::Dispatch(const std::string& job) {
  if (out_) {
    Status closed = out_->Close();
    out_.reset();
    DODU_RETURN_IF_ERROR(closed);
  }
  const bool slips = pending_ > 0;
  pending_ = 0;
  DODU_RETURN_IF_ERROR(dispatch_(job, taxpayers_ == 1));
  if (slips) ++jobs_;
  return Status::Ok();
}

Result<int> DarfPrintRun::Taxpayer(const Darf& set, const darf::DarfSources& src,
                                   std::span<const tax::SelicRow> selic, const core::Date& today) {
  const bool batch = taxpayers_ > 1;
  DODU_ASSIGN_OR_RETURN(std::vector<Darf> slips, darf::SlipsOf(set, src, selic, today, batch));
  int written = 0;
  if (!slips.empty() || !batch) {
    // Only now is the work file emptied: in a run over several a taxpayer with
    // nothing to print leaves the last job where it is. One taxpayer's empty
    // set empties it all the same, so that its dispatch says there is nothing
    // to print instead of sending the job before again.
    DODU_RETURN_IF_ERROR(Open());
    DarfSlipWriter writer(*out_, settings_.paper, settings_.options.copies,
                          settings_.vertical_offset);
    for (const Darf& darf : slips) {
      if (writer.Write(darf)) ++written;
    }
    pending_ += written;
    DODU_RETURN_IF_ERROR(out_->Flush());
  }
  if (!batch || DarfDispatchesEachTaxpayer(settings_.options.destination)) {
    // One taxpayer hears "Nada para imprimir!!" from the dispatch when the set
    // came out empty; in a run over several an empty set is simply not sent.
    if (!batch || pending_ > 0) {
      Darf named = set;  // the job is named after the period the lookup finds
      (void)darf::BusImpo(named, src, darf::Mode::kSilent);
      DODU_RETURN_IF_ERROR(Dispatch(darf::FazONome(named, set.name)));
    }
  }
  return written;
}

Status DarfPrintRun::Finish(const std::string& job) {
  if (pending_ == 0) {
    if (out_) {
      Status closed = out_->Close();
      out_.reset();
      return closed;
    }
    return Status::Ok();
  }
  return Dispatch(job);
}

bool DarfDispatchesEachTaxpayer(const std::string& printer) {
  // Queues are often named in lower case ("cups-pdf"): the name counts in any case.
  std::string upper = printer;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return IsPdfDestination(upper);
}

std::vector<std::string> DarfSharedSheetNotice(const std::string& printer, int taxpayers,
                                               darf::Kind kind) {
  if (taxpayers < 2 || kind != darf::Kind::kQuota) return {};
  if (printer != kNaoDos && printer != kSemImpressora) return {};
  return {"Usando a impressora \"" + printer + "\" todos Darfs serão ",
          "impressos juntos em uma única folha. Para imprimir ",
          "os Darfs individuais troque para uma impressora PDF."};
}

}  // namespace dodu::print
