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
  // For `calc` and `handover` the terminal's work folder is then kept in
  // memory for the run (platform/folder_in_memory_env.h): the work copies a
  // load makes and a final save drops, once per taxpayer, and the hand-over's
  // work document never reach the disk (the seal tool reads only the copy in
  // the official folder). Not when the work folder holds the installation,
  // the data or the official folder (the station fell back on the data
  // folder, or the operator named a folder there), nor for the print, whose
  // job files other programs read.
  Status Start(const BatchOptions& o);

  BatchPolicy policy;  // the operator: answers, messages, waits

 private:
  // Keeps the work folder in memory for a calculation or a hand-over to
  // `official_folder` ("" for none) (see Start).
  void KeepWorkFolderInMemory(const std::string& official_folder);

  platform::FolderInMemoryEnv env_;
  declaration::PromptsWaitObserver wait_;

 public:
  declaration::StationContext st;
};

}  // namespace dodu::batch

#endif  // DODU_BATCH_INTERNAL_BATCH_STATION_H_
