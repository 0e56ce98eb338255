// Batch work from the command line, without the screen:
//
//   dodu2020 batch init     --installation DIR --data DIR [--refdata DIR]
//   dodu2020 batch import   --installation DIR --data DIR [--terminal NN] [--yes] FILE...
//   dodu2020 batch calc     --installation DIR --data DIR [--terminal NN] [--json] (CPF... | --all)
//   dodu2020 batch handover --installation DIR --data DIR --irpf DIR [--terminal NN] (CPF... | --all)
//   dodu2020 batch print    --installation DIR --data DIR [--terminal NN] --report N --pdf FILE
//                           (CPF... | --all)
//   dodu2020 batch list     --installation DIR --data DIR [--terminal NN]
//   dodu2020 batch reindex  --installation DIR --data DIR [--terminal NN]
//
// A batch run is a station without a screen (terminal 99 unless --terminal
// says otherwise): it starts as one (declaration/station_start.h), holds the
// terminal's folder list exclusively, and goes through the workflow the
// screens use, so the same locks, tables and checks apply. Results go to
// standard output; the program's own messages, and why a taxpayer failed, to
// standard error (UTF-8).
//
// Nothing waits for a key: the operator is a fixed policy
// (batch/internal/batch_policy.h): every question gets the answer "no" (a wait
// for another terminal gives up, a hand-over the program would ask about is
// refused), except that `import --yes` answers the import's own questions
// "yes". `print` takes report 1 or 2 (the whole declaration) and refuses the
// others, whose choices are made on screens.
//
// Exit status: 0 when every taxpayer went through; 1 when any failed or the
// station could not start (another station with this terminal number, a
// missing folder); 2 for a command line that is not understood.
#ifndef DODU_BATCH_BATCH_H_
#define DODU_BATCH_BATCH_H_

#include <ostream>
#include <string>
#include <vector>

#include "platform/env.h"

namespace dodu::batch {

// `args`: the words after "batch".
int RunBatch(platform::Env& env, const std::vector<std::string>& args, std::ostream& out,
             std::ostream& err);

// The usage text (the table above).
std::string BatchUsage();

}  // namespace dodu::batch

#endif  // DODU_BATCH_BATCH_H_
