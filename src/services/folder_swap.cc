/*
 * Replaces files of a folder as one decision, through a staging folder inside it. The staging
 * holds the files to bring in (ARQUIVOS), an owner lock file and a log. Staging::Begin first
 * finishes or clears whatever an interrupted run left, then creates the staging and takes the
 * owner lock. The caller puts files into the staged folder and calls SwapIn, which writes the log
 * atomically, renames each staged file over its target and deletes the log. Once the log is on
 * disk the swap is decided: if renaming stops, the destructor keeps the staging.
 * CompleteInterruptedSwap, run by the next Begin, then brings in the remaining files under
 * exclusive locks of the target tables before removing the staging.
 */
#include "services/folder_swap.h"

#include <cstdio>
#include <utility>

#include "platform/paths.h"

namespace dodu::services {
namespace {

constexpr char kOwnerName[] = "DONO.LCK";
constexpr char kFilesName[] = "ARQUIVOS";
constexpr char kLogName[] = "RESTAURA.JNL";
constexpr char kLogMagic[] = "DODUSWP1";

std::string OwnerPath(const std::string& folder) {
  return platform::JoinPath(StagingRoot(folder), kOwnerName);
}
std::string LogPath(const std::string& folder) {
  return platform::JoinPath(StagingRoot(folder), kLogName);
}

// 32-bit FNV-1a over the log body, written as eight hex digits after "END ".
uint32_t Fnv1a(std::string_view bytes) {
  uint32_t h = 2166136261u;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 16777619u;
  }
  return h;
}

// A name of one component: what the log may name on either side.
bool PlainName(std::string_view name) {
  // Rejecting separators, control line breaks and NUL keeps every decoded name inside the one
  // folder it is joined to.
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of("/\\\t\n\r") == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

// The index files of the table a target names, in `folder` as the disk spells them.
std::vector<std::string> IndexFilesOf(platform::Env& env, const std::string& folder,
                                      const std::string& target, const store::NameContext& names) {
  std::vector<std::string> out;
  // Only ".DBF" targets that match a known table have index files; any other target gives none.
  // Each index name is looked for as name + ".CDX" and is kept only where it exists.
  if (target.size() < 4 || !platform::EqualsIgnoreCase(target.substr(target.size() - 4), ".DBF")) {
    return out;
  }
  const store::TableDef* def = store::FindTableByFileName(target, names);
  if (def == nullptr) return out;
  for (const std::string& index : store::IndexFileNames(*def, names)) {
    Result<std::string> path =
        platform::ResolveExisting(env, platform::JoinPath(folder, index + ".CDX"));
    if (path.ok()) out.push_back(*path);
  }
  return out;
}

// The target's path: the name the folder already has for it, in whatever case,
// or the entry's own.
std::string TargetPath(platform::Env& env, const std::string& folder, const std::string& target) {
  const std::string path = platform::JoinPath(folder, target);
  Result<std::string> on_disk = platform::ResolveExisting(env, path);
  return on_disk.ok() ? *on_disk : path;
}

// Brings in every entry whose staged file is still there (the ones before
// were brought in by an earlier try).
Status BringIn(platform::Env& env, const std::string& folder, const std::vector<SwapEntry>& entries,
               const store::NameContext& names) {
  // Entries whose staged file is gone are skipped, so the same list can run again after a partial
  // try. Any other inspection error stops the run.
  const std::string files = StagedFilesFolder(folder);
  for (const SwapEntry& e : entries) {
    const std::string staged = platform::JoinPath(files, e.staged);
    Result<platform::PathInfo> info = env.Inspect(staged);
    if (!info.ok()) {
      if (info.status().IsNotFound()) continue;
      return info.status();
    }
    // The old table's index files are deleted before the rename, so none of them stays beside the
    // incoming table.
    for (const std::string& index : IndexFilesOf(env, folder, e.target, names)) {
      DODU_RETURN_IF_ERROR(env.Remove(index));
    }
    DODU_RETURN_IF_ERROR(env.Rename(staged, TargetPath(env, folder, e.target)));
  }
  return Status::Ok();
}

// The owner lock of the staging of `folder`: held by this open, or kLocked.
Result<std::unique_ptr<platform::File>> TakeOwnership(platform::Env& env,
                                                      const std::string& folder) {
  // The file is created if missing. The exclusive lock fails while another open holds it, and the
  // lock is held through the returned file.
  DODU_ASSIGN_OR_RETURN(std::unique_ptr<platform::File> owner,
                        env.Open(OwnerPath(folder), platform::OpenMode::kCreate));
  DODU_RETURN_IF_ERROR(owner->TryLock(0, 0, platform::LockType::kExclusive));
  return owner;
}

}  // namespace

std::string StagingRoot(const std::string& folder) {
  return platform::JoinPath(folder, kStagingFolderName);
}

std::string StagedFilesFolder(const std::string& folder) {
  return platform::JoinPath(StagingRoot(folder), kFilesName);
}

// For example, one entry "A1" to "X.DBF" gives the body "DODUSWP1\nA1\tX.DBF\n", followed by "END
// ", the body's checksum and a newline.
std::string EncodeSwapLog(const std::vector<SwapEntry>& entries) {
  std::string body = std::string(kLogMagic) + "\n";
  for (const SwapEntry& e : entries) body += e.staged + "\t" + e.target + "\n";
  char sum[16];
  std::snprintf(sum, sizeof sum, "%08x", Fnv1a(body));
  return body + "END " + sum + "\n";
}

Result<std::vector<SwapEntry>> DecodeSwapLog(std::string_view bytes) {
  // The last "END " marks the trailer. The magic with its newline is 9 bytes, which is where entry
  // lines start. The checksum is recomputed over everything before the trailer, and the trailer
  // must match exactly, newline included.
  const size_t end = bytes.rfind("END ");
  if (end == std::string_view::npos || bytes.substr(0, 9) != std::string(kLogMagic) + "\n") {
    return Status::Corrupt("swap log: not one of ours");
  }
  const std::string_view body = bytes.substr(0, end);
  char sum[16];
  std::snprintf(sum, sizeof sum, "%08x", Fnv1a(body));
  if (bytes.substr(end) != "END " + std::string(sum) + "\n") {
    return Status::Corrupt("swap log: checksum does not hold");
  }
  std::vector<SwapEntry> out;
  size_t at = 9;
  while (at < body.size()) {
    const size_t nl = body.find('\n', at);
    if (nl == std::string_view::npos) return Status::Corrupt("swap log: line cut short");
    const std::string_view line = body.substr(at, nl - at);
    at = nl + 1;
    const size_t tab = line.find('\t');
    if (tab == std::string_view::npos) return Status::Corrupt("swap log: line without a tab");
    SwapEntry e{std::string(line.substr(0, tab)), std::string(line.substr(tab + 1))};
    // Both names must be single components and the target may not be the staging folder. A
    // replayed log therefore renames only from the staged folder to entries of the folder itself.
    if (!PlainName(e.staged) || !PlainName(e.target) ||
        platform::EqualsIgnoreCase(e.target, kStagingFolderName)) {
      return Status::Corrupt("swap log: a name with a folder in it");
    }
    out.push_back(std::move(e));
  }
  return out;
}

// A path that is not found counts as removed. Links and non-folders are removed themselves,
// without following them; folders are emptied depth first.
Status RemoveTree(platform::Env& env, const std::string& path) {
  Result<platform::PathInfo> info = env.Inspect(path);
  if (!info.ok()) return info.status().IsNotFound() ? Status::Ok() : info.status();
  if (!info->is_dir || info->is_link) return env.Remove(path);
  DODU_ASSIGN_OR_RETURN(std::vector<platform::DirEntry> entries, env.ListDir(path));
  for (const platform::DirEntry& e : entries) {
    DODU_RETURN_IF_ERROR(RemoveTree(env, platform::JoinPath(path, e.name)));
  }
  return env.RemoveDir(path);
}

// Only the log's presence decides: a staging without a log is an undecided run.
bool HasUnfinishedSwap(platform::Env& env, const std::string& folder) {
  return env.Inspect(LogPath(folder)).ok();
}

Result<std::unique_ptr<store::LockFile>> HoldTableAlone(platform::Env& env,
                                                        const std::string& path) {
  // The exclusive open-mode lock lasts as long as the returned object; failing to get it passes
  // the error on.
  DODU_ASSIGN_OR_RETURN(std::unique_ptr<store::LockFile> lock, store::LockFile::Open(env, path));
  DODU_RETURN_IF_ERROR(lock->LockOpenMode(store::Sharing::kExclusive));
  return lock;
}

Result<bool> CompleteInterruptedSwap(platform::Env& env, const std::string& folder,
                                     const store::NameContext& names) {
  const std::string root = StagingRoot(folder);
  // With no staging folder there is nothing to do, and the answer is false. A link or a plain file
  // in its place is refused, not followed or removed.
  Result<platform::PathInfo> info = env.Inspect(root);
  if (!info.ok()) {
    if (info.status().IsNotFound()) return false;
    return info.status();
  }
  if (info->is_link || !info->is_dir) {
    return Status::Corrupt(root + ": not a staging folder of ours");
  }
  std::unique_ptr<platform::File> owner;
  {
    // If ownership cannot be taken, for example while a live Staging holds it, that error is
    // returned and nothing is touched.
    Result<std::unique_ptr<platform::File>> taken = TakeOwnership(env, folder);
    if (!taken.ok()) return taken.status();
    owner = std::move(*taken);
  }
  bool finished = false;
  Result<std::string> log = platform::ReadWholeFile(env, LogPath(folder));
  if (log.ok()) {
    DODU_ASSIGN_OR_RETURN(std::vector<SwapEntry> entries, DecodeSwapLog(*log));
    // Every target that is a table is locked alone before any rename, so no one else has it open
    // while it is replaced. Targets that are not tables are brought in without a lock. The locks
    // are released when this block ends.
    std::vector<std::unique_ptr<store::LockFile>> held;
    for (const SwapEntry& e : entries) {
      if (store::FindTableByFileName(e.target, names) == nullptr) continue;  // not a table
      DODU_ASSIGN_OR_RETURN(std::unique_ptr<store::LockFile> lock,
                            HoldTableAlone(env, TargetPath(env, folder, e.target)));
      held.push_back(std::move(lock));
    }
    DODU_RETURN_IF_ERROR(BringIn(env, folder, entries, names));
    // Removing the log marks the swap as done, and the answer is true.
    DODU_RETURN_IF_ERROR(env.Remove(LogPath(folder)));
    finished = true;
  } else if (!log.status().IsNotFound()) {
    return log.status();
  }
  // Without a log, the staging is undecided and is only removed, answering false. The owner lock
  // is released before the tree is removed, and the lock file goes with it.
  owner.reset();
  DODU_RETURN_IF_ERROR(RemoveTree(env, root));
  return finished;
}

Result<std::unique_ptr<Staging>> Staging::Begin(platform::Env& env, const std::string& folder,
                                                const store::NameContext& names) {
  // A leftover decided swap is finished first. Any error from that step, including a lock held
  // elsewhere, stops Begin before anything new is created.
  DODU_RETURN_IF_ERROR(CompleteInterruptedSwap(env, folder, names).status());
  DODU_RETURN_IF_ERROR(env.CreateDir(StagedFilesFolder(folder)));
  // If ownership fails, the staging just created is removed again.
  Result<std::unique_ptr<platform::File>> owner = TakeOwnership(env, folder);
  if (!owner.ok()) {
    (void)RemoveTree(env, StagingRoot(folder));
    return owner.status();
  }
  return std::unique_ptr<Staging>(new Staging(env, folder, names, std::move(*owner)));
}

Staging::~Staging() {
  // A committed swap that could not finish keeps its staging for the completion.
  if (committed_ && !finished_) return;
  // Otherwise the lock is released and the staging is removed, along with any staged files that
  // were never brought in.
  owner_.reset();
  (void)RemoveTree(env_, StagingRoot(folder_));
}

Status Staging::SwapIn(const std::vector<SwapEntry>& entries) {
  // The atomic write of the log is the commit point. From here on the swap is to be completed, now
  // or by the next start's completion, not discarded.
  DODU_RETURN_IF_ERROR(platform::WriteFileAtomic(env_, LogPath(folder_), EncodeSwapLog(entries)));
  committed_ = true;
  Status s = BringIn(env_, folder_, entries, names_);
  if (s.ok()) s = env_.Remove(LogPath(folder_));
  // On failure, finished_ stays false, so the destructor keeps the staging and the log for
  // CompleteInterruptedSwap.
  if (!s.ok()) {
    return Status::IoError(s.message() +
                           " (the copy is decided and will be completed at the next start)");
  }
  finished_ = true;
  return Status::Ok();
}

}  // namespace dodu::services
