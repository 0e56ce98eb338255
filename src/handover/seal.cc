#include "handover/seal.h"

namespace dodu::handover {
namespace {
std::string Join(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// The tool starts in the start folder: a path relative to ours (a relative
// installation or official folder) would be looked for from there.
std::string FromHere(platform::Env& env, const std::string& path) {
  if (path.empty() || path.front() == '/') return path;
  return Join(env.CurrentFolder(), path);
}
}  // namespace

std::string FindSealJar(platform::Env& env, const SealConfig& config) {
  for (const std::string& folder : {config.start_folder, config.official_folder}) {
    if (folder.empty()) continue;
    std::string path = Join(folder, kSealJar);
    if (env.Exists(path)) return path;
  }
  return Join(config.start_folder, kSealJar);
}

Result<SealRun> RunSeal(platform::Env& env, const SealConfig& config, const std::string& file) {
  platform::SpawnOptions options;
  options.wait = true;
  options.cwd = config.start_folder;
  options.extra_env = config.extra_env;
  // The tool's own messages ("Unable to access jarfile ...") would be written
  // over the full-screen display; nothing is read from them.
  options.stdout_path = "/dev/null";
  options.stderr_path = "/dev/null";
  DODU_ASSIGN_OR_RETURN(
      platform::SpawnResult r,
      env.Spawn({config.java, "-jar", FromHere(env, FindSealJar(env, config)), FromHere(env, file)},
                options));
  return SealRun{r.exit_status};
}

}  // namespace dodu::handover
