// The state behind a CdxIndex and its cursors: the open file, the stamp as last
// read, and the decoded nodes, valid while the file's change counter holds.
#ifndef DODU_STORE_INTERNAL_CDX_IMPL_H_
#define DODU_STORE_INTERNAL_CDX_IMPL_H_

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/collation.h"
#include "platform/env.h"
#include "store/cdx_index.h"
#include "store/lock_file.h"
#include "store/internal/cdx_format.h"

namespace dodu::store {

namespace cdx {

// Shared by the live index (cdx_index.cc) and the whole build (cdx_build.cc).
std::span<std::byte> Bytes(std::string& s);
std::span<const std::byte> Bytes(std::string_view s);
// Whether `path` is on a local disk (a network one is synced otherwise).
bool OnLocalDisk(platform::Env& env, const std::string& path);
// The stamp fields, written at `base` = where the magic goes.
void PutStamp(std::string& b, size_t base, uint32_t generation, uint32_t records, uint32_t counter,
              uint8_t state, bool national_order);

}  // namespace cdx

// The lock of an index without a table: a byte-range lock on the index file
// itself, far past its end. An index attached to a table (UseTableLock) takes
// the table's IndexChangeLock instead (lock_file.h), one for all its indexes.
// Either is held around every change (exclusive) and every read of the tree
// (shared): writers of two stations never interleave their nodes, and a reader
// never sees half a change. A rewrite replaces the file only under the file
// lock or an exclusive open of the table, and every station reopens the index
// after it.
inline constexpr uint64_t kChangeLockOffset = 0x7FFFFF00;

// A hold of the index's lock (Impl::Lock); released when destroyed.
class IndexLock {
 public:
  explicit IndexLock(CdxIndex::Impl* m) : m_(m) {}
  IndexLock(IndexLock&& o) noexcept : m_(o.m_) { o.m_ = nullptr; }
  IndexLock& operator=(IndexLock&&) = delete;
  // The lock stays held past this object: its new owner unlocks it.
  void Detach() { m_ = nullptr; }
  inline ~IndexLock();

 private:
  CdxIndex::Impl* m_;
};

struct CdxIndex::Impl {
  // One node of a root-to-leaf path and the entry taken in it.
  struct Step {
    uint32_t off = 0;
    std::shared_ptr<const cdx::Node> node;
    size_t idx = 0;
  };
  // True while an entry lies before the position sought.
  using Before = std::function<bool(const cdx::Entry&)>;

  platform::Env* env = nullptr;
  std::string path;
  std::unique_ptr<platform::File> file;
  bool writable = true;
  KeyExpr expr;
  std::string tag;
  int key_length = 0;
  char pad = ' ';
  uint32_t tag_header = cdx::kTagHeader;

  CdxStamp stamp;
  uint32_t counter = 0;
  // The file's first bytes as last read: the file header and, when the tag
  // header follows the tag directory as in our files, the head of the tag
  // header too, so one read refreshes stamp, free list and root and one
  // write ends a change (WriteHead).
  std::string head;
  // The stamp was marked interrupted when the change being written began: it
  // stays marked, whatever this change does (the index still needs its rebuild).
  bool was_interrupted = false;
  bool loaded = false;
  uint32_t root = 0;
  uint32_t free_head = cdx::kNoPage;
  uint64_t file_size = 0;
  bool root_changed = false, free_changed = false;
  // Nodes by offset; an empty pointer is a node given up for a change.
  std::unordered_map<uint32_t, std::shared_ptr<const cdx::Node>> cache;
  // A node block TakeNode emptied, held by nothing else: the next node
  // written takes it instead of a new one.
  std::shared_ptr<const cdx::Node> spare;
  // The leaf this open wrote last, as written (leaf_page_off 0: none held):
  // the next append after its last key patches this page instead of
  // encoding the whole leaf again. Dropped with the cache, and when the
  // node is freed, taken from the free list or written otherwise.
  uint32_t leaf_page_off = 0;
  std::string leaf_page;

  // The table's lock of all its indexes, or null: the index file's own lock.
  IndexChangeLock* table_lock = nullptr;
  // The table's index change word at which this index was last read or
  // changed (valid when seen_valid): while the word stays there, nobody
  // changed any index of the table, and what is held is current.
  uint64_t seen_word = 0;
  bool seen_valid = false;

  explicit Impl(KeyExpr e) : expr(std::move(e)) {}

  // Takes the index lock, waiting a few seconds at most (kLocked then), and
  // refreshes under it (under a table's lock only when its word moved).
  Result<IndexLock> Lock(platform::LockType type);
  void Unlock();
  // Before the first write of a change: a table's lock moves its word.
  Status Announce();
  // After a change that succeeded: what is held is the index as written.
  void Written();
  Status Refresh();
  Result<std::shared_ptr<const cdx::Node>> Read(uint32_t off);
  Status Write(uint32_t off, cdx::Node node);
  // The same with the node already encoded into `page`.
  Status WriteEncoded(uint32_t off, std::string_view page, cdx::Node node);
  Result<uint32_t> Alloc();
  Status Free(uint32_t off);
  Status WriteStamp(uint8_t state);
  // Where the head read by Refresh ends; the tag header is inside it when it
  // sits where our files put it.
  size_t HeadEnd() const;
  bool TagHeaderInHead() const { return tag_header == cdx::kTagHeader; }
  // Root, free list, the tag's version and the stamp (`state`) in one write
  // when the tag header is inside the head, else in one write each.
  Status WriteHead(uint8_t state);
  Status BeginChange();
  Status EndChange(uint32_t record_count);
  // Drops everything cached after a failed change.
  void Forget();

  // Root-to-leaf path to the first entry that is not Before. In an interior node
  // where every entry is Before, clamp = true takes the last child (an insert
  // past the end) and clamp = false ends the walk: the path is then empty.
  Result<std::vector<Step>> Descend(const Before& before, bool clamp);
  // The same with the test inlined (the seeks' hot path).
  template <typename F>
  Result<std::vector<Step>> DescendBy(const F& before, bool clamp);
  // Without the index lock: true when the file's stamp still shows the change
  // counter the cached nodes were read at and no change being written, so
  // the cached nodes are the index as it is now.
  bool CacheCurrent();
  // DescendBy (clamp false) through cached nodes alone, when CacheCurrent;
  // kNotFound when the stamp moved or a node on the way is not cached.
  template <typename F>
  Result<std::vector<Step>> CachedDescent(const F& before) {
    if (!local || !CacheCurrent()) return Status::NotFound(path + ": changed");
    cache_only = true;
    Result<std::vector<Step>> r = DescendBy(before, false);
    cache_only = false;
    return r;
  }
  bool cache_only = false;  // Read answers kNotFound for a node not cached
  // The file is on a local disk, where every process sees one page cache: a
  // read of its stamp without the lock is current. On a network share only
  // the lock makes another station's writes visible, so reads always take it.
  bool local = false;
  // The leftmost (or rightmost) leaf; an empty path when the index is empty.
  Result<std::vector<Step>> Edge(bool rightmost);

  // Writes the node of the path's end and what changes above it. `page`:
  // that node already encoded, known to fit.
  Status Settle(std::vector<Step>& path, cdx::Node node, bool append, const std::string* page = nullptr);
  // The node of `step`, to be changed and written: taken out of the cache
  // (moved when nothing else holds it, else copied); step.node is left null.
  cdx::Node TakeNode(Step& step);
  Status Shrink(std::vector<Step>& path, cdx::Node node);

  // The leaf an entry goes into or comes out of, as it is to be written, and
  // the path to it (Settle or Shrink writes it).
  struct LeafEdit {
    std::vector<Step> path;
    cdx::Node leaf;
    bool append = false;  // added after the leaf's last entry
  };
  // With (key, recno) added. kInvalid: already there.
  Result<LeafEdit> WithEntry(std::string_view key, uint32_t recno);
  // With (key, recno) taken out. kNotFound: not there.
  Result<LeafEdit> WithoutEntry(std::string_view key, uint32_t recno);
  // An append whose entry fits its leaf (no split, so no node allocated or
  // freed) writes no mark: the stamp goes first, clean and already counting
  // record `recno`, then the leaf, then, when the entry went after the leaf's
  // last key, each parent whose last key it becomes, from the leaf up. A
  // process killed in between leaves an index that counts a record its
  // table does not (the table's count is written after every index): the
  // opener rebuilds it, and the next append of that number takes the entry
  // out (TakeOutRecordsFrom, which finds a leaf whose parents were not
  // written yet through its other entries). Every other tree stays whole.
  // The leaf is encoded once, before anything is written: the page that
  // comes out is both the test that the entry fits and what is written.
  bool MayAppendWithoutMark(uint32_t recno) const;
  // The leaf's page with its new last entry added to leaf_page: when the
  // edit added after the last entry of that very leaf, the record number
  // fits the leaf's entry width and the key fits its free space. The page
  // is the one EncodeNode would give. False: encode the leaf whole.
  bool PatchedLeafPage(const LeafEdit& edit, std::string& page) const;
  Status AppendWithoutMark(LeafEdit& edit, uint32_t recno, const std::string& page);
  // Inside a change: takes out every entry of a record from `first` on. The
  // leaves are walked left to right (record numbers follow no key order).
  Status TakeOutRecordsFrom(uint32_t first);
  // The path to entry `e` of leaf `leaf`; kCorrupt when the descent to it
  // ends elsewhere.
  Result<std::vector<Step>> PathToLeafEntry(uint32_t leaf, const cdx::Entry& e);
  // Adds (key, recno) under the lock (Insert); the stamp then counts recno at least.
  Status AddEntry(std::string_view key, uint32_t recno);
  // Removes (key, recno) under the lock; the stamp then counts `count`.
  Status RemoveEntry(std::string_view key, uint32_t recno, uint32_t count);

  std::string Where(uint32_t off) const;
};

IndexLock::~IndexLock() {
  if (m_ != nullptr) m_->Unlock();
}

template <typename F>
Result<std::vector<CdxIndex::Impl::Step>> CdxIndex::Impl::DescendBy(const F& before, bool clamp) {
  constexpr int kMaxTreeDepth = 32;
  std::vector<Step> path;
  path.reserve(4);
  uint32_t off = root;
  for (int depth = 0;; ++depth) {
    if (depth >= kMaxTreeDepth) return Status::Corrupt(Where(off) + ": tree too deep (a cycle?)");
    Result<std::shared_ptr<const cdx::Node>> read = Read(off);
    if (!read.ok()) return read.status();
    std::shared_ptr<const cdx::Node> node = std::move(read).value();
    const auto& es = node->entries;
    size_t lo = 0, hi = es.size();
    while (lo < hi) {
      const size_t mid = lo + (hi - lo) / 2;
      if (before(es[mid])) {
        lo = mid + 1;
      } else {
        hi = mid;
      }
    }
    size_t idx = lo;
    if (node->leaf) {
      path.push_back({off, std::move(node), idx});
      return path;
    }
    if (es.empty()) return Status::Corrupt(Where(off) + ": empty interior node");
    if (idx == es.size()) {
      if (!clamp) return std::vector<Step>();
      idx = es.size() - 1;
    }
    const uint32_t child = es[idx].child;
    path.push_back({off, std::move(node), idx});
    off = child;
  }
}

// Key order: character keys (`pad` blank) in the national order of names,
// numeric and date keys by their bytes; then the record number.
inline int KeyCompare(std::string_view a, std::string_view b, char pad) {
  if (pad == ' ') {
    // Equal bytes weigh the same: the weights decide from the first bytes
    // that differ, found eight at a time (keys of one order often share long
    // runs, blank names above all).
    const size_t n = std::min(a.size(), b.size());
    size_t i = 0;
    while (i + 8 <= n && std::memcmp(a.data() + i, b.data() + i, 8) == 0) i += 8;
    return core::CompareNational(a.substr(i), b.substr(i));
  }
  const int c = a.compare(b);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}
inline bool EntryLess(const cdx::Entry& a, std::string_view key, uint32_t recno, char pad) {
  const int c = KeyCompare(a.key, key, pad);
  return c < 0 || (c == 0 && a.recno < recno);
}

}  // namespace dodu::store

#endif  // DODU_STORE_INTERNAL_CDX_IMPL_H_
