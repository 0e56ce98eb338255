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
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  CivilTime t;
  t.year = Digits(text, 0, 4);
  t.month = Digits(text, 5, 2);
  t.day = Digits(text, 8, 2);
  if (!IsValidCivilTime(t)) return std::nullopt;
  return t;
}

FixedDateEnv::FixedDateEnv(std::unique_ptr<Env> base, const CivilTime& date)
    : base_(std::move(base)), clock_(base_->clock(), date) {}

CivilTime FixedDateEnv::DateClock::Now() const {
  CivilTime t = base_.Now();
  t.year = date_.year;
  t.month = date_.month;
  t.day = date_.day;
  return t;
}

}  // namespace dodu::platform
