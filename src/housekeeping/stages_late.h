// The last three stages of the declaration check: assets, debts, expenses and
// payments (with the assets' completeness marks and the payments the check
// removes), capital gains and estate, and the register data.
#ifndef DODU_HOUSEKEEPING_STAGES_LATE_H_
#define DODU_HOUSEKEEPING_STAGES_LATE_H_

#include "housekeeping/findings.h"

namespace dodu::housekeeping {

CheckOutcome CheckPaymentsStage(const CheckInput& in);
Findings CheckGains(const CheckInput& in);
Findings CheckRegister(const CheckInput& in);

}  // namespace dodu::housekeeping

#endif  // DODU_HOUSEKEEPING_STAGES_LATE_H_
