// The screens of the taxpayer's own data in the declaration's screen loop:
// screen 6 (identification), the spouse, estate and exit sub-screens of screen
// 5 (option codes 56, 57, 58) and screen 11 (the office data, the warnings and
// the notes). The forms are entry's (entry/ident_screen.h, ident_special.h,
// ident_office.h); this file gives them the open declaration's variables, the
// station's clock and the declaration screens' hot keys, reads the receipts of
// a transmitted declaration (BUSCAREC) from the official program's folder and
// applies the single-quota rule of the automatic debit.
#ifndef DODU_SHELL_INTERNAL_IDENT_SCREEN_H_
#define DODU_SHELL_INTERNAL_IDENT_SCREEN_H_

#include <functional>
#include <optional>

#include "entry/entry_context.h"
#include "entry/ident_office.h"
#include "entry/ident_support.h"
#include "entry/profile.h"
#include "shell/internal/declaration_screen.h"

namespace dodu::shell {

// The outside services the screens hand over to. Unset: nothing happens.
struct IdentificationServices {
  // The postcode lookup of screen 6 (street, district, state, municipality).
  std::function<void(entry::IdentVariables&)> postcode;
  // Ctrl Enter on screen 11: the e-CAC page and the benefit page.
  std::function<void(const entry::EcacAccess&)> ecac;
  std::function<void(const entry::BenefitPerson&)> inss;
};

// Registers screen 6, screen 11 and, for codes 56..58, the sub-screens of
// screen 5: the routine registered for screen 5 before this call (the assets
// and debts) keeps every other code, so call this after it. The references
// must outlive the registry.
void RegisterIdentificationScreens(ScreenRegistry& screens, entry::ProfileRegistry& profiles,
                                   entry::EntryContext& entry,
                                   IdentificationServices services = {});

// The sub-screen of screen 5 for the current option code (56, 57, 58), run
// over the open declaration; nullopt for any other code (the assets' screen
// then runs). Returns the key that ended it.
std::optional<screen::Key> RunScreenFiveSpecial(ScreenContext& c, entry::EntryContext& entry);

}  // namespace dodu::shell

#endif  // DODU_SHELL_INTERNAL_IDENT_SCREEN_H_
