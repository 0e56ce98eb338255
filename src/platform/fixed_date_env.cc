/*
 * Parses the DODU_TODAY strings into a CivilTime and supplies the clock FixedDateEnv shows.
 * DateClock either pins the fixed date onto the base's current time of day, or counts the base's
 * monotonic milliseconds from the moment it was built.
 */
#include "platform/fixed_date_env.h"

#include <cctype>
#include <utility>

#include "platform/fake_clock.h"

namespace dodu::platform {

namespace {

// The value of `length` digits at `pos`; -1 when any of them is no digit.
int Digits(std::string_view text, size_t pos, size_t length) {
  int value = 0;
  for (size_t i = pos; i < pos + length; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

}  // namespace

std::optional<CivilTime> ParseIsoDate(std::string_view text) {
  // The length check comes first, so Digits never reads past the end of the text.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  CivilTime t;
  t.year = Digits(text, 0, 4);
  t.month = Digits(text, 5, 2);
  t.day = Digits(text, 8, 2);
  if (!IsValidCivilTime(t)) return std::nullopt;
  return t;
}

std::optional<FixedStart> ParseFixedStart(std::string_view text) {
  // Exactly ten characters is the date-only form, so with_time stays false.
  if (text.size() == 10) {
    std::optional<CivilTime> day = ParseIsoDate(text);
    if (!day) return std::nullopt;
    return FixedStart{*day, false};
  }
  if (text.size() != 19 || text[10] != 'T' || text[13] != ':' || text[16] != ':') return std::nullopt;
  std::optional<CivilTime> t = ParseIsoDate(text.substr(0, 10));
  if (!t) return std::nullopt;
  t->hour = Digits(text, 11, 2);
  t->minute = Digits(text, 14, 2);
  t->second = Digits(text, 17, 2);
  if (!IsValidCivilTime(*t)) return std::nullopt;
  return FixedStart{*t, true};
}

// clock_ can read base_->clock() here because base_ is declared before clock_ and is therefore set
// first.
FixedDateEnv::FixedDateEnv(std::unique_ptr<Env> base, const CivilTime& start, bool runs_on)
    : base_(std::move(base)), clock_(base_->clock(), start, runs_on) {}

CivilTime FixedDateEnv::DateClock::Now() const {
  if (with_time_) {
    // Integer division drops partial seconds: started at 09:59:50, 12 500 ms later gives 12 s, so
    // the clock shows 10:00:02.
    const int64_t elapsed_s = (base_.MonotonicMillis() - started_ms_) / 1000;
    return FromEpochSeconds(ToEpochSeconds(date_) + elapsed_s);
  }
  // The time of day stays the base's; only year, month and day are replaced.
  CivilTime t = base_.Now();
  t.year = date_.year;
  t.month = date_.month;
  t.day = date_.day;
  return t;
}

}  // namespace dodu::platform
