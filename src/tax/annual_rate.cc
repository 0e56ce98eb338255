#include "tax/annual_rate.h"

#include <optional>

#include "core/picture.h"
#include "tax/internal/annual_vars.h"

namespace dodu::tax {

using core::Decimal;
using namespace core::literals;

EffectiveRate EffectiveRateOf(const core::Variables& vars) {
  using internal::Num;
  const Decimal income = Num(vars, "I13_08"), paid = Num(vars, "I13_35");
  const Decimal to_pay = Num(vars, "I13_36"), refund = Num(vars, "I13_38");
  EffectiveRate r;
  Decimal tax;
  if (to_pay.Sign() > 0) {
    r.label = "Imposto a PAGAR";
    tax = to_pay + paid;
  } else if (refund.Sign() > 0) {
    r.label = "Imposto a Restituir";
    tax = paid == refund ? paid : paid - refund;
  } else {
    r.label = paid.IsZero() ? "Zero" : "Sem saldo de Imposto";
    tax = paid;
  }
  // Div answers 0 for a declaration without taxable income. A tax near a
  // billion (a withheld amount typed at its maximum) times 100 leaves the range:
  // then the quotient is taken first, and a rate beyond the range is the widest.
  const std::optional<Decimal> hundredfold = tax.CheckedMul("100"_dec);
  if (hundredfold) {
    r.rate = hundredfold->Div(income, 8, core::Rounding::kHalfAwayFromZero).Despreza(2);
  } else {
    const std::optional<Decimal> ratio =
        income.IsZero() ? std::optional<Decimal>(Decimal())
                        : tax.CheckedDiv(income, 8, core::Rounding::kHalfAwayFromZero);
    const std::optional<Decimal> rate = ratio ? ratio->CheckedMul("100"_dec) : std::nullopt;
    r.rate = rate ? rate->Despreza(2) : "99999.99"_dec;
  }
  r.text = core::Transform(r.rate, "@E 99.99") + "%";
  return r;
}

}  // namespace dodu::tax
