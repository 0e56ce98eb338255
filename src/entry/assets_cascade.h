// What goes with an asset when it is deleted, and the line numbers of the
// assets and debts lists afterwards.
//
// An asset owns: the capital gains of its item (work copy of table 07, rows
// that are no variable-income rows, `TIPO_BEM` other than 4, whose `NRO_ITEM`
// is the asset's item `I7_1`), the cost items of exactly those gains (table
// 08 rows with the gain's `BEM_NRO` and no `RVAR_NRO`; the cost items of a
// gain that stays, of variable income or of another gain are never
// touched), and the heirs' shares and instalments of its property number
// (table 20 rows whose `REFEREN` is the asset's `I7_6`, when no other asset
// carries that number). An asset with item 0 or property number 0 owns
// nothing of that kind.
#ifndef DODU_ENTRY_ASSETS_CASCADE_H_
#define DODU_ENTRY_ASSETS_CASCADE_H_

#include <vector>

#include "entry/entry_context.h"
#include "platform/status.h"
#include "store/dbf_record.h"
#include "store/work_areas.h"
#include "store/workarea.h"

namespace dodu::entry {

// Work areas of the open declaration the assets screens use.

struct AssetBelongings {
  std::vector<store::RecNo> gains;       // in area 27
  std::vector<store::RecNo> cost_items;  // in area 28
  std::vector<store::RecNo> shares;      // heirs' shares and instalments, area 40
  bool empty() const { return gains.empty() && cost_items.empty() && shares.empty(); }
};

// The rows `asset` (record `n` of area 24) owns, from the areas that are
// open (a closed area owns nothing). The store's read errors.
Result<AssetBelongings> FindAssetBelongings(EntryContext& ec, store::RecNo n,
                                            const store::Record& asset);

// Marks every row of `b` deleted, each under its record lock. Stops at the
// first lock refused (its status; rows already deleted stay deleted).
Status DeleteAssetBelongings(EntryContext& ec, const AssetBelongings& b);

// Gives the live rows of `area` the line numbers 10, 20, 30 ... in their
// line order (`line_field` I7_0 or I8_0), writing only the rows whose number
// changes, each under its lock.
Status RenumberLines(EntryContext& ec, store::WorkArea& area, const char* line_field);

// Record `n` of `area` marked deleted under its lock.
Status DeleteUnderLock(EntryContext& ec, store::WorkArea& area, store::RecNo n);

}  // namespace dodu::entry

#endif  // DODU_ENTRY_ASSETS_CASCADE_H_
