// A print run's dispatch for the shell tests: every job taken, none printed.
#ifndef DODU_TESTS_SHELL_PRINT_RUN_TESTUTIL_H_
#define DODU_TESTS_SHELL_PRINT_RUN_TESTUTIL_H_

#include <string>
#include <utility>
#include <vector>

#include "shell/internal/print_run.h"

namespace dodu::shell::testing {

class CountingDispatch final : public PrintJobDispatch {
 public:
  Status Dispatch(const std::string& job, bool one) override {
    jobs.emplace_back(job, one);
    return Status::Ok();
  }
  std::vector<std::pair<std::string, bool>> jobs;  // the job's name, for one taxpayer
};

}  // namespace dodu::shell::testing

#endif  // DODU_TESTS_SHELL_PRINT_RUN_TESTUTIL_H_
