/*
 * Adds the originally declared sums (I7_9 of each asset, I8_6 of each debt) to the calculation's
 * asset and debt lines, and decides when such a sum is drawn in the attention colour.
 */
#include "tax/asset_totals.h"

#include "tax/internal/annual_vars.h"

namespace dodu::tax {

using internal::Num;

AssetScreenTotals AssetScreenTotalsOf(const std::vector<const core::Variables*>& assets,
                                      const std::vector<const core::Variables*>& debts) {
  AssetScreenTotals t;
  t.lines = AssetTotalsOf(assets, debts);
  for (const core::Variables* a : assets) t.assets_declared += Num(*a, "I7_9");
  for (const core::Variables* d : debts) t.debts_declared += Num(*d, "I8_6");
  return t;
}

bool DeclaredSumNeedsAttention(const core::Decimal& declared, const core::Decimal& column,
                               bool rectifying) {
  // A rectifying declaration never flags; otherwise any difference flags, e.g. a declared 0 beside
  // a column of 500.00.
  return !rectifying && declared != column;
}

}  // namespace dodu::tax
