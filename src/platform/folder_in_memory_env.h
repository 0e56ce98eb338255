// An Env over another Env that keeps one folder in memory: every file and
// folder under it is made, read, renamed and removed in an in-memory Env,
// everything else goes to the Env below. A run that needs a folder of private
// scratch files only while it lasts (the work copies of a batch calculation,
// created and emptied once per taxpayer) keeps them off the disk this way; no
// other process ever sees them, and nothing of them is left when the run ends.
//
//   FolderInMemoryEnv env(real);
//   env.KeepInMemory("/office/TRAB99");   // from here on, in memory
//
// The folder itself is still asked of the Env below (IsDirectory of it says
// what the disk says), but its listing is the memory's: files left on disk
// there by an earlier run are out of sight, not touched. A rename between the
// memory and the disk is refused (kInvalid). Until KeepInMemory, and for any
// path outside the folder, every call goes straight to the Env below, the
// extensions (platform/env_extensions.h) included. The FolderInMemoryEnv does
// not own the Env below; Files opened through it must be closed before it is
// destroyed.
#ifndef DODU_PLATFORM_FOLDER_IN_MEMORY_ENV_H_
#define DODU_PLATFORM_FOLDER_IN_MEMORY_ENV_H_

#include <memory>
#include <string>
#include <vector>

#include "platform/env.h"
#include "platform/env_extensions.h"

namespace dodu::platform {

class MemoryEnv;

class FolderInMemoryEnv final : public Env, public EnvExtensions {
 public:
  explicit FolderInMemoryEnv(Env& base);
  ~FolderInMemoryEnv() override;

  // From now on `folder` (a whole path) lives in memory, starting empty.
  // kInvalid when a folder is kept already or `folder` is not whole.
  Status KeepInMemory(const std::string& folder);
  // The folder kept in memory ("" for none).
  const std::string& kept_folder() const { return folder_; }

  Result<std::unique_ptr<File>> Open(const std::string& path, OpenMode mode) override;
  bool Exists(const std::string& path) override;
  bool IsDirectory(const std::string& path) override;
  Status Remove(const std::string& path) override;
  Status Rename(const std::string& from, const std::string& to) override;
  Status CreateDir(const std::string& path) override;
  Status RemoveDir(const std::string& path) override;
  Status SyncDir(const std::string& path) override;
  Result<std::vector<DirEntry>> ListDir(const std::string& path) override;
  Result<PathInfo> Inspect(const std::string& path) override;
  Result<uint64_t> FreeSpace(const std::string& path) override;
  Result<bool> IsNetworkFilesystem(const std::string& path) override;
  Result<SpawnResult> Spawn(const std::vector<std::string>& argv,
                            const SpawnOptions& options) override;
  Result<SpawnResult> Wait(int pid) override;
  std::optional<std::string> GetEnv(const std::string& name) override;
  Clock& clock() override;
  int ProcessId() override;
  std::string CurrentFolder() override;

  Result<std::unique_ptr<ChildProcess>> SpawnConversation(const std::vector<std::string>& argv,
                                                          const SpawnOptions& options) override;
  Status SyncFileSystem(const std::string& folder) override;

 private:
  // Whether `path` lies under the kept folder (the folder itself does not).
  bool InMemory(const std::string& path) const;
  // The listing of the kept folder comes from memory.
  bool IsKeptFolder(const std::string& path) const;
  Env& For(const std::string& path);

  Env& base_;
  std::unique_ptr<MemoryEnv> memory_;
  std::string folder_;
};

}  // namespace dodu::platform

#endif  // DODU_PLATFORM_FOLDER_IN_MEMORY_ENV_H_
