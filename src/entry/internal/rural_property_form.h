// The property form of the digital cash book: in ledger mode 2, editing the
// name of a property of the activity in Brazil (profile 34) opens a window with
// every datum the digital cash book's file needs of the property (table 16):
//
//   number `I2R_00`, name `I2R_01`, participation `I2R_04` (at most 100 %),
//   location `I2R_06`, number `NUM_IMR` and complement `COMP_IMR`, state
//   `UF_IMR` (a state code), municipality `DISTR_IMR` looked up among the
//   state's (its code into `CODM_IMR`), postcode `CEP_IMR`, area `I2R_02`,
//   NIRF `I2R_03` (checked), CAEPF (checked), state registration `INSCR_ES`;
//
// and, only while the participation is below 100 or the exploration condition
// `I2R_05` is not 1, the third participant: participation `PERC_CONTR` (not
// above the owner's), condition `TIPO_CONTR` 1 .. 5, name `NOME_CONTR` and
// CPF/CNPJ `CPFPJ_CONT` (both required, the number checked and punctuated).
#ifndef DODU_ENTRY_INTERNAL_RURAL_PROPERTY_FORM_H_
#define DODU_ENTRY_INTERNAL_RURAL_PROPERTY_FORM_H_

#include <string>

#include "core/decimal.h"
#include "platform/status.h"

namespace dodu::entry {

class RecordBrowser;

// Whether a property with this participation (per cent) and exploration
// condition has a third participant.
bool NeedsThirdParticipant(const core::Decimal& share, int condition);

// The meaning of a third participant's condition 1 .. 5 ("1 = Condomino"),
// UTF-8; "" for another value.
std::string ThirdConditionText(int condition);

// Runs the form over the property under the browser's cursor, or over a new
// one on the append row (appended only when something was typed, and then
// under the cursor). What the fields hold when the form ends (Esc included:
// a field left keeps its value) is written under the record lock. Errors: the
// lock's (nothing written) and the store's.
Status RuralPropertyForm(RecordBrowser& browser);

}  // namespace dodu::entry

#endif  // DODU_ENTRY_INTERNAL_RURAL_PROPERTY_FORM_H_
