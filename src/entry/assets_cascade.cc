#include "entry/assets_cascade.h"

#include <algorithm>
#include <set>

#include "entry/record_write.h"
#include "store/rec_lock.h"
#include "store/work_areas.h"

namespace dodu::entry {
namespace {

int64_t Int(const store::Record& r, std::string_view f) {
  if (r.layout().Find(f) == nullptr) return 0;
  Result<core::Decimal> v = r.GetNumber(f);
  return v.ok() ? v->ToScaled(0) : 0;
}

// Every live record of an area, with its number.
Result<std::vector<std::pair<store::RecNo, store::Record>>> LiveRows(store::WorkArea& area) {
  std::vector<std::pair<store::RecNo, store::Record>> out;
  DODU_ASSIGN_OR_RETURN(uint32_t count, area.table().RefreshCount());
  for (uint32_t i = 1; i <= count; ++i) {
    DODU_ASSIGN_OR_RETURN(store::Record r, area.table().Read(store::RecNo{i}));
    if (!r.deleted()) out.emplace_back(store::RecNo{i}, std::move(r));
  }
  return out;
}

bool IsGain(const store::Record& r) { return Int(r, "TIPO_BEM") != 4 && Int(r, "RVAR_NRO") == 0; }

}  // namespace

Result<AssetBelongings> FindAssetBelongings(EntryContext& ec, store::RecNo n,
                                            const store::Record& asset) {
  AssetBelongings b;
  const int64_t item = Int(asset, "I7_1");
  if (store::WorkArea* gains = ec.areas.Get(store::kGainsArea); gains != nullptr && item != 0) {
    DODU_ASSIGN_OR_RETURN(auto rows, LiveRows(*gains));
    std::set<int64_t> gone, kept;
    for (const auto& [recno, r] : rows) {
      if (!IsGain(r)) continue;
      if (Int(r, "NRO_ITEM") == item) {
        b.gains.push_back(recno);
        gone.insert(Int(r, "BEM_NRO"));
      } else {
        kept.insert(Int(r, "BEM_NRO"));
      }
    }
    // A gain number another gain still uses keeps its cost items: they
    // cannot be told apart, and losing the survivor's costs is worse.
    for (int64_t k : kept) gone.erase(k);
    if (store::WorkArea* costs = ec.areas.Get(store::kCostItemsArea); costs != nullptr && !gone.empty()) {
      DODU_ASSIGN_OR_RETURN(auto cost_rows, LiveRows(*costs));
      for (const auto& [recno, r] : cost_rows) {
        if (Int(r, "RVAR_NRO") == 0 && gone.count(Int(r, "BEM_NRO")) != 0) {
          b.cost_items.push_back(recno);
        }
      }
    }
  }
  const int64_t property = Int(asset, "I7_6");
  store::WorkArea* shares = ec.areas.Get(store::kHeirSharesArea);
  store::WorkArea* assets = ec.areas.Get(store::kAssetsArea);
  if (shares != nullptr && property != 0) {
    if (assets != nullptr) {
      DODU_ASSIGN_OR_RETURN(auto others, LiveRows(*assets));
      for (const auto& [recno, r] : others) {
        if (recno != n && Int(r, "I7_6") == property) return b;  // still someone's
      }
    }
    DODU_ASSIGN_OR_RETURN(auto rows, LiveRows(*shares));
    for (const auto& [recno, r] : rows) {
      if (Int(r, "REFEREN") == property) b.shares.push_back(recno);
    }
  }
  return b;
}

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
    if (area == nullptr) return Status::NotFound("work area " + std::to_string(number.number()));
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
  DODU_ASSIGN_OR_RETURN(auto rows, LiveRows(area));
  // Line order; rows with equal lines keep their record order.
  std::stable_sort(rows.begin(), rows.end(), [&](const auto& a, const auto& b) {
    return Int(a.second, line_field) < Int(b.second, line_field);
  });
  int64_t line = 10;
  for (const auto& [recno, r] : rows) {
    if (Int(r, line_field) != line) {
      DODU_RETURN_IF_ERROR(
          WriteField(ec, area, recno, line_field, core::Decimal::FromInt(line)));
    }
    line += 10;
  }
  return Status::Ok();
}

}  // namespace dodu::entry
