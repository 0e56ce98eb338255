// The first three stages of the declaration check, and the whole check in
// order. Each stage is a pure function of CheckInput; its checks are rows of
// data (the field, the code, the text appended, where the operator is sent)
// walked by a small loop, so that a check reads as the table says it.
#ifndef DODU_HOUSEKEEPING_CHECKS_H_
#define DODU_HOUSEKEEPING_CHECKS_H_

#include <functional>

#include "housekeeping/findings.h"

namespace dodu::housekeeping {

// Stage 1: the calculation's figures (donation room, negative exempt and
// exclusive lines, the monthly spikes, cash-book expenses above the work
// income, the estate's administrator and sharing data).
Findings CheckCalculation(const CheckInput& in);
// Stage 2: the income lines of table 02 (legal entities, accumulated income,
// income from individuals).
Findings CheckIncome(const CheckInput& in);
// Stage 3: the people of table 03 (dependants' data and ages, parents'
// income limit).
Findings CheckPeople(const CheckInput& in);

// The names a check reads in CheckInput::figures besides the declaration's
// own fields.
inline constexpr char kChildrenFundRoom[] = "LIMDOA1";  // room for a direct donation, fund 1
inline constexpr char kElderlyFundRoom[] = "LIMDOA2";   // fund 2
inline constexpr char kFirstBandLimit[] = "NBASEAN1";   // the annual table's exempt band

// Every stage in order; `on_stage` (may be empty) is told each stage before it
// runs. The asset stage's marks and removed payments come back beside the
// findings.
CheckOutcome RunChecks(const CheckInput& in, const std::function<void(Stage)>& on_stage);

}  // namespace dodu::housekeeping

#endif  // DODU_HOUSEKEEPING_CHECKS_H_
