// The run over the taxpayers the operator marked in the register's list: the
// marking list itself, then each marked taxpayer shown in the selection frame
// while the caller's work is done for it, Esc between two taxpayers asking
// whether to give up. Bulk options over the register (the transfer of
// declarations, the exports) share it.
//
// Texts are code page 850.
#ifndef DODU_SHELL_MARKED_TAXPAYER_RUN_H_
#define DODU_SHELL_MARKED_TAXPAYER_RUN_H_

#include <functional>
#include <string>
#include <vector>

#include "entry/entry_context.h"
#include "platform/status.h"
#include "screen/toolkit.h"
#include "shell/selection_frame.h"
#include "store/dbf_record.h"

namespace dodu::shell {

// The marking list `number` titled `title` over the register open in area 9
// (a plain list: CPF, name, status, "Imp"), in a registry of its own, run
// until the operator leaves it. With `filter` only the rows it accepts are
// listed and marked by Alt +.
Status MarkInRegister(entry::EntryContext& ec, int number, const std::string& title,
                      std::function<bool(const store::Record&)> filter = nullptr);

struct MarkedTaxpayer {
  std::string cpf;   // 11 digits
  std::string name;
};

struct MarkedRunEnd {
  size_t done = 0;       // taxpayers `one` was run for
  bool stopped = false;  // the operator gave up, or `one` ended the run
};

// For each taxpayer in order the frame shows its CPF, its name, `folder` and
// `progress` (row 6), and `one` runs; `one` answers false to end the run (it
// told the operator why). The status line says `esc_line`, centred, meanwhile.
// Before each taxpayer but the first a pending Esc asks "Abandona a " +
// `progress` + "?": "Sim" ends the run. The frame is closed at the end.
MarkedRunEnd RunMarkedTaxpayers(screen::Toolkit& tk, SelectionFrame& frame,
                                const std::string& folder,
                                const std::vector<MarkedTaxpayer>& taxpayers,
                                const std::string& progress, const std::string& esc_line,
                                const std::function<bool(const MarkedTaxpayer&)>& one);

}  // namespace dodu::shell

#endif  // DODU_SHELL_MARKED_TAXPAYER_RUN_H_
