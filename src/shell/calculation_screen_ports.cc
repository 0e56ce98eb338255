#include "shell/calculation_screen_ports.h"

#include <memory>
#include <utility>
#include <vector>

namespace dodu::shell {

CalculationScreenPorts WorkCopyPorts(store::OpenerContext& ctx,
                                     declaration::WorkCopyLookup work_copy, tax::CalcHooks hooks) {
  auto last = std::make_shared<declaration::CalculationRows>();
  CalculationScreenPorts ports;
  ports.rows = [last, work_copy]() -> Result<tax::DeclarationRows> {
    DODU_ASSIGN_OR_RETURN(*last, declaration::CalculationRows::Read(work_copy));
    return last->view();
  };
  ports.write_changes = [last, work_copy, &ctx](const std::vector<tax::RowChange>& changes) {
    return last->Write(ctx, work_copy, changes);
  };
  ports.hooks = std::move(hooks);
  return ports;
}

}  // namespace dodu::shell
