// Option 31 of the main menu: one part of a taxpayer's declaration copied
// onto another taxpayer of the data folder (the data step is
// declaration/partial_copy.h), one sub-choice per part.
//
// The dialog "Transfere parte da declaração - " + the part's name asks the
// origin's and the destination's CPF (F1 / F2: the register by name / by
// CPF). An origin not registered is asked again; a destination not
// registered, or a rural part of an origin without rural activity, ends with
// its message. The operator confirms the copy, then chooses whether the
// destination's records of the part stay ("Sim - Acrecente") or give way
// ("Não - Retire"); Esc there ends with nothing copied. The end is told:
// "Dados  transferidos", or the part's "nothing to copy" message and "Dados
// não transferidos".
#ifndef DODU_SHELL_INTERNAL_PARTIAL_COPY_OPTION_H_
#define DODU_SHELL_INTERNAL_PARTIAL_COPY_OPTION_H_

#include "entry/entry_context.h"
#include "shell/dispatcher.h"
#include "shell/internal/selection.h"

namespace dodu::shell {

// Registers option 31's sub-choices that the data step copies. `s` and `ec`
// must outlive the registry.
void RegisterPartialCopyOption(ActionRegistry& registry, SelectionContext& s,
                               entry::EntryContext& ec);

}  // namespace dodu::shell

#endif  // DODU_SHELL_INTERNAL_PARTIAL_COPY_OPTION_H_
