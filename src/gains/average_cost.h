// The cost of shares or currency sold, from the gain's movement rows (FCALGAN):
// the running quantity, running cost and average cost of each row.
#ifndef DODU_GAINS_AVERAGE_COST_H_
#define DODU_GAINS_AVERAGE_COST_H_

#include <vector>

#include "gains/gain.h"

namespace dodu::gains {

struct AverageCost {
  Decimal cost;           // the cost of everything sold
  Decimal quantity_sold;  // MOV_ACAO of the gain
  Decimal average;        // CM_PONDER of the gain: the average at the last sale
  Date sale_date;         // the date of the last sale row (blank without one)
  Messages messages;
};

// FCALGAN over `rows` (entry order), which receive their running columns
// (`SALDO_ACAO`, `CMED_COEF`, `CM_PONDER`). An opening balance or purchase adds
// its quantity and value; the average is running cost / running quantity
// truncated to 6 decimals. Each sale is valued at its quantity x the average at
// that row, truncated to cents, and lowers the running quantity and cost, so a
// purchase between two sales changes the average only of the sales after it.
// A sale above the quantity held warns "Atenção! Venda maior que a quantidade
// de Ações existentes." ("Moedas" for currency), is valued at the current
// average and leaves nothing held.
AverageCost FCALGAN(std::vector<CostRow>& rows, int tipo_bem);

}  // namespace dodu::gains

#endif  // DODU_GAINS_AVERAGE_COST_H_
