// The imports of the window's first menu that are the office's own formats:
// last year's installation (menu code 1), the cash-book program's tables (2),
// the payroll statements (9: the file, the paper form, the grid and the
// transfer), the asset files (20, 21), the auxiliary tables (22), the monthly
// income files (23) and the portal access file (25), with their instruction
// boxes.
#ifndef DODU_SHELL_INTERNAL_IMPORT_ACTIONS_H_
#define DODU_SHELL_INTERNAL_IMPORT_ACTIONS_H_

#include "platform/status.h"
#include "shell/internal/import_screen.h"

namespace dodu::shell {

// Runs menu code `code` with `sub` into `st`; false when the code is none of
// these (nothing was run).
bool RunOwnImport(ImportScreenContext& s, int code, int sub, Status& st);

}  // namespace dodu::shell

#endif  // DODU_SHELL_INTERNAL_IMPORT_ACTIONS_H_
