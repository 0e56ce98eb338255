// Screen 1 (RENDPJ): the four income lists in turn inside one frame, with the
// totals block of titular and dependants under them (JANPJUR), and screen 3:
// the exempt income form with its capital-gains window (option 31) and the
// display of the income taxed exclusively (option 32).
//
//   option  list                                              profile
//   11      titular's income from companies (kind "J")        1
//   12      titular's income received cumulatively ("A")      20, option 0
//   13      dependants' income from companies ("D")           2
//   14      dependants' income received cumulatively          20, option 1
//
// Tab goes to the next list, Shift Tab to the previous; past the last (or
// before the first) list, and with Esc or a screen key, the screen ends with
// that key. Options 13 and 14 are skipped when the declaration has no
// dependants.
#ifndef DODU_ENTRY_INCOME_SCREEN_H_
#define DODU_ENTRY_INCOME_SCREEN_H_

#include <string>
#include <vector>

#include "core/variables.h"
#include "entry/entry_context.h"
#include "entry/income_profiles.h"
#include "entry/profile.h"
#include "platform/status.h"
#include "screen/keys.h"
#include "screen/toolkit.h"
#include "tax/income_block.h"

namespace dodu::entry {

inline constexpr int kFirstIncomeOption = 11;
inline constexpr int kLastIncomeOption = 14;
inline constexpr int kExemptOption = 31;
inline constexpr int kExclusiveOption = 32;

// The frame title of a list option (code page 850).
std::string IncomeListTitle(int option);
// Whether the declaration has dependants (people of code below 98).
bool HasDependants(EntryContext& ec);

// The totals block from the income work copy and `vars`; zeros when the
// work copy is not open.
tax::IncomeBlock IncomeBlockFor(EntryContext& ec, const core::Variables& vars);
// Draws the block on rows `top` .. `top` + 6.
void DrawIncomeBlock(screen::Toolkit& tk, const tax::IncomeBlock& block, int top);

// RENDPJ from list `option` (11..14). `env.vars` must be set. Answers the key
// the screen ended with. Errors of the browser pass through.
Result<screen::Key> RENDPJ(EntryContext& ec, const ProfileRegistry& registry, IncomeEnv& env,
                           int option = kFirstIncomeOption);

// Screen 3, option 31: the exempt lines; the typed ones (03, 05..08 through
// the capital-gains window, 23, 24, 25) are edited, the others shown. Every
// typed value recomputes the total I13_44. Answers the key that ended it;
// left past its last field, the open declaration moves on (MoveOn) and the
// answer is no key.
Result<screen::Key> ExemptScreen(EntryContext& ec, IncomeEnv& env);
// Screen 3, option 32: the exclusive lines, shown only: Tab, Shift Tab, PgUp,
// PgDn, Esc, the function keys, Alt F1..F12, Alt X, Alt Z and Alt T end it (the
// screen loop moves by them), Alt W saves (the declaration's commands), any
// other key is ignored.
Result<screen::Key> ExclusiveScreen(EntryContext& ec, IncomeEnv& env);

}  // namespace dodu::entry

#endif  // DODU_ENTRY_INCOME_SCREEN_H_
