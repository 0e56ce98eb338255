// The office screen (screen 11): the declaration's status, the taxpayer's
// company and phones, the dates of the last property sales, the e-CAC access
// and the social-security benefit numbers, then the program's warnings and
// the personal notes (browse profile 11, options 0 and 2).
//
// Ctrl Enter on the password hands the e-CAC access to the web access; on a
// benefit number it hands the person's data for the benefit page (the
// titular's, or for the second number the dependant chosen in the dependants
// list). The pages themselves are outside services.
//
// Texts shown are code page 850.
#ifndef DODU_ENTRY_IDENT_OFFICE_H_
#define DODU_ENTRY_IDENT_OFFICE_H_

#include <functional>
#include <string>
#include <vector>

#include "core/date.h"
#include "core/variables.h"
#include "entry/entry_context.h"
#include "entry/profile.h"
#include "platform/status.h"
#include "screen/form.h"

namespace dodu::entry {

// What the e-CAC page is opened with.
struct EcacAccess {
  std::string cpf, codacesso, senacesso;
};
// What the benefit page is opened with.
struct BenefitPerson {
  std::string cpf, benefit, name;
  core::Date birth;
};

struct OfficePorts {
  std::function<void(const EcacAccess&)> ecac;     // unset: nothing opens
  std::function<void(const BenefitPerson&)> inss;  // unset: nothing opens
};

struct OfficeOptions {
  std::vector<screen::HotKey> hot_keys;  // the declaration screens' own
  bool lists = true;                     // go on to the warnings and notes
};

// The form, then (after Enter or Tab from the last field) the two lists.
// Returns the key the screen was left with.
Result<screen::Key> RunOfficeScreen(EntryContext& ec, const ProfileRegistry& profiles,
                                    core::Variables& vars, OfficePorts& ports,
                                    const OfficeOptions& options);

}  // namespace dodu::entry

#endif  // DODU_ENTRY_IDENT_OFFICE_H_
