// GET_CODIGO and its outcomes, the name search, the search in the other
// folders and the selection loop of DECLARA.
#include "shell/internal/selection.h"

#include "core/codepage.h"
#include "core/ids.h"
#include "declaration/ledger.h"
#include "declaration/record_fields.h"
#include "entry/edita.h"
#include "screen/dialog.h"
#include "screen/form.h"
#include "screen/form_variables.h"
#include "screen/message_box.h"
#include "shell/internal/form_values.h"
#include "shell/internal/screen_helpers.h"
#include "shell/internal/selection_windows.h"
#include "shell/station.h"
#include "store/folder_list.h"
#include "store/opener.h"
#include "store/record_values.h"
#include "store/work_areas.h"

namespace dodu::shell {
namespace {

using core::Cp850;

using form_values::Padded;

// An empty string also counts as blank, because find_first_not_of then returns npos.
bool Blank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

using form_values::Trim;

using screen_helpers::Utf8YesNo;

using screen_helpers::Utf8Box;

// The data folder as the operator's system writes it: the native path.
std::string FolderShown(const SelectionContext& s) {
  // The context holds the folder in UTF-8, and the frame gets it converted to code page 850.
  return core::Utf8ToCp850(s.ctx.data_folder);
}

// Every lookup of the register comes through here, so a closed register becomes a NotFound status
// instead of a null area.
Result<store::WorkArea*> Register(SelectionContext& s) {
  store::WorkArea* reg = s.areas.Get(store::kRegisterArea);
  if (reg == nullptr) return Status::NotFound("the register is not open");
  return reg;
}

// The register record of `cpf` in CPF order, or nullopt.
Result<std::optional<store::Record>> SeekCpf(store::WorkArea& reg, const std::string& cpf) {
  // CPF order is set on every call because BNOME2 and BUSCA_OUTRO put the register in name order
  // (order 2).
  DODU_RETURN_IF_ERROR(reg.SetOrder(1));
  DODU_ASSIGN_OR_RETURN(bool found, reg.Seek(cpf));
  // A miss is not an error. The Result stays ok and holds an empty optional.
  if (!found) return std::optional<store::Record>();
  DODU_ASSIGN_OR_RETURN(store::Record r, reg.Current());
  return std::optional<store::Record>(std::move(r));
}

// Does this terminal's work copy of the register exist (TMP_09 + terminal)?
bool RegisterCopyExists(const store::OpenerContext& ctx) {
  // The name is built from work copy number 9 and the terminal, with .DBF appended.
  const std::string path =
      platform::JoinPath(ctx.work_folder, declaration::WorkCopyName(9, ctx.terminal) + ".DBF");
  Result<std::string> on_disk = platform::ResolveExisting(ctx.env, path);
  // The path must both resolve and exist. Any failure reads as no copy.
  return on_disk.ok() && ctx.env.Exists(*on_disk);
}

// The CPF and name of this terminal's work copy of the register, opened
// exclusively and closed again; nullopt when it cannot be opened or is empty.
std::optional<std::pair<std::string, std::string>> ReadRegisterCopy(SelectionContext& s) {
  if (!RegisterCopyExists(s.ctx)) return std::nullopt;
  // The selected area is saved so it can be selected again after the copy is closed.
  const store::WorkAreaId selected = s.areas.current();
  if (!store::OpenWorkCopy(s.ctx, s.areas, 9, true).ok()) return std::nullopt;
  std::optional<std::pair<std::string, std::string>> out;
  store::WorkArea* copy = s.areas.Get(store::kRegisterCopyArea);
  // Only the first record of the copy is read.
  if (copy != nullptr && copy->Top().ok() && !copy->eof()) {
    if (Result<store::Record> r = copy->Current(); r.ok()) {
      out.emplace(store::TextOr(*r, "CPF"), store::TextOr(*r, "NOMECONTR"));
    }
  }
  // An opened copy with no readable record gives a blank CPF and name at the field widths, 11 and
  // 53. Callers can then tell no copy (nullopt) from a copy with no taxpayer, which DIRETO reports
  // with kNoLastCpf.
  if (!out) out.emplace(std::string(11, ' '), std::string(53, ' '));
  // The copy is closed on every path once it has been opened.
  s.areas.Close(store::kRegisterCopyArea);
  s.areas.Select(selected);
  return out;
}

// A declaration marked by a terminal that is running.
constexpr char kInUseLine1[] = "A declaração desse contribuinte está aberta no terminal ";
constexpr char kInUseLine1End[] = ", em uso.";
constexpr char kInUseLine2[] = "Ela só pode ser aberta aqui depois de fechada lá.";
// Option 12 for a declaration this terminal has to recover first.
constexpr char kLedgerRecoverLine1[] =
    "A declaração desse contribuinte não terminou corretamente neste terminal.";
constexpr char kLedgerRecoverLine2[] =
    "Abra-a antes pela opção Abrir para recuperá-la; depois faça os lançamentos.";
constexpr char kLedgerUnfinished[] = "Os lançamentos interrompidos não puderam ser gravados:";

// This terminal killed inside option 12 for the selected taxpayer: its
// entries are written back and its mark cleared, so that the mark is neither
// taken for a declaration left open here (recovering those work copies would
// undo the transfer) nor for one open elsewhere. False after the error box
// when that cannot be done.
bool FinishInterruptedLedger(SelectionContext& s, std::string& nusuat) {
  // This reads s.state.cpf, so the taxpayer must already be in the state. Without an interrupted
  // ledger nothing is done.
  if (!declaration::LedgerInterrupted(s.ctx, s.state.cpf)) return true;
  const store::WorkAreaId selected = s.areas.current();
  Status st = declaration::FinishInterruptedLedger(s.ctx, s.areas, s.state.cpf);
  // The selection is restored whether or not the finish worked.
  s.areas.Select(selected);
  if (!st.ok()) {
    // The status message is in code page 850 and is converted to UTF-8 for the box.
    Utf8Box(s.tk, {kLedgerUnfinished, core::Cp850ToUtf8(st.message())});
    return false;
  }
  // Once the mark is cleared, a NUSUAT naming this terminal no longer means an open declaration
  // here. Clearing the caller's copy stops the checks that follow from treating it as one. The
  // comparison is on the trimmed value.
  if (Trim(nusuat) == s.ctx.terminal) nusuat.clear();
  return true;
}

// The open-elsewhere and recovery check of a register record whose NUSUAT is
// `nusuat`. False when the operator will not go on.
bool CheckOpenElsewhere(SelectionContext& s, std::string nusuat) {
  // nusuat is taken by value, so clearing it here does not touch the caller's string.
  if (!FinishInterruptedLedger(s, nusuat)) return false;
  const std::string terminal = Trim(nusuat);
  // With no terminal mark, the declaration is free.
  if (terminal.empty()) return true;
  if (terminal == s.ctx.terminal) {
    // This is this terminal's own mark. If a leftover work copy of the register names the same
    // CPF, a declaration was left open here. The operator chooses whether to recover it, and
    // lrecupera keeps the answer for ExistingKind.
    std::optional<std::pair<std::string, std::string>> copy = ReadRegisterCopy(s);
    if (copy && copy->first == s.state.cpf) {
      s.state.lrecupera = Utf8YesNo(s.tk, {kRecoverLine1, kRecoverLine2});
      if (s.state.lrecupera) s.tk.DropPendingKeys();
    }
    // Whatever the answer, the selection goes on.
    return true;
  }
  // The question is for a declaration a stopped station left marked; while
  // that station runs, both would edit and the last save would undo the other.
  if (store::IsTerminalRunning(s.ctx, terminal)) {
    Utf8Box(s.tk, {kInUseLine1 + terminal + kInUseLine1End, kInUseLine2});
    return false;
  }
  // The marking station is not running, so the operator decides whether to take the declaration
  // over.
  return Utf8YesNo(s.tk, {declaration::kElsewhereLine1 + terminal, declaration::kElsewhereLine2,
                          declaration::kElsewhereLine3});
}

// Option 12 posts into the stored declaration: refused while a running
// station has it open (its save would put its records back over the
// postings) and while this terminal still has to recover it (the recovery
// would do the same).
bool CheckLedgerSelection(SelectionContext& s, std::string nusuat) {
  // This runs first, so an interrupted ledger of this terminal is finished and its mark cleared
  // before the mark is read here.
  if (!FinishInterruptedLedger(s, nusuat)) return false;
  const std::string terminal = Trim(nusuat);
  // A pending recovery means this terminal's own mark plus recovery files still present.
  if (terminal == s.ctx.terminal && declaration::RecoveryFilesExist(s.ctx, s.state.cpf)) {
    Utf8Box(s.tk, {kLedgerRecoverLine1, kLedgerRecoverLine2});
    return false;
  }
  // A mark from another terminal gets the same running-or-stopped check as options 11 and 13.
  if (terminal.empty() || terminal == s.ctx.terminal) return true;
  return CheckOpenElsewhere(s, nusuat);
}

// Loads the chosen declaration through the hook (skipped when unset).
bool Load(SelectionContext& s, declaration::LoadKind kind, int code) {
  // Without a load hook, every selection counts as loaded.
  if (!s.hooks.load) return true;
  declaration::LoadRequest req;
  req.kind = kind;
  req.cpf = s.state.cpf;
  req.name = s.state.nomecontr;
  req.menu_option = code;
  // A failed load only becomes false here, and its status is dropped.
  return s.hooks.load(req).ok();
}

declaration::LoadKind ExistingKind(const SelectionContext& s) {
  // This relies on lrecupera having been set beforehand by F4 or by the recovery question in
  // CheckOpenElsewhere.
  return s.state.lrecupera ? declaration::LoadKind::kRecovery : declaration::LoadKind::kExisting;
}

// F4's warning before reusing work copies that a later save elsewhere may
// have made stale.
bool RecoveryCheck(SelectionContext& s, const std::string& nusuat) {
  // A recovery_check hook, when set, replaces both the warning test and the question.
  if (s.hooks.recovery_check) return s.hooks.recovery_check(s.state.cpf, nusuat);
  if (!declaration::RecoveryNeedsWarning(nusuat, s.ctx.terminal)) return true;
  return Utf8YesNo(s.tk, {kStaleLine1, kStaleLine2});
}

// The end of a selection in which a declaration was opened: the register
// record of the last CPF gets ORDEM 0 (5-second lock). Only a record the seek
// found is written: a new taxpayer left without saving has none, and the
// record the register happened to be on is someone else's.
void EndDeclarationSelection(SelectionContext& s) {
  // With no CPF chosen there is nothing to write.
  if (Blank(s.ult_cpf)) return;
  // MUDADIR gets the data folder and the last CPF before the register is read. Any failure skips
  // the write.
  if (!store::MUDADIR(s.ctx, s.areas, s.ctx.data_folder, s.ult_cpf).ok()) return;
  store::WorkArea* reg = s.areas.Get(store::kRegisterArea);
  if (reg == nullptr) return;
  // The CPF is padded to the 11-character key so the CPF-order seek compares the whole key.
  Result<std::optional<store::Record>> rec = SeekCpf(*reg, Padded(s.ult_cpf, 11));
  // A failed seek or a miss ends here. The status of the write itself is ignored too.
  if (!rec.ok() || !*rec) return;
  (void)declaration::WriteCurrentFields(s.ctx, *reg, {declaration::NumericField("ORDEM", 0)}, 5);
}

void NotAvailable(SelectionContext& s, int code) {
  // Options without a hook report through this callback. When it is unset, nothing is shown.
  if (s.not_available) s.not_available(code);
}

// ---- the input of the CPF or the name ----

enum class InputEnd { kEscaped, kChosen };

// Puts a CPF and a name into the form: the active field through its editor,
// the other through the variables.
void FillForm(screen::VariableStore& vars, screen::ActiveField& f, const std::string& cpf,
              const std::string& name) {
  // Both values are padded to the field widths: 11 for the CPF and 53 for the name.
  if (f.name() == "CPF") {
    (void)f.set_value(Padded(cpf, 11));
    (void)vars.Set("NOMECONTR", Padded(name, 53));
  } else {
    (void)f.set_value(Padded(name, 53));
    (void)vars.Set("CPF", Padded(cpf, 11));
  }
}

// An unknown variable and a non-text value both give an empty string, so callers need no checks.
std::string FormText(const screen::VariableStore& vars, const char* name) {
  Result<screen::EditValue> v = vars.Get(name);
  if (!v.ok()) return "";
  const std::string* s = std::get_if<std::string>(&*v);
  return s != nullptr ? *s : "";
}

// This edits the CPF and name of s.state in a two-field form carrying the option's hot keys. Only
// a chosen end writes the padded form values back into s.state.cpf and s.state.nomecontr.
Result<InputEnd> ReadInput(SelectionContext& s, int code) {
  screen::Toolkit& tk = s.tk;
  screen::MapVariableStore vars;
  // The form starts from the state, so a CPF DECLARA prefilled from the last one shows at once.
  vars.Define("CPF", Padded(s.state.cpf, 11));
  vars.Define("NOMECONTR", Padded(s.state.nomecontr, 53));
  // Set when a key has chosen the taxpayer: leaving the name field then runs
  // no name search.
  bool chosen_by_key = false;

  std::vector<screen::FormField> fields(2);
  fields[0].row = kCpfRow;
  fields[0].col = kCpfCol;
  fields[0].name = "CPF";
  fields[0].picture = "@R 999.999.999-99";
  // The lambda passed to ValCpf lets it put a name into NOMECONTR. ValCpf's result decides whether
  // the field can be left.
  fields[0].valid = [&s](screen::VariableStore& v, screen::ActiveField&) {
    return core::ValCpf(s.ctx.sink, FormText(v, "CPF"), true, core::CpfMode::kSelection,
                        [&v](const std::string& name) { (void)v.Set("NOMECONTR", name); });
  };
  fields[1].row = kCpfRow;
  fields[1].col = kNameCol;
  fields[1].name = "NOMECONTR";
  fields[1].picture = "@!";
  // The name field is entered only while the CPF is blank, so a typed CPF skips it.
  fields[1].when = [](screen::VariableStore& v) { return Blank(FormText(v, "CPF")); };
  // Leaving the name runs BNOME2 unless a hot key already chose. A failed or empty search keeps
  // the cursor in the field. A pick is copied from s.state into the form.
  fields[1].valid = [&s, &chosen_by_key](screen::VariableStore& v, screen::ActiveField& f) {
    if (chosen_by_key) return true;
    Result<bool> picked = BNOME2(s, Trim(FormText(v, "NOMECONTR")));
    if (!picked.ok() || !*picked) return false;
    FillForm(v, f, s.state.cpf, s.state.nomecontr);
    return true;
  };

  screen::FormOptions options;
  options.exit_keys = {};
  // pick turns a list call into a hot key. A chosen taxpayer fills both fields, sets chosen_by_key
  // and leaves the form. A closed list or an error keeps the form going.
  auto pick = [&](std::function<Result<std::optional<entry::RegisterPick>>()> list) {
    return [&, list](screen::Toolkit&, screen::VariableStore& v, screen::ActiveField& f) {
      Result<std::optional<entry::RegisterPick>> p = list();
      if (!p.ok() || !*p) return screen::HotKeyAction::kContinue;
      FillForm(v, f, (*p)->cpf, (*p)->name);
      chosen_by_key = true;
      return screen::HotKeyAction::kLeave;
    };
  };
  // With no register_list hook, the list gives an empty pick and the key does nothing.
  auto list_in = [&s](entry::RegisterOrder order) {
    return [&s, order]() -> Result<std::optional<entry::RegisterPick>> {
      if (!s.hooks.register_list) return std::optional<entry::RegisterPick>();
      entry::RegisterListRequest req;
      req.order = order;
      // The rural-only flag that F8 toggles also filters F1, F2 and F3.
      req.rural_only = s.state.only_rural;
      return s.hooks.register_list(req);
    };
  };
  options.hot_keys.push_back({screen::Key::F(1), pick(list_in(entry::RegisterOrder::kName))});
  options.hot_keys.push_back({screen::Key::F(2), pick(list_in(entry::RegisterOrder::kCpf))});
  options.hot_keys.push_back({screen::Key::F(3), pick(list_in(entry::RegisterOrder::kStatus))});
  options.hot_keys.push_back(
      {screen::Key::F(7),
       [&s, code](screen::Toolkit&, screen::VariableStore&, screen::ActiveField&) {
         (void)MOS_DIR(s);
         // After the folder list, option 11 draws its key line again.
         if (code == 11) s.frame.ShowKeyLine();
         return screen::HotKeyAction::kContinue;
       }});
  // F8 toggles rural-only and opens the list in CPF order.
  options.hot_keys.push_back({screen::Key::F(8), pick([&s] { return SO_AAR(s); })});
  // F4, F5, F6 and F11 exist only for option 11.
  if (code == 11) {
    options.hot_keys.push_back({screen::Key::F(4), [&](screen::Toolkit&, screen::VariableStore& v,
                                                       screen::ActiveField& f) {
                                  // DIRETO takes the last CPF from this terminal's work copy and
                                  // also puts its name into s.state.
                                  Result<std::optional<std::string>> last = DIRETO(s);
                                  if (!last.ok() || !*last) return screen::HotKeyAction::kContinue;
                                  FillForm(v, f, **last, s.state.nomecontr);
                                  // lrecupera marks the choice as a recovery. GET_CODIGO reads it
                                  // as by_f4, and ExistingKind loads a recovery.
                                  s.state.lrecupera = true;
                                  chosen_by_key = true;
                                  return screen::HotKeyAction::kLeave;
                                }});
    options.hot_keys.push_back(
        {screen::Key::F(5), [&s](screen::Toolkit&, screen::VariableStore&, screen::ActiveField&) {
           if (s.hooks.corrected_list) s.hooks.corrected_list();
           return screen::HotKeyAction::kContinue;
         }});
    options.hot_keys.push_back({screen::Key::F(6), [&s](screen::Toolkit&, screen::VariableStore& v,
                                                        screen::ActiveField& f) {
                                  // When the cursor is in the CPF field, the text being edited
                                  // there is preferred over the variable.
                                  std::string cpf = FormText(v, "CPF");
                                  if (f.name() == "CPF") {
                                    if (Result<screen::EditValue> typed = f.value(); typed.ok()) {
                                      if (const auto* t = std::get_if<std::string>(&*typed))
                                        cpf = *t;
                                    }
                                  }
                                  (void)MOS_DETAL(s, cpf);
                                  return screen::HotKeyAction::kContinue;
                                }});
    options.hot_keys.push_back({screen::Key::F(11), [&s](screen::Toolkit&, screen::VariableStore& v,
                                                         screen::ActiveField& f) {
                                  std::string cpf = FormText(v, "CPF");
                                  if (f.name() == "CPF") {
                                    if (Result<screen::EditValue> typed = f.value(); typed.ok()) {
                                      if (const auto* t = std::get_if<std::string>(&*typed))
                                        cpf = *t;
                                    }
                                  }
                                  // A CPF in the field names the taxpayer whose warnings are meant.
                                  if (!Blank(cpf)) {
                                    // The seek only positions the register. Its result is ignored
                                    // and MOS_PEND runs in any case.
                                    if (Result<store::WorkArea*> reg = Register(s); reg.ok()) {
                                      (void)SeekCpf(**reg, Padded(cpf, 11));
                                    }
                                  }
                                  (void)MOS_PEND(s);
                                  return screen::HotKeyAction::kContinue;
                                }});
  }

  screen::Form form(tk, vars, fields, options);
  DODU_ASSIGN_OR_RETURN(screen::FormResult res, form.Read());
  // A menu end counts as an escape. The state is left unchanged then.
  if (res.end == screen::FormEnd::kEscaped || res.end == screen::FormEnd::kMenu) {
    return InputEnd::kEscaped;
  }
  s.state.cpf = Padded(FormText(vars, "CPF"), 11);
  s.state.nomecontr = Padded(FormText(vars, "NOMECONTR"), 53);
  return InputEnd::kChosen;
}

}  // namespace

// The constructor keeps the caller's toolkit, context, areas, menu state and last CPF, and
// registers the entry engine profiles that MOS_DIR hands to EDITA.
SelectionContext::SelectionContext(screen::Toolkit& tk, store::OpenerContext& ctx,
                                   store::WorkAreas& areas, MainMenuState& menu,
                                   std::string& ult_cpf)
    : tk(tk), ctx(ctx), areas(areas), menu(menu), ult_cpf(ult_cpf), frame(tk) {
  entry::RegisterEngineProfiles(profiles);
}

// The name is uppercased byte by byte through the keyboard's mapping and sought in name order as a
// prefix. An exact name picks at once; otherwise a short name list opens at the typed text. A pick
// sets the state's CPF and name, padded to 11 and 53.
Result<bool> BNOME2(SelectionContext& s, const std::string& name) {
  DODU_ASSIGN_OR_RETURN(store::WorkArea * reg, Register(s));
  std::string upper;
  for (char c : name) {
    upper += static_cast<char>(screen::Key::Char(static_cast<uint8_t>(c)).upper_byte());
  }
  DODU_RETURN_IF_ERROR(reg->SetOrder(2));
  DODU_ASSIGN_OR_RETURN(bool found, reg->Seek(upper, true));
  std::optional<entry::RegisterPick> pick;
  // The seek matches a name that starts with the text typed; only the whole
  // name picks the taxpayer without the list.
  if (found && !upper.empty()) {
    DODU_ASSIGN_OR_RETURN(store::Record r, reg->Current());
    const std::string stored = store::StrippedOr(r, "NOMECONTR");
    std::string stored_upper;
    for (char c : stored) {
      stored_upper += static_cast<char>(screen::Key::Char(static_cast<uint8_t>(c)).upper_byte());
    }
    // Example: typing SOUZA when the first prefix match is SOUZA LIMA finds a record, but the
    // uppercased names differ, so the short list opens at SOUZA.
    if (stored_upper == upper) pick = entry::RegisterPick{store::TextOr(r, "CPF"), stored};
  }
  // With no hook for the list and no exact match, the search returns false.
  if (!pick && s.hooks.register_list) {
    entry::RegisterListRequest req;
    req.order = entry::RegisterOrder::kName;
    req.key = upper;
    req.rural_only = s.state.only_rural;
    req.short_list = true;
    DODU_ASSIGN_OR_RETURN(pick, s.hooks.register_list(req));
  }
  // On every path that reaches here, the register goes back to CPF order, whatever the outcome.
  if (store::WorkArea* r = s.areas.Get(store::kRegisterArea)) (void)r->SetOrder(1);
  if (!pick) return false;
  s.state.cpf = Padded(pick->cpf, 11);
  s.state.nomecontr = Padded(pick->name, 53);
  return true;
}

// This walks the folder list for a folder whose register holds value: a CPF in order 1, or a name
// prefix in order 2. A hit makes that folder the data folder, runs TROCASIM unless spouse is set,
// and leaves the register on the record. A miss in all folders restores the original folder.
Result<bool> BUSCA_OUTRO(SelectionContext& s, const std::string& value, int order, int mode,
                         bool spouse) {
  const std::string dirorig = s.ctx.data_folder;
  store::WorkArea* list = s.areas.Get(store::kFolderListArea);
  // The table name carries the context's year, so a folder counts only when it has this year's
  // register.
  const std::string register_file = "IMP09" + s.ctx.year + ".DBF";
  if (list != nullptr) {
    // The status of Top or Skip is checked at the start of each round.
    for (Status st = list->Top(); !list->eof(); st = list->Skip()) {
      DODU_RETURN_IF_ERROR(st);
      DODU_ASSIGN_OR_RETURN(store::Record entry, list->Current());
      Result<std::string> folder =
          store::FolderFromList(s.ctx, store::TextOr(entry, "DIRETOR"));
      // Folders that are blank, missing on disk, without the register table, or that MUDADIR
      // cannot open are skipped.
      if (!folder.ok() || Blank(*folder)) continue;
      Result<std::string> on_disk = platform::ResolveExisting(s.ctx.env, *folder);
      if (!on_disk.ok()) continue;
      Result<std::string> table =
          platform::ResolveExisting(s.ctx.env, platform::JoinPath(*on_disk, register_file));
      if (!table.ok() || !s.ctx.env.Exists(*table)) continue;
      if (!store::MUDADIR(s.ctx, s.areas, *on_disk, "").ok()) continue;
      DODU_ASSIGN_OR_RETURN(store::WorkArea * reg, Register(s));
      // Order 2 seeks a name prefix. Any other value is taken as CPF order.
      DODU_RETURN_IF_ERROR(reg->SetOrder(order == 2 ? 2 : 1));
      DODU_ASSIGN_OR_RETURN(bool hit, reg->Seek(value, order == 2));
      if (!hit) continue;
      DODU_ASSIGN_OR_RETURN(store::Record r, reg->Current());
      const std::string cpf = store::TextOr(r, "CPF");
      // Mode 1 copies the name found into the state, and the CPF as well unless the search was by
      // name.
      if (mode == 1) {
        s.state.nomecontr = Padded(store::TextOr(r, "NOMECONTR"), 53);
        if (order != 2) s.state.cpf = Padded(cpf, 11);
      }
      s.ctx.data_folder = *on_disk;
      if (!spouse) DODU_RETURN_IF_ERROR(store::TROCASIM(s.ctx, s.areas, mode, cpf));
      // The register of the folder found, on the record.
      DODU_ASSIGN_OR_RETURN(reg, Register(s));
      DODU_RETURN_IF_ERROR(reg->SetOrder(order == 2 ? 2 : 1));
      // The search repeats on the register fetched after TROCASIM: the name in order 2, otherwise
      // the CPF read from the record.
      DODU_ASSIGN_OR_RETURN(hit, reg->Seek(order == 2 ? value : cpf, order == 2));
      return true;
    }
  }
  // No folder held the value. The original folder is reopened with the state's CPF, and mode 1
  // blanks the name.
  s.ctx.data_folder = dirorig;
  DODU_RETURN_IF_ERROR(store::MUDADIR(s.ctx, s.areas, dirorig, s.state.cpf).status());
  if (mode == 1) s.state.nomecontr = std::string(53, ' ');
  DODU_ASSIGN_OR_RETURN(store::WorkArea * reg, Register(s));
  DODU_RETURN_IF_ERROR(reg->SetOrder(1));
  return false;
}

// nullopt is returned both when no work copy exists and, after a box, when its CPF is blank.
// Otherwise the name goes into the state and the padded CPF is returned.
Result<std::optional<std::string>> DIRETO(SelectionContext& s) {
  std::optional<std::pair<std::string, std::string>> copy = ReadRegisterCopy(s);
  if (!copy) return std::optional<std::string>();
  if (Blank(copy->first)) {
    Utf8Box(s.tk, {kNoLastCpf});
    return std::optional<std::string>();
  }
  s.state.nomecontr = Padded(copy->second, 53);
  return std::optional<std::string>(Padded(copy->first, 11));
}

Result<std::optional<entry::RegisterPick>> SO_AAR(SelectionContext& s) {
  // Each press flips the flag, so a second press turns the filter off. It lasts until GET_CODIGO
  // clears it after the input.
  s.state.only_rural = !s.state.only_rural;
  if (store::WorkArea* reg = s.areas.Get(store::kRegisterArea)) (void)reg->Top();
  if (!s.hooks.register_list) return std::optional<entry::RegisterPick>();
  entry::RegisterListRequest req;
  req.order = entry::RegisterOrder::kCpf;
  req.rural_only = s.state.only_rural;
  return s.hooks.register_list(req);
}

// This shows the folder list in a dialog and edits it through EDITA. When no folder list is open,
// it does nothing.
Status MOS_DIR(SelectionContext& s) {
  if (s.areas.Get(store::kFolderListArea) == nullptr) return Status::Ok();
  const store::WorkAreaId selected = s.areas.current();
  screen::LDialog* d = s.tk.LDLGSHOW(4, 9, 20, 70, "Pastas");
  entry::EntryContext ec{s.tk, s.ctx, s.areas, s.entry_state};
  // k starts as an ok key, so the returned status comes only from EDITA.
  Result<screen::Key> k = screen::Key();
  try {
    k = entry::EDITA(ec, s.profiles, 40);
  } catch (...) {
    if (d != nullptr) d->close();
    throw;
  }
  if (d != nullptr) d->close();
  // The area selected before editing is selected again.
  s.areas.Select(selected);
  return k.status();
}

// This reads the choice. A taxpayer in this folder, or an F4 recovery, gets the option's checks
// and load. Otherwise the other folders are searched, and option 11 can include a new taxpayer.
// True tells DECLARA to carry on with the option.
Result<bool> GET_CODIGO(SelectionContext& s, int code) {
  DODU_ASSIGN_OR_RETURN(InputEnd end, ReadInput(s, code));
  if (end == InputEnd::kEscaped) return false;
  // by_f4 is taken before the checks, because the recovery question in CheckOpenElsewhere can also
  // set lrecupera. The stale warning is only for an F4 choice.
  const bool by_f4 = s.state.lrecupera;
  // The rural-only filter lasts for one input only.
  s.state.only_rural = false;
  DODU_ASSIGN_OR_RETURN(store::WorkArea * reg, Register(s));
  DODU_ASSIGN_OR_RETURN(std::optional<store::Record> rec, SeekCpf(*reg, s.state.cpf));

  // An F4 choice takes this path even without a register record, with an empty NUSUAT.
  if (rec || s.state.lrecupera) {
    std::string nusuat;
    if (rec) {
      nusuat = store::TextOr(*rec, "NUSUAT");
      // After F4, the name from the work copy is kept.
      if (!s.state.lrecupera)
        s.state.nomecontr = Padded(store::TextOr(*rec, "NOMECONTR"), 53);
    }
    s.frame.Show(s.state.cpf, s.state.nomecontr, FolderShown(s));
    // Option 12 only checks here. Its posting runs later in DECLARA.
    if (code == 12 && !CheckLedgerSelection(s, nusuat)) return false;
    if (code == 11 || code == 13) {
      if (!CheckOpenElsewhere(s, nusuat)) return false;
      if (by_f4 && s.state.lrecupera && !RecoveryCheck(s, nusuat)) return false;
      if (!Load(s, ExistingKind(s), code)) return false;
    }
    if (code == 51 && s.hooks.print) s.hooks.print();
    // resp is N on this path. The include path sets S.
    s.state.resp = "N";
    return true;
  }

  switch (code) {
    case 12:
    case 13:
    case 16:
    case 51:
    case 61: {
      // In mode 1, BUSCA_OUTRO has moved the data folder and put the found name into the state.
      DODU_ASSIGN_OR_RETURN(bool found, BUSCA_OUTRO(s, s.state.cpf, 1, 1));
      if (!found) {
        Utf8Box(s.tk, {kNowhereLine1, kNowhereLine2});
        return false;
      }
      s.frame.FreeLine(5, "");
      s.frame.Show(s.state.cpf, s.state.nomecontr, FolderShown(s));
      if (code == 12) {
        // The entries need no work copies of the declaration: only the check.
        DODU_ASSIGN_OR_RETURN(store::WorkArea * other, Register(s));
        DODU_ASSIGN_OR_RETURN(std::optional<store::Record> found_rec, SeekCpf(*other, s.state.cpf));
        if (!CheckLedgerSelection(s, found_rec ? store::TextOr(*found_rec, "NUSUAT") : "")) {
          return false;
        }
      }
      // Options 13 and 61 load from the folder found. Option 51 only prints, and 16 needs neither.
      if ((code == 13 || code == 61) && !Load(s, declaration::LoadKind::kExisting, code)) {
        return false;
      }
      if (code == 51 && s.hooks.print) s.hooks.print();
      return true;
    }
    // Option 11: a taxpayer found elsewhere is checked and opened. If none is found, the operator
    // may include a new one, which is loaded as new with pvez set and resp S.
    case 11: {
      DODU_ASSIGN_OR_RETURN(bool found, BUSCA_OUTRO(s, s.state.cpf, 1, 1));
      if (!found) {
        if (!Utf8YesNo(s.tk, {kIncludeLine1, kIncludeLine2})) return false;
        s.state.pvez = true;
        s.state.resp = "S";
        return Load(s, declaration::LoadKind::kNew, code);
      }
      s.frame.Show(s.state.cpf, s.state.nomecontr, FolderShown(s));
      // The register of the folder found is read again for its NUSUAT.
      DODU_ASSIGN_OR_RETURN(reg, Register(s));
      DODU_ASSIGN_OR_RETURN(rec, SeekCpf(*reg, s.state.cpf));
      if (!CheckOpenElsewhere(s, rec ? store::TextOr(*rec, "NUSUAT") : "")) return false;
      return Load(s, ExistingKind(s), code);
    }
    // Any other code accepts the choice without checks.
    default:
      return true;
  }
}

// Option 51 only runs the print-selection hook. Options 62 and 63 load and hand over the taxpayer
// already in s.state, as HandOverMany sets it. The other options loop on the input. The result
// tells whether a taxpayer was chosen.
Result<bool> DECLARA(SelectionContext& s, int code) {
  store::FECHA_PROV(s.areas);
  if (code == 51) {
    if (s.hooks.print_selection) {
      s.hooks.print_selection();
    } else {
      NotAvailable(s, code);
    }
    return true;
  }
  // 62 and 63 take no input, because the taxpayer is already in the state.
  if (code == 62 || code == 63) {
    if (!s.hooks.handover) {
      NotAvailable(s, code);
      return false;
    }
    if (!Load(s, declaration::LoadKind::kExisting, code)) return false;
    s.hooks.handover();
    return true;
  }
  // A blank CPF starts the input from the last CPF chosen.
  if (Blank(s.state.cpf)) s.state.cpf = Padded(s.ult_cpf, 11);
  bool chosen = false;
  bool opened = false;  // a declaration was opened (option 11)
  for (;;) {
    // Each round reopens the data folder with the current CPF, since a search may have moved the
    // folder in the round before.
    DODU_RETURN_IF_ERROR(store::MUDADIR(s.ctx, s.areas, s.ctx.data_folder, s.state.cpf).status());
    // The recovery and first-time flags of the last round are cleared before each input.
    s.state.lrecupera = false;
    s.state.pvez = false;
    s.frame.Open(FolderShown(s), code == 11);
    // If GET_CODIGO throws, the frame is closed and the exception passes on.
    Result<bool> got = [&]() -> Result<bool> {
      try {
        return GET_CODIGO(s, code);
      } catch (...) {
        s.frame.Close();
        throw;
      }
    }();
    // An escape or refused check ends the selection with true only if an earlier round chose a
    // taxpayer. After option 11 opened a declaration, the last CPF's ORDEM is reset.
    if (!got.ok() || !*got) {
      s.frame.Close();
      if (!got.ok()) return got.status();
      if (opened) EndDeclarationSelection(s);
      return chosen;
    }
    chosen = true;
    // The chosen CPF becomes the last one and prefills the next input.
    s.ult_cpf = s.state.cpf;
    switch (code) {
      case 10: {
        s.frame.Close();
        if (!s.hooks.portal) {
          NotAvailable(s, code);
          return true;
        }
        // A taxpayer without a register record gets an access holding only the CPF.
        PortalAccess access;
        access.cpf = s.state.cpf;
        DODU_ASSIGN_OR_RETURN(store::WorkArea * reg, Register(s));
        DODU_ASSIGN_OR_RETURN(std::optional<store::Record> rec, SeekCpf(*reg, s.state.cpf));
        if (rec) {
          access.codacesso = store::TrimmedOr(*rec, "CODACESSO");
          access.senacesso = store::TrimmedOr(*rec, "SENACESSO");
          access.validsena = store::DateOr(*rec, "VALIDSENA");
          access.nascimento = store::DateOr(*rec, "NASCIMENTO");
          access.reciboatu = store::TrimmedOr(*rec, "RECIBOATU");
          access.reciboant = store::TrimmedOr(*rec, "RECIBOANT");
        }
        // When the portal hook returns true, a key is awaited.
        if (s.hooks.portal(access)) (void)s.tk.WaitKey();
        return true;
      }
      case 12:
      case 13:
      case 16: {
        s.frame.Close();
        // Option 16 has no hook here. It runs remove when that is set, and otherwise reports not
        // available.
        const auto& hook = code == 12   ? s.hooks.ledger
                           : code == 13 ? s.hooks.conference
                                        : std::function<void()>();
        if (code == 16 && s.hooks.remove) {
          s.hooks.remove(s.state.cpf);
        } else if (hook) {
          hook();
        } else {
          NotAvailable(s, code);
        }
        return true;
      }
      case 61: {
        // The provisional areas are closed both before the load and after the handover.
        store::FECHA_PROV(s.areas);
        if (!s.hooks.handover) {
          s.frame.Close();
          NotAvailable(s, code);
          return true;
        }
        const bool loaded = Load(s, declaration::LoadKind::kExisting, code);
        if (loaded) s.hooks.handover();
        store::FECHA_PROV(s.areas);
        s.frame.Close();
        return true;
      }
      case 11: {
        s.frame.Close();
        if (!s.hooks.run_declaration) {
          NotAvailable(s, code);
          return true;
        }
        // From here on, ending the loop resets ORDEM of the last CPF.
        opened = true;
        // The declaration's return code goes into the menu state. A code of 1 ends the selection.
        // Any other code returns to the input with the name blank and the CPF kept.
        s.menu.opcfim = s.hooks.run_declaration();
        if (s.menu.opcfim == 1) {
          EndDeclarationSelection(s);
          return true;
        }
        s.state.nomecontr = std::string(53, ' ');
        continue;
      }
      default:
        s.frame.Close();
        return true;
    }
  }
}

// This walks the register in CPF order and hands each taxpayer over through DECLARA. Option 63
// takes every record. Option 62 takes only records with IMPRE S, after the marking hook has run.
Result<bool> HandOverMany(SelectionContext& s, int code) {
  if (!s.hooks.handover || (code == 62 && !s.hooks.mark_for_handover)) {
    NotAvailable(s, code);
    return false;
  }
  store::FECHA_PROV(s.areas);
  DODU_RETURN_IF_ERROR(store::MUDADIR(s.ctx, s.areas, s.ctx.data_folder, "").status());
  if (code == 62 && !s.hooks.mark_for_handover()) return false;
  // Walk calls handover_walk with true on entry and with false on every way out, including error
  // returns and an abandoned walk.
  struct Walk {
    const std::function<void(bool)>& hook;
    explicit Walk(const std::function<void(bool)>& h) : hook(h) {
      if (hook) hook(true);
    }
    ~Walk() {
      if (hook) hook(false);
    }
  } walk(s.hooks.handover_walk);
  std::string last;  // the CPF handed over last; the walk goes on after it
  for (;;) {
    DODU_RETURN_IF_ERROR(store::MUDADIR(s.ctx, s.areas, s.ctx.data_folder, "").status());
    DODU_ASSIGN_OR_RETURN(store::WorkArea * reg, Register(s));
    DODU_RETURN_IF_ERROR(reg->SetOrder(1));
    // The first round starts at the top. Later rounds seek the last CPF and step past it, because
    // each handover reopens the folder and the register loses its place. If the seek misses, the
    // walk goes on from where the seek left it.
    if (last.empty()) {
      DODU_RETURN_IF_ERROR(reg->Top());
    } else {
      DODU_ASSIGN_OR_RETURN(bool found, reg->Seek(last, true));
      if (found) DODU_RETURN_IF_ERROR(reg->Skip());
    }
    std::optional<store::Record> rec;
    while (!reg->eof()) {
      DODU_ASSIGN_OR_RETURN(store::Record r, reg->Current());
      // Example: with option 62, a record whose IMPRE is N is skipped, and the next record with S
      // is handed over.
      if (code == 63 || store::TextOr(r, "IMPRE") == "S") {
        rec = std::move(r);
        break;
      }
      DODU_RETURN_IF_ERROR(reg->Skip());
    }
    if (!rec) return true;
    // An escape between taxpayers asks whether to abandon. A yes ends the walk with true.
    if (s.tk.PollEsc() && Utf8YesNo(s.tk, {kAbandonHandOver})) return true;
    last = store::TextOr(*rec, "CPF");
    s.state.cpf = Padded(last, 11);
    s.state.nomecontr = Padded(store::TextOr(*rec, "NOMECONTR"), 53);
    // An error from one handover ends the walk with that error. A false result moves on to the
    // next taxpayer.
    DODU_RETURN_IF_ERROR(DECLARA(s, code).status());
  }
}

// Options 10 to 61 are registered to DECLARA, and 62 and 63 to HandOverMany. An action is true
// only for an ok true result, so errors count as false. s and dispatcher are captured by
// reference.
void RegisterSelectionOptions(ActionRegistry& registry, SelectionContext& s,
                              Dispatcher& dispatcher) {
  // A not_available callback that is already set is kept. Otherwise it reports the option's title,
  // or an empty title for an unknown code.
  if (!s.not_available) {
    s.not_available = [&dispatcher](int code) {
      const OptionInfo* info = FindOption(code);
      dispatcher.NotAvailable(info != nullptr ? info->title : "");
    };
  }
  for (int code : {10, 11, 12, 13, 16, 51, 61}) {
    registry.Register(code, [&s, code](ActionContext&) {
      Result<bool> r = DECLARA(s, code);
      return r.ok() && *r;
    });
  }
  for (int code : {62, 63}) {
    registry.Register(code, [&s, code](ActionContext&) {
      Result<bool> r = HandOverMany(s, code);
      return r.ok() && *r;
    });
  }
}

}  // namespace dodu::shell
