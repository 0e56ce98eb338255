// The asset pass: the completeness mark of every asset item (JA_FEZ), the
// items abroad, and, when it runs as part of the declaration check, the
// findings on the assets.
//
// The mark by the asset's code:
//   1-19 (property)       "S" with the address and the data its kind needs
//                         (abroad: registry book and acquisition date; 17 the
//                         address alone; 14 the NIRF and acquisition date; 16
//                         the acquisition date; others the acquisition date and
//                         the municipal registration), else "P";
//   21, 22, 23            "S" with the vehicle's, aircraft's or boat's
//                         registration, else "N";
//   24-29, 46-49, 62-68, 80-94, 99   "S";
//   31, 32, 39, 45, 51-54, 59, 69-79, 95-97   "S" abroad or with CPF_CNPJ,
//                         else "N"; "N" when a dependant's CPF is missing;
//                         the marks-only pass leaves the items abroad alone;
//   41, 61 (accounts)     "S" with branch, account, check digits, CNPJ and
//                         bank number, else "P"; "P" when a dependant's CPF is
//                         missing;
//   any other code        left as it is.
// A line without an item number (I7_1 0) goes on with the item above it and
// is not marked.
#ifndef DODU_HOUSEKEEPING_ASSET_PASS_H_
#define DODU_HOUSEKEEPING_ASSET_PASS_H_

#include <optional>
#include <string>
#include <vector>

#include "core/decimal.h"
#include "housekeeping/findings.h"

namespace dodu::core {
class Variables;
}  // namespace dodu::core

namespace dodu::housekeeping {

enum class AssetPassMode {
  kCheck,      // marks and findings (the declaration check)
  kMarksOnly,  // marks alone (after an import)
};

struct AssetPassInput {
  const InputRows& assets;  // table 04, in line order
  const InputRows& people;  // table 03
  bool final_estate = false;
};

struct AssetPass {
  Findings findings;              // kCheck only
  std::vector<AssetMark> marks;   // the items whose JA_FEZ or I7_7 changed
  int property_items = 0;         // items with codes 1 to 28
  core::Decimal abroad_total;     // current values (R$) of the lines abroad
};

AssetPass RunAssetPass(const AssetPassInput& in, AssetPassMode mode);

// Whether an item of `code` needs complementary details (so a blank mark is
// pending): property, vehicles, accounts, and the group identified by CPF or
// CNPJ when in Brazil.
bool NeedsDetails(int code, bool abroad);

// An asset item whose details are pending by its mark: "N", "P", or blank
// where its code needs details. A line without an item number is not an item.
bool AssetPending(const core::Variables& asset);

// The test for a dependant's CPF missing on an asset: with dependants in the
// declaration and no CPFDEP on the item, the first of FILHO, FILHA, ESPOSA,
// MARIDO, CONJUGE, DEPENDENTE (the middle three only when the spouse is a
// dependant) found in the upper-cased description gives the finding's text
// ("Falta colocar o cpf do FILHO no Item 3"); nullopt when nothing is missing.
std::optional<std::string> MissingDependantCpf(const core::Variables& asset,
                                               const InputRows& people, int item);

}  // namespace dodu::housekeeping

#endif  // DODU_HOUSEKEEPING_ASSET_PASS_H_
