// The sums of screen 3: the capital-gain exempt part I3_04 from its typed and
// computed values, and the exempt and exclusive totals I13_44, I13_45.
#ifndef DODU_TAX_INCOME_EXEMPT_H_
#define DODU_TAX_INCOME_EXEMPT_H_

#include "core/variables.h"

namespace dodu::tax {

// I3_04D := I3_04GCPV + I3_04UNIC + I3_04REDU + I3_04EXTR (typed);
// I3_04C := I3_04GCPVC + I3_04UNICC + I3_04REDUC + I3_04EXTRC (computed by the
// capital gains); I3_04 := I3_04D + I3_04C. Absent variables read as 0 and are
// not written.
void GainsExemptSums(core::Variables& vars);

// I13_44 := I3_01 + .. + I3_24; I13_45 := I4_01 + .. + I4_12.
void ExemptAndExclusiveTotals(core::Variables& vars);

}  // namespace dodu::tax

#endif  // DODU_TAX_INCOME_EXEMPT_H_
