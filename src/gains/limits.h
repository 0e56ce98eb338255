// The two exemption limits of a sale, written once: the gain screen's chain,
// the instalment grid, the declaration totals, the gains report and the
// hand-over all ask these, so one sale is never exempt in one place and taxed
// in another.
#ifndef DODU_GAINS_LIMITS_H_
#define DODU_GAINS_LIMITS_H_

#include "gains/gain.h"

namespace dodu::gains {

// CHECK_VAL's limit: 20,000.00 for shares (participation kind 1 "Acoes"),
// 35,000.00 for everything else.
Decimal SmallValueLimit(const Gain& g);
// The single-property exemption applies to sales above 35,000.00 up to 440,000.00.
Decimal SinglePropertyFloor();
Decimal SinglePropertyCeiling();

// The sale value the limits are measured on: `VAL_ALI`, or for an asset abroad
// (US$ sale x sale dollar rate) - (US$ brokerage x sale dollar rate), each
// truncated to cents.
Decimal SaleValueForLimits(const Gain& g);

// Small value: `PEQ_VALOR` "S" and the sale at most the limit. An asset abroad
// of nature 13 (interest credited) and foreign currency are never small value.
bool IsSmallValue(const Gain& g);
// Single property: real estate, `USU_440` "N" (the exemption in use) and the
// sale above 35,000.00 and at most 440,000.00.
bool IsSingleProperty(const Gain& g);
// Either exemption: nothing of the gain is taxed.
inline bool IsExemptSale(const Gain& g) { return IsSmallValue(g) || IsSingleProperty(g); }

}  // namespace dodu::gains

#endif  // DODU_GAINS_LIMITS_H_
