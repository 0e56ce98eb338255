/*
 * Drives a print run from the selection to the dispatch of the printed job. SELECIONA asks the
 * opening questions and decides whose declarations to print: one through the chooser, the marked
 * ones, all, or a group file through BUSGRUPO. It then builds the taxpayer list and calls FAZIMP.
 * FAZIMP asks the report's own questions, narrows the list, and either runs the DARFs or writes a
 * job through JobFiles and RunTaxpayers, then dispatches it and lists who was skipped.
 * ToolkitPrintRunPrompts answers every question with screen boxes, and RegisterPrintRun wires the
 * hooks and action 51 to this code.
 */
#include "shell/internal/print_run.h"

#include <span>

#include "core/codepage.h"
#include "core/picture.h"
#include "declaration/report_run.h"
#include "entry/edita.h"
#include "platform/paths.h"
#include "print/dispatch.h"
#include "print/letter_template.h"
#include "print/run_group.h"
#include "print/run_output.h"
#include "screen/form_variables.h"
#include "screen/mens.h"
#include "screen/message_box.h"
#include "screen/name_list.h"
#include "shell/internal/form_values.h"
#include "shell/internal/print_screens.h"
#include "store/folder_list.h"
#include "store/opener.h"
#include "store/work_areas.h"

namespace dodu::shell {
namespace {

using core::Cp850;

using form_values::Trim;

using form_values::Padded;

// A missing or non-text variable gives "".
std::string FlagOf(const print::DeclarationData& d, const char* name) {
  if (!d.vars.Has(name) || d.vars.Type(name) != core::ValueType::kText) return "";
  return Trim(d.vars.Text(name));
}

// One whole number of the label configuration, asked until it is at least
// `least` (nothing typed keeps `value`); nullopt for Esc.
std::optional<int> LabelNumber(PrintRunPrompts& p, const std::string& prompt, int value,
                               int least) {
  // Only digits are accepted, and any other character asks again with no message. An empty answer
  // keeps `value`. A number below `least` is told, then asked again. With least 5, a typed "3"
  // shows the message ending in 5.
  for (;;) {
    std::optional<std::string> typed = p.Text(Cp850(prompt), 2, false);
    if (!typed) return std::nullopt;
    const std::string t = Trim(*typed);
    if (t.find_first_not_of("0123456789") != std::string::npos) continue;
    const int n = t.empty() ? value : std::atoi(t.c_str());
    if (n >= least) return n;
    p.Tell({Cp850(kLabelTooSmall) + std::to_string(least)});
  }
}

// "Configura a etiqueta": the four label values of the terminal, kept in its
// selection; false when the operator left with Esc (nothing is printed).
bool ConfigureLabels(PrintRunPrompts& p, declaration::PrintSelection& sel) {
  // Pairs each prompt with the selection field it sets and that field's minimum.
  const struct {
    const char* prompt;
    int* value;
    int least;
  } kFields[] = {
      {"Informe a distância da margem esquerda ", &sel.maresq, 0},
      {"Informe a distância do inicio da folha ", &sel.inifol, 0},
      {"Informe o número de linhas da etiqueta ", &sel.lineti, 5},
      {"Informe o número de linhas da página   ", &sel.nro_lin, 5},
  };
  p.Status("Configura a etiqueta");
  // The answers are collected first and stored only after all four are given, so Esc at the last
  // one leaves the selection unchanged.
  int values[4];
  for (int i = 0; i < 4; ++i) {
    std::optional<int> n = LabelNumber(p, kFields[i].prompt, *kFields[i].value, kFields[i].least);
    if (!n) return false;
    values[i] = *n;
  }
  for (int i = 0; i < 4; ++i) *kFields[i].value = values[i];
  return true;
}

// The fees to charge (report 11), printed once over the run's taxpayers.
constexpr int kFeesReport = 11;

// IMPR_CAD's questions: the label pitch and layout with "NAO DOS"; over
// several taxpayers the order, the birth months of order 4, the status range,
// the tax filter and, for a list in orders 1 to 3, summary or complete.
bool AskRegisterQuestions(PrintRunContext& run, print::RunAnswers& a) {
  PrintRunPrompts& p = run.prompts;
  declaration::PrintSelection& sel = run.selection;
  // Mode 1 prints labels.
  const bool labels = sel.quemod == 1;
  // The label layout is asked only when no printer is named or the printer is kNaoDos.
  if (labels && (sel.nomeimp.empty() || sel.nomeimp == print::kNaoDos)) {
    a.cad_condensed = p.YesNo({Cp850("Reduz os caracteres para imprimir etiquetas?")}, "");
    if (!ConfigureLabels(p, sel)) return false;
    a.maresq = sel.maresq;
    a.inifol = sel.inifol;
    a.lineti = sel.lineti;
    a.nro_lin = sel.nro_lin;
  }
  // With a single taxpayer, the order and filter questions do not apply.
  if (sel.quecon == 1) return true;
  const int order = p.Choose({"(1) por CPF                  ", "(2) pelo nome                ",
                              "(3) pelo Status              ", Cp850("(4) pelo Mês do Nascimento   "),
                              "(5) pelo valor do imposto    ", "(6) pelo valor cobrado       "},
                             Cp850("Ordem de impressão"));
  // 0 means the box was left without a valid choice.
  if (order == 0) return false;
  a.cad_order = order;
  // The birth-month question runs only when its hook is set.
  if (order == 4 && run.birth_months && !run.birth_months(a)) return false;
  // Yes keeps every status; No asks for a range of statuses.
  if (!p.YesNo({"Sim - Todos os Estatus", Cp850("Não - Uma faixa de Estatus")}, "")) {
    std::optional<std::pair<int, int>> range = p.CodeRange("Faixa de Estatus: do estatus ao ");
    if (!range) return false;
    a.statuses = *range;
  }
  const int tax = p.Choose({"1) Independe o imposto ", "2) Apenas os isentos   ",
                            Cp850("3) Somente c/devolução "), "4) Somente c/Imposto   "},
                           "Impostos");
  if (tax == 0) return false;
  a.cad_tax = tax;
  // The summary or complete question is asked only for lists, not labels, in orders 1 to 3.
  if (!labels && order <= 3) {
    a.cad_summary = p.YesNo({"Selecione escolhendo: ", "Sim para o Cadastro resumido   ",
                             Cp850("Não para o Cadastro completo  ")},
                            "");
  }
  return true;
}

// The questions of FAZIMP step 3 for the selection; false when the operator
// ended the run at one of them.
bool AskRunQuestions(PrintRunContext& run, const std::vector<print::RunTaxpayer>& taxpayers,
                     print::RunAnswers& a) {
  PrintRunPrompts& p = run.prompts;
  const declaration::PrintSelection& sel = run.selection;
  const int queimp = sel.queimp, quepag = sel.quepag;
  const bool declaration = queimp == print::report::kOfficialLayout ||
                           queimp == print::report::kOfficeLayout;
  // Layout page 7, payments: "S" prints everything, "N" prints only payments and asks for a code
  // range.
  if (declaration && quepag == 7) {
    const bool all = p.YesNo({Cp850(" Sim - Imprime os Isentos/Trib Exclus. e Pagamentos "),
                              Cp850(" Não - Imprime só Pagamentos podendo ser selecionado")},
                             "");
    a.csopag = all ? "S" : "N";
    if (!all) {
      std::optional<std::pair<int, int>> codes =
          p.CodeRange(Cp850("Imprime os pagamentos do código    ao código   "));
      if (!codes) return false;
      a.ndesini = codes->first;
      a.ndesfim = codes->second;
    }
  }
  // Layout page 8, assets: csopag holds the digit chosen, and choice 2 asks for a code range.
  if (declaration && quepag == 8) {
    const int choice = p.Choose({" 1 - Todos os bens da declaracao ",
                                 " 2 - Alguns bens selecionados    ",
                                 " 3 - Somente bens com Pendencias "},
                                Cp850("Escolha o número abaixo"));
    if (choice == 0) return false;
    a.csopag = std::to_string(choice);
    if (choice == 2) {
      std::optional<std::pair<int, int>> codes =
          p.CodeRange(Cp850("Imprime os Bens do código    ao código   "));
      if (!codes) return false;
      a.ndesini = codes->first;
      a.ndesfim = codes->second;
    }
  }
  switch (queimp) {
    case print::report::kLetter: {
      std::optional<std::string> letter = PEGA_CARTA(run);
      if (!letter) return false;
      a.nomcart = *letter;
      break;
    }
    case print::report::kNotes: {
      const int choice = p.Choose({" 1 - Todos avisos e Notas pessoais",
                                   " 2 - Somente os Avisos            ",
                                   " 3 - Somente as Notas Pessoais    ",
                                   " 4 - Notas c/ coluna OK prenchida "},
                                  Cp850("Escolha o número abaixo"));
      if (choice == 0) return false;
      a.questat = choice;
      break;
    }
    case print::report::kRural:
    case print::report::kRuralCashBook:
      // With a single taxpayer, the declaration is loaded, and if TEMRURAL is not "S" the run ends
      // with a message. A load error does not stop the run.
      if (sel.quecon == 1 && taxpayers.size() == 1) {
        Result<print::DeclarationData> reg =
            declaration::LoadForPrinting(run.ctx, run.areas, taxpayers.front(), std::nullopt);
        if (reg.ok() && FlagOf(*reg, "TEMRURAL") != "S") {
          p.Tell({Cp850(queimp == print::report::kRural ? kNoRural : kNoRuralCashBook)});
          return false;
        }
      }
      break;
    case print::report::kDarf:
      // In mode 3 a vertical offset is asked; atoi turns text that is not a number into 0.
      if (sel.quemod == 3) {
        std::optional<std::string> offset = p.Text("Informe deslocamento vertical: ", 2, false);
        if (!offset) return false;
        a.ndesloc = std::atoi(offset->c_str());
      }
      break;
    case print::report::kIncomeStatement:
      // Asked only while no name is held.
      if (Trim(a.cnomeres).empty()) {
        std::optional<std::string> name = p.Text("Informe nome do Responsavel: ", 40, false);
        if (!name) return false;
        a.cnomeres = *name;
      }
      break;
    case print::report::kRegister:
      if (!AskRegisterQuestions(run, a)) return false;
      break;
    case print::report::kLabels: {
      // The label layout is configured only for modes 1 and 2 with no printer named or kNaoDos.
      // The selection's values are copied in every case.
      const bool own_layout = sel.quemod == 1 || sel.quemod == 2;
      if (own_layout && (sel.nomeimp.empty() || sel.nomeimp == print::kNaoDos) &&
          !ConfigureLabels(p, run.selection)) {
        return false;
      }
      a.maresq = run.selection.maresq;
      a.inifol = run.selection.inifol;
      a.lineti = run.selection.lineti;
      a.nro_lin = run.selection.nro_lin;
      break;
    }
    case print::report::kAccess:
      // Yes reports on all users; No asks for one user's name, in upper case, up to 22 characters.
      if (!p.YesNo({Cp850("Relatório de todos usuários?")}, "")) {
        std::optional<std::string> user = p.Text(Cp850("Informe o nome do Usuário:"), 22, true);
        if (!user) return false;
        a.cnomeusu = *user;
      }
      break;
    default:
      break;
  }
  if (queimp == print::report::kRuralCashBook || queimp == print::report::kCashBook) {
    // The cash books ask for their months through the hook, with 2 for the rural book and 1
    // otherwise.
    if (run.month_choice && !run.month_choice(queimp == print::report::kRuralCashBook ? 2 : 1, a)) {
      return false;
    }
  }
  return true;
}

// The list of taxpayers not printed, at the end of a run.
void TellSkipped(PrintRunPrompts& p, const print::RunSummary& s) {
  // Nothing to tell when no part was omitted and nobody was skipped.
  if (s.skipped.empty() && s.omitted.empty()) return;
  std::vector<std::string> lines;
  // Parts of the whole declaration this program has no routine for yet.
  if (!s.omitted.empty()) {
    std::string parts;
    for (const std::string& part : s.omitted) {
      parts += (parts.empty() ? "" : ", ") + Cp850(declaration::OmittedPartName(part));
    }
    lines.push_back(Cp850(declaration::kOmittedTitle) + parts);
  }
  if (s.skipped.empty()) {
    p.Tell(lines);
    return;
  }
  // Index of the "not printed" title, so the limit below counts only taxpayer lines.
  const size_t title = lines.size();
  lines.push_back(Cp850(kNotPrintedTitle));
  for (const print::SkippedTaxpayer& t : s.skipped) {
    // At most 14 taxpayers are listed, then a count of the rest. With 20 skipped, 14 lines are
    // followed by "... + 6".
    if (lines.size() == title + 15) {
      lines.push_back("... + " + std::to_string(s.skipped.size() - 14));
      break;
    }
    // The CPF is in 999.999.999-99 form and the name is cut to 30 characters; the whole line is
    // then cut to 72 to fit the box.
    std::string line = core::Transform(t.taxpayer.cpf, "@R 999.999.999-99") + " " +
                       Trim(t.taxpayer.name).substr(0, 30) + ": " + t.reason;
    lines.push_back(line.substr(0, 72));
  }
  p.Tell(lines);
}

// True when nobody was printed and every taxpayer was left out because the
// report has no routine in this version.
bool NotBuiltForAnyone(const print::RunSummary& s) {
  // False when anyone was printed, when nobody was skipped, or when the run was abandoned.
  if (!s.printed.empty() || s.skipped.empty() || s.abandoned) return false;
  const std::string reason = Cp850(print::kNoRoutineReason);
  for (const print::SkippedTaxpayer& t : s.skipped) {
    // Every skipped reason must contain the no-routine text.
    if (t.reason.find(reason) == std::string::npos) return false;
  }
  return true;
}

Status WriteGroup(platform::Env& env, const std::string& path, const std::string& text) {
  // Written beside and renamed in, so a failed write keeps the group as it was.
  const std::string temp = platform::TemporaryNameFor(env, path);
  {
    // The inner scope closes the file before the rename.
    DODU_ASSIGN_OR_RETURN(std::unique_ptr<platform::File> f,
                          env.Open(temp, platform::OpenMode::kTruncate));
    DODU_RETURN_IF_ERROR(f->WriteAt(0, std::as_bytes(std::span(text.data(), text.size()))));
    // Synced first, so the renamed file holds all of the text.
    DODU_RETURN_IF_ERROR(f->Sync());
  }
  Status st = env.Rename(temp, path);
  // On a failed rename the temporary file is removed, and the group file is left as it was.
  if (!st.ok()) (void)env.Remove(temp);
  return st;
}

}  // namespace

// ---- the prompts on the screen ----------------------------------------------

bool ToolkitPrintRunPrompts::YesNo(const std::vector<std::string>& lines,
                                   const std::string& title) {
  // Style 2 box; only "S" counts as yes, so Esc counts as no.
  return screen::AVISOSN(st_.tk, lines, 2, {}, title) == "S";
}

char ToolkitPrintRunPrompts::YesNoCancel(const std::vector<std::string>& lines) {
  const std::string a = screen::AVISOSN(st_.tk, lines, 3);
  // Any answer other than "S" or "N", Esc included, is a cancel.
  return a == "S" ? 'S' : (a == "N" ? 'N' : 'C');
}

int ToolkitPrintRunPrompts::Choose(const std::vector<std::string>& choices,
                                   const std::string& title) {
  // Style 5 for up to three choices, style 7 for more.
  const int style = choices.size() <= 3 ? 5 : 7;
  const std::string a = screen::AVISOSN(st_.tk, choices, style, {}, title);
  const int n = std::atoi(a.c_str());
  // The answer is read as a number. A number out of range, or text that is not a number, gives 0,
  // which every caller treats as leaving.
  return n >= 1 && n <= static_cast<int>(choices.size()) ? n : 0;
}

std::optional<std::string> ToolkitPrintRunPrompts::Text(const std::string& prompt, int width,
                                                        bool upper) {
  return TextWithList(prompt, width, upper, {});
}

std::optional<std::string> ToolkitPrintRunPrompts::TextWithList(const std::string& prompt,
                                                                int width, bool upper,
                                                                const NameList& list) {
  screen::MapVariableStore vars;
  // The blank value sets the answer's width.
  vars.Define("RESPOSTA", std::string(static_cast<size_t>(width), ' '));
  screen::MensArgs a;
  a.text = prompt;
  a.column = "C";
  a.variable = "RESPOSTA";
  a.vars = &vars;
  // "@!" when upper is set, "@K" otherwise.
  a.picture = upper ? "@!" : "@K";
  // F1 lists names only when the list has a source. The chosen name is padded to the field's
  // width, and an empty choice leaves the field as it was.
  if (list.names) {
    a.hot_keys.push_back(
        {screen::Key::F(1),
         [&list, width](screen::Toolkit& tk, screen::VariableStore&, screen::ActiveField& field) {
           std::string name = screen::ChooseName(tk, list.names(), list.row, list.col, list.title);
           if (!name.empty()) {
             name.resize(static_cast<size_t>(width), ' ');
             (void)field.set_value(name);
           }
           return screen::HotKeyAction::kContinue;
         }});
  }
  Result<screen::MensResult> r = screen::MENS(st_.tk, 74, a);
  // Cancel, no value, or a value that is not text all give nullopt; text comes back trimmed.
  if (!r.ok() || r->cancelled || !r->value) return std::nullopt;
  const auto* s = std::get_if<std::string>(&*r->value);
  if (s == nullptr) return std::nullopt;
  return Trim(*s);
}

std::optional<std::pair<int, int>> ToolkitPrintRunPrompts::CodeRange(const std::string& prompt) {
  std::optional<int> from = st_.prompts.Number(prompt, "Selecione", 2, 0);
  if (!from) return std::nullopt;
  // The second number starts at the first. The pair's end is never below its start: typing 5 then
  // 3 gives (5, 5).
  std::optional<int> to = st_.prompts.Number(prompt, "Selecione", 2, *from);
  if (!to) return std::nullopt;
  return std::make_pair(*from, std::max(*from, *to));
}

void ToolkitPrintRunPrompts::Tell(const std::vector<std::string>& lines) {
  // Style 1, an information box.
  screen::AVISOSN(st_.tk, lines, 1);
}

void ToolkitPrintRunPrompts::Status(const std::string& text) { st_.tk.SetStatusLine(text); }

void ToolkitPrintRunPrompts::MarkTaxpayers(int profile) {
  Result<screen::Key> k = entry::EDITA(entry_, profiles_, profile);
  // A marking error is shown in a box rather than returned.
  if (!k.ok()) Tell({Cp850(k.status().ToString())});
}

bool ToolkitPrintRunPrompts::Abandon() {
  // Every pending key is drained; an Esc anywhere among them is a stop
  // request, also when other keys were typed after it.
  bool esc = false;
  while (std::optional<screen::Key> k = st_.tk.PollKey()) {
    if (k->type == screen::KeyType::kEsc) esc = true;
  }
  if (!esc) return false;
  return YesNo({Cp850(kAbandonQuestion)}, "");
}

Status StationPrintDispatch::Dispatch(const std::string& job, bool one_taxpayer) {
  // The result is dropped, keeping only its status.
  return DispatchJob(st_, printers_, job, one_taxpayer).status();
}

// ---- groups and letters -------------------------------------------------------

Result<bool> BUSGRUPO(PrintRunContext& run, int mode) {
  platform::Env& env = run.ctx.env;
  // The question is asked again after a name that makes no file name, a refused overwrite, or a
  // missing group.
  for (;;) {
    platform::Env& list_env = env;
    const std::string folder = run.ctx.installation_folder;
    std::optional<std::string> typed = run.prompts.TextWithList(
        kGroupNameQuestion, print::kGroupNameLength, false,
        {[&list_env, folder] { return print::FilesWithExtension(list_env, folder, ".grp", true); },
         12, 45, ""});
    if (!typed) return false;
    const std::string file = print::GroupFileName(*typed);
    if (file.empty()) continue;
    const std::string path = platform::JoinPath(run.ctx.installation_folder, file);
    Result<std::string> existing = platform::ResolveExisting(env, path);
    // Mode 1 creates a group: an existing file is overwritten only after a yes. The register is
    // then opened in the data folder, the operator marks taxpayers, and their CPFs are written.
    if (mode == 1) {
      if (existing.ok() && !run.prompts.YesNo({Cp850(kGroupExists)}, "")) continue;
      DODU_RETURN_IF_ERROR(
          store::MUDADIR(run.ctx, run.areas, run.ctx.data_folder, "").status());
      run.prompts.MarkTaxpayers(kPrintMarkProfile);
      DODU_ASSIGN_OR_RETURN(std::vector<std::string> cpfs, declaration::MarkedCpfs(run.ctx, run.areas));
      // An existing group is written at its resolved path, anything else at the joined path.
      Status st = WriteGroup(env, existing.ok() ? *existing : path, print::GroupFileText(cpfs));
      if (!st.ok()) {
        run.prompts.Tell({Cp850("Erro na gravação do arquivo ") + file, Cp850(st.ToString())});
        return false;
      }
      return true;
    }
    // Otherwise an existing group is read, and its CPFs are marked in the register.
    if (!existing.ok()) {
      run.prompts.Tell({Cp850(kGroupMissing)});
      continue;
    }
    Result<std::string> bytes = platform::ReadWholeFile(env, *existing);
    if (!bytes.ok()) {
      run.prompts.Tell({Cp850("Erro na leitura do arquivo ") + file, Cp850(bytes.status().ToString())});
      return false;
    }
    DODU_RETURN_IF_ERROR(declaration::MarkGroup(run.ctx, run.areas, print::ParseGroupFile(*bytes)).status());
    return true;
  }
}

std::optional<std::string> PEGA_CARTA(PrintRunContext& run) {
  // The same question, taken from the run's prompts, env and installation folder.
  return PEGA_CARTA(run.prompts, run.ctx.env, run.ctx.installation_folder);
}

std::optional<std::string> PEGA_CARTA(PrintRunPrompts& prompts, platform::Env& env,
                                      const std::string& folder) {
  // The F1 hint stays on the status line during the question and is cleared after it.
  prompts.Status(Cp850("Tecle F1 para ver as cartas disponíveis"));
  std::optional<std::string> typed = prompts.TextWithList(
      kLetterQuestion, 12, true,
      {[&env, folder] { return print::FilesWithExtension(env, folder, ".txt", false); }, 8, 55,
       Cp850("Seleçao")});
  prompts.Status("");
  // Esc or a blank name gives nullopt, with no message.
  if (!typed || Trim(*typed).empty()) return std::nullopt;
  std::string name = Trim(*typed);
  // A name with no dot gets ".TXT": "AVISO" is checked as "AVISO.TXT", through SafeFileName.
  if (name.find('.') == std::string::npos) name += ".TXT";
  const std::string path = platform::JoinPath(folder, print::SafeFileName(name));
  if (!platform::ResolveExisting(env, path).ok()) {
    prompts.Tell({Cp850(kLetterMissing)});
    return std::nullopt;
  }
  // The name is returned as typed, trimmed, without the added extension.
  return Trim(*typed);
}

// ---- the run --------------------------------------------------------------------

Result<std::optional<print::RunSummary>> FAZIMP(PrintRunContext& run,
                                                const std::vector<print::RunTaxpayer>& taxpayers) {
  const declaration::PrintSelection& sel = run.selection;
  print::RunAnswers answers;
  // Carries the answers that SELECIONA asked before the taxpayers were chosen.
  answers.imptudo = run.answers.imptudo;
  answers.noque = run.answers.noque;
  // With no printer named, the kNaoDos separators are used.
  answers.separators = print::SeparatorsFor(sel.nomeimp.empty() ? print::kNaoDos : sel.nomeimp);
  // The questions come before the work file is erased: ending the run at one
  // of them leaves the last job there for the reprint (option 52).
  if (!AskRunQuestions(run, taxpayers, answers)) return std::optional<print::RunSummary>();
  std::vector<print::RunTaxpayer> from_chosen;
  // The fees report for a single taxpayer takes every register taxpayer from the chosen one
  // onward.
  if (sel.queimp == kFeesReport && sel.quecon == 1 && taxpayers.size() == 1) {
    // The fees list runs from the chosen taxpayer to the end of the register.
    DODU_ASSIGN_OR_RETURN(std::vector<print::RunTaxpayer> all,
                          declaration::RunTaxpayerList(run.ctx, run.areas, print::Whom::kAll,
                                                       false, sel.queimp, answers.questat));
    for (const print::RunTaxpayer& t : all) {
      // Trimmed CPFs are compared as strings, so "123…" takes in every CPF that sorts at or after
      // it.
      if (Trim(t.cpf) >= Trim(taxpayers.front().cpf)) from_chosen.push_back(t);
    }
  }
  std::vector<print::RunTaxpayer> chosen;
  // The widened list is used when it has anyone in it; otherwise the list as given.
  for (const print::RunTaxpayer& t : from_chosen.empty() ? taxpayers : from_chosen) {
    // Warnings only: the declarations of status 1..99.
    if (sel.quecon == 1 ||
        print::TakesPart(print::Whom::kAll, sel.queimp, answers.questat, "", t.estatus)) {
      chosen.push_back(t);
    }
  }

  // The DARF path runs only when its hook is set; otherwise DARFs go through the general run
  // below.
  if (sel.queimp == print::report::kDarf && run.darf) {
    // The DARFs write and dispatch the work file themselves.
    Result<print::RunSummary> darfs = RunDarfs(run, chosen, answers);
    run.prompts.Status("");
    if (!darfs.ok()) {
      run.prompts.Tell({Cp850(darfs.status().ToString())});
      return darfs.status();
    }
    TellSkipped(run.prompts, *darfs);
    // last_cpf becomes the last printed CPF; SELECIONA starts the next chooser there.
    if (!darfs->printed.empty()) run.last_cpf = darfs->printed.back();
    return std::optional<print::RunSummary>(std::move(darfs).value());
  }
  // Starts the job files in the work folder, passing whether moscpf is "S".
  DODU_ASSIGN_OR_RETURN(std::unique_ptr<print::JobFiles> files,
                        print::JobFiles::Start(run.ctx.env, run.ctx.work_folder, sel.moscpf == "S"));
  print::RunHooks hooks = run.hooks;
  // Hooks not given by the context fall back to loading from the work areas and to asking about
  // Esc.
  if (!hooks.load) {
    hooks.load = [&run](const print::RunTaxpayer& t, std::optional<print::TableRange> range) {
      return declaration::LoadForPrinting(run.ctx, run.areas, t, range);
    };
  }
  if (!hooks.abandon) hooks.abandon = [&run] { return run.prompts.Abandon(); };
  print::RunRequest req;
  req.queimp = sel.queimp;
  req.quemod = sel.quemod;
  req.quepag = sel.quepag;
  req.whom = print::WhomOf(sel.quecon);
  // At least one copy, even when nro_vias is 0 or negative.
  req.copies = std::max(1, sel.nro_vias);

  Result<print::RunSummary> summary = print::RunTaxpayers(*files, req, answers, hooks, chosen);
  // The pages tell on the status line what they print ("Imprimindo a malha
  // fina."); the run is over, whichever way it ended.
  run.prompts.Status("");
  // Finished even when the run failed, so that what was printed reaches the dispatch.
  Status finished = files->Finish();
  // A report this version has no routine for printed nothing for anyone: the
  // operator is told it is not available yet, not "Nada para imprimir!!" as
  // if the declarations were empty.
  if (summary.ok() && finished.ok() && NotBuiltForAnyone(*summary)) {
    run.prompts.Tell({Cp850(kReportNotBuilt), Cp850(kReportNotBuiltWhy)});
    return std::optional<print::RunSummary>(std::move(summary).value());
  }
  // What was printed is dispatched, also after Esc.
  const bool one = chosen.size() == 1;
  // A single taxpayer names the job "CPF name"; any other run is "NAO-DOS".
  const std::string job =
      one ? Trim(chosen.front().cpf) + " " + Trim(chosen.front().name) : "NAO-DOS";
  // Dispatch is skipped when finishing failed, and its own status is dropped.
  if (finished.ok()) (void)run.dispatch.Dispatch(job, one);
  if (!summary.ok()) {
    run.prompts.Tell({Cp850(summary.status().ToString())});
    return summary.status();
  }
  // The run succeeded, so a finishing error is returned here.
  DODU_RETURN_IF_ERROR(finished);
  TellSkipped(run.prompts, *summary);
  if (!summary->printed.empty()) run.last_cpf = summary->printed.back();
  return std::optional<print::RunSummary>(std::move(summary).value());
}

Status SELECIONA(PrintRunContext& run, SelectionContext& selection) {
  declaration::PrintSelection& sel = run.selection;
  // The answers are reset at each selection, so nothing carries over from the last run.
  run.answers = print::RunAnswers{};
  const bool declaration = sel.queimp == print::report::kOfficialLayout ||
                           sel.queimp == print::report::kOfficeLayout;
  // The office layout before page 6 asks whether to print empty income. Page 6 of either layout
  // asks about receipts and expenses, and leaving that box ends with no run.
  if (sel.queimp == print::report::kOfficeLayout && sel.quepag < 6) {
    run.answers.imptudo = run.prompts.YesNo({Cp850(kAskEmptyIncome)}, "") ? "S" : "N";
  } else if (declaration && sel.quepag == 6) {
    const int choice = run.prompts.Choose({Cp850("(1) - Imprime só as Receitas           "),
                                           Cp850("(2) - Imprime só as despesas do L.Caixa"),
                                           Cp850("(3) - Imprime Receitas e as Despesas")},
                                          "Receitas/Despesas");
    if (choice == 0) return Status::Ok();
    run.answers.noque = std::to_string(choice);
  }

  Status st = Status::Ok();
  std::vector<print::RunTaxpayer> taxpayers;
  bool go = true;
  switch (print::WhomOf(sel.quecon)) {
    case print::Whom::kOne: {
      // The chooser of the selection; its print hook runs FAZIMP.
      DODU_RETURN_IF_ERROR(
          store::MUDADIR(run.ctx, run.areas, run.ctx.data_folder, run.last_cpf).status());
      // The chooser starts at the last printed CPF, padded to 11, with a blank 53-character name.
      selection.state.cpf = Padded(run.last_cpf, 11);
      selection.state.nomecontr = std::string(53, ' ');
      run.prompts.Status("ESC Sai - Ordenado por (F1=Nome F2=CPF F3=Status)");
      selection.frame.Open(core::Utf8ToCp850(run.ctx.data_folder), false);
      // The chooser's own print hook runs FAZIMP, so go is cleared and no second run starts here.
      Result<bool> got = GET_CODIGO(selection, 51);
      selection.frame.Close();
      run.prompts.Status("");
      st = got.status();
      go = false;
      break;
    }
    case print::Whom::kMarked: {
      DODU_RETURN_IF_ERROR(store::MUDADIR(run.ctx, run.areas, run.ctx.data_folder, "").status());
      run.prompts.MarkTaxpayers(sel.queimp == print::report::kDarf ? kDarfMarkProfile
                                                                   : kPrintMarkProfile);
      break;
    }
    case print::Whom::kAll:
    case print::Whom::kAllFolders:
      break;
    case print::Whom::kGroup: {
      // Cancel ends the option without a run.
      const char a = run.prompts.YesNoCancel({"Sim = Criar um novo grupo ",
                                              Cp850("Não = Usar um Grupo criado"),
                                              Cp850("Cancela = Sair dessa opção ")});
      if (a == 'C') {
        go = false;
        break;
      }
      Result<bool> ok = BUSGRUPO(run, a == 'S' ? 1 : 2);
      if (!ok.ok()) st = ok.status();
      // The run goes ahead only when BUSGRUPO succeeded and returned true.
      go = ok.ok() && *ok;
      break;
    }
  }
  if (go) {
    bool by_name = false;
    const print::Whom whom = print::WhomOf(sel.quecon);
    // The order is asked only for all taxpayers or all folders; 0 ends with no run.
    if (whom == print::Whom::kAll || whom == print::Whom::kAllFolders) {
      const int order = run.prompts.Choose({" Ordenado pelo CPF       ", " Ordenado pelo Nome      "},
                                           Cp850("Ordem de Impressão"));
      go = order != 0;
      by_name = order == 2;
    }
    if (go) {
      // QUESTAT is asked by FAZIMP, which passes the taxpayers it excludes.
      Result<std::vector<print::RunTaxpayer>> list =
          declaration::RunTaxpayerList(run.ctx, run.areas, whom, by_name, sel.queimp, 1);
      if (!list.ok()) {
        st = list.status();
      } else {
        taxpayers = std::move(list).value();
        Result<std::optional<print::RunSummary>> r = FAZIMP(run, taxpayers);
        st = r.status();
      }
    }
  }
  // The end of a run: no work copy open, the register back in CPF order.
  store::FECHA_PROV(run.areas);
  if (store::WorkArea* reg = run.areas.Get(store::kRegisterArea)) (void)reg->SetOrder(1);
  // A cancel is not told; other errors are shown, then returned.
  if (!st.ok() && !st.IsCancelled()) run.prompts.Tell({Cp850(st.ToString())});
  return st;
}

void RegisterPrintRun(ActionRegistry& registry, SelectionContext& selection,
                      PrintRunContext& run) {
  // Both hooks hold references, so the run and the selection must outlive the registry.
  selection.hooks.print_selection = [&run, &selection] { (void)SELECIONA(run, selection); };
  selection.hooks.print = [&run, &selection] {
    // The chooser's current taxpayer, with the CPF padded to 11, is printed alone.
    print::RunTaxpayer t{Padded(selection.state.cpf, 11), selection.state.nomecontr, ""};
    (void)FAZIMP(run, {t});
  };
  // Action 51 counts as done only when DECLARA succeeds and returns true.
  registry.Register(51, [&selection](ActionContext&) {
    Result<bool> r = DECLARA(selection, 51);
    return r.ok() && *r;
  });
}

}  // namespace dodu::shell
