// The cash balance of the open declaration (FI10_1 and VE_SALDO): the year's
// receipts against its expenses over the declaration variables and the rows
// of the work copies, with the patrimony variation of the asset and debt rows.
// The whole calculation runs it as its last step (declaration/calc_hooks.h);
// the cash-balance screen shows the figures it answers.
#ifndef DODU_DECLARATION_CASH_BALANCE_H_
#define DODU_DECLARATION_CASH_BALANCE_H_

#include <vector>

#include "core/variables.h"
#include "tax/annual_rows.h"
#include "tax/annual_totals.h"
#include "tax/balance.h"
#include "tax/balance_detail.h"

namespace dodu::declaration {

// What the cash balance computes: the patrimony variation, the balance and
// what the screen's detail windows read.
struct BalanceFigures {
  tax::AssetTotals assets;
  tax::Patrimony patrimony;
  tax::PaymentTotals payments;
  tax::IncomeTotals income;
  std::vector<tax::PaymentLine> payment_lines;
  tax::BalanceInputs inputs;
  tax::CashBalance balance;
};

// FI10_1 and VE_SALDO over the variables and the rows: the patrimony variation
// from the asset and debt rows, the payment totals, the balance written into
// `SALDO`, `INDGAS` and `EMPREST` (and `DESPDECLA`), the figures answered. The
// taxable income `I13_08` must be current.
BalanceFigures ApplyCashBalance(core::Variables& vars, const tax::DeclarationRows& rows);

}  // namespace dodu::declaration

#endif  // DODU_DECLARATION_CASH_BALANCE_H_
