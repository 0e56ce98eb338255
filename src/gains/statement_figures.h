// The figures of a gain's printed statement, each step of the computation as
// the statement shows it, worked out from the gain as stored (its record and
// its cost rows) with the rules of this library: the cost of an exchange, the
// results R1 .. R5 of a property with its reductions, the reinvested share,
// the taxable gain, its tax and the exempt amount, Result 1 of a movable asset
// in Brazil or of a participation. The report only lays them out.
//
// The stored gain is never changed: a statement that prints a figure computed
// here prints it in place of the stored field of the same name.
#ifndef DODU_GAINS_STATEMENT_FIGURES_H_
#define DODU_GAINS_STATEMENT_FIGURES_H_

#include <vector>

#include "gains/gain.h"

namespace dodu::gains {

struct StatementFigures {
  // A property of several cost parcels: the parcels' total cost, the cost of
  // an exchange's cash part on it, Result 1 on that cost; the reduction
  // (Lei 7.713) as the sum of the parcels' reductions.
  Decimal parcels_cost;
  Decimal parcels_exchange_cost;
  Decimal parcels_r1;
  // REDUCAO: the parcels' sum with several parcels, else the stored one.
  Decimal reducao;

  // The cost R1 is taken on: CUS_ATUAL, or an exchange's share of it
  // (CUS_ATUAL x sale / (CUS_ATUAL + sale), the share cut to 4 places, the
  // cost to cents).
  Decimal cost;
  Decimal r1;  // sale - cost - brokerage, not below 0
  Decimal r2;  // R1 - REDUCAO
  Decimal r3;  // R2 - FATOR1
  Decimal r4;  // R3 - FATOR2
  Decimal fr1;  // several parcels: FATOR1 / R2, 8 places (0 when R2 is 0); one: FR1
  Decimal fr2;  // several parcels: FATOR2 / R3, 8 places; one: FR2
  // MOSGAN's reduction for the amount reinvested (0 without PERART31).
  Decimal reinvested;
  // A sale of small value or of the single residential property: the whole
  // Result 1 is exempt and nothing is taxed.
  bool exempt_property = false;

  // The statement's GAN_TRIV, VAL_IMPOSV, VAL_NAOTRI and VAL_TRIBU: worked
  // out for a property (R1 less every reduction, its VALIMP tax), VAL_TRIBU =
  // R1 for a movable asset in Brazil and a participation, the stored fields
  // for every other kind.
  Decimal gan_triv;
  Decimal val_imposv;
  Decimal val_naotri;
  Decimal val_tribu;
};

// The statement's figures of `g` with its cost rows `costs` (table order).
// `exchange`: the operation is an exchange with a cash part (NATUOPER
// "Permuta..."); `resident_abroad`: the taxpayer lives abroad (no
// reinvestment reduction).
StatementFigures StatementFiguresOf(const Gain& g, const std::vector<CostRow>& costs,
                                    bool exchange, bool resident_abroad);

}  // namespace dodu::gains

#endif  // DODU_GAINS_STATEMENT_FIGURES_H_
