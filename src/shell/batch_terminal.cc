/*
 * Keeps a batch run going with nobody at the terminal. Scripted keys are used first. After that,
 * each blocking read is answered with Esc, up to kAnswerLimit times per taxpayer. Every message
 * box goes to the error stream as one trimmed UTF-8 line and is also kept in messages_, whose last
 * entry names the cause when BatchStuck is thrown. NextTaxpayer resets both the count and the
 * messages.
 */
#include "shell/batch_terminal.h"

#include "core/codepage.h"

namespace dodu::shell {
namespace {

std::string Trimmed(const std::string& s) {
  const size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

}  // namespace

std::optional<screen::Key> BatchTerminal::ReadKey(int timeout_ms) {
  if (!script_empty()) return VirtualTerminal::ReadKey(timeout_ms);
  // A zero timeout is a poll: it gets no key and does not count as an answer.
  if (timeout_ms == 0) return std::nullopt;
  // The count is raised before the test, so with a limit of 200 it is the 201st read for one
  // taxpayer that throws.
  if (++answers_ > kAnswerLimit) {
    throw BatchStuck(messages_.empty() ? std::string("a question without a batch answer")
                                       : "a question without a batch answer: " + messages_.back());
  }
  return screen::Key::Esc();
}

void BatchTerminal::MessageShown(std::string_view title, const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) {
    const std::string t = Trimmed(core::Cp850ToUtf8(l));
    // Lines that are blank after trimming are skipped, so a box's padding rows add no extra spaces
    // to the joined text.
    if (t.empty()) continue;
    if (!text.empty()) text += ' ';
    text += t;
  }
  const std::string shown_title = Trimmed(core::Cp850ToUtf8(std::string(title)));
  const std::string line = shown_title.empty() ? text : shown_title + ": " + text;
  messages_.push_back(line);
  err_ << "dodu2020: " << line << '\n';
}

Result<platform::SpawnResult> BatchTerminal::Launch(const std::vector<std::string>& argv,
                                                    const platform::SpawnOptions&) {
  return Status::Invalid((argv.empty() ? std::string("a program") : argv[0]) +
                         " needs a terminal; a batch run has none");
}

void BatchTerminal::NextTaxpayer() {
  answers_ = 0;
  messages_.clear();
}

}  // namespace dodu::shell
