// The node codec of the compact index: interior nodes with whole keys, leaves
// with the duplicate/trailing compression and per-node bit widths.
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "core/collation.h"
#include "store/internal/cdx_format.h"

namespace dodu::store::cdx {

// Reads a little-endian 16-bit value from bytes off and off+1. The caller must make sure both
// bytes lie inside b.
uint16_t Le16(std::string_view b, size_t off) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[off]) | (static_cast<uint8_t>(b[off + 1]) << 8));
}

// The loop runs from byte 3 down to byte 0, so the byte at off ends up lowest. For example, the
// bytes 01 02 03 04 give 0x04030201.
uint32_t Le32(std::string_view b, size_t off) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(b[off + static_cast<size_t>(i)]);
  return v;
}

// Reads a big-endian value, so the byte at off ends up highest. Interior nodes store their record
// and child numbers this way, while the header uses little-endian.
uint32_t Be32(std::string_view b, size_t off) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<uint8_t>(b[off + i]);
  return v;
}

// Writes the low byte first. The caller must make sure off + 1 lies within b.
void PutLe16(std::string& b, size_t off, uint16_t v) {
  b[off] = static_cast<char>(v & 0xFF);
  b[off + 1] = static_cast<char>(v >> 8);
}

void PutLe32(std::string& b, size_t off, uint32_t v) {
  for (size_t i = 0; i < 4; ++i) b[off + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Writes the highest byte first, mirroring Be32.
void PutBe32(std::string& b, size_t off, uint32_t v) {
  for (size_t i = 0; i < 4; ++i) b[off + i] = static_cast<char>((v >> (24 - 8 * i)) & 0xFF);
}

namespace {

// Bit widths of the record number, the duplicate count and the trailing count inside one packed
// leaf entry, and the whole bytes that entry takes.
struct Bits {
  int recno = 0, dup = 0, trail = 0, bytes = 0;
};

// Duplicate and trailing counts need the bits of the key length; the record
// number takes what is left of whole bytes, and at least what its largest value needs.
Bits LeafBits(int key_length, uint32_t max_recno) {
  Bits b;
  b.dup = b.trail = std::bit_width(static_cast<unsigned>(key_length));
  // The record number gets at least one bit, even when every record number is 0.
  int need = std::max(1, static_cast<int>(std::bit_width(max_recno)));
  // Worked example: key_length 10 gives 4 bits each for dup and trail, and max_recno 1000 needs 10
  // bits. That makes (10+4+4+7)/8 = 3 bytes, so recno gets 24-8 = 16 bits.
  b.bytes = (need + b.dup + b.trail + 7) / 8;
  b.recno = b.bytes * 8 - b.dup - b.trail;
  // The record number is a uint32, so wider leftovers are capped at 32 bits.
  if (b.recno > 32) b.recno = 32;
  return b;
}

}  // namespace

// Counts the key bytes a leaf really stores after dropping the trailing pad and the prefix shared
// with prev. An empty prev marks the first entry, which shares nothing. The shared prefix is
// sought only within the first key.size() - trail bytes.
size_t StoredKeyBytes(std::string_view prev, std::string_view key, char pad) {
  size_t trail = TrailingPad(key, pad);
  size_t dup = prev.empty() ? 0 : SharedPrefix(prev, key, key.size() - trail);
  return key.size() - trail - dup;
}

size_t LeafEntryBytes(int key_length, uint32_t max_recno) {
  return static_cast<size_t>(LeafBits(key_length, max_recno).bytes);
}

// Uses the same sum that EncodeLeafInto checks against kLeafSpace, so a caller can tell whether
// entries fit before encoding them. The largest record number sets the width of every entry.
size_t LeafBytes(std::span<const Entry> entries, int key_length, char pad) {
  uint32_t max_recno = 0;
  size_t stored = 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    max_recno = std::max(max_recno, entries[i].recno);
    size_t trail = TrailingPad(entries[i].key, pad);
    size_t dup = i == 0 ? 0 : SharedPrefix(entries[i - 1].key, entries[i].key, entries[i].key.size() - trail);
    stored += entries[i].key.size() - trail - dup;
  }
  return entries.size() * static_cast<size_t>(LeafBits(key_length, max_recno).bytes) + stored;
}

// Each interior entry is the whole key plus a 4-byte record number and a 4-byte child. With
// key_length 10, that is 18 bytes per entry.
size_t InteriorCapacity(int key_length) { return kInteriorSpace / (static_cast<size_t>(key_length) + 8); }

namespace {

// These helpers match PutLe16, PutLe32 and PutBe32, but write into a raw page buffer owned by the
// caller.
void PutLe16At(char* b, size_t off, uint16_t v) {
  b[off] = static_cast<char>(v & 0xFF);
  b[off + 1] = static_cast<char>(v >> 8);
}

void PutLe32At(char* b, size_t off, uint32_t v) {
  for (size_t i = 0; i < 4; ++i) b[off + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

void PutBe32At(char* b, size_t off, uint32_t v) {
  for (size_t i = 0; i < 4; ++i) b[off + i] = static_cast<char>((v >> (24 - 8 * i)) & 0xFF);
}

// Only the root and leaf flags are combined into the attributes. The caller bounds the count
// before calling.
void PutNodeHead(char* page, bool root, bool leaf, size_t count, uint32_t left, uint32_t right) {
  PutLe16At(page, kOffAttributes, static_cast<uint16_t>((root ? kAttrRoot : 0) | (leaf ? kAttrLeaf : 0)));
  PutLe16At(page, kOffKeyCount, static_cast<uint16_t>(count));
  PutLe32At(page, kOffLeft, left);
  PutLe32At(page, kOffRight, right);
}

}  // namespace

// Returns false before writing anything when the keys exceed capacity. Each key must hold at least
// key_length bytes, because klen bytes are copied from it.
bool EncodeInteriorInto(char* page, std::span<const std::string_view> keys, std::span<const uint32_t> recnos,
                        std::span<const uint32_t> children, bool root, int key_length, uint32_t left,
                        uint32_t right) {
  if (keys.size() > InteriorCapacity(key_length)) return false;
  const size_t klen = static_cast<size_t>(key_length);
  PutNodeHead(page, root, false, keys.size(), left, right);
  size_t off = kInteriorStart;
  for (size_t i = 0; i < keys.size(); ++i) {
    std::memcpy(page + off, keys[i].data(), klen);
    PutBe32At(page, off + klen, recnos[i]);
    PutBe32At(page, off + klen + 4, children[i]);
    off += klen + 8;
  }
  return true;
}

// Packed entries grow up from kLeafStart while key bytes grow down from the page end. Precomputed
// trails and dups may be passed in to skip measuring them again. When trails is empty, dups is
// ignored and both are measured here. The page is left untouched whenever false is returned.
bool EncodeLeafInto(char* page, std::span<const std::string_view> keys, std::span<const uint32_t> recnos,
                    bool root, int key_length, char pad, uint32_t left, uint32_t right,
                    std::span<const uint16_t> trails, std::span<const uint16_t> dups) {
  const size_t klen = static_cast<size_t>(key_length);
  const size_t n = keys.size();
  // Every entry takes a byte at least.
  if (n > kLeafSpace) return false;
  // The counts, measured once for both passes below when not given.
  std::array<uint16_t, kLeafSpace> own_trails, own_dups;
  if (trails.empty()) {
    for (size_t i = 0; i < n; ++i) {
      own_trails[i] = static_cast<uint16_t>(TrailingPad(keys[i], pad));
      own_dups[i] = i == 0 ? 0 : static_cast<uint16_t>(SharedPrefix(keys[i - 1], keys[i], klen - own_trails[i]));
    }
    trails = std::span<const uint16_t>(own_trails.data(), n);
    dups = std::span<const uint16_t>(own_dups.data(), n);
  }
  auto trail_of = [&](size_t i) { return size_t{trails[i]}; };
  // The first entry always gets 0, whatever dups says, because DecodeNode rejects a first entry
  // with a duplicate count.
  auto dup_of = [&](size_t i, size_t) { return i == 0 ? size_t{0} : size_t{dups[i]}; };
  uint32_t max_recno = 0;
  size_t stored_total = 0;
  for (size_t i = 0; i < n; ++i) {
    max_recno = std::max(max_recno, recnos[i]);
    const size_t trail = trail_of(i);
    stored_total += klen - trail - dup_of(i, trail);
  }
  const Bits bits = LeafBits(key_length, max_recno);
  const size_t used = n * static_cast<size_t>(bits.bytes) + stored_total;
  // Only now, once the size is known to fit, does anything get written to the page.
  if (used > kLeafSpace) return false;
  PutNodeHead(page, root, true, n, left, right);
  // The free space is whatever kLeafSpace leaves after the entries and the stored key bytes.
  PutLe16At(page, kOffFreeSpace, static_cast<uint16_t>(kLeafSpace - used));
  // A width of 32 is special-cased, since 1u << 32 cannot be computed in 32 bits.
  PutLe32At(page, kOffRecnoMask, bits.recno >= 32 ? 0xFFFFFFFFu : (1u << bits.recno) - 1);
  page[kOffDupMask] = static_cast<char>((1u << bits.dup) - 1);
  page[kOffTrailMask] = static_cast<char>((1u << bits.trail) - 1);
  page[kOffRecnoBits] = static_cast<char>(bits.recno);
  page[kOffDupBits] = static_cast<char>(bits.dup);
  page[kOffTrailBits] = static_cast<char>(bits.trail);
  page[kOffEntryBytes] = static_cast<char>(bits.bytes);
  size_t key_pos = kPageSize;
  for (size_t i = 0; i < n; ++i) {
    const std::string_view key = keys[i];
    const size_t trail = trail_of(i);
    const size_t dup = dup_of(i, trail);
    // The record number takes the low bits, then dup, then trail. For example, with 16 recno bits
    // and 4 dup bits, recno 5, dup 2 and trail 3 give 0x320005, written as 05 00 32.
    const uint64_t packed = static_cast<uint64_t>(recnos[i]) | (static_cast<uint64_t>(dup) << bits.recno) |
                            (static_cast<uint64_t>(trail) << (bits.recno + bits.dup));
    const size_t off = kLeafStart + i * static_cast<size_t>(bits.bytes);
    for (int j = 0; j < bits.bytes; ++j) page[off + static_cast<size_t>(j)] = static_cast<char>((packed >> (8 * j)) & 0xFF);
    const size_t stored = klen - trail - dup;
    key_pos -= stored;
    // Only the middle of the key is stored. DecodeNode rebuilds the prefix from the previous key
    // and the tail from pad.
    std::memcpy(page + key_pos, key.data() + dup, stored);
  }
  return true;
}

// The page starts zero-filled, so every byte the encoders skip stays zero. Children are gathered
// for leaves too but are only passed on for interior nodes.
std::optional<std::string> EncodeNode(const Node& node, bool root, int key_length, char pad) {
  // No node holds more entries than a leaf has bytes (interior ones far
  // fewer): the views of them fit on the stack, as in EncodeLeafInto.
  const size_t n = node.entries.size();
  if (n > kLeafSpace) return std::nullopt;
  std::array<std::string_view, kLeafSpace> keys;
  std::array<uint32_t, kLeafSpace> recnos, children;
  for (size_t i = 0; i < n; ++i) {
    const Entry& e = node.entries[i];
    keys[i] = e.key;
    recnos[i] = e.recno;
    children[i] = e.child;
  }
  std::string page(kPageSize, '\0');
  const std::span<const std::string_view> ks(keys.data(), n);
  const std::span<const uint32_t> rs(recnos.data(), n);
  // The nullopt result covers both too many entries and entries whose bytes exceed the page.
  const bool fits = node.leaf ? EncodeLeafInto(page.data(), ks, rs, root, key_length, pad, node.left, node.right)
                              : EncodeInteriorInto(page.data(), ks, rs, std::span<const uint32_t>(children.data(), n),
                                                   root, key_length, node.left, node.right);
  if (!fits) return std::nullopt;
  return page;
}

// The root flag is checked here but not kept in Node. Every rejection names `where` in a kCorrupt
// status.
Result<Node> DecodeNode(std::string_view page, int key_length, char pad, const std::string& where,
                        bool national_order) {
  auto corrupt = [&](const std::string& what) { return Status::Corrupt(where + ": " + what); };
  if (page.size() != kPageSize) return corrupt("short index node");
  const size_t klen = static_cast<size_t>(key_length);
  uint16_t attr = Le16(page, kOffAttributes);
  if (attr > (kAttrRoot | kAttrLeaf)) return corrupt("bad node attributes");
  Node node;
  node.leaf = (attr & kAttrLeaf) != 0;
  node.left = Le32(page, kOffLeft);
  node.right = Le32(page, kOffRight);
  size_t count = Le16(page, kOffKeyCount);
  if (!node.leaf) {
    if (count > InteriorCapacity(key_length)) return corrupt("too many keys in an interior node");
    // Only a leaf may be empty (the root of an empty index); an interior node
    // without keys is a page overwritten (zeroed) under the index.
    if (count == 0) return corrupt("index damaged: an interior node without keys");
    size_t off = kInteriorStart;
    for (size_t i = 0; i < count; ++i) {
      Entry e;
      e.key.assign(page.substr(off, klen));
      e.recno = Be32(page, off + klen);
      e.child = Be32(page, off + klen + 4);
      node.entries.push_back(std::move(e));
      off += klen + 8;
    }
    return node;
  }
  Bits bits;
  bits.recno = static_cast<uint8_t>(page[kOffRecnoBits]);
  bits.dup = static_cast<uint8_t>(page[kOffDupBits]);
  bits.trail = static_cast<uint8_t>(page[kOffTrailBits]);
  bits.bytes = static_cast<uint8_t>(page[kOffEntryBytes]);
  // These bounds keep every shift below 64 and make the three fields fit the entry bytes. With at
  // most 8 bytes, the packed value fits in a uint64.
  if (bits.bytes < 1 || bits.bytes > 8 || bits.recno > 32 || bits.dup > 16 || bits.trail > 16 ||
      bits.recno + bits.dup + bits.trail > bits.bytes * 8) {
    return corrupt("bad leaf bit widths");
  }
  // This keeps the entry area inside the leaf space before any entry is read.
  if (count * static_cast<size_t>(bits.bytes) > kLeafSpace) return corrupt("too many keys in a leaf");
  size_t entries_end = kLeafStart + count * static_cast<size_t>(bits.bytes);
  size_t key_pos = kPageSize;
  std::string prev;
  for (size_t i = 0; i < count; ++i) {
    uint64_t packed = 0;
    size_t off = kLeafStart + i * static_cast<size_t>(bits.bytes);
    // Reads the entry back little-endian, mirroring the encoder's byte order.
    for (int j = bits.bytes - 1; j >= 0; --j) packed = (packed << 8) | static_cast<uint8_t>(page[off + static_cast<size_t>(j)]);
    Entry e;
    e.recno = static_cast<uint32_t>(packed & ((uint64_t{1} << bits.recno) - 1));
    size_t dup = (packed >> bits.recno) & ((uint64_t{1} << bits.dup) - 1);
    size_t trail = (packed >> (bits.recno + bits.dup)) & ((uint64_t{1} << bits.trail) - 1);
    // Requiring dup + trail <= klen keeps stored from wrapping below zero. The first entry has no
    // previous key to share with.
    if (dup + trail > klen || (i == 0 && dup > 0)) return corrupt("bad key compression");
    size_t stored = klen - dup - trail;
    // Entries grow up and keys grow down, so crossing means the counts or bit widths lie.
    if (key_pos < entries_end + stored) return corrupt("leaf keys overlap their entries");
    key_pos -= stored;
    // prev holds the whole previous key, so its first dup bytes rebuild the shared prefix.
    e.key = prev.substr(0, dup);
    e.key.append(page.substr(key_pos, stored));
    e.key.append(trail, pad);
    if (e.recno == 0) return corrupt("index damaged: a key leads to record 0");
    if (i > 0) {
      // National collation applies only to space-padded keys. Other keys compare byte by byte.
      // Equal neighbours are accepted.
      const int order = national_order && pad == ' ' ? core::CompareNational(e.key, prev)
                                                     : e.key.compare(prev);
      if (order < 0) return corrupt("index damaged: keys out of order");
    }
    prev = e.key;
    node.entries.push_back(std::move(e));
  }
  return node;
}

}  // namespace dodu::store::cdx
