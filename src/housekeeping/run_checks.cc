/*
 * Runs the six stages in kStages order, telling the callback of each stage before it runs, and
 * appends every stage's findings in that order.
 */
#include "housekeeping/checks.h"
#include "housekeeping/internal/stages_late.h"

namespace dodu::housekeeping {

CheckOutcome RunChecks(const CheckInput& in, const std::function<void(Stage)>& on_stage) {
  CheckOutcome outcome;
  auto add = [&outcome](const Findings& f) {
    outcome.findings.insert(outcome.findings.end(), f.begin(), f.end());
  };
  for (Stage stage : kStages) {
    // An empty std::function is skipped rather than called.
    if (on_stage) on_stage(stage);
    switch (stage) {
      case Stage::kCalculation:
        add(CheckCalculation(in));
        break;
      case Stage::kIncome:
        add(CheckIncome(in));
        break;
      case Stage::kPeople:
        add(CheckPeople(in));
        break;
      case Stage::kPayments: {
        CheckOutcome payments = CheckPaymentsStage(in);
        add(payments.findings);
        // Only this stage yields asset marks and removed payments, so they are moved over whole
        // rather than appended.
        outcome.asset_marks = std::move(payments.asset_marks);
        outcome.removed_payments = std::move(payments.removed_payments);
        break;
      }
      case Stage::kGains:
        add(CheckGains(in));
        break;
      case Stage::kRegister:
        add(CheckRegister(in));
        break;
    }
  }
  return outcome;
}

}  // namespace dodu::housekeeping
