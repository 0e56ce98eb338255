#include "darf/darf_print_run.h"

#include "darf/darf_run.h"
#include "darf/darf_texts.h"
#include "platform/paths.h"

namespace dodu::darf {

std::unique_ptr<DarfPrintRun> DarfPrintRun::Start(platform::Env& env, DispatchFn dispatch,
                                                  RunSettings settings, int taxpayers) {
  return std::unique_ptr<DarfPrintRun>(
      new DarfPrintRun(env, std::move(dispatch), std::move(settings), taxpayers));
}

std::unique_ptr<DarfPrintRun> DarfPrintRun::Start(platform::Env& env,
                                                  print::PrinterSystem& printers,
                                                  print::DispatchPorts& ports, RunSettings settings,
                                                  int taxpayers) {
  const print::PrintOptions options = settings.options;
  const print::PrintFolders folders = settings.folders;
  DispatchFn dispatch = [&env, &printers, &ports, options, folders](const std::string& job,
                                                                    bool one) {
    return print::DispatchPrintFile(env, printers, ports, options, folders, job, one).status();
  };
  return Start(env, std::move(dispatch), std::move(settings), taxpayers);
}

Status DarfPrintRun::Open() {
  if (out_) return Status::Ok();
  pending_ = 0;
  DODU_ASSIGN_OR_RETURN(out_,
                        print::PrintOutput::Create(
                            env_, platform::JoinPath(settings_.folders.work, print::kJobFile)));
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

Result<int> DarfPrintRun::Taxpayer(const Darf& set, const DarfSources& src,
                                   std::span<const tax::SelicRow> selic, const Date& today) {
  const bool batch = taxpayers_ > 1;
  DODU_ASSIGN_OR_RETURN(std::vector<Darf> slips, SlipsOf(set, src, selic, today, batch));
  int written = 0;
  if (!slips.empty() || !batch) {
    // Only now is the work file emptied: in a run over several a taxpayer with
    // nothing to print leaves the last job where it is. One taxpayer's empty
    // set empties it all the same, so that its dispatch says there is nothing
    // to print instead of sending the job before again.
    DODU_RETURN_IF_ERROR(Open());
    SlipWriter writer(*out_, settings_.paper, settings_.options.copies, settings_.vertical_offset);
    for (const Darf& darf : slips) {
      if (writer.Write(darf)) ++written;
    }
    pending_ += written;
    DODU_RETURN_IF_ERROR(out_->Flush());
  }
  if (!batch || DispatchesEachTaxpayer(settings_.options.destination)) {
    // One taxpayer hears "Nada para imprimir!!" from the dispatch when the set
    // came out empty; in a run over several an empty set is simply not sent.
    if (!batch || pending_ > 0) {
      Darf named = set;  // the job is named after the period the lookup finds
      (void)BusImpo(named, src, Mode::kSilent);
      DODU_RETURN_IF_ERROR(Dispatch(FazONome(named, set.name)));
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

}  // namespace dodu::darf
