// Cursor moves over a CdxIndex: seeks descend from the root, skips step through
// the leaf chain while the file is unchanged and search again when it changed.
#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

#include "store/cdx_index.h"
#include "store/internal/cdx_impl.h"

namespace dodu::store {

using cdx::Entry;

namespace {

// A character key counts as followed by blanks without end, so a seek key
// longer than the keys compares its excess against blanks. With `letters`
// (character keys in the national order) the bytes compare by their weights
// in that order (core/collation.h), which keeps the comparison monotonic along
// the order for the descent.
int SeekCompare(std::string_view entry, std::string_view sought, char pad, bool letters) {
  static const std::array<std::array<uint8_t, 256>, 2> kMaps = [] {
    std::array<std::array<uint8_t, 256>, 2> m{};
    for (int b = 0; b < 256; ++b) {
      m[0][static_cast<size_t>(b)] = static_cast<uint8_t>(b);
      m[1][static_cast<size_t>(b)] = core::Cp850SortWeight(static_cast<uint8_t>(b));
    }
    return m;
  }();
  const uint8_t* map = kMaps[letters ? 1 : 0].data();
  const size_t n = std::min(entry.size(), sought.size());
  for (size_t i = 0; i < n; ++i) {
    const uint8_t x = map[static_cast<uint8_t>(entry[i])], y = map[static_cast<uint8_t>(sought[i])];
    if (x != y) return x < y ? -1 : 1;
  }
  const uint8_t padded = map[static_cast<uint8_t>(pad)];
  for (size_t i = n; i < sought.size(); ++i) {
    if (sought[i] != pad) return padded < map[static_cast<uint8_t>(sought[i])] ? -1 : 1;
  }
  return 0;
}

}  // namespace

Result<bool> CdxIndex::Cursor::Seek(std::string_view key, bool soft) {
  DODU_ASSIGN_OR_RETURN(bool found, SeekLetters(key, soft));
  if (!found && !soft) eof_ = true;
  return found;
}

Result<bool> CdxIndex::Cursor::SeekLetters(std::string_view key, bool soft) {
  const char pad = impl_->pad;
  const bool letters = pad == ' ';
  auto before = [&](const Entry& e) { return SeekCompare(e.key, key, pad, letters) < 0; };
  // The nodes already held answer when the file is as they were read; the
  // index lock and the file are needed only otherwise.
  std::optional<IndexLock> lock;
  Result<std::vector<Impl::Step>> held = impl_->CachedDescent(before);
  if (!held.ok()) {
    DODU_ASSIGN_OR_RETURN(IndexLock l, impl_->Lock(platform::LockType::kShared));
    lock.emplace(std::move(l));
    held = impl_->DescendBy(before, false);
    if (!held.ok()) return held.status();
  }
  const std::vector<Impl::Step>& path = *held;
  bof_ = false;
  found_ = false;
  if (!path.empty()) {
    const auto& step = path.back();
    if (step.idx < step.node->entries.size()) {
      found_ = SeekCompare(step.node->entries[step.idx].key, key, pad, letters) == 0;
      if (found_ || soft) {
        leaf_ = step.off;
        pos_ = step.idx;
        key_ = step.node->entries[step.idx].key;
        recno_ = step.node->entries[step.idx].recno;
        counter_ = impl_->counter;
        eof_ = false;
        return found_;
      }
    }
  }
  eof_ = true;
  return found_;
}

Result<bool> CdxIndex::Cursor::SeekEntry(std::string_view key, uint32_t recno) {
  DODU_ASSIGN_OR_RETURN(IndexLock lock, impl_->Lock(platform::LockType::kShared));
  DODU_ASSIGN_OR_RETURN(auto path,
                        impl_->DescendBy([&](const Entry& e) { return EntryLess(e, key, recno, impl_->pad); }, false));
  bof_ = false;
  found_ = false;
  eof_ = true;
  if (path.empty() || path.back().idx >= path.back().node->entries.size()) return false;
  const auto& step = path.back();
  const Entry& e = step.node->entries[step.idx];
  found_ = e.key == key && e.recno == recno;
  leaf_ = step.off;
  pos_ = step.idx;
  key_ = e.key;
  recno_ = e.recno;
  counter_ = impl_->counter;
  eof_ = false;
  return found_;
}

Status CdxIndex::Cursor::Top() {
  DODU_ASSIGN_OR_RETURN(IndexLock lock, impl_->Lock(platform::LockType::kShared));
  DODU_ASSIGN_OR_RETURN(auto path, impl_->Edge(false));
  bof_ = path.empty();
  found_ = false;
  eof_ = path.empty();
  if (eof_) return Status::Ok();
  leaf_ = path.back().off;
  pos_ = 0;
  key_ = path.back().node->entries[0].key;
  recno_ = path.back().node->entries[0].recno;
  counter_ = impl_->counter;
  return Status::Ok();
}

Status CdxIndex::Cursor::Bottom() {
  DODU_ASSIGN_OR_RETURN(IndexLock lock, impl_->Lock(platform::LockType::kShared));
  DODU_ASSIGN_OR_RETURN(auto path, impl_->Edge(true));
  bof_ = path.empty();
  found_ = false;
  eof_ = path.empty();
  if (eof_) return Status::Ok();
  leaf_ = path.back().off;
  pos_ = path.back().idx;
  key_ = path.back().node->entries[pos_].key;
  recno_ = path.back().node->entries[pos_].recno;
  counter_ = impl_->counter;
  return Status::Ok();
}

Status CdxIndex::Cursor::Next() {
  if (eof_) return Status::Ok();
  // The step within the held leaves, while the file is as they were read.
  if (impl_->local && counter_ == impl_->counter && impl_->CacheCurrent()) {
    impl_->cache_only = true;
    Result<std::shared_ptr<const cdx::Node>> node = impl_->Read(leaf_);
    uint32_t off = leaf_;
    size_t pos = pos_ + 1;
    if (node.ok() && pos >= (*node)->entries.size() && (*node)->right != cdx::kNoPage) {
      off = (*node)->right;
      node = impl_->Read(off);
      pos = 0;
    }
    impl_->cache_only = false;
    if (node.ok() && (*node)->leaf && pos < (*node)->entries.size()) {
      bof_ = false;
      leaf_ = off;
      pos_ = pos;
      key_ = (*node)->entries[pos].key;
      recno_ = (*node)->entries[pos].recno;
      return Status::Ok();
    }
    // The end of the order, a leaf not held or a broken chain: the locked step tells.
  }
  DODU_ASSIGN_OR_RETURN(IndexLock lock, impl_->Lock(platform::LockType::kShared));
  bof_ = false;
  if (counter_ != impl_->counter) {
    // The index changed under the position: the first entry after it.
    std::string key = key_;
    uint32_t recno = recno_;
    DODU_ASSIGN_OR_RETURN(auto path, impl_->DescendBy(
                                         [&](const Entry& e) {
                                           const int c = KeyCompare(key, e.key, impl_->pad);
                                           return !(c < 0 || (c == 0 && recno < e.recno));
                                         },
                                         false));
    if (path.empty() || path.back().idx >= path.back().node->entries.size()) {
      eof_ = true;
      return Status::Ok();
    }
    leaf_ = path.back().off;
    pos_ = path.back().idx;
    key_ = path.back().node->entries[pos_].key;
    recno_ = path.back().node->entries[pos_].recno;
    counter_ = impl_->counter;
    return Status::Ok();
  }
  DODU_ASSIGN_OR_RETURN(auto node, impl_->Read(leaf_));
  uint32_t off = leaf_;
  size_t pos = pos_ + 1;
  if (pos >= node->entries.size()) {
    if (node->right == cdx::kNoPage) {
      eof_ = true;
      return Status::Ok();
    }
    off = node->right;
    DODU_ASSIGN_OR_RETURN(node, impl_->Read(off));
    // Only the root may be empty.
    if (node->entries.empty() || !node->leaf) return Status::Corrupt(impl_->Where(off) + ": index damaged: bad leaf chain");
    pos = 0;
  }
  leaf_ = off;
  pos_ = pos;
  key_ = node->entries[pos].key;
  recno_ = node->entries[pos].recno;
  return Status::Ok();
}

Status CdxIndex::Cursor::Prev() {
  if (eof_) return Bottom();
  DODU_ASSIGN_OR_RETURN(IndexLock lock, impl_->Lock(platform::LockType::kShared));
  if (counter_ != impl_->counter) {
    // Find the position again: the first entry not before it, then one back.
    std::string key = key_;
    uint32_t recno = recno_;
    DODU_ASSIGN_OR_RETURN(auto path,
                          impl_->DescendBy([&](const Entry& e) { return EntryLess(e, key, recno, impl_->pad); }, false));
    if (path.empty()) return Bottom();
    leaf_ = path.back().off;
    pos_ = path.back().idx;
    counter_ = impl_->counter;
    const auto& es = path.back().node->entries;
    if (pos_ < es.size() && es[pos_].key == key && es[pos_].recno == recno) {
      // still there: step back from it below
    } else if (pos_ >= es.size()) {
      return Bottom();
    }
    key_ = es[pos_].key;
    recno_ = es[pos_].recno;
  }
  DODU_ASSIGN_OR_RETURN(auto node, impl_->Read(leaf_));
  uint32_t off = leaf_;
  if (pos_ > 0 && pos_ <= node->entries.size()) {
    pos_ -= 1;
  } else {
    if (node->left == cdx::kNoPage) {
      bof_ = true;  // stays on the first entry
      return Status::Ok();
    }
    off = node->left;
    DODU_ASSIGN_OR_RETURN(node, impl_->Read(off));
    if (node->entries.empty() || !node->leaf) return Status::Corrupt(impl_->Where(off) + ": index damaged: bad leaf chain");
    leaf_ = off;
    pos_ = node->entries.size() - 1;
  }
  bof_ = false;
  key_ = node->entries[pos_].key;
  recno_ = node->entries[pos_].recno;
  return Status::Ok();
}

}  // namespace dodu::store
