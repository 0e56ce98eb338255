/*
 * Computes the charges on a late tax payment: Selic interest summed from a table of monthly rates
 * over the months between due date and payment, plus 1 % for the payment month; a daily
 * late-payment fine; and a monthly late-filing fine counted from the delivery deadline. Both
 * interest functions report, through AgeOf, how old the rate table is, and ChargesOf turns the
 * rates into amounts on a principal.
 */
#include "tax/selic.h"

#include <algorithm>

#include "core/text_helpers.h"
#include "tax/calendar.h"
#include "tax/exercise.h"

namespace dodu::tax {
namespace {

constexpr Decimal kFinePerDay = "0.33"_dec;  // per cent
constexpr Decimal kFineCap = "20"_dec;       // per cent
constexpr Decimal kLateMonthRate = "1"_dec;  // the 1 % of the payment month
constexpr int kStaleAfterDays = 30;

std::string Trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

}  // namespace

std::vector<std::string> SelicAgeMessage(SelicAge age) {
  switch (age) {
    case SelicAge::kCurrent:
      return {};
    case SelicAge::kStaleYear:
      return {"Atenção! O cadastro da Selic está desatualizado."};
    case SelicAge::kStaleMonth:
      return {"Atenção! O cadastro da Selic está desatualizado.",
              "Atualize, senão o valor do Juros estará errado!"};
  }
  return {};
}

SelicAge AgeOf(std::span<const SelicRow> rows, const Date& today) {
  // An empty table counts as the staler age. Example: today 15 March 2020 gives the reference
  // month February 2020; a newest row of January 2020 is kStaleMonth, one of December 2019
  // kStaleYear.
  if (rows.empty()) return SelicAge::kStaleYear;
  YearMonth newest = rows.front().month;
  for (const SelicRow& r : rows) newest = std::max(newest, r.month);
  const YearMonth ref = YearMonth::Of(today.AddDays(-kStaleAfterDays));
  if (newest.year() < ref.year()) return SelicAge::kStaleYear;
  if (newest < ref) return SelicAge::kStaleMonth;
  return SelicAge::kCurrent;
}

Result<Decimal> SumSelic(std::span<const SelicRow> rows, YearMonth first, YearMonth last) {
  Decimal sum;
  // Both ends count, and when first is after last nothing is summed and the result is 0. The first
  // month with no row ends the sum with an error naming that month.
  for (YearMonth m = first; m <= last; m = m.AddMonths(1)) {
    auto it =
        std::find_if(rows.begin(), rows.end(), [&](const SelicRow& r) { return r.month == m; });
    if (it == rows.end()) {
      return Status::NotFound("Taxa Selic de " + Trimmed(core::TrazMes(m.month()).value_or("")) +
                              "/" + std::to_string(m.year()) + " não cadastrada");
    }
    sum += it->rate;
  }
  return sum;
}

Result<Interest> AchaJuro(std::span<const SelicRow> rows, const Date& due, const Date& payment,
                          const Date& today) {
  const YearMonth due_month = YearMonth::Of(due), pay_month = YearMonth::Of(payment);
  // Example: due 30 April, paid 10 July: May and June are summed and the payment month adds its 1
  // %; paid in May, the range is empty and the rate is 1 %.
  if (payment <= due || pay_month <= due_month) return Interest{};
  DODU_ASSIGN_OR_RETURN(Decimal sum,
                        SumSelic(rows, due_month.AddMonths(1), pay_month.AddMonths(-1)));
  return Interest{kLateMonthRate + sum, AgeOf(rows, today)};
}

Result<Interest> QuotaInterest(std::span<const SelicRow> rows, const Date& payment,
                               const Date& today) {
  const Date deadline = DeliveryDeadline();
  if (payment <= deadline) return Interest{};
  // The deadline's month is interest-free: the rates count from the next one.
  const YearMonth from = YearMonth::Of(deadline).AddMonths(1);
  DODU_ASSIGN_OR_RETURN(Decimal sum, SumSelic(rows, from, YearMonth::Of(payment).AddMonths(-1)));
  return Interest{kLateMonthRate + sum, AgeOf(rows, today)};
}

Decimal LateFineRate(const Date& due, const Date& payment, std::optional<Date> edited_start) {
  // Both ends count. Example: due 30 April, paid 10 May: start 1 May, 10 days, 3.30 %; from 61
  // days on the 20 % cap applies.
  Date start = due.AddDays(1);
  if (edited_start && !edited_start->IsBlank() && *edited_start > start) start = *edited_start;
  const int64_t days = payment.DaysSince(start) + 1;
  if (days <= 0) return Decimal();
  return std::min(kFineCap, kFinePerDay * Decimal::FromInt(days));
}

int LateFilingMonths(const Date& payment) {
  const Date deadline = DeliveryDeadline();
  if (payment <= deadline) return 0;
  // Calendar months: a later day of the deadline's own month gives 0, any day of the next month 1.
  return (payment.year() - deadline.year()) * 12 + payment.month() - deadline.month();
}

LateFilingFine LateFilingFineOf(const Decimal& tax_due, const Date& payment) {
  LateFilingFine f;
  f.months = LateFilingMonths(payment);
  if (f.months <= 0) return f;
  f.uncapped = (tax_due * kLateFilingPerMonth * Decimal::FromInt(f.months))
                   .Div(Decimal::FromInt(100), 8, core::Rounding::kHalfAwayFromZero);
  const Decimal cap =
      (tax_due * kLateFilingCap).Div(Decimal::FromInt(100), 8, core::Rounding::kHalfAwayFromZero);
  // Under the minimum the fine is the minimum, even when the cap is lower.
  f.fine = f.uncapped < kLateFilingMinimum ? kLateFilingMinimum : std::min(f.uncapped, cap);
  return f;
}

Charges ChargesOf(const Decimal& principal, const Decimal& fine_rate, const Interest& interest) {
  Charges c;
  const Decimal hundred = Decimal::FromInt(100);
  c.fine_rate = fine_rate;
  c.interest_rate = interest.rate;
  c.age = interest.age;
  // Both are percentages of the principal, kept at eight places and not cut to cents.
  c.fine = (principal * fine_rate).Div(hundred, 8, core::Rounding::kHalfAwayFromZero);
  c.interest = (principal * interest.rate).Div(hundred, 8, core::Rounding::kHalfAwayFromZero);
  c.total = principal + c.fine + c.interest;
  return c;
}

}  // namespace dodu::tax
