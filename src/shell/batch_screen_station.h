// The batch verbs that still run the screens' code (calc: the calculation
// hooks and the spouse's figures; handover: the station's hand-over; print:
// the station's print run) and the station they run on: a station with a
// screen that nobody sees, whose terminal takes every message box and key to
// the batch policy (a box is told on the error stream, every key read is the
// policy's answer: Esc, which refuses a question, gives a wait up and
// acknowledges a message).
#ifndef DODU_SHELL_BATCH_SCREEN_STATION_H_
#define DODU_SHELL_BATCH_SCREEN_STATION_H_

#include "batch/batch_verbs.h"

namespace dodu::shell {

struct Station;

// The maker of such a station and the three verbs, for batch::RunBatch.
batch::StationVerbs ScreenBatchVerbs();

// The station with a screen of a batch station made by ScreenBatchVerbs().make.
Station& ScreenStationOf(batch::BatchStation& b);

namespace internal {
int BatchCalc(batch::BatchStation& b, const batch::BatchOptions& o, std::ostream& out,
              std::ostream& err);
int BatchHandover(batch::BatchStation& b, const batch::BatchOptions& o, std::ostream& out,
                  std::ostream& err);
int BatchPrint(batch::BatchStation& b, const batch::BatchOptions& o, std::ostream& out,
               std::ostream& err);
}  // namespace internal

}  // namespace dodu::shell

#endif  // DODU_SHELL_BATCH_SCREEN_STATION_H_
