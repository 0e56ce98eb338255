// The cost of shares or currency sold, from the gain's movement rows (FCALGAN):
// the running quantity, running cost and average cost of each row.
#ifndef DODU_GAINS_AVERAGE_COST_H_
#define DODU_GAINS_AVERAGE_COST_H_

#include <string>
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

// The kind of the shares of a movement row (`TIPO_ACAO`), which the statement
// of the sale carries as its kind of acquisition.
enum ShareKind : int {
  kPreferredShare = 1,  // "Acao P.Nominativa"
  kOrdinaryShare = 2,   // "Acao O.Nominativa"
  kQuotas = 3,          // quotas and funds
  kOtherShares = 4,
};

// Whether a movement of kind `tipo_acao` belongs to a participation of sub-kind
// `tipopart` (the gain's `TIPOPART`): shares (1) take 1 or 2, quotas and funds
// (2, 3) take 3, others (4) take 4. A participation without a sub-kind takes
// any of the four.
bool ShareKindFits(int tipopart, int tipo_acao);

// The only kind a sub-kind allows (3 for quotas and funds, 4 for others), 0
// when the operator chooses (shares, or no sub-kind yet).
int ForcedShareKind(int tipopart);

// What the kinds of `tipopart` mean, shown when another is typed (UTF-8).
std::vector<std::string> ShareKindHelp(int tipopart);

}  // namespace dodu::gains

#endif  // DODU_GAINS_AVERAGE_COST_H_
