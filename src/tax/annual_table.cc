/*
 * Computes progressive tax from band limits, band rates and per-band deductions. This covers the
 * yearly table, the monthly table, a part-year table (monthly limits and deductions multiplied by
 * the months) and the cumulative-income monthly table with its own deductions. PartYearMonthsOf
 * turns a final or exit declaration's dates into a month count and a warning. TaxTable then uses
 * that count to pick the part-year or the yearly tax.
 */
#include "tax/annual_table.h"

#include <algorithm>

#include "core/date.h"
#include "tax/exercise.h"
#include "tax/internal/annual_vars.h"
#include "tax/internal/figures.h"

namespace dodu::tax {
namespace {

// The band of `base` under the given limits: 0 exempt .. 4 the top band.
int BandOf(const Decimal& base, const std::array<Decimal, 4>& limits, const Decimal& times) {
  // The band is the number of limits the base strictly passes, so a base equal to a limit stays in
  // the lower band. The limits must ascend.
  int band = 0;
  while (band < 4 && base > limits[band] * times) ++band;
  return band;
}

Decimal ByTable(const Decimal& base, const std::array<Decimal, 4>& limits,
                const std::array<Decimal, 4>& deductions) {
  int band = BandOf(base, limits, "1"_dec);
  if (band == 0) return Decimal();
  // The difference is cut to two places, and the result is floored at zero.
  Decimal tax = (base * RateOf(band) - deductions[band - 1]).Despreza(2);
  return std::max(tax, Decimal());
}

}  // namespace

Decimal AnnualTax(const Decimal& base) {
  return ByTable(base, kAnnualBandLimit, kAnnualBandDeduction);
}

Decimal MonthlyTax(const Decimal& base) {
  return ByTable(base, kMonthlyBandLimit, kMonthlyBandDeduction);
}

Decimal PartYearTax(const Decimal& base, int months) {
  // Months outside 1..12 compute as a whole year.
  if (months < 1 || months > 12) months = 12;
  Decimal n = Decimal::FromInt(months);
  int band = BandOf(base, kMonthlyBandLimit, n);
  if (band == 0) return Decimal();
  // Here only the product is cut before the deduction times the months is taken off. With 6
  // months, both the limits and the deduction are six times the monthly ones.
  Decimal tax = (base * RateOf(band)).Despreza(2) - kMonthlyBandDeduction[band - 1] * n;
  return std::max(tax, Decimal());
}

Decimal RraMonthlyTax(const Decimal& monthly_base) {
  int band = BandOf(monthly_base, kMonthlyBandLimit, "1"_dec);
  if (band == 0) return Decimal();
  // The result is kept to six decimals. The caller multiplies it by the months before cutting to
  // cents.
  Decimal tax = (monthly_base * RateOf(band)).RoundHalfAway(6) - kRraBandDeduction[band - 1];
  return std::max(tax, Decimal());
}

PartYearMonths PartYearMonthsOf(const core::Variables& vars) {
  using internal::DateOf;
  PartYearMonths out;
  // A final declaration is checked before an exit one. DATAPARTI is used before DATALAVRA.
  if (internal::Yes(vars, "DECFINAL")) {
    out.part_year = true;
    core::Date d = DateOf(vars, "DATAPARTI");
    if (d.IsBlank()) d = DateOf(vars, "DATALAVRA");
    if (!d.IsBlank()) {
      out.months = d.month();
    } else {
      out.warning = {"Na declaração final o cálculo do Imposto",
                     "depende da data Partilha ou Lavratura",
                     "O cálculo apresentado corresponde ao mês 12"};
    }
  } else if (internal::Yes(vars, "DECSAIDA")) {
    out.part_year = true;
    core::Date exit = DateOf(vars, "DATASAIDA");
    if (exit.IsBlank()) {
      out.warning = {"Na declaração de saída o cálculo do Imposto",
                     "depende da data da saída. Informe-a",
                     "O cálculo apresentado corresponde ao mês 12"};
    } else {
      out.months = exit.month();
      core::Date start = DateOf(vars, "DATADECIS");
      if (!start.IsBlank()) {
        // A start in an earlier year counts from January. A start in March with an exit in August
        // gives 8 - 3 + 1 = 6 months, and never fewer than 1.
        int first = start.year() < exit.year() ? 1 : start.month();
        out.months = std::max(1, exit.month() - first + 1);
      }
    }
  }
  return out;
}

Decimal TaxTable::operator()(const Decimal& base) const {
  return months_.part_year ? PartYearTax(base, months_.months) : AnnualTax(base);
}

}  // namespace dodu::tax
