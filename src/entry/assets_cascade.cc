/*
 * Finds and deletes what hangs off an asset that is deleted, and renumbers list lines.
 * FindAssetBelongings only collects record numbers, from the gains, cost-items and heirs'-shares
 * areas that are open. DeleteAssetBelongings then marks those records deleted, one area at a time
 * and cost items first, each through DeleteUnderLock, and restores the selected area afterwards.
 * RenumberLines rewrites a list's line field to 10, 20, 30 and so on.
 */
#include "entry/assets_cascade.h"

#include <algorithm>
#include <set>

#include "entry/record_write.h"
#include "store/rec_lock.h"
#include "store/record_values.h"
#include "store/work_areas.h"

namespace dodu::entry {
namespace {

// A gains row counts only when TIPO_BEM is not 4 and it has no RVAR_NRO. Other rows are never
// collected, and they never protect a gain number.
bool IsGain(const store::Record& r) { return store::IntOr(r, "TIPO_BEM") != 4 && store::IntOr(r, "RVAR_NRO") == 0; }

}  // namespace

Result<AssetBelongings> FindAssetBelongings(EntryContext& ec, store::RecNo n,
                                            const store::Record& asset) {
  AssetBelongings b;
  const int64_t item = store::IntOr(asset, "I7_1");
  if (store::WorkArea* gains = ec.areas.Get(store::kGainsArea); gains != nullptr && item != 0) {
    DODU_ASSIGN_OR_RETURN(auto rows, store::NumberedLiveRecords(gains->table()));
    // gone gathers the gain numbers of this item's gains, and kept those of every other gain.
    std::set<int64_t> gone, kept;
    for (const auto& [recno, r] : rows) {
      if (!IsGain(r)) continue;
      if (store::IntOr(r, "NRO_ITEM") == item) {
        b.gains.push_back(recno);
        gone.insert(store::IntOr(r, "BEM_NRO"));
      } else {
        kept.insert(store::IntOr(r, "BEM_NRO"));
      }
    }
    // A gain number another gain still uses keeps its cost items: they
    // cannot be told apart, and losing the survivor's costs is worse.
    for (int64_t k : kept) gone.erase(k);
    // Cost items are searched only when a gain number is left. If the item's gains have BEM_NRO 3
    // and 5 and another gain uses 5, only the cost items of 3 are collected.
    if (store::WorkArea* costs = ec.areas.Get(store::kCostItemsArea); costs != nullptr && !gone.empty()) {
      DODU_ASSIGN_OR_RETURN(auto cost_rows, store::NumberedLiveRecords(costs->table()));
      for (const auto& [recno, r] : cost_rows) {
        if (store::IntOr(r, "RVAR_NRO") == 0 && gone.count(store::IntOr(r, "BEM_NRO")) != 0) {
          b.cost_items.push_back(recno);
        }
      }
    }
  }
  const int64_t property = store::IntOr(asset, "I7_6");
  store::WorkArea* shares = ec.areas.Get(store::kHeirSharesArea);
  store::WorkArea* assets = ec.areas.Get(store::kAssetsArea);
  // Shares are looked up only for a non-zero property number. If another live asset carries the
  // same I7_6, b is returned with gains and cost items only. With the assets area closed, that
  // check is skipped and the shares are collected.
  if (shares != nullptr && property != 0) {
    if (assets != nullptr) {
      DODU_ASSIGN_OR_RETURN(auto others, store::NumberedLiveRecords(assets->table()));
      for (const auto& [recno, r] : others) {
        if (recno != n && store::IntOr(r, "I7_6") == property) return b;  // still someone's
      }
    }
    DODU_ASSIGN_OR_RETURN(auto rows, store::NumberedLiveRecords(shares->table()));
    for (const auto& [recno, r] : rows) {
      if (store::IntOr(r, "REFEREN") == property) b.shares.push_back(recno);
    }
  }
  return b;
}

// Moves to the record and locks it for kBrowserLockSeconds; a refused lock returns before anything
// changes. The unlock runs even when marking the record fails.
Status DeleteUnderLock(EntryContext& ec, store::WorkArea& area, store::RecNo n) {
  DODU_RETURN_IF_ERROR(area.GoTo(n));
  DODU_RETURN_IF_ERROR(store::REC_LOCK(ec.store, area, kBrowserLockSeconds));
  Status st = area.table().SetDeleted(n, true);
  area.table().UnlockRecord(n);
  return st;
}

Status DeleteAssetBelongings(EntryContext& ec, const AssetBelongings& b) {
  const std::pair<store::WorkAreaId, const std::vector<store::RecNo>*> parts[] = {
      {store::kCostItemsArea, &b.cost_items},
      {store::kGainsArea, &b.gains},
      {store::kHeirSharesArea, &b.shares}};
  for (const auto& [number, rows] : parts) {
    if (rows->empty()) continue;
    store::WorkArea* area = ec.areas.Get(number);
    // A listed part whose area is not open gives NotFound; the parts before it are already
    // deleted.
    if (area == nullptr) return Status::NotFound("work area " + std::to_string(number.number()));
    // The selected area is remembered and selected again after each part, also when a deletion
    // fails.
    const store::WorkAreaId was = ec.areas.current();
    for (store::RecNo n : *rows) {
      Status st = DeleteUnderLock(ec, *area, n);
      if (!st.ok()) {
        ec.areas.Select(was);
        return st;
      }
    }
    ec.areas.Select(was);
  }
  return Status::Ok();
}

Status RenumberLines(EntryContext& ec, store::WorkArea& area, const char* line_field) {
  DODU_ASSIGN_OR_RETURN(auto rows, store::NumberedLiveRecords(area.table()));
  // Line order; rows with equal lines keep their record order.
  std::stable_sort(rows.begin(), rows.end(), [&](const auto& a, const auto& b) {
    return store::IntOr(a.second, line_field) < store::IntOr(b.second, line_field);
  });
  int64_t line = 10;
  for (const auto& [recno, r] : rows) {
    if (store::IntOr(r, line_field) != line) {
      DODU_RETURN_IF_ERROR(
          WriteField(ec, area, recno, line_field, core::Decimal::FromInt(line)));
    }
    line += 10;
  }
  return Status::Ok();
}

}  // namespace dodu::entry
