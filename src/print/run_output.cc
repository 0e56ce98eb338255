/*
 * Manages the job file and the per-taxpayer work file. Without copies the job file is the run's
 * output and EndTaxpayer only flushes. With copies the job file is closed and each taxpayer writes
 * into a fresh taxpayer file, which EndTaxpayer hands to KeepTaxpayerCopy before reopening it.
 * Finish must be called last: it closes the current file and, with copies, appends what is left to
 * the job file and removes the taxpayer file.
 */
#include "print/run_output.h"

#include <span>

#include "platform/paths.h"
#include "print/dispatch.h"

namespace dodu::print {

Result<std::unique_ptr<JobFiles>> JobFiles::Start(platform::Env& env, std::string work_folder,
                                                  bool keep_copies) {
  std::unique_ptr<JobFiles> files(new JobFiles(env, std::move(work_folder), keep_copies));
  files->job_path_ = platform::JoinPath(files->work_, kJobFile);
  // Creating the job file here empties it at the start of every run, with or without copies.
  DODU_ASSIGN_OR_RETURN(std::unique_ptr<PrintOutput> job, PrintOutput::Create(env, files->job_path_));
  if (!keep_copies) {
    files->out_ = std::move(job);
    return files;
  }
  DODU_RETURN_IF_ERROR(job->Close());
  DODU_RETURN_IF_ERROR(files->OpenTaxpayerFile());
  return files;
}

Status JobFiles::OpenTaxpayerFile() {
  DODU_ASSIGN_OR_RETURN(out_, PrintOutput::Create(env_, platform::JoinPath(work_, kTaxpayerFile)));
  return Status::Ok();
}

Status JobFiles::EndTaxpayer(const RunTaxpayer& t) {
  if (!keep_copies_) return out_->Flush();
  const std::string prov = out_->path();
  DODU_RETURN_IF_ERROR(out_->Close());
  DODU_ASSIGN_OR_RETURN(std::unique_ptr<platform::File> f,
                        env_.Open(prov, platform::OpenMode::kRead));
  // The size is read after the close, so everything written is counted; an empty file keeps no
  // copy for the taxpayer.
  DODU_ASSIGN_OR_RETURN(uint64_t size, f->Size());
  f.reset();
  if (size > 0) DODU_RETURN_IF_ERROR(KeepTaxpayerCopy(env_, work_, t.cpf, t.name));
  // A new taxpayer file opens even after the last taxpayer; Finish then finds it empty and appends
  // nothing.
  return OpenTaxpayerFile();
}

Status JobFiles::Finish() {
  if (out_ == nullptr) return Status::Ok();
  const std::string path = out_->path();
  Status st = out_->Close();
  out_.reset();
  if (keep_copies_ && env_.Exists(path)) {
    // What the last taxpayer wrote is in the job file already (EndTaxpayer);
    // a run stopped before its end appends what is left.
    Result<std::string> rest = platform::ReadWholeFile(env_, path);
    if (st.ok() && rest.ok() && !rest->empty()) {
      Result<std::unique_ptr<platform::File>> job =
          env_.Open(job_path_, platform::OpenMode::kCreate);
      if (!job.ok()) return job.status();
      // Writing at the current size appends to the job file.
      Result<uint64_t> size = (*job)->Size();
      if (!size.ok()) return size.status();
      st = (*job)->WriteAt(*size, std::as_bytes(std::span(rest->data(), rest->size())));
    }
    // The taxpayer file is removed even when the append failed. Finish returns the first failure,
    // including that of the close.
    Status removed = env_.Remove(path);
    if (st.ok()) st = removed;
  }
  return st;
}

}  // namespace dodu::print
