// The monthly values of one cell of the income lists (Alt U on "Rendimentos",
// "Previdência" and "Imposto Fonte" of profiles 1, 2 and 20): the record's
// twelve monthly fields go into the window of monthly_values.h and come back
// into the record, with the column's field replaced by their total when it is
// not zero. In a final declaration the months after the last month of receipts
// (tax/income_months.h) start at zero and are written back as zero.
#ifndef DODU_ENTRY_INCOME_MONTHLY_H_
#define DODU_ENTRY_INCOME_MONTHLY_H_

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "core/decimal.h"
#include "entry/monthly_values.h"
#include "entry/record_browser.h"
#include "platform/status.h"

namespace dodu::entry {

// The twelve fields behind a column's field: I1_4 -> I1_401 .. I1_412, I1_5 ->
// I1_501 .., I1_6 -> I1_601 .., I6_4 -> I6_401 ..; nullopt for any other field.
std::optional<std::array<std::string, 12>> MonthlyFieldsOf(std::string_view field);

struct IncomeMonthlySettings {
  std::array<core::Decimal, 12> rates{};  // TAB_DOLAR
  int last_month = 12;                    // LastMonthOfReceipts
  // kESocial for a payment with code 50 (its employer's share beside it).
  MonthlyVariant variant = MonthlyVariant::kDollar;
  MonthlyWindowOptions window;
};

// Alt U on the browser's current cell. False (nothing shown) when the column
// has no monthly fields or the browser is on its append row. Otherwise runs the
// window and writes the twelve fields (and the total) into the record under
// its lock; true when written. The lock refused: its status, nothing written.
// ScriptExhausted passes through on the virtual terminal.
Result<bool> RunIncomeMonthly(RecordBrowser& browser, const IncomeMonthlySettings& settings);

// The same for record `n` of `area` and its field `field`, for the forms that
// are no browser and for the payments (I6_4, whose amount always becomes the
// sum of its months; with MonthlyVariant::kESocial for code 50).
Result<bool> RunRecordMonthly(EntryContext& ec, store::WorkArea& area, store::RecNo n,
                              std::string_view field, const IncomeMonthlySettings& settings);

}  // namespace dodu::entry

#endif  // DODU_ENTRY_INCOME_MONTHLY_H_
