// The window a sale of an earlier year opens once its earlier sale value and
// its deferred value are known: the amount received before this year, and the
// brokerage and the reinvestment already deducted in the earlier years
// (`CORR_ANTE`, `APLI_ANTE`), each at most what the sale declared.
#ifndef DODU_GAINS_EARLIER_SALE_H_
#define DODU_GAINS_EARLIER_SALE_H_

#include <optional>

#include "gains/gain.h"

namespace dodu::gains {

struct EarlierWindow {
  bool open = false;          // a sale of an earlier year with brokerage or reinvestment
  bool asks_brokerage = false;     // `VAL_CORR` above 0
  bool asks_reinvestment = false;  // `VAL_PARTE` above 0
  Decimal received_before;    // `VAL_ANTE` - `VAL_DIFE` (0 when the deferral is larger)
};
EarlierWindow EarlierWindowOf(const Gain& g);

// The earlier brokerage `typed`: nullopt when it is at most `VAL_CORR`, else
// the refusal "O valor da corretagem anterior não pode ser maior que o valor
// da corretagem de R$ " + the brokerage.
std::optional<Message> CheckEarlierBrokerage(const Gain& g, const Decimal& typed);
// The earlier reinvestment `typed` against `VAL_PARTE`: "O valor da Aplicação
// anterior não pode ser maior que o valor Aplicado inicialmente R$ " + amount.
std::optional<Message> CheckEarlierReinvestment(const Gain& g, const Decimal& typed);

}  // namespace dodu::gains

#endif  // DODU_GAINS_EARLIER_SALE_H_
