// The calculation screen's ports over the open declaration's work copies
// (declaration/work_copy_rows.h): every recomputation reads them again and its
// changes are written into the records that reading found.
#ifndef DODU_SHELL_INTERNAL_CALCULATION_SCREEN_PORTS_H_
#define DODU_SHELL_INTERNAL_CALCULATION_SCREEN_PORTS_H_

#include "declaration/work_copy_rows.h"
#include "shell/internal/calculation_screen.h"
#include "store/opener_context.h"
#include "tax/annual_calc.h"

namespace dodu::shell {

// `ctx` must outlive the ports; `hooks` are passed on.
CalculationScreenPorts WorkCopyPorts(store::OpenerContext& ctx,
                                     declaration::WorkCopyLookup work_copy,
                                     tax::CalcHooks hooks = {});

}  // namespace dodu::shell

#endif  // DODU_SHELL_INTERNAL_CALCULATION_SCREEN_PORTS_H_
