// An Env over another (the in-memory one) that remembers what a loss of power
// would keep of the files under one folder, for tests of what a power cut
// leaves behind. A kill keeps every byte written; a power cut keeps what was
// synced and, of the rest, whatever the disk happened to write first.
//
//   MemoryEnv mem;                  // the data folder made here first
//   PowerCutEnv power(mem, "/data");
//   FaultEnv faulty(power);         // stop the machine at the 7th write
//   faulty.CrashAfterWrites(7);
//   ... run the operation on `faulty`, close every file ...
//   power.Cut(PowerCutEnv::KeepRandomPrefixes(seed));
//   ... the next start recovers from what is on `mem` ...
//
// What is durable, as the system promises it and no more:
// - A file's contents once File::Sync of it returned (through any File open on
//   it, whatever its name is now).
// - The names of a folder (files created, renamed in or out, removed) once
//   Env::SyncDir of that folder returned. A new file's name is not durable by
//   the sync of the file alone.
// - Everything under the folder once SyncFileSystem returned (the Env below
//   must answer it: on a network share it does not, and nothing is made
//   durable).
// The files under the folder when the PowerCutEnv is made count as durable.
//
// Every change since then that is not durable yet is pending: the writes and
// truncations of each file, in their order, and the name changes of each
// folder, in theirs. At the cut each file and each folder keeps a prefix of
// its own pending changes, independently of the others (a disk writes back
// the pages of one file before those of another, and a folder's entries apart
// from the files' contents): the `keep` policy chooses how long. A rename
// within a folder is one change (it is atomic); one across two folders is a
// removal from one and a creation in the other.
//
// Only files are tracked; folders themselves are taken as durable. Every
// change under the folder must go through this Env while it lives (a change
// made on the Env below directly is taken as durable). Files opened through
// it must be closed before the cut, as a process dies with the power.
#ifndef DODU_PLATFORM_POWER_CUT_ENV_H_
#define DODU_PLATFORM_POWER_CUT_ENV_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/env.h"
#include "platform/env_extensions.h"

namespace dodu::platform {

class PowerCutEnv final : public Env, public EnvExtensions {
 public:
  // Tracks the files under `folder` (a whole path) of `base`, which it does
  // not own.
  PowerCutEnv(Env& base, std::string folder);

  // The changes of one file or folder not yet durable at the cut.
  struct Pending {
    std::string path;  // the file (by the name the cut leaves it) or the folder
    bool folder = false;
    size_t changes = 0;
  };
  // How many of the first `changes` a cut keeps (at most that many).
  using Keep = std::function<size_t(const Pending&)>;
  static size_t KeepNone(const Pending&) { return 0; }
  // Every change: what a kill leaves.
  static size_t KeepAll(const Pending& p) { return p.changes; }
  // A prefix of random length for each file and folder, the same for a seed.
  static Keep KeepRandomPrefixes(uint32_t seed);

  // The power goes: the files under the folder on the Env below become what
  // was durable plus what `keep` keeps of the pending changes, and all of it
  // counts as durable from then on. kIoError from the Env below.
  Status Cut(const Keep& keep = KeepNone);

  // Changes not yet durable, of files and folders together.
  size_t pending_changes() const;

  Result<std::unique_ptr<File>> Open(const std::string& path, OpenMode mode) override;
  bool Exists(const std::string& path) override { return base_.Exists(path); }
  bool IsDirectory(const std::string& path) override { return base_.IsDirectory(path); }
  Result<PathInfo> Inspect(const std::string& path) override { return base_.Inspect(path); }
  Status Remove(const std::string& path) override;
  Status Rename(const std::string& from, const std::string& to) override;
  Status CreateDir(const std::string& path) override { return base_.CreateDir(path); }
  Status RemoveDir(const std::string& path) override { return base_.RemoveDir(path); }
  Status SyncDir(const std::string& path) override;
  Result<std::vector<DirEntry>> ListDir(const std::string& path) override {
    return base_.ListDir(path);
  }
  Result<uint64_t> FreeSpace(const std::string& path) override { return base_.FreeSpace(path); }
  Status SyncFileSystem(const std::string& folder) override;
  Result<bool> IsNetworkFilesystem(const std::string& path) override {
    return base_.IsNetworkFilesystem(path);
  }
  Result<SpawnResult> Spawn(const std::vector<std::string>& argv,
                            const SpawnOptions& options) override {
    return base_.Spawn(argv, options);
  }
  Result<SpawnResult> Wait(int pid) override { return base_.Wait(pid); }
  Result<std::unique_ptr<ChildProcess>> SpawnConversation(const std::vector<std::string>& argv,
                                                          const SpawnOptions& options) override {
    return platform::SpawnConversation(base_, argv, options);
  }
  std::optional<std::string> GetEnv(const std::string& name) override { return base_.GetEnv(name); }
  Clock& clock() override { return base_.clock(); }
  int ProcessId() override { return base_.ProcessId(); }
  std::string CurrentFolder() override { return base_.CurrentFolder(); }

  // For the Files it opens: a write or truncation of file `node` went through.
  void Wrote(int node, uint64_t offset, std::string bytes);
  void Truncated(int node, uint64_t size);
  void Synced(int node);

 private:
  // One write (or, with `truncate`, a truncation to `offset`).
  struct Change {
    bool truncate = false;
    uint64_t offset = 0;
    std::string bytes;
  };
  struct Node {
    std::string durable;
    std::vector<Change> pending;
  };
  // In one folder: `from` empty is a creation of `to`, `to` empty a removal
  // of `from`, both a rename.
  struct NameChange {
    std::string from, to;
    int node = 0;
  };
  using Names = std::map<std::string, int>;  // base name -> node

  bool Tracked(const std::string& path) const;
  // The node of a file under the folder, one found on the Env below taken as
  // durable; 0 when there is none.
  int NodeOf(const std::string& path);
  int Adopt(const std::string& path, std::string durable_bytes);
  Status AdoptTree(const std::string& folder);
  Names CurrentNames(const std::string& folder) const;

  Env& base_;
  std::string root_;
  int next_node_ = 1;
  std::map<int, Node> nodes_;
  std::map<std::string, int> names_;            // whole path -> node, as the files are now
  std::map<std::string, Names> durable_names_;  // folder -> its durable names
  std::map<std::string, std::vector<NameChange>> pending_names_;
};

}  // namespace dodu::platform

#endif  // DODU_PLATFORM_POWER_CUT_ENV_H_
