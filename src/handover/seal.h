// The seal step of the official program: `java -jar IHash.jar <file>`, run
// with an argument vector (never through a shell) from the program's start
// folder and waited for. The tool writes, for a declaration document, the
// seal file beside it (same name, ".conf"); what else it does is its own.
#ifndef DODU_HANDOVER_SEAL_H_
#define DODU_HANDOVER_SEAL_H_

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/env.h"
#include "platform/env_extensions.h"
#include "platform/status.h"

namespace dodu::handover {

class SealMachine;

struct SealConfig {
  std::string java = "java";
  std::string start_folder;     // the system's start folder: the cwd of the call
  std::string official_folder;  // where IHash.jar is looked for second
  std::vector<std::pair<std::string, std::string>> extra_env;
  // A run's one Java machine for its seals, or none: one `java -jar` per file.
  SealMachine* machine = nullptr;
};

inline constexpr char kSealJar[] = "IHash.jar";

// IHash.jar in the start folder, else in the official folder; the start
// folder's path when neither has it (the call then fails like a missing jar).
std::string FindSealJar(platform::Env& env, const SealConfig& config);

struct SealRun {
  int exit_status = 0;
};

// Runs the tool on `file`. The jar and the file go as whole paths (made so
// from the current folder when relative), since the tool runs in the start
// folder. kNotFound when java cannot be started. With `config.machine` the
// file goes to the run's Java machine; when that machine cannot be had the
// tool is run on its own as without one.
Result<SealRun> RunSeal(platform::Env& env, const SealConfig& config, const std::string& file);

// The seals of a run of hand-overs in one Java machine: our launcher
// (`kSealLauncherJar`, built with the program when a JDK is there) started as
// `java -jar <launcher> <IHash.jar>` in the start folder, which loads the tool
// once and calls its entry point for each file it is sent, answering the
// tool's exit status on a line of its own (see SealLauncher.java). Started at
// the first seal, or before it by Warm; started again when the tool, the
// folder or the environment change, or when the tool's exit ended it (that
// file's answer is then the launcher's exit status).
//
// When the launcher is missing, the Env holds no conversation with a program,
// or the launcher does not come up (java missing, a tool it cannot load), the
// machine is broken for the rest of the run and every seal is the per-file
// call of RunSeal.
class SealMachine {
 public:
  SealMachine(platform::Env& env, std::string launcher_jar)
      : env_(env), launcher_jar_(std::move(launcher_jar)) {}
  ~SealMachine();
  SealMachine(const SealMachine&) = delete;
  SealMachine& operator=(const SealMachine&) = delete;

  // The tool's exit status for `file` (whole path), the tool `jar` (whole
  // path). kNotFound when the machine cannot be had (the caller runs the tool
  // on its own).
  Result<SealRun> Seal(const SealConfig& config, const std::string& jar, const std::string& file);

  // Starts the launcher for the seals RunSeal will ask of `config` without
  // waiting for it to come up: the Java machine's start (a good part of a
  // second) then runs beside the work before the first seal instead of
  // before it. Nothing is reported: a launcher that does not come up is
  // found at the first seal, which then goes the per-file way.
  void Warm(const SealConfig& config);

  // Java machines started so far.
  int starts() const { return starts_; }
  bool broken() const { return broken_; }

 private:
  Status Start(const SealConfig& config, const std::string& jar);
  // Reads the launcher's "ready" once after a start.
  Status AwaitReady(const std::string& jar);
  void Stop();

  platform::Env& env_;
  std::string launcher_jar_;
  std::unique_ptr<platform::ChildProcess> child_;
  std::string running_;  // what the running launcher was started for
  bool ready_ = false;   // its "ready" was read
  bool broken_ = false;
  int starts_ = 0;
};

inline constexpr char kSealLauncherJar[] = "SealLauncher.jar";

}  // namespace dodu::handover

#endif  // DODU_HANDOVER_SEAL_H_
