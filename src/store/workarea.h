// Work areas: the open tables of a station by area number, each with its alias,
// its order list (the index files in order, one active) and a current record.
//
// Navigation follows the active order (record order when there is none) and
// hides records marked deleted while `hide_deleted` is on; their keys stay in
// the indexes. Positions: a valid record, or eof() after the last / a failed
// seek (no current record), bof() after moving before the first.
#ifndef DODU_STORE_WORKAREA_H_
#define DODU_STORE_WORKAREA_H_

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/status.h"
#include "store/table.h"
#include "store/work_areas.h"
#include "store/workarea_index.h"

namespace dodu::store {

class WorkArea {
 public:
  WorkArea(WorkAreaId id, std::string alias, std::unique_ptr<Table> table,
           std::vector<std::unique_ptr<OrderIndex>> orders);
  ~WorkArea();
  WorkArea(const WorkArea&) = delete;
  WorkArea& operator=(const WorkArea&) = delete;

  WorkAreaId id() const { return id_; }
  int number() const { return id_.number(); }
  const std::string& alias() const { return alias_; }
  Table& table() { return *table_; }
  size_t order_count() const { return orders_.size(); }
  OrderIndex& order(size_t i) { return *orders_[i]; }
  // 1-based as xBase numbers orders; 0 is record order.
  int active_order() const { return active_; }
  Status SetOrder(int order);

  bool hide_deleted = true;

  bool eof() const { return eof_; }
  bool bof() const { return bof_; }
  bool found() const { return found_; }
  RecNo recno() const { return recno_; }

  Status GoTo(RecNo n);
  Status Top();
  Status Bottom();
  Status Skip(int n = 1);
  // Seeks in the active order (kInvalid with none). Character keys may be
  // partial; soft positions on the next key when not found.
  //
  // Damage. Every entry the seek or a skip lands on must lead to a record
  // that carries its key; in a table of at most kVerifiedSeekRecords records
  // an exact seek also checks the order against the records (VerifyOrderFor).
  // Either failing is kCorrupt "index damaged" naming the index file.
  Result<bool> Seek(std::string_view key, bool soft = false);
  static constexpr uint32_t kVerifiedSeekRecords = 512;

  // Reads every record of the table and compares those whose key in the
  // active order starts with `key` with the order's entries that do: kCorrupt
  // "index damaged" naming the index file when a record is missing from the
  // order or an entry does not match its record. For paths that add a record
  // when a key is not found (never a second register record for one CPF),
  // where a large table's cost is worth it. kInvalid without an active order.
  // Under an exclusive open the whole order is compared once (in one pass
  // over the records), and later calls rely on that while every change of the
  // index since went through this open's own updates of it. The process keeps
  // such a comparison across opens too, while neither the table's file nor the
  // index's has changed since (platform::FileVersion, settled ones only, or as
  // an open that found the order whole left them after its own changes).
  Status VerifyOrderFor(std::string_view key);

  // The current record (kNotFound at eof).
  Result<Record> Current();
  // Writes the current record (locks as Table::Write wants).
  Status WriteCurrent(const Record& record);

 private:
  Status SettleForward();   // from the cursor's entry on, skip hidden records
  Status SettleBackward();
  Result<bool> Visible(RecNo n);
  // The record entry (key, n) of the active order leads to, which must exist
  // and carry that key; visible or not.
  Result<bool> VisibleEntry(std::string_view key, uint32_t n);
  Status CompareOrderWithRecords(std::string_view key);
  // The active order against every record: each record's key is there, with
  // nothing else (kCorrupt "index damaged" otherwise).
  Status CompareWholeOrderWithRecords();
  Status Step(bool forward);
  // The key of order `o` among the orders the process found whole.
  std::string OrderKey(size_t o) const;
  // At close: the orders found whole whose indexes changed since only by this
  // open are kept as found whole, as the files are now.
  void KeepOwnComparisons();

  WorkAreaId id_;
  std::string alias_;
  // Orders before the table: the table (which calls them) is destroyed first.
  std::vector<std::unique_ptr<OrderIndex>> orders_;
  // Orders found whole and right under this exclusive open, with the index's
  // change counter and the order's own changes then: while every change since
  // is the order's own, it is still right.
  struct WholeCheck {
    bool done = false;
    uint32_t counter = 0;
    uint64_t own = 0;
  };
  std::vector<WholeCheck> whole_checked_;
  std::unique_ptr<Table> table_;
  int active_ = 0;
  RecNo recno_{0};
  std::string key_;  // the active order's key of the current record
  bool eof_ = true, bof_ = false, found_ = false;
};

// The areas are named in work_areas.h; every call here takes a WorkAreaId, so
// an area is never a bare number.
class WorkAreas {
 public:
  // Puts an open table in area `id`, closing what was there, and selects it.
  WorkArea& Place(WorkAreaId id, std::string alias, std::unique_ptr<Table> table,
                  std::vector<std::unique_ptr<OrderIndex>> orders);
  // nullptr when nothing is open there.
  WorkArea* Get(WorkAreaId id);
  // The area whose alias is `alias` (any case), or nullptr.
  WorkArea* FindAlias(std::string_view alias);
  void Close(WorkAreaId id);
  void CloseAll();
  // The areas with a table open, in number order.
  std::vector<WorkAreaId> OpenAreas() const;

  // The selected area (SELECT); area 1 before any other is selected.
  WorkAreaId current() const { return current_; }
  void Select(WorkAreaId id) { current_ = id; }

 private:
  std::map<WorkAreaId, std::unique_ptr<WorkArea>> areas_;
  WorkAreaId current_ = WorkAreaId::OfTable(1);
};

}  // namespace dodu::store

#endif  // DODU_STORE_WORKAREA_H_
