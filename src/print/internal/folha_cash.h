// The cash balance of a declaration as pages 4 and 5 of the printout show it:
// the tax library's balance (VE_SALDO) over the declaration's stored figures,
// the patrimony variation of its assets and debts and the totals of its
// payments, with the payment groups the cash-flow page lists.
#ifndef DODU_PRINT_INTERNAL_FOLHA_CASH_H_
#define DODU_PRINT_INTERNAL_FOLHA_CASH_H_

#include "core/decimal.h"
#include "print/declaration_data.h"
#include "tax/annual_totals.h"
#include "tax/balance.h"

namespace dodu::print::folha {

struct CashFigures {
  tax::Patrimony patrimony;
  tax::PaymentTotals payments;
  tax::BalanceInputs in;
  tax::CashBalance balance;  // RECEITA, DESPESA, SALDO, INDGAS
  // Payments by group (I6_4 of their codes).
  core::Decimal donations;    // 80, 81
  core::Decimal parties;      // 98
  core::Decimal lawyers;      // 51..69
  core::Decimal rents;        // 70, 76
  core::Decimal others;       // 99
  core::Decimal adjustments;  // 90
  bool upkeep_assets = false; // an asset with a code 1..28
};

// A figure the declaration lacks counts as zero.
CashFigures CashFiguresOf(const DeclarationData& d);

}  // namespace dodu::print::folha

#endif  // DODU_PRINT_INTERNAL_FOLHA_CASH_H_
