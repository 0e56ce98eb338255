// Screen 2 of a declaration: the carnê-leão month table of the titular
// (option 21) or of one dependant chosen from a list box (option 22).
//
// The window shows the title, whose table it is, the fill modes and the one in
// use, the grid of the thirteen rows (browse profile 16 over the month grid,
// the month column frozen, End going no further than the fifth column) and the
// footer: the social security, alimony and dependants' totals, the type totals,
// the type letter, the payment date of the correction and the newest SELIC
// month. Keys besides the grid's:
//   Alt A               the next fill mode, with its explanation box (mode 4
//                       recomputes first);
//   Alt 1 .. Alt 4,     that mode at once, without the box;
//   a click on the digit of "(1)".."(4)"
//   Alt N, a click on   carry the paid tax or the larger of paid and due (SO_REC)
//   the paid or due heading
//   Enter or a typed    modes 1 and 3: the detail lines of the column (profiles
//   key on a column       17, 18, 24), then the recomputation; modes 2 and 4: the
//                         cell is typed (months only, columns of kinds 1..5), the
//                         deduction column through CONF_CARNE
//   Alt T, Alt X, Alt Z the declaration window's moves
// After the grid, the titular's type letter is asked in modes 2 and 4
// (CHECK_LETRA kind 1); then the grid is stored and recomputed.
// Texts drawn are code page 850.
#ifndef DODU_SHELL_INTERNAL_LEAO_SCREEN_H_
#define DODU_SHELL_INTERNAL_LEAO_SCREEN_H_

#include "entry/entry_context.h"
#include "entry/profile.h"
#include "screen/keys.h"
#include "shell/internal/declaration_screen.h"

namespace dodu::shell {

inline constexpr int kScreenCarneLeao = 2;
inline constexpr int kCodeLeaoTitular = 21;
inline constexpr int kCodeLeaoDependants = 22;

// Runs screen 2 for the option in `c.state.pos.code` (22: a dependant, anything
// else the titular) and returns the key that ended it (Esc also when the
// dependants' list was left without a choice or there are no dependants).
// `profiles` must hold 17, 18 and 24 (RegisterCarneLeaoProfiles).
screen::Key RunCarneLeaoScreen(ScreenContext& c, const entry::ProfileRegistry& profiles,
                               entry::EntryContext& entry);

// The detail lists 17, 18 and 24 with the type-letter check and the base
// year's dollar rates.
void RegisterCarneLeaoProfiles(entry::ProfileRegistry& profiles);

// Registers screen 2 (and the detail lists into `profiles`); the references
// are kept and must outlive the registry.
void RegisterCarneLeaoScreen(ScreenRegistry& screens, entry::ProfileRegistry& profiles,
                             entry::EntryContext& entry);

}  // namespace dodu::shell

#endif  // DODU_SHELL_INTERNAL_LEAO_SCREEN_H_
