// The operator's side of a print dispatch for tests that print without a
// screen: no destination chosen again, nothing viewed, every message kept.
#ifndef DODU_TESTS_PRINT_DISPATCH_TESTUTIL_H_
#define DODU_TESTS_PRINT_DISPATCH_TESTUTIL_H_

#include <optional>
#include <string>
#include <vector>

#include "print/dispatch.h"

namespace dodu::print::testing {

class TellingPorts final : public DispatchPorts {
 public:
  std::optional<std::string> Choose(const std::vector<std::string>&, const std::string&) override {
    return std::nullopt;
  }
  void View(const std::string&) override {}
  void Tell(const std::vector<std::string>& lines) override { told.push_back(lines); }

  std::vector<std::vector<std::string>> told;  // each message box, in order
};

}  // namespace dodu::print::testing

#endif  // DODU_TESTS_PRINT_DISPATCH_TESTUTIL_H_
