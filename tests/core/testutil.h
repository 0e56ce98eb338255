// Shared helpers of the core tests.
#ifndef DODU_TESTS_CORE_TESTUTIL_H_
#define DODU_TESTS_CORE_TESTUTIL_H_

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "core/codepage.h"
#include "core/decimal.h"
#include "platform/message_sink.h"

namespace dodu::core::testing {

// A decimal from its text; a text that is no number fails the test and gives 0.
inline Decimal D(std::string_view s) {
  auto d = Decimal::Parse(s);
  EXPECT_TRUE(d.has_value()) << s;
  return d.value_or(Decimal());
}

// The lines of every box the sink was shown, each box joined with " / ", in
// UTF-8 so that failures print readably.
inline std::vector<std::string> BoxTexts(const platform::RecordingSink& sink) {
  std::vector<std::string> out;
  for (const auto& box : sink.boxes) {
    std::string joined;
    for (const auto& line : box.lines) {
      if (!joined.empty()) joined += " / ";
      joined += Cp850ToUtf8(line);
    }
    out.push_back(joined);
  }
  return out;
}

}  // namespace dodu::core::testing

#endif  // DODU_TESTS_CORE_TESTUTIL_H_
