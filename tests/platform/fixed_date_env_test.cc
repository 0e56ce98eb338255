#include "platform/fixed_date_env.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "platform/memory_env.h"

namespace dodu::platform {
namespace {

TEST(ParseIsoDateTest, OnlyARealDayInTheIsoForm) {
  struct Case {
    const char* text;
    std::optional<CivilTime> expected;
  };
  const Case cases[] = {
      {"2020-07-15", CivilTime{2020, 7, 15, 0, 0, 0}},
      {"2020-02-29", CivilTime{2020, 2, 29, 0, 0, 0}},
      {"2019-02-29", std::nullopt},  // no such day
      {"2020-13-01", std::nullopt},
      {"2020-00-10", std::nullopt},
      {"15/07/2020", std::nullopt},
      {"2020-7-15", std::nullopt},
      {"2020-07-15 ", std::nullopt},
      {"2020-07-1x", std::nullopt},
      {"-020-07-15", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseIsoDate(c.text), c.expected) << c.text;
}

// The date stays on the day given while the time of day, the waits and the
// monotonic clock follow the clock below; files reach the Env below.
TEST(FixedDateEnvTest, OnlyTheDateIsFixed) {
  auto owned = std::make_unique<MemoryEnv>();
  MemoryEnv& base = *owned;
  base.fake_clock().Set({2026, 12, 13, 23, 59, 0});
  FixedDateEnv env(std::move(owned), {2020, 7, 15, 0, 0, 0});

  EXPECT_EQ(env.clock().Now(), (CivilTime{2020, 7, 15, 23, 59, 0}));
  EXPECT_EQ(env.clock().Today(), (CivilTime{2020, 7, 15, 0, 0, 0}));
  const int64_t start = env.clock().MonotonicMillis();
  env.clock().SleepFor(std::chrono::minutes(2));  // past midnight below
  EXPECT_EQ(env.clock().Now(), (CivilTime{2020, 7, 15, 0, 1, 0}));
  EXPECT_EQ(env.clock().MonotonicMillis() - start, 120000);
  EXPECT_EQ(base.fake_clock().slept_ms(), 120000);

  ASSERT_TRUE(env.CreateDir("/data").ok());
  EXPECT_TRUE(base.IsDirectory("/data"));
}

TEST(ParseFixedStartTest, ADayOrADayAndATime) {
  struct Case {
    const char* text;
    std::optional<FixedStart> expected;
  };
  const Case cases[] = {
      {"2020-07-15", FixedStart{{2020, 7, 15, 0, 0, 0}, false}},
      {"2020-07-15T09:59:50", FixedStart{{2020, 7, 15, 9, 59, 50}, true}},
      {"2020-07-15T24:00:00", std::nullopt},
      {"2020-07-15T09:60:00", std::nullopt},
      {"2019-02-29T10:00:00", std::nullopt},
      {"2020-07-15 09:59:50", std::nullopt},
      {"2020-07-15T9:59:50", std::nullopt},
      {"2020-07-15T09:59", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseFixedStart(c.text), c.expected) << c.text;
}

// Given a time, the clock starts there and runs on with the monotonic clock
// below, across midnight too; the base's own time of day plays no part.
TEST(FixedDateEnvTest, AGivenTimeRunsOnFromThere) {
  auto owned = std::make_unique<MemoryEnv>();
  MemoryEnv& base = *owned;
  base.fake_clock().Set({2026, 12, 13, 8, 0, 0});
  FixedDateEnv env(std::move(owned), {2020, 7, 15, 23, 59, 50}, true);
  EXPECT_EQ(env.clock().Now(), (CivilTime{2020, 7, 15, 23, 59, 50}));
  env.clock().SleepFor(std::chrono::seconds(9));
  EXPECT_EQ(env.clock().Now(), (CivilTime{2020, 7, 15, 23, 59, 59}));
  env.clock().SleepFor(std::chrono::seconds(11));
  EXPECT_EQ(env.clock().Now(), (CivilTime{2020, 7, 16, 0, 0, 10}));
}

}  // namespace
}  // namespace dodu::platform
