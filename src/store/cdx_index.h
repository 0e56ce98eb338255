// A compact compound index file (.CDX) holding one tag, as other xBase tools
// read it: the B-tree of one key expression over a table, kept up to date by the
// table engine on every append and key change, and walked in key order by cursors.
//
// Order: keys compare as bytes (code page 850 text, or the sortable 8-byte form
// of numbers and dates, see key_expr.h); equal keys are ordered by record number.
// Deleted records keep their keys; hiding them is the table's navigation filter.
//
// Sharing. A CdxIndex reads its file through platform::File and keeps decoded
// nodes only while the file's change counter stays the same: every operation
// takes the index's lock and re-reads the small stamp at the top of the file
// (Refresh), so a change written by another station is seen at the next seek
// or skip. The index of a table takes the table's one lock of all its indexes
// instead (UseTableLock), and re-reads the stamp only when that lock's change
// word moved. Readers that run without a lock may meet a change half-written
// by another station; they get kCorrupt and may retry.
//
// Crash safety. Each change marks the stamp "being written" before it touches a
// node and clears the mark when done, so an index cut short by a killed process
// reports stamp().interrupted and must be rebuilt; a later change keeps that
// mark. The stamp also carries the table's rewrite generation and record count,
// for the opener to tell an index that does not belong to its table. An
// append whose entry fits its leaf writes no mark: the stamp goes first,
// clean and already counting the new record, then the leaf (and the parents
// of the last leaf, when the entry went after the last key); killed in
// between, the index counts a record its table does not, and the opener
// rebuilds it (doc/formats/cdx.md).
#ifndef DODU_STORE_CDX_INDEX_H_
#define DODU_STORE_CDX_INDEX_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/env.h"
#include "platform/status.h"
#include "store/field.h"
#include "store/key_expr.h"

namespace dodu::store {

class IndexChangeLock;

struct CdxEntry {
  std::string key;     // exactly the expression's key length
  uint32_t recno = 0;  // 1-based table record number
  bool operator==(const CdxEntry&) const = default;
};

struct CdxStamp {
  uint32_t generation = 0;    // the table's rewrite generation
  uint32_t record_count = 0;  // records of the table the index covers
  bool present = true;        // false: a file written by another tool, without a stamp
  bool interrupted = false;   // a change was cut short; the index must be rebuilt
  // Character keys in the national order (core/collation.h); false for a file
  // stamped under an earlier order (byte order, or accents folded into their
  // base letters) or written by another tool: the opener rebuilds those.
  bool national_order = true;
};

class CdxIndex {
 public:
  class Cursor;

  // Builds the index file at `path` (replaced when it exists) from `entries` in
  // any order, stamped with `generation` and `record_count`. The tag is named
  // `tag` (upper case, at most 10 characters), by default after the file name:
  // pass the final name's stem when building under a temporary name.
  // kInvalid: an entry whose key is not expr.length() bytes, or the same
  // (key, record) twice. kIoError from the file system. The file is not synced;
  // call Sync() before renaming it over another.
  static Result<CdxIndex> Create(platform::Env& env, const std::string& path, const KeyExpr& expr,
                                 std::vector<CdxEntry> entries, uint32_t generation,
                                 uint32_t record_count, std::string tag = "");
  // As Create, from the keys of a table's records in record order: `keys`
  // holds expr.length() bytes for record 1, then record 2, and so on.
  static Result<CdxIndex> CreateFromRecordKeys(platform::Env& env, const std::string& path, const KeyExpr& expr,
                                               std::string_view keys, uint32_t generation, uint32_t record_count,
                                               std::string tag = "");

  // Opens an existing index of a table with this layout; the key expression is
  // read from the file and compiled against `layout`. kNotFound: no file.
  // kCorrupt: not a valid index file, an expression that does not compile, or a
  // key length that disagrees with it (the opener rebuilds on kCorrupt).
  // kInvalid: a filtered, unique or descending tag (never written here).
  // `table_lock`: the lock of the indexes of the table this index belongs to
  // (as UseTableLock), taken for the open's look at the file; null: the index
  // file's own lock.
  static Result<CdxIndex> Open(platform::Env& env, const std::string& path, const Layout& layout,
                               bool writable = true, IndexChangeLock* table_lock = nullptr);

  CdxIndex(CdxIndex&&) noexcept;
  CdxIndex& operator=(CdxIndex&&) noexcept;
  ~CdxIndex();

  const KeyExpr& expr() const;
  const std::string& tag() const;
  const std::string& path() const;
  int key_length() const;

  // Every change and every locked read of this index takes `lock`, the one
  // lock of all the indexes of its table (lock_file.h), instead of the index
  // file's own lock; null goes back to the file's own. Every station must
  // lock an index one way: a table's indexes always by the table's lock. The
  // lock must outlive its use here. Set it while nothing is held.
  void UseTableLock(IndexChangeLock* lock);

  // Re-reads the stamp; drops cached nodes when the file changed since.
  Status Refresh();
  // The stamp as last read (Refresh to be current).
  const CdxStamp& stamp() const;
  // The file's change counter as last read: every change bumps it once.
  uint32_t change_counter() const;
  // Writes generation and record count into the stamp.
  Status SetStamp(uint32_t generation, uint32_t record_count);

  // Adds (key, recno). A record number beyond the stamped record count raises
  // the count to it (an append). kInvalid: wrong key length, or the pair is
  // already there. kCorrupt / kIoError: the file; the stamp then stays marked
  // interrupted.
  Status Insert(std::string_view key, uint32_t recno);
  // Removes (key, recno); kNotFound when absent.
  Status Remove(std::string_view key, uint32_t recno);

  // The entry of a table's new last record, added under the table's header
  // lock: `recno` is one past the records the table counts. As Insert, with
  // one more duty. Entries for records from `recno` on belong to no record:
  // a station killed inside its append wrote them and never the table's
  // count. The stamp then counts `recno` already; only then are the leaves
  // walked for them (once, after such a kill) and they are taken out in the
  // same change as the new entry goes in. When they cannot be, the entry goes
  // in all the same and the index stays marked for the opener's rebuild.
  // Afterwards the stamp counts `recno`.
  Status Append(std::string_view key, uint32_t recno);
  // The table's append of `recno` failed after Append: removes the entry as
  // Remove does, and the stamp counts recno - 1 again, as the table does.
  Status TakeBackAppend(std::string_view key, uint32_t recno);
  // A record's key changed: its entry moves from old_key to new_key in one
  // change (one mark, see BeginKeyChange); nothing when equal. kCorrupt when
  // old_key is not there (the record was missing from the order): the stamp
  // then stays marked interrupted, as after any failure inside the change.
  Status Update(std::string_view old_key, std::string_view new_key, uint32_t recno);

  // A key change around the record's own write, so that no failure leaves the
  // index quietly without the record's key or with its old one:
  // BeginKeyChange takes the index's change lock and marks the stamp "being
  // written" (a failure: nothing changed, nothing held); the KeyChange holds
  // the lock until Commit, Cancel or its destruction. Whatever fails after the
  // mark leaves it, so the next open rebuilds the index.
  class KeyChange;
  Result<KeyChange> BeginKeyChange();

  // The version of the index file on disk now (platform::File::Version).
  Result<platform::FileVersion> Version();

  // Every entry in index order (for checks and tests).
  Result<std::vector<CdxEntry>> ReadAll();
  // Walks the whole tree: order, sibling links, parent keys, node bounds.
  // kCorrupt names the first fault found.
  Status Check();
  Status Sync();

  // A cursor over this index. It must not outlive the index (moving the index
  // is fine).
  Cursor NewCursor();

  struct Impl;
  struct KeyRun;  // the keys of one build (cdx_index.cc)

 private:
  explicit CdxIndex(std::unique_ptr<Impl> impl);
  // Both creates end here.
  static Result<CdxIndex> CreateFromRun(platform::Env& env, const std::string& path, const KeyExpr& expr,
                                        const KeyRun& run, uint32_t generation, uint32_t record_count,
                                        std::string tag);
  std::unique_ptr<Impl> impl_;
};

class CdxIndex::KeyChange {
 public:
  KeyChange(KeyChange&& o) noexcept : impl_(o.impl_) { o.impl_ = nullptr; }
  KeyChange& operator=(KeyChange&&) = delete;
  // Releases the lock; the mark stays unless Commit or Cancel cleared it.
  ~KeyChange();

  // The record was written: moves its entry from old_key to new_key (equal
  // keys: nothing moves) and clears the mark. kCorrupt when old_key is not
  // there; any failure keeps the mark. Ends the change either way.
  Status Commit(std::string_view old_key, std::string_view new_key, uint32_t recno);
  // The record was not written: clears the mark. Ends the change.
  Status Cancel();

 private:
  friend class CdxIndex;
  explicit KeyChange(Impl* impl) : impl_(impl) {}
  Status End(Status st);
  Impl* impl_;  // null once ended
};

// A position in index order. After a failed seek without soft mode, or a Next
// past the last key, eof() is true and there is no current entry. Prev before the
// first key sets bof() and stays on the first. Every move refreshes the index
// first; a position whose leaf changed meanwhile is found again by its
// (key, recno), or the nearest one in the direction of the move.
class CdxIndex::Cursor {
 public:
  // Positions on the first key that starts with `key`: character seek keys may be
  // shorter than the key length (a partial match) and count as blank-padded
  // when longer; numeric and date seek keys are the 8-byte form. Answers found.
  // Not found: soft = false leaves eof(); soft = true positions on the first key
  // greater than `key` (eof() when there is none).
  Result<bool> Seek(std::string_view key, bool soft = false);
  // Character keys run in the national order (core/collation.h), where each
  // accented letter is a letter of its own: "AGUAS" is not found in "ÁGUAS DA
  // PRATA", and soft-seeks onto the first key after the AGUAS... ones.
  // Positions on exactly (key, recno); not found: as a soft seek would.
  Result<bool> SeekEntry(std::string_view key, uint32_t recno);
  Status Top();
  Status Bottom();
  Status Next();
  Status Prev();

  bool eof() const { return eof_; }
  bool bof() const { return bof_; }
  bool found() const { return found_; }
  bool valid() const { return !eof_; }
  // The current entry; only when valid().
  const std::string& key() const { return key_; }
  uint32_t recno() const { return recno_; }

 private:
  friend class CdxIndex;
  explicit Cursor(Impl* impl) : impl_(impl) {}
  // The descent of Seek: the first key not before `key` (character keys by
  // their weights in the national order, others by their bytes).
  Result<bool> SeekLetters(std::string_view key, bool soft);

  Impl* impl_;
  bool eof_ = true, bof_ = false, found_ = false;
  std::string key_;
  uint32_t recno_ = 0;
  uint32_t leaf_ = 0;
  size_t pos_ = 0;
  uint32_t counter_ = 0;
};

}  // namespace dodu::store

#endif  // DODU_STORE_CDX_INDEX_H_
