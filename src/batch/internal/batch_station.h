// The station a batch run works in: the context below the screens
// (declaration::StationContext) with the batch policy as its operator
// (batch/internal/batch_policy.h), which answers the questions, takes the message
// boxes to the error stream and never gives a wait up; and the parsed command
// line.
#ifndef DODU_BATCH_INTERNAL_BATCH_STATION_H_
#define DODU_BATCH_INTERNAL_BATCH_STATION_H_

#include <ostream>
#include <string>
#include <vector>

#include "batch/internal/batch_policy.h"
#include "declaration/station.h"
#include "declaration/station_start.h"
#include "platform/env.h"
#include "platform/folder_in_memory_env.h"
#include "platform/status.h"

namespace dodu::batch {

inline constexpr char kBatchDefaultTerminal[] = "99";

struct BatchOptions {
  std::string verb;
  std::string installation, data, irpf, refdata, pdf;
  std::string letter;  // print --report 8: --carta NAME
  std::string terminal = kBatchDefaultTerminal;
  int report = 0;
  bool json = false, all = false, yes = false;
  std::vector<std::string> operands;  // files (import) or CPFs
};

// A station on the batch terminal.
class BatchStation {
 public:
  // `import_yes`: the import's own questions are answered "yes" (--yes).
  BatchStation(platform::Env& env, std::ostream& err, bool import_yes);
  ~BatchStation();
  BatchStation(const BatchStation&) = delete;
  BatchStation& operator=(const BatchStation&) = delete;

  // The station's start-up on the installation and data folders of `o`.
  // For `calc` the terminal's work folder is then kept in memory for the run
  // (platform/folder_in_memory_env.h): the work copies a load makes and a
  // final save drops, once per taxpayer, never reach the disk. Not when the
  // work folder holds the installation or the data folder (the station fell
  // back on the data folder), nor for the verbs whose work files other
  // programs read (the hand-over's seal, the print).
  Status Start(const BatchOptions& o);

  BatchPolicy policy;  // the operator: answers, messages, waits

 private:
  // Keeps the work folder in memory for a calculation (see Start).
  void KeepWorkFolderInMemory();

  platform::FolderInMemoryEnv env_;
  declaration::PromptsWaitObserver wait_;

 public:
  declaration::StationContext st;
};

}  // namespace dodu::batch

#endif  // DODU_BATCH_INTERNAL_BATCH_STATION_H_
