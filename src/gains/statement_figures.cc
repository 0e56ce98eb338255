#include "gains/statement_figures.h"

#include "gains/gain_chain.h"
#include "gains/limits.h"
#include "gains/progressive.h"

namespace dodu::gains {
namespace {

using core::Rounding;

Decimal AtLeastZero(const Decimal& v) { return v.IsNegative() ? Decimal() : v; }

// a / b, 0 when b is 0.
Decimal Ratio(const Decimal& a, const Decimal& b, int places,
              Rounding mode = Rounding::kHalfAwayFromZero) {
  if (b.IsZero()) return Decimal();
  return a.Div(b, places, mode);
}

// The cost of an exchange's cash part: `cost` x sale / (`base` + sale), the
// share cut to 4 places, the product to cents.
Decimal ExchangeCost(const Gain& g, const Decimal& base) {
  return (g.cus_atual * Ratio(g.val_ali, base + g.val_ali, 4, Rounding::kTruncate)).Truncate(2);
}

void Property(const Gain& g, const std::vector<CostRow>& costs, bool exchange,
              bool resident_abroad, StatementFigures& f) {
  f.reducao = g.reducao;
  if (g.HasSeveralParcels()) {
    Decimal reducao;
    for (const CostRow& c : costs) {
      f.parcels_cost += c.valor_cust;
      reducao += c.valor_redu;
    }
    f.parcels_exchange_cost = exchange ? ExchangeCost(g, f.parcels_cost) : f.parcels_cost;
    f.parcels_r1 = AtLeastZero(g.val_ali - f.parcels_exchange_cost - g.val_corr);
    f.reducao = reducao;
  }
  f.cost = exchange ? ExchangeCost(g, g.cus_atual) : g.cus_atual;
  f.r1 = AtLeastZero(g.val_ali - f.cost - g.val_corr);
  f.r2 = f.r1 - f.reducao;
  // The rates the computation applied: one parcel's own rates, which the
  // ratio of the reductions (each cut to cents) only comes near.
  const bool parcels = g.HasSeveralParcels();
  f.fr1 = parcels ? Ratio(g.fator1, f.r2, 8) : g.fr1;
  f.r3 = f.r2 - g.fator1;
  f.fr2 = parcels ? Ratio(g.fator2, f.r3, 8) : g.fr2;
  f.r4 = f.r3 - g.fator2;

  const Decimal reductions = g.fator1 + g.fator2;
  // The reinvested share's reduction is the computation's own (MOSGAN,
  // rounded to cents): cut to cents here it could differ from the stored gain
  // by a cent, and the statement would print two taxable gains.
  ChainResult chain;
  chain.r1 = f.r1;
  chain.r4 = f.r4;
  chain.total_reduction = reductions;
  if (g.perart31.Sign() > 0) f.reinvested = MOSGAN(g, chain, resident_abroad).reduction;
  f.gan_triv = f.r1 - f.reducao - reductions - f.reinvested;
  f.val_imposv = VALIMP(f.gan_triv, g.ganhoan, g.data_ali, g.tipo_bem, g.tipopart).tax;
  f.val_naotri = AtLeastZero(f.reducao + reductions + f.reinvested);
  f.exempt_property = IsSmallValue(g) || IsSingleProperty(g);
  if (f.exempt_property) {
    f.val_imposv = Decimal();
    f.val_tribu = Decimal();
    f.val_naotri = f.r1;
  }
}

}  // namespace

StatementFigures StatementFiguresOf(const Gain& g, const std::vector<CostRow>& costs,
                                    bool exchange, bool resident_abroad) {
  StatementFigures f;
  f.reducao = g.reducao;
  f.cost = g.cus_atual;
  f.gan_triv = g.gan_triv;
  f.val_imposv = g.val_imposv;
  f.val_naotri = g.val_naotri;
  f.val_tribu = g.val_tribu;
  switch (g.tipo_bem) {
    case kRealEstate:
      Property(g, costs, exchange, resident_abroad, f);
      break;
    case kMovable:
      if (g.IsAbroad()) break;
      [[fallthrough]];
    case kParticipation:
      f.r1 = AtLeastZero(g.val_ali - g.cus_atual - g.val_corr);
      f.val_tribu = f.r1;
      break;
    default:
      break;
  }
  return f;
}

}  // namespace dodu::gains
