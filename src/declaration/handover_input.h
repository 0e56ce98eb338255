// The hand-over of the open declaration below the screens: its input (the
// snapshot of the open work copies with the station's clock and reference
// tables, and the settings of the run), the taxpayer's register writes under
// the record lock, and the hand-over itself with the operator reached through
// the station's prompts and message sink.
//
// The main menu's hand-over settings come in as HandOverMenuSettings: the
// screens pass the menu's current state, a batch run its own official folder.
// The final save's hand-over reads them through a HandOverMenuSource at the
// moment it runs, since the operator may change them while the station runs.
#ifndef DODU_DECLARATION_HANDOVER_INPUT_H_
#define DODU_DECLARATION_HANDOVER_INPUT_H_

#include <functional>
#include <string>
#include <vector>

#include "handover/handover.h"
#include "platform/status.h"

namespace dodu::store {
struct OpenerContext;
class WorkAreas;
}  // namespace dodu::store

namespace dodu::declaration {

class DeclarationSession;
class Prompts;
struct StationContext;
struct TerminalSettings;

// What the hand-over reads of the main menu's settings.
struct HandOverMenuSettings {
  std::string locirpf;  // the official program's folder with its separator (code page 850); "" none
  int env_stat = 2;     // 1: a status is set after the hand-over
  int opc_tran = 7;     // that status
};
// The settings as the terminal's record holds them (the menu starts from these).
HandOverMenuSettings HandOverMenuSettingsOf(const TerminalSettings& t);

// The main menu's hand-over settings as they stand when called: a station with
// a menu reads its menu's run state; unset where there is no menu (batch).
using HandOverMenuSource = std::function<HandOverMenuSettings()>;

// AVISOSRF, the guard before a hand-over (UTF-8).
inline constexpr char kNoOfficialFolder[] =
    "Preencha abaixo em Pasta do IRPF a pasta do programa da receita";
inline constexpr char kAvoidOpenProgram1[] =
    "Evite enviar declarações para a Receita com o IRPF sendo";
inline constexpr char kAvoidOpenProgram2[] =
    "usado. Ele aberto poderá causar problemas com os dados.";

// AVISOSRF through the operator's prompts: without an official folder
// (`menu.locirpf` blank) an error message and false; otherwise the warning to
// keep the official program closed while handing over, and true.
bool HandOverGuard(Prompts& prompts, const HandOverMenuSettings& menu);

// The hand-over's operator side over the station: boxes through the message
// sink (the style as given), the status line, the error beep (800 Hz, 200 ms),
// questions through Prompts::YesNo (Esc or no answer: no) and the numbered
// choice through Prompts::ChooseNumbered.
class PromptsHandOverDialog final : public handover::Dialog {
 public:
  explicit PromptsHandOverDialog(StationContext& st) : st_(st) {}
  void TitledBox(int style, const std::vector<std::string>& lines,
                 const std::string& title) override;
  void StatusLine(const std::string& text) override;
  void Beep() override;
  bool Confirm(const std::vector<std::string>& lines) override;
  int Choose(const std::vector<std::string>& lines) override;

 private:
  StationContext& st_;
};

// The taxpayer's register record (table 09, area 9) written field by field
// under REC_LOCK(5). When area 9 is open (option 63 walks it) it is used and
// put back on the record it was on; otherwise the register is opened shared
// for the write and closed again. kNotFound when the taxpayer has no record.
class StationRegisterWriter : public handover::RegisterWriter {
 public:
  StationRegisterWriter(store::OpenerContext& ctx, store::WorkAreas& areas, std::string cpf)
      : ctx_(ctx), areas_(areas), cpf_(std::move(cpf)) {}
  Status Apply(const std::vector<handover::RegisterChange>& changes) override;

 private:
  store::OpenerContext& ctx_;
  store::WorkAreas& areas_;
  std::string cpf_;
};

// The snapshot of the open declaration: the CPF, the station's clock, the
// debit deadline and the exercise's constants, the country and municipality
// lookups over the installation folder (read when asked; "" when unknown or
// unreadable; through `municipalities` when given), and the rows of the
// session's work copies. The store's status when a work copy cannot be read.
Result<handover::Snapshot> StationSnapshot(StationContext& st, DeclarationSession& session,
                                           handover::MunicipalityCodes* municipalities = nullptr);

// The hand-over settings of the station: the official folder from `menu.locirpf`
// (native; "" when blank or not convertible), the work folder, the terminal,
// ENV_STAT/OPC_TRAN and the seal run from the program's start folder (the
// installation folder when that is not known).
handover::HandoverSettings StationHandoverSettings(const StationContext& st,
                                                   const HandOverMenuSettings& menu,
                                                   int option_code);

// Hands the open declaration over and tells the operator the outcome (the
// hand-over's own boxes tell its failures; a success says so). A work copy
// that cannot be read writes nothing and is told in an error box. The status
// line is cleared afterwards, except after a success of options 62 and 63
// (a walk over many declarations tells each on that line alone).
// `session_state` keeps the automatic-debit question's answer across one run.
// The report's status: OK when transferred.
handover::HandoverReport HandOverOpenDeclaration(StationContext& st, DeclarationSession& session,
                                                 const HandOverMenuSettings& menu, int option_code,
                                                 handover::WriteOptions& session_state);

// The final save's hand-over (option code 11), HandOverGuard first:
// kCancelled without an official folder (nothing written); OK when it
// transferred; otherwise the hand-over's status (kIoError when it gave none).
// `run_state` lives as long as the station's run.
Status HandOverOnSave(StationContext& st, DeclarationSession& session,
                      const HandOverMenuSettings& menu, handover::WriteOptions& run_state);

}  // namespace dodu::declaration

#endif  // DODU_DECLARATION_HANDOVER_INPUT_H_
