// Screens 1 and 3 of an open declaration: the income lists from companies and
// received cumulatively (screen 1, options 11 to 14) and the exempt and
// exclusive income (screen 3, options 31 and 32), over the session's work
// copies and variables. Every edit recomputes the income figures with the
// annual calculation's passes 3 and 6 (the tax of the cumulative lines
// written into them).
#ifndef DODU_SHELL_INTERNAL_INCOME_SCREEN_H_
#define DODU_SHELL_INTERNAL_INCOME_SCREEN_H_

#include "entry/entry_context.h"
#include "entry/profile.h"
#include "shell/internal/declaration_screen.h"

namespace dodu::shell {

// Registers screens 1 and 3 with `screens` and profiles 1, 2 and 20 with
// `profiles`. The references must outlive both registries (StationServices
// holds them all).
void RegisterIncomeScreens(ScreenRegistry& screens, entry::ProfileRegistry& profiles,
                           entry::EntryContext& entry);

}  // namespace dodu::shell

#endif  // DODU_SHELL_INTERNAL_INCOME_SCREEN_H_
