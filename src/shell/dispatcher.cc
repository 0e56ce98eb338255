/*
 * Runs a main-menu option code through its registered action, wrapped in the steps the option
 * table asks for. MenuSelect ignores the code while a declaration is open or when the table does
 * not know it. Otherwise it stores the code in the shared MainMenuState, looks up the action by
 * code and first sub-choice, and hands over to Run. Run checks the hand-over guard, opens and
 * closes the settings tables around the action, raises the open-declaration flag while the action
 * runs, and records the backup date after a backup that succeeded. The free functions copy the run
 * state from and back to the terminal settings and derive the caption variables from it.
 */
#include "shell/dispatcher.h"

#include <algorithm>

#include "core/codepage.h"
#include "declaration/handover_input.h"
#include "shell/internal/dispatcher_texts.h"
#include "shell/internal/screen_helpers.h"

namespace dodu::shell {
namespace {

using screen_helpers::kError;
using screen_helpers::kInfo;

// Builds an entry with all four flags false; MakeTable may still set settings_tables on it
// afterwards.
OptionInfo Plain(int code, const char* title) { return {code, title, false, false, false, false}; }

// The entries must stay in ascending code order, because FindOption binary-searches this vector
// with lower_bound; an entry out of order can make lookups of it or its neighbours fail.
std::vector<OptionInfo> MakeTable() {
  std::vector<OptionInfo> t = {
      {10, "E-cac", false, false, false, true},
      {11, "Declaração", false, true, false, true},
      {12, "Lancamentos", false, true, false, true},
      {13, "Conferência", false, false, false, true},
      Plain(14, "Agenda"),
      Plain(15, "Pastas"),
      Plain(16, "Exclusão"),
      Plain(17, "Importação"),
      Plain(18, "Terminar"),
      Plain(19, "Atualizar a base de dados"),
      Plain(20, "Históricos Anteriores"),
      Plain(21, "Local de trabalho"),
      Plain(22, "Transferir declarações"),
      Plain(25, "Valor a cobrar"),
      Plain(26, "Gravar os dados"),
      Plain(27, "Status da Declaração"),
      Plain(28, "Cadastro SELIC"),
      Plain(29, "Reindexar Dados"),
      Plain(30, "Mudar CPF"),
      Plain(31, "Copia Parte declaração"),
      Plain(32, "Exporta Arquivo"),
      Plain(33, "Boletos"),
      Plain(34, "E-mail"),
      Plain(35, "Verificar atualizacão"),
      Plain(36, "Ajustes da Tela"),
      Plain(37, "Retira os centavos de aviso"),
      Plain(38, "Enviar Celular e Email para IRPF"),
      Plain(39, "Edita arquivos auxiliares"),
      Plain(40, "Preencher Cidades"),
      Plain(41, "O que imprimir"),
      Plain(42, "Tipo de Folha"),
      Plain(43, "Qual pagina"),
      Plain(44, "Quem imprimir"),
      Plain(45, "Qual Impressora"),
      Plain(46, "Seleção para impressão"),
      Plain(47, "Número de Vias"),
      Plain(48, "Seleçao para impressão"),
      Plain(51, "Imprime os itens selecionados"),
      Plain(52, "Imprime a última impressão NAO-DOS"),
      Plain(53, "Edita Cartas"),
      Plain(54, "Número de Linhas na folha"),
      {61, "Envia p/ Receita", false, false, true, true},
      {62, "Envia p/ Receita", false, false, true, false},
      {63, "Envia p/ Receita", false, false, true, false},
      Plain(64, "Envia ao terminar"),
      Plain(65, "Automático no fim da declaracão"),
      Plain(66, "Muda ou não Status ao enviar"),
      Plain(67, "Local do programa da Receita"),
      Plain(68, "Recupera Declaração do IRPF"),
      Plain(71, "Cópia de Segurança"),
      Plain(72, "Backup Compactado das pastas"),
      Plain(73, "Compacta uma Pasta"),
      Plain(74, "Recuperar a cópia"),
      Plain(75, "Descompacta todos"),
      Plain(76, "Descompacta uma Pasta"),
      Plain(77, "Informa o processador"),
      Plain(91, "Saida do Programa"),
  };
  // Sets settings_tables on every entry, whatever its initialiser said: codes 21 to 36 inclusive
  // get true, so 26 and 36 open the tables while 20 and 37 do not.
  for (OptionInfo& o : t) o.settings_tables = o.code >= 21 && o.code <= 36;
  return t;
}

// A backup of the data folders (first sub-choice 1) that answered true records
// the date of the last backup. A restore (74, 76) is no backup, whatever it answers.
bool RecordsBackup(int code, int sub1) { return (code == 71 || code == 73) && sub1 == 1; }

}  // namespace

// Copies field by field; the captions are built from the print selection just copied, so they
// match it from the start.
MainMenuState MainMenuStateFrom(const declaration::TerminalSettings& t, const declaration::InstallationSettings& i) {
  MainMenuState s;
  s.locirpf = t.locirpf;
  s.rotajava = t.rotajava;
  s.opcirpf = t.opcirpf;
  s.opcfim = t.opcfim;
  s.opttran = t.opttran;
  s.soeste = t.soeste;
  s.env_stat = t.env_stat;
  s.opc_tran = t.opc_tran;
  s.xdrive = t.xdrive;
  s.rotaback = t.rotaback;
  s.ultback = t.ultback;
  s.print = t.print;
  s.captions = declaration::MontaItens(s.print);
  // The installation fields come from the installation settings, and StoreBack does not copy them
  // back; the built-in actions store them through WriteDefine.
  s.como_sal = i.como_sal;
  s.temp_sal = i.temp_sal;
  s.temp_des = i.temp_des;
  s.processa = i.processa;
  s.progcomp = i.progcomp;
  return s;
}

// Run-only fields (opcao_1, lestounadecl, lbuscacep) and the installation fields are not copied;
// the captions follow from print and need no copy.
void StoreBack(const MainMenuState& s, declaration::TerminalSettings& t) {
  t.locirpf = s.locirpf;
  // The settings written at exit carry the folder chosen during the run.
  t.rotajava = s.rotajava;
  t.opcirpf = s.opcirpf;
  t.opcfim = s.opcfim;
  t.opttran = s.opttran;
  t.soeste = s.soeste;
  t.env_stat = s.env_stat;
  t.opc_tran = s.opc_tran;
  t.xdrive = s.xdrive;
  t.rotaback = s.rotaback;
  t.ultback = s.ultback;
  t.print = s.print;
}

// Fields not set here keep MenuVariables' own defaults. When item6a is empty, none of the four
// item captions is taken.
MenuVariables MenuVariablesOf(const MainMenuState& state) {
  MenuVariables v;
  v.temp_sal = state.temp_sal;
  v.xdrive = state.xdrive;
  v.nomeimp = state.print.nomeimp;
  if (!state.captions.item6a.empty()) {
    v.item_6a = state.captions.item6a;
    v.item_6b = state.captions.item6b;
    v.item_6c = state.captions.item6c;
    v.item_7 = state.captions.item7;
  }
  return v;
}

// Assigning through operator[] replaces any action registered earlier for the same code.
void ActionRegistry::Register(int code, Action action) { by_code_[code] = std::move(action); }

void ActionRegistry::Register(int code, int sub1, Action action) {
  by_sub_[{code, sub1}] = std::move(action);
}

// The sub-choice entry is checked first, so one code can mix sub-choices that have their own
// action with a code-wide fallback. Find(40, 1) gives the postcode switch; Find(40, 2) gives
// nullptr, because 40 has no code-wide action.
const Action* ActionRegistry::Find(int code, int sub1) const {
  if (auto it = by_sub_.find({code, sub1}); it != by_sub_.end()) return &it->second;
  if (auto it = by_code_.find(code); it != by_code_.end()) return &it->second;
  return nullptr;
}

const std::vector<OptionInfo>& OptionTable() {
  // A function-local static, built once on the first call; the returned reference and FindOption's
  // pointers stay valid for the rest of the program.
  static const std::vector<OptionInfo> table = MakeTable();
  return table;
}

// lower_bound yields the first entry whose code is not below the one asked for. A gap such as 23
// lands on 25, the codes differ, and the result is nullptr.
const OptionInfo* FindOption(int code) {
  const auto& t = OptionTable();
  auto it = std::lower_bound(t.begin(), t.end(), code,
                             [](const OptionInfo& o, int c) { return o.code < c; });
  return it != t.end() && it->code == code ? &*it : nullptr;
}

std::vector<std::string> HistoryYears(int sub1) {
  // Counts down from 2019: sub1 0 gives "2019" and 4 gives "2015".
  if (sub1 >= 0 && sub1 <= 4) return {std::to_string(2019 - sub1)};
  if (sub1 == 5) return {"2019", "2018", "2017", "2016", "2015"};
  return {};
}

// The built-ins are registered before any caller can reach the registry, so later Register calls
// replace them. The captions are rebuilt here over whatever the state held.
Dispatcher::Dispatcher(MainMenuState& state, platform::MessageSink& sink, declaration::Prompts& prompts,
                       declaration::SettingsTables* tables, const platform::Clock& clock)
    : state_(state), sink_(sink), prompts_(prompts), tables_(tables), clock_(clock) {
  RegisterBuiltIns();
  state_.captions = declaration::MontaItens(state_.print);
}

bool Dispatcher::MenuSelect(int code, int sub1, int sub2) {
  // Checked before OPCAO_1 is stored: the open declaration's routines branch on
  // the code that opened it, and an ignored click must not change it.
  if (state_.lestounadecl) return false;
  // An unknown code returns before opcao_1 is touched. A known code without an action still stores
  // opcao_1 before the not-available box.
  const OptionInfo* info = FindOption(code);
  if (info == nullptr) return false;
  state_.opcao_1 = code;
  const Action* action = registry_.Find(code, sub1);
  if (action == nullptr) {
    NotAvailable(info->title);
    return false;
  }
  return Run(*info, *action, sub1, sub2);
}

bool Dispatcher::Run(const OptionInfo& info, const Action& action, int sub1, int sub2) {
  // The guard comes first, so a refusal leaves the tables closed and the declaration flag
  // unchanged.
  if (info.handover_guard && !Avisosrf()) return false;
  // The box is shown for any sub-choice of 22 and does not stop the action.
  if (info.code == 22) {
    sink_.Box(kInfo,
              {core::Cp850(texts::kTransferAlone1), core::Cp850(texts::kTransferAlone2),
               core::Cp850(texts::kTransferAlone3)},
              core::Cp850(texts::kTransferTitle));
  }
  bool opened = false;
  // With tables_ null, the action runs with a null tables pointer. A failed Open returns false
  // before the flag is raised or the action runs.
  if (info.settings_tables && tables_ != nullptr) {
    if (!tables_->Open().ok()) return false;
    opened = true;
  }
  // While the flag is set, MenuSelect and the colour editor refuse, so an action of 11 or 12
  // cannot run another option through ctx.dispatcher.
  if (info.declaration_open) state_.lestounadecl = true;

  // The code is passed along so that one action, such as the print selection, can serve several
  // codes.
  ActionContext ctx{state_, sink_, prompts_, tables_, *this, info.code, sub1, sub2};
  bool done = action(ctx);

  if (info.declaration_open) state_.lestounadecl = false;
  if (opened) tables_->Close();

  // For example, 71 with sub1 1 returning true stores today's date; 71 with sub1 2, or any false
  // result, leaves ultback as it was.
  if (done && RecordsBackup(info.code, sub1)) {
    platform::CivilTime now = clock_.Now();
    // An impossible clock date leaves ultback unchanged; the three fields are still written.
    if (auto today = core::Date::FromYmd(now.year, now.month, now.day)) state_.ultback = *today;
    if (tables_ != nullptr) {
      // A refused lock leaves the old date; the reminder then simply comes back.
      (void)tables_->WriteConfig({declaration::DateField("ULTBACK", state_.ultback),
                                  declaration::CharField("XDRIVE", state_.xdrive),
                                  declaration::CharField("ROTABACK", state_.rotaback)});
    }
  }
  return done;
}

// kNone, and any kind not listed, gives false without doing anything.
bool Dispatcher::Perform(const MenuCommand& command) {
  switch (command.kind) {
    case ActionKind::kNone:
      return false;
    case ActionKind::kOption:
      return MenuSelect(command.code, command.sub1, command.sub2);
    case ActionKind::kColourEditor: {
      // The colour editor is refused while a declaration is open. It does not change opcao_1, no
      // table flags apply to it, and its context has code 0.
      if (state_.lestounadecl) return false;
      const Action* editor = registry_.colour_editor();
      if (editor == nullptr) {
        NotAvailable("Mudar as cores");
        return false;
      }
      ActionContext ctx{state_, sink_, prompts_, tables_, *this, 0, command.sub1, 0};
      return (*editor)(ctx);
    }
  }
  return false;
}

bool Dispatcher::Avisosrf() {
  // An empty locirpf means no official-program folder has been set, so there is nothing to hand
  // over to.
  if (state_.locirpf.empty()) {
    sink_.Box(kError, {core::Cp850(declaration::kNoOfficialFolder)}, "");
    return false;
  }
  sink_.Box(kInfo,
            {core::Cp850(declaration::kAvoidOpenProgram1),
             core::Cp850(declaration::kAvoidOpenProgram2)},
            "");
  return true;
}

void Dispatcher::NotAvailable(const std::string& title_utf8) {
  // Both the line and the title go from UTF-8 to CP850 before they reach the sink.
  sink_.Box(kInfo, {core::Cp850(texts::kNotAvailable)}, core::Cp850(title_utf8));
}

}  // namespace dodu::shell
