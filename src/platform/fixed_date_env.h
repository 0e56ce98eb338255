// An Env over another whose clock shows a fixed date, so the real program can
// be run on a chosen day (end-to-end tests, demonstrations of a deadline):
// main() builds it when DODU_TODAY is set. Given a day only, only the date is
// fixed: the time of day is the base's. Given a day and a time, the clock
// starts there and runs on with the base's monotonic clock (so the program can
// be started a few seconds before an agenda alarm). Either way the waits and
// the monotonic clock are the base's, so timers and lock retries behave as
// they do on the real clock. Everything else is forwarded.
#ifndef DODU_PLATFORM_FIXED_DATE_ENV_H_
#define DODU_PLATFORM_FIXED_DATE_ENV_H_

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/env.h"
#include "platform/env_extensions.h"

namespace dodu::platform {

// "YYYY-MM-DD" as that day at 00:00:00; nullopt for anything else, an
// impossible day (2019-02-29) included.
std::optional<CivilTime> ParseIsoDate(std::string_view text);

// DODU_TODAY: "YYYY-MM-DD" (the day) or "YYYY-MM-DDTHH:MM:SS" (the day and the
// time the clock starts from); nullopt for anything else, an impossible day or
// time included.
struct FixedStart {
  CivilTime at;
  bool with_time = false;
  bool operator==(const FixedStart&) const = default;
};
std::optional<FixedStart> ParseFixedStart(std::string_view text);

class FixedDateEnv final : public Env, public EnvExtensions {
 public:
  // `date` must be valid (ParseIsoDate's result); its time of day is ignored.
  FixedDateEnv(std::unique_ptr<Env> base, const CivilTime& date) : FixedDateEnv(std::move(base), date, false) {}
  // With `runs_on` the clock starts at `start`, its time of day included, and runs on.
  FixedDateEnv(std::unique_ptr<Env> base, const CivilTime& start, bool runs_on);

  Result<std::unique_ptr<File>> Open(const std::string& path, OpenMode mode) override {
    return base_->Open(path, mode);
  }
  bool Exists(const std::string& path) override { return base_->Exists(path); }
  bool IsDirectory(const std::string& path) override { return base_->IsDirectory(path); }
  Result<PathInfo> Inspect(const std::string& path) override { return base_->Inspect(path); }
  Status Remove(const std::string& path) override { return base_->Remove(path); }
  Status Rename(const std::string& from, const std::string& to) override {
    return base_->Rename(from, to);
  }
  Status CreateDir(const std::string& path) override { return base_->CreateDir(path); }
  Status RemoveDir(const std::string& path) override { return base_->RemoveDir(path); }
  Result<std::vector<DirEntry>> ListDir(const std::string& path) override {
    return base_->ListDir(path);
  }
  Result<uint64_t> FreeSpace(const std::string& path) override { return base_->FreeSpace(path); }
  Result<bool> IsNetworkFilesystem(const std::string& path) override {
    return base_->IsNetworkFilesystem(path);
  }
  Result<SpawnResult> Spawn(const std::vector<std::string>& argv,
                            const SpawnOptions& options) override {
    return base_->Spawn(argv, options);
  }
  Result<SpawnResult> Wait(int pid) override { return base_->Wait(pid); }
  Result<std::unique_ptr<ChildProcess>> SpawnConversation(const std::vector<std::string>& argv,
                                                          const SpawnOptions& options) override {
    return platform::SpawnConversation(*base_, argv, options);
  }
  Status SyncFileSystem(const std::string& folder) override {
    return platform::SyncFileSystem(*base_, folder);
  }
  std::optional<std::string> GetEnv(const std::string& name) override {
    return base_->GetEnv(name);
  }
  Clock& clock() override { return clock_; }
  int ProcessId() override { return base_->ProcessId(); }
  std::string CurrentFolder() override { return base_->CurrentFolder(); }

 private:
  class DateClock final : public Clock {
   public:
    DateClock(Clock& base, const CivilTime& date, bool with_time)
        : base_(base), date_(date), with_time_(with_time), started_ms_(base.MonotonicMillis()) {}
    CivilTime Now() const override;
    void SleepFor(std::chrono::milliseconds d) override { base_.SleepFor(d); }
    int64_t MonotonicMillis() const override { return base_.MonotonicMillis(); }

   private:
    Clock& base_;
    const CivilTime date_;
    const bool with_time_;
    const int64_t started_ms_;
  };

  std::unique_ptr<Env> base_;
  DateClock clock_;
};

}  // namespace dodu::platform

#endif  // DODU_PLATFORM_FIXED_DATE_ENV_H_
