/*
 * Moves one record's twelve monthly values through the monthly window and back. RunRecordMonthly
 * reads the months and the field's total and runs RunMonthlyValues with the settings' rates, last
 * month and variant. It zeroes the months after the last with KeepMonthsUpTo and writes the months
 * and the total through ChangeRecord. RunIncomeMonthly takes the record and field from a browser
 * and reloads it after a write.
 */
#include "entry/income_monthly.h"

#include "entry/record_write.h"
#include "tax/income_months.h"

namespace dodu::entry {

// Names get a two-digit month suffix: I6_4 gives I6_401 .. I6_412.
std::optional<std::array<std::string, 12>> MonthlyFieldsOf(std::string_view field) {
  if (field != "I1_4" && field != "I1_5" && field != "I1_6" && field != "I6_4") return std::nullopt;
  std::array<std::string, 12> out;
  for (int m = 1; m <= 12; ++m) {
    out[m - 1] = std::string(field) + (m < 10 ? "0" : "") + std::to_string(m);
  }
  return out;
}

Result<bool> RunRecordMonthly(EntryContext& ec, store::WorkArea& area, store::RecNo n,
                              std::string_view field, const IncomeMonthlySettings& settings) {
  const std::optional<std::array<std::string, 12>> fields = MonthlyFieldsOf(field);
  // A field without monthly fields returns false before anything is read.
  if (!fields) return false;
  DODU_ASSIGN_OR_RETURN(store::Record record, area.table().Read(n));
  MonthlyValuesInput in;
  for (int m = 0; m < 12; ++m) {
    DODU_ASSIGN_OR_RETURN(in.values[m], record.GetNumber((*fields)[m]));
  }
  DODU_ASSIGN_OR_RETURN(in.field_total, record.GetNumber(field));
  in.rates = settings.rates;
  in.last_month = settings.last_month;
  in.variant = settings.variant;
  MonthlyWindowOptions window = settings.window;
  // With no commands object in the settings, the context's one is used.
  if (window.commands == nullptr) window.commands = ec.state.commands;
  DODU_ASSIGN_OR_RETURN(MonthlyValuesResult result, RunMonthlyValues(ec.tk, in, window));

  const std::array<core::Decimal, 12> values =
      tax::KeepMonthsUpTo(result.values, settings.last_month);
  core::Decimal total;
  for (const core::Decimal& v : values) total += v;
  const std::string name(field);
  // An income cell keeps its amount when the months add up to nothing; a
  // payment's paid amount is always the sum of its months.
  const bool write_total = !total.IsZero() || name == "I6_4";
  DODU_RETURN_IF_ERROR(ChangeRecord(ec, area, n, [&](store::Record& r) -> Status {
    for (int m = 0; m < 12; ++m) DODU_RETURN_IF_ERROR(r.PutNumber((*fields)[m], values[m]));
    if (write_total) DODU_RETURN_IF_ERROR(r.PutNumber(name, total));
    return Status::Ok();
  }));
  return true;
}

Result<bool> RunIncomeMonthly(RecordBrowser& browser, const IncomeMonthlySettings& settings) {
  const std::optional<store::RecNo> n = browser.current_recno();
  // No current record, or the append row: false, with no window shown.
  if (!n || browser.appending()) return false;
  const std::string& field = browser.compiled(browser.column()).column().field;
  if (!MonthlyFieldsOf(field)) return false;
  DODU_ASSIGN_OR_RETURN(bool written,
                        RunRecordMonthly(browser.ec(), browser.area(), *n, field, settings));
  if (written) DODU_RETURN_IF_ERROR(browser.Reload());
  return written;
}

}  // namespace dodu::entry
