// The monthly grid of an instalment sale (FX_GANHO): each month's taxable gain
// and tax from the amount received, the totals of the year with their checks,
// and the single row a cash sale leaves in the grid.
#ifndef DODU_GAINS_INSTALMENTS_H_
#define DODU_GAINS_INSTALMENTS_H_

#include "gains/gain.h"

namespace dodu::gains {

// FX_GANHO for month `month` (1..12) after its row changed: `VAL_TRImm` and
// `IMP_DEVmm` by the variant of the gain (a property, with its reductions and
// the amount reinvested in the month; an asset abroad, split into the parts
// paid with Brazilian and with foreign money; any other gain by its taxable
// percentage `PER_TRI`). `r1` is the gain's Result 1 (a property's reductions
// are shares of it). An exempt sale leaves the month's taxable gain and tax 0.
// Answers the warnings, in order (a receipt before the sale month, above the
// base, brokerage above the receipt, a reinvested amount above the receipt,
// which is then adjusted).
Messages FX_GANHO(Gain& g, int month, const Decimal& r1);

// After the grid: `VAL_TRIBU`, `GAN_TRIP`, `VAL_IMPOSP`, `VAL_RECOL`, `IMPPAGO`,
// and the withheld (`LEI_11083`, participations) or foreign (`IMP_PAGEX`,
// abroad) tax are the column totals; a total received equal to the sale (the
// deferred value of an earlier sale; US$ abroad) dates `DATA_PAR` from the last
// receipt's day and month. Answers the checks on the totals.
Messages GridTotals(Gain& g);

// A cash sale: the monthly columns cleared and the sale month's row filled
// (taxable gain, tax due, tax paid, withheld or foreign tax, brokerage, the
// reinvested amount and, for movable assets, the amount received);
// `VAL_RECOL` = the sale value, `CORR_ANTE` = 0.
void CashSaleColumns(Gain& g);

// The note every "received more than the sale" message ends with.
extern const char* const kReceivedMoreNote;

}  // namespace dodu::gains

#endif  // DODU_GAINS_INSTALMENTS_H_
