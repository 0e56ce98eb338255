/*
 * Free functions that reach an Env's extra abilities by a runtime cast to EnvExtensions; an Env
 * without the mix-in answers kNotFound, and the caller then takes the plain way.
 */
#include "platform/env_extensions.h"

namespace dodu::platform {

Result<std::unique_ptr<ChildProcess>> SpawnConversation(Env& env, const std::vector<std::string>& argv,
                                                        const SpawnOptions& options) {
  if (auto* more = dynamic_cast<EnvExtensions*>(&env)) return more->SpawnConversation(argv, options);
  // With an empty argv the message carries no program name.
  return Status::NotFound((argv.empty() ? std::string() : argv[0]) +
                          ": no conversation with a program here");
}

Status SyncFileSystem(Env& env, const std::string& folder) {
  if (auto* more = dynamic_cast<EnvExtensions*>(&env)) return more->SyncFileSystem(folder);
  return Status::NotFound(folder + ": no sync of a whole file system here");
}

}  // namespace dodu::platform
