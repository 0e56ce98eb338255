// The terminal of a batch run: nobody sits before it. It keeps the screen in
// memory like the virtual terminal, writes every message box the program puts
// up to the error stream (UTF-8), and answers every question with Esc, which
// refuses it (a yes/no box answers "N", a wait gives up, a message is
// acknowledged). A code path that keeps asking past a limit has no batch
// answer: the read throws BatchStuck naming the last message, and the run
// reports the taxpayer as failed.
#ifndef DODU_SHELL_BATCH_TERMINAL_H_
#define DODU_SHELL_BATCH_TERMINAL_H_

#include <ostream>
#include <stdexcept>
#include <string>

#include "screen/virtual_terminal.h"

namespace dodu::shell {

class BatchStuck : public std::runtime_error {
 public:
  explicit BatchStuck(const std::string& what) : std::runtime_error(what) {}
};

class BatchTerminal : public screen::VirtualTerminal {
 public:
  // How many questions one taxpayer may be asked before the run gives up.
  static constexpr int kAnswerLimit = 200;

  BatchTerminal(platform::Clock& clock, std::ostream& err) : VirtualTerminal(clock), err_(err) {}

  std::optional<screen::Key> ReadKey(int timeout_ms) override;
  void MessageShown(std::string_view title, const std::vector<std::string>& lines) override;
  // Programs that take the terminal over (a pager, a viewer) have no screen here.
  Result<platform::SpawnResult> Launch(const std::vector<std::string>& argv,
                                       const platform::SpawnOptions& options) override;

  // A new taxpayer: the count of answers starts again and the messages are forgotten.
  void NextTaxpayer();
  // The messages shown since NextTaxpayer, one line each (UTF-8), for the
  // reason of a failure.
  const std::vector<std::string>& messages() const { return messages_; }

 private:
  std::ostream& err_;
  int answers_ = 0;
  std::vector<std::string> messages_;
};

}  // namespace dodu::shell

#endif  // DODU_SHELL_BATCH_TERMINAL_H_
