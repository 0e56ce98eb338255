/*
 * Decides whether a sale is exempt as small value or as the single property. Both tests are
 * measured on the sale value in reais; the small-value limit depends on the asset's kind and
 * `codnatur`.
 */
#include "gains/limits.h"

namespace dodu::gains {

using namespace core::literals;

Decimal SmallValueLimit(const Gain& g) {
  const bool shares = g.tipo_bem == kParticipation && g.codnatur == 1;
  return shares ? "20000"_dec : "35000"_dec;
}

Decimal SinglePropertyFloor() { return "35000"_dec; }
Decimal SinglePropertyCeiling() { return "440000"_dec; }

Decimal SaleValueForLimits(const Gain& g) {
  if (!g.IsAbroad()) return g.val_ali;
  // The US$ sale and the US$ brokerage are each converted at `dolarven` and cut to cents before
  // the subtraction.
  return (g.valalius * g.dolarven).Despreza(2) - (g.val_corr * g.dolarven).Despreza(2);
}

bool IsSmallValue(const Gain& g) {
  if (!Yes(g.peq_valor) || g.tipo_bem == kCurrency || g.IsVariableIncome()) return false;
  if (g.IsAbroad() && g.codnatur == 13) return false;
  return SaleValueForLimits(g) <= SmallValueLimit(g);
}

bool IsSingleProperty(const Gain& g) {
  if (g.tipo_bem != kRealEstate || g.usu_440 != 'N') return false;
  return g.val_ali > SinglePropertyFloor() && g.val_ali <= SinglePropertyCeiling();
}

}  // namespace dodu::gains
