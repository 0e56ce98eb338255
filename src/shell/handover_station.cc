#include "shell/internal/handover_station.h"

#include <memory>

#include "handover/seal.h"
#include "platform/paths.h"
#include "services/reference_tables.h"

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
  // One automatic-debit answer for the whole run of the option, and one Java
  // machine for the seals of a walk of 62 or 63 when our launcher is installed
  // beside the program (else, and for 61 alone, one Java per seal).
  struct Run {
    handover::WriteOptions options;
    std::unique_ptr<handover::SealMachine> machine;
  };
  auto run = std::make_shared<Run>();
  s.hooks.handover = [&st, &session, run]() {
    if (!session.is_open()) return;
    (void)declaration::HandOverOpenDeclaration(st, session, HandOverMenuSettingsOf(st.menu),
                                               session.menu_option(), run->options);
  };
  s.hooks.handover_walk = [&st, run](bool walking) {
    run->options.seal_machine = nullptr;
    run->machine.reset();  // the launcher ends with the walk
    if (!walking) return;
    run->machine = std::make_unique<handover::SealMachine>(
        st.env, platform::JoinPath(services::RunningProgramFolder(), handover::kSealLauncherJar));
    run->options.seal_machine = run->machine.get();
  };
}

}  // namespace dodu::shell
