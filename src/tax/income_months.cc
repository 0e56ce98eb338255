/*
 * Finds the last month of receipts of a final declaration from the judicial-decision or deed date,
 * and zeroes the months after it.
 */
#include "tax/income_months.h"

#include "tax/internal/annual_vars.h"

namespace dodu::tax {

int LastMonthOfReceipts(const core::Variables& vars, int base_year) {
  if (!internal::Yes(vars, "DECFINAL")) return 12;
  const core::Date date = internal::Yes(vars, "DECJUDI") ? internal::DateOf(vars, "DATADECIS")
                                                         : internal::DateOf(vars, "DATALAVRA");
  // A blank date or one outside the base year keeps all twelve months.
  if (date.IsBlank() || date.year() != base_year) return 12;
  return date.month();
}

std::array<core::Decimal, 12> KeepMonthsUpTo(std::array<core::Decimal, 12> values, int last_month) {
  for (int m = 0; m < 12; ++m) {
    // Example: last_month 5 clears indices 5 to 11, June to December.
    if (m >= last_month) values[m] = core::Decimal();
  }
  return values;
}

}  // namespace dodu::tax
