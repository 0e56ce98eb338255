// Whole-file helpers shared by every Env.
#include <atomic>
#include <string>
#include <vector>

#include "platform/env.h"
#include "platform/paths.h"
#include "platform/replace_file.h"

namespace dodu::platform {
namespace {

// Pieces of 1 << 20 = 1048576 bytes: CopyFile's buffer has this size whatever the size of the
// file.
constexpr size_t kCopyChunk = 1 << 20;
// Name collisions tolerated in a row before CreateTemporary gives up.
constexpr int kTemporaryAttempts = 100;

// Shared by every Env in the process, so two Envs reporting one ProcessId still give different
// names; relaxed order is enough because only distinct values matter.
std::atomic<uint64_t> temporary_counter{0};

// Creates a fresh temporary beside `path`. kCreateNew makes the name ours even
// when another machine on the share happens to run with the same process id.
Result<std::pair<std::string, std::unique_ptr<File>>> CreateTemporary(Env& env,
                                                                      const std::string& path) {
  Status last;
  for (int i = 0; i < kTemporaryAttempts; ++i) {
    std::string tmp = TemporaryNameFor(env, path);
    auto file = env.Open(tmp, OpenMode::kCreateNew);
    if (file.ok()) return std::make_pair(tmp, std::move(file).value());
    last = file.status();
    // kCreateNew reports an existing file as kInvalid, so only that retries with the next counter
    // value; any other error ends the search at once.
    if (last.code() != StatusCode::kInvalid) return last;  // not "already exists"
  }
  // Reached only after 100 collisions in a row; returns the last kInvalid.
  return last;
}

// Fills `file` by `write`, syncs (unless `synced` is false), and renames it
// over `path`; removes the temporary on any failure.
template <typename WriteFn>
Status ReplaceThroughTemporary(Env& env, const std::string& path, WriteFn write,
                               bool synced = true) {
  DODU_ASSIGN_OR_RETURN(auto created, CreateTemporary(env, path));
  auto& [tmp, file] = created;
  Status st = write(*file);
  if (st.ok() && synced) st = file->Sync();
  // Closes the temporary before it is renamed or removed.
  file.reset();
  if (st.ok()) st = env.Rename(tmp, path);
  if (!st.ok()) {
    (void)env.Remove(tmp);
    return st;
  }
  // The rename is the commit, so its folder is synced after it; the unsynced variant skips this
  // sync as well as the file's.
  return synced ? SyncParentFolder(env, path) : Status::Ok();
}

}  // namespace

Status SyncParentFolder(Env& env, const std::string& path) {
  const std::string parent = ParentPath(path);
  // When ParentPath gives an empty string (a bare name), the Env's current folder is synced
  // instead.
  return env.SyncDir(parent.empty() ? env.CurrentFolder() : parent);
}

std::string TemporaryNameFor(Env& env, const std::string& path) {
  uint64_t n = temporary_counter.fetch_add(1, std::memory_order_relaxed);
  // For "data/a.dbf", process id 412 and counter 7 this gives "data/a.dbf.412-7.tmp~".
  return path + "." + std::to_string(env.ProcessId()) + "-" + std::to_string(n) + ".tmp~";
}

Result<std::string> ReadWholeFile(Env& env, const std::string& path) {
  DODU_ASSIGN_OR_RETURN(auto file, env.Open(path, OpenMode::kRead));
  DODU_ASSIGN_OR_RETURN(uint64_t size, file->Size());
  // Sized from Size(), then trimmed to the count that one ReadAt returned.
  std::string data(size, '\0');
  DODU_ASSIGN_OR_RETURN(size_t n, file->ReadAt(0, std::as_writable_bytes(std::span(data))));
  data.resize(n);
  return data;
}

Status WriteFileAtomic(Env& env, const std::string& path, std::string_view data) {
  return ReplaceThroughTemporary(env, path, [&](File& file) {
    return file.WriteAt(0, std::as_bytes(std::span(data.data(), data.size())));
  });
}

// As WriteFileAtomic but with neither the file sync nor the folder sync: readers still never see a
// part, yet a power cut may lose the new file.
Status WriteFileReplacing(Env& env, const std::string& path, std::string_view data) {
  return ReplaceThroughTemporary(
      env, path,
      [&](File& file) {
        return file.WriteAt(0, std::as_bytes(std::span(data.data(), data.size())));
      },
      false);
}

Status CopyFile(Env& env, const std::string& from, const std::string& to) {
  DODU_ASSIGN_OR_RETURN(auto source, env.Open(from, OpenMode::kRead));
  return ReplaceThroughTemporary(env, to, [&](File& file) -> Status {
    // The buffer is made inside the callback, so it exists only once the temporary has been
    // created.
    std::vector<std::byte> buffer(kCopyChunk);
    uint64_t offset = 0;
    for (;;) {
      DODU_ASSIGN_OR_RETURN(size_t n, source->ReadAt(offset, buffer));
      // A read of 0 bytes ends the copy; an empty source gives an empty `to`.
      if (n == 0) return Status::Ok();
      DODU_RETURN_IF_ERROR(file.WriteAt(offset, std::span(buffer.data(), n)));
      offset += n;
    }
  });
}

// Ids start at 1 and each Env takes the next one when constructed, so within a process no two Envs
// share an id.
uint64_t Env::NextInstance() {
  static std::atomic<uint64_t> next{1};
  return next.fetch_add(1);
}

}  // namespace dodu::platform
