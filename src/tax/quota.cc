/*
 * Reads the declaration variables into a QuotaInput, runs one shared quota rule in two variants
 * and writes count, value and debit flag back. The expected order is QuotaInputOf, then FqtdQuota
 * or FParcela, then ApplyQuotas. VejaUmaQuota is the single-quota debit check the rule calls, and
 * QuotaCharges gives the fine and interest of one quota.
 */
#include "tax/quota.h"

#include <algorithm>

#include "tax/exercise.h"
#include "tax/internal/annual_vars.h"

namespace dodu::tax {
namespace {

constexpr Decimal kMinimumQuota = "50"_dec;
constexpr int kDebitDeadlineMonth = 6;
constexpr int kDebitDeadlineDay = 10;
// A single space, so a cleared debit flag is stored as " " rather than as an empty text.
const char* const kBlankFlag = " ";

// Only the first character is looked at; an empty flag is neither yes nor no.
bool IsYes(const std::string& flag) { return !flag.empty() && flag[0] == 'S'; }
bool IsNo(const std::string& flag) { return !flag.empty() && flag[0] == 'N'; }

QuotaOutcome QuotaRule(const QuotaInput& in, bool restrict_estate, bool blank_single_debit,
                       bool debit_rule) {
  QuotaOutcome q;
  q.debit = in.debit;
  // Nothing to pay: count and value stay 0 and the debit flag is blanked.
  if (in.balance <= Decimal()) {
    q.debit = kBlankFlag;
    return q;
  }
  // The count allowed is the balance over 50 truncated, then kept within 1..8: 420.00 gives 8,
  // 30.00 gives 0 and so 1, 1000.00 gives 20 and so 8.
  const int64_t by_minimum =
      in.balance.Div(kMinimumQuota, 0, core::Rounding::kTruncate).ToScaled(0);
  const int n = static_cast<int>(std::clamp<int64_t>(by_minimum, 1, kMaxQuotas));
  // A chosen count outside 1..n is replaced by n; a valid one is kept.
  if (in.chosen <= 0 || in.chosen > n) {
    q.count = n;
    if (n == 1 && blank_single_debit) q.debit = kBlankFlag;
  } else {
    q.count = in.chosen;
  }
  const bool one_only = in.exit_declaration || in.final_declaration;
  // In FqtdQuota a closed estate or an exit or final declaration gets the message only when
  // several quotas were asked for, and the debit rule is forced on.
  if (restrict_estate && (in.estate_closed || one_only)) {
    if (q.count > 1) {
      q.message = {" ATENÇÃO! Não é permitido o", "parcelamento em declaração final"};
      q.count = 1;
    }
    debit_rule = true;
  } else if (one_only) {
    q.count = 1;
  }
  if (debit_rule && q.count == 1) {
    DebitCheck d = VejaUmaQuota(q.count, q.debit, in.today, in.delivery, in.debit_deadline);
    q.debit = d.debit;
    q.message.insert(q.message.end(), d.message.begin(), d.message.end());
  }
  // Divided to four places and then cut to cents: 100.00 over 3 gives 33.3333 and then 33.33; the
  // lost cent is not added anywhere.
  q.value =
      in.balance.Div(Decimal::FromInt(q.count), 4, core::Rounding::kHalfAwayFromZero).Despreza(2);
  return q;
}

}  // namespace

Date SingleQuotaDebitDeadline() {
  return *Date::FromYmd(kExerciseYear, kDebitDeadlineMonth, kDebitDeadlineDay);
}

QuotaOutcome FqtdQuota(const QuotaInput& in) { return QuotaRule(in, true, true, false); }

QuotaOutcome FParcela(const QuotaInput& in, bool show) { return QuotaRule(in, false, false, show); }

bool QuotaCountEditable(const QuotaInput& in) {
  return !in.final_declaration && !in.exit_declaration && in.balance > Decimal();
}

DebitCheck VejaUmaQuota(int count, const std::string& debit, const Date& today,
                        const Date& delivery, const Date& deadline) {
  DebitCheck d;
  d.debit = debit;
  // Before or on the deadline, or with several quotas, the flag stands as given and the debit is
  // allowed.
  if (today <= deadline || count > 1) return d;
  if (count == 1 && IsNo(debit)) return d;
  if (count == 1) {
    // A delivery on or before the deadline keeps the single-quota debit as chosen.
    if (!delivery.IsBlank() && delivery <= deadline) return d;
    d.allowed = false;
    d.debit = "N";
    d.message = {"Não é permitido débito automático com uma quota após " + deadline.ToDmy()};
    return d;
  }
  // Reached only with a count of 0 or less after the deadline: refused without a message and the
  // flag is left as it was.
  d.allowed = false;
  return d;
}

QuotaInput QuotaInputOf(const core::Variables& vars, const Date& today) {
  using internal::DateOf;
  using internal::Num;
  using internal::Text;
  QuotaInput in;
  in.balance = Num(vars, "I13_36");
  in.chosen = static_cast<int>(Num(vars, "QTD_QUOTA").ToScaled(0));
  in.debit = Text(vars, "DEBITAUT");
  in.final_declaration = IsYes(Text(vars, "DECFINAL"));
  in.exit_declaration = IsYes(Text(vars, "DECSAIDA"));
  const std::string judicial = Text(vars, "DECJUDI");
  // DECJUDI "S" needs the partition date filled, "N" the deed date; any other flag leaves the
  // estate open.
  in.estate_closed = (!DateOf(vars, "DATAPARTI").IsBlank() && IsYes(judicial)) ||
                     (!DateOf(vars, "DATALAVRA").IsBlank() && IsNo(judicial));
  in.today = today;
  in.delivery = DateOf(vars, "DENTREGA");
  return in;
}

std::vector<std::string> ApplyQuotas(core::Variables& vars, const QuotaOutcome& q) {
  internal::SetNum(vars, "QTD_QUOTA", Decimal::FromInt(q.count));
  internal::SetNum(vars, "I13_37", q.value);
  // An empty outcome flag is written as the blank flag.
  internal::SetText(vars, "DEBITAUT", q.debit.empty() ? kBlankFlag : q.debit);
  return q.message;
}

Result<Charges> QuotaCharges(const Decimal& value, const Date& due, const Date& payment,
                             std::span<const SelicRow> selic, const Date& today,
                             std::optional<Date> edited_start) {
  // A failure of the interest is returned as is; the fine rate comes from the due date, the
  // payment date and the edited start.
  DODU_ASSIGN_OR_RETURN(Interest interest, QuotaInterest(selic, payment, today));
  return ChargesOf(value, LateFineRate(due, payment, edited_start), interest);
}

}  // namespace dodu::tax
