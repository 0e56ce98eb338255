// Screen 4 of an open declaration: the dependants (declaration option 41),
// the alimony recipients (42), the payments and donations (43), the heirs of
// an estate (45), and the direct donations in the declaration to the
// children's fund (44) and the elderly fund (46). The lists are the browse
// profiles of entry/people_profiles.h; this screen fills their context from
// the declaration, rebuilds the totals around them and shows the donation
// window.
#ifndef DODU_SHELL_INTERNAL_PEOPLE_SCREEN_H_
#define DODU_SHELL_INTERNAL_PEOPLE_SCREEN_H_

#include <optional>
#include <string>
#include <string_view>

#include "core/decimal.h"
#include "entry/entry_context.h"
#include "entry/profile.h"
#include "shell/internal/declaration_screen.h"
#include "tax/people_rules.h"

namespace dodu::shell {

// Registers profiles 3, 4, 30 and 60 and screen 4. `entry` and `profiles`
// must outlive the screen registry.
void RegisterPeopleScreens(ScreenRegistry& screens, entry::ProfileRegistry& profiles,
                           entry::EntryContext& entry);

// The fund a direct donation goes to, from the funds table (75: ECACIDAD or
// IDOCIDAD as the declaration option says). A row is NOME (the state's two
// letters followed by the city, upper case), CIDADE (blank on the state's own
// fund) and CNPJ. nullopt when the state (or the city, by prefix) has no fund.
struct FundRow {
  std::string city, cnpj;
};
std::optional<FundRow> FindStateFund(store::WorkArea& funds, std::string_view state);
std::optional<FundRow> FindCityFund(store::WorkArea& funds, std::string_view state,
                                    std::string_view city);

// The last month with payments of a final declaration: the month of
// DATADECIS when the partition is judicial (DECJUDI "S"), else of DATALAVRA;
// 12 when that date is blank or the declaration is not final.
int LastPaymentMonth(const core::Variables& vars);

}  // namespace dodu::shell

#endif  // DODU_SHELL_INTERNAL_PEOPLE_SCREEN_H_
