// The progressive tax on a capital gain (VALIMP) and the distribution of a gain
// over the rate bands (FAIXAIMP), built once so that the gain screen, the
// instalment grid, the gains report and the hand-over never disagree.
//
// Bands: up to 5,000,000.00 at 15 %, up to 10,000,000.00 at 17.5 %, up to
// 30,000,000.00 at 20 %, above at 22.5 %. The gains of earlier sales of the same
// asset (`GANHOAN`) fill the bands first; the current gain takes the room left,
// band after band, however many bands it crosses. Each band's product is
// truncated to cents.
#ifndef DODU_GAINS_PROGRESSIVE_H_
#define DODU_GAINS_PROGRESSIVE_H_

#include <array>

#include "gains/gain.h"

namespace dodu::gains {

inline constexpr int kBandCount = 4;

// The rate of each band, in per cent.
const std::array<Decimal, kBandCount>& BandRates();

struct ProgressiveTax {
  Decimal tax;   // truncated to cents
  Decimal rate;  // PERIMP: the band's percentage, or tax / gain x 100 (6 decimals)
                 // when the gain spreads over more than one band
};

// VALIMP: the tax on the taxable gain `gain` (0 when it is not positive).
// `earlier_gain` is `GANHOAN`. A sale before 2017 is taxed flat: 20 % for
// real-estate fund quotas (participation sub-kind 3), 15 % otherwise.
ProgressiveTax VALIMP(const Decimal& gain, const Decimal& earlier_gain, const Date& sale,
                      int tipo_bem, int tipopart);
// The same for a sale of 2017 on (the only case the bands apply to).
ProgressiveTax BandTax(const Decimal& gain, const Decimal& earlier_gain);

struct BandSplit {
  std::array<Decimal, kBandCount> earlier{};  // the parts of GANHOAN (NFAXANnn)
  std::array<Decimal, kBandCount> current{};  // the parts of GAN_TRIV (NFAXATnn)
};

// FAIXAIMP: `gan_triv` and `ganhoan` spread over the bands, as BandTax taxes them.
BandSplit FAIXAIMP(const Decimal& gan_triv, const Decimal& ganhoan);

}  // namespace dodu::gains

#endif  // DODU_GAINS_PROGRESSIVE_H_
