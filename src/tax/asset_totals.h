// The totals block under the assets and debts lists: the sums of the
// originally declared values beside columns A to D (lines 39 to 42 of the
// calculation), the debts paid in the year (line 51), the amortisation
// E = C - D and the difference F - E, and when an originally declared sum is
// shown in the attention colour. Pure: the rows come in, the figures go out.
#ifndef DODU_TAX_ASSET_TOTALS_H_
#define DODU_TAX_ASSET_TOTALS_H_

#include <vector>

#include "core/decimal.h"
#include "core/variables.h"
#include "tax/annual_totals.h"

namespace dodu::tax {

struct AssetScreenTotals {
  AssetTotals lines;              // A, B, C, D and F (I13_39..I13_42, I13_51)
  core::Decimal assets_declared;  // sum of I7_9: as declared last year
  core::Decimal debts_declared;   // sum of I8_6
  // E := C - D, what the debts went down by during the year.
  core::Decimal amortisation() const { return lines.debts_previous - lines.debts_current; }
  // F - E: paid in the year less the amortisation.
  core::Decimal paid_less_amortisation() const { return lines.debts_paid - amortisation(); }
};

// FI7_T and FI8_T with the originally declared sums. Rows lacking a field
// count it as zero.
AssetScreenTotals AssetScreenTotalsOf(const std::vector<const core::Variables*>& assets,
                                      const std::vector<const core::Variables*>& debts);

// Whether an originally declared sum is drawn in the attention colour beside
// the column it should match (A for assets, C for debts): outside a
// rectifying declaration, when the two differ. A sum of zero beside a
// non-zero column is such a difference (shown as 0, not blank).
bool DeclaredSumNeedsAttention(const core::Decimal& declared, const core::Decimal& column,
                               bool rectifying);

}  // namespace dodu::tax

#endif  // DODU_TAX_ASSET_TOTALS_H_
