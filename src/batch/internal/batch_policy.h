// The operator of a batch run: nobody sits before it, so every question has a
// fixed answer, and every message goes to the error stream as one line
// ("dodu2020: " + title + ": " + the lines joined, in UTF-8).
//
// The answers: every confirmation "no" (a wait for another terminal that asks
// whether to go on gives up; a hand-over the program would ask about is
// refused); no number and no choice (as Esc on a screen); the opener's waits
// are never given up by hand, so they run to their own limits; the import's
// own questions (whether to drop a dependant past the age limit, whether to
// convert a departure or final-estate declaration into a rectifying one) get
// "yes" only when the run was told so (`import --yes`).
//
// One taxpayer may be asked at most kAnswerLimit questions (messages
// included): a code path that keeps asking has no batch answer. Past the
// limit every question is answered as Esc, nothing more is written, and
// Stuck() names the last message; the run then fails that taxpayer.
#ifndef DODU_BATCH_INTERNAL_BATCH_POLICY_H_
#define DODU_BATCH_INTERNAL_BATCH_POLICY_H_

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "declaration/prompts.h"
#include "platform/message_sink.h"
#include "platform/status.h"

namespace dodu::batch {

class BatchPolicy : public declaration::Prompts, public platform::MessageSink {
 public:
  static constexpr int kAnswerLimit = 200;

  // `err` must outlive the policy.
  BatchPolicy(std::ostream& err, bool import_yes) : err_(err), import_yes_(import_yes) {}

  // Prompts.
  std::optional<bool> YesNo(const std::vector<std::string>& lines,
                            const std::string& title) override;
  std::optional<int> Number(const std::string& prompt, const std::string& title, int digits,
                            int initial) override;
  std::optional<int> Choose(const std::vector<std::string>& lines,
                            const std::vector<std::string>& options,
                            const std::string& title) override;
  void Tell(declaration::MessageKind kind, const std::vector<std::string>& lines,
            const std::string& title) override;
  void WaitStatus(const std::string&) override {}
  bool WaitGivenUp() override { return false; }

  // MessageSink: a box is told; tones and the status line go nowhere.
  void Box(int style, const std::vector<std::string>& lines, const std::string& title) override;
  void Tone(int, int) override {}
  void StatusText(const std::string&) override {}

  // The import's own questions (code page 850 lines): the run's answer, told
  // with it (" -> S" or " -> N").
  bool ImportQuestion(const std::vector<std::string>& lines);

  // A message shown (title and lines in code page 850): written as one line
  // and kept for the reason of a failure. Nothing past the limit.
  void Show(const std::string& title, const std::vector<std::string>& lines);
  // One answer given; false once the taxpayer has had kAnswerLimit answers.
  bool Answer();

  // A new taxpayer: the count of answers starts again and the messages are forgotten.
  void NextTaxpayer();
  // The messages shown since NextTaxpayer, one line each (UTF-8).
  const std::vector<std::string>& messages() const { return messages_; }
  // Why this taxpayer cannot go on: asked past the limit. OK otherwise.
  Status Stuck() const;

 private:
  std::ostream& err_;
  bool import_yes_;
  int answers_ = 0;
  bool stuck_ = false;
  std::vector<std::string> messages_;
};

// Title and lines (code page 850) as one UTF-8 line: each line trimmed, the
// blank ones left out, joined by a space, after "title: " when there is one.
std::string OneLine(const std::string& title, const std::vector<std::string>& lines);

}  // namespace dodu::batch

#endif  // DODU_BATCH_INTERNAL_BATCH_POLICY_H_
