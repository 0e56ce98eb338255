/*
 * Tests the main-menu dispatcher, which routes a menu code and up to two sub-choices to a
 * registered action, to a built-in setting, or to a "not available" box. The fixture shares fakes
 * with the dispatcher: the menu state, a sink recording boxes, scripted prompt answers, recording
 * settings tables and a still clock. Tests preset state and answers, call MenuSelect or Perform,
 * and then read the same fakes. Registered lambdas observe what the dispatcher sets up around an
 * action, such as open tables or the declaration flag. They also observe what it records
 * afterwards.
 */
#include "shell/dispatcher.h"

#include <gtest/gtest.h>

#include "shell/testutil.h"

namespace dodu::shell {
namespace {

using testing::RecordingTables;
using testing::ScriptedPrompts;
using testing::StillClock;
using testing::Utf8Lines;

class DispatcherTest : public ::testing::Test {
 protected:
  // The clock's day is the one the backup test expects to find written as ULTBACK after a
  // successful copy.
  DispatcherTest() : clock_({2020, 6, 15, 10, 30, 0}) {}

  // Built on first use and then reused, so all calls in one test share a single dispatcher, and
  // actions registered through its registry stay in force for later MenuSelect calls.
  Dispatcher& dispatcher() {
    if (!dispatcher_) {
      dispatcher_ = std::make_unique<Dispatcher>(state_, sink_, prompts_, &tables_, clock_);
    }
    return *dispatcher_;
  }
  // The boxes shown, as UTF-8 lines.
  std::vector<std::string> BoxLines(size_t i) const { return Utf8Lines(sink_.boxes.at(i).lines); }
  std::string BoxTitle(size_t i) const { return core::Cp850ToUtf8(sink_.boxes.at(i).title); }

  MainMenuState state_;
  platform::RecordingSink sink_;
  // Answers are queued per kind (yes_no, numbers), with std::nullopt standing for leaving the box
  // with Esc, and `asked` records each prompt's title and lines in order.
  ScriptedPrompts prompts_;
  RecordingTables tables_;
  StillClock clock_;
  std::unique_ptr<Dispatcher> dispatcher_;
};

TEST_F(DispatcherTest, UnbuiltOptionSaysNotAvailableInCp850) {
  // Code 13 has no built-in handling and nothing is registered, so MenuSelect returns false after
  // showing exactly one box of style 0.
  EXPECT_FALSE(dispatcher().MenuSelect(13));
  ASSERT_EQ(sink_.boxes.size(), 1u);
  EXPECT_EQ(sink_.boxes[0].style, 0);
  // Compared as the raw CP850 bytes the sink received, unlike BoxLines, which converts to UTF-8
  // first.
  EXPECT_EQ(sink_.boxes[0].lines,
            std::vector<std::string>{"Op\x87\xC6o n\xC6o dispon\xA1vel nesta vers\xC6o"});
  EXPECT_EQ(BoxTitle(0), "Conferência");
  // The code is stored even though no action ran.
  EXPECT_EQ(state_.opcao_1, 13);
}

TEST_F(DispatcherTest, RegisteredActionReplacesNotAvailable) {
  int runs = 0;
  // Registered before the call; the action sees opcao_1 already set and both sub-choices passed
  // through unchanged.
  dispatcher().registry().Register(13, [&](ActionContext& c) {
    ++runs;
    EXPECT_EQ(c.state.opcao_1, 13);
    EXPECT_EQ(c.sub1, 4);
    EXPECT_EQ(c.sub2, 2);
    return true;
  });
  EXPECT_TRUE(dispatcher().MenuSelect(13, 4, 2));
  EXPECT_EQ(runs, 1);
  // A registered action replaces the box entirely, so the sink stays empty.
  EXPECT_TRUE(sink_.boxes.empty());
}

TEST_F(DispatcherTest, ActionOfASubChoiceWinsOverTheCodesAction) {
  std::vector<std::string> ran;
  dispatcher().registry().Register(39, [&](ActionContext& c) {
    ran.push_back("39/" + std::to_string(c.sub1));
    return true;
  });
  // A registration for the pair (39, 2) wins only for sub-choice 2; sub-choices 1 and 5 fall back
  // to the code-wide action, which reads the sub-choice from its context.
  dispatcher().registry().Register(39, 2, [&](ActionContext&) {
    ran.push_back("39.2");
    return true;
  });
  dispatcher().MenuSelect(39, 1);
  dispatcher().MenuSelect(39, 2);
  dispatcher().MenuSelect(39, 5);
  EXPECT_EQ(ran, (std::vector<std::string>{"39/1", "39.2", "39/5"}));
}

TEST_F(DispatcherTest, PostcodeSwitchIsBuiltWhileFillingCitiesIsNot) {
  // Code 40 sub-choice 1 is built in: a yes flips lbuscacep, and the prompt's wording and title
  // follow the current value. The state starts with the search on, so the first yes turns it off
  // and the second turns it back on.
  prompts_.yes_no = {true};
  EXPECT_TRUE(dispatcher().MenuSelect(40, 1));
  EXPECT_FALSE(state_.lbuscacep);
  ASSERT_EQ(prompts_.asked.size(), 1u);
  EXPECT_EQ(prompts_.asked[0].lines,
            (std::vector<std::string>{"A busca do CEP está ativada",
                                      "Deseja desativar nessa sessão a busca?"}));
  EXPECT_EQ(prompts_.asked[0].title, "desativar a busca pelo CEP");
  prompts_.yes_no = {true};
  dispatcher().MenuSelect(40, 1);
  EXPECT_TRUE(state_.lbuscacep);
  EXPECT_EQ(prompts_.asked[1].title, "ativar a busca pelo CEP");

  // Sub-choice 2 of the same code has no handling and gets the usual box.
  EXPECT_FALSE(dispatcher().MenuSelect(40, 2));
  ASSERT_EQ(sink_.boxes.size(), 1u);
  EXPECT_EQ(BoxLines(0), std::vector<std::string>{"Opção não disponível nesta versão"});
}

// Fault mended: the code was stored in OPCAO_1 before the open declaration was
// checked, so a main-menu click during a declaration changed the code its
// routines branch on. The action is ignored and OPCAO_1 keeps the code that
// opened the declaration.
TEST_F(DispatcherTest, ActionsAreIgnoredWhileADeclarationIsOpen) {
  int runs = 0;
  // The lambdas count runs and still return true.
  dispatcher().registry().Register(51, [&](ActionContext&) { return ++runs > 0; });
  dispatcher().registry().RegisterColourEditor([&](ActionContext&) { return ++runs > 0; });
  // Declaration state as left by code 12 opening one.
  state_.opcao_1 = 12;
  state_.lestounadecl = true;
  EXPECT_FALSE(dispatcher().MenuSelect(51));
  EXPECT_FALSE(dispatcher().MenuSelect(13));  // not even the "not available" box
  // Perform with a colour-editor command goes through the same open-declaration check as
  // MenuSelect.
  EXPECT_FALSE(dispatcher().Perform({ActionKind::kColourEditor, 0, 3, 0, 1}));
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(state_.opcao_1, 12);
  EXPECT_TRUE(sink_.boxes.empty());
}

TEST_F(DispatcherTest, UnknownCodesAreIgnored) {
  // These codes have neither built-in handling nor an action; -5 checks that negatives are refused
  // too.
  for (int code : {0, 1, 23, 24, 49, 55, 92, -5}) {
    EXPECT_FALSE(dispatcher().MenuSelect(code)) << code;
  }
  EXPECT_TRUE(sink_.boxes.empty());
  // 1 is the state's starting value; unknown codes never write it.
  EXPECT_EQ(state_.opcao_1, 1);
}

TEST_F(DispatcherTest, OpeningADeclarationMarksItOpenWhileItRuns) {
  // Codes 11 and 12 set lestounadecl for the duration of the action and clear it on return.
  for (int code : {11, 12}) {
    bool seen = false;
    dispatcher().registry().Register(code, [&](ActionContext& c) {
      seen = c.state.lestounadecl;
      return true;
    });
    dispatcher().MenuSelect(code);
    EXPECT_TRUE(seen) << code;
    EXPECT_FALSE(state_.lestounadecl) << code;
  }
  // Starts true so that reading false proves code 13 does not set the flag.
  bool seen13 = true;
  dispatcher().registry().Register(13, [&](ActionContext& c) {
    seen13 = c.state.lestounadecl;
    return true;
  });
  dispatcher().MenuSelect(13);
  EXPECT_FALSE(seen13);
}

TEST_F(DispatcherTest, SettingsTablesAreOpenAroundTheActions21To36) {
  // The list leaves out 23 and 24, which have no handling, and 26 and 36, which have built-in
  // handling checked elsewhere in these tests.
  for (int code : {21, 22, 25, 27, 28, 29, 30, 31, 32, 33, 34, 35}) {
    bool open_inside = false;
    dispatcher().registry().Register(code, [&](ActionContext&) {
      open_inside = tables_.is_open;
      return true;
    });
    // The fake counts opens, so each call must open the tables exactly once, keep them open while
    // the action runs and close them before returning.
    int before = tables_.opened;
    dispatcher().MenuSelect(code, 1, 1);
    EXPECT_TRUE(open_inside) << code;
    EXPECT_EQ(tables_.opened, before + 1) << code;
    EXPECT_FALSE(tables_.is_open) << code;
  }
  // Codes outside the range run without opening the tables.
  for (int code : {20, 37, 51}) {
    dispatcher().registry().Register(code, [&](ActionContext&) { return true; });
    int before = tables_.opened;
    dispatcher().MenuSelect(code, 1);
    EXPECT_EQ(tables_.opened, before) << code;
  }
}

TEST_F(DispatcherTest, ActionIsNotRunWhenTheSettingsTablesDoNotOpen) {
  bool ran = false;
  dispatcher().registry().Register(25, [&](ActionContext&) { return ran = true; });
  // A locked table makes the open fail. The action is skipped, and `closed` stays 0 because
  // nothing was opened.
  tables_.open_status = Status::Locked("CONFIG.DBF");
  EXPECT_FALSE(dispatcher().MenuSelect(25));
  EXPECT_FALSE(ran);
  EXPECT_EQ(tables_.closed, 0);
}

TEST_F(DispatcherTest, HandOverGuard) {
  for (int code : {61, 62, 63}) {
    // Cleared for each code so that box indices 0 and 1 refer to this round only.
    sink_.boxes.clear();
    int runs = 0;
    dispatcher().registry().Register(code, [&](ActionContext&) { return ++runs > 0; });

    // An empty locirpf blocks 61 to 63 before the action, with a style-8 box asking for the
    // folder.
    state_.locirpf = "";
    EXPECT_FALSE(dispatcher().MenuSelect(code)) << code;
    EXPECT_EQ(runs, 0) << code;
    ASSERT_EQ(sink_.boxes.size(), 1u);
    EXPECT_EQ(sink_.boxes[0].style, 8);
    EXPECT_EQ(BoxLines(0), std::vector<std::string>{
                               "Preencha abaixo em Pasta do IRPF a pasta do programa da receita"});

    // With a folder set, the action runs after a style-0 warning box.
    state_.locirpf = "C:\\ARQUIVOS DE PROGRAMAS RFB\\IRPF2020\\APLICACAO\\DADOS\\";
    EXPECT_TRUE(dispatcher().MenuSelect(code)) << code;
    EXPECT_EQ(runs, 1) << code;
    ASSERT_EQ(sink_.boxes.size(), 2u);
    EXPECT_EQ(sink_.boxes[1].style, 0);
    EXPECT_EQ(BoxLines(1), (std::vector<std::string>{
                               "Evite enviar declarações para a Receita com o IRPF sendo",
                               "usado. Ele aberto poderá causar problemas com os dados."}));
  }
}

TEST_F(DispatcherTest, TransferIsPrecededByTheStayAloneBox) {
  bool box_before = false;
  dispatcher().registry().Register(22, [&](ActionContext&) {
    // Inside the action exactly one box is already shown, proving the warning comes before the
    // transfer.
    box_before = sink_.boxes.size() == 1;
    return true;
  });
  dispatcher().MenuSelect(22);
  EXPECT_TRUE(box_before);
  EXPECT_EQ(BoxTitle(0), "Transferir declarações");
  EXPECT_EQ(BoxLines(0), (std::vector<std::string>{
                             "Para usar a transferência é preciso estar só. ",
                             "Se equipamento está na rede fique só em um terminal",
                             "saindo do programa nos demais."}));
}

TEST_F(DispatcherTest, BackupDateRecordedOnlyAfterACopyThatWorked) {
  // Set so the recorded write can be checked to carry the drive and route along with the date.
  state_.xdrive = "E";
  state_.rotaback = "E:\\";
  bool result = true;
  for (int code : {71, 72, 73, 74, 76}) {
    // All five codes share one lambda, whose return value each case sets through `result`.
    dispatcher().registry().Register(code, [&](ActionContext&) { return result; });
  }
  // Only 71 and 73 with sub-choice 1 and a successful action record the date. Sub-choice 2, codes
  // 72, 74 and 76, and failed actions leave it.
  struct Case {
    int code, sub1;
    bool result;
    bool recorded;
  } cases[] = {
      {71, 1, true, true},  {71, 2, true, false}, {73, 1, true, true},
      // Fault: a restore (74) with sub-choice 1 recorded the date of the last
      // backup, so the reminder stayed silent after a restore.
      {74, 1, true, false}, {76, 1, true, false},
      {74, 2, true, false}, {72, 1, true, false}, {71, 1, false, false}, {73, 1, false, false},
  };
  for (const Case& c : cases) {
    // Reset to an earlier day each round, so a match with the clock's day can only come from this
    // call.
    state_.ultback = *core::Date::FromYmd(2020, 6, 1);
    tables_.config_writes.clear();
    result = c.result;
    dispatcher().MenuSelect(c.code, c.sub1, 2);
    SCOPED_TRACE(std::to_string(c.code) + " (" + std::to_string(c.sub1) + ")");
    EXPECT_EQ(state_.ultback == *core::Date::FromYmd(2020, 6, 15), c.recorded);
    // A recorded date goes out as exactly one config write; no write happens otherwise.
    ASSERT_EQ(tables_.config_writes.size(), c.recorded ? 1u : 0u);
    if (c.recorded) {
      const declaration::FieldValues& w = tables_.config_writes[0];
      EXPECT_EQ(declaration::DateOf(w, "ULTBACK"), *core::Date::FromYmd(2020, 6, 15));
      EXPECT_EQ(declaration::CharOf(w, "XDRIVE"), "E");
      EXPECT_EQ(declaration::CharOf(w, "ROTABACK"), "E:\\");
    }
  }
}

// Code 36 sub-choice 1 toggles opcirpf between "J" and "N", and sub-choice 2 toggles opcfim
// between 0 and 1. Yes takes the "Sim" line and no takes the "Não" line, whichever of them keeps
// or changes the value. For example, opcirpf "N" answered yes becomes "J", while "J" answered no
// becomes "N". Esc (nullopt) keeps the value.
TEST_F(DispatcherTest, ScreenSettingsBoxes) {
  struct Case {
    int sub1;
    std::string opcirpf;
    int opcfim;
    std::optional<bool> answer;
    std::string title;
    std::vector<std::string> lines;
    std::string want_opcirpf;
    int want_opcfim;
  } cases[] = {
      {1, "J", 0, true, "Tela Atual com menu Novo",
       {"Sim - Mantém a Tela com  menu Novo", "Não - Muda a tela para  menu Antigo"}, "J", 0},
      {1, "J", 0, false, "Tela Atual com menu Novo",
       {"Sim - Mantém a Tela com  menu Novo", "Não - Muda a tela para  menu Antigo"}, "N", 0},
      {1, "N", 0, true, "Tela Atual com menu Antigo",
       {"Sim - Muda a tela para  menu Novo", "Não - Mantém a Tela com  menu Antigo"}, "J", 0},
      {1, "N", 0, std::nullopt, "Tela Atual com menu Antigo",
       {"Sim - Muda a tela para  menu Novo", "Não - Mantém a Tela com  menu Antigo"}, "N", 0},
      {2, "J", 1, false, "Configurado: Declaração ao terminar  vai para o menu inicial",
       {"Sim - Mantém  ao terminar vai para o menu inicial",
        "Não - Muda para  ao terminar fica na seleção"},
       "J", 0},
      {2, "J", 0, true, "Configurado: Declaração ao terminar  fica na seleção",
       {"Sim - Muda para  ao terminar vai para o menu inicial",
        "Não - Mantém  ao terminar fica na seleção"},
       "J", 1},
  };
  for (const Case& c : cases) {
    state_.opcirpf = c.opcirpf;
    state_.opcfim = c.opcfim;
    prompts_.asked.clear();
    prompts_.yes_no = {c.answer};
    tables_.config_writes.clear();
    dispatcher().MenuSelect(36, c.sub1);
    SCOPED_TRACE(c.title + (c.answer ? (*c.answer ? " yes" : " no") : " esc"));
    ASSERT_EQ(prompts_.asked.size(), 1u);
    EXPECT_EQ(prompts_.asked[0].title, c.title);
    EXPECT_EQ(prompts_.asked[0].lines, c.lines);
    EXPECT_EQ(state_.opcirpf, c.want_opcirpf);
    EXPECT_EQ(state_.opcfim, c.want_opcfim);
    // Stored at once, unless the box was left with Esc.
    ASSERT_EQ(tables_.config_writes.size(), c.answer ? 1u : 0u);
    if (c.answer && c.sub1 == 1) {
      EXPECT_EQ(declaration::CharOf(tables_.config_writes[0], "OPCIRPF"), c.want_opcirpf);
    }
    if (c.answer && c.sub1 == 2) {
      EXPECT_EQ(declaration::IntOf(tables_.config_writes[0], "OPCFIM"), c.want_opcfim);
    }
  }
}

// Code 54 asks for lines per sheet. Values from 50 to 66 are kept. Anything else, such as 70, 49
// or 0, becomes 60 with a message box. Esc keeps the previous 58 without a box.
TEST_F(DispatcherTest, LinesPerSheet) {
  struct Case {
    std::optional<int> typed;
    int want;
    bool message;
  } cases[] = {{55, 55, false}, {50, 50, false}, {66, 66, false}, {70, 60, true},
               {49, 60, true},  {0, 60, true},   {std::nullopt, 58, false}};
  for (const Case& c : cases) {
    state_.print.nrolinhas = 58;
    sink_.boxes.clear();
    prompts_.numbers = {c.typed};
    dispatcher().MenuSelect(54);
    SCOPED_TRACE(c.typed ? std::to_string(*c.typed) : "esc");
    EXPECT_EQ(state_.print.nrolinhas, c.want);
    ASSERT_EQ(sink_.boxes.size(), c.message ? 1u : 0u);
    if (c.message) {
      EXPECT_EQ(BoxLines(0),
                std::vector<std::string>{"Número esta fora dos limites. Assumido 60"});
    }
  }
  EXPECT_EQ(prompts_.asked.back().title, "Número entre 50 a 66");
}

TEST_F(DispatcherTest, AutomaticHandOverSettings) {
  // 64 (1): a status code that is not in the table is asked again.
  tables_.status_codes = {5};
  // 3 is not among the status codes, so the prompt repeats. 5 is accepted, and opttran becomes 2
  // with soeste 5.
  prompts_.numbers = {3, 5};
  dispatcher().MenuSelect(64, 1);
  EXPECT_EQ(state_.opttran, 2);
  EXPECT_EQ(state_.soeste, 5);
  EXPECT_EQ(prompts_.asked.size(), 2u);
  EXPECT_EQ(BoxLines(0), (std::vector<std::string>{
                             "A partir de agora somente as declarações com o Status  5",
                             "serão transferidas para o IRPF ao terminar a declaração"}));

  // 65 (2) keeps "by status" and repeats its message.
  dispatcher().MenuSelect(65, 2);
  EXPECT_EQ(state_.opttran, 2);
  EXPECT_EQ(BoxLines(1), BoxLines(0));

  // Sub-choice 1 sets opttran to 1.
  dispatcher().MenuSelect(65, 1);
  EXPECT_EQ(state_.opttran, 1);
  EXPECT_EQ(BoxLines(2)[0], "A partir de agora todas as declarações independente do status");

  // Sub-choice 2 keeps 2 but turns any other value, here 1, into 0.
  dispatcher().MenuSelect(65, 2);
  EXPECT_EQ(state_.opttran, 0);
  EXPECT_EQ(BoxLines(3), (std::vector<std::string>{
                             "A partir de agora nenhuma declaração será transferida",
                             " para o IRPF ao terminar a declaração"}));

  state_.opttran = 2;
  // Code 64 sub-choice 2 switches automatic hand-over off.
  dispatcher().MenuSelect(64, 2);
  EXPECT_EQ(state_.opttran, 0);

  // 64 (1) left with Esc changes nothing.
  prompts_.numbers = {std::nullopt};
  dispatcher().MenuSelect(64, 1);
  EXPECT_EQ(state_.opttran, 0);
}

// Code 66 asks yes or no and then, after a yes, a status code checked against the table. A later
// no sets env_stat to 0 and leaves opc_tran as it was.
TEST_F(DispatcherTest, StatusAfterSending) {
  tables_.status_codes = {8};
  prompts_.yes_no = {true};
  prompts_.numbers = {8};
  dispatcher().MenuSelect(66);
  EXPECT_EQ(state_.env_stat, 1);
  EXPECT_EQ(state_.opc_tran, 8);
  EXPECT_EQ(prompts_.asked[0].lines,
            std::vector<std::string>{"Após o envio deseja que o Estatus passe para transmitidas?"});
  EXPECT_EQ(prompts_.asked[1].lines,
            std::vector<std::string>{"Informe o código do Estatus de declaração transmitidas? "});
  prompts_.yes_no = {false};
  dispatcher().MenuSelect(66);
  EXPECT_EQ(state_.env_stat, 0);
  EXPECT_EQ(state_.opc_tran, 8);
}

TEST_F(DispatcherTest, CompressorChoice) {
  state_.processa = "S";
  // Yes flips processa between "S" and "N", with the question naming the current and the other
  // processor width.
  prompts_.yes_no = {true};
  dispatcher().MenuSelect(77);
  EXPECT_EQ(state_.processa, "N");
  EXPECT_EQ(prompts_.asked[0].lines,
            (std::vector<std::string>{"O programa para compactar esta configurado para ser ",
                                      "usado em processador de 32 bits. Troca para 64 bits?"}));
  // This setting goes to the define table, not the config table, and the write also carries
  // PROGCOMP.
  ASSERT_EQ(tables_.define_writes.size(), 1u);
  EXPECT_EQ(declaration::CharOf(tables_.define_writes[0], "PROCESSA"), "N");
  EXPECT_EQ(declaration::CharOf(tables_.define_writes[0], "PROGCOMP"), "S");
  // A no leaves processa as it was, and the question now reads the other way round.
  prompts_.yes_no = {false};
  dispatcher().MenuSelect(77);
  EXPECT_EQ(state_.processa, "N");
  EXPECT_EQ(prompts_.asked[1].lines[1], "usado em processador de 64 bits. Troca para 32 bits?");
}

// Code 26 sub-choice 1 asks for the minutes: 0 is asked again and Esc keeps the old value.
// Sub-choices 2 and 3 set 0 and 99 without asking. The define table is written only when
// MenuSelect returns true.
TEST_F(DispatcherTest, SaveInterval) {
  struct Case {
    int sub1;
    int before;
    std::vector<std::optional<int>> typed;
    int want;
  } cases[] = {
      {1, 0, {20}, 20},       {1, 99, {0, 7}, 7},  {1, 10, {std::nullopt}, 10},
      {2, 15, {}, 0},         {3, 15, {}, 99},
  };
  for (const Case& c : cases) {
    state_.temp_sal = c.before;
    prompts_.numbers.assign(c.typed.begin(), c.typed.end());
    tables_.define_writes.clear();
    bool done = dispatcher().MenuSelect(26, c.sub1);
    SCOPED_TRACE(std::to_string(c.sub1) + " from " + std::to_string(c.before));
    EXPECT_EQ(state_.temp_sal, c.want);
    ASSERT_EQ(tables_.define_writes.size(), done ? 1u : 0u);
    if (done) {
      EXPECT_EQ(declaration::IntOf(tables_.define_writes[0], "TEMP_SAL"), c.want);
    }
  }
  // The menu shows the interval in two characters.
  state_.temp_sal = 7;
  // The interval is right-aligned in two characters, so 7 expands to " 7".
  EXPECT_EQ(ExpandCaption("&Automático a cada {TEMP_SAL} minutos", MenuVariablesOf(state_)),
            "&Automático a cada  7 minutos");
}

TEST_F(DispatcherTest, PrintSelectionThroughTheMenu) {
  // Codes 41 and 42 set the print kind and the sheet, refresh item2's caption, and each writes the
  // config once.
  dispatcher().MenuSelect(41, 5);
  dispatcher().MenuSelect(42, 3);
  EXPECT_EQ(state_.print.queimp, 5);
  EXPECT_EQ(state_.print.quemod, 3);
  EXPECT_EQ(state_.captions.item2, "2 Darf pré-impresso  ");
  ASSERT_EQ(tables_.config_writes.size(), 2u);
  EXPECT_EQ(declaration::IntOf(tables_.config_writes[1], "QUEMOD"), 3);

  // Choosing another kind normalises the sheet to that kind.
  dispatcher().MenuSelect(41, 12);
  EXPECT_EQ(state_.print.quemod, 2);
  EXPECT_EQ(declaration::IntOf(tables_.config_writes[2], "QUEMOD"), 2);

  prompts_.yes_no = {false};
  dispatcher().MenuSelect(46, 2);
  EXPECT_EQ(state_.print.mostel, "N");
  EXPECT_EQ(prompts_.asked[0].lines,
            std::vector<std::string>{"Mostre no video o texto a ser impresso antes de imprimir ?"});
  // Code 46 adds one write on top of the three made so far.
  EXPECT_EQ(tables_.config_writes.size(), 4u);

  // Copies are not saved; 0 becomes 1.
  prompts_.numbers = {0};
  dispatcher().MenuSelect(47, 1);
  EXPECT_EQ(state_.print.nro_vias, 1);
  EXPECT_EQ(tables_.config_writes.size(), 4u);

  state_.print.nomeimp = "NAO DOS";
  // Code 48 shows a summary box listing the selection, the printer name and the
  // show-before-printing flag.
  dispatcher().MenuSelect(48, 1);
  ASSERT_EQ(sink_.boxes.size(), 1u);
  EXPECT_EQ(BoxTitle(0), "Seleçao para impressão");
  EXPECT_EQ(BoxLines(0)[0], "1 Cadastro           ");
  EXPECT_EQ(BoxLines(0)[4], "Impressora NAO DOS");
  EXPECT_EQ(BoxLines(0)[6], "6b - Mostra o texto antes  = N");

  // The printer choice belongs to the output pipeline: not here yet.
  dispatcher().MenuSelect(45, 1);
  EXPECT_EQ(BoxLines(1), std::vector<std::string>{"Opção não disponível nesta versão"});
}

// Every item of the menu can be chosen: each either runs a built-in action or says
// it is not available, and none leaves the settings tables open.
TEST_F(DispatcherTest, EveryMenuItemAnswers) {
  // Records only item ids; submenus and separators are ignored.
  struct Collector : MenuBuilder {
    void SubMenu(int, const std::string&, bool) override {}
    void MenuItem(int id, const std::string&, bool) override { ids.push_back(id); }
    void Separator() override {}
    void EndMenu() override {}
    std::vector<int> ids;
  } collector;
  // The ids come from the real menu tree with captions expanded from the current state, and each
  // is looked up back into a command.
  MenuCommands commands = BuildMenu(MainMenuTree(), MenuVariablesOf(state_), collector);
  // Set so the hand-over codes get past their folder check.
  state_.locirpf = "/srv/irpf/";
  int answered = 0;
  for (int id : collector.ids) {
    MenuCommand c = commands.Find(id);
    // Items without an action kind are not dispatchable and are skipped.
    if (c.kind == ActionKind::kNone) continue;
    size_t boxes = sink_.boxes.size(), asked = prompts_.asked.size();
    dispatcher().Perform(c);
    EXPECT_FALSE(tables_.is_open) << DescribeCommand(c);
    bool told = sink_.boxes.size() > boxes || prompts_.asked.size() > asked;
    // These set a value and neither ask nor tell.
    bool quiet_builtin = (c.code >= 41 && c.code <= 44) || (c.code == 26 && c.sub1 != 1);
    EXPECT_TRUE(told || quiet_builtin) << DescribeCommand(c);
    ++answered;
  }
  // More than 150 items must have answered for the walk to count.
  EXPECT_GT(answered, 150);
}

TEST(HistoryYearsTest, YearsOfEachSubChoice) {
  // Sub-choices 0 to 4 each give one year counting back, so 4 gives 2015. Sub-choice 5 gives all
  // five, and anything outside 0 to 5 gives none.
  EXPECT_EQ(HistoryYears(0), std::vector<std::string>{"2019"});
  EXPECT_EQ(HistoryYears(4), std::vector<std::string>{"2015"});
  EXPECT_EQ(HistoryYears(5), (std::vector<std::string>{"2019", "2018", "2017", "2016", "2015"}));
  EXPECT_TRUE(HistoryYears(6).empty());
  EXPECT_TRUE(HistoryYears(-1).empty());
}

}  // namespace
}  // namespace dodu::shell
