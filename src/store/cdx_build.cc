// Building an index whole: the keys of every record sorted in the national
// order and packed into full leaves bottom up, the image written at once.
// cdx_index.cc keeps the live index (reading, inserting, removing, checking).
#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cstring>
#include <memory>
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

// The build's order: character keys by the weights of their bytes in the
// national order (every byte has its own weight, so keys that share their
// first n bytes share their first n weights), other keys by their bytes; equal
// keys by record number. A most-significant-byte-first radix sort over the
// entries' next 8 weights held in a word (`head`), stable, so that entries
// handed over in record number order stay so among equal keys; a run that
// shares its whole word takes the next 8 bytes, and short runs are put in
// order by comparison.
struct SortItem {
  uint64_t head;
  uint32_t index;
};

class KeySorter {
 public:
  // Sorts the entries of `run`; those of one key keep their order in `order`
  // (indexes into the run), by default the run's own.
  KeySorter(const KeyRun& run, int key_length, char pad, std::span<const uint32_t> order = {})
      : keys_(reinterpret_cast<const unsigned char*>(run.keys.data())),
        klen_(static_cast<size_t>(key_length)),
        letters_(pad == ' ') {
    static const std::array<uint8_t, 256> weights = [] {
      std::array<uint8_t, 256> t{};
      for (int b = 0; b < 256; ++b) t[static_cast<size_t>(b)] = core::Cp850SortWeight(static_cast<uint8_t>(b));
      return t;
    }();
    weight_ = weights.data();
    items_.resize(run.count);
    for (size_t i = 0; i < run.count; ++i) {
      const uint32_t index = order.empty() ? static_cast<uint32_t>(i) : order[i];
      items_[i] = {Head(index, 0), index};
    }
    spare_.resize(items_.size());
    Sort(0, items_.size(), 0);
    std::vector<SortItem>().swap(spare_);
  }

  const std::vector<SortItem>& items() const { return items_; }

 private:
  static constexpr size_t kShortRun = 24;

  // Bytes off .. off + 7 of the entry's key as weights in a big-endian word,
  // zeros past the key's end.
  uint64_t Head(uint32_t index, size_t off) const {
    const unsigned char* k = keys_ + static_cast<size_t>(index) * klen_ + off;
    const size_t n = std::min<size_t>(8, klen_ - off);
    uint64_t h = 0;
    if (!letters_ && n == 8) {
      std::memcpy(&h, k, 8);
      return __builtin_bswap64(h);
    }
    for (size_t j = 0; j < n; ++j) h = (h << 8) | (letters_ ? weight_[k[j]] : k[j]);
    return h << (8 * (8 - n));
  }

  // a before b, both sharing their first `off` bytes: by head, then by the
  // rest of the key; equal keys are not before each other, so a stable pass
  // keeps them in input order.
  bool Before(const SortItem& a, const SortItem& b, size_t off) const {
    if (a.head != b.head) return a.head < b.head;
    const size_t from = off + 8;
    if (from < klen_) {
      const std::string_view x(reinterpret_cast<const char*>(keys_) + static_cast<size_t>(a.index) * klen_, klen_);
      const std::string_view y(reinterpret_cast<const char*>(keys_) + static_cast<size_t>(b.index) * klen_, klen_);
      const size_t d = from + cdx::SharedPrefix(x.substr(from), y.substr(from), klen_ - from);
      if (d < klen_) {
        const auto cx = static_cast<unsigned char>(x[d]), cy = static_cast<unsigned char>(y[d]);
        return letters_ ? weight_[cx] < weight_[cy] : cx < cy;
      }
    }
    return false;
  }

  // Items [from, to), which share their first `off` key bytes, in order.
  void Sort(size_t from, size_t to, size_t off) {
    for (;;) {
      const size_t n = to - from;
      if (n < 2) return;
      if (n <= kShortRun) {
        // Insertion: a run in input order stays so among equal keys.
        for (size_t i = from + 1; i < to; ++i) {
          const SortItem it = items_[i];
          size_t j = i;
          for (; j > from && Before(it, items_[j - 1], off); --j) items_[j] = items_[j - 1];
          items_[j] = it;
        }
        return;
      }
      // The bytes of the word every item shares are skipped at once.
      uint64_t differ = 0;
      const uint64_t first = items_[from].head;
      for (size_t i = from + 1; i < to; ++i) differ |= items_[i].head ^ first;
      if (differ == 0) {
        off += 8;
        if (off >= klen_) return;  // equal keys, still in input order
        // The keys lie all over the run: each is asked for a few items ahead.
        constexpr size_t kAhead = 8;
        for (size_t i = from; i < to; ++i) {
          if (i + kAhead < to) __builtin_prefetch(keys_ + static_cast<size_t>(items_[i + kAhead].index) * klen_ + off);
          items_[i].head = Head(items_[i].index, off);
        }
        continue;
      }
      const int shift = 56 - (std::countl_zero(differ) / 8) * 8;
      // Where each byte value's bucket starts; after the scatter, where it ends.
      std::array<uint32_t, 257> at{};
      for (size_t i = from; i < to; ++i) ++at[((items_[i].head >> shift) & 0xFF) + 1];
      for (size_t b = 1; b < at.size(); ++b) at[b] += at[b - 1];
      for (size_t i = from; i < to; ++i) spare_[from + at[(items_[i].head >> shift) & 0xFF]++] = items_[i];
      std::memcpy(items_.data() + from, spare_.data() + from, n * sizeof(SortItem));
      // The items of a bucket share the bytes of the word up to its byte; the
      // recursion finds them shared and sorts on the bytes after.
      for (size_t b = 0, start = 0; b < 256; start = at[b], ++b) {
        if (at[b] - start > 1) Sort(from + start, from + at[b], off);
      }
      return;
    }
  }

  const unsigned char* keys_;
  size_t klen_;
  bool letters_;
  const uint8_t* weight_ = nullptr;
  std::vector<SortItem> items_;
  std::vector<SortItem> spare_;
};

// The whole index file for `run`: header, tag directory, tag header, then the
// tree filled bottom up: the leaves packed full in key order at consecutive
// pages, then each level of interior nodes over the one below, the root last.
Result<std::string> BuildImage(const std::string& path, const KeyExpr& expr, const std::string& tag,
                               const KeyRun& run, uint32_t generation, uint32_t record_count) {
  const int klen = expr.length();
  const size_t kl = static_cast<size_t>(klen);
  const char pad = expr.type() == KeyType::kCharacter ? ' ' : '\0';
  // Entries handed over out of record number order are put in that order
  // first, so that the sort keeps equal keys by record number; a record
  // given twice can only be so then.
  std::vector<uint32_t> by_recno;
  bool repeats = false;
  for (size_t i = 1; i < run.recnos.size() && by_recno.empty(); ++i) {
    if (run.recnos[i] > run.recnos[i - 1]) continue;
    by_recno.resize(run.count);
    for (uint32_t j = 0; j < by_recno.size(); ++j) by_recno[j] = j;
    std::stable_sort(by_recno.begin(), by_recno.end(),
                     [&](uint32_t a, uint32_t b) { return run.recnos[a] < run.recnos[b]; });
    for (size_t j = 1; j < by_recno.size(); ++j) {
      repeats = repeats || run.recnos[by_recno[j]] == run.recnos[by_recno[j - 1]];
    }
  }
  const KeySorter sorted(run, klen, pad, by_recno);
  std::vector<uint32_t>().swap(by_recno);
  const std::vector<SortItem>& items = sorted.items();
  for (size_t p = 1; repeats && p < items.size(); ++p) {
    const uint32_t a = items[p - 1].index, b = items[p].index;
    if (run.recnos[a] == run.recnos[b] && run.keys.substr(a * kl, kl) == run.keys.substr(b * kl, kl)) {
      return Status::Invalid(path + ": record " + std::to_string(run.recnos[b]) + " given twice");
    }
  }
  // One pass in index order: each key gathered (the sorted positions point
  // all over the run; the passes after this one read them one after the
  // other), its trailing pad bytes and the bytes it shares with the key
  // before it (what a leaf stores of it), and where each leaf starts: as many
  // entries as fit, the way an append fills a leaf.
  const size_t n = items.size();
  const std::unique_ptr<char[]> ordered(new char[std::max<size_t>(1, n * kl)]);
  std::vector<uint32_t> ordered_recnos(n);
  std::vector<uint16_t> trails(n), dups(n);
  std::vector<size_t> starts;
  // A leaf entry's bytes by the bit width of the leaf's largest record number.
  std::array<size_t, 33> entry_bytes{};
  for (int w = 0; w <= 32; ++w) {
    entry_bytes[static_cast<size_t>(w)] = cdx::LeafEntryBytes(klen, w == 0 ? 0u : uint32_t{1} << (w - 1));
  }
  {
    constexpr size_t kAhead = 8;
    size_t count = 0, stored = 0;
    uint32_t max_recno = 0;
    for (size_t p = 0; p < n; ++p) {
      if (p + kAhead < n) __builtin_prefetch(run.keys.data() + items[p + kAhead].index * kl);
      char* const key = ordered.get() + p * kl;
      std::memcpy(key, run.keys.data() + items[p].index * kl, kl);
      const uint32_t recno = run.Recno(items[p].index);
      ordered_recnos[p] = recno;
      const size_t t = cdx::TrailingPad(std::string_view(key, kl), pad);
      const size_t d = p == 0 ? 0 : cdx::SharedPrefix(std::string_view(key - kl, kl), std::string_view(key, kl), kl - t);
      trails[p] = static_cast<uint16_t>(t);
      dups[p] = static_cast<uint16_t>(d);
      size_t add = kl - t - (count == 0 ? 0 : d);
      uint32_t mr = std::max(max_recno, recno);
      if (count != 0 && (count + 1) * entry_bytes[static_cast<size_t>(std::bit_width(mr))] + stored + add >
                            cdx::kLeafSpace) {
        count = 0;
        add = kl - t;
        mr = recno;
        stored = 0;
      }
      if (count == 0) starts.push_back(p);
      stored += add;
      max_recno = mr;
      ++count;
    }
  }
  auto key_at = [&](size_t p) { return std::string_view(ordered.get() + p * kl, kl); };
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
    const size_t to = i + 1 < starts.size() ? starts[i + 1] : n;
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
