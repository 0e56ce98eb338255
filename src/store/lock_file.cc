/*
 * Manages a per-table lock file, the table path plus ".LCK", whose single bytes stand for the
 * table's open mode, records, header, indexes and waiting stations, and which also holds change
 * words read and written here. LockFile::Open first checks, once per folder and Env, that two
 * opens of one file refuse each other's locks, remembering checked folders in a process-wide set.
 * LockFile keeps flags for the locks it holds, so repeated locks and unlocks do nothing and a
 * file-wide lock covers record and header locks. IndexChangeLock counts nested holds of the index
 * byte and tracks the index change word, so a station can tell whether only its own changes moved
 * it.
 */
#include "store/lock_file.h"

#include <array>
#include <mutex>
#include <set>
#include <span>

#include "platform/paths.h"
#include "store/internal/dbf_bytes.h"

namespace dodu::store {

using platform::LockType;

namespace {

// Directory part of a path: "." when it has no slash, "/" for a path directly under the root.
std::string FolderOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// One file, two descriptions: the second must be refused while the first holds
// the probe byte. If the first is refused, another open already holds it, which
// proves the same. Answers the first description, for use as the lock file.
Result<std::unique_ptr<platform::File>> ProbeConflict(platform::Env& env, const std::string& lock_path,
                                                      const std::string& folder) {
  // Open a creates the lock file if needed; b is a second, separate open of it, closed when this
  // function returns.
  auto a = env.Open(lock_path, platform::OpenMode::kCreate);
  if (!a.ok()) return Status::IoError("folder " + folder + ": cannot create lock file: " +
                                      a.status().message());
  auto b = env.Open(lock_path, platform::OpenMode::kReadWrite);
  if (!b.ok()) return Status::IoError("folder " + folder + ": " + b.status().message());
  Status first = (*a)->TryLock(LockFile::kProbeByte, 1, LockType::kExclusive);
  if (first.IsLocked()) return std::move(a).value();
  if (!first.ok()) return Status::IoError("folder " + folder + ": locks refused: " + first.message());
  // The first open holds the byte, so the second must be refused; the first's lock is dropped
  // either way, and a second open that did get the lock releases it before the error.
  Status second = (*b)->TryLock(LockFile::kProbeByte, 1, LockType::kExclusive);
  (void)(*a)->Unlock(LockFile::kProbeByte, 1);
  if (second.IsLocked()) return std::move(a).value();
  if (second.ok()) (void)(*b)->Unlock(LockFile::kProbeByte, 1);
  return Status::IoError("folder " + folder +
                         ": locks do not work on this filesystem; tables there cannot be shared "
                         "between stations");
}

// The folders whose locks were found to conflict, by Env: the file system
// under a folder does not change while the process runs, so each is probed at
// the first lock file opened there, not at every open of every table.
class ProbedFolders {
 public:
  bool Has(const platform::Env& env, const std::string& folder) {
    std::lock_guard<std::mutex> hold(mutex_);
    // Keyed by the Env's instance as well as the folder, so separate Env objects probe on their
    // own.
    return folders_.count({env.instance(), folder}) != 0;
  }
  void Add(const platform::Env& env, const std::string& folder) {
    std::lock_guard<std::mutex> hold(mutex_);
    // At kMostFolders entries the whole set is emptied, so folders get probed again at their next
    // open instead of the set growing without limit.
    if (folders_.size() >= kMostFolders) folders_.clear();
    folders_.insert({env.instance(), folder});
  }

 private:
  static constexpr size_t kMostFolders = 256;
  std::mutex mutex_;
  std::set<std::pair<uint64_t, std::string>> folders_;
};

ProbedFolders& FoldersProbed() {
  // Created once and never deleted; its mutex guards concurrent Has and Add.
  static ProbedFolders* folders = new ProbedFolders();
  return *folders;
}

}  // namespace

std::string LockFilePath(const std::string& table_path) { return table_path + ".LCK"; }

Result<std::unique_ptr<LockFile>> LockFile::Open(platform::Env& env, const std::string& table_path) {
  std::string lock_path = LockFilePath(table_path);
  const std::string folder = FolderOf(table_path);
  std::unique_ptr<platform::File> f;
  // A folder already probed only needs the lock file opened; otherwise the probe both checks the
  // folder and yields the open to keep. Two threads may both probe a new folder; Add then just
  // inserts it again.
  if (FoldersProbed().Has(env, folder)) {
    auto opened = env.Open(lock_path, platform::OpenMode::kCreate);
    if (!opened.ok()) {
      return Status::IoError("folder " + folder +
                             ": cannot create lock file: " + opened.status().message());
    }
    f = std::move(opened).value();
  } else {
    DODU_ASSIGN_OR_RETURN(f, ProbeConflict(env, lock_path, folder));
    FoldersProbed().Add(env, folder);
  }
  return std::unique_ptr<LockFile>(new LockFile(std::move(f), env.clock()));
}

// Takes the open-mode byte shared or exclusive; an exclusive open also tells the index lock to
// skip its byte lock and keep the change word in memory.
Status LockFile::LockOpenMode(Sharing sharing) {
  DODU_RETURN_IF_ERROR(file_->TryLock(kOpenModeByte, 1,
                                      sharing == Sharing::kShared ? LockType::kShared : LockType::kExclusive));
  index_lock_.exclusive_open_ = sharing == Sharing::kExclusive;
  return Status::Ok();
}

// Does nothing under a file-wide lock or for a record already held; record n's byte is kRecordBase
// + n.
Status LockFile::LockRecord(RecNo n) {
  if (file_locked_ || records_.count(n.value)) return Status::Ok();
  DODU_RETURN_IF_ERROR(file_->TryLock(kRecordBase + n.value, 1, LockType::kExclusive));
  records_.insert(n.value);
  return Status::Ok();
}

// Forgets the record; its byte is unlocked only when no file-wide lock covers it.
void LockFile::UnlockRecord(RecNo n) {
  if (records_.erase(n.value) == 0 || file_locked_) return;
  (void)file_->Unlock(kRecordBase + n.value, 1);
}

Status LockFile::LockFileRange() {
  if (file_locked_) return Status::Ok();
  DODU_RETURN_IF_ERROR(file_->TryLock(kHeaderByte, 0, LockType::kExclusive));
  file_locked_ = true;
  return Status::Ok();
}

void LockFile::UnlockFileRange() {
  if (!file_locked_) return;
  // Unlocking the range drops the record and header locks inside it as well.
  (void)file_->Unlock(kHeaderByte, 0);
  file_locked_ = false;
  header_locked_ = false;
  records_.clear();
}

// Under a file-wide lock the header is already covered, so nothing is taken and header_locked_
// stays false.
Status LockFile::LockHeader() {
  if (file_locked_) return Status::Ok();
  DODU_RETURN_IF_ERROR(file_->TryLock(kHeaderByte, 1, LockType::kExclusive));
  header_locked_ = true;
  return Status::Ok();
}

// Leaves the byte alone unless it was taken on its own and no file-wide lock covers it.
void LockFile::UnlockHeader() {
  if (!header_locked_ || file_locked_) return;
  (void)file_->Unlock(kHeaderByte, 1);
  header_locked_ = false;
}

// Refused while any file, header or index lock is already held or the table is open exclusive, so
// this single lock over kIndexByte through kHeaderByte inclusive is always the outermost one.
Status LockFile::LockHeaderAndIndexes() {
  if (file_locked_ || header_locked_ || index_lock_.held() || index_lock_.exclusive_open_) {
    return Status::Invalid(path() + ": header and index locks taken together inside another lock");
  }
  DODU_RETURN_IF_ERROR(file_->TryLock(kIndexByte, kHeaderByte - kIndexByte + 1, LockType::kExclusive));
  header_locked_ = true;
  // The index hold starts at depth 1, exclusive, without a byte lock of its own, since the range
  // just taken covers it.
  index_lock_.BeginHold(true);
  return Status::Ok();
}

void LockFile::UnlockHeaderAndIndexes() {
  if (!header_locked_) return;
  header_locked_ = false;
  // Depth 1 means no Take nested inside this hold, so one unlock drops the whole range; otherwise
  // only the header byte goes and the index hold stays with its remaining takers.
  if (index_lock_.depth_ == 1) {
    index_lock_.depth_ = 0;
    index_lock_.exclusive_ = false;
    (void)file_->Unlock(kIndexByte, kHeaderByte - kIndexByte + 1);
    return;
  }
  // A hold of the index lock still open: it releases its byte itself.
  (void)file_->Unlock(kHeaderByte, 1);
  index_lock_.Release();
}

// Drops record and header locks only; the open-mode byte, the waiting mark and the index lock stay
// as they are.
void LockFile::UnlockAll() {
  if (file_locked_) {
    UnlockFileRange();
    return;
  }
  for (uint32_t r : records_) (void)file_->Unlock(kRecordBase + r, 1);
  records_.clear();
  UnlockHeader();
}

// A shared lock, so any number of stations can mark themselves waiting at once.
Status LockFile::MarkWaiting() {
  if (waiting_) return Status::Ok();
  DODU_RETURN_IF_ERROR(file_->TryLock(kWaitingByte, 1, LockType::kShared));
  waiting_ = true;
  return Status::Ok();
}

void LockFile::UnmarkWaiting() {
  if (!waiting_) return;
  (void)file_->Unlock(kWaitingByte, 1);
  waiting_ = false;
}

bool LockFile::OthersWaiting() {
  // A write lock is refused while any other open holds the read lock of a waiter.
  Status st = file_->TryLock(kWaitingByte, 1, LockType::kExclusive);
  // Granted means nobody else waits; a station that was itself waiting turns the byte back into a
  // shared lock instead of unlocking it. Errors other than a refusal count as nobody waiting.
  if (st.ok()) {
    if (waiting_) {
      (void)file_->TryLock(kWaitingByte, 1, LockType::kShared);
    } else {
      (void)file_->Unlock(kWaitingByte, 1);
    }
  }
  return st.IsLocked();
}

// Null for an empty path, a table that cannot be resolved, or any open or lock failure; otherwise
// the returned LockFile holds the waiting mark.
std::unique_ptr<LockFile> MarkWaitingFor(platform::Env& env, const std::string& table_path) {
  if (table_path.empty()) return nullptr;
  Result<std::string> on_disk = platform::ResolveExisting(env, table_path);
  if (!on_disk.ok()) return nullptr;
  Result<std::unique_ptr<LockFile>> lf = LockFile::Open(env, *on_disk);
  if (!lf.ok() || !(*lf)->MarkWaiting().ok()) return nullptr;
  return std::move(lf).value();
}

// A shared lock is refused only while another open holds the open-mode byte exclusive; when
// granted it is unlocked at once.
bool LockFile::OthersHoldExclusive() {
  Status st = file_->TryLock(kOpenModeByte, 1, LockType::kShared);
  if (st.ok()) (void)file_->Unlock(kOpenModeByte, 1);
  return st.IsLocked();
}

namespace {

// Two little-endian 32-bit halves, low first; callers pass buffers with at least at + 8 bytes.
uint64_t Le64At(std::string_view buf, size_t at) {
  uint64_t lo = *internal::GetLe32(buf, at), hi = *internal::GetLe32(buf, at + 4);
  return lo | (hi << 32);
}

}  // namespace

Result<uint64_t> LockFile::ReadChangeWord() {
  // Both words in one read: an append holds the index lock when it looks.
  const bool feed = index_lock_.held() && !index_lock_.word_known_ && !index_lock_.exclusive_open_;
  std::array<char, 16> bytes{};
  // Reads 16 bytes when the index word should come in the same read, otherwise only the 8-byte
  // change word.
  const std::span<std::byte> into(reinterpret_cast<std::byte*>(bytes.data()), feed ? 16 : 8);
  DODU_ASSIGN_OR_RETURN(size_t got, file_->ReadAt(kChangeWord, into));
  const std::string_view buf(bytes.data(), bytes.size());
  // The word after the change word goes to the index lock, so its next Look skips a read; a short
  // read gives 0.
  if (feed) index_lock_.Found(got >= 16 ? Le64At(buf, 8) : 0);
  // Bytes not read stay zero, and fewer than 8 read, as from a new lock file, gives 0.
  if (got < 8) return uint64_t{0};
  return Le64At(buf, 0);
}

// Stored little endian, low 32 bits first, as Le64At reads it.
Status LockFile::WriteChangeWord(uint64_t word) {
  std::string buf(8, '\0');
  internal::PutLe32(buf, 0, static_cast<uint32_t>(word));
  internal::PutLe32(buf, 4, static_cast<uint32_t>(word >> 32));
  return file_->WriteAt(kChangeWord, internal::AsBytes(std::string_view(buf)));
}

Status IndexChangeLock::Take(LockType type) {
  const bool exclusive = type == LockType::kExclusive;
  // Nested takes only count: a further shared take always, an exclusive one only when the hold is
  // already exclusive. A shared hold asked for exclusive goes on to lock the byte exclusively.
  if (depth_ > 0 && (exclusive_ || !exclusive)) {
    ++depth_;
    return Status::Ok();
  }
  if (!exclusive_open_) {
    // Changes last microseconds; a lock held for seconds is a station stuck inside one.
    constexpr int64_t kWaitMillis = 5000;
    // Polls every millisecond for at most 5000 ms; a refusal past the deadline becomes a Locked
    // error, any other lock error returns at once.
    const int64_t deadline = clock_.MonotonicMillis() + kWaitMillis;
    for (;;) {
      Status st = file_.TryLock(kLockByte, 1, type);
      if (st.ok()) break;
      if (!st.IsLocked()) return st;
      if (clock_.MonotonicMillis() >= deadline) {
        return Status::Locked(file_.path() + ": the table's indexes are held by another station");
      }
      clock_.SleepFor(std::chrono::milliseconds(1));
    }
  }
  if (depth_ == 0) {
    BeginHold(exclusive);
    return Status::Ok();
  }
  // An upgrade inside a hold: the hold becomes exclusive and one level deeper, so the matching
  // Release calls still bring it to zero.
  exclusive_ = exclusive_ || exclusive;
  ++depth_;
  return Status::Ok();
}

void IndexChangeLock::BeginHold(bool exclusive) {
  // The word is read again at the first look of the hold (kept in memory
  // under an exclusive open, where nobody else moves it).
  if (exclusive_open_ && announced_) ++word_;
  // Under shared opens the word stays unknown until Look or ReadChangeWord reads it.
  word_known_ = exclusive_open_;
  announced_ = false;
  exclusive_ = exclusive;
  depth_ = 1;
}

// Only the release that brings depth to zero unlocks the byte, and never under an exclusive open,
// which took none; releases at depth 0 do nothing.
void IndexChangeLock::Release() {
  if (depth_ == 0 || --depth_ > 0) return;
  if (!exclusive_open_) (void)file_.Unlock(kLockByte, 1);
  exclusive_ = false;
}

// Reads the word from the file at most once per hold, only when it is not yet known; a short read
// counts as 0.
Status IndexChangeLock::Look() {
  if (depth_ == 0) return Status::Invalid(file_.path() + ": index change word read without the lock");
  if (!word_known_) {
    std::string buf(8, '\0');
    DODU_ASSIGN_OR_RETURN(size_t got, file_.ReadAt(kWordOffset, internal::AsBytes(buf)));
    Found(got >= 8 ? Le64At(buf, 0) : 0);
  }
  return Status::Ok();
}

// own_to_ is the last word this open wrote or accepted; a word equal to it keeps the run, so after
// this open moves 7 to 8, a later Found(8) leaves the range 7 to 8.
void IndexChangeLock::Found(uint64_t word) {
  word_ = word;
  word_known_ = true;
  // Another station moved it since this open last did: the run of own
  // changes starts again here.
  if (word != own_to_) own_from_ = own_to_ = word;
}

// In a hold that announced a change, the result is the word after that change.
Result<uint64_t> IndexChangeLock::Word() {
  DODU_RETURN_IF_ERROR(Look());
  return word_ + (announced_ ? 1 : 0);
}

// True when the word moved from seen only through this open's own changes: with the range 7 to 8,
// seen 7 or 8 is unchanged and 6 is not; once another station writes 9 the range becomes 9 to 9.
Result<bool> IndexChangeLock::Unchanged(uint64_t seen) {
  DODU_RETURN_IF_ERROR(Look());
  return own_from_ <= seen && seen <= own_to_;
}

// Needs an exclusive hold; only the first announcement in a hold moves the word, later ones return
// at once.
Status IndexChangeLock::AnnounceChange() {
  if (depth_ == 0 || !exclusive_) return Status::Invalid(file_.path() + ": index changed without the lock");
  if (announced_) return Status::Ok();
  DODU_RETURN_IF_ERROR(Look());
  const uint64_t word = word_;
  // Under a shared open word + 1 is written to the file, little endian as in WriteChangeWord;
  // under an exclusive open only memory changes, and BeginHold adds the 1 at the next hold.
  if (!exclusive_open_) {
    std::string buf(8, '\0');
    internal::PutLe32(buf, 0, static_cast<uint32_t>(word + 1));
    internal::PutLe32(buf, 4, static_cast<uint32_t>((word + 1) >> 32));
    DODU_RETURN_IF_ERROR(file_.WriteAt(kWordOffset, internal::AsBytes(std::string_view(buf))));
  }
  announced_ = true;
  own_to_ = word + 1;
  return Status::Ok();
}

// Probes a fixed-name lock file inside the folder, adding the slash the path needs, and returns
// only the probe's status.
Status CheckFolderLocks(platform::Env& env, const std::string& folder) {
  std::string probe = folder;
  if (!probe.empty() && probe.back() != '/') probe += '/';
  return ProbeConflict(env, probe + "DODULOCK.LCK", folder).status();
}

// Tests the open-mode byte: exclusive granted means nobody has the table open, shared granted
// means others share it, both refused means someone holds it exclusively. Errors other than
// refusals are returned as they are.
Result<TableUse> ProbeTableUse(platform::Env& env, const std::string& table_path) {
  if (!env.Exists(table_path)) return Status::NotFound(table_path + ": no such table");
  DODU_ASSIGN_OR_RETURN(std::unique_ptr<LockFile> lf, LockFile::Open(env, table_path));
  Status w = lf->file_->TryLock(LockFile::kOpenModeByte, 1, LockType::kExclusive);
  if (w.ok()) return TableUse::kFree;
  if (!w.IsLocked()) return w;
  Status r = lf->file_->TryLock(LockFile::kOpenModeByte, 1, LockType::kShared);
  if (r.ok()) return TableUse::kShared;
  if (!r.IsLocked()) return r;
  return TableUse::kExclusive;
}

}  // namespace dodu::store
