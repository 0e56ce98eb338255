/*
 * Computes one line of the corrected tax list and checks whether the SELIC register reaches last
 * month.
 */
#include "tax/corrected_tax.h"

namespace dodu::tax {

bool SelicHasPreviousMonth(std::span<const SelicRow> rows, const Date& today) {
  if (today.IsBlank()) return false;
  const YearMonth previous = YearMonth::Of(today).AddMonths(-1);
  for (const SelicRow& r : rows) {
    if (r.month == previous) return true;
  }
  return false;
}

CorrectedTax CorrectTax(const Decimal& imppgre, int quotas, const Decimal& rate) {
  const Decimal hundred = Decimal::FromInt(100);
  auto with_interest = [&](const Decimal& v) {
    // Interest is v times the rate over 100, rounded to six places then cut to centavos; for
    // example, 1000.00 at 2.5 % gives 25.00, corrected 1025.00.
    return v + (v * rate).Div(hundred, 6, core::Rounding::kHalfAwayFromZero).Despreza(2);
  };
  CorrectedTax t;
  if (imppgre.Sign() < 0) {
    t.refund = -imppgre;
    t.corrected = with_interest(t.refund);
  } else {
    const int n = quotas > 0 ? quotas : 1;
    t.quota = imppgre.Div(Decimal::FromInt(n), 6, core::Rounding::kHalfAwayFromZero).Despreza(2);
    t.corrected = with_interest(t.quota);
  }
  return t;
}

}  // namespace dodu::tax
