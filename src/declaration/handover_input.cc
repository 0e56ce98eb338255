/*
 * Prepares and runs the hand-over of the open declaration to the official program from a station.
 * StationSnapshot fills a snapshot from the session's work areas, with country and municipality
 * lookups bound to the installation folder; StationHandoverSettings turns the menu's settings into
 * folders and status options. HandOverOpenDeclaration runs handover::HandOver with
 * PromptsHandOverDialog for the operator and StationRegisterWriter for the taxpayer's register
 * record, and HandOverOnSave adds the folder guard and folds the report into a Status. The
 * register writer leaves area 9 as it found it: closed when it opened it, otherwise back on the
 * record a walk was on.
 */
#include "declaration/handover_input.h"

#include <cctype>
#include <type_traits>
#include <variant>

#include "core/codepage.h"
#include "declaration/gains_report.h"
#include "declaration/internal/tables.h"
#include "declaration/prompts.h"
#include "declaration/session.h"
#include "declaration/station.h"
#include "handover/municipality_lookup.h"
#include "handover/table_rows.h"
#include "handover/value_formats.h"
#include "platform/paths.h"
#include "store/rec_lock.h"
#include "store/record_values.h"
#include "store/table.h"
#include "store/work_areas.h"
#include "tax/exercise.h"
#include "tax/quota.h"

namespace dodu::declaration {
namespace {

// Message box style of the failure box for an unreadable snapshot.
constexpr int kErrorStyle = 8;
// Seconds ChangeCurrent waits for the register record's lock.
constexpr int kRegisterLockSeconds = 5;

// The changes into the area's current record under its lock.
Status WriteChanges(store::OpenerContext& ctx, store::WorkArea& reg,
                    const std::vector<handover::RegisterChange>& changes) {
  // The position is taken before the change so that the lock let go below is the one on this
  // record.
  const store::RecNo n = reg.recno();
  const bool at_record = !reg.eof();
  Status st = store::ChangeCurrent(
      ctx, reg,
      [&](store::Record& r) -> Status {
        // Changes are put in order; the first failing put stops the rest and its status is the
        // result.
        for (const handover::RegisterChange& c : changes)
          DODU_RETURN_IF_ERROR(store::PutValue(r, c.field, c.value));
        return Status::Ok();
      },
      kRegisterLockSeconds);
  // The register's lock is let go afterwards, one this station held before included.
  if (at_record) reg.table().UnlockRecord(n);
  return st;
}

}  // namespace

HandOverMenuSettings HandOverMenuSettingsOf(const TerminalSettings& t) {
  HandOverMenuSettings m;
  m.locirpf = t.locirpf;
  m.env_stat = t.env_stat;
  m.opc_tran = t.opc_tran;
  return m;
}

// ---- the operator's side --------------------------------------------------------

void PromptsHandOverDialog::TitledBox(int style, const std::vector<std::string>& lines,
                                      const std::string& title) {
  st_.ctx.sink.Box(style, lines, title);
}

void PromptsHandOverDialog::StatusLine(const std::string& text) { st_.ctx.sink.StatusText(text); }

void PromptsHandOverDialog::Beep() { st_.ctx.sink.Tone(800, 200); }

bool PromptsHandOverDialog::Confirm(const std::vector<std::string>& lines) {
  return st_.prompts.YesNo(lines, "").value_or(false);
}

int PromptsHandOverDialog::Choose(const std::vector<std::string>& lines) {
  return st_.prompts.ChooseNumbered(lines);
}

// ---- the register -----------------------------------------------------------------

Status StationRegisterWriter::Apply(const std::vector<handover::RegisterChange>& changes) {
  // An empty change list touches nothing, not even the register's opening.
  if (changes.empty()) return Status::Ok();
  store::WorkArea* walked = areas_.Get(store::kRegisterArea);
  // Only a register opened by this call is closed again afterwards.
  const bool opened_here = walked == nullptr;
  if (opened_here) DODU_RETURN_IF_ERROR(internal::OpenRegister(ctx_, areas_));
  store::WorkArea* reg = areas_.Get(store::kRegisterArea);
  if (reg == nullptr) return Status::NotFound("register not open");
  const store::RecNo before = reg->recno();
  const bool was_eof = reg->eof();
  // The seek and write run inside a lambda so that the area is restored below whatever they
  // return.
  Status st = [&]() -> Status {
    DODU_ASSIGN_OR_RETURN(bool found, reg->Seek(cpf_));
    if (!found) return Status::NotFound("register record of " + cpf_);
    return WriteChanges(ctx_, *reg, changes);
  }();
  // An area that was at end of file is left on the taxpayer's record.
  if (opened_here) {
    areas_.Close(store::kRegisterArea);
  } else if (!was_eof) {
    // The walk of option 63 goes on from where it was.
    Status back = reg->GoTo(before);
    // The write's own error wins; a failed GoTo is reported only after a successful write.
    if (st.ok()) st = back;
  }
  return st;
}

// ---- the hand-over ----------------------------------------------------------------

Result<handover::Snapshot> StationSnapshot(StationContext& st, DeclarationSession& session,
                                           handover::MunicipalityCodes* municipalities) {
  handover::Snapshot s;
  s.cpf = session.cpf();
  s.year_suffix = st.ctx.year;
  s.now = st.env.clock().Now();
  s.debit_deadline = tax::SingleQuotaDebitDeadline();
  s.dependant_monthly_deduction = tax::kDependantPerMonth;
  s.simplified_discount_cap = tax::kSimplifiedLimit;
  s.simplified_discount_rate = tax::kSimplifiedRate;
  platform::Env& env = st.env;
  const std::string folder = st.ctx.installation_folder;
  // The lookup copies the folder and holds the environment by reference; the table is read when a
  // name is asked for.
  s.country_name = [&env, folder](std::string_view code) { return CountryName(env, folder, code); };
  // A caller's municipality cache serves every lookup of a run; without it each lookup goes to
  // FindMunicipalityCode over the installation folder.
  if (municipalities != nullptr) {
    s.municipality_code = [municipalities](std::string_view name, std::string_view uf) {
      return municipalities->Code(name, uf);
    };
  } else {
    s.municipality_code = [&env, folder](std::string_view name, std::string_view uf) {
      return handover::FindMunicipalityCode(env, folder, name, uf);
    };
  }
  // A work copy that cannot be read discards the whole snapshot.
  DODU_RETURN_IF_ERROR(handover::FillFromWorkAreas(session.areas(), s));
  return s;
}

handover::HandoverSettings StationHandoverSettings(const StationContext& st,
                                                   const HandOverMenuSettings& menu,
                                                   int option_code) {
  handover::HandoverSettings h;
  // A folder that cannot be converted leaves official_folder unset, and the seal's official folder
  // below with it.
  if (!menu.locirpf.empty()) {
    Result<std::string> native = st.ctx.paths.ToNative(core::Cp850ToUtf8(menu.locirpf));
    if (native.ok()) h.official_folder = *native;
  }
  h.work_folder = st.ctx.work_folder;
  h.terminal = st.ctx.terminal;
  h.option_code = option_code;
  // Only ENV_STAT 1 sets a status; the default 2 does not.
  h.set_status = menu.env_stat == 1;
  h.transmitted_status = menu.opc_tran;
  // The seal tool is looked for in the installation folder (with --demo, the
  // demonstration's folder), where the office puts it beside the settings,
  // whatever folder the station was started from; then in the official
  // program's folder.
  h.seal.start_folder = st.ctx.installation_folder;
  h.seal.official_folder = h.official_folder;
  return h;
}

handover::HandoverReport HandOverOpenDeclaration(StationContext& st, DeclarationSession& session,
                                                 const HandOverMenuSettings& menu, int option_code,
                                                 handover::WriteOptions& session_state) {
  PromptsHandOverDialog dialog(st);
  handover::HandoverReport report;
  Result<handover::Snapshot> snapshot = StationSnapshot(st, session, session_state.municipalities);
  if (!snapshot.ok()) {
    // A work copy that cannot be read: nothing is written.
    dialog.Box(kErrorStyle,
               {core::Cp850("Os dados não foram transferidos para o programa da receita!"),
                core::Utf8ToCp850(snapshot.status().ToString())});
    report.status = snapshot.status();
    return report;
  }
  const handover::HandoverSettings settings = StationHandoverSettings(st, menu, option_code);
  // The writer finds the register record by the session's CPF.
  StationRegisterWriter writer(st.ctx, st.areas, session.cpf());
  report = handover::HandOver(st.env, dialog, *snapshot, session.vars(), settings, writer,
                              session_state);
  // A walk over many declarations tells each one handed over on the status
  // line alone; that line stays until the next one replaces it.
  const bool told_on_status_line = report.transferred && (option_code == 62 || option_code == 63);
  if (!told_on_status_line) dialog.StatusLine("");
  return report;
}

bool HandOverGuard(Prompts& prompts, const HandOverMenuSettings& menu) {
  if (menu.locirpf.empty()) {
    prompts.Tell(MessageKind::kError, {core::Cp850(kNoOfficialFolder)}, "");
    return false;
  }
  prompts.Tell(MessageKind::kInfo,
               {core::Cp850(kAvoidOpenProgram1), core::Cp850(kAvoidOpenProgram2)}, "");
  return true;
}

Status HandOverOnSave(StationContext& st, DeclarationSession& session,
                      const HandOverMenuSettings& menu, handover::WriteOptions& run_state) {
  // A refused guard ends the save before any snapshot is taken or anything written.
  if (!HandOverGuard(st.prompts, menu)) return Status::Cancelled("no official-program folder");
  handover::HandoverReport r = HandOverOpenDeclaration(st, session, menu, 11, run_state);
  if (r.transferred) return Status::Ok();
  // A report that did not transfer but carries an OK status becomes kIoError, so OK is returned
  // only after a transfer.
  return r.status.ok() ? Status::IoError("not transferred") : r.status;
}

}  // namespace dodu::declaration
