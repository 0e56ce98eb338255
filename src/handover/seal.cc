#include "handover/seal.h"
#include "platform/paths.h"

namespace dodu::handover {
namespace {

// The tool starts in the start folder: a path relative to ours (a relative
// installation or official folder) would be looked for from there.
std::string FromHere(platform::Env& env, const std::string& path) {
  if (path.empty() || path.front() == '/') return path;
  return platform::JoinPath(env.CurrentFolder(), path);
}

// What a launcher is started for: it serves one tool, one folder and one
// environment.
std::string LauncherFor(const SealConfig& config, const std::string& jar) {
  std::string wanted = config.java + '\n' + config.start_folder + '\n' + jar;
  for (const auto& [k, v] : config.extra_env) wanted += '\n' + k + '=' + v;
  return wanted;
}
}  // namespace

std::string FindSealJar(platform::Env& env, const SealConfig& config) {
  for (const std::string& folder : {config.start_folder, config.official_folder}) {
    if (folder.empty()) continue;
    std::string path = platform::JoinPath(folder, kSealJar);
    if (env.Exists(path)) return path;
  }
  return platform::JoinPath(config.start_folder, kSealJar);
}

Result<SealRun> RunSeal(platform::Env& env, const SealConfig& config, const std::string& file) {
  const std::string jar = FromHere(env, FindSealJar(env, config));
  if (config.machine != nullptr) {
    Result<SealRun> run = config.machine->Seal(config, jar, FromHere(env, file));
    if (run.ok()) return run;
  }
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
      env.Spawn({config.java, "-jar", jar, FromHere(env, file)}, options));
  return SealRun{r.exit_status};
}

SealMachine::~SealMachine() { Stop(); }

void SealMachine::Stop() {
  if (child_ != nullptr) (void)child_->Finish();
  child_.reset();
  running_.clear();
  ready_ = false;
}

Status SealMachine::Start(const SealConfig& config, const std::string& jar) {
  if (launcher_jar_.empty() || !env_.Exists(launcher_jar_)) {
    broken_ = true;
    return Status::NotFound(launcher_jar_ + ": no seal launcher");
  }
  platform::SpawnOptions options;
  options.cwd = config.start_folder;
  options.extra_env = config.extra_env;
  options.stderr_path = "/dev/null";
  Result<std::unique_ptr<platform::ChildProcess>> child =
      platform::SpawnConversation(env_, {config.java, "-jar", FromHere(env_, launcher_jar_), jar}, options);
  if (!child.ok()) {
    broken_ = true;
    return child.status();
  }
  ++starts_;
  child_ = std::move(child).value();
  running_ = LauncherFor(config, jar);
  ready_ = false;
  return Status::Ok();
}

Status SealMachine::AwaitReady(const std::string& jar) {
  if (ready_) return Status::Ok();
  Result<std::optional<std::string>> ready = child_->ReadLine();
  if (!ready.ok() || !ready->has_value() || **ready != "ready") {
    Stop();
    broken_ = true;
    return Status::NotFound(launcher_jar_ + ": the seal launcher did not come up for " + jar);
  }
  ready_ = true;
  return Status::Ok();
}

void SealMachine::Warm(const SealConfig& config) {
  if (broken_ || child_ != nullptr) return;
  (void)Start(config, FromHere(env_, FindSealJar(env_, config)));
}

Result<SealRun> SealMachine::Seal(const SealConfig& config, const std::string& jar,
                                  const std::string& file) {
  if (broken_) return Status::NotFound("the seal launcher is not running");
  if (child_ != nullptr && running_ != LauncherFor(config, jar)) Stop();
  if (child_ == nullptr) DODU_RETURN_IF_ERROR(Start(config, jar));
  DODU_RETURN_IF_ERROR(AwaitReady(jar));
  // The answers are lines: a path with a line break in it goes the old way.
  if (file.find('\n') != std::string::npos) return Status::NotFound(file + ": not for the launcher");
  if (Status st = child_->WriteLine(file); !st.ok()) {
    // Gone before it read the file: the file was not sealed by it.
    Stop();
    return Status::NotFound("the seal launcher ended: " + st.message());
  }
  Result<std::optional<std::string>> answer = child_->ReadLine();
  if (answer.ok() && answer->has_value()) {
    const std::string& line = **answer;
    if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos &&
        line.size() < 6) {
      return SealRun{std::stoi(line)};
    }
  }
  // The tool's exit ended the launcher: its status is the file's.
  Result<platform::SpawnResult> ended = child_->Finish();
  child_.reset();
  running_.clear();
  ready_ = false;
  if (!ended.ok()) return ended.status();
  return SealRun{ended->exit_status};
}

}  // namespace dodu::handover
