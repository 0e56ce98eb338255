// Screens 5, 22 and 23 of an open declaration: the assets and debts.
//
// Screen 5 (option 51) shows the assets list (profile 5) above and the debts
// list (profile 6) below, each with its totals: assets "Declarado em" + the
// year before the base year (the originally declared sum), " Totais " A and
// B; debts the originally declared sum, C and D, " Pagos " F and
// "E=(C-D) DIFER.(F-E)". Outside a rectifying declaration an originally
// declared sum that differs from column A (or C) is drawn in the attention
// colour. The debts are drawn first without focus, then the assets get it;
// Tab goes from the assets to the debts, Shift Tab back; any other leaving
// key leaves the screen. Alt Z and Alt X switch to screen 22 (full-screen
// assets 54 or debts 55, profiles 8 and 9) or 23 (assets only 52 or debts
// only 53, profiles 22 and 23), on the list being edited. After every list
// the totals (I13_39 .. I13_42, I13_51) are written to the declaration.
//
// Screen 5 reached for the spouse, estate or departure data (codes 56, 57,
// 58) runs the routine that was registered for screen 5 before these.
#ifndef DODU_SHELL_INTERNAL_ASSETS_SCREEN_H_
#define DODU_SHELL_INTERNAL_ASSETS_SCREEN_H_

#include "entry/entry_context.h"
#include "entry/profile.h"
#include "shell/internal/declaration_screen.h"
#include "tax/asset_totals.h"

namespace dodu::core {
class Variables;
}
namespace dodu::store {
class WorkAreas;
}

namespace dodu::shell {

// Registers the assets profiles (entry/assets_profiles.h) in `profiles` and
// screens 5, 22 and 23 in `screens`. All three references must outlive the
// screens.
void RegisterAssetsScreens(ScreenRegistry& screens, entry::ProfileRegistry& profiles,
                           entry::EntryContext& entry);

// The totals of the assets (area 24) and debts (area 25) work copies; an
// area that is not open counts as empty. The store's read errors.
Result<tax::AssetScreenTotals> ReadAssetTotals(store::WorkAreas& areas);

// The totals into the declaration's calculation lines I13_39 .. I13_42 and
// I13_51 (those the variables have).
void StoreAssetTotals(const tax::AssetScreenTotals& totals, core::Variables& vars);

}  // namespace dodu::shell

#endif  // DODU_SHELL_INTERNAL_ASSETS_SCREEN_H_
