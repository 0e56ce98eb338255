/*
 * Wraps another Env and, for files strictly under one folder, keeps what a power loss would
 * preserve (durable) apart from what it might lose (pending), so that Cut can rebuild the folder
 * on the Env below. PowerCutFile forwards each call to the real file and reports each successful
 * write, truncation and sync to the env by node number, so contents follow a file across renames.
 * Open, Remove and Rename act on the Env below first, then log name changes per folder in
 * pending_names_. SyncDir and SyncFileSystem fold pending changes into durable ones. Cut replays a
 * prefix of each pending list, rewrites the files and adopts the result as durable.
 */
#include "platform/power_cut_env.h"

#include <random>
#include <set>

#include "platform/paths.h"

namespace dodu::platform {
namespace {

// The path as the tracking keys it: folder and name, separators tidied.
std::string PowerCutKey(const std::string& path) {
  // Open, Remove, Rename and SyncDir all key through this, so differently spelled paths to one
  // file share a single entry in names_.
  return JoinPath(ParentPath(path), BaseName(path));
}

// Holds a reference to the env, so it must be closed before the env goes away. Events are reported
// only after the base call succeeded, so a failed write leaves no pending change.
class PowerCutFile final : public File {
 public:
  PowerCutFile(PowerCutEnv& env, int node, std::unique_ptr<File> base)
      : env_(env), node_(node), base_(std::move(base)) {}

  Result<size_t> ReadAt(uint64_t offset, std::span<std::byte> out) override {
    return base_->ReadAt(offset, out);
  }
  Status WriteAt(uint64_t offset, std::span<const std::byte> data) override {
    DODU_RETURN_IF_ERROR(base_->WriteAt(offset, data));
    // The bytes are copied because the caller's span need not outlive the call.
    env_.Wrote(node_, offset, std::string(reinterpret_cast<const char*>(data.data()), data.size()));
    return Status::Ok();
  }
  Result<uint64_t> Size() override { return base_->Size(); }
  Status Truncate(uint64_t size) override {
    DODU_RETURN_IF_ERROR(base_->Truncate(size));
    env_.Truncated(node_, size);
    return Status::Ok();
  }
  Status Sync() override {
    DODU_RETURN_IF_ERROR(base_->Sync());
    env_.Synced(node_);
    return Status::Ok();
  }
  Status TryLock(uint64_t offset, uint64_t length, LockType type) override {
    return base_->TryLock(offset, length, type);
  }
  Status Unlock(uint64_t offset, uint64_t length) override { return base_->Unlock(offset, length); }
  const std::string& path() const override { return base_->path(); }

 private:
  PowerCutEnv& env_;
  int node_;
  std::unique_ptr<File> base_;
};

}  // namespace

// Files that AdoptTree does not reach are adopted as durable on first use by NodeOf.
PowerCutEnv::PowerCutEnv(Env& base, std::string folder) : base_(base), root_(PowerCutKey(folder)) {
  (void)AdoptTree(root_);
}

PowerCutEnv::Keep PowerCutEnv::KeepRandomPrefixes(uint32_t seed) {
  // Shared so every copy of the returned function draws from one generator. The same seed gives
  // the same choices as long as Cut asks in the same order.
  auto random = std::make_shared<std::mt19937>(seed);
  return [random](const Pending& p) {
    // Inclusive bounds: for 3 changes it returns 0 to 3, so keeping none and keeping all are both
    // possible.
    return std::uniform_int_distribution<size_t>(0, p.changes)(*random);
  };
}

bool PowerCutEnv::Tracked(const std::string& path) const {
  // Only paths strictly below the root count. With root "/data", "/data/a" is tracked, while
  // "/data" and "/database/x" are not. "/" needs its own test because it already ends in the
  // separator.
  return path.size() > root_.size() && path.compare(0, root_.size(), root_) == 0 &&
         (root_ == "/" || path[root_.size()] == '/');
}

// A file adopted this way has no pending changes, and its name is already durable in its folder.
int PowerCutEnv::Adopt(const std::string& path, std::string durable_bytes) {
  const int node = next_node_++;
  nodes_[node].durable = std::move(durable_bytes);
  names_[path] = node;
  durable_names_[ParentPath(path)][BaseName(path)] = node;
  return node;
}

Status PowerCutEnv::AdoptTree(const std::string& folder) {
  DODU_ASSIGN_OR_RETURN(std::vector<DirEntry> entries, base_.ListDir(folder));
  for (const DirEntry& e : entries) {
    const std::string path = JoinPath(folder, e.name);
    if (e.is_dir) {
      DODU_RETURN_IF_ERROR(AdoptTree(path));
    } else if (!names_.count(path)) {
      DODU_ASSIGN_OR_RETURN(std::string bytes, ReadWholeFile(base_, path));
      Adopt(path, std::move(bytes));
    }
  }
  return Status::Ok();
}

int PowerCutEnv::NodeOf(const std::string& path) {
  if (auto it = names_.find(path); it != names_.end()) return it->second;
  // 0 tells callers the file is new. A directory is never given a node.
  if (!base_.Exists(path) || base_.IsDirectory(path)) return 0;
  Result<std::string> bytes = ReadWholeFile(base_, path);
  // If the read fails, the file is adopted with empty durable contents.
  return Adopt(path, bytes.ok() ? *bytes : std::string());
}

PowerCutEnv::Names PowerCutEnv::CurrentNames(const std::string& folder) const {
  Names out;
  for (const auto& [path, node] : names_) {
    if (ParentPath(path) == folder) out[BaseName(path)] = node;
  }
  return out;
}

Result<std::unique_ptr<File>> PowerCutEnv::Open(const std::string& path_in, OpenMode mode) {
  const std::string path = PowerCutKey(path_in);
  if (!Tracked(path)) return base_.Open(path_in, mode);
  // Looked up before the base Open, so an existing file is adopted with its old bytes as durable
  // before kTruncate wipes them.
  int node = NodeOf(path);
  DODU_ASSIGN_OR_RETURN(std::unique_ptr<File> file, base_.Open(path_in, mode));
  // A new file: its durable contents are empty, and its creation is pending in its folder, so a
  // cut that keeps no name changes deletes it.
  if (node == 0) {
    node = next_node_++;
    nodes_[node];
    names_[path] = node;
    pending_names_[ParentPath(path)].push_back({"", BaseName(path), node});
  } else if (mode == OpenMode::kTruncate) {
    // Logged as a pending truncation, so a cut can bring the old contents back.
    Truncated(node, 0);
  }
  return std::unique_ptr<File>(new PowerCutFile(*this, node, std::move(file)));
}

Status PowerCutEnv::Remove(const std::string& path_in) {
  const std::string path = PowerCutKey(path_in);
  if (!Tracked(path)) return base_.Remove(path_in);
  const int node = NodeOf(path);
  // The node is fetched before the removal, so the file's bytes are recorded and a cut that drops
  // the removal can restore it.
  DODU_RETURN_IF_ERROR(base_.Remove(path_in));
  if (node != 0) {
    names_.erase(path);
    pending_names_[ParentPath(path)].push_back({BaseName(path), "", node});
  }
  return Status::Ok();
}

Status PowerCutEnv::Rename(const std::string& from_in, const std::string& to_in) {
  const std::string from = PowerCutKey(from_in), to = PowerCutKey(to_in);
  if (!Tracked(from) && !Tracked(to)) return base_.Rename(from_in, to_in);
  const int node = Tracked(from) ? NodeOf(from) : 0;
  // Adopts a file about to be replaced, so its durable contents survive if the cut drops the
  // rename.
  if (Tracked(to)) (void)NodeOf(to);
  DODU_RETURN_IF_ERROR(base_.Rename(from_in, to_in));
  if (node == 0) {
    // A file from outside comes in: from now on it is one of ours, durable
    // only once its folder is synced.
    Result<std::string> bytes = ReadWholeFile(base_, to_in);
    const int adopted = next_node_++;
    nodes_[adopted].durable = bytes.ok() ? *bytes : std::string();
    names_[to] = adopted;
    pending_names_[ParentPath(to)].push_back({"", BaseName(to), adopted});
    return Status::Ok();
  }
  names_.erase(from);
  // Renamed out of the tracked folder: to that folder it is a removal.
  if (!Tracked(to)) {
    pending_names_[ParentPath(from)].push_back({BaseName(from), "", node});
    return Status::Ok();
  }
  names_[to] = node;
  // A rename within one folder is a single change. For example, "a.tmp" to "a" is kept or lost as
  // a whole, never leaving both names or neither.
  if (ParentPath(from) == ParentPath(to)) {
    pending_names_[ParentPath(to)].push_back({BaseName(from), BaseName(to), node});
  } else {
    pending_names_[ParentPath(from)].push_back({BaseName(from), "", node});
    pending_names_[ParentPath(to)].push_back({"", BaseName(to), node});
  }
  return Status::Ok();
}

Status PowerCutEnv::SyncDir(const std::string& path_in) {
  DODU_RETURN_IF_ERROR(base_.SyncDir(path_in));
  const std::string folder = PowerCutKey(path_in);
  if (folder != root_ && !Tracked(folder)) return Status::Ok();
  // Only names become durable here. File contents stay pending until their own sync.
  durable_names_[folder] = CurrentNames(folder);
  pending_names_.erase(folder);
  return Status::Ok();
}

Status PowerCutEnv::SyncFileSystem(const std::string& folder) {
  DODU_RETURN_IF_ERROR(platform::SyncFileSystem(base_, folder));
  for (auto& [id, node] : nodes_) Synced(id);
  std::set<std::string> folders;
  // Also takes every folder that has durable names, so a folder now empty ends with an empty
  // durable map.
  for (const auto& [path, node] : names_) folders.insert(ParentPath(path));
  for (const auto& [f, names] : durable_names_) folders.insert(f);
  for (const std::string& f : folders) durable_names_[f] = CurrentNames(f);
  pending_names_.clear();
  return Status::Ok();
}

namespace {

// A write past the end zero-fills the gap: "abc" with "xy" at offset 5 becomes "abc\0\0xy". A
// truncation that grows the file also zero-fills.
void ApplyPowerCutChange(std::string& bytes, bool truncate, uint64_t offset,
                         const std::string& data) {
  if (truncate) {
    bytes.resize(offset, '\0');
    return;
  }
  if (bytes.size() < offset + data.size()) bytes.resize(offset + data.size(), '\0');
  bytes.replace(offset, data.size(), data);
}

}  // namespace

void PowerCutEnv::Wrote(int node, uint64_t offset, std::string bytes) {
  nodes_[node].pending.push_back({false, offset, std::move(bytes)});
}

void PowerCutEnv::Truncated(int node, uint64_t size) {
  nodes_[node].pending.push_back({true, size, {}});
}

// Pending changes are applied in the order they happened, so a later write overrides an earlier
// one.
void PowerCutEnv::Synced(int node) {
  Node& n = nodes_[node];
  for (const Change& c : n.pending) ApplyPowerCutChange(n.durable, c.truncate, c.offset, c.bytes);
  n.pending.clear();
}

size_t PowerCutEnv::pending_changes() const {
  size_t n = 0;
  for (const auto& [id, node] : nodes_) n += node.pending.size();
  for (const auto& [folder, changes] : pending_names_) n += changes.size();
  return n;
}

Status PowerCutEnv::Cut(const Keep& keep) {
  // The names each folder is left with.
  std::set<std::string> folders;
  for (const auto& [f, names] : durable_names_) folders.insert(f);
  for (const auto& [f, changes] : pending_names_) folders.insert(f);
  std::map<std::string, int> left;  // whole path -> node
  for (const std::string& folder : folders) {
    Names names = durable_names_[folder];
    const std::vector<NameChange>& changes = pending_names_[folder];
    // The keep result is clamped. With pending changes create a, rename a to b, remove c, keeping
    // 2 leaves b and c.
    const size_t kept = std::min(changes.size(), keep({folder, true, changes.size()}));
    for (size_t i = 0; i < kept; ++i) {
      const NameChange& c = changes[i];
      if (!c.from.empty()) names.erase(c.from);
      if (!c.to.empty()) names[c.to] = c.node;
    }
    for (const auto& [name, node] : names) left[JoinPath(folder, name)] = node;
  }
  // The contents of each file left: the same node under two names (one not
  // yet removed, the other renamed in) gets one choice of what it keeps.
  std::map<int, std::string> contents;
  // Keyed by node, so a node under two names gets one keep choice, asked with the first of its
  // names in map order.
  for (const auto& [path, id] : left) {
    if (contents.count(id)) continue;
    Node& n = nodes_[id];
    std::string bytes = n.durable;
    const size_t kept = std::min(n.pending.size(), keep({path, false, n.pending.size()}));
    for (size_t i = 0; i < kept; ++i)
      ApplyPowerCutChange(bytes, n.pending[i].truncate, n.pending[i].offset, n.pending[i].bytes);
    contents[id] = std::move(bytes);
  }
  // The Env below made so: what is there now goes, what was kept comes back.
  for (const auto& [path, node] : names_) {
    // Current files that the cut does not leave are removed. Files left but missing on the Env
    // below are recreated by the kTruncate open that follows.
    if (!left.count(path)) DODU_RETURN_IF_ERROR(base_.Remove(path));
  }
  for (const auto& [path, id] : left) {
    DODU_ASSIGN_OR_RETURN(std::unique_ptr<File> f, base_.Open(path, OpenMode::kTruncate));
    const std::string& bytes = contents[id];
    DODU_RETURN_IF_ERROR(
        f->WriteAt(0, {reinterpret_cast<const std::byte*>(bytes.data()), bytes.size()}));
  }
  // And all of it is durable now, each name a file of its own again.
  nodes_.clear();
  names_.clear();
  durable_names_.clear();
  pending_names_.clear();
  for (const auto& [path, id] : left) Adopt(path, contents[id]);
  return Status::Ok();
}

}  // namespace dodu::platform
