// The reductions of a real-estate gain for the time the property was held: the
// pre-1988 percentage (FPER_RED) and the two monthly reduction rates of the
// 2005 law (CALC_RED), with the month count they use (DIF_MESES).
#ifndef DODU_GAINS_INTERNAL_REDUCTIONS_H_
#define DODU_GAINS_INTERNAL_REDUCTIONS_H_

#include "gains/gain.h"

namespace dodu::gains {

// DIF_MESES(a, b): the months from b to a, both counted ((year(a) - year(b)) x 12
// + month(a) - month(b) + 1). An acquisition b on or before 31/12/1995 is counted
// from 01/01/1996, the first month the rates apply to. Negative when b falls
// after a's month. Both dates must be real.
int DIF_MESES(const Date& a, const Date& b);

// FPER_RED: the pre-1988 reduction percent of a parcel acquired on `parcel`:
// 0 after 1988, 100 before 1970, (1989 - year) x 5 between. 0 for a taxpayer
// resident abroad and for a blank date.
int FPER_RED(const Date& parcel, bool exterior);

// 1 - 1 / factor^months, truncated to `places` decimals (0..8): 115 months at
// 1.0035 give 0.330883 (0.33088361...).
// `factor_ten_thousandths` is the factor x 10,000 (10035 for 1.0035).
Decimal ReductionRate(int factor_ten_thousandths, int months, int places);

struct ReductionRates {
  Decimal rate1;  // FR1 (1.0060 a month, up to November 2005)
  Decimal rate2;  // FR2 (1.0035 a month)
  Message message;  // "Data invalida. Posterior ao mes da venda" when a rate came out negative
};

// CALC_RED for a parcel acquired on `parcel` and the sale on `sale`:
// - sale before 14/10/2005: FR2 only, over the months from the parcel to the sale;
// - sale from 14/10/2005 to 30/11/2005: FR1 only, over the same months;
// - sale from 01/12/2005: a parcel after 2005 has FR2 only over those months;
//   an older one has FR1 up to November 2005 and FR2 from December 2005 to the
//   sale.
// Every rate is truncated to 8 decimals, the places of the stored factors.
// A negative rate (the parcel after the sale's month) gives both 0 and the
// message. A taxpayer resident abroad gets 0 for both.
ReductionRates CALC_RED(const Date& parcel, const Date& sale, bool exterior);

}  // namespace dodu::gains

#endif  // DODU_GAINS_INTERNAL_REDUCTIONS_H_
