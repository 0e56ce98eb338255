// Placeholders of the last three stages: they find nothing until their checks
// are written.
#include "housekeeping/stages_late.h"

namespace dodu::housekeeping {

CheckOutcome CheckPaymentsStage(const CheckInput&) { return {}; }
Findings CheckGains(const CheckInput&) { return {}; }
Findings CheckRegister(const CheckInput&) { return {}; }

}  // namespace dodu::housekeeping
