// What some Envs can do beyond env.h, asked for through the free functions
// below: an Env without it answers kNotFound and the caller takes the plain
// way (one program per task, one sync per file).
//
// - A conversation in lines with a started program (the hand-over's one Java
//   machine for all its seals).
// - One sync of a whole file system (the batch import's group commit).
#ifndef DODU_PLATFORM_ENV_EXTENSIONS_H_
#define DODU_PLATFORM_ENV_EXTENSIONS_H_

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/env.h"
#include "platform/status.h"

namespace dodu::platform {

// A program started with its standard input and output joined to this
// process. Destroying it closes the program's input and waits for it.
class ChildProcess {
 public:
  virtual ~ChildProcess() = default;
  // One line ("\n" added) to the program's standard input. kIoError when the
  // program has gone (its input closed).
  virtual Status WriteLine(const std::string& line) = 0;
  // The next line the program wrote, without its "\n"; nullopt once its output
  // ended (it exited or closed it).
  virtual Result<std::optional<std::string>> ReadLine() = 0;
  // Closes the program's input and waits for it: its exit status.
  virtual Result<SpawnResult> Finish() = 0;
};

// Mixed into an Env that has the extensions.
class EnvExtensions {
 public:
  virtual ~EnvExtensions() = default;
  virtual Result<std::unique_ptr<ChildProcess>> SpawnConversation(
      const std::vector<std::string>& argv, const SpawnOptions& options) = 0;
  virtual Status SyncFileSystem(const std::string& folder) = 0;
};

// Starts argv[0] as Env::Spawn does (cwd, extra environment and the standard
// error's file from `options`; `wait` and the other redirections ignored), its
// standard input and output joined to the answer. kNotFound when `env` holds
// no conversation with a program or the program cannot be started.
Result<std::unique_ptr<ChildProcess>> SpawnConversation(Env& env, const std::vector<std::string>& argv,
                                                        const SpawnOptions& options);

// Makes durable, in one call, everything written so far to any file of the
// file system that holds `folder` (their contents and the folder entries).
// kNotFound where that cannot be done at once (a network share, an Env
// without it): the caller syncs file by file. kIoError when the sync failed.
Status SyncFileSystem(Env& env, const std::string& folder);

}  // namespace dodu::platform

#endif  // DODU_PLATFORM_ENV_EXTENSIONS_H_
