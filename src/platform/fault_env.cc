/*
 * Wraps a base Env so tests can fail, interrupt or crash chosen calls. Calls that can fail here
 * pass through Check, or CheckWrite for writes. Check counts the call per Op, runs any interlude
 * planned for it, refuses changing calls after a simulated crash, and returns an injected status
 * when a plan names this call. Only an OK verdict forwards the call to the base. Plans store
 * absolute call numbers, worked out from the counts at the moment they are set.
 */
#include "platform/fault_env.h"

#include <algorithm>

namespace dodu::platform {
namespace {

using Op = FaultEnv::Op;

// Holds the FaultEnv by reference; each method checks before forwarding, except path() and
// Version(), which go straight to the base file.
class FaultFile final : public File {
 public:
  FaultFile(FaultEnv& env, std::unique_ptr<File> base) : env_(env), base_(std::move(base)) {}

  Result<size_t> ReadAt(uint64_t offset, std::span<std::byte> out) override {
    DODU_RETURN_IF_ERROR(env_.Check(Op::kRead, path()));
    return base_->ReadAt(offset, out);
  }
  Status WriteAt(uint64_t offset, std::span<const std::byte> data) override {
    FaultEnv::WriteVerdict v = env_.CheckWrite(path(), data.size());
    if (v.status.ok()) return base_->WriteAt(offset, data);
    // A torn write: only the first `keep` bytes reach the base file, whose own result is ignored,
    // and the crash status is returned. E.g. after CrashAfterWrites(2, 10), a 64-byte third write
    // stores 10 bytes.
    if (v.keep > 0) (void)base_->WriteAt(offset, data.first(std::min(v.keep, data.size())));
    return v.status;
  }
  Result<uint64_t> Size() override {
    DODU_RETURN_IF_ERROR(env_.Check(Op::kSize, path()));
    return base_->Size();
  }
  Status Truncate(uint64_t size) override {
    DODU_RETURN_IF_ERROR(env_.Check(Op::kTruncate, path()));
    return base_->Truncate(size);
  }
  Status Sync() override {
    DODU_RETURN_IF_ERROR(env_.Check(Op::kSync, path()));
    return base_->Sync();
  }
  Status TryLock(uint64_t offset, uint64_t length, LockType type) override {
    DODU_RETURN_IF_ERROR(env_.Check(Op::kLock, path()));
    return base_->TryLock(offset, length, type);
  }
  Status Unlock(uint64_t offset, uint64_t length) override {
    DODU_RETURN_IF_ERROR(env_.Check(Op::kUnlock, path()));
    return base_->Unlock(offset, length);
  }
  const std::string& path() const override { return base_->path(); }
  Result<FileVersion> Version() override { return base_->Version(); }

 private:
  FaultEnv& env_;
  std::unique_ptr<File> base_;
};

}  // namespace

// Names used in injected failure messages; "?" only for a value outside the enum.
const char* FaultOpName(FaultEnv::Op op) {
  switch (op) {
    case Op::kOpen:
      return "open";
    case Op::kRead:
      return "read";
    case Op::kWrite:
      return "write";
    case Op::kTruncate:
      return "truncate";
    case Op::kSync:
      return "sync";
    case Op::kLock:
      return "lock";
    case Op::kUnlock:
      return "unlock";
    case Op::kSize:
      return "size";
    case Op::kRename:
      return "rename";
    case Op::kRemove:
      return "remove";
    case Op::kCreateDir:
      return "mkdir";
    case Op::kRemoveDir:
      return "rmdir";
    case Op::kListDir:
      return "list";
    case Op::kFreeSpace:
      return "free space";
    case Op::kSpawn:
      return "spawn";
    case Op::kSyncDir:
      return "folder sync";
  }
  return "?";
}

FaultEnv::FaultEnv(Env& base) : base_(base) {}

void FaultEnv::FailNth(Op op, int n, StatusCode code) {
  size_t i = static_cast<size_t>(op);
  // Turns the relative n into an absolute call number: with 4 writes counted, FailNth(kWrite, 3)
  // sets fail_at to 7; n of 0 or below clears the plan. Any earlier plan for the op is replaced.
  plans_[i] = {n > 0 ? counts_[i] + n : 0, false, code};
}

void FaultEnv::FailFrom(Op op, int n, StatusCode code) {
  size_t i = static_cast<size_t>(op);
  // Same arithmetic with sticky set, so every call from fail_at on fails.
  plans_[i] = {n > 0 ? counts_[i] + n : 0, true, code};
}

void FaultEnv::BeforeNth(Op op, int n, std::function<void(const std::string&)> action) {
  const size_t i = static_cast<size_t>(op);
  // One interlude per op; a new one replaces an earlier one that has not run yet.
  interludes_[i] = {n > 0 ? counts_[i] + n : 0, std::move(action)};
}

void FaultEnv::CrashAfterWrites(int writes, size_t partial_bytes) {
  // The crash lands on write count + writes + 1: with 4 writes done, CrashAfterWrites(2) lets
  // writes 5 and 6 through and crashes on 7; a negative count crashes on the next write. Resetting
  // crashed_ lets a new crash be planned after one.
  crash_at_write_ = counts_[static_cast<size_t>(Op::kWrite)] + (writes < 0 ? 0 : writes) + 1;
  crash_partial_ = partial_bytes;
  crashed_ = false;
}

void FaultEnv::Clear() {
  // failures_ stays as well as the counts.
  plans_.fill(Plan{});
  interludes_.fill(Interlude{});
  crash_at_write_ = 0;
  crash_partial_ = 0;
  crashed_ = false;
}

// The ops refused after a crash. kOpen is not among them: Open decides by mode.
bool FaultEnv::Mutates(Op op) {
  switch (op) {
    case Op::kWrite:
    case Op::kTruncate:
    case Op::kSync:
    case Op::kRename:
    case Op::kRemove:
    case Op::kCreateDir:
    case Op::kRemoveDir:
    case Op::kSyncDir:
      return true;
    default:
      return false;
  }
}

Status FaultEnv::Injected(Op op, const std::string& what, StatusCode code, int call) {
  // Counted in failures() along with the refusals after a crash.
  ++failures_;
  return Status(code, what + ": injected " + FaultOpName(op) + " failure (call " +
                          std::to_string(call) + ")");
}

Status FaultEnv::Check(Op op, const std::string& what) {
  size_t i = static_cast<size_t>(op);
  // Counted before any decision, so failed and refused calls count too.
  int call = ++counts_[i];
  if (Interlude& in = interludes_[i]; in.at > 0 && call == in.at) {
    // The action is moved out and its slot cleared before it runs, so it fires once even if it
    // calls back into this Env, and it may plan another interlude.
    auto action = std::move(in.action);
    in = Interlude{};
    action(what);
  }
  // After a crash, changing ops fail whatever the plans say; reads, sizes, locks, listings and
  // spawns still go through.
  if (crashed_ && Mutates(op)) {
    ++failures_;
    return Status::IoError(what + ": " + FaultOpName(op) + " after a simulated crash");
  }
  Plan& plan = plans_[i];
  // A one-shot plan fires only on its exact call and is then cleared; a sticky one fires on that
  // call and on every later one.
  if (plan.fail_at > 0 && (call == plan.fail_at || (plan.sticky && call > plan.fail_at))) {
    StatusCode code = plan.code;
    if (!plan.sticky) plan = Plan{};
    return Injected(op, what, code, call);
  }
  return Status::Ok();
}

FaultEnv::WriteVerdict FaultEnv::CheckWrite(const std::string& what, size_t size) {
  // Peeks at the next write number without counting it: on the crash path the count is bumped
  // here, otherwise Check bumps it, so each write is counted once.
  int call = counts_[static_cast<size_t>(Op::kWrite)] + 1;
  // Fires once: with crashed_ set, later writes go to Check, which refuses them as changing ops.
  if (!crashed_ && crash_at_write_ > 0 && call == crash_at_write_) {
    ++counts_[static_cast<size_t>(Op::kWrite)];
    crashed_ = true;
    ++failures_;
    // keep never exceeds the write's own size.
    return {Status::IoError(what + ": simulated crash during write " + std::to_string(call)),
            std::min(crash_partial_, size)};
  }
  return {Check(Op::kWrite, what), 0};
}

Result<std::unique_ptr<File>> FaultEnv::Open(const std::string& path, OpenMode mode) {
  DODU_RETURN_IF_ERROR(Check(Op::kOpen, path));
  // After a crash only kRead and kReadWrite still open; kCreate, kCreateNew and kTruncate fail.
  if (crashed_ && mode != OpenMode::kRead && mode != OpenMode::kReadWrite) {
    ++failures_;
    return Status::IoError(path + ": open after a simulated crash");
  }
  DODU_ASSIGN_OR_RETURN(auto file, base_.Open(path, mode));
  // Each opened file is wrapped so its calls are counted and failed by this Env as well.
  return std::unique_ptr<File>(new FaultFile(*this, std::move(file)));
}

Status FaultEnv::Remove(const std::string& path) {
  DODU_RETURN_IF_ERROR(Check(Op::kRemove, path));
  return base_.Remove(path);
}

Status FaultEnv::Rename(const std::string& from, const std::string& to) {
  // Checked under the source name, so interludes and messages see `from`.
  DODU_RETURN_IF_ERROR(Check(Op::kRename, from));
  return base_.Rename(from, to);
}

Status FaultEnv::SyncDir(const std::string& path) {
  DODU_RETURN_IF_ERROR(Check(Op::kSyncDir, path));
  return base_.SyncDir(path);
}

Status FaultEnv::CreateDir(const std::string& path) {
  DODU_RETURN_IF_ERROR(Check(Op::kCreateDir, path));
  return base_.CreateDir(path);
}

Status FaultEnv::SyncFileSystem(const std::string& folder) {
  // Shares the kSync counter and plan with File::Sync; forwarded through the free function, so a
  // base without the extension answers kNotFound.
  DODU_RETURN_IF_ERROR(Check(Op::kSync, folder));
  return platform::SyncFileSystem(base_, folder);
}

Status FaultEnv::RemoveDir(const std::string& path) {
  DODU_RETURN_IF_ERROR(Check(Op::kRemoveDir, path));
  return base_.RemoveDir(path);
}

Result<std::vector<DirEntry>> FaultEnv::ListDir(const std::string& path) {
  DODU_RETURN_IF_ERROR(Check(Op::kListDir, path));
  return base_.ListDir(path);
}

Result<uint64_t> FaultEnv::FreeSpace(const std::string& path) {
  DODU_RETURN_IF_ERROR(Check(Op::kFreeSpace, path));
  return base_.FreeSpace(path);
}

Result<SpawnResult> FaultEnv::Spawn(const std::vector<std::string>& argv,
                                    const SpawnOptions& options) {
  // With an empty argv the check runs under an empty name.
  DODU_RETURN_IF_ERROR(Check(Op::kSpawn, argv.empty() ? std::string() : argv[0]));
  return base_.Spawn(argv, options);
}

Result<std::unique_ptr<ChildProcess>> FaultEnv::SpawnConversation(
    const std::vector<std::string>& argv, const SpawnOptions& options) {
  DODU_RETURN_IF_ERROR(Check(Op::kSpawn, argv.empty() ? std::string() : argv[0]));
  return platform::SpawnConversation(base_, argv, options);
}

}  // namespace dodu::platform
