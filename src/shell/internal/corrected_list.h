// F5 in the taxpayer selection: the corrected tax list (IMPCORRIG). Every
// declaration of the current data folder with a balance (IMPPGRE not zero)
// goes into table 44, held exclusively while the list runs, with one quota of
// its tax to pay or its refund corrected by the SELIC interest from the
// delivery deadline to today (tax/corrected_tax.h); the list is shown in
// browse profile 26, read only.
//
// The SELIC register must hold the month before today's; otherwise the box
// "Atenção! A tabela da Selic não está atualizada." and nothing else. A
// second station meets "Opção sendo usada em outro terminal".
#ifndef DODU_SHELL_INTERNAL_CORRECTED_LIST_H_
#define DODU_SHELL_INTERNAL_CORRECTED_LIST_H_

#include <functional>
#include <string>

#include "core/date.h"
#include "platform/status.h"
#include "shell/internal/selection.h"

namespace dodu::shell {

// Runs the list for `today` over the selection's register (area 9, open);
// profile 26 must be registered (UseCorrectedList).
// Cancelled after the SELIC box; Locked after the box of the table in use;
// the store's errors (told in a box). Table 44 is closed again.
Status IMPCORRIG(SelectionContext& s, const core::Date& today);

// What Ctrl Enter on a line of the list opens: the refund status page of the
// line's CPF and birth date. Unset: Ctrl Enter does nothing.
using RefundPage = std::function<void(const std::string& cpf, const core::Date& birth)>;

// Registers profile 26 in the selection's profiles and binds F5 of the
// selection to the list, dated by `today` when F5 is pressed.
void UseCorrectedList(SelectionContext& s, std::function<core::Date()> today,
                      RefundPage refund_page = {});

}  // namespace dodu::shell

#endif  // DODU_SHELL_INTERNAL_CORRECTED_LIST_H_
