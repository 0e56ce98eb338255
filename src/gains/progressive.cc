/*
 * Taxes a capital gain by rate bands, with the asset's earlier gains placed first. Spread moves a
 * position through the band limits and gives each band the part that falls in it. BandTax taxes
 * each part at its band's rate. VALIMP uses a flat rate for sales before 2017 and the bands
 * otherwise, and FAIXAIMP returns the same spread.
 */
#include "gains/progressive.h"

namespace dodu::gains {
namespace {

using core::Rounding;
using namespace core::literals;

// The upper limit of each band but the last.
const std::array<Decimal, kBandCount - 1>& BandLimits() {
  static const std::array<Decimal, kBandCount - 1> limits = {
      "5000000"_dec, "10000000"_dec, "30000000"_dec};
  return limits;
}

// `amount` placed from position `start` on: the part falling in each band.
std::array<Decimal, kBandCount> Spread(const Decimal& amount, const Decimal& start) {
  std::array<Decimal, kBandCount> parts{};
  Decimal pos = start;
  Decimal left = amount;
  for (int b = 0; b < kBandCount && left > Decimal(); ++b) {
    if (b < kBandCount - 1) {
      const Decimal upper = BandLimits()[b];
      // A band already passed by the position is skipped, and the last band takes what remains.
      // Start 4,000,000.00 with amount 2,000,000.00 gives 1,000,000.00 in each of the first two
      // bands.
      if (pos >= upper) continue;
      const Decimal room = upper - pos;
      const Decimal take = left < room ? left : room;
      parts[b] = take;
      pos += take;
      left -= take;
    } else {
      parts[b] = left;
      left = Decimal();
    }
  }
  return parts;
}

}  // namespace

const std::array<Decimal, kBandCount>& BandRates() {
  static const std::array<Decimal, kBandCount> rates = {"15"_dec, "17.5"_dec, "20"_dec,
                                                        "22.5"_dec};
  return rates;
}

ProgressiveTax BandTax(const Decimal& gain, const Decimal& earlier_gain) {
  ProgressiveTax out;
  if (gain <= Decimal()) return out;
  // A negative earlier gain counts as 0.
  const Decimal start = earlier_gain > Decimal() ? earlier_gain : Decimal();
  const std::array<Decimal, kBandCount> parts = Spread(gain, start);
  int bands_used = 0;
  int last_band = 0;
  for (int b = 0; b < kBandCount; ++b) {
    if (parts[b].IsZero()) continue;
    ++bands_used;
    last_band = b;
    out.tax += (parts[b] * BandRates()[b]).Div(Decimal::FromInt(100), 8, Rounding::kTruncate)
                   .Despreza(2);
  }
  if (bands_used > 1) {
    // Across bands the rate is the effective one: 150,000.00 plus 175,000.00 on a 2,000,000.00
    // gain gives 16.250000.
    out.rate = (out.tax * Decimal::FromInt(100)).Div(gain, 6, Rounding::kHalfAwayFromZero);
  } else {
    out.rate = BandRates()[last_band];
  }
  return out;
}

ProgressiveTax VALIMP(const Decimal& gain, const Decimal& earlier_gain, const Date& sale,
                      int tipo_bem, int tipopart) {
  if (gain <= Decimal()) return {};
  // A blank sale date falls through to the bands.
  if (!sale.IsBlank() && sale.year() < 2017) {
    ProgressiveTax out;
    out.rate = (tipo_bem == kParticipation && tipopart == 3) ? "20"_dec : "15"_dec;
    out.tax = (gain * out.rate).Div(Decimal::FromInt(100), 8, Rounding::kTruncate).Despreza(2);
    return out;
  }
  return BandTax(gain, earlier_gain);
}

BandSplit FAIXAIMP(const Decimal& gan_triv, const Decimal& ganhoan) {
  BandSplit s;
  const Decimal a = ganhoan > Decimal() ? ganhoan : Decimal();
  if (a > Decimal()) s.earlier = Spread(a, Decimal());
  if (gan_triv > Decimal()) s.current = Spread(gan_triv, a);
  return s;
}

}  // namespace dodu::gains
