// The work files of a print run in the terminal's work folder. The run's whole
// text ends in "NAO-DOS.TXT", erased when the run starts. When a text copy per
// taxpayer is kept (MOSCPF "S") each taxpayer is written into "PROV-DOS.TXT",
// which at the taxpayer's end is appended to "NAO-DOS.TXT" and becomes the
// copy named after the taxpayer (dispatch.h, KeepTaxpayerCopy); a new
// "PROV-DOS.TXT" then takes the next taxpayer.
#ifndef DODU_PRINT_RUN_OUTPUT_H_
#define DODU_PRINT_RUN_OUTPUT_H_

#include <memory>
#include <string>

#include "platform/env.h"
#include "platform/status.h"
#include "print/print_output.h"
#include "print/run_driver.h"

namespace dodu::print {

class JobFiles final : public RunOutput {
 public:
  // PREP_IMP for a run: "NAO-DOS.TXT" created empty (an old one replaced), and
  // with `keep_copies` a fresh "PROV-DOS.TXT".
  static Result<std::unique_ptr<JobFiles>> Start(platform::Env& env, std::string work_folder,
                                                 bool keep_copies);

  PrintOutput& out() override { return *out_; }
  // IMP_NOMES. Without copies it only flushes. With copies: a taxpayer that
  // wrote nothing leaves no copy; otherwise the copy is kept as above.
  Status EndTaxpayer(const RunTaxpayer& t) override;
  // Closes the files; "PROV-DOS.TXT" is removed (its text is in the job file).
  Status Finish();

  const std::string& job_path() const { return job_path_; }

 private:
  JobFiles(platform::Env& env, std::string work_folder, bool keep_copies)
      : env_(env), work_(std::move(work_folder)), keep_copies_(keep_copies) {}
  Status OpenTaxpayerFile();

  platform::Env& env_;
  std::string work_;
  bool keep_copies_;
  std::string job_path_;
  std::unique_ptr<PrintOutput> out_;
};

// A run into an output the caller owns, without copies (the batch run).
class PlainRunOutput final : public RunOutput {
 public:
  explicit PlainRunOutput(PrintOutput& out) : out_(out) {}
  PrintOutput& out() override { return out_; }
  Status EndTaxpayer(const RunTaxpayer&) override { return out_.Flush(); }

 private:
  PrintOutput& out_;
};

}  // namespace dodu::print

#endif  // DODU_PRINT_RUN_OUTPUT_H_
