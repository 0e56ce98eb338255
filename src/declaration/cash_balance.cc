/*
 * Computes the cash balance from the declaration rows, writes its results into the variables and
 * answers each intermediate figure. The asset totals give the patrimony variation, which feeds the
 * balance inputs together with the payment totals.
 */
#include "declaration/cash_balance.h"

#include "core/decimal.h"

namespace dodu::declaration {
namespace {

// A missing variable reads as a default Decimal instead of failing.
core::Decimal NumberVarOr0(const core::Variables& vars, const char* name) {
  return vars.Has(name) ? vars.Number(name) : core::Decimal();
}

}  // namespace

BalanceFigures ApplyCashBalance(core::Variables& vars, const tax::DeclarationRows& rows) {
  BalanceFigures f;
  f.assets = tax::AssetTotalsOf(rows.assets, rows.debts);
  f.patrimony = tax::Fi10_1(f.assets);
  f.payments = tax::PaymentTotalsOf(rows.payments, rows.people);
  f.income = tax::IncomeTotalsOf(rows.income);
  for (const core::Variables* p : rows.payments) {
    f.payment_lines.push_back(
        {static_cast<int>(NumberVarOr0(*p, "I6_3").ToScaled(0)), NumberVarOr0(*p, "I6_4")});
  }
  f.inputs = tax::BalanceInputsOf(vars, f.patrimony, f.payments);
  f.balance = tax::VeSaldo(f.inputs);
  tax::ApplyBalance(vars, f.balance, f.patrimony);
  if (vars.Has("DESPDECLA")) vars.SetNumber("DESPDECLA", f.payments.declared);
  return f;
}

}  // namespace dodu::declaration
