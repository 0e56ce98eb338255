// The declaration check run on the open declaration: the input gathered from
// the declaration after its computations, the six stages, one warning line per
// finding in the warnings table, the counts by severity, the status line and
// the result message.
//
// Where the findings go. From the main menu (kMainMenu) into the shared
// warnings table 11, opened alone; from the declaration's screens (kCalculation,
// kDeclaration) into the open declaration's work copy of table 11, which the
// next save writes back. In both the taxpayer's earlier findings are replaced
// and the personal notes (code 0) are kept as they are. Table 11 is never
// packed: its deleted records of other taxpayers (a declaration deleted a
// moment ago, still recoverable) stay; the replacement rewrites only this
// taxpayer's records (store/replace.h).
//
// What changes in the declaration. The asset stage's completeness marks and
// the payments it removes are applied to the work copies; the main menu's run
// then closes the declaration without saving, as the check from the main menu
// always did, so only the runs from the declaration's screens keep them.
//
// Texts here are UTF-8; the table holds code page 850.
#ifndef DODU_DECLARATION_CONFERENCE_H_
#define DODU_DECLARATION_CONFERENCE_H_

#include <map>
#include <string>
#include <vector>

#include "core/date.h"
#include "housekeeping/findings.h"
#include "platform/status.h"

namespace dodu::store {
class Record;
class WorkArea;
struct OpenerContext;
class WorkAreas;
}  // namespace dodu::store

namespace dodu::declaration {

class DeclarationHooks;
class DeclarationSession;

enum class ConferenceMode {
  kMainMenu = 1,     // option 13: the shared table 11, the declaration closed afterwards
  kCalculation = 2,  // asked on the calculation screen: the work copy, mode 2's messages
  kDeclaration = 3,  // screen 11 and the balance screen: the work copy, no message
};

// One warning code of table 54: its text, severity (1 error, 2 danger,
// 3 attention) and the screen it sends to when the finding names none.
struct WarningCode {
  std::string text;  // UTF-8, trimmed
  int severity = 0;
  int screen = 0;
};
using WarningCodes = std::map<int, WarningCode>;

// Table 54 as installed (opened shared for the reading, closed again when it
// was not open before).
Result<WarningCodes> ReadWarningCodes(store::OpenerContext& ctx, store::WorkAreas& areas);

// A finding as its warning line records it.
struct WarningLine {
  int code = 99;
  std::string observ;  // the code's text + the suffix, cut to 75 characters (UTF-8)
  int severity = 0;    // 0 for a note
  int screen = 0;      // PAGINA: the finding's, else the code's
  int record = 0;      // REGIS: 0 above 999
  int option = 0;      // OPCIR
  int column = 0;      // COLUN
  bool operator==(const WarningLine&) const = default;
};
// MARCAERRO. A code missing from table 54 has no text of its own and counts
// as an attention (the operator still sees the suffix).
WarningLine MarkFinding(const housekeeping::Finding& finding, const WarningCodes& codes);

struct ConferenceCounts {
  int errors = 0;
  int dangers = 0;
  int attentions = 0;
  int findings = 0;  // every line written, notes included
  bool operator==(const ConferenceCounts&) const = default;
};
ConferenceCounts CountLines(const std::vector<WarningLine>& lines);

// The status line while a stage runs and once the check is done.
std::string CheckingStatusLine(housekeeping::Stage stage);
std::string CheckedStatusLine(const ConferenceCounts& counts);

inline constexpr char kDeclarationOk[] = "Declaração OK e pronta para transferir";
// The message a run ends with (empty: none): "Declaração OK ..." when nothing
// at all was found outside kDeclaration; kCalculation's four two-line texts by
// the severities present.
std::vector<std::string> ResultMessage(ConferenceMode mode, const ConferenceCounts& counts);

// What the run shows. Every default shows nothing.
class ConferenceDisplay {
 public:
  virtual ~ConferenceDisplay() = default;
  virtual void StatusLine(const std::string& /*text*/) {}
  virtual void Message(const std::vector<std::string>& /*lines*/) {}
};

// The check's input from the open declaration as its computations left it:
// the declaration and register variables, the figures the calculation screens
// read (the direct-donation rooms through the hooks, the annual table's first
// band) and the live records of the work copies.
Result<housekeeping::CheckInput> GatherCheckInput(DeclarationSession& session,
                                                  DeclarationHooks& hooks, core::Date today);

// Applies the asset marks (JA_FEZ, I7_7) and removes the payments the check
// removed, in the work copies of tables 04 and 06.
Status ApplyCheckOutcome(DeclarationSession& session, const housekeeping::CheckOutcome& outcome);

struct ConferenceReport {
  ConferenceCounts counts;
  std::vector<WarningLine> lines;
  std::vector<std::string> message;  // as shown
};

// CONFERE on the open declaration. kMainMenu closes the declaration (without
// saving) before it returns, whatever the outcome; the caller then shows the
// taxpayer's warnings (ShowWarningsWorkFile).
Result<ConferenceReport> RunConference(DeclarationSession& session, DeclarationHooks& hooks,
                                       ConferenceMode mode, core::Date today,
                                       ConferenceDisplay& display);

}  // namespace dodu::declaration

#endif  // DODU_DECLARATION_CONFERENCE_H_
