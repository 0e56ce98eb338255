// Small figures and texts several parts of the calculation share.
#ifndef DODU_TAX_INTERNAL_FIGURES_H_
#define DODU_TAX_INTERNAL_FIGURES_H_

#include <algorithm>
#include <string>
#include <string_view>

#include "core/decimal.h"
#include "core/picture.h"
#include "tax/exercise.h"

namespace dodu::tax {

// The amount, or zero when it is negative.
inline core::Decimal Positive(const core::Decimal& d) { return std::max(d, core::Decimal()); }

// The rate of band 0..4 of the progressive table as a fraction (7.5 -> 0.075).
inline core::Decimal RateOf(int band) {
  return kBandRate[band].Div(core::Decimal::FromInt(100), 8, core::Rounding::kHalfAwayFromZero);
}

// A month or day as two digits: 1 -> "01".
inline std::string Mm(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// An amount as the messages show it: thousands separated, no blanks before it.
inline std::string MoneyText(const core::Decimal& d) {
  std::string s = core::Transform(d, "@E 999,999,999.99");
  return s.substr(std::min(s.find_first_not_of(' '), s.size()));
}

// The text without the blanks at its ends.
inline std::string TrimmedText(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && s[b] == ' ') ++b;
  while (e > b && s[e - 1] == ' ') --e;
  return std::string(s.substr(b, e - b));
}

}  // namespace dodu::tax

#endif  // DODU_TAX_INTERNAL_FIGURES_H_
