// The verdict at the foot of the cash-flow page: whether the reserve is below
// the alert percentage, the cash problem of a deficit, a reserve that is high
// with what to enter about it, and the warning on medical expenses.
#ifndef DODU_PRINT_INTERNAL_FOLHA_PAGE5_VERDICT_H_
#define DODU_PRINT_INTERNAL_FOLHA_PAGE5_VERDICT_H_

#include <string>
#include <vector>

#include "core/decimal.h"

namespace dodu::print::folha {

struct VerdictInputs {
  core::Decimal saldo;     // SALDO
  core::Decimal percent;   // the reserve as a percentage of the receipts (INDGAS)
  core::Decimal alert;     // INDALERTA
  core::Decimal receipts;  // RECEITA
  core::Decimal medical;   // I13_14
  core::Decimal upkeep;    // DESPNAO, the cost of keeping the assets
  core::Decimal personal;  // OUTRDES, personal spending
  bool upkeep_assets = false;  // the declaration has assets with codes 1..28
};

// The lines, in order (cp850, ASCII here):
// - alert above the percentage: with a positive balance "Atencao. O valor esta
//   inferior aos " + alert + "% ,estabelecido."; with a deficit (or nothing
//   left) the two cash-problem lines;
// - percentage above twice the alert: "O valor da reserva de " + percentage +
//   "% da receita esta alto." and one recommendation (a reserve is never both
//   below the alert and high);
// - medical expenses above a quarter of the receipts: the receipts warning.
std::vector<std::string> Verdict(const VerdictInputs& v);

}  // namespace dodu::print::folha

#endif  // DODU_PRINT_INTERNAL_FOLHA_PAGE5_VERDICT_H_
