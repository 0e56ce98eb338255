// Building an index whole: the keys of every record sorted in the national
// order and packed into full leaves bottom up, the image written at once.
// cdx_index.cc keeps the live index (reading, inserting, removing, checking).
#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <span>

#include "core/collation.h"
#include "store/cdx_index.h"
#include "store/internal/cdx_impl.h"

namespace dodu::store {

using cdx::Bytes;
using cdx::Entry;
using cdx::Node;
using cdx::OnLocalDisk;
using cdx::PutStamp;

namespace {

std::string TagFromPath(const std::string& path) {
  size_t slash = path.find_last_of('/');
  std::string stem = slash == std::string::npos ? path : path.substr(slash + 1);
  size_t dot = stem.find_last_of('.');
  if (dot != std::string::npos) stem.resize(dot);
  return stem;
}

std::string NormaliseTag(std::string tag) {
  for (char& c : tag) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (tag.size() > static_cast<size_t>(cdx::kTagNameLength)) tag.resize(static_cast<size_t>(cdx::kTagNameLength));
  return tag;
}

void WriteTagHeader(std::string& h, uint32_t root, int key_length, uint8_t options, std::string_view key_expr) {
  cdx::PutLe32(h, cdx::kOffRoot, root);
  cdx::PutLe32(h, cdx::kOffFreeList, cdx::kNoPage);
  cdx::PutLe32(h, cdx::kOffVersion, 0);
  cdx::PutLe16(h, cdx::kOffKeyLength, static_cast<uint16_t>(key_length));
  h[cdx::kOffOptions] = static_cast<char>(options);
  h[cdx::kOffSignature] = static_cast<char>(cdx::kSignature);
  uint16_t klen = static_cast<uint16_t>(key_expr.size() + 1);
  cdx::PutLe16(h, cdx::kOffDescending, 0);
  cdx::PutLe16(h, cdx::kOffForPos, klen);
  cdx::PutLe16(h, cdx::kOffForLength, 1);
  cdx::PutLe16(h, cdx::kOffKeyPos, 0);
  cdx::PutLe16(h, cdx::kOffKeyExprLength, klen);
  std::memcpy(h.data() + cdx::kOffPool, key_expr.data(), key_expr.size());
}

}  // namespace

// Keys for a build: key i is the key_length bytes at keys[i * key_length] and
// belongs to record recnos[i], or to record i + 1 when recnos is empty.
struct CdxIndex::KeyRun {
  std::string_view keys;
  std::span<const uint32_t> recnos;
  size_t count = 0;
  uint32_t Recno(size_t i) const { return recnos.empty() ? static_cast<uint32_t>(i + 1) : recnos[i]; }
};

namespace {

using KeyRun = CdxIndex::KeyRun;

// The build's order: each entry as one fixed-width byte string that compares
// with memcmp as the index orders (character keys: their weights in the
// national order; others: their bytes; then the record number, big endian). The
// first 8 bytes go into a word, so most comparisons are one integer compare.
struct SortItem {
  uint64_t head;
  uint32_t index;
};

class SortKeys {
 public:
  SortKeys(const KeyRun& run, int key_length, char pad)
      : klen_(static_cast<size_t>(key_length)), letters_(pad == ' ') {
    width_ = klen_ + 4;
    static const std::array<uint8_t, 256> weight = [] {
      std::array<uint8_t, 256> t{};
      for (int b = 0; b < 256; ++b) t[static_cast<size_t>(b)] = core::Cp850SortWeight(static_cast<uint8_t>(b));
      return t;
    }();
    bytes_.assign(run.count * width_, '\0');
    items_.resize(run.count);
    for (size_t i = 0; i < run.count; ++i) {
      char* out = bytes_.data() + i * width_;
      const char* key = run.keys.data() + i * klen_;
      if (letters_) {
        for (size_t j = 0; j < klen_; ++j) out[j] = static_cast<char>(weight[static_cast<uint8_t>(key[j])]);
      } else {
        std::memcpy(out, key, klen_);
      }
      const uint32_t r = run.Recno(i);
      char* tail = out + width_ - 4;
      for (size_t j = 0; j < 4; ++j) tail[j] = static_cast<char>((r >> (24 - 8 * j)) & 0xFF);
      uint64_t head = 0;
      for (size_t j = 0; j < 8; ++j) {
        head = (head << 8) | (j < width_ ? static_cast<uint8_t>(out[j]) : 0u);
      }
      items_[i] = {head, static_cast<uint32_t>(i)};
    }
    RadixSortHeads();
    // Runs of equal heads are put in order by the next 8 bytes, and so on.
    for (size_t i = 0; i < items_.size();) {
      size_t j = i + 1;
      while (j < items_.size() && items_[j].head == items_[i].head) ++j;
      if (j - i > 1) SortRun(i, j, 8);
      i = j;
    }
  }

  const std::vector<SortItem>& items() const { return items_; }
  // True when sorted positions p - 1 and p are the same key of the same record.
  bool SameAsPrevious(size_t p) const {
    return p > 0 && items_[p - 1].head == items_[p].head &&
           std::memcmp(bytes_.data() + items_[p - 1].index * width_,
                                bytes_.data() + items_[p].index * width_, width_) == 0;
  }

 private:
  // Least significant byte first, stable; a byte all heads share costs no pass.
  void RadixSortHeads() {
    if (items_.size() < 2) return;
    std::vector<SortItem> other(items_.size());
    for (int shift = 0; shift < 64; shift += 8) {
      std::array<size_t, 257> at{};
      for (const SortItem& it : items_) ++at[((it.head >> shift) & 0xFF) + 1];
      if (at[((items_[0].head >> shift) & 0xFF) + 1] == items_.size()) continue;
      for (size_t b = 1; b < at.size(); ++b) at[b] += at[b - 1];
      for (const SortItem& it : items_) other[at[(it.head >> shift) & 0xFF]++] = it;
      items_.swap(other);
    }
  }

  // Bytes off .. off + 7 of the entry's string as a big-endian word, zeros past its end.
  uint64_t Word(uint32_t index, size_t off) const {
    const char* at = bytes_.data() + static_cast<size_t>(index) * width_ + off;
    uint64_t w = 0;
    if (off + 8 <= width_) {
      std::memcpy(&w, at, 8);
      return __builtin_bswap64(w);
    }
    for (size_t j = 0; j < 8; ++j) w = (w << 8) | (off + j < width_ ? static_cast<uint8_t>(at[j]) : 0u);
    return w;
  }

  // Items [from, to), equal in their first `off` bytes, in order by the rest.
  void SortRun(size_t from, size_t to, size_t off) {
    if (off >= width_) return;
    for (size_t i = from; i < to; ++i) items_[i].head = Word(items_[i].index, off);
    std::sort(items_.begin() + static_cast<std::ptrdiff_t>(from), items_.begin() + static_cast<std::ptrdiff_t>(to),
              [](const SortItem& a, const SortItem& b) { return a.head < b.head; });
    for (size_t i = from; i < to;) {
      size_t j = i + 1;
      while (j < to && items_[j].head == items_[i].head) ++j;
      if (j - i > 1) SortRun(i, j, off + 8);
      i = j;
    }
  }

  size_t klen_;
  bool letters_;
  size_t width_ = 0;
  std::string bytes_;
  std::vector<SortItem> items_;
};

// The whole index file for `run`: header, tag directory, tag header, then the
// tree filled bottom up: the leaves packed full in key order at consecutive
// pages, then each level of interior nodes over the one below, the root last.
Result<std::string> BuildImage(const std::string& path, const KeyExpr& expr, const std::string& tag,
                               const KeyRun& run, uint32_t generation, uint32_t record_count) {
  const int klen = expr.length();
  const size_t kl = static_cast<size_t>(klen);
  const char pad = expr.type() == KeyType::kCharacter ? ' ' : '\0';
  SortKeys sorted(run, klen, pad);
  const std::vector<SortItem>& items = sorted.items();
  for (size_t p = 1; p < items.size(); ++p) {
    if (sorted.SameAsPrevious(p)) {
      return Status::Invalid(path + ": record " + std::to_string(run.Recno(items[p].index)) + " given twice");
    }
  }
  // The keys in index order, gathered once: the sorted positions point all over
  // the run, and every pass below then reads them one after the other.
  std::string ordered(items.size() * kl, '\0');
  std::vector<uint32_t> ordered_recnos(items.size());
  constexpr size_t kAhead = 8;
  for (size_t p = 0; p < items.size(); ++p) {
    if (p + kAhead < items.size()) __builtin_prefetch(run.keys.data() + items[p + kAhead].index * kl);
    std::memcpy(ordered.data() + p * kl, run.keys.data() + items[p].index * kl, kl);
    ordered_recnos[p] = run.Recno(items[p].index);
  }
  auto key_at = [&](size_t p) { return std::string_view(ordered).substr(p * kl, kl); };

  // Each key's trailing pad bytes and the bytes it shares with the key before
  // it in the order: what a leaf stores of it.
  std::vector<uint16_t> trails(items.size()), dups(items.size());
  for (size_t p = 0; p < items.size(); ++p) {
    const std::string_view key = key_at(p);
    size_t t = 0;
    while (t < kl && key[kl - 1 - t] == pad) ++t;
    size_t d = 0;
    if (p > 0) {
      const std::string_view prev = key_at(p - 1);
      while (d < kl - t && prev[d] == key[d]) ++d;
    }
    trails[p] = static_cast<uint16_t>(t);
    dups[p] = static_cast<uint16_t>(d);
  }

  // Leaf bounds: as many entries as fit, the way an append fills a leaf.
  std::vector<size_t> starts;
  {
    size_t count = 0, stored = 0;
    uint32_t max_recno = 0;
    for (size_t p = 0; p < items.size(); ++p) {
      const uint32_t recno = ordered_recnos[p];
      size_t add = kl - trails[p] - (count == 0 ? 0 : dups[p]);
      uint32_t mr = std::max(max_recno, recno);
      if (count != 0 && (count + 1) * cdx::LeafEntryBytes(klen, mr) + stored + add > cdx::kLeafSpace) {
        count = 0;
        add = kl - trails[p];
        mr = recno;
        stored = 0;
      }
      if (count == 0) starts.push_back(p);
      stored += add;
      max_recno = mr;
      ++count;
    }
  }
  const size_t leaves = std::max<size_t>(1, starts.size());
  const size_t cap = cdx::InteriorCapacity(klen);
  std::vector<size_t> level_pages{leaves};
  while (level_pages.back() > 1) level_pages.push_back((level_pages.back() + cap - 1) / cap);
  size_t pages = 0;
  for (size_t n : level_pages) pages += n;

  std::string buf(cdx::kFirstNode + pages * cdx::kPageSize, '\0');
  const uint32_t root = static_cast<uint32_t>(buf.size() - cdx::kPageSize);
  auto page_at = [&](uint32_t off) { return buf.data() + off; };
  auto sibling = [](uint32_t first, size_t i, size_t n, int dir) {
    if ((dir < 0 && i == 0) || (dir > 0 && i + 1 == n)) return cdx::kNoPage;
    return static_cast<uint32_t>(first + (i + static_cast<size_t>(dir)) * cdx::kPageSize);
  };

  // The last entry of every node of the level being written, for the level above.
  std::vector<std::string_view> up_keys;
  std::vector<uint32_t> up_recnos;
  std::vector<std::string_view> keys;
  std::vector<uint32_t> recnos;
  uint32_t first = cdx::kFirstNode;
  for (size_t i = 0; i < leaves; ++i) {
    const size_t from = starts.empty() ? 0 : starts[i];
    const size_t to = i + 1 < starts.size() ? starts[i + 1] : items.size();
    keys.clear();
    recnos.clear();
    for (size_t p = from; p < to; ++p) {
      keys.push_back(key_at(p));
      recnos.push_back(ordered_recnos[p]);
    }
    const uint32_t off = static_cast<uint32_t>(first + i * cdx::kPageSize);
    const std::span<const uint16_t> leaf_trails(trails.data() + from, to - from);
    const std::span<const uint16_t> leaf_dups(dups.data() + from, to - from);
    if (!cdx::EncodeLeafInto(page_at(off), keys, recnos, off == root, klen, pad, sibling(first, i, leaves, -1),
                             sibling(first, i, leaves, 1), leaf_trails, leaf_dups)) {
      return Status::Invalid(path + ": node overflow while building");
    }
    if (!keys.empty()) {
      up_keys.push_back(keys.back());
      up_recnos.push_back(recnos.back());
    }
  }
  std::vector<uint32_t> children;
  for (size_t l = 1; l < level_pages.size(); ++l) {
    const uint32_t below = first;
    first = static_cast<uint32_t>(first + level_pages[l - 1] * cdx::kPageSize);
    std::vector<std::string_view> lower_keys = std::move(up_keys);
    std::vector<uint32_t> lower_recnos = std::move(up_recnos);
    up_keys.clear();
    up_recnos.clear();
    for (size_t i = 0; i < level_pages[l]; ++i) {
      const size_t from = i * cap, to = std::min(lower_keys.size(), from + cap);
      children.clear();
      for (size_t c = from; c < to; ++c) children.push_back(static_cast<uint32_t>(below + c * cdx::kPageSize));
      const uint32_t off = static_cast<uint32_t>(first + i * cdx::kPageSize);
      const std::span<const std::string_view> ks(lower_keys.data() + from, to - from);
      const std::span<const uint32_t> rs(lower_recnos.data() + from, to - from);
      if (!cdx::EncodeInteriorInto(page_at(off), ks, rs, children, off == root, klen,
                                   sibling(first, i, level_pages[l], -1), sibling(first, i, level_pages[l], 1))) {
        return Status::Invalid(path + ": node overflow while building");
      }
      up_keys.push_back(ks.back());
      up_recnos.push_back(rs.back());
    }
  }

  std::string h(cdx::kHeaderSize, '\0');
  WriteTagHeader(h, cdx::kDirectoryRoot, cdx::kTagNameLength, cdx::kDirectoryOptions, "");
  PutStamp(h, cdx::kOffStampMagic, generation, record_count, 1, cdx::kStateClean, true);
  std::memcpy(buf.data(), h.data(), h.size());
  cdx::Node dir;
  std::string name = tag;
  name.resize(static_cast<size_t>(cdx::kTagNameLength), ' ');
  dir.entries.push_back({name, cdx::kTagHeader, 0});
  auto page = cdx::EncodeNode(dir, true, cdx::kTagNameLength, ' ');
  std::memcpy(buf.data() + cdx::kDirectoryRoot, page->data(), page->size());
  std::string t(cdx::kHeaderSize, '\0');
  WriteTagHeader(t, root, klen, cdx::kTagOptions, expr.text());
  std::memcpy(buf.data() + cdx::kTagHeader, t.data(), t.size());
  return buf;
}

}  // namespace

Result<CdxIndex> CdxIndex::CreateFromRun(platform::Env& env, const std::string& path, const KeyExpr& expr,
                                         const KeyRun& run, uint32_t generation, uint32_t record_count,
                                         std::string tag) {
  tag = NormaliseTag(tag.empty() ? TagFromPath(path) : tag);
  if (tag.empty()) return Status::Invalid(path + ": no tag name");
  if (expr.text().size() + 2 > cdx::kPoolSize) return Status::Invalid(path + ": key expression too long");
  DODU_ASSIGN_OR_RETURN(std::string buf, BuildImage(path, expr, tag, run, generation, record_count));
  DODU_ASSIGN_OR_RETURN(auto file, env.Open(path, platform::OpenMode::kTruncate));
  DODU_RETURN_IF_ERROR(file->WriteAt(0, Bytes(std::string_view(buf))));
  auto impl = std::make_unique<Impl>(expr);
  impl->env = &env;
  impl->path = path;
  impl->file = std::move(file);
  impl->tag = tag;
  impl->key_length = expr.length();
  impl->pad = expr.type() == KeyType::kCharacter ? ' ' : '\0';
  impl->local = OnLocalDisk(env, path);
  DODU_RETURN_IF_ERROR(impl->Refresh());
  return CdxIndex(std::move(impl));
}

Result<CdxIndex> CdxIndex::Create(platform::Env& env, const std::string& path, const KeyExpr& expr,
                                  std::vector<CdxEntry> entries, uint32_t generation, uint32_t record_count,
                                  std::string tag) {
  const size_t klen = static_cast<size_t>(expr.length());
  std::string keys;
  keys.reserve(entries.size() * klen);
  std::vector<uint32_t> recnos;
  recnos.reserve(entries.size());
  for (const CdxEntry& e : entries) {
    if (e.key.size() != klen) {
      return Status::Invalid(path + ": key of record " + std::to_string(e.recno) + " is not " +
                             std::to_string(klen) + " bytes");
    }
    keys += e.key;
    recnos.push_back(e.recno);
  }
  entries.clear();
  const KeyRun run{keys, recnos, recnos.size()};
  return CreateFromRun(env, path, expr, run, generation, record_count, std::move(tag));
}

Result<CdxIndex> CdxIndex::CreateFromRecordKeys(platform::Env& env, const std::string& path, const KeyExpr& expr,
                                                std::string_view keys, uint32_t generation,
                                                uint32_t record_count, std::string tag) {
  const size_t klen = static_cast<size_t>(expr.length());
  if (keys.size() % klen != 0) return Status::Invalid(path + ": keys are not whole");
  const KeyRun run{keys, {}, keys.size() / klen};
  return CreateFromRun(env, path, expr, run, generation, record_count, std::move(tag));
}

}  // namespace dodu::store
