// The browse profiles of the assets and debts screens: 5 and 6 (the split
// list of screen 5), 8 and 9 (full screen), 22 and 23 (the zoom screens), 21
// (heirs' shares of an asset), 27 (instalments of a property), 31 (the
// auxiliary descriptions list, table 52) and 13 (losses), with their column
// rules, delete cascades and keys:
//
// - "Cod"/"Cod."/"Cd": looked up in the asset-code (46) or debt-code (48)
//   table, the description on the status line, the list when not found; on
//   an asset, entering the column first asks the complementary details
//   (VEJA_IMOV) and, in an estate declaration, the heirs' shares (ANEXHER);
// - "OK": blank, S, P or N; "Ext.": blank or S; "País": the countries table;
// - value columns: the totals are refreshed (AssetsHooks::totals_changed);
// - Del on an asset removes what it owns (assets_cascade.h) after one
//   question; every delete renumbers the lines 10, 20, 30 ...;
// - Ctrl Enter sends (description, code) to table 52; Alt F5 picks from it
//   and appends the row after the current line; Alt F6 the losses; Alt P the
//   instalments of a property; Alt Q its address; Alt U on a value column the
//   monthly window, whose total goes into the cell.
//
// The full-screen views (8, 9, 22, 23) leave a field only with Enter or a
// movement key.
#ifndef DODU_ENTRY_ASSETS_PROFILES_H_
#define DODU_ENTRY_ASSETS_PROFILES_H_

#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "core/date.h"
#include "core/decimal.h"
#include "entry/entry_context.h"
#include "entry/profile.h"
#include "platform/status.h"
#include "screen/form_variables.h"
#include "store/dbf_record.h"

namespace dodu::entry {

// What the profiles need to know of the open declaration.
struct AssetsDeclaration {
  bool final_declaration = false;  // DECFINAL "S": estate
  bool exit_declaration = false;   // DECSAIDA "S"
  bool rectifying = false;         // RETIFICA "S"
  // The acquisition date of the heirs' shares: DATADECIS when the partition
  // is judicial (DECJUDI "S"), else DATALAVRA.
  core::Date partition_date;
};

// The rest of the program as the profiles reach it. Every member may be
// left unset: an ordinary declaration, nothing refreshed, no losses check,
// dollar rates of zero.
struct AssetsHooks {
  std::function<AssetsDeclaration()> declaration;
  std::function<void()> totals_changed;  // after a value, a delete, a new row
  std::function<void()> losses_changed;  // after the losses list (Alt F6)
  std::function<bool(EntryContext&)> losses_check;  // before the losses list
  std::function<std::array<core::Decimal, 12>()> dollar_rates;  // TAB_DOLAR
  // The postcode lookup of a property's details (DetailsRequest::postcode).
  std::function<bool(screen::VariableStore&)> postcode;
};

// Profiles 5, 6, 8, 9, 13, 21, 22, 23, 27 and 31.
void RegisterAssetsProfiles(ProfileRegistry& registry,
                            std::shared_ptr<AssetsHooks> hooks = nullptr);

// The row of reference table `table` (46 asset codes, 48 debt codes, 60
// countries) whose `field` holds `code`; nullopt when there is none or the
// table is not installed. The table is opened for the search when it is not
// open, and closed again.
Result<std::optional<store::Record>> FindReferenceRow(EntryContext& ec, int table,
                                                      std::string_view field,
                                                      std::string_view code);

}  // namespace dodu::entry

#endif  // DODU_ENTRY_ASSETS_PROFILES_H_
