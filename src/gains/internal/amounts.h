// Small amount helpers the gain computations share.
#ifndef DODU_GAINS_INTERNAL_AMOUNTS_H_
#define DODU_GAINS_INTERNAL_AMOUNTS_H_

#include "core/decimal.h"

namespace dodu::gains {

inline const core::Decimal kHundred = core::Decimal::FromInt(100);

// The amount, or zero when it is negative.
inline core::Decimal Max0(const core::Decimal& d) { return d.IsNegative() ? core::Decimal() : d; }

// x / 100, kept to 8 decimals (rounded at the 8th).
inline core::Decimal Percent(const core::Decimal& x) {
  return x.Div(kHundred, 8, core::Rounding::kHalfAwayFromZero);
}

}  // namespace dodu::gains

#endif  // DODU_GAINS_INTERNAL_AMOUNTS_H_
