// The narrow seams through which the workflow below the screens reaches what it
// does not own: the operator (Prompts: confirm, choose, tell, wait with a
// status text) and the terminal's settings tables (through the table opener).
// A station with a screen answers with the toolkit's boxes and prompts; a
// batch run answers by a fixed policy (nobody sits before it); tests use
// scripted fakes.
//
// Texts passed through these interfaces are code page 850 bytes.
#ifndef DODU_DECLARATION_PROMPTS_H_
#define DODU_DECLARATION_PROMPTS_H_

#include <optional>
#include <string>
#include <vector>

#include "platform/status.h"
#include "declaration/settings_defaults.h"
#include "store/opener_context.h"

namespace dodu::declaration {

// What a message box is: news, or a failure the operator is told about.
enum class MessageKind { kInfo, kError };

class Prompts {
 public:
  virtual ~Prompts() = default;
  // A yes/no box ("S"/"N"). true yes, false no, nullopt when the operator left it
  // with Esc (the caller then changes nothing).
  virtual std::optional<bool> YesNo(const std::vector<std::string>& lines,
                                    const std::string& title) = 0;
  // A yes/no question whose yes destroys data (deleting declarations): the
  // screens start it on "Não". Default: YesNo.
  virtual std::optional<bool> ConfirmDestructive(const std::vector<std::string>& lines,
                                                 const std::string& title) {
    return YesNo(lines, title);
  }
  // A one-field window asking a whole number of at most `digits` digits, starting
  // at `initial`. nullopt on Esc.
  virtual std::optional<int> Number(const std::string& prompt, const std::string& title,
                                    int digits, int initial) = 0;
  // A box of numbered choices (the message box's numbered style): `lines` are
  // the question and its choices; the answer is the digit typed (1..9), 0 for
  // Esc or anything else. The default answers 0, as Esc would: a policy
  // without an operator chooses nothing.
  virtual int ChooseNumbered(const std::vector<std::string>& lines) {
    (void)lines;
    return 0;
  }
  // A box with a row of `options`: the 0-based option chosen, nullopt on Esc.
  // Default: Esc.
  virtual std::optional<int> Choose(const std::vector<std::string>& lines,
                                    const std::vector<std::string>& options,
                                    const std::string& title);
  // A message the operator acknowledges. Default: nobody is told.
  virtual void Tell(MessageKind kind, const std::vector<std::string>& lines,
                    const std::string& title);
  // A wait for another station: the status text shown meanwhile ("" clears
  // it), and whether the operator gave the wait up (asked before each retry).
  // Default: nothing shown, never given up (the wait runs to its limit).
  virtual void WaitStatus(const std::string& text);
  virtual bool WaitGivenUp();
};

// The waits of the table opener through a station's Prompts.
class PromptsWaitObserver : public store::WaitObserver {
 public:
  explicit PromptsWaitObserver(Prompts& prompts) : prompts_(prompts) {}
  void StatusText(const std::string& text) override { prompts_.WaitStatus(text); }
  bool EscPressed() override { return prompts_.WaitGivenUp(); }

 private:
  Prompts& prompts_;
};

// The terminal's settings record (table 42) and the installation defaults
// (table 43), as the dispatcher needs them.
class SettingsTables {
 public:
  virtual ~SettingsTables() = default;
  // Opens tables 43 and 42 and finds the terminal's settings record; run before
  // the actions 21 to 36. A failure has already been told to the operator (the
  // opener does so); the action is then not run.
  virtual Status Open() = 0;
  // Closes both again, after the action.
  virtual void Close() = 0;
  // Writes fields of the terminal's settings record under a record lock with a
  // 5-second wait. kLocked when refused: the values are then simply not stored.
  virtual Status WriteConfig(const FieldValues& fields) = 0;
  // The same for the single record of table 43.
  virtual Status WriteDefine(const FieldValues& fields) = 0;
  // True when `code` is in the status table (table 66).
  virtual bool StatusCodeExists(int code) = 0;
};

}  // namespace dodu::declaration

#endif  // DODU_DECLARATION_PROMPTS_H_
