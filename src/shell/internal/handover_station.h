// The hand-over of the open declaration from a running station: the screen
// side over the library's hand-over (declaration/handover_input.h): the main
// menu's settings (which the final save's hand-over reads through
// declaration::ComputationOptions) and the hooks the selection (options 61-63)
// calls.
#ifndef DODU_SHELL_INTERNAL_HANDOVER_STATION_H_
#define DODU_SHELL_INTERNAL_HANDOVER_STATION_H_

#include <string>
#include <vector>

#include "declaration/handover_input.h"
#include "declaration/session.h"
#include "handover/handover.h"
#include "screen/toolkit.h"
#include "shell/internal/selection.h"
#include "shell/station.h"

namespace dodu::shell {

// The main menu's current hand-over settings (ROTAJAVA, ENV_STAT, OPC_TRAN).
declaration::HandOverMenuSettings HandOverMenuSettingsOf(const MainMenuState& menu);

// declaration::StationHandoverSettings with the main menu's current settings.
handover::HandoverSettings StationHandoverSettings(const Station& st, int option_code);

// Options 61-63: the selection's hand-over hook, run after each load
// (declaration::HandOverOpenDeclaration with the menu's settings of the
// moment); the declaration is left as the selection's load made it (the
// selection closes the work copies).
void UseHandOver(SelectionContext& s, Station& st, declaration::DeclarationSession& session);

// Option 62's marking list (browse profile 51 over the register, registered in
// `profiles`) as the selection's mark_for_handover hook.
void UseHandOverMarking(SelectionContext& s, entry::EntryContext& ec,
                        entry::ProfileRegistry& profiles);

}  // namespace dodu::shell

#endif  // DODU_SHELL_INTERNAL_HANDOVER_STATION_H_
