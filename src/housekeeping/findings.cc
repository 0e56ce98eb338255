/*
 * Maps each stage to its 20-character status-line name, padded with blanks; a value outside the
 * enumeration falls through the switch and gets an empty name.
 */
#include "housekeeping/findings.h"

namespace dodu::housekeeping {

std::string_view StageName(Stage stage) {
  switch (stage) {
    case Stage::kCalculation:
      return "Cálculos da Pag. 4  ";
    case Stage::kIncome:
      return "Rendimentos         ";
    case Stage::kPeople:
      return "Dependentes         ";
    case Stage::kPayments:
      return "Doações e Pagamentos";
    case Stage::kGains:
      return "Ganho de Capital    ";
    case Stage::kRegister:
      return "Dados Cadastrais    ";
  }
  return "";
}

}  // namespace dodu::housekeeping
