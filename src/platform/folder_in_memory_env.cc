/*
 * Routes each filesystem call either to a private MemoryEnv or to the Env below, depending on
 * whether the path lies under the one folder KeepInMemory named. For makes that choice through
 * InMemory. The kept folder itself is answered by the disk, except for listing and syncing, which
 * IsKeptFolder sends to memory or answers at once. Programs, environment variables, the clock and
 * process calls always go to the Env below.
 */
#include "platform/folder_in_memory_env.h"

#include "platform/memory_env.h"

namespace dodu::platform {

FolderInMemoryEnv::FolderInMemoryEnv(Env& base) : base_(base) {}

FolderInMemoryEnv::~FolderInMemoryEnv() = default;

Status FolderInMemoryEnv::KeepInMemory(const std::string& folder) {
  // One folder per object: a second call is refused, even for the same folder.
  if (memory_ != nullptr) return Status::Invalid(folder + ": " + folder_ + " is kept in memory already");
  std::string f = folder;
  while (f.size() > 1 && f.back() == '/') f.pop_back();
  if (f.empty() || f.front() != '/' || f == "/") {
    return Status::Invalid(folder + ": only a whole path other than the root is kept in memory");
  }
  // The memory gets the folder (and its parents) before any member is set, so a failure leaves the
  // object keeping nothing.
  auto memory = std::make_unique<MemoryEnv>();
  DODU_RETURN_IF_ERROR(memory->CreateDir(f));
  memory_ = std::move(memory);
  folder_ = std::move(f);
  return Status::Ok();
}

bool FolderInMemoryEnv::InMemory(const std::string& path) const {
  // Strictly under the folder: "/office/TRAB99/a" is, but "/office/TRAB99", "/office/TRAB99/" and
  // "/office/TRAB99x/a" are not.
  return memory_ != nullptr && path.size() > folder_.size() + 1 &&
         path.compare(0, folder_.size(), folder_) == 0 && path[folder_.size()] == '/';
}

bool FolderInMemoryEnv::IsKeptFolder(const std::string& path) const {
  // The folder with any number of trailing slashes, such as "/office/TRAB99/". The compare alone
  // would also match "/office/TRAB99x", which the loop refuses.
  if (memory_ == nullptr || path.compare(0, folder_.size(), folder_) != 0) return false;
  for (size_t i = folder_.size(); i < path.size(); ++i) {
    if (path[i] != '/') return false;
  }
  return true;
}

Env& FolderInMemoryEnv::For(const std::string& path) {
  return InMemory(path) ? static_cast<Env&>(*memory_) : base_;
}

Result<std::unique_ptr<File>> FolderInMemoryEnv::Open(const std::string& path, OpenMode mode) {
  return For(path).Open(path, mode);
}

bool FolderInMemoryEnv::Exists(const std::string& path) { return For(path).Exists(path); }

bool FolderInMemoryEnv::IsDirectory(const std::string& path) {
  return For(path).IsDirectory(path);
}

Status FolderInMemoryEnv::Remove(const std::string& path) { return For(path).Remove(path); }

Status FolderInMemoryEnv::Rename(const std::string& from, const std::string& to) {
  // Refused before either Env is touched, so nothing moves.
  if (InMemory(from) != InMemory(to)) {
    return Status::Invalid(from + " -> " + to + ": one is kept in memory, the other on disk");
  }
  return For(from).Rename(from, to);
}

Status FolderInMemoryEnv::CreateDir(const std::string& path) { return For(path).CreateDir(path); }

Status FolderInMemoryEnv::RemoveDir(const std::string& path) { return For(path).RemoveDir(path); }

Status FolderInMemoryEnv::SyncDir(const std::string& path) {
  // The kept folder's entries live only in memory, so there is nothing on disk to sync for it.
  return IsKeptFolder(path) ? Status::Ok() : For(path).SyncDir(path);
}

Result<std::vector<DirEntry>> FolderInMemoryEnv::ListDir(const std::string& path) {
  // Asking for folder_ rather than path drops any trailing slashes the caller gave.
  return IsKeptFolder(path) ? memory_->ListDir(folder_) : For(path).ListDir(path);
}

Result<PathInfo> FolderInMemoryEnv::Inspect(const std::string& path) {
  return For(path).Inspect(path);
}

Result<uint64_t> FolderInMemoryEnv::FreeSpace(const std::string& path) {
  // What the folder's files use is still taken from the disk they stand for.
  return base_.FreeSpace(InMemory(path) ? folder_ : path);
}

Result<bool> FolderInMemoryEnv::IsNetworkFilesystem(const std::string& path) {
  // Once kept, the folder and everything under it count as local, whatever the disk below is.
  if (IsKeptFolder(path) || InMemory(path)) return false;
  return base_.IsNetworkFilesystem(path);
}

Result<SpawnResult> FolderInMemoryEnv::Spawn(const std::vector<std::string>& argv,
                                             const SpawnOptions& options) {
  return base_.Spawn(argv, options);
}

Result<SpawnResult> FolderInMemoryEnv::Wait(int pid) { return base_.Wait(pid); }

std::optional<std::string> FolderInMemoryEnv::GetEnv(const std::string& name) {
  return base_.GetEnv(name);
}

Clock& FolderInMemoryEnv::clock() { return base_.clock(); }

int FolderInMemoryEnv::ProcessId() { return base_.ProcessId(); }

std::string FolderInMemoryEnv::CurrentFolder() { return base_.CurrentFolder(); }

Result<std::unique_ptr<ChildProcess>> FolderInMemoryEnv::SpawnConversation(
    const std::vector<std::string>& argv, const SpawnOptions& options) {
  return platform::SpawnConversation(base_, argv, options);
}

Status FolderInMemoryEnv::SyncFileSystem(const std::string& folder) {
  // Nothing under the kept folder is on disk, so there is nothing to flush.
  if (IsKeptFolder(folder) || InMemory(folder)) return Status::Ok();
  return platform::SyncFileSystem(base_, folder);
}

}  // namespace dodu::platform
