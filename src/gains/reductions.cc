#include "gains/internal/reductions.h"

namespace dodu::gains {
namespace {

using int128 = __int128;

constexpr int128 kFine = 1000000000000000000;  // the powers are worked at 10^-18
constexpr int kRatePlaces = 8;

// Cut toward zero to `places` decimals.
int128 TruncateAt(int128 value_fine, int places) {
  return value_fine / static_cast<int128>(core::Pow10(18 - places));
}

}  // namespace

int DIF_MESES(const Date& a, const Date& b) {
  Date from = b;
  if (from <= *Date::FromYmd(1995, 12, 31)) from = *Date::FromYmd(1996, 1, 1);
  return (a.year() - from.year()) * 12 + a.month() - from.month() + 1;
}

int FPER_RED(const Date& parcel, bool exterior) {
  if (exterior || parcel.IsBlank()) return 0;
  if (parcel.year() > 1988) return 0;
  if (parcel.year() < 1970) return 100;
  return (1989 - parcel.year()) * 5;
}

Decimal ReductionRate(int factor_ten_thousandths, int months, int places) {
  const int n = months < 0 ? -months : months;
  int128 power = kFine;
  for (int i = 0; i < n; ++i) {
    power = (power * factor_ten_thousandths + 5000) / 10000;
  }
  // 1 - 1 / f^m; with m negative, 1 / f^m is f^|m|.
  const int128 inverse = months >= 0 ? (kFine * kFine + power / 2) / power : power;
  const int128 rate = TruncateAt(kFine - inverse, places);
  return Decimal::FromScaled(static_cast<int64_t>(rate), places);
}

ReductionRates CALC_RED(const Date& parcel, const Date& sale, bool exterior) {
  ReductionRates r;
  if (exterior || parcel.IsBlank() || sale.IsBlank()) return r;
  const Date fr1_start = *Date::FromYmd(2005, 10, 14);
  const Date fr1_end = *Date::FromYmd(2005, 11, 30);
  const Date fr2_start = *Date::FromYmd(2005, 12, 1);
  // The law gives the factors as 1 / 1.0060^m and 1 / 1.0035^m with no
  // rounding of their own: they are kept with every place a number of the
  // system holds (8, as the FR1/FR2 and PER_RED1/PER_RED2 fields), never cut
  // to 6, which moved the reduction by cents (0.328541 for 0.32854170).
  if (sale < fr1_start) {
    r.rate2 = ReductionRate(10035, DIF_MESES(sale, parcel), kRatePlaces);
  } else if (sale <= fr1_end) {
    r.rate1 = ReductionRate(10060, DIF_MESES(sale, parcel), kRatePlaces);
  } else if (parcel.year() > 2005) {
    r.rate2 = ReductionRate(10035, DIF_MESES(sale, parcel), kRatePlaces);
  } else {
    r.rate1 = ReductionRate(10060, DIF_MESES(fr1_end, parcel), kRatePlaces);
    r.rate2 = ReductionRate(10035, DIF_MESES(sale, fr2_start), kRatePlaces);
  }
  if (r.rate1.IsNegative() || r.rate2.IsNegative()) {
    r.rate1 = r.rate2 = Decimal();
    r.message = {"Data invalida. Posterior ao mes da venda"};
  }
  return r;
}

}  // namespace dodu::gains
