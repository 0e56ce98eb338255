/*
 * Keeps one tag's B-tree in a compound index file: opening it, locking it, reading and writing its
 * nodes through a cache, and changing it. Open reads the file header and the tag directory, takes
 * the first tag, compiles its key expression and takes a shared lock once, which runs Refresh.
 * Every operation goes through Lock, which rereads the head and keeps the node cache only while
 * the change counter in the stamp is unchanged. A change runs BeginChange (counter up, writing
 * state), then WithEntry/Settle to add or WithoutEntry/Shrink to remove, then EndChange (head and
 * clean state); a failure calls Forget so nothing cached outlives it. An append past the stamp's
 * record count may skip the writing state and patch the last written leaf page instead.
 */
#include "store/cdx_index.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <set>
#include <span>

#include "core/collation.h"

#include "store/internal/cdx_impl.h"

namespace dodu::store {

using cdx::Entry;
using cdx::Node;

namespace cdx {

// Views the string's own storage as bytes, with no copy: the span holds only until the string is
// resized or destroyed.
std::span<std::byte> Bytes(std::string& s) { return {reinterpret_cast<std::byte*>(s.data()), s.size()}; }
std::span<const std::byte> Bytes(std::string_view s) {
  return {reinterpret_cast<const std::byte*>(s.data()), s.size()};
}

// The folder is the text before the last slash: "x.cdx" gives ".", "/x.cdx" gives "/". A failed
// query counts as not local, which turns off the cursor's step through held leaves.
bool OnLocalDisk(platform::Env& env, const std::string& path) {
  size_t slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  Result<bool> network = env.IsNetworkFilesystem(folder);
  return network.ok() && !*network;
}

// The stamp fields, written at `base` = where the magic goes.
void PutStamp(std::string& b, size_t base, uint32_t generation, uint32_t records, uint32_t counter, uint8_t state,
              bool national_order) {
  // Each field goes at its offset minus kOffStampMagic past `base`, so the same code fills a
  // stamp-only buffer (base 0, WriteStamp) or the whole head (base kOffStampMagic, WriteHead).
  std::memcpy(b.data() + base, cdx::kStampMagic, 4);
  cdx::PutLe32(b, base + cdx::kOffGeneration - cdx::kOffStampMagic, generation);
  cdx::PutLe32(b, base + cdx::kOffRecordCount - cdx::kOffStampMagic, records);
  cdx::PutLe32(b, base + cdx::kOffChangeCounter - cdx::kOffStampMagic, counter);
  b[base + cdx::kOffState - cdx::kOffStampMagic] = static_cast<char>(state);
  b[base + cdx::kOffOrder - cdx::kOffStampMagic] = static_cast<char>(national_order ? cdx::kOrderNational : 0);
}

}  // namespace cdx

using cdx::Bytes;
using cdx::OnLocalDisk;
using cdx::PutStamp;

namespace {

// Bounds every descent, so child links that form a cycle end in Corrupt instead of looping.
constexpr int kMaxDepth = 32;

// Fails with Corrupt naming `what` when the file ends before off + n; on success the buffer holds
// exactly n bytes.
Result<std::string> ReadExact(platform::File& file, uint64_t off, size_t n, const std::string& what) {
  std::string buf(n, '\0');
  DODU_ASSIGN_OR_RETURN(size_t got, file.ReadAt(off, Bytes(buf)));
  if (got != n) return Status::Corrupt(file.path() + ": " + what + " cut short");
  return buf;
}

// A node that no longer fits, cut into nodes that do: the first entry of each
// piece, then all.size(). An append at the right edge leaves the full node as
// it is and starts a new one; otherwise the cut is as even as the sizes allow.
// Measured in place: nothing is copied.
std::vector<size_t> SplitPoints(const std::vector<Entry>& all, bool leaf, int key_length, char pad, bool append) {
  // A leaf piece is measured by its encoded size against kLeafSpace, an interior piece by its
  // number of entries against InteriorCapacity.
  auto fits = [&](size_t first, size_t last) {
    std::span<const Entry> part(all.data() + first, last - first);
    return leaf ? cdx::LeafBytes(part, key_length, pad) <= cdx::kLeafSpace
                : part.size() <= cdx::InteriorCapacity(key_length);
  };
  const size_t n = all.size();
  if (fits(0, n)) return {0, n};
  // The old node keeps the first n - 1 entries and the new entry alone starts the next page, so
  // entries added in order leave full pages behind instead of half-full ones.
  if (append && n >= 2 && fits(0, n - 1)) return {0, n - 1, n};
  for (size_t d = 0; d < n; ++d) {
    // Tries cuts outward from the middle: for n = 10 the order is 5, 5, 4, 6, 3, 7 and so on; the
    // min keeps n / 2 - d from going below zero, and cuts at 0 or n are skipped.
    for (size_t j : {n / 2 - std::min(d, n / 2), n / 2 + d}) {
      if (j == 0 || j >= n) continue;
      if (fits(0, j) && fits(j, n)) return {0, j, n};
    }
  }
  // Long keys: no cut in two fits, pack greedily (one entry always fits a node).
  std::vector<size_t> cuts{0};
  // Starts a new piece before entry i when the current piece with i would not fit. Example: if
  // entries 0 to 2 fit but 0 to 3 do not, the cuts become 0, 3, and the next piece starts at entry
  // 3.
  for (size_t i = 1; i < n; ++i) {
    if (!fits(cuts.back(), i + 1)) cuts.push_back(i);
  }
  cuts.push_back(n);
  return cuts;
}

}  // namespace

// ---------------------------------------------------------------------------
// Impl: file access and the cache.

std::string CdxIndex::Impl::Where(uint32_t off) const { return path + " (node at " + std::to_string(off) + ")"; }

// When the tag header lies among the first bytes, one read of the head takes it along up to
// tag_header + 16; otherwise the head ends with the stamp.
size_t CdxIndex::Impl::HeadEnd() const {
  return TagHeaderInHead() ? tag_header + 16 : cdx::kStampEnd;
}

// A file without the stamp magic gets counter 0. The cache, root and file size are kept only when
// they were loaded and the counter read equals the one held; otherwise they are read again from
// the tag header.
Status CdxIndex::Impl::Refresh() {
  DODU_ASSIGN_OR_RETURN(head, ReadExact(*file, 0, HeadEnd(), "index header"));
  const std::string& h = head;
  CdxStamp s;
  s.present = std::memcmp(h.data() + cdx::kOffStampMagic, cdx::kStampMagic, 4) == 0;
  uint32_t c = 0;
  if (s.present) {
    s.generation = cdx::Le32(h, cdx::kOffGeneration);
    s.record_count = cdx::Le32(h, cdx::kOffRecordCount);
    c = cdx::Le32(h, cdx::kOffChangeCounter);
    s.interrupted = static_cast<uint8_t>(h[cdx::kOffState]) != cdx::kStateClean;
    s.national_order = static_cast<uint8_t>(h[cdx::kOffOrder]) == cdx::kOrderNational;
  } else {
    s.national_order = false;  // another tool's file: byte order, as far as we know
  }
  stamp = s;
  free_head = cdx::Le32(h, cdx::kOffFreeList);
  // Nothing changed since the nodes were read: the cached nodes and root stay as they are.
  if (loaded && c == counter) return Status::Ok();
  cache.clear();
  leaf_page_off = 0;
  std::string t;
  if (TagHeaderInHead()) {
    t = h.substr(tag_header, 16);
  } else {
    DODU_ASSIGN_OR_RETURN(t, ReadExact(*file, tag_header, 16, "tag header"));
  }
  // A file rebuilt with another key length under the same tag cannot be read with the compiled
  // expression, so it is rejected.
  if (cdx::Le16(t, cdx::kOffKeyLength) != key_length) return Status::Corrupt(path + ": key length changed");
  root = cdx::Le32(t, cdx::kOffRoot);
  DODU_ASSIGN_OR_RETURN(file_size, file->Size());
  // The counter and `loaded` are set only after the tag header and size are read, so a failure
  // above leaves them unequal to the file and the next Refresh reloads.
  counter = c;
  loaded = true;
  return Status::Ok();
}

// With a table lock, a word that is unchanged since this index last read or wrote skips the file
// entirely; otherwise the word is read before Refresh, so a change made after the read shows as a
// different word next time. Without one, a byte lock is retried every millisecond for up to five
// seconds, and Refresh always runs. The IndexLock exists before Refresh, so an error return
// releases it when it is destroyed.
Result<IndexLock> CdxIndex::Impl::Lock(platform::LockType type) {
  if (table_lock != nullptr) {
    DODU_RETURN_IF_ERROR(table_lock->Take(type));
    IndexLock lock(this);
    // Nobody else changed an index of the table since this one was last
    // read or written: what is held is the file as it is.
    if (loaded && seen_valid) {
      DODU_ASSIGN_OR_RETURN(bool unchanged, table_lock->Unchanged(seen_word));
      if (unchanged) return lock;
    }
    DODU_ASSIGN_OR_RETURN(uint64_t word, table_lock->Word());
    // Cleared before Refresh so a failed refresh leaves no word that would skip the next one.
    seen_valid = false;
    DODU_RETURN_IF_ERROR(Refresh());
    seen_word = word;
    seen_valid = true;
    return lock;
  }
  // Changes last microseconds; a lock held for seconds is a station stuck inside one.
  constexpr int64_t kWaitMillis = 5000;
  platform::Clock& clock = env->clock();
  const int64_t deadline = clock.MonotonicMillis() + kWaitMillis;
  for (;;) {
    Status st = file->TryLock(kChangeLockOffset, 1, type);
    if (st.ok()) break;
    // Only a conflict with another holder is retried; any other error returns at once.
    if (!st.IsLocked()) return st;
    if (clock.MonotonicMillis() >= deadline) return Status::Locked(path + ": index held by another station");
    clock.SleepFor(std::chrono::milliseconds(1));
  }
  IndexLock lock(this);
  DODU_RETURN_IF_ERROR(Refresh());
  return lock;
}

// Releases whichever lock Lock took; an error from the byte unlock is dropped.
void CdxIndex::Impl::Unlock() {
  if (table_lock != nullptr) {
    table_lock->Release();
  } else {
    (void)file->Unlock(kChangeLockOffset, 1);
  }
}

// Clears the seen word first: once a change starts, this process's own word no longer proves the
// file is as held.
Status CdxIndex::Impl::Announce() {
  seen_valid = false;
  return table_lock != nullptr ? table_lock->AnnounceChange() : Status::Ok();
}

// Records the word after this process's own change, so its next Lock sees no one else changed the
// file; if the word cannot be read, the next Lock refreshes.
void CdxIndex::Impl::Written() {
  if (table_lock == nullptr) return;
  Result<uint64_t> word = table_lock->Word();
  seen_valid = word.ok();
  if (seen_valid) seen_word = *word;
}

// With `loaded` false the next Lock reloads root, size and counter, and every node is read again.
void CdxIndex::Impl::Forget() {
  cache.clear();
  leaf_page_off = 0;
  loaded = false;
  seen_valid = false;
}

// Checks without any lock whether the held nodes still match the file: it rereads only the stamp
// bytes and requires the magic, the counter held and the clean state. A writer mid-change has the
// writing state, so this fails during it; with no stamp there is no counter to compare and it
// always fails.
bool CdxIndex::Impl::CacheCurrent() {
  if (!loaded || !stamp.present) return false;
  std::array<char, cdx::kStampEnd - cdx::kOffStampMagic> b{};
  Result<size_t> got = file->ReadAt(cdx::kOffStampMagic, {reinterpret_cast<std::byte*>(b.data()), b.size()});
  if (!got.ok() || *got != b.size()) return false;
  const std::string_view s(b.data(), b.size());
  return std::memcmp(b.data(), cdx::kStampMagic, 4) == 0 &&
         cdx::Le32(s, cdx::kOffChangeCounter - cdx::kOffStampMagic) == counter &&
         static_cast<uint8_t>(b[cdx::kOffState - cdx::kOffStampMagic]) == cdx::kStateClean;
}

// A slot emptied by TakeNode counts as a miss. With cache_only set, a miss returns NotFound
// without touching the file. Offsets must be page-aligned, at or past kFirstNode and end within
// file_size.
Result<std::shared_ptr<const Node>> CdxIndex::Impl::Read(uint32_t off) {
  auto it = cache.find(off);
  if (it != cache.end() && it->second != nullptr) return it->second;
  if (cache_only) return Status::NotFound(Where(off) + ": not held");
  if (off % cdx::kPageSize != 0 || off < cdx::kFirstNode || off + cdx::kPageSize > file_size) {
    return Status::Corrupt(Where(off) + ": index damaged: node outside the file");
  }
  DODU_ASSIGN_OR_RETURN(std::string page, ReadExact(*file, off, cdx::kPageSize, "index node"));
  DODU_ASSIGN_OR_RETURN(Node node,
                        cdx::DecodeNode(page, key_length, pad, Where(off), stamp.national_order));
  // The whole cache is dropped, not single nodes; nodes a caller still holds stay alive through
  // their shared pointers.
  if (cache.size() > 8192) cache.clear();
  // Made mutable, held const: TakeNode may move a node out that only it holds.
  std::shared_ptr<const Node> p = std::make_shared<Node>(std::move(node));
  cache[off] = p;
  return p;
}

// Fails with Invalid when the node does not fit a page; Settle encodes first and splits instead of
// calling this with a node too big.
Status CdxIndex::Impl::Write(uint32_t off, Node node) {
  auto page = cdx::EncodeNode(node, off == root, key_length, pad);
  if (!page) return Status::Invalid(Where(off) + ": node overflow");
  return WriteEncoded(off, *page, std::move(node));
}

// The saved leaf page is dropped before the write, so a failed write leaves no copy of bytes the
// file may not have. After it, a leaf's page is kept for PatchedLeafPage and the node goes into
// the cache slot.
Status CdxIndex::Impl::WriteEncoded(uint32_t off, std::string_view page, Node node) {
  if (off == leaf_page_off) leaf_page_off = 0;
  DODU_RETURN_IF_ERROR(file->WriteAt(off, Bytes(page)));
  if (node.leaf) {
    leaf_page.assign(page);
    leaf_page_off = off;
  }
  std::shared_ptr<const Node>& held = cache[off];
  // A use count of one means no one else can see the spare block, so writing through const_cast
  // changes nothing anyone holds.
  if (spare != nullptr && spare.use_count() == 1) {
    const_cast<Node&>(*spare) = std::move(node);
    held = std::move(spare);
  } else {
    held = std::make_shared<Node>(std::move(node));
  }
  return Status::Ok();
}

// An empty free list grows the file by one page; the page reaches the file only when it is
// written. Otherwise the head of the free list is taken and its left field, written by Free,
// becomes the new head.
Result<uint32_t> CdxIndex::Impl::Alloc() {
  if (free_head == cdx::kNoPage) {
    uint32_t off = static_cast<uint32_t>(file_size);
    file_size += cdx::kPageSize;
    return off;
  }
  uint32_t off = free_head;
  if (off % cdx::kPageSize != 0 || off < cdx::kFirstNode || off + cdx::kPageSize > file_size) {
    return Status::Corrupt(Where(off) + ": free list outside the file");
  }
  DODU_ASSIGN_OR_RETURN(std::string page, ReadExact(*file, off, cdx::kPageSize, "free node"));
  free_head = cdx::Le32(page, cdx::kOffLeft);
  free_changed = true;
  cache.erase(off);
  if (off == leaf_page_off) leaf_page_off = 0;
  return off;
}

// Pushes the page onto the free list through its left field. Example: head A, Free(B) writes
// B.left = A and makes B the head; the next Alloc returns B and makes A the head again.
Status CdxIndex::Impl::Free(uint32_t off) {
  std::string page(cdx::kPageSize, '\0');
  cdx::PutLe32(page, cdx::kOffLeft, free_head);
  cdx::PutLe32(page, cdx::kOffRight, cdx::kNoPage);
  if (off == leaf_page_off) leaf_page_off = 0;
  DODU_RETURN_IF_ERROR(file->WriteAt(off, Bytes(std::string_view(page))));
  cache.erase(off);
  free_head = off;
  free_changed = true;
  return Status::Ok();
}

// Writes only the stamp, with the counter held in memory, and copies it into the held head when
// the head covers it, so a later WriteHead from the head keeps it.
Status CdxIndex::Impl::WriteStamp(uint8_t state) {
  std::string b(cdx::kStampEnd - cdx::kOffStampMagic, '\0');
  // The order mark stays as read: only a rebuild puts the keys in the national order.
  PutStamp(b, 0, stamp.generation, stamp.record_count, counter, state, stamp.national_order);
  DODU_RETURN_IF_ERROR(file->WriteAt(cdx::kOffStampMagic, Bytes(std::string_view(b))));
  if (head.size() >= cdx::kStampEnd) std::memcpy(head.data() + cdx::kOffStampMagic, b.data(), b.size());
  stamp.present = true;
  stamp.interrupted = state != cdx::kStateClean;
  return Status::Ok();
}

// When the head does not hold the tag header, separate writes go out for the root (only if
// changed), the free list (only if changed) and the tag's version, and the stamp with its state
// comes after them. Otherwise the held head is patched and the range from the free-list field to
// the end of the tag's version field goes out in one write.
Status CdxIndex::Impl::WriteHead(uint8_t state) {
  if (!TagHeaderInHead() || head.size() < HeadEnd()) {
    if (root_changed) {
      std::string b(4, '\0');
      cdx::PutLe32(b, 0, root);
      DODU_RETURN_IF_ERROR(file->WriteAt(tag_header + cdx::kOffRoot, Bytes(std::string_view(b))));
    }
    if (free_changed) {
      std::string b(4, '\0');
      cdx::PutLe32(b, 0, free_head);
      DODU_RETURN_IF_ERROR(file->WriteAt(cdx::kOffFreeList, Bytes(std::string_view(b))));
    }
    // Readers of the format that cache nodes watch the tag's version number.
    std::string v(4, '\0');
    cdx::PutLe32(v, 0, counter);
    DODU_RETURN_IF_ERROR(file->WriteAt(tag_header + cdx::kOffVersion, Bytes(std::string_view(v))));
    return WriteStamp(state);
  }
  // Every other byte of the range is written back as read under the lock.
  cdx::PutLe32(head, cdx::kOffFreeList, free_head);
  cdx::PutLe32(head, tag_header + cdx::kOffRoot, root);
  cdx::PutLe32(head, tag_header + cdx::kOffVersion, counter);
  PutStamp(head, cdx::kOffStampMagic, stamp.generation, stamp.record_count, counter, state, stamp.national_order);
  const size_t end = tag_header + cdx::kOffVersion + 4;
  DODU_RETURN_IF_ERROR(file->WriteAt(cdx::kOffFreeList, Bytes(std::string_view(head).substr(
                                                             cdx::kOffFreeList, end - cdx::kOffFreeList))));
  stamp.present = true;
  stamp.interrupted = state != cdx::kStateClean;
  return Status::Ok();
}

// The state read before this change is kept, so a file already marked interrupted stays marked at
// EndChange. The counter goes up before the stamp is written, so the stamp carries the new counter
// and other readers' held nodes stop counting as current.
Status CdxIndex::Impl::BeginChange() {
  if (!writable) return Status::Invalid(path + ": index opened read only");
  DODU_RETURN_IF_ERROR(Announce());
  was_interrupted = stamp.interrupted;
  root_changed = free_changed = false;
  ++counter;
  return WriteStamp(cdx::kStateWriting);
}

// Stores the record count, writes root, free list and stamp, then records the table word so this
// process's next Lock needs no refresh.
Status CdxIndex::Impl::EndChange(uint32_t record_count) {
  stamp.record_count = record_count;
  DODU_RETURN_IF_ERROR(WriteHead(was_interrupted ? cdx::kStateWriting : cdx::kStateClean));
  Written();
  return Status::Ok();
}

// Only a record number past the count of a stamped, clean, writable file qualifies.
bool CdxIndex::Impl::MayAppendWithoutMark(uint32_t recno) const {
  return writable && stamp.present && !stamp.interrupted && recno > stamp.record_count;
}

// Builds the new leaf page by adding one entry to the saved bytes of the last leaf written,
// without encoding the whole node. It applies only to an append into that same leaf when the saved
// page holds exactly the entries before it. Each entry is a fixed run of `bytes` bytes packing
// recno, shared count and trailing count; key bytes fill the page from the end of the free space
// downward.
bool CdxIndex::Impl::PatchedLeafPage(const LeafEdit& edit, std::string& page) const {
  const size_t n = edit.leaf.entries.size();
  if (!edit.append || n < 2 || leaf_page_off == 0 || edit.path.back().off != leaf_page_off ||
      leaf_page.size() != cdx::kPageSize || cdx::Le16(leaf_page, cdx::kOffKeyCount) != n - 1) {
    return false;
  }
  const int recno_bits = static_cast<uint8_t>(leaf_page[cdx::kOffRecnoBits]);
  const int dup_bits = static_cast<uint8_t>(leaf_page[cdx::kOffDupBits]);
  const size_t bytes = static_cast<uint8_t>(leaf_page[cdx::kOffEntryBytes]);
  const cdx::Entry& added = edit.leaf.entries[n - 1];
  // The record number must fit its bits; at 32 or more bits any uint32_t fits, and the test also
  // keeps the shift in range.
  if (recno_bits < 32 && (added.recno >> recno_bits) != 0) return false;
  // Trailing pad bytes, then the bytes shared with the key before (the rule
  // of the encoder: the shared run stops where the padding starts).
  const std::string_view key = added.key, prev = edit.leaf.entries[n - 2].key;
  const size_t klen = key.size();
  size_t trail = 0;
  while (trail < klen && key[klen - 1 - trail] == pad) ++trail;
  // Example with pad ' ': key "AB  " after "AA  " gives trail 2, dup 1, so one byte, "B", is
  // stored.
  size_t dup = 0;
  while (dup < klen - trail && prev[dup] == key[dup]) ++dup;
  const size_t stored = klen - trail - dup;
  const size_t free = cdx::Le16(leaf_page, cdx::kOffFreeSpace);
  // Example: with bytes = 4, ten entries already and free = 100, the new entry goes at kLeafStart
  // + 40, its key bytes end at kLeafStart + 140, and free drops to 96 minus the stored bytes.
  const size_t entries_end = cdx::kLeafStart + (n - 1) * bytes;
  const size_t keys_start = entries_end + free;
  if (bytes + stored > free || keys_start > cdx::kPageSize) return false;
  page = leaf_page;
  const uint64_t packed = uint64_t{added.recno} | (uint64_t{dup} << recno_bits) |
                          (uint64_t{trail} << (recno_bits + dup_bits));
  // The packed entry goes out least significant byte first.
  for (size_t j = 0; j < bytes; ++j) page[entries_end + j] = static_cast<char>((packed >> (8 * j)) & 0xFF);
  std::memcpy(page.data() + keys_start - stored, key.data() + dup, stored);
  cdx::PutLe16(page, cdx::kOffKeyCount, static_cast<uint16_t>(n));
  cdx::PutLe16(page, cdx::kOffFreeSpace, static_cast<uint16_t>(free - bytes - stored));
  return true;
}

// The head goes out first, clean, with the new counter and a count that already includes recno;
// then Settle writes the leaf, using `page` for it, and any parent whose last key changed. A
// station killed before the leaf lands leaves a count that makes an Append of the same number take
// out entries from it. A failure after the head marks the file writing so the next open rebuilds
// it.
Status CdxIndex::Impl::AppendWithoutMark(LeafEdit& edit, uint32_t recno, const std::string& page) {
  if (Status st = Announce(); !st.ok()) {
    Forget();
    return st;
  }
  was_interrupted = false;
  root_changed = free_changed = false;
  ++counter;
  stamp.record_count = recno;
  Status st = WriteHead(cdx::kStateClean);
  // The leaf fits: Settle writes it and then the parents whose last key changed.
  if (st.ok()) st = Settle(edit.path, std::move(edit.leaf), edit.append, &page);
  if (!st.ok()) {
    // Whatever reached the file, the mark makes the next open rebuild it.
    (void)WriteStamp(cdx::kStateWriting);
    Forget();
    return st;
  }
  Written();
  return st;
}

// ---------------------------------------------------------------------------
// Impl: walking and changing the tree.

Result<std::vector<CdxIndex::Impl::Step>> CdxIndex::Impl::Descend(const Before& before, bool clamp) {
  return DescendBy(before, clamp);
}

// Follows the first or last entry of each node down to a leaf. An empty leaf root means an empty
// index and gives an empty path; an empty interior node is corrupt.
Result<std::vector<CdxIndex::Impl::Step>> CdxIndex::Impl::Edge(bool rightmost) {
  std::vector<Step> path;
  uint32_t off = root;
  for (int depth = 0;; ++depth) {
    if (depth >= kMaxDepth) return Status::Corrupt(Where(off) + ": tree too deep (a cycle?)");
    DODU_ASSIGN_OR_RETURN(auto node, Read(off));
    if (node->entries.empty()) {
      if (node->leaf) return std::vector<Step>();
      return Status::Corrupt(Where(off) + ": empty interior node");
    }
    size_t idx = rightmost ? node->entries.size() - 1 : 0;
    path.push_back({off, node, idx});
    if (node->leaf) return path;
    off = node->entries[idx].child;
  }
}

// Works from the changed leaf upward. A node that fits is written; the climb stops at the root or
// when the parent's entry already names the node's last key; otherwise the parent takes the new
// last key and is handled next. A node that does not fit is split into pieces written at its own
// page and newly allocated ones, chained as siblings; the parent's entry takes the first piece's
// last key and entries for the other pieces go right after it. A split root gets a new root above
// it.
Status CdxIndex::Impl::Settle(std::vector<Step>& path, Node node, bool append, const std::string* page) {
  size_t level = path.size() - 1;
  uint32_t off = path[level].off;
  // A page passed in serves only the first level; every level above is encoded here.
  for (;; page = nullptr) {
    // A node that fits its page is written as it is, and the level above at
    // most takes its new last key (most changes: nothing split, nothing
    // allocated but the page).
    std::optional<std::string> encoded;
    if (page == nullptr) {
      encoded = cdx::EncodeNode(node, off == root, key_length, pad);
      if (encoded) page = &*encoded;
    }
    if (page != nullptr) {
      if (off == root) return WriteEncoded(off, *page, std::move(node));
      --level;
      const size_t idx = path[level].idx;
      const Entry& last = node.entries.back();
      {
        const Entry& pe = path[level].node->entries[idx];
        if (pe.key == last.key && pe.recno == last.recno) return WriteEncoded(off, *page, std::move(node));
      }
      Node parent = TakeNode(path[level]);
      // The append shape carries up only while the node is its parent's last child.
      append = append && idx + 1 == parent.entries.size();
      parent.entries[idx].key = last.key;
      parent.entries[idx].recno = last.recno;
      DODU_RETURN_IF_ERROR(WriteEncoded(off, *page, std::move(node)));
      node = std::move(parent);
      off = path[level].off;
      continue;
    }
    // Too big for one page: split.
    const std::vector<size_t> cuts =
        SplitPoints(node.entries, node.leaf, key_length, pad, append && node.right == cdx::kNoPage);
    const size_t pieces = cuts.size() - 1;
    std::vector<uint32_t> offs{off};
    for (size_t i = 1; i < pieces; ++i) {
      DODU_ASSIGN_OR_RETURN(uint32_t o, Alloc());
      offs.push_back(o);
    }
    const bool is_root = off == root;
    uint32_t new_root = 0;
    // The old root page keeps the first piece; the new root goes on a fresh page.
    if (is_root && pieces > 1) {
      DODU_ASSIGN_OR_RETURN(new_root, Alloc());
      root = new_root;
      root_changed = true;
    }
    // The last entry of each piece, for the level above.
    std::vector<Entry> lasts;
    lasts.reserve(pieces);
    for (size_t i = 0; i < pieces; ++i) {
      const Entry& e = node.entries[cuts[i + 1] - 1];
      // Each piece's last key and record, with the piece's page as the child, for the entries
      // above.
      lasts.push_back({e.key, e.recno, offs[i]});
    }
    const uint32_t old_right = node.right;
    // Example: three pieces at X, A1, A2 link X to A1 to A2, with X keeping the old left and A2
    // taking the old right, whose left link is then moved to A2 below.
    for (size_t i = 0; i < pieces; ++i) {
      Node piece;
      piece.leaf = node.leaf;
      piece.left = i == 0 ? node.left : offs[i - 1];
      piece.right = i + 1 < pieces ? offs[i + 1] : old_right;
      if (pieces == 1) {
        piece.entries = std::move(node.entries);
      } else {
        piece.entries.assign(std::make_move_iterator(node.entries.begin() + static_cast<std::ptrdiff_t>(cuts[i])),
                             std::make_move_iterator(node.entries.begin() + static_cast<std::ptrdiff_t>(cuts[i + 1])));
      }
      DODU_RETURN_IF_ERROR(Write(offs[i], std::move(piece)));
    }
    if (pieces > 1 && old_right != cdx::kNoPage) {
      DODU_ASSIGN_OR_RETURN(auto nb, Read(old_right));
      Node n = *nb;
      n.left = offs.back();
      DODU_RETURN_IF_ERROR(Write(old_right, std::move(n)));
    }
    // The new root holds the pieces' last entries; the loop writes it next, and as root it ends
    // there.
    if (is_root) {
      if (pieces == 1) return Status::Ok();
      Node r;
      r.leaf = false;
      r.entries = std::move(lasts);
      node = std::move(r);
      off = new_root;
      append = false;
      continue;
    }
    --level;
    const size_t idx = path[level].idx;
    {
      const Node& above = *path[level].node;
      const Entry& pe = above.entries[idx];
      // One piece whose last entry is unchanged leaves every level above as it was.
      if (pieces == 1 && pe.key == lasts[0].key && pe.recno == lasts[0].recno) return Status::Ok();
    }
    Node parent = TakeNode(path[level]);
    append = append && idx + 1 == parent.entries.size();
    Entry& pe = parent.entries[idx];
    pe.key = std::move(lasts[0].key);
    pe.recno = lasts[0].recno;
    for (size_t i = 1; i < pieces; ++i) {
      parent.entries.insert(parent.entries.begin() + static_cast<std::ptrdiff_t>(idx + i), std::move(lasts[i]));
    }
    node = std::move(parent);
    off = path[level].off;
  }
}

Node CdxIndex::Impl::TakeNode(Step& step) {
  // The node is about to change: the cache gives it up, and when nothing else
  // holds it (no path but this one), its entries move out instead of being
  // copied. Every change that fails afterwards forgets the whole cache.
  // Its slot in the cache stays (empty) for the node written there next,
  // and a node only this path held lends its block to that node (spare).
  auto it = cache.find(step.off);
  if (it != cache.end() && it->second == step.node) it->second.reset();
  std::shared_ptr<const Node> held = std::move(step.node);
  // Another owner keeps seeing the old node, so the caller gets a copy.
  if (held.use_count() != 1) return *held;
  Node taken = std::move(const_cast<Node&>(*held));
  spare = std::move(held);
  return taken;
}

// Works upward after an entry is removed; nodes are never merged with siblings, only a node left
// empty is taken out. An empty non-root node is unlinked from both neighbours, freed and its
// parent entry erased; a non-empty one is written, and the climb stops once the parent's entry
// already names its last key. At the root, interior roots with a single child are freed one after
// another and the child becomes root.
Status CdxIndex::Impl::Shrink(std::vector<Step>& path, Node node) {
  size_t level = path.size() - 1;
  uint32_t off = path[level].off;
  for (;;) {
    if (off == root) {
      // A root with one child hands the root over to it.
      while (!node.leaf && node.entries.size() == 1) {
        uint32_t child = node.entries[0].child;
        DODU_RETURN_IF_ERROR(Free(off));
        root = child;
        root_changed = true;
        off = child;
        DODU_ASSIGN_OR_RETURN(auto c, Read(child));
        node = *c;
        node.left = node.right = cdx::kNoPage;
      }
      // An interior root with no entries becomes an empty leaf, which Edge reads as an empty index
      // instead of corrupt.
      if (!node.leaf && node.entries.empty()) node.leaf = true;
      return Write(off, node);
    }
    // The parent is copied, leaving the cached node as it is until the parent is written.
    Node parent = *path[level - 1].node;
    size_t idx = path[level - 1].idx;
    if (node.entries.empty()) {
      if (node.left != cdx::kNoPage) {
        DODU_ASSIGN_OR_RETURN(auto l, Read(node.left));
        Node n = *l;
        n.right = node.right;
        DODU_RETURN_IF_ERROR(Write(node.left, n));
      }
      if (node.right != cdx::kNoPage) {
        DODU_ASSIGN_OR_RETURN(auto r, Read(node.right));
        Node n = *r;
        n.left = node.left;
        DODU_RETURN_IF_ERROR(Write(node.right, n));
      }
      DODU_RETURN_IF_ERROR(Free(off));
      parent.entries.erase(parent.entries.begin() + static_cast<std::ptrdiff_t>(idx));
    } else {
      DODU_RETURN_IF_ERROR(Write(off, node));
      const Entry& last = node.entries.back();
      Entry& pe = parent.entries[idx];
      if (pe.key == last.key && pe.recno == last.recno) return Status::Ok();
      pe.key = last.key;
      pe.recno = last.recno;
    }
    --level;
    off = path[level].off;
    node = std::move(parent);
  }
}

// ---------------------------------------------------------------------------
// CdxIndex.

CdxIndex::CdxIndex(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
CdxIndex::CdxIndex(CdxIndex&&) noexcept = default;
CdxIndex& CdxIndex::operator=(CdxIndex&&) noexcept = default;
CdxIndex::~CdxIndex() = default;

const KeyExpr& CdxIndex::expr() const { return impl_->expr; }
const std::string& CdxIndex::tag() const { return impl_->tag; }
const std::string& CdxIndex::path() const { return impl_->path; }
int CdxIndex::key_length() const { return impl_->key_length; }
const CdxStamp& CdxIndex::stamp() const { return impl_->stamp; }
uint32_t CdxIndex::change_counter() const { return impl_->counter; }
// Taking the shared lock is the refresh; the lock is released on return.
Status CdxIndex::Refresh() {
  DODU_ASSIGN_OR_RETURN(IndexLock lock, impl_->Lock(platform::LockType::kShared));
  return Status::Ok();
}
Status CdxIndex::Sync() { return impl_->file->Sync(); }
CdxIndex::Cursor CdxIndex::NewCursor() { return Cursor(impl_.get()); }

// Clears the seen word so the first Lock through the new lock reads the file again.
void CdxIndex::UseTableLock(IndexChangeLock* lock) {
  impl_->table_lock = lock;
  impl_->seen_valid = false;
}

// Checks the compound flag and that the tag directory's key length is the tag-name length, then
// descends the directory's first entries to its first tag, whose record number is the tag's header
// offset. The tag header gives key length and options; filtered, unique and descending orders are
// refused. The key expression is the NUL-ended text at key_pos in the pool and must compile
// against the table and have the key length.
Result<CdxIndex> CdxIndex::Open(platform::Env& env, const std::string& path, const Layout& layout, bool writable,
                                IndexChangeLock* table_lock) {
  if (!env.Exists(path)) return Status::NotFound(path + ": index file not found");
  DODU_ASSIGN_OR_RETURN(auto file,
                        env.Open(path, writable ? platform::OpenMode::kReadWrite : platform::OpenMode::kRead));
  auto corrupt = [&](const std::string& what) { return Status::Corrupt(path + ": " + what); };
  DODU_ASSIGN_OR_RETURN(uint64_t size, file->Size());
  DODU_ASSIGN_OR_RETURN(std::string h, ReadExact(*file, 0, cdx::kHeaderSize, "index header"));
  if (!(static_cast<uint8_t>(h[cdx::kOffOptions]) & cdx::kOptCompound) ||
      cdx::Le16(h, cdx::kOffKeyLength) != cdx::kTagNameLength) {
    return corrupt("not a compound index file");
  }
  // The tag directory: the first tag of its leftmost leaf.
  uint32_t off = cdx::Le32(h, cdx::kOffRoot);
  Entry first;
  for (int depth = 0;; ++depth) {
    // Bounds the descent and keeps each directory page aligned and within the file.
    if (depth >= kMaxDepth || off % cdx::kPageSize != 0 || off < cdx::kHeaderSize || off + cdx::kPageSize > size) {
      return corrupt("bad tag directory");
    }
    DODU_ASSIGN_OR_RETURN(std::string page, ReadExact(*file, off, cdx::kPageSize, "tag directory"));
    DODU_ASSIGN_OR_RETURN(Node n, cdx::DecodeNode(page, cdx::kTagNameLength, ' ', path + " (tag directory)"));
    if (n.entries.empty()) return corrupt("no tag in the index file");
    if (n.leaf) {
      first = n.entries[0];
      break;
    }
    off = n.entries[0].child;
  }
  const uint32_t tag_header = first.recno;
  if (tag_header % cdx::kPageSize != 0 || tag_header < cdx::kHeaderSize || tag_header + cdx::kHeaderSize > size) {
    return corrupt("tag header outside the file");
  }
  DODU_ASSIGN_OR_RETURN(std::string t, ReadExact(*file, tag_header, cdx::kHeaderSize, "tag header"));
  int klen = cdx::Le16(t, cdx::kOffKeyLength);
  uint8_t options = static_cast<uint8_t>(t[cdx::kOffOptions]);
  if (klen < 1 || klen > kMaxKeyLength) return corrupt("bad key length");
  if ((options & (cdx::kOptFor | cdx::kOptUnique)) || cdx::Le16(t, cdx::kOffDescending) != 0) {
    return Status::Invalid(path + ": filtered, unique or descending index orders are not supported");
  }
  std::string_view pool(t.data() + cdx::kOffPool, cdx::kPoolSize);
  size_t key_pos = cdx::Le16(t, cdx::kOffKeyPos);
  if (key_pos >= pool.size()) return corrupt("bad key expression");
  std::string_view text = pool.substr(key_pos);
  size_t nul = text.find('\0');
  // A NUL right at key_pos means an empty expression.
  if (nul == std::string_view::npos || nul == 0) return corrupt("bad key expression");
  text = text.substr(0, nul);
  auto expr = KeyExpr::Compile(text, layout);
  if (!expr.ok()) return corrupt("key expression does not fit the table: " + expr.status().message());
  if (expr->length() != klen) return corrupt("key length disagrees with the expression " + std::string(text));

  std::string name = first.key;
  while (!name.empty() && (name.back() == ' ' || name.back() == '\0')) name.pop_back();
  auto impl = std::make_unique<Impl>(std::move(expr).value());
  impl->env = &env;
  impl->path = path;
  impl->file = std::move(file);
  impl->writable = writable;
  impl->tag = name;
  impl->key_length = klen;
  // Character keys pad with blanks, every other type with zero bytes.
  impl->pad = impl->expr.type() == KeyType::kCharacter ? ' ' : '\0';
  impl->tag_header = tag_header;
  impl->local = OnLocalDisk(env, path);
  impl->table_lock = table_lock;
  {
    // Under the lock: a change another station is writing right now ends first.
    DODU_ASSIGN_OR_RETURN(IndexLock lock, impl->Lock(platform::LockType::kShared));
  }
  return CdxIndex(std::move(impl));
}

// The generation is set between BeginChange and EndChange, so it goes out with the record count
// and the clean state.
Status CdxIndex::SetStamp(uint32_t generation, uint32_t record_count) {
  DODU_ASSIGN_OR_RETURN(IndexLock lock, impl_->Lock(platform::LockType::kExclusive));
  DODU_RETURN_IF_ERROR(impl_->BeginChange());
  impl_->stamp.generation = generation;
  Status st = impl_->EndChange(record_count);
  if (!st.ok()) impl_->Forget();
  return st;
}

// Descends with clamp set, inserts the entry at the position found and reports an append when it
// lands as the leaf's last entry. The same key and record number already present is refused.
Result<CdxIndex::Impl::LeafEdit> CdxIndex::Impl::WithEntry(std::string_view key, uint32_t recno) {
  DODU_ASSIGN_OR_RETURN(auto path, DescendBy([&](const Entry& e) { return EntryLess(e, key, recno, pad); }, true));
  size_t idx = path.back().idx;
  {
    const Node& found = *path.back().node;
    if (idx < found.entries.size() && found.entries[idx].key == key && found.entries[idx].recno == recno) {
      return Status::Invalid(this->path + ": record " + std::to_string(recno) + " is already in the index");
    }
  }
  Node leaf = TakeNode(path.back());
  leaf.entries.insert(leaf.entries.begin() + static_cast<std::ptrdiff_t>(idx), Entry{std::string(key), recno, 0});
  const bool append = idx + 1 == leaf.entries.size();
  return LeafEdit{std::move(path), std::move(leaf), append};
}

// A key of the wrong length cannot be in the index, so it is reported as absent without a descent.
// The leaf is copied, not taken from the cache.
Result<CdxIndex::Impl::LeafEdit> CdxIndex::Impl::WithoutEntry(std::string_view key, uint32_t recno) {
  auto absent = [&] { return Status::NotFound(this->path + ": record " + std::to_string(recno) + " not in the index"); };
  if (key.size() != static_cast<size_t>(key_length)) return absent();
  DODU_ASSIGN_OR_RETURN(auto path, DescendBy([&](const Entry& e) { return EntryLess(e, key, recno, pad); }, false));
  if (path.empty()) return absent();
  Node leaf = *path.back().node;
  size_t idx = path.back().idx;
  if (idx >= leaf.entries.size() || leaf.entries[idx].key != key || leaf.entries[idx].recno != recno) {
    return absent();
  }
  leaf.entries.erase(leaf.entries.begin() + static_cast<std::ptrdiff_t>(idx));
  return LeafEdit{std::move(path), std::move(leaf), false};
}

// A qualifying append first tries the patched page, then a full encoding that fits one page; a
// leaf that needs a split takes the marked path below.
Status CdxIndex::Impl::AddEntry(std::string_view key, uint32_t recno) {
  // The index lock keeps the file as read: the path stays good.
  DODU_ASSIGN_OR_RETURN(LeafEdit edit, WithEntry(key, recno));
  if (MayAppendWithoutMark(recno)) {
    std::string patched;
    if (PatchedLeafPage(edit, patched)) return AppendWithoutMark(edit, recno, patched);
    if (std::optional<std::string> page = cdx::EncodeNode(edit.leaf, edit.path.back().off == root, key_length, pad)) {
      return AppendWithoutMark(edit, recno, *page);
    }
  }
  // The mark already counts an appended record: a station killed inside the
  // change leaves the count that tells the next append of the same number
  // to take this entry out (Append).
  stamp.record_count = std::max(stamp.record_count, recno);
  Status st = BeginChange();
  if (st.ok()) st = Settle(edit.path, std::move(edit.leaf), edit.append);
  if (st.ok()) st = EndChange(stamp.record_count);
  if (!st.ok()) Forget();
  return st;
}

Status CdxIndex::Impl::RemoveEntry(std::string_view key, uint32_t recno, uint32_t count) {
  DODU_ASSIGN_OR_RETURN(LeafEdit edit, WithoutEntry(key, recno));
  Status st = BeginChange();
  if (st.ok()) st = Shrink(edit.path, std::move(edit.leaf));
  if (st.ok()) st = EndChange(count);
  if (!st.ok()) Forget();
  return st;
}

// Checks that the descent for the entry ends in the leaf where the chain walk found it, at that
// entry.
Result<std::vector<CdxIndex::Impl::Step>> CdxIndex::Impl::PathToLeafEntry(uint32_t leaf, const Entry& e) {
  // Past every parent key (an append after the last key killed before its
  // parents were written) the descent takes the last child: the leaf it went into.
  DODU_ASSIGN_OR_RETURN(std::vector<Step> path,
                        DescendBy([&](const Entry& x) { return EntryLess(x, e.key, e.recno, pad); }, true));
  if (!path.empty() && path.back().off == leaf) {
    const auto& es = path.back().node->entries;
    const size_t idx = path.back().idx;
    if (idx < es.size() && es[idx].recno == e.recno && es[idx].key == e.key) return path;
  }
  return Status::Corrupt(Where(leaf) + ": index damaged: no parent leads to record " + std::to_string(e.recno));
}

// First walks the leaf chain left to right, collecting every entry whose record number is at least
// `first`, then removes them one by one with a new descent each. Collecting first keeps Shrink
// from changing leaves under the walk, and since Shrink never moves entries between nodes the leaf
// found stays right. A walk longer than the file has pages means the chain loops.
Status CdxIndex::Impl::TakeOutRecordsFrom(uint32_t first) {
  std::vector<std::pair<uint32_t, Entry>> found;
  DODU_ASSIGN_OR_RETURN(std::vector<Step> edge, Edge(false));
  if (edge.empty()) return Status::Ok();
  uint32_t off = edge.back().off;
  for (uint64_t walked = 0; off != cdx::kNoPage; ++walked) {
    if (walked > file_size / cdx::kPageSize) return Status::Corrupt(Where(off) + ": index damaged: the leaves loop");
    DODU_ASSIGN_OR_RETURN(std::shared_ptr<const Node> node, Read(off));
    if (!node->leaf) return Status::Corrupt(Where(off) + ": index damaged: bad leaf chain");
    for (const Entry& e : node->entries) {
      if (e.recno >= first) found.emplace_back(off, e);
    }
    off = node->right;
  }
  for (const auto& [leaf, e] : found) {
    DODU_ASSIGN_OR_RETURN(std::vector<Step> path, PathToLeafEntry(leaf, e));
    const size_t idx = path.back().idx;
    Node node = TakeNode(path.back());
    node.entries.erase(node.entries.begin() + static_cast<std::ptrdiff_t>(idx));
    DODU_RETURN_IF_ERROR(Shrink(path, std::move(node)));
  }
  return Status::Ok();
}

Status CdxIndex::Insert(std::string_view key, uint32_t recno) {
  Impl& m = *impl_;
  if (key.size() != static_cast<size_t>(m.key_length)) {
    return Status::Invalid(m.path + ": key of record " + std::to_string(recno) + " has the wrong length");
  }
  DODU_ASSIGN_OR_RETURN(IndexLock lock, m.Lock(platform::LockType::kExclusive));
  return m.AddEntry(key, recno);
}

// A record number past the count is an ordinary add. Otherwise entries from a killed append may be
// present: one change takes out every entry from recno on and then adds the new one. Example:
// count 7, Append of record 7 removes entries for 7 and above and writes count 7. If the take-out
// fails, the file stays marked writing, the cache is reloaded and the count keeps the larger
// value.
Status CdxIndex::Append(std::string_view key, uint32_t recno) {
  Impl& m = *impl_;
  if (key.size() != static_cast<size_t>(m.key_length)) {
    return Status::Invalid(m.path + ": key of record " + std::to_string(recno) + " has the wrong length");
  }
  DODU_ASSIGN_OR_RETURN(IndexLock lock, m.Lock(platform::LockType::kExclusive));
  if (!m.stamp.present || m.stamp.record_count < recno) return m.AddEntry(key, recno);
  // The index counts a record its table does not have: a station killed
  // inside its append of the same number left its entry here.
  Status st = m.BeginChange();
  if (st.ok()) {
    if (Status out = m.TakeOutRecordsFrom(recno); !out.ok()) {
      // Left as they are, the mark stays: the opener rebuilds the index.
      m.was_interrupted = true;
      m.Forget();
      st = m.Refresh();
    }
  }
  if (st.ok()) {
    Result<Impl::LeafEdit> edit = m.WithEntry(key, recno);
    st = edit.ok() ? m.Settle(edit->path, std::move(edit->leaf), edit->append) : edit.status();
  }
  if (st.ok()) st = m.EndChange(m.was_interrupted ? std::max(m.stamp.record_count, recno) : recno);
  if (!st.ok()) m.Forget();
  return st;
}

Status CdxIndex::Remove(std::string_view key, uint32_t recno) {
  Impl& m = *impl_;
  DODU_ASSIGN_OR_RETURN(IndexLock lock, m.Lock(platform::LockType::kExclusive));
  return m.RemoveEntry(key, recno, m.stamp.record_count);
}

// Undoes an append: the count drops by one only when recno is the last counted record. Example:
// count 12, recno 12 gives 11; recno 5 keeps 12.
Status CdxIndex::TakeBackAppend(std::string_view key, uint32_t recno) {
  Impl& m = *impl_;
  DODU_ASSIGN_OR_RETURN(IndexLock lock, m.Lock(platform::LockType::kExclusive));
  return m.RemoveEntry(key, recno, m.stamp.record_count == recno ? recno - 1 : m.stamp.record_count);
}

// Equal keys change nothing and take no lock.
Status CdxIndex::Update(std::string_view old_key, std::string_view new_key, uint32_t recno) {
  if (old_key == new_key) return Status::Ok();
  DODU_ASSIGN_OR_RETURN(KeyChange change, BeginKeyChange());
  return change.Commit(old_key, new_key, recno);
}

// Takes the exclusive lock and starts a change; on success the lock is detached and the KeyChange
// owns it. If BeginChange fails, the cache is forgotten and the lock is released on return.
Result<CdxIndex::KeyChange> CdxIndex::BeginKeyChange() {
  Impl& m = *impl_;
  DODU_ASSIGN_OR_RETURN(IndexLock lock, m.Lock(platform::LockType::kExclusive));
  Status st = m.BeginChange();
  if (!st.ok()) {
    m.Forget();
    return st;
  }
  // The lock passes to the KeyChange, which releases it when it ends.
  lock.Detach();
  return KeyChange(impl_.get());
}

// A KeyChange dropped without Commit or Cancel releases the lock without EndChange, so the stamp
// keeps the writing state BeginChange wrote.
CdxIndex::KeyChange::~KeyChange() {
  if (impl_ != nullptr) (void)End(Status::Ok());
}

// impl_ is cleared first so End runs once; the new IndexLock takes over the detached lock and
// releases it on return.
Status CdxIndex::KeyChange::End(Status st) {
  Impl* m = impl_;
  impl_ = nullptr;
  if (!st.ok()) m->Forget();
  IndexLock release(m);
  return st;
}

// Removes the old entry and adds the new one inside the same change. An old entry that is missing
// is reported as corrupt; any failure ends the change through End, which forgets the cache and
// leaves the writing state.
Status CdxIndex::KeyChange::Commit(std::string_view old_key, std::string_view new_key, uint32_t recno) {
  Impl& m = *impl_;
  if (old_key != new_key) {
    if (new_key.size() != static_cast<size_t>(m.key_length)) {
      return End(Status::Invalid(m.path + ": key of record " + std::to_string(recno) + " has the wrong length"));
    }
    Result<Impl::LeafEdit> out = m.WithoutEntry(old_key, recno);
    if (!out.ok()) {
      if (!out.status().IsNotFound()) return End(out.status());
      return End(Status::Corrupt(m.path + ": index damaged: record " + std::to_string(recno) +
                                 " is missing from the order (reindex)"));
    }
    Status st = m.Shrink(out->path, std::move(out->leaf));
    if (!st.ok()) return End(st);
    Result<Impl::LeafEdit> in = m.WithEntry(new_key, recno);
    if (!in.ok()) return End(in.status());
    st = m.Settle(in->path, std::move(in->leaf), in->append);
    if (!st.ok()) return End(st);
  }
  return End(m.EndChange(m.stamp.record_count));
}

// Ends the change with no edits; the counter raised by BeginChange stays raised.
Status CdxIndex::KeyChange::Cancel() { return End(impl_->EndChange(impl_->stamp.record_count)); }

Result<platform::FileVersion> CdxIndex::Version() { return impl_->file->Version(); }

// Depth-first from the root, so leaf entries come out in tree order; a node reached twice or too
// deep is corrupt.
Result<std::vector<CdxEntry>> CdxIndex::ReadAll() {
  DODU_ASSIGN_OR_RETURN(IndexLock lock, impl_->Lock(platform::LockType::kShared));
  std::vector<CdxEntry> out;
  std::set<uint32_t> seen;
  std::function<Status(uint32_t, int)> walk = [&](uint32_t off, int depth) -> Status {
    if (depth >= kMaxDepth || !seen.insert(off).second) return Status::Corrupt(impl_->Where(off) + ": node reached twice");
    DODU_ASSIGN_OR_RETURN(auto node, impl_->Read(off));
    for (const Entry& e : node->entries) {
      if (node->leaf) {
        out.push_back({e.key, e.recno});
      } else {
        DODU_RETURN_IF_ERROR(walk(e.child, depth + 1));
      }
    }
    return Status::Ok();
  };
  DODU_RETURN_IF_ERROR(walk(impl_->root, 0));
  return out;
}

// Walks the whole tree and checks that every node is reached once, only the root is empty, all
// leaves sit at one depth, leaf entries rise strictly across the walk, each child's last entry
// equals its parent's entry for it, and each level's sibling links follow the walk's order.
Status CdxIndex::Check() {
  Impl& m = *impl_;
  DODU_ASSIGN_OR_RETURN(IndexLock lock, m.Lock(platform::LockType::kShared));
  std::set<uint32_t> seen;
  std::vector<std::vector<std::pair<uint32_t, std::shared_ptr<const Node>>>> levels;
  int leaf_depth = -1;
  // The previous entry points into a node that `levels` keeps alive, so it stays valid even if the
  // cache is cleared during the walk.
  const Entry* prev = nullptr;
  std::function<Status(uint32_t, int, const Entry*)> walk = [&](uint32_t off, int depth, const Entry* max) -> Status {
    auto bad = [&](const std::string& what) { return Status::Corrupt(m.Where(off) + ": " + what); };
    if (depth >= kMaxDepth || !seen.insert(off).second) return bad("node reached twice");
    DODU_ASSIGN_OR_RETURN(auto node, m.Read(off));
    if (levels.size() <= static_cast<size_t>(depth)) levels.resize(static_cast<size_t>(depth) + 1);
    levels[static_cast<size_t>(depth)].push_back({off, node});
    if (node->entries.empty() && off != m.root) return bad("empty node");
    if (node->leaf) {
      if (leaf_depth < 0) leaf_depth = depth;
      if (leaf_depth != depth) return bad("leaves at different depths");
    }
    for (const Entry& e : node->entries) {
      if (node->leaf) {
        // The pad is passed only for a file in the national order; otherwise a zero byte is
        // passed.
        if (prev && !EntryLess(*prev, e.key, e.recno, m.stamp.national_order ? m.pad : '\0')) {
          return bad("keys out of order");
        }
        prev = &e;
      } else {
        DODU_RETURN_IF_ERROR(walk(e.child, depth + 1, &e));
      }
    }
    if (max && !node->entries.empty()) {
      const Entry& last = node->entries.back();
      if (last.key != max->key || last.recno != max->recno) return bad("parent key is not the node's last key");
    }
    return Status::Ok();
  };
  DODU_RETURN_IF_ERROR(walk(m.root, 0, nullptr));
  // Each level's nodes, in walk order, must link to their neighbours, with kNoPage at both ends.
  for (const auto& lv : levels) {
    for (size_t i = 0; i < lv.size(); ++i) {
      uint32_t want_left = i == 0 ? cdx::kNoPage : lv[i - 1].first;
      uint32_t want_right = i + 1 < lv.size() ? lv[i + 1].first : cdx::kNoPage;
      if (lv[i].second->left != want_left || lv[i].second->right != want_right) {
        return Status::Corrupt(m.Where(lv[i].first) + ": sibling links broken");
      }
    }
  }
  return Status::Ok();
}

}  // namespace dodu::store
