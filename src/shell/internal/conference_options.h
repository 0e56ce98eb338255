// The declaration check on the screen: option 13 of the main menu (the check
// of the taxpayer chosen, then the list of his warnings), code 62 of the
// declaration menu and the balance screen (the check of the open declaration
// into its work copy). The check itself is declaration/conference.h.
#ifndef DODU_SHELL_INTERNAL_CONFERENCE_OPTIONS_H_
#define DODU_SHELL_INTERNAL_CONFERENCE_OPTIONS_H_

#include "declaration/conference.h"
#include "platform/status.h"

namespace dodu::declaration {
class DeclarationHooks;
class DeclarationSession;
}  // namespace dodu::declaration

namespace dodu::shell {

struct Station;
struct SelectionContext;

// The check of the open declaration with its status line and result box; a
// failure is shown in an error box and answered.
Status CheckOnScreen(Station& st, declaration::DeclarationSession& session,
                     declaration::DeclarationHooks& hooks, declaration::ConferenceMode mode);

// Option 13: SelectionHooks::conference runs the check of the declaration the
// selection loaded, writing into table 11, and shows the taxpayer's warnings.
void UseConference(SelectionContext& s, Station& st, declaration::DeclarationSession& session,
                   declaration::DeclarationHooks& hooks);

}  // namespace dodu::shell

#endif  // DODU_SHELL_INTERNAL_CONFERENCE_OPTIONS_H_
