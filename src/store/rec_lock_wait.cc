// The half-second retry loop of the locks.
#include "store/rec_lock_wait.h"

#include <chrono>
#include <memory>

#include "store/lock_file.h"

namespace dodu::store {

Status WaitWhileLocked(OpenerContext& ctx, const WaitRule& rule,
                       const std::function<Status()>& attempt, const std::string& waited_table) {
  Status st = attempt();
  if (!st.IsLocked()) return st;
  // A limit of zero or less returns the first refusal at once, with no waiting mark and no status
  // text.
  if (rule.limit_ms && *rule.limit_ms <= 0) return st;
  // The mark lives in the unique_ptr and is released when the function returns.
  std::unique_ptr<LockFile> mark = MarkWaitingFor(ctx.env, waited_table);

  platform::Clock& clock = ctx.env.clock();
  const int64_t start = clock.MonotonicMillis();
  ctx.wait.StatusText(rule.waiting_text);
  while (true) {
    // The time is checked before each poll. With a 1200 ms limit, retries run at about 500, 1000
    // and 1500 ms, and the loop ends at the next check.
    if (rule.limit_ms && clock.MonotonicMillis() - start >= *rule.limit_ms) break;
    const bool esc = ctx.wait.EscPressed();
    if (esc && rule.esc_stops) {
      // The cancelled status keeps the message of the last refusal.
      st = Status::Cancelled(st.message());
      break;
    }
    clock.SleepFor(std::chrono::milliseconds(kRetryIntervalMs));
    st = attempt();
    if (!st.IsLocked()) break;
  }
  ctx.wait.StatusText("");
  return st;
}

}  // namespace dodu::store
