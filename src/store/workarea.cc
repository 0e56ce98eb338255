// Work areas and their navigation.
#include "store/workarea.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <set>
#include <unordered_map>

#include "platform/paths.h"
#include "store/dbf_file.h"

namespace dodu::store {
namespace {

// An entry of an order must lead to a record of the table: a key that leads
// to no record means the index was damaged under its stamp (a page
// overwritten); reading on would show "no record", or worse, nothing.
Status CheckEntry(Table& table, OrderIndex& order, uint32_t recno) {
  if (recno != 0 && recno <= table.record_count()) return Status::Ok();
  DODU_ASSIGN_OR_RETURN(uint32_t count, table.RefreshCount());
  if (recno != 0 && recno <= count) return Status::Ok();
  return Status::Corrupt(order.path() + ": index damaged: a key leads to record " +
                         std::to_string(recno) + ", which " + table.path() +
                         " does not have (reindex)");
}

// Two versions of one file with the same bytes; whether each was settled when
// taken is not part of it.
bool SameVersion(const platform::FileVersion& a, const platform::FileVersion& b) {
  return a.device == b.device && a.inode == b.inode && a.size == b.size &&
         a.changed_ns == b.changed_ns;
}

// An order found whole and right against its table, as the files were then.
struct ComparedOrder {
  platform::FileVersion table;
  platform::FileVersion index;
  uint32_t counter = 0;  // the index's change counter
  uint32_t records = 0;  // the table's record count
  bool operator==(const ComparedOrder& o) const {
    return SameVersion(table, o.table) && SameVersion(index, o.index) && counter == o.counter &&
           records == o.records;
  }
};

// The orders of the process found whole and right, by table and index file,
// kept across opens: a station that opens the same unchanged tables again and
// again (a batch run loads and saves one taxpayer after another) compares each
// order once. An order counts as compared only while both files are the very
// files compared, unchanged since (their versions, settled when kept), and the
// index counts the same changes and records: a write of any station or of
// another program to either file, or a rewrite renamed in, is a new version.
// An open that compared an order and then changed the table only through its
// own updates of the order keeps the files as it leaves them (see
// ~WorkArea), settled or not: its own writes are no damage, and any station's
// append or change of a key through the store moves the index's change counter.
class ComparedOrders {
 public:
  bool Holds(const std::string& key, const ComparedOrder& now) {
    std::lock_guard<std::mutex> hold(mutex_);
    auto it = orders_.find(key);
    return it != orders_.end() && it->second == now;
  }
  void Keep(const std::string& key, const ComparedOrder& order) {
    std::lock_guard<std::mutex> hold(mutex_);
    if (orders_.size() >= kMostOrders && orders_.count(key) == 0) orders_.clear();
    orders_[key] = order;
  }

 private:
  static constexpr size_t kMostOrders = 1024;
  std::mutex mutex_;
  std::unordered_map<std::string, ComparedOrder> orders_;
};

ComparedOrders& OrdersComparedWhole() {
  static ComparedOrders* orders = new ComparedOrders();
  return *orders;
}

}  // namespace

WorkArea::WorkArea(WorkAreaId id, std::string alias, std::unique_ptr<Table> table,
                   std::vector<std::unique_ptr<OrderIndex>> orders)
    : id_(id), alias_(std::move(alias)), orders_(std::move(orders)), table_(std::move(table)) {
  for (auto& o : orders_) table_->AttachIndex(*o);
  active_ = orders_.empty() ? 0 : 1;
}

WorkArea::~WorkArea() {
  if (table_) {
    KeepOwnComparisons();
    table_->UnlockAll();
    for (auto& o : orders_) table_->DetachIndex(*o);
  }
}

std::string WorkArea::OrderKey(size_t o) const {
  return table_->path() + '\n' + orders_[o]->path();
}

// An order compared whole by this open, every change of its index since this
// open's own, is still right as this open leaves the files: kept for the next
// open of the process, the files' versions taken before the index's counter is
// read again (a write of another station in between moves the counter).
void WorkArea::KeepOwnComparisons() {
  for (size_t o = 0; o < whole_checked_.size() && o < orders_.size(); ++o) {
    const WholeCheck& w = whole_checked_[o];
    if (!w.done) continue;
    OrderIndex& order = *orders_[o];
    Result<platform::FileVersion> table_version = table_->file().Version();
    Result<platform::FileVersion> index_version = order.index().Version();
    if (!table_version.ok() || !index_version.ok() || !order.index().Refresh().ok()) continue;
    uint32_t records = table_->file().record_count();
    if (table_->sharing() != Sharing::kExclusive) {
      Result<uint32_t> count = table_->RefreshCount();
      if (!count.ok()) continue;
      records = *count;
    }
    const CdxStamp& stamp = order.index().stamp();
    if (stamp.interrupted || stamp.record_count != records ||
        order.index().change_counter() - w.counter != order.own_changes() - w.own) {
      continue;
    }
    OrdersComparedWhole().Keep(OrderKey(o), ComparedOrder{*table_version, *index_version,
                                                          order.index().change_counter(), records});
  }
}

Status WorkArea::SetOrder(int order) {
  if (order < 0 || order > static_cast<int>(orders_.size())) {
    return Status::Invalid(alias_ + ": no order " + std::to_string(order));
  }
  active_ = order;
  if (!eof_) {
    DODU_ASSIGN_OR_RETURN(Record r, table_->Read(recno_));
    if (active_ > 0) key_ = orders_[active_ - 1]->expr().EvaluateImage(r.bytes());
  }
  return Status::Ok();
}

Result<bool> WorkArea::Visible(RecNo n) {
  if (!hide_deleted) return true;
  DODU_ASSIGN_OR_RETURN(Record r, table_->Read(n));
  return !r.deleted();
}

Result<bool> WorkArea::VisibleEntry(std::string_view key, uint32_t n) {
  OrderIndex& order = *orders_[active_ - 1];
  DODU_RETURN_IF_ERROR(CheckEntry(*table_, order, n));
  DODU_ASSIGN_OR_RETURN(Record r, table_->Read(RecNo{n}));
  if (order.expr().EvaluateImage(r.bytes()) != key) {
    // Another station may have written the record between our reading of the
    // entry and of the record, its index change still to come: that change
    // holds the index's lock, so the entry looked up again is either gone (the
    // record moved elsewhere in the order: passed over) or damage.
    CdxIndex::Cursor again = order.index().NewCursor();
    DODU_ASSIGN_OR_RETURN(bool still, again.SeekEntry(key, n));
    if (!still || again.recno() != n) return false;
    DODU_ASSIGN_OR_RETURN(r, table_->Read(RecNo{n}));
    if (order.expr().EvaluateImage(r.bytes()) != key) {
      return Status::Corrupt(order.path() + ": index damaged: a key leads to record " +
                             std::to_string(n) + " of " + table_->path() +
                             ", which does not carry it (reindex)");
    }
  }
  return !hide_deleted || !r.deleted();
}

Status WorkArea::CompareOrderWithRecords(std::string_view key) {
  OrderIndex& order = *orders_[active_ - 1];
  const std::string want(key.substr(0, std::min(key.size(), static_cast<size_t>(order.index().key_length()))));
  auto carries = [&](std::string_view k) { return k.substr(0, want.size()) == want; };
  // In the index's order (character keys in the national order, where every
  // byte has its own weight) the keys that start with `want` run together.
  auto span_of = [&](std::string_view k) { return std::string(k.substr(0, want.size())); };
  const std::string span = span_of(want);
  DODU_ASSIGN_OR_RETURN(uint32_t count, table_->RefreshCount());
  std::set<uint32_t> listed;
  CdxIndex::Cursor c = order.index().NewCursor();
  DODU_RETURN_IF_ERROR(c.Seek(want, true).status());
  for (; c.valid() && span_of(c.key()) == span; ) {
    // An entry past the count is an append another station is committing.
    if (carries(c.key()) && c.recno() <= count) listed.insert(c.recno());
    DODU_RETURN_IF_ERROR(c.Next());
  }
  for (uint32_t n : listed) {
    DODU_ASSIGN_OR_RETURN(Record r, table_->Read(RecNo{n}));
    if (!carries(order.expr().EvaluateImage(r.bytes()))) {
      return Status::Corrupt(order.path() + ": index damaged: a key leads to record " +
                             std::to_string(n) + " of " + table_->path() +
                             ", which does not carry it (reindex)");
    }
  }
  // The records in runs of about 1 MiB: one read each, not one per record.
  DbfFile& dbf = table_->file();
  const size_t len = dbf.header().record_length;
  const uint32_t per_run = static_cast<uint32_t>(std::max<size_t>(1, (size_t{1} << 20) / std::max<size_t>(1, len)));
  const uint32_t readable = std::min(count, dbf.record_count());
  for (uint32_t first = 1; first <= readable; first += per_run) {
    const uint32_t k = std::min(per_run, readable - first + 1);
    DODU_ASSIGN_OR_RETURN(std::string run, dbf.ReadRecords(RecNo{first}, k));
    for (uint32_t i = 0; i < k; ++i) {
      const uint32_t n = first + i;
      if (listed.count(n) != 0) continue;
      if (carries(order.expr().EvaluateImage(std::string_view(run).substr(static_cast<size_t>(i) * len, len)))) {
        return Status::Corrupt(order.path() + ": index damaged: record " + std::to_string(n) + " of " +
                               table_->path() + " is missing from the order (reindex)");
      }
    }
  }
  for (uint32_t n = readable + 1; n <= count; ++n) {
    if (listed.count(n) != 0) continue;
    DODU_ASSIGN_OR_RETURN(Record r, table_->Read(RecNo{n}));
    if (carries(order.expr().EvaluateImage(r.bytes()))) {
      return Status::Corrupt(order.path() + ": index damaged: record " + std::to_string(n) + " of " +
                             table_->path() + " is missing from the order (reindex)");
    }
  }
  return Status::Ok();
}

Status WorkArea::CompareWholeOrderWithRecords() {
  OrderIndex& order = *orders_[active_ - 1];
  DbfFile& dbf = table_->file();
  const size_t len = dbf.header().record_length;
  const uint32_t per_run = static_cast<uint32_t>(std::max<size_t>(1, (size_t{1} << 20) / std::max<size_t>(1, len)));
  std::vector<CdxEntry> want;
  want.reserve(dbf.record_count());
  for (uint32_t first = 1; first <= dbf.record_count(); first += per_run) {
    const uint32_t k = std::min(per_run, dbf.record_count() - first + 1);
    DODU_ASSIGN_OR_RETURN(std::string run, dbf.ReadRecords(RecNo{first}, k));
    for (uint32_t i = 0; i < k; ++i) {
      want.push_back({order.expr().EvaluateImage(std::string_view(run).substr(static_cast<size_t>(i) * len, len)),
                      first + i});
    }
  }
  DODU_ASSIGN_OR_RETURN(std::vector<CdxEntry> have, order.index().ReadAll());
  const auto by_record = [](const CdxEntry& a, const CdxEntry& b) {
    return a.recno != b.recno ? a.recno < b.recno : a.key < b.key;
  };
  std::sort(have.begin(), have.end(), by_record);
  size_t h = 0;
  for (const CdxEntry& w : want) {
    while (h < have.size() && have[h].recno < w.recno) ++h;
    if (h < have.size() && have[h].recno == w.recno && have[h].key == w.key) continue;
    if (h < have.size() && have[h].recno == w.recno) {
      return Status::Corrupt(order.path() + ": index damaged: a key leads to record " + std::to_string(w.recno) +
                             " of " + table_->path() + ", which does not carry it (reindex)");
    }
    return Status::Corrupt(order.path() + ": index damaged: record " + std::to_string(w.recno) + " of " +
                           table_->path() + " is missing from the order (reindex)");
  }
  if (have.size() != want.size()) {
    return Status::Corrupt(order.path() + ": index damaged: entries without their record in " + table_->path() +
                           " (reindex)");
  }
  return Status::Ok();
}

Status WorkArea::VerifyOrderFor(std::string_view key) {
  if (active_ == 0) return Status::Invalid(alias_ + ": no index order to verify");
  // A shared open too: the index's change counter, read again by the seek
  // before, counts every station's changes, so a change another station made
  // since shows as one this open did not make.
  {
    if (whole_checked_.size() != orders_.size()) whole_checked_.assign(orders_.size(), WholeCheck{});
    const size_t o = static_cast<size_t>(active_ - 1);
    OrderIndex& order = *orders_[o];
    WholeCheck& w = whole_checked_[o];
    // Records appended by a program that leaves the index alone move no
    // counter: the index's stamp then counts fewer records than the table.
    uint32_t records = table_->file().record_count();
    if (table_->sharing() != Sharing::kExclusive) {
      DODU_ASSIGN_OR_RETURN(records, table_->RefreshCount());
    }
    if (w.done && !order.index().stamp().interrupted &&
        order.index().change_counter() - w.counter == order.own_changes() - w.own &&
        order.index().stamp().record_count == records) {
      return Status::Ok();
    }
    w.done = false;
    // Taken before the comparison: a change written while it reads shows as a
    // version other than this one next time.
    std::optional<ComparedOrder> now;
    Result<platform::FileVersion> table_version = table_->file().Version();
    Result<platform::FileVersion> index_version = order.index().Version();
    if (table_version.ok() && index_version.ok() && !order.index().stamp().interrupted) {
      now = ComparedOrder{*table_version, *index_version, order.index().change_counter(), records};
    }
    const bool settled = now && table_version->settled && index_version->settled;
    const std::string key = OrderKey(o);
    if (now && OrdersComparedWhole().Holds(key, *now)) {
      w = {true, order.index().change_counter(), order.own_changes()};
      return Status::Ok();
    }
    if (CompareWholeOrderWithRecords().ok()) {
      w = {true, order.index().change_counter(), order.own_changes()};
      if (settled) OrdersComparedWhole().Keep(key, *now);
      return Status::Ok();
    }
    // Damage somewhere, or another station's change caught half-way: the
    // answer is the one for this key.
  }
  Status st = CompareOrderWithRecords(key);
  // A change another station is writing right now shows as a difference for
  // a moment: look again before calling it damage.
  for (int i = 0; i < 2 && st.IsCorrupt(); ++i) st = CompareOrderWithRecords(key);
  return st;
}

// Moves one visible record forward or backward from the current one (or from
// before the first / after the last when `recno_` is 0).
Status WorkArea::Step(bool forward) {
  bof_ = false;
  if (active_ == 0) {
    DODU_ASSIGN_OR_RETURN(uint32_t count, table_->RefreshCount());
    int64_t n = recno_.value == 0 ? (forward ? 1 : count) : recno_.value + (forward ? 1 : -1);
    for (; n >= 1 && n <= count; n += forward ? 1 : -1) {
      DODU_ASSIGN_OR_RETURN(bool vis, Visible(RecNo{static_cast<uint32_t>(n)}));
      if (vis) {
        recno_ = RecNo{static_cast<uint32_t>(n)};
        eof_ = false;
        return Status::Ok();
      }
    }
  } else {
    CdxIndex::Cursor c = orders_[active_ - 1]->index().NewCursor();
    if (recno_.value == 0) {
      DODU_RETURN_IF_ERROR(forward ? c.Top() : c.Bottom());
    } else {
      DODU_RETURN_IF_ERROR(c.SeekEntry(key_, recno_.value).status());
      // SeekEntry lands on the entry itself or, when it is gone, the next one.
      bool on_self = c.valid() && c.recno() == recno_.value && c.key() == key_;
      if (forward && on_self) DODU_RETURN_IF_ERROR(c.Next());
      if (!forward) DODU_RETURN_IF_ERROR(c.Prev());
      if (!forward && c.bof()) {
        bof_ = true;
        return Status::Ok();
      }
    }
    while (c.valid() && !c.bof()) {
      DODU_ASSIGN_OR_RETURN(bool vis, VisibleEntry(c.key(), c.recno()));
      if (vis) {
        recno_ = RecNo{c.recno()};
        key_ = c.key();
        eof_ = false;
        return Status::Ok();
      }
      DODU_RETURN_IF_ERROR(forward ? c.Next() : c.Prev());
    }
  }
  if (forward) {
    eof_ = true;
    recno_ = RecNo{0};
  } else {
    bof_ = true;
  }
  return Status::Ok();
}

Status WorkArea::GoTo(RecNo n) {
  DODU_ASSIGN_OR_RETURN(Record r, table_->Read(n));
  recno_ = n;
  eof_ = bof_ = false;
  if (active_ > 0) key_ = orders_[active_ - 1]->expr().EvaluateImage(r.bytes());
  return Status::Ok();
}

Status WorkArea::Top() {
  recno_ = RecNo{0};
  eof_ = true;
  return Step(true);
}

Status WorkArea::Bottom() {
  recno_ = RecNo{0};
  eof_ = true;
  DODU_RETURN_IF_ERROR(Step(false));
  if (recno_.value == 0) bof_ = false;
  return Status::Ok();
}

Status WorkArea::Skip(int n) {
  if (eof_ && n > 0) return Status::Ok();
  for (int i = 0; i < (n < 0 ? -n : n); ++i) {
    RecNo before = recno_;
    DODU_RETURN_IF_ERROR(Step(n > 0));
    if (bof_) {
      recno_ = before;
      break;
    }
    if (eof_) break;
  }
  return Status::Ok();
}

Result<bool> WorkArea::Seek(std::string_view key, bool soft) {
  if (active_ == 0) return Status::Invalid(alias_ + ": seek without an index order");
  if (!soft && table_->record_count() <= kVerifiedSeekRecords) DODU_RETURN_IF_ERROR(VerifyOrderFor(key));
  CdxIndex::Cursor c = orders_[active_ - 1]->index().NewCursor();
  DODU_ASSIGN_OR_RETURN(bool hit, c.Seek(key, soft));
  found_ = false;
  bof_ = false;
  while (c.valid()) {
    DODU_ASSIGN_OR_RETURN(bool vis, VisibleEntry(c.key(), c.recno()));
    if (vis) break;
    DODU_RETURN_IF_ERROR(c.Next());
  }
  if (!c.valid()) {
    eof_ = true;
    recno_ = RecNo{0};
    return false;
  }
  // A hidden record was passed over: still found when the next one matches.
  std::string_view k(c.key());
  std::string_view want = key.substr(0, std::min(key.size(), k.size()));
  hit = hit && k.substr(0, want.size()) == want;
  if (!hit && !soft) {
    eof_ = true;
    recno_ = RecNo{0};
    return false;
  }
  recno_ = RecNo{c.recno()};
  key_ = c.key();
  eof_ = false;
  found_ = hit;
  return hit;
}

Result<Record> WorkArea::Current() {
  if (eof_ || recno_.value == 0) return Status::NotFound(alias_ + ": no current record");
  return table_->Read(recno_);
}

Status WorkArea::WriteCurrent(const Record& record) {
  if (eof_ || recno_.value == 0) return Status::NotFound(alias_ + ": no current record");
  DODU_RETURN_IF_ERROR(table_->Write(recno_, record));
  if (active_ > 0) key_ = orders_[active_ - 1]->expr().EvaluateImage(record.bytes());
  return Status::Ok();
}

WorkArea& WorkAreas::Place(WorkAreaId id, std::string alias, std::unique_ptr<Table> table,
                           std::vector<std::unique_ptr<OrderIndex>> orders) {
  areas_.erase(id);
  auto area = std::make_unique<WorkArea>(id, std::move(alias), std::move(table), std::move(orders));
  WorkArea& ref = *area;
  areas_[id] = std::move(area);
  current_ = id;
  return ref;
}

WorkArea* WorkAreas::Get(WorkAreaId id) {
  auto it = areas_.find(id);
  return it == areas_.end() ? nullptr : it->second.get();
}

WorkArea* WorkAreas::FindAlias(std::string_view alias) {
  for (auto& [n, a] : areas_) {
    if (platform::EqualsIgnoreCase(a->alias(), alias)) return a.get();
  }
  return nullptr;
}

void WorkAreas::Close(WorkAreaId id) { areas_.erase(id); }
void WorkAreas::CloseAll() { areas_.clear(); }

std::vector<WorkAreaId> WorkAreas::OpenAreas() const {
  std::vector<WorkAreaId> out;
  for (const auto& [id, a] : areas_) out.push_back(id);
  return out;
}

}  // namespace dodu::store
