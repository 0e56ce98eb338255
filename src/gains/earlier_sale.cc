/*
 * For a gain marked as an earlier-year sale, works out which earlier deductions to ask for and the
 * amount received before this year. It also refuses an earlier brokerage or reinvestment typed
 * above what the gain declares; an amount equal to it is accepted.
 */
#include "gains/earlier_sale.h"

#include "core/picture.h"

namespace dodu::gains {
namespace {

// "1.234,56", no blanks around.
std::string AmountText(const Decimal& d) {
  // The @E picture gives the Brazilian separators; the leading blanks of the fixed width are then
  // cut.
  std::string s = core::Transform(d, "@E 999,999,999.99");
  const size_t b = s.find_first_not_of(' ');
  return b == std::string::npos ? "0,00" : s.substr(b);
}

}  // namespace

EarlierWindow EarlierWindowOf(const Gain& g) {
  EarlierWindow w;
  if (!g.IsEarlierSale()) return w;
  w.asks_brokerage = g.val_corr > Decimal();
  w.asks_reinvestment = g.val_parte > Decimal();
  w.open = w.asks_brokerage || w.asks_reinvestment;
  const Decimal before = g.val_ante - g.val_dife;
  // Example: VAL_ANTE 10,000.00 and VAL_DIFE 12,000.00 give -2,000.00, which is shown as 0.
  w.received_before = before.IsNegative() ? Decimal() : before;
  return w;
}

std::optional<Message> CheckEarlierBrokerage(const Gain& g, const Decimal& typed) {
  if (typed <= g.val_corr) return std::nullopt;
  return Message{"O valor da corretagem anterior não pode ser maior que o valor da corretagem de R$ " +
                 AmountText(g.val_corr)};
}

std::optional<Message> CheckEarlierReinvestment(const Gain& g, const Decimal& typed) {
  if (typed <= g.val_parte) return std::nullopt;
  return Message{"O valor da Aplicação anterior não pode ser maior que o valor Aplicado "
                 "inicialmente R$ " +
                 AmountText(g.val_parte)};
}

}  // namespace dodu::gains
