/*
 * Computes the carnê-leão month table of one person: each month's due tax from its base, the
 * inverse calculation that recovers income from a paid tax, the split and confirmation of the
 * deduction column, the carried-tax totals and the correction of unpaid months. Rows are CarneRow
 * grids addressed by kind and month through at(), and MonthDue (with sum_year), InverseMonth and
 * CorrDarf re-sum row 13 with SumYear after changing months. CorrDarf reads kind 6, so MonthDue
 * must have set it first.
 */
#include "tax/carne.h"

#include <algorithm>
#include <array>

#include "core/picture.h"
#include "tax/annual_table.h"
#include "tax/calendar.h"
#include "tax/exercise.h"

namespace dodu::tax {
namespace {

using core::Rounding;

// The bands of the inverse calculation, from the top: the rate of the
// exercise's table as a fraction and the monthly deduction of the band.
struct Band {
  Decimal rate, deduction;
};
// Index 0 holds band 4 and index 3 holds band 1, so a loop over the array tries the top band
// first; each rate is the table's percentage divided by 100 to eight places.
std::array<Band, 4> InverseBands() {
  std::array<Band, 4> bands;
  for (int band = 4; band >= 1; --band) {
    bands[4 - band] = {kBandRate[band].Div(Decimal::FromInt(100), 8, Rounding::kHalfAwayFromZero),
                       kMonthlyBandDeduction[band - 1]};
  }
  return bands;
}

constexpr const char* kDeductionMask = "@Ez 9999,999.99";

// Pads to two digits: 3 gives "03", 13 gives "13".
std::string TwoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

}  // namespace

// Only the stored values 2, 3 and 4 map to their own modes; 1, 0 or any other number falls to
// kIndividual.
FillMode FillModeOf(const Decimal& cal_auto) {
  for (int m = 2; m <= 4; ++m) {
    if (cal_auto == Decimal::FromInt(m)) return static_cast<FillMode>(m);
  }
  return FillMode::kIndividual;
}

// An empty cpfdepen also counts as the titular, since all_of over no characters is true.
bool CarneRow::IsTitular() const {
  return std::all_of(cpfdepen.begin(), cpfdepen.end(), [](char c) { return c == ' '; });
}

void CarneRow::SumYear(int kind) {
  Decimal sum;
  for (int m = 1; m <= 12; ++m) sum += at(kind, m);
  at(kind, kYearRow) = sum;
}

// Counts one per person and month, so a month with a positive corrected tax in two rows adds 2 to
// months; the year row 13 is never read.
CarneSummary CarneSummaryOf(const std::vector<CarneRow>& rows) {
  CarneSummary out;
  for (const CarneRow& row : rows) {
    for (int m = 1; m <= 12; ++m) {
      const Decimal x = row.at(kCorrected, m);
      if (x > Decimal()) {
        ++out.months;
        out.due += x;
      }
    }
  }
  return out;
}

// For example kind 5, month 3 gives "I2_503", and kind 7 with the year row gives "I2_713".
std::string CarneFieldName(int kind, int month) {
  return "I2_" + std::to_string(kind) + TwoDigits(month);
}

CarneRow GridFromVariables(const core::Variables& vars) {
  CarneRow g;
  for (int k = 1; k <= kCarneKinds; ++k) {
    for (int m = 1; m <= kYearRow; ++m) g.at(k, m) = vars.Number(CarneFieldName(k, m));
  }
  return g;
}

void GridToVariables(const CarneRow& grid, core::Variables& vars) {
  for (int k = 1; k <= kCarneKinds; ++k) {
    for (int m = 1; m <= kYearRow; ++m) vars.SetNumber(CarneFieldName(k, m), grid.at(k, m));
  }
}

Decimal MonthBase(const CarneRow& row, int month) {
  return row.at(kFromIndividuals, month) + row.at(kFromAbroad, month) - row.at(kCashBook, month) -
         row.at(kDeductions, month);
}

void MonthDue(CarneRow& row, int month, bool sum_year) {
  row.at(kDue, month) = MonthlyTax(MonthBase(row, month));
  if (sum_year) row.SumYear(kDue);
}

void InverseMonth(CarneRow& row, int month) {
  const Decimal paid = row.at(kPaid, month);
  const Decimal x = row.at(kCashBook, month) + row.at(kDeductions, month);
  const Decimal paid_reais = paid.RoundHalfAway(0);
  Decimal gross, tax;
  bool matched = false;
  for (const Band& b : InverseBands()) {
    // From tax = (G - x) * rate - deduction for one band, G = (paid + deduction + x * rate) /
    // rate; it is computed to the cent and then checked with MonthlyTax on G - x, so a match means
    // that band really applies to the base.
    gross = (paid + b.deduction + x * b.rate).Div(b.rate, 2, Rounding::kHalfAwayFromZero);
    tax = MonthlyTax(gross - x);
    if (tax.RoundHalfAway(0) == paid_reais) {
      matched = true;
      break;
    }
  }
  // Without a match, gross and tax are those of band 1, the last tried, and that tax overwrites
  // the typed kind 5; after a match kind 5 keeps its value.
  if (!matched) {
    row.at(kPaid, month) = tax;
    row.SumYear(kPaid);
  }
  // Income from abroad is part of G, so it is taken off; a G below kind 2 leaves kind 1 at zero.
  Decimal income = gross - row.at(kFromAbroad, month);
  row.at(kFromIndividuals, month) = income.IsNegative() ? Decimal() : income;
  row.SumYear(kFromIndividuals);
}

Decimal DependantsDeduction(int dependants) {
  return kDependantPerMonth * Decimal::FromInt(dependants);
}

// With d = 189.59 a value of 500 splits into 189.59 and 310.41, while 100 gives 0 and 100; with no
// dependants d is 0 and any non-negative value goes wholly to social security.
DeductionSplit SplitDeduction(const Decimal& value, const Decimal& d) {
  if (value >= d) return {d, value - d};
  return {Decimal(), value};
}

DeductionSplit SplitYear(const CarneRow& titular, int dependants) {
  const Decimal d = DependantsDeduction(dependants);
  DeductionSplit year;
  for (int m = 1; m <= 12; ++m) {
    DeductionSplit s = SplitDeduction(titular.at(kDeductions, m), d);
    year.dependants += s.dependants;
    year.social_security += s.social_security;
  }
  return year;
}

DeductionEntry ConfCarne(const Decimal& typed, bool titular_table, int dependants) {
  DeductionEntry e;
  if (!titular_table) {
    e.action = DeductionEntry::kRefused;
    e.message = {"Se deseja lançar a previdência de dependentes",
                 "use a opção de preenchimento no modo Individual"};
    return e;
  }
  const Decimal d = DependantsDeduction(dependants);
  e.if_yes = typed;
  if (typed.IsZero() || typed == d) return e;
  // With d = 189.59, typing 500 asks about 310.41 and keeps 500 on yes or 189.59 on no; typing 100
  // asks about 100 and keeps 100 or 0.
  const Decimal asked = typed > d ? typed - d : typed;
  e.action = DeductionEntry::kAsk;
  e.message = {"O valor " + core::Transform(asked, kDeductionMask) +
               " deve ser considerado como  Previdência?"};
  e.if_no = typed > d ? d : Decimal();
  return e;
}

CarriedTax CalcLeaoTotal(std::span<const CarneRow> rows, bool so_rec) {
  CarriedTax t;
  for (const CarneRow& r : rows) {
    Decimal sum;
    for (int m = 1; m <= 12; ++m) {
      // Without so_rec each month counts the larger of paid and due, so an unpaid due still
      // counts; all dependants' rows add into one total.
      sum += so_rec ? r.at(kPaid, m) : std::max(r.at(kPaid, m), r.at(kDue, m));
    }
    (r.IsTitular() ? t.titular : t.dependants) += sum;
  }
  return t;
}

Result<SelicAge> CorrDarf(CarneRow& row, const Date& payment, std::span<const SelicRow> selic,
                          const Date& today) {
  // Results are gathered here and copied into the row only after every month succeeded, so the
  // early return of DODU_ASSIGN_OR_RETURN leaves the row as it was.
  std::array<Decimal, 12> corrected{};
  SelicAge age = SelicAge::kCurrent;
  if (!payment.IsBlank()) {
    for (int m = 1; m <= 12; ++m) {
      const Decimal diff = row.at(kDue, m) - row.at(kPaid, m);
      if (diff <= Decimal()) continue;
      // Offset 2 gives the last business day of the month after m; for December it rolls into
      // January of the next year.
      const Date due = UltimoDia(m, kBaseYear, 2);
      DODU_ASSIGN_OR_RETURN(Interest interest, AchaJuro(selic, due, payment, today));
      // The result reports the least current register among the months consulted, by the enum's
      // order; with no unpaid month it stays kCurrent.
      if (interest.age > age) age = interest.age;
      Charges c = ChargesOf(diff, LateFineRate(due, payment), interest);
      corrected[m - 1] = c.total.RoundHalfAway(2);
    }
  }
  for (int m = 1; m <= 12; ++m) row.at(kCorrected, m) = corrected[m - 1];
  row.SumYear(kCorrected);
  return age;
}

}  // namespace dodu::tax
