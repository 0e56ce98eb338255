// Option 62's marking list: the register in browse profile 51, where the
// operator types "S" in "Imp" for each declaration to hand over (Alt + marks
// every row, Alt - unmarks them; F1, F2, F3 order by name, CPF, status).
#include "core/codepage.h"
#include "entry/edita.h"
#include "shell/internal/handover_station.h"
#include "shell/internal/register_marking.h"

namespace dodu::shell {
namespace {

constexpr int kMarkProfile = 51;

Result<entry::Profile> BuildHandOverMarking(entry::EntryContext& ec, int) {
  return RegisterMarkingProfile(ec,
                                PlainRegisterMarking(kMarkProfile, core::Cp850(kMarkForHandOver)));
}

}  // namespace

void UseHandOverMarking(SelectionContext& s, entry::EntryContext& ec,
                        entry::ProfileRegistry& profiles) {
  profiles.Register(kMarkProfile, BuildHandOverMarking);
  s.hooks.mark_for_handover = [&ec, &profiles]() {
    return entry::EDITA(ec, profiles, kMarkProfile).ok();
  };
}

}  // namespace dodu::shell
