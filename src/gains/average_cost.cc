/*
 * Walks a gain's movement rows once, in entry order, keeping a running quantity, cost and average
 * cost. It stamps those values on every row and totals the sales into the result. The share-kind
 * helpers share one mapping from participation sub-kind to the movement kinds it allows, so a
 * check, a forced value and a help text never disagree.
 */
#include "gains/average_cost.h"

namespace dodu::gains {

using core::Rounding;

AverageCost FCALGAN(std::vector<CostRow>& rows, int tipo_bem) {
  AverageCost out;
  Decimal quantity, cost, average;
  for (CostRow& row : rows) {
    if (row.tipo_oper == kOpeningBalance || row.tipo_oper == kPurchase) {
      quantity += row.mov_acao;
      cost += row.valor_cust;
      // Example: buying 100 for 1,000.00 gives an average of 10; buying 50 more for 800.00 gives
      // 1,800.00 / 150 = 12.
      average = cost.Div(quantity, 8, Rounding::kTruncate).Truncate(6);
    } else if (row.tipo_oper == kSale) {
      if (row.mov_acao > quantity) {
        out.messages.push_back({std::string("Atenção! Venda maior que a quantidade de ") +
                                (tipo_bem == kCurrency ? "Moedas" : "Ações") + " existentes."});
      }
      // Continuing the example: selling 60 is valued at 60 x 12 = 720.00 and leaves 90 held at
      // 1,080.00, so the average stays 12. A sale before any purchase is valued at the zero
      // average.
      const Decimal value = (row.mov_acao * average).Despreza(2);
      out.cost += value;
      out.quantity_sold += row.mov_acao;
      out.average = average;
      out.sale_date = row.data_cust;
      if (row.mov_acao >= quantity) {
        // An exact or oversold sale clears quantity and cost but keeps the average, which the next
        // purchase recomputes from the new totals.
        quantity = cost = Decimal();
      } else {
        quantity -= row.mov_acao;
        cost -= value;
      }
    }
    // Rows of any other TIPO_OPER, such as a parcel's 0, change nothing and just receive the
    // current running values.
    row.saldo_acao = quantity.Truncate(6);
    row.cmed_coef = cost;
    row.cm_ponder = average;
  }
  return out;
}

bool ShareKindFits(int tipopart, int tipo_acao) {
  switch (tipopart) {
    case 1: return tipo_acao == kPreferredShare || tipo_acao == kOrdinaryShare;
    case 2:
    case 3: return tipo_acao == kQuotas;
    case 4: return tipo_acao == kOtherShares;
    // Without a known sub-kind, any kind from 1 to 4 fits.
    default: return tipo_acao >= kPreferredShare && tipo_acao <= kOtherShares;
  }
}

int ForcedShareKind(int tipopart) {
  if (tipopart == 2 || tipopart == 3) return kQuotas;
  if (tipopart == 4) return kOtherShares;
  // Sub-kind 1 and unknown sub-kinds leave the choice open, matching ShareKindFits.
  return 0;
}

std::vector<std::string> ShareKindHelp(int tipopart) {
  switch (tipopart) {
    case 1:
      return {"Digite 1 para Ação Preferencial Nominativa",
              "Digite 2 para Ação Ordinária Nominativa"};
    case 2:
    case 3: return {"Digite 3 para Quotas e Fundos"};
    case 4: return {"Digite 4 para Outros"};
    default:
      return {"Digite 1 para Ação Preferencial Nominativa",
              "Digite 2 para Ação Ordinária Nominativa", "Digite 3 para Quotas e Fundos",
              "Digite 4 para Outros"};
  }
}

}  // namespace dodu::gains
