// The months of the base year in which a declaration may have receipts or
// payments, for the monthly values of an income line or a payment.
#ifndef DODU_TAX_INCOME_MONTHS_H_
#define DODU_TAX_INCOME_MONTHS_H_

#include <array>

#include "core/date.h"
#include "core/decimal.h"
#include "core/variables.h"

namespace dodu::tax {

// The last month (1..12) with receipts or payments. In a final (estate)
// declaration (DECFINAL "S") it is the month of the judicial decision
// (DATADECIS) when the partition is judicial (DECJUDI "S"), else the month of
// the deed (DATALAVRA); a date of another year than `base_year` counts as no
// limit inside the year (12 when later, and an earlier year cannot hold the
// year's receipts: 12 too). Any other declaration, and a final one whose date
// is still blank, answers 12: a date not yet typed must not wipe the months.
int LastMonthOfReceipts(const core::Variables& vars, int base_year);

// `values` with the months after `last_month` set to zero.
std::array<core::Decimal, 12> KeepMonthsUpTo(std::array<core::Decimal, 12> values, int last_month);

}  // namespace dodu::tax

#endif  // DODU_TAX_INCOME_MONTHS_H_
