/*
 * Computes the cash balance from plain values. Fi10_1 turns the asset totals into patrimony
 * increase, decrease and borrowing, and BalanceInputsOf gathers those with the stored declaration
 * figures and the payment totals. VeSaldo sums receipts and expenses into SALDO and INDGAS, which
 * ApplyBalance writes back together with EMPREST, and CashProblem judges the result. The fee
 * functions price a declaration by size and working time, and BuscaDesp with TotalDesp rebuild the
 * wealth-sign expenses from the asset rows. Fi10_1 runs first, since its result feeds both
 * BalanceInputsOf and ApplyBalance.
 */
#include "tax/balance.h"

#include <algorithm>
#include <optional>

namespace dodu::tax {
namespace {

using core::Rounding;
using namespace core::literals;

// INDGAS bounds: an index below -99.99 is raised to the floor, and one above 999.99, or one whose
// percentage cannot be computed, becomes 999.
constexpr Decimal kIndexFloor = "-99.99"_dec;
constexpr Decimal kIndexCeiling = "999.99"_dec;  // the widest N(6,2)
constexpr Decimal kIndexCapped = "999"_dec;
// SALDO is never stored below this; a larger deficit is clamped to it.
constexpr Decimal kSaldoFloor = "-99999999.99"_dec;
// Monthly upkeep is value / 120, e.g. 12,000.00 gives 100.00 a month, 1,200.00 a year.
constexpr int kUpkeepMonthsOfValue = 120;  // 10 % of the value a year
// Asset descriptions are cut to this many characters for DESCRITEM.
constexpr size_t kItemWidth = 25;

// True only when the text's first character is the letter; an empty or missing text never matches.
bool FlagIs(const core::Variables& vars, const char* name, char letter) {
  const std::string& t = vars.Text(name);
  return !t.empty() && t[0] == letter;
}

// An empty string or one of spaces only has no text, so a blank expense description yields no
// upkeep row.
bool HasText(std::string_view s) {
  return std::any_of(s.begin(), s.end(), [](char c) { return c != ' '; });
}

}  // namespace

// da and dd are the changes in assets and debts. Both up: debt growth beyond asset growth is
// borrowing (assets +100, debts +300 gives borrowing 200, variation -200). Assets down, debts up:
// all new debt is borrowing and the asset fall a decrease. Both down: the asset fall less the debt
// fall, if positive, is a decrease (assets -500, debts -200 gives 300). Assets up and debts down
// leaves both at 0.
Patrimony Fi10_1(const AssetTotals& t) {
  const Decimal da = t.assets_current - t.assets_previous;
  const Decimal dd = t.debts_current - t.debts_previous;
  const Decimal zero;
  Patrimony p;
  p.variation = da - dd;
  if (da >= zero && dd >= zero) {
    if (dd > da) p.borrowing = dd - da;
  } else if (da < zero && dd >= zero) {
    p.borrowing = dd;
    p.decrease = -da;
  } else if (da < zero && dd < zero) {
    p.decrease = std::max(zero, -da + dd);
  }
  // A zero or negative variation leaves the increase at 0.
  if (p.variation > zero) p.increase = p.variation;
  return p;
}

BalanceInputs BalanceInputsOf(const core::Variables& v, const Patrimony& patrimony,
                              const PaymentTotals& payments) {
  BalanceInputs in;
  in.spouse_income = v.Number("I9_2");
  in.spouse_balance = v.Number("I9_3");
  in.decrease = patrimony.decrease;
  in.borrowing = patrimony.borrowing;
  in.rural_loans = v.Number("EMPRUR");
  in.other_receipts = v.Number("OUTREC");
  in.gain_entries = v.Number("ENTRADGP");
  in.exempt_not_counted = v.Number("ISENTNAO");
  in.suspended = v.Number("EXGSUSP");
  in.taxable = v.Number("I13_08");
  in.exempt = v.Number("I13_44");
  in.exclusive = v.Number("I13_45");
  in.exclusive_gains = v.Number("I4_03");
  in.variable_gains = v.Number("LUCRRVA");
  in.variable_recovered = v.Number("I3_20");
  in.deferred_gain = v.Number("VALFUTUR");
  // The deferred gain counts unless SOMAG starts with N, so a missing SOMAG counts it.
  in.deferred_counted = !FlagIs(v, "SOMAG", 'N');
  in.rra_tax = v.Number("I13_34");
  in.earlier_taxes = v.Number("IMPOANTER");
  in.tax_paid = v.Number("I13_35");
  in.gains_tax = v.Number("I13_46");
  in.variable_tax = v.Number("I13_47");
  in.law_11033_tax = v.Number("I13_48");
  in.increase = patrimony.increase;
  in.rural_amortisation = v.Number("AMORUR");
  in.variable_losses = v.Number("PREJRVA");
  in.small_sales_losses = v.Number("PREJVEN1");
  in.rural_losses = v.Number("PREJRUR");
  in.asset_upkeep = v.Number("DESPNAO");
  in.personal_spending = v.Number("OUTRDES");
  in.cost_this_year = v.Number("CUSTOANO");
  in.cost_earlier = v.Number("CUSTOANT");
  // Both flags need a leading S: an absent USAPADRAO means the complete model, and an absent
  // SO_SIMPLES sets only_discount false, overriding the struct's default of true.
  in.simplified = FlagIs(v, "USAPADRAO", 'S');
  in.only_discount = FlagIs(v, "SO_SIMPLES", 'S');
  in.standard_discount = v.Number("DESPADRAO");
  in.declared = payments.declared;
  in.declared_simplified = payments.declared_simplified;
  in.social_security = v.Number("I13_09");
  in.dependants = v.Number("I13_12");
  in.cash_book = v.Number("I13_18");
  return in;
}

Decimal DeclaredExpenses(const BalanceInputs& in) {
  if (in.simplified && in.only_discount) return in.standard_discount + in.declared_simplified;
  if (in.simplified) return in.declared + in.social_security + in.cash_book;
  return in.declared + in.social_security + in.dependants + in.cash_book;
}

CashBalance VeSaldo(const BalanceInputs& in) {
  CashBalance b;
  // The first two terms net to I9_3, the spouse's balance; ISENTNAO and I4_03 are subtracted, and
  // VALFUTUR is added only when SOMAG allows it.
  b.receipts = in.spouse_income + (in.spouse_balance - in.spouse_income) + in.decrease +
               in.borrowing + in.rural_loans + in.other_receipts + in.gain_entries -
               in.exempt_not_counted + in.suspended + in.taxable + in.exempt + in.exclusive -
               in.exclusive_gains + in.variable_gains +
               (in.deferred_counted ? in.deferred_gain : Decimal()) + in.rra_tax;
  b.declared_expenses = DeclaredExpenses(in);
  // The declared expenses are computed once, kept for the screen row and added here.
  b.expenses = in.earlier_taxes + in.tax_paid + in.gains_tax + in.variable_tax + in.law_11033_tax +
               in.increase + in.rural_amortisation + in.variable_losses + in.small_sales_losses +
               in.rural_losses + in.asset_upkeep + in.personal_spending + in.cost_this_year +
               in.cost_earlier + b.declared_expenses;
  const Decimal saldo = b.receipts - b.expenses;
  // A ratio with no receipts is 0. The quotient is taken before the x 100
  // (rounded at six places, which is the percentage rounded at four): the
  // balance times 100 overflowed for receipts near a billion. A quotient too
  // large for the range is past the ceiling anyway.
  Decimal index;
  bool capped = false;
  if (!b.receipts.IsZero()) {
    const std::optional<Decimal> ratio = saldo.CheckedDiv(b.receipts, 6, Rounding::kHalfAwayFromZero);
    const std::optional<Decimal> percent =
        ratio ? ratio->CheckedMul(Decimal::FromInt(100)) : std::nullopt;
    if (percent) {
      // Truncated to cents: saldo 1,234.56 over receipts 10,000.00 is ratio 0.123456, percent
      // 12.3456, index 12.34.
      index = percent->Despreza(2);
    } else {
      // Overflow in either the division or the multiplication marks the index as capped, so it
      // becomes 999 below.
      capped = true;
    }
  }
  // The floor is applied first; a capped or too-high index then becomes 999, not 999.99.
  if (index < kIndexFloor) index = kIndexFloor;
  if (capped || index > kIndexCeiling) index = kIndexCapped;
  b.indgas = index;
  // SALDO is only clamped from below, and the index was computed from the unclamped balance.
  b.saldo = std::max(saldo, kSaldoFloor);
  return b;
}

bool CashProblem(const CashBalance& b, const Decimal& alert_percent) {
  // A zero balance already counts as a problem, as does an index under the alert percentage even
  // with a positive balance.
  return b.saldo <= Decimal() || b.indgas < alert_percent;
}

void ApplyBalance(core::Variables& vars, const CashBalance& b, const Patrimony& patrimony) {
  vars.SetNumber("SALDO", b.saldo);
  vars.SetNumber("INDGAS", b.indgas);
  vars.SetNumber("EMPREST", patrimony.borrowing);
}

Decimal DeclarationFee(const Decimal& size_bytes, int64_t working_seconds,
                       const Decimal& per_kilobyte, const Decimal& per_minute,
                       const Decimal& minimum) {
  // Both parts stay at eight places and only their sum, after the minimum, is rounded to cents:
  // 2,500 bytes at 0.10 per kilobyte gives 0.25, and 90 seconds at 1.00 per minute gives 1.50, so
  // the fee is 1.75 unless the minimum is higher.
  const Decimal by_size =
      (size_bytes * per_kilobyte).Div(Decimal::FromInt(1000), 8, Rounding::kHalfAwayFromZero);
  const Decimal by_time = (Decimal::FromInt(working_seconds) * per_minute)
                              .Div(Decimal::FromInt(60), 8, Rounding::kHalfAwayFromZero);
  return std::max(by_size + by_time, minimum).RoundHalfAway(2);
}

OfficeFees OfficeFeesOf(const Decimal& size_bytes, int64_t working_seconds,
                        const Decimal& per_kilobyte, const Decimal& per_minute,
                        const Decimal& minimum) {
  OfficeFees f;
  // Here each part is rounded to cents on its own, so data + time can differ by a cent from the
  // declaration fee's unrounded sum.
  f.data = (size_bytes * per_kilobyte).Div(Decimal::FromInt(1000), 2, Rounding::kHalfAwayFromZero);
  f.time = (Decimal::FromInt(working_seconds) * per_minute)
               .Div(Decimal::FromInt(60), 2, Rounding::kHalfAwayFromZero);
  // A declaration nobody worked on is not charged, not even the minimum.
  if (working_seconds > 0) {
    f.declaration = DeclarationFee(size_bytes, working_seconds, per_kilobyte, per_minute, minimum);
  }
  return f;
}

// Walks the rows in asset groups; the value is the first non-zero I7_4 in the group, so a zero
// first row takes a continuation row's value.
std::vector<UpkeepRow> BuscaDesp(std::span<const AssetLine> assets,
                                 const std::map<int, std::string>& expense_of) {
  std::vector<UpkeepRow> rows;
  size_t i = 0;
  while (i < assets.size()) {
    // An asset: its first row and the continuation rows with item number 0.
    size_t end = i + 1;
    while (end < assets.size() && assets[end].item == 0) ++end;
    // substr cuts a longer description to 25 characters and keeps a shorter one whole.
    std::string item = assets[i].description.substr(0, kItemWidth);
    int code = 0;
    Decimal value;
    bool valued = false;
    for (size_t j = i; j < end; ++j) {
      // A later non-zero code replaces an earlier one, so the last coded row wins; a group with no
      // code stays 0.
      if (assets[j].code != 0) code = assets[j].code;
      if (!valued && !assets[j].current.IsZero()) {
        value = assets[j].current;
        valued = true;
      }
    }
    // Divided at four places, then truncated to cents: 1,000.00 / 120 = 8.3333 gives 8.33.
    const Decimal monthly =
        value.Div(Decimal::FromInt(kUpkeepMonthsOfValue), 4, Rounding::kHalfAwayFromZero)
            .Despreza(2);
    auto it = expense_of.find(code);
    // An asset whose code is not in the map, or maps to a blank description, or whose monthly cost
    // is zero, yields no row.
    if (it != expense_of.end() && HasText(it->second) && !monthly.IsZero()) {
      rows.push_back({code, item, it->second, monthly});
    }
    // The next group starts after the last continuation row; the row at i always opens a group,
    // whatever its item number.
    i = end;
  }
  return rows;
}

Decimal TotalDesp(std::span<const UpkeepRow> rows) {
  Decimal sum;
  for (const UpkeepRow& r : rows) sum += r.monthly;
  // Monthly values are summed first, then multiplied by 12, e.g. 8.33 and 10.00 give 219.96.
  return sum * Decimal::FromInt(12);
}

}  // namespace dodu::tax
