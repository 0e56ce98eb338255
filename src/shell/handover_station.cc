#include "shell/handover_station.h"

#include <memory>

namespace dodu::shell {

// ---- the station's settings and hooks -------------------------------------------

declaration::HandOverMenuSettings HandOverMenuSettingsOf(const MainMenuState& menu) {
  declaration::HandOverMenuSettings m;
  m.locirpf = menu.locirpf;
  m.env_stat = menu.env_stat;
  m.opc_tran = menu.opc_tran;
  return m;
}

handover::HandoverSettings StationHandoverSettings(const Station& st, int option_code) {
  return declaration::StationHandoverSettings(st, HandOverMenuSettingsOf(st.menu), option_code);
}

void UseHandOver(SelectionContext& s, Station& st, declaration::DeclarationSession& session) {
  // One automatic-debit answer for the whole run of the option.
  auto state = std::make_shared<handover::WriteOptions>();
  s.hooks.handover = [&st, &session, state]() {
    if (!session.is_open()) return;
    (void)declaration::HandOverOpenDeclaration(st, session, HandOverMenuSettingsOf(st.menu),
                                               session.menu_option(), *state);
  };
}

}  // namespace dodu::shell
