/*
 * Copies DARF due dates and the dollar value between the installation settings and a DarfDates
 * value, and turns them into define-table fields. SaveDarfDates updates the settings first, then
 * writes those fields.
 */
#include "shell/internal/darf_screen_dates.h"

namespace dodu::shell {

std::string QuotaDateLabel(int n) { return std::to_string(n) + "a quota"; }

DarfDates DarfDatesOf(const declaration::InstallationSettings& installation) {
  DarfDates d;
  // Copies only as many dates as both sides hold; any due slot beyond the settings' list keeps its
  // default.
  for (size_t i = 0; i < d.due.size() && i < installation.adatvenc.size(); ++i) {
    d.due[i] = installation.adatvenc[i];
  }
  d.dollar = installation.nvaldolar;
  return d;
}

declaration::FieldValues DarfDateFields(const DarfDates& dates) {
  declaration::FieldValues f;
  for (size_t i = 0; i < dates.due.size(); ++i) {
    // Field names count from one, so index 0 becomes VCTO1.
    f.push_back(declaration::DateField("VCTO" + std::to_string(i + 1), dates.due[i]));
  }
  f.push_back(declaration::NumericField("VAL_DOLAR", dates.dollar));
  return f;
}

Status SaveDarfDates(declaration::SettingsTables& tables, declaration::InstallationSettings& installation,
                     const DarfDates& dates) {
  installation.adatvenc.assign(dates.due.begin(), dates.due.end());
  installation.nvaldolar = dates.dollar;
  // Falls back to asterisks when ToField yields no text.
  installation.cvaldolar = dates.dollar.ToField(6, 4).value_or("******");
  return tables.WriteDefine(DarfDateFields(dates));
}

}  // namespace dodu::shell
