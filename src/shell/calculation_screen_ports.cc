/*
 * Builds the calculation screen's two ports over one work copy. calculate runs the annual
 * computation with the given hooks. rows rereads the calculation rows into a shared holder and
 * returns its view.
 */
#include "shell/internal/calculation_screen_ports.h"

#include <memory>
#include <utility>

namespace dodu::shell {

CalculationScreenPorts WorkCopyPorts(store::OpenerContext& ctx,
                                     declaration::WorkCopyLookup work_copy, tax::CalcHooks hooks) {
  // Owned jointly by the rows lambda, so what view() returns comes from an object that outlives
  // each call.
  auto last = std::make_shared<declaration::CalculationRows>();
  CalculationScreenPorts ports;
  // ctx is captured by reference and must outlive the ports; work_copy and hooks are held by
  // value.
  ports.calculate = [work_copy, &ctx, hooks = std::move(hooks)](core::Variables& vars, int model) {
    return declaration::AnnualWhole(vars, ctx, work_copy, model, hooks);
  };
  ports.rows = [last, work_copy]() -> Result<tax::DeclarationRows> {
    DODU_ASSIGN_OR_RETURN(*last, declaration::CalculationRows::Read(work_copy));
    return last->view();
  };
  return ports;
}

}  // namespace dodu::shell
