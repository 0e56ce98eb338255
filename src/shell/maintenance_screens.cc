// The folder prompts, the CPF change dialog and the wiring of the
// maintenance options into the dispatcher.
#include "shell/internal/maintenance_screens.h"

#include <algorithm>

#include "core/codepage.h"
#include "entry/lookup.h"
#include "screen/dialog.h"
#include "screen/form.h"
#include "screen/form_variables.h"
#include "screen/message_box.h"
#include "shell/internal/form_values.h"
#include "store/cpf_change.h"
#include "store/folder_list.h"
#include "store/maintenance_messages.h"
#include "store/opener.h"
#include "store/reindex.h"
#include "store/upgrade.h"

namespace dodu::shell {
namespace {

using core::Cp850;

using form_values::Trim;

using form_values::Padded;

using screen::ScopedDialog;

// Shows one CP850 line through AVISOSN with kind 0 and throws the answer away, so the operator
// only acknowledges it; NOVA_ROTA uses it for the blank official folder warning.
void Cp850Info(screen::Toolkit& tk, const std::string& cp850, const std::string& title = "") {
  (void)screen::AVISOSN(tk, std::vector<std::string>{cp850}, 0, {}, title);
}

}  // namespace

// Builds the default official folder from the two characters after "20": DIRPADRAO("19") gives
// "C:\ARQUIVOS DE PROGRAMAS RFB\IRPF2019\APLICACAO\DADOS". The Alt P key of NOVA_ROTA fills the
// field with it for m.ctx.year.
std::string DIRPADRAO(const std::string& year) {
  return "C:\\ARQUIVOS DE PROGRAMAS RFB\\IRPF20" + year + "\\APLICACAO\\DADOS";
}

// Decides what a typed folder means, working on the trimmed answer. Escape returns the rule as
// constructed, and so does a blank work folder. A blank official folder is accepted with a
// warning. Two characters are taken as a drive and get a separator: "C:" becomes "C:\". Up to
// three characters are accepted as typed. Anything longer must be checked: "D:\DADOS" (8
// characters) gives kCheck.
FolderRule ApplyFolderRule(FolderKind kind, bool escaped, const std::string& answer) {
  FolderRule r;
  if (escaped) return r;
  const std::string v = Trim(answer);
  if (v.empty()) {
    if (kind == FolderKind::kWork) return r;
    r.verdict = FolderRule::kAccept;
    r.warn_empty = true;
    return r;
  }
  if (v.size() == 2) {
    r.verdict = FolderRule::kAccept;
    r.value = v + "\\";
    return r;
  }
  r.value = v;
  // One or three characters, such as "X" or "D:\", are accepted without asking CRI_NDIR.
  r.verdict = v.size() <= 3 ? FolderRule::kAccept : FolderRule::kCheck;
  return r;
}

// Asks for a folder until the rule keeps the old one, accepts the answer, or CRI_NDIR succeeds on
// it. The result is padded to width, and it is empty when nothing changes.
Result<std::optional<std::string>> NOVA_ROTA(MaintenanceContext& m, FolderKind kind,
                                             const std::string& current, int width) {
  screen::Toolkit& tk = m.tk;
  const bool official = kind == FolderKind::kOfficial;
  const std::string title =
      official ? "Local do programa da Receita" : "Pasta de Trabalho dos arquivos auxiliares";
  const std::string label = official ? store::kLabelOfficial : store::kLabelData;
  ScopedDialog dialog(tk, 1, 1, 5, 78, title);
  // The status line explains the blank official folder and the Alt P key. For the work folder it
  // stays empty.
  tk.LSBDRAW({screen::Toolkit::PartSpec(
      official ? Cp850("Pasta vazia não transfere p/a Receita. ALT P preenche com o Padrão") : "")});
  // The current folder is shown above the field, cut to 76 characters so it fits inside the
  // 78-column dialog.
  tk.Write(2, 2, current.substr(0, std::min<size_t>(current.size(), 76)),
           screen::ColourOr(tk.colours().COR_2_CLI, 0x1F));

  screen::MapVariableStore vars;
  vars.Define("ROTA", Padded(current, width));
  screen::FormField field;
  field.row = 4;
  field.col = 2;
  field.name = "ROTA";
  field.picture = "@S76";
  field.width = width;
  screen::FormOptions options;
  options.exit_keys = {};
  if (official) {
    options.hot_keys.push_back({screen::Key::Alt('P'), [&](screen::Toolkit&, screen::VariableStore&,
                                                           screen::ActiveField& f) {
                                  (void)f.set_value(Padded(DIRPADRAO(m.ctx.year), width));
                                  return screen::HotKeyAction::kContinue;
                                }});
  }
  for (;;) {
    // The form is built anew on each pass, so a value put back into ROTA after a failed check is
    // what the next read shows.
    screen::Form form(tk, vars, {field}, options);
    DODU_ASSIGN_OR_RETURN(screen::FormResult res, form.Read());
    std::string answer;
    // If ROTA cannot be read, the answer stays empty, and ApplyFolderRule handles it as a blank
    // folder.
    if (Result<screen::EditValue> v = vars.Get("ROTA"); v.ok()) {
      answer = std::get<std::string>(*v);
    }
    FolderRule rule = ApplyFolderRule(kind, res.end == screen::FormEnd::kEscaped, answer);
    if (rule.warn_empty) {
      Cp850Info(tk,
                Cp850("Ao deixar em branco NÃO haverá transferência para o programa da receita!"));
    }
    if (rule.verdict == FolderRule::kKeep) return std::optional<std::string>();
    if (rule.verdict == FolderRule::kAccept)
      return std::optional<std::string>(Padded(rule.value, width));
    // A longer path goes to CRI_NDIR with the label of its kind. Only its success accepts the
    // path.
    Status ok = store::CRI_NDIR(m.ctx, rule.value, label);
    if (ok.ok()) return std::optional<std::string>(Padded(rule.value, width));
    // On failure the trimmed path goes back into the field, so the operator corrects it instead of
    // typing it again.
    vars.Define("ROTA", Padded(rule.value, width));
  }
}

// Option 21 (which 1) changes the work folder and any other value changes the official folder.
// Both go through an 80-wide prompt. Leaving the prompt without a change gives Cancelled. With
// tables null, only the in-memory values change.
Status SELAREA(MaintenanceContext& m, MainMenuState& state, declaration::SettingsTables* tables, int which) {
  const FolderKind kind = which == 1 ? FolderKind::kWork : FolderKind::kOfficial;
  std::string current;
  if (kind == FolderKind::kWork) {
    current = m.ctx.work_folder;  // as the operator's system writes it
  } else {
    current = Trim(state.rotajava);
  }
  DODU_ASSIGN_OR_RETURN(std::optional<std::string> chosen, NOVA_ROTA(m, kind, current, 80));
  if (!chosen) return Status::Cancelled();
  const std::string value = Trim(*chosen);
  if (kind == FolderKind::kWork) {
    // The work folder in use takes the native form without trailing separators: "/dados/trab/"
    // becomes "/dados/trab", while "/" stays. If the conversion fails, work_folder keeps its old
    // value, but DIRTRAB is still written.
    Result<std::string> native = m.ctx.paths.ToNative(value);
    if (native.ok()) {
      std::string n = *native;
      while (n.size() > 1 && (n.back() == '/' || n.back() == '\\')) n.pop_back();
      m.ctx.work_folder = n;
    }
    // DIRTRAB stores the path as the operator typed it, padded to 80, not the native form.
    if (tables != nullptr)
      return tables->WriteConfig({declaration::CharField("DIRTRAB", Padded(value, 80))});
    return Status::Ok();
  }
  // Kept as typed: a separator added here named another folder on the next
  // start, and the hand-over asked for a new one.
  state.rotajava = value;
  // locirpf is derived anew from the same trimmed value, so the two settings stay in step.
  state.locirpf = declaration::LocIrpf(value);
  if (tables != nullptr) return tables->WriteConfig({declaration::CharField("ROTAJAVA", value)});
  return Status::Ok();
}

// Loops over a two-field form until Escape and hands each pair of CPFs to ChangeCpf. Only a
// failure shows a message. A success leaves the form open with the same values. Only a failed form
// read makes the result anything but Ok.
Status MUDA_CPF(MaintenanceContext& m) {
  screen::Toolkit& tk = m.tk;
  {
    ScopedDialog dialog(tk, 8, 20, 13, 60, "Muda CPF");
    tk.LSBDRAW({screen::Toolkit::PartSpec("F1 Contribuintes por Nome F2 Contribuintes por CPF ")});
    screen::MapVariableStore vars;
    // Eleven blanks match the eleven digits of the "999.999.999-99" picture.
    vars.Define("CPFANT", std::string(11, ' '));
    vars.Define("CPFNOVO", std::string(11, ' '));
    tk.Write(9, 22, "CPF original:", screen::ColourOr(tk.colours().COR_SAY, 0x70));
    tk.Write(11, 22, "CPF novo    :", screen::ColourOr(tk.colours().COR_SAY, 0x70));
    std::vector<screen::FormField> fields(2);
    fields[0].row = 9;
    fields[0].col = 36;
    fields[0].name = "CPFANT";
    fields[0].picture = "@r 999.999.999-99";
    fields[1].row = 11;
    fields[1].col = 36;
    fields[1].name = "CPFNOVO";
    fields[1].picture = "@r 999.999.999-99";
    screen::FormOptions options;
    options.exit_keys = {};
    // F1 and F2: the register by name and by CPF; the CPF picked goes into
    // the field being typed.
    if (m.areas.Get(store::kRegisterArea) == nullptr) (void)store::ABERTURA(m.ctx, m.areas, 9);
    entry::EntryState state;
    entry::EntryContext ec{tk, m.ctx, m.areas, state};
    // Each hot key opens the register list in the given order and writes the CPF picked into the
    // field that has the cursor. A list left without a pick changes nothing, and the form goes on.
    auto pick_into = [&ec](entry::RegisterOrder order) {
      return [&ec, order](screen::Toolkit&, screen::VariableStore&, screen::ActiveField& field) {
        Result<std::optional<entry::RegisterPick>> pick =
            entry::RegisterList(ec, {order, "", false, false});
        if (pick.ok() && pick->has_value()) (void)field.set_value((*pick)->cpf);
        return screen::HotKeyAction::kContinue;
      };
    };
    options.hot_keys = {{screen::Key::F(1), pick_into(entry::RegisterOrder::kName)},
                        {screen::Key::F(2), pick_into(entry::RegisterOrder::kCpf)}};
    for (;;) {
      screen::Form form(tk, vars, fields, options);
      DODU_ASSIGN_OR_RETURN(screen::FormResult res, form.Read());
      // Escape is the only way out of the loop.
      if (res.end == screen::FormEnd::kEscaped) break;
      const std::string from = Trim(std::get<std::string>(*vars.Get("CPFANT")));
      const std::string to = Trim(std::get<std::string>(*vars.Get("CPFNOVO")));
      Result<store::CpfChangeResult> r = store::ChangeCpf(m.ctx, m.areas, from, to);
      if (!r.ok()) {
        (void)screen::AVISOSN(tk, std::vector<std::string>{r.status().message()}, 8);
      }
    }
  }
  // The change keeps every catalogue index as it goes (its tables are opened
  // with them), so no rebuild follows it.
  (void)store::MUDADIR(m.ctx, m.areas, m.ctx.data_folder, m.cpf);
  return Status::Ok();
}

void RegisterMaintenanceOptions(ActionRegistry& registry, MaintenanceContext& m) {
  // Option 19 closes every area but the folder list, cleans the list, and runs CORRECAO on each
  // listed folder that resolves to an existing directory. It then deletes this terminal's
  // temporary tables in the work folder and calls MUDADIR on the original data folder.
  registry.Register(19, [&m](ActionContext& c) {
    for (store::WorkAreaId open : m.areas.OpenAreas()) {
      if (open != store::kFolderListArea) m.areas.Close(open);
    }
    if (m.areas.Get(store::kFolderListArea) == nullptr && !store::ABERTURA(m.ctx, m.areas, 50).ok())
      return false;
    store::WorkArea& list = *m.areas.Get(store::kFolderListArea);
    (void)store::CleanFolderList(m.ctx, list);
    const std::string current = m.ctx.data_folder;
    int upgraded = 0;
    for (Status s = list.Top(); s.ok() && !list.eof(); s = list.Skip()) {
      Result<store::Record> r = list.Current();
      if (!r.ok()) break;
      Result<std::string> folder = store::FolderFromList(m.ctx, r->GetText("DIRETOR").value_or(""));
      if (!folder.ok()) continue;
      Result<std::string> on_disk = platform::ResolveExisting(m.ctx.env, *folder);
      if (!on_disk.ok() || !m.ctx.env.IsDirectory(*on_disk)) continue;
      m.ctx.data_folder = *on_disk;
      upgraded += store::CORRECAO(m.ctx, 0);
    }
    m.ctx.data_folder = current;
    if (upgraded == 0) {
      c.sink.Box(0, {Cp850("Todos Arquivos já estão atualizados")}, "Atualizar a base de dados");
    }
    // The temporary names are TMP_01 to TMP_21 followed by the terminal: for terminal "7" this
    // gives TMP_017.DBF and TMP_017.CDX. A missing file is skipped.
    for (int n = 1; n <= 21; ++n) {
      char name[16];
      std::snprintf(name, sizeof name, "TMP_%02d%s", n, m.ctx.terminal.c_str());
      for (const char* ext : {".DBF", ".CDX"}) {
        Result<std::string> p =
            platform::ResolveExisting(m.ctx.env, platform::JoinPath(m.ctx.work_folder, name + std::string(ext)));
        if (p.ok() && m.ctx.env.Exists(*p)) (void)m.ctx.env.Remove(*p);
      }
    }
    (void)store::MUDADIR(m.ctx, m.areas, m.ctx.data_folder, m.cpf);
    return true;
  });
  registry.Register(21, [&m](ActionContext& c) {
    return SELAREA(m, c.state, c.tables, 1).ok();
  });
  registry.Register(67, [&m](ActionContext& c) {
    return SELAREA(m, c.state, c.tables, 2).ok();
  });
  registry.Register(27, [&m](ActionContext& c) {
    // A sub-option of 0 means mode 1, the statuses of the register.
    return MUDA_ESTATUS(m, c.tables, c.sub1 == 0 ? 1 : c.sub1).ok();
  });
  registry.Register(28, [&m](ActionContext&) { return CAD_UFIR(m).ok(); });
  registry.Register(29, [&m](ActionContext&) {
    Result<store::ReindexReport> r = store::REINDEXA(m.ctx, m.areas, m.cpf);
    // The option counts as done only when the reindex ran and the operator was asked.
    return r.ok() && r->asked;
  });
  registry.Register(30, [&m](ActionContext&) { return MUDA_CPF(m).ok(); });
}

}  // namespace dodu::shell
