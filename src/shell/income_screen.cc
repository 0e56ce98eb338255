/*
 * Registers the income entry screens 1 and 3, backed by the income profiles, around one shared
 * IncomeScreens. Each time a screen is opened, Bind points the shared environment at the open
 * declaration's variables and records its CPF. Screen 1 then runs RENDPJ with the position's
 * option; screen 3 runs either the exclusive or the exempt screen. Errors become a message box and
 * an Esc key.
 */
#include "shell/internal/income_screen.h"

#include <memory>

#include "declaration/session.h"
#include "entry/income_profiles.h"
#include "entry/income_screen.h"
#include "entry/lookup_fields.h"
#include "screen/message_box.h"
#include "shell/station.h"

namespace dodu::shell {
namespace {

// What the screens share: the profiles' environment and the lookups of their
// fields, both bound to the declaration being shown.
struct IncomeScreens {
  // `env.lookups` points into this same object, so it must stay at one address; the struct is held
  // through a shared_ptr and never copied.
  explicit IncomeScreens(entry::EntryContext& ec) : entry(ec), lookups(ec) {
    env.lookups = &lookups;
  }
  entry::EntryContext& entry;
  entry::FieldLookups lookups;
  entry::IncomeEnv env;
};

// Binds the environment to the open declaration of `c`.
void Bind(IncomeScreens& s, ScreenContext& c) {
  declaration::DeclarationSession& session = c.session;
  // Runs on every opening, so the environment always follows the current session rather than the
  // one present at registration.
  s.env.vars = &session.vars();
  s.env.window.clip = &s.entry.state.CLIPTEX;
  entry::EntryState& st = s.entry.state;
  st.cpf = session.cpf();
  st.declaration_open = true;
}

screen::Key KeyOrEsc(ScreenContext& c, const Result<screen::Key>& key) {
  if (key.ok()) return *key;
  // The error is shown, then Esc is returned so the caller treats the screen as left.
  screen::AVISOSN(c.station.tk, std::vector<std::string>{key.status().ToString()}, 8);
  return screen::Key::Esc();
}

}  // namespace

void RegisterIncomeScreens(ScreenRegistry& screens, entry::ProfileRegistry& profiles,
                           entry::EntryContext& entry) {
  // Both screen callbacks share ownership of the object, which keeps the environment given to the
  // income profiles alive as long as the callbacks exist.
  auto shared = std::make_shared<IncomeScreens>(entry);
  entry::RegisterIncomeProfiles(profiles, shared->env);
  const entry::ProfileRegistry* registry = &profiles;
  screens.RegisterScreen(1, [shared, registry](ScreenContext& c) {
    Bind(*shared, c);
    int option = c.state.pos.code;
    // An option outside the income range falls back to the first income option.
    if (option < entry::kFirstIncomeOption || option > entry::kLastIncomeOption) {
      option = entry::kFirstIncomeOption;
    }
    return KeyOrEsc(c, entry::RENDPJ(shared->entry, *registry, shared->env, option));
  });
  screens.RegisterScreen(3, [shared](ScreenContext& c) {
    Bind(*shared, c);
    // The position's code chooses the screen: the exclusive option opens the exclusive screen, and
    // any other code opens the exempt screen.
    if (c.state.pos.code == entry::kExclusiveOption) {
      return KeyOrEsc(c, entry::ExclusiveScreen(shared->entry, shared->env));
    }
    return KeyOrEsc(c, entry::ExemptScreen(shared->entry, shared->env));
  });
}

}  // namespace dodu::shell
