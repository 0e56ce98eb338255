/*
 * Screen prompts are answered with a fixed policy instead of a key. Each question or message goes
 * to standard error as one line and is kept. Answer counts them, and past kAnswerLimit the policy
 * turns stuck: later prompts are neither shown nor kept, and Stuck then reports a cancellation
 * naming the last message kept. NextTaxpayer clears that state. Import questions follow --yes
 * instead.
 */
#include "batch/internal/batch_policy.h"

#include "core/codepage.h"
#include "core/text_helpers.h"

namespace dodu::batch {
// Blank lines are dropped and the rest trimmed and joined by spaces, e.g. title " Aviso " with
// lines {"a ", "", " b"} gives "Aviso: a b".
std::string OneLine(const std::string& title, const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) {
    const std::string t = core::Trimmed(core::Cp850ToUtf8(l));
    if (t.empty()) continue;
    if (!text.empty()) text += ' ';
    text += t;
  }
  const std::string shown_title = core::Trimmed(core::Cp850ToUtf8(title));
  return shown_title.empty() ? text : shown_title + ": " + text;
}

void BatchPolicy::Show(const std::string& title, const std::vector<std::string>& lines) {
  // A stuck policy keeps nothing more, so Stuck names the last message seen before the limit.
  if (stuck_) return;
  const std::string line = OneLine(title, lines);
  messages_.push_back(line);
  err_ << "dodu2020: " << line << '\n';
}

bool BatchPolicy::Answer() {
  if (stuck_) return false;
  // Every prompt since NextTaxpayer counts; the one past kAnswerLimit marks the policy stuck.
  if (++answers_ > kAnswerLimit) {
    stuck_ = true;
    return false;
  }
  return true;
}

// Questions and messages carry the title their box would show on a screen.
std::optional<bool> BatchPolicy::YesNo(const std::vector<std::string>& lines,
                                       const std::string& title) {
  Show(platform::BoxTitle(2, title), lines);
  (void)Answer();
  // Every yes/no question gets "no", whatever the count.
  return false;
}

std::optional<int> BatchPolicy::Number(const std::string& prompt, const std::string& title, int,
                                       int) {
  Show(title, {prompt});
  (void)Answer();
  return std::nullopt;
}

std::optional<int> BatchPolicy::Choose(const std::vector<std::string>& lines,
                                       const std::vector<std::string>&, const std::string& title) {
  Show(title, lines);
  (void)Answer();
  return std::nullopt;
}

void BatchPolicy::Tell(declaration::MessageKind kind, const std::vector<std::string>& lines,
                       const std::string& title) {
  Show(platform::BoxTitle(kind == declaration::MessageKind::kError ? 8 : 0, title), lines);
  (void)Answer();
}

void BatchPolicy::Box(int style, const std::vector<std::string>& lines, const std::string& title) {
  Show(platform::BoxTitle(style, title), lines);
  (void)Answer();
}

bool BatchPolicy::ImportQuestion(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += (text.empty() ? "" : " ") + core::Cp850ToUtf8(l);
  // The answer is echoed as S or N after the question.
  err_ << "dodu2020: " << text << (import_yes_ ? " -> S" : " -> N") << '\n';
  return import_yes_;
}

void BatchPolicy::NextTaxpayer() {
  // Count, stuck state and kept messages start over, so the limit applies per taxpayer (per folder
  // in the import).
  answers_ = 0;
  stuck_ = false;
  messages_.clear();
}

Status BatchPolicy::Stuck() const {
  if (!stuck_) return Status::Ok();
  return Status::Cancelled(messages_.empty()
                               ? std::string("a question without a batch answer")
                               : "a question without a batch answer: " + messages_.back());
}

}  // namespace dodu::batch
