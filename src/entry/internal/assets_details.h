// The complementary details of an asset (VEJA_IMOV): the window that asks
// them by the kind of the asset, and the rule that marks how complete they
// are (`JA_FEZ`: "S" complete, "P" partial, "N" none, blank not needed).
//
// The kind comes from the asset code: codes 1 to 19 are properties; for the
// others the asset-code table (46) gives `TIPO`: 0 none, 2 vehicle, 3
// aircraft, 4 boat, 5 bank account, 6 company, 7 person or company.
#ifndef DODU_ENTRY_INTERNAL_ASSETS_DETAILS_H_
#define DODU_ENTRY_INTERNAL_ASSETS_DETAILS_H_

#include <functional>
#include <string>
#include <vector>

#include "entry/entry_context.h"
#include "platform/status.h"
#include "screen/form_variables.h"
#include "store/dbf_record.h"
#include "store/workarea.h"

namespace dodu::entry {

enum class AssetKind { kNone = 0, kProperty = 1, kVehicle = 2, kAircraft = 3, kBoat = 4,
                       kBankAccount = 5, kCompany = 6, kPersonOrCompany = 7 };

// Codes 1..19 are properties whatever the table says; otherwise the table's
// TIPO (an unknown kind is kNone).
AssetKind KindOfAsset(int code, int tipo);
inline bool IsPropertyCode(int code) { return code >= 1 && code <= 19; }

// The mark the details earn and, when a required datum is missing, the
// message that says so (code page 850; empty when none).
struct DetailsMark {
  std::string mark;
  std::vector<std::string> message;
};

// JA_FEZ of `asset` (a record of table 04, or of the heirs' shares, which
// carry the same detail fields) of kind `kind` with code `code`:
// - property: "S" when complete, else "P". Complete is the address (street,
//   number, district, municipality, area and unit) plus, abroad, the registry
//   book and the acquisition date; in Brazil code 17 the address alone, 14
//   the address, NIRF and acquisition date, 16 the address and acquisition
//   date, the others the address, acquisition date and IPTU registration (the
//   registry office is not part of it);
// - no details: "S";
// - vehicle (Renavam in Brazil, registration abroad), aircraft, boat: "S"
//   with the registration, "N" without;
// - bank account: agency and account, in Brazil also the bank's number:
//   "S", else "P" with "Preencha corretamente as Informações Bancarias";
// - company: in Brazil the CNPJ ("Preencher o CNPJ é obrigatório!"), abroad
//   the name; person or company: the CPF or CNPJ ("Preencher o CPF ou CNPJ é
//   obrigatório!"); "S", else "N".
DetailsMark MarkOfDetails(AssetKind kind, int code, const store::Record& asset);

// The next free property numbers (`I7_6`) for the assets of `area` that have
// none: largest + 1, + 2, ... in record order. Written under the record lock.
Status NumberProperties(EntryContext& ec, store::WorkArea& area);

// The window of the details for record `n` of the assets area, by kind, and
// the mark written afterwards. Esc leaves the last pass's changes out. For a
// bank or company, a (CNPJ, name) pair not yet in the auxiliary banks list
// (table 77) is added to it. `has_dependants` asks " CPF do Dependente".
// Errors: the lock's (nothing written) and the store's.
struct DetailsRequest {
  store::RecNo asset;
  AssetKind kind = AssetKind::kNone;
  int code = 0;
  bool has_dependants = false;
  std::vector<std::string> dependant_cpfs;  // 11 digits each
  // The postcode lookup of a property in Brazil, after a postcode is typed:
  // fills the address fields of the window's variables (CEPIMO, ENDEIMO,
  // BAIRIMO, UFIMO, MUNICIMO) and answers whether it put any, which the
  // window then redraws. Unset: nothing is looked up.
  std::function<bool(screen::VariableStore&)> postcode;
};
Status VEJA_IMOV(EntryContext& ec, store::WorkArea& assets, const DetailsRequest& request);

}  // namespace dodu::entry

#endif  // DODU_ENTRY_INTERNAL_ASSETS_DETAILS_H_
