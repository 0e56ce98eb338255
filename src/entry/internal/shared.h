// What several screens of declaration entry share: the pictures of money,
// CPF and phone numbers, the line-drawing characters of the browsers, the
// makers of a browse column, and readers of a record's fields and of an edit
// value that give a default instead of an error.
#ifndef DODU_ENTRY_INTERNAL_SHARED_H_
#define DODU_ENTRY_INTERNAL_SHARED_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "core/codepage.h"
#include "core/decimal.h"
#include "entry/profile_column.h"
#include "entry/record_browser.h"
#include "platform/status.h"
#include "screen/edit_value.h"
#include "store/dbf_record.h"

namespace dodu::entry::internal {

// Pictures.
inline constexpr char kMoney[] = "@Ez 999,999,999.99";     // amounts of the lists and forms
inline constexpr char kMoneyMask[] = "@Ez 99,999,999.99";  // gains and payments
inline constexpr char kLookupMoneyMask[] = "@Ez 9999,999.99";
inline constexpr char kCpfPicture[] = "@R 999.999.999-99";
inline constexpr char kPhonePicture[] = "@R #9999-9999";

// The grid lines of the browsers, in code page 850.
inline constexpr uint8_t kVertical = 0xB3;    // │
inline constexpr uint8_t kHorizontal = 0xC4;  // ─
inline constexpr uint8_t kCross = 0xC5;       // ┼

// A column of a browse profile; `heading` in UTF-8.
inline Column MakeColumn(std::string expr, std::string field, std::string mask,
                         const std::string& heading, std::string order_key = "",
                         bool popup = false) {
  return Column{std::move(expr),      std::move(field),     std::move(mask),
                core::Cp850(heading), std::move(order_key), popup};
}
// The same with the heading first, no order key and no pop-up.
inline Column HeadedColumn(const char* heading, std::string expression, std::string field,
                           std::string mask) {
  Column c;
  c.heading = core::Cp850(heading);
  c.expression = std::move(expression);
  c.field = std::move(field);
  c.mask = std::move(mask);
  return c;
}

// A column that only shows `expression` (no field to edit).
inline Column ShownColumn(std::string_view heading, std::string expression, std::string mask = "") {
  Column c;
  c.heading = core::Cp850(heading);
  c.expression = std::move(expression);
  c.mask = std::move(mask);
  return c;
}

// The field a column of the browser edits.
inline const std::string& ColumnField(RecordBrowser& b, int column) {
  return b.compiled(column).column().field;
}

// The text of an edit value as it is; "" for another type.
inline std::string ValueText(const screen::EditValue& v) {
  const std::string* s = std::get_if<std::string>(&v);
  return s ? *s : std::string();
}
// The number of an edit value; 0 for another type or an error.
inline core::Decimal ValueNumber(const screen::EditValue& v) {
  const core::Decimal* d = std::get_if<core::Decimal>(&v);
  return d ? *d : core::Decimal();
}
inline core::Decimal ValueNumber(const Result<screen::EditValue>& v) {
  return v.ok() ? ValueNumber(*v) : core::Decimal();
}
// The text of an edit value without the blanks at either end; "" for another
// type or an error.
inline std::string TrimmedValueText(const screen::EditValue& v) {
  const std::string* s = std::get_if<std::string>(&v);
  if (s == nullptr) return "";
  const size_t a = s->find_first_not_of(' ');
  if (a == std::string::npos) return "";
  return s->substr(a, s->find_last_not_of(' ') - a + 1);
}
inline std::string TrimmedValueText(const Result<screen::EditValue>& v) {
  return v.ok() ? TrimmedValueText(*v) : std::string();
}

}  // namespace dodu::entry::internal

#endif  // DODU_ENTRY_INTERNAL_SHARED_H_
