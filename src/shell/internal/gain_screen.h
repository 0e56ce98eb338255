// Screen 8 of an open declaration: the capital gains of one kind of asset
// (`DeclarationState::tipo_bem`: 1 real estate, 2 movable assets in Brazil or
// abroad by `bembrasil`, 3 participations, 5 foreign currency), for the
// holder or, with `dependants_gain`, for the dependants.
//
// The screen is the list of that kind's gains (the lookup list of the
// `TIPO_BEM` field, filtered on the seller): Enter opens the gain under the
// cursor in the gain screen GANHO3 (a new gain on an empty list), Ctrl V
// starts a new gain, Ctrl G deletes the gain under the cursor with its cost
// rows (DEL_GP, after its question). Esc on the list leaves the screen.
//
// GANHO3 edits a memory copy of the gain's record through a form of the
// kind's fields; each pass (the form left past its last field, or PgDn)
// writes the copy back, opens the cost-row editor (profile 10) for a cost of
// several parcels or the movements of shares and currency, the monthly grid
// of an instalment sale, computes the gain (declaration/gain_edit.h), writes
// the record again and shows the results. Esc (or a screen key) leaves the
// gain with what was typed in the fields already left; a gain without a
// buyer asks whether to drop it; the declaration's gain totals follow.
#ifndef DODU_SHELL_INTERNAL_GAIN_SCREEN_H_
#define DODU_SHELL_INTERNAL_GAIN_SCREEN_H_

#include "entry/entry_context.h"
#include "entry/profile.h"
#include "shell/internal/declaration_screen.h"

namespace dodu::shell {

// Registers profile 10 in `profiles` and screen 8 in `screens`. The
// references must outlive the screens.
void RegisterGainScreens(ScreenRegistry& screens, entry::ProfileRegistry& profiles,
                         entry::EntryContext& entry);

}  // namespace dodu::shell

#endif  // DODU_SHELL_INTERNAL_GAIN_SCREEN_H_
