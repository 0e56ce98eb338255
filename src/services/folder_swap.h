// Bringing a set of files into a folder in one step: a restore (compressed or
// plain) and a plain copy first put every file they bring in a staging folder
// inside the folder they change, check it there, and only then swap the files
// in under one swap log, so that whatever stops them leaves the folder wholly
// as it was or wholly as the copy.
//
// The staging folder "RESTAURA.TMP" holds:
//   DONO.LCK      locked (write lock) by the run that owns the staging for as
//                 long as it lives; a dead run's lock is gone with it;
//   ARQUIVOS/     the files brought (extracted from the archive, copied);
//   RESTAURA.JNL  the swap log: every file of ARQUIVOS to rename over which
//                 name of the folder. Written whole (temporary name, sync,
//                 rename): its appearance is the commit point.
//
// Swap: with every table concerned held alone by the caller, the log is
// written; then for each entry the target table's index files are removed
// (they describe the old records; the next open builds them again) and the
// staged file is renamed over the target; then the staging folder goes.
//
// Completion (CompleteInterruptedSwap, run at every start of a station or a
// batch run and before every restore or copy into a folder): a staging folder
// whose owner is dead is removed when it has no log (the run stopped before
// its commit: the folder is as it was) and finished when it has one (the
// entries whose staged file is still there are renamed in). Every step can be
// repeated, so a completion cut short runs again next time.
#ifndef DODU_SERVICES_FOLDER_SWAP_H_
#define DODU_SERVICES_FOLDER_SWAP_H_

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/env.h"
#include "platform/status.h"
#include "store/catalogue.h"
#include "store/lock_file.h"

namespace dodu::services {

inline constexpr char kStagingFolderName[] = "RESTAURA.TMP";

// "<folder>/RESTAURA.TMP" and the folder of the files brought inside it.
std::string StagingRoot(const std::string& folder);
std::string StagedFilesFolder(const std::string& folder);

// One file to bring in: its name in the staged files' folder and the name it
// takes in the folder (a plain name each, no folder part).
struct SwapEntry {
  std::string staged;
  std::string target;
  bool operator==(const SwapEntry&) const = default;
};

// The staging of one run. Begin() completes or clears what an earlier run
// left, then makes the staging folder afresh and holds its owner lock; the
// destructor removes whatever is left of it (a swap that failed after its
// commit keeps its log for the completion).
class Staging {
 public:
  // kLocked when another live run owns the folder's staging; kCorrupt when
  // an earlier run's log could not be completed (its message says why).
  static Result<std::unique_ptr<Staging>> Begin(platform::Env& env, const std::string& folder,
                                                const store::NameContext& names);
  ~Staging();
  Staging(const Staging&) = delete;
  Staging& operator=(const Staging&) = delete;

  const std::string& folder() const { return folder_; }
  std::string files() const { return StagedFilesFolder(folder_); }

  // Writes the log (the commit) and brings every entry in. The caller holds
  // every target table alone. A failure before the log is whole leaves the
  // folder as it was; one after it leaves the log for the completion (which
  // the next start runs) and answers kIoError saying so.
  Status SwapIn(const std::vector<SwapEntry>& entries);
  // True once SwapIn wrote its log.
  bool committed() const { return committed_; }

 private:
  Staging(platform::Env& env, std::string folder, store::NameContext names,
          std::unique_ptr<platform::File> owner)
      : env_(env), folder_(std::move(folder)), names_(std::move(names)), owner_(std::move(owner)) {}
  platform::Env& env_;
  std::string folder_;
  store::NameContext names_;
  std::unique_ptr<platform::File> owner_;
  bool committed_ = false;
  bool finished_ = false;
};

// Completes or clears the staging a stopped run left in `folder`. Answers true
// when a committed swap was finished. kLocked when its owner is alive or a
// target table is held by another station (try later); kCorrupt for a log
// that is not one of ours (it is left where it is); kIoError.
Result<bool> CompleteInterruptedSwap(platform::Env& env, const std::string& folder,
                                     const store::NameContext& names);

// True when `folder` holds the log of a swap decided and not yet finished
// (its files are then part old, part new until the completion runs).
bool HasUnfinishedSwap(platform::Env& env, const std::string& folder);

// The table `path` held alone through its lock file: no station opens it
// while it is held. kLocked when another holds it open.
Result<std::unique_ptr<store::LockFile>> HoldTableAlone(platform::Env& env,
                                                        const std::string& path);

// Removes `path` and, for a folder, everything below it, never following a
// symbolic link (a link is removed as itself).
Status RemoveTree(platform::Env& env, const std::string& path);

// The swap log's bytes and their reading (kCorrupt for anything else).
std::string EncodeSwapLog(const std::vector<SwapEntry>& entries);
Result<std::vector<SwapEntry>> DecodeSwapLog(std::string_view bytes);

}  // namespace dodu::services

#endif  // DODU_SERVICES_FOLDER_SWAP_H_
