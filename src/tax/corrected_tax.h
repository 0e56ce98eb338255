// The corrected tax list (IMPCORRIG): the tax to pay or the refund of each
// declaration of a folder, corrected by the SELIC interest from the delivery
// deadline up to today. Pure: the SELIC rows and today are arguments.
#ifndef DODU_TAX_CORRECTED_TAX_H_
#define DODU_TAX_CORRECTED_TAX_H_

#include <span>

#include "core/date.h"
#include "core/decimal.h"
#include "tax/selic.h"

namespace dodu::tax {

// Whether the register holds the month before today's (December of the
// previous year in January): without it the interest to today is not known.
bool SelicHasPreviousMonth(std::span<const SelicRow> rows, const Date& today);

// One line of the list.
struct CorrectedTax {
  Decimal quota;      // IMPOSTO: the value of one quota of a tax to pay; 0 for a refund
  Decimal refund;     // RESTITU: the refund; 0 for a tax to pay
  Decimal corrected;  // CORRIGI: the quota or the refund plus its interest
};

// The line of a balance `imppgre` (IMPPGRE: positive to pay, negative a
// refund) in `quotas` quotas (QTD_QUOTA; 0 or less counts as one quota, a
// tax to pay always having at least one), at `rate` per cent. Each division
// and product is truncated to centavos (DESPREZA).
CorrectedTax CorrectTax(const Decimal& imppgre, int quotas, const Decimal& rate);

}  // namespace dodu::tax

#endif  // DODU_TAX_CORRECTED_TAX_H_
