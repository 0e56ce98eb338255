// The companion lock file of a table, and the locks stations take in it.
//
// POSIX has no share modes, so every table "X.DBF" has beside it a lock file
// "X.DBF.LCK" (the table's whole file name + ".LCK": no file of the system ends
// so, and no xBase tool opens it). It is created on first use and never
// replaced or removed, so a table rebuilt by a rename keeps its locks. All locks
// are open-file-description locks taken without waiting: they conflict between
// two opens of one process as between two stations, and die with the open (or
// the process). The file holds no data a station depends on; its first eight
// bytes carry the table's change word (see below).
//
// Byte ranges locked:
//   16        open mode: shared open = read lock, exclusive open = write lock
//   17        probe byte of the "do locks work here" check
//   18        waiting mark: a station waiting for the table (for a shared or
//             an exclusive open, or for it to be free) holds a read lock here
//             while it waits; a station holding the table for a long run (a
//             batch import) tests it and lets the table go
//   24        index change lock: one lock for all the table's index files (see
//             IndexChangeLock below)
//   32        header (append) lock
//   64 + n    record n; the file lock is the write lock on [32, end), so it
//             covers the header lock and every record
//
// Change word: a rewrite that replaces the table (pack, zap...) writes the new
// generation here before it renames the new file in, while holding the file
// lock or the exclusive open. A station that sees the word change after one of
// its locks reopens the table by name. Bytes 8 to 15 carry the index change
// word (IndexChangeLock).
#ifndef DODU_STORE_LOCK_FILE_H_
#define DODU_STORE_LOCK_FILE_H_

#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "platform/env.h"
#include "platform/status.h"
#include "store/dbf_record.h"

namespace dodu::store {

enum class Sharing { kShared, kExclusive };

// How a table is held by others right now (see ProbeTableUse).
enum class TableUse { kFree, kShared, kExclusive };

// "X.DBF" -> "X.DBF.LCK".
std::string LockFilePath(const std::string& table_path);

// The change lock of a table's indexes (byte 24 of its lock file), one for
// every index file of the table: held exclusively around every change of any
// of them (an append holds it once for all of them), and shared around every
// read of an index's tree that relies on it (doc/formats/cdx.md, Locking).
//
// Index change word (bytes 8 to 15): moved by every station before it writes
// into an index of the table under this lock, and written at once, so that a
// station killed inside a change leaves it moved too. A station that finds it
// where it last saw it knows that nobody changed an index since, and keeps the
// index headers and nodes it holds without reading them again.
//
// Under an exclusive open of the table nobody else can hold it: every take
// succeeds at once, without a system call, and the word stays in memory.
class IndexChangeLock {
 public:
  IndexChangeLock(platform::File& file, platform::Clock& clock) : file_(file), clock_(clock) {}
  IndexChangeLock(const IndexChangeLock&) = delete;
  IndexChangeLock& operator=(const IndexChangeLock&) = delete;

  // Takes the lock, waiting up to 5 seconds for another station's hold
  // (kLocked then; a change lasts microseconds). Re-entrant within this open:
  // a take while held only counts (a shared hold asked for exclusive is raised
  // to it, and stays so until the outermost release). Each take that
  // succeeded is followed by one Release.
  Status Take(platform::LockType type);
  void Release();
  bool held() const { return depth_ > 0; }

  // The index change word as it is in this hold (read at the first call of
  // the hold; one more once the hold announced a change). Only while held.
  Result<uint64_t> Word();
  // Whether an index of the table read or written at word `seen` (by this
  // open) is as it was: every move of the word since was this open's own, so
  // that every change of the index went through the one object that holds it.
  // Only while held.
  Result<bool> Unchanged(uint64_t seen);
  // Called before writing into an index file while held exclusively: moves
  // the word, once per hold. kInvalid when not held exclusively.
  Status AnnounceChange();

 private:
  friend class LockFile;
  inline static constexpr uint64_t kWordOffset = 8;

  // A hold begins (the lock just taken, depth 1).
  void BeginHold(bool exclusive);
  // Reads the word once per hold.
  Status Look();
  void Found(uint64_t word);
  inline static constexpr uint64_t kLockByte = 24;

  platform::File& file_;
  platform::Clock& clock_;
  bool exclusive_open_ = false;  // the table is held exclusively: no system calls
  int depth_ = 0;
  bool exclusive_ = false;
  bool word_known_ = false;
  bool announced_ = false;
  uint64_t word_ = 0;
  // The words this open moved the word through, with no other station's move
  // between: from own_from_ (as found) to own_to_ (its last move).
  uint64_t own_from_ = 0, own_to_ = 0;
};

class LockFile {
 public:
  inline static constexpr uint64_t kChangeWord = 0;     // 8 bytes
  inline static constexpr uint64_t kOpenModeByte = 16;
  inline static constexpr uint64_t kProbeByte = 17;
  inline static constexpr uint64_t kWaitingByte = 18;
  inline static constexpr uint64_t kIndexByte = IndexChangeLock::kLockByte;
  inline static constexpr uint64_t kHeaderByte = 32;
  inline static constexpr uint64_t kRecordBase = 64;

  // Opens (creating when missing) the lock file of `table_path` and checks that
  // locks conflict on its filesystem: kIoError naming the folder when they do
  // not (some network mounts accept locks that do nothing).
  static Result<std::unique_ptr<LockFile>> Open(platform::Env& env, const std::string& table_path);

  // Shared or exclusive open mode; kLocked at once on a conflict.
  Status LockOpenMode(Sharing sharing);

  // Record n. kLocked at once when another open holds it or the file lock.
  // Held inside an own file lock, it is already covered and nothing changes.
  Status LockRecord(RecNo n);
  void UnlockRecord(RecNo n);
  bool HoldsRecord(RecNo n) const { return file_locked_ || records_.count(n.value) > 0; }
  const std::set<uint32_t>& held_records() const { return records_; }

  // The whole table: header and every record. kLocked at once on a conflict.
  Status LockFileRange();
  void UnlockFileRange();
  bool file_locked() const { return file_locked_; }

  // The header lock around an append. Inside an own file lock it is covered.
  Status LockHeader();
  void UnlockHeader();
  // The header lock and the index lock (a hold of index_lock()) in one call,
  // for an append to a table with indexes: bytes 24 to 32. kLocked at once
  // when another open holds either; kInvalid inside an own file lock, header
  // lock or index hold (take them one by one then). Unlocked together, once
  // every nested hold of the index lock is released.
  Status LockHeaderAndIndexes();
  void UnlockHeaderAndIndexes();

  // Releases record locks, the file lock and the header lock (not the open mode).
  void UnlockAll();

  // The waiting mark (byte 18 above), held by this open until unmarked or
  // closed. Several waiters may hold it at once.
  Status MarkWaiting();
  void UnmarkWaiting();
  // Whether another open holds the waiting mark.
  bool OthersWaiting();
  // Whether another open holds the table exclusively. Only for a lock file
  // opened to watch the table (it would drop an open mode of its own).
  bool OthersHoldExclusive();

  // The change word; read together with the index change word, which an
  // IndexChangeLock held at that moment takes as its word of the hold.
  Result<uint64_t> ReadChangeWord();
  Status WriteChangeWord(uint64_t word);

  const std::string& path() const { return file_->path(); }

  // The lock of the table's indexes, in this open.
  IndexChangeLock& index_lock() { return index_lock_; }

 private:
  friend Result<TableUse> ProbeTableUse(platform::Env& env, const std::string& table_path);
  LockFile(std::unique_ptr<platform::File> f, platform::Clock& clock)
      : file_(std::move(f)), index_lock_(*file_, clock) {}

  std::unique_ptr<platform::File> file_;
  IndexChangeLock index_lock_;
  std::set<uint32_t> records_;
  bool file_locked_ = false;
  bool header_locked_ = false;
  bool waiting_ = false;
};

// The waiting mark of table `table_path` (as named or as found on disk), held
// for as long as the returned lock file lives: every wait for a table takes it
// at the first refusal. Null when the table or its lock file cannot be had;
// the wait then goes on unmarked.
std::unique_ptr<LockFile> MarkWaitingFor(platform::Env& env, const std::string& table_path);

// Whether locks conflict on the filesystem of `folder`: two opens of a probe
// lock file there, one holds a write lock, the other must be refused.
// kIoError naming the folder when they do not conflict or the probe file cannot
// be made. The probe file is "DODULOCK.LCK".
Status CheckFolderLocks(platform::Env& env, const std::string& folder);

// How a table is held by others right now, tested by trying locks on its lock
// file (this process's own opens count as others). For "is terminal NN running":
// its folder list is then held exclusively. Missing table: kNotFound.
Result<TableUse> ProbeTableUse(platform::Env& env, const std::string& table_path);

}  // namespace dodu::store

#endif  // DODU_STORE_LOCK_FILE_H_
