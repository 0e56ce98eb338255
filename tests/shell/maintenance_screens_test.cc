// The maintenance screens on the virtual terminal: the folder prompts, the
// status screens and the SELIC register.
#include "shell/internal/maintenance_screens.h"

#include <gtest/gtest.h>

#include "core/codepage.h"
#include "platform/memory_env.h"
#include "screen/toolkit_sink.h"
#include "screen/virtual_terminal.h"
#include "shell/testutil.h"
#include "store/catalogue.h"
#include "store/folder_list.h"
#include "store/opener.h"
#include "store/rec_lock.h"
#include "store/selic_register.h"
#include "store/table.h"

namespace dodu::shell {
namespace {

using core::Cp850;

class MaintenanceScreenTest : public ::testing::Test {
 protected:
  // Members are built in their declaration order, so the initializer list gets a toolkit before
  // its sink, the environment and wait observer before the opener context, and the context and
  // areas before `m`. The three folders are created on the memory environment before any test
  // runs.
  MaintenanceScreenTest() : sink(tk), ctx(env, sink, wait), m{tk, ctx, areas, ""} {
    ctx.terminal = "01";
    ctx.installation_folder = "/inst";
    ctx.data_folder = "/data";
    ctx.work_folder = "/work";
    for (const char* f : {"/inst", "/data", "/work"}) EXPECT_TRUE(env.CreateDir(f).ok());
    tk.Start("DODU2020");
    // F9 takes a picture of the screen while a dialog waits.
    tk.BindKey(screen::Key::F(9), [this] {
      snapshot.clear();
      for (int r = 0; r < 25; ++r) snapshot += tk.RowText(r) + "\n";
    });
  }
  bool Shown(const std::string& text) const { return snapshot.find(text) != std::string::npos; }
  // Lists the first line of each box in the order the terminal showed them, with an empty string
  // for a box that has no lines.
  std::vector<std::string> BoxLines() {
    std::vector<std::string> out;
    for (const auto& b : term.boxes()) out.push_back(b.lines.empty() ? "" : b.lines[0]);
    return out;
  }
  // Runs the prompt with the keys; answers its result ("<kept>" for none).
  std::string Prompt(FolderKind kind, const std::string& current, const std::string& keys) {
    term.Feed(keys);
    // The answer comes back padded to the width of 80 given here. For example, "E:\" has 77
    // trailing spaces, which are trimmed below before the comparison.
    Result<std::optional<std::string>> r = NOVA_ROTA(m, kind, current, 80);
    EXPECT_TRUE(r.ok()) << r.status().ToString();
    if (!r.ok()) return "<error>";
    if (!*r) return "<kept>";
    std::string v = **r;
    EXPECT_EQ(v.size(), 80u);
    while (!v.empty() && v.back() == ' ') v.pop_back();
    return v;
  }

  screen::ManualClock clock;
  screen::VirtualTerminal term{clock};
  screen::Toolkit tk{term};
  screen::ToolkitMessageSink sink;
  platform::MemoryEnv env;
  store::RecordingWaitObserver wait;
  store::OpenerContext ctx;
  store::WorkAreas areas;
  MaintenanceContext m;
  std::string snapshot;
};

// Table-driven check of the rule alone. Esc keeps the old folder whatever was typed, and a blank
// work answer also keeps it. An empty official answer is accepted as empty but warns. A bare drive
// such as " E: " is trimmed and gets its backslash, and a path with a folder needs a check.
TEST(FolderRuleTest, Answers) {
  struct {
    FolderKind kind;
    bool esc;
    const char* answer;
    FolderRule::Verdict verdict;
    const char* value;
    bool warn;
  } cases[] = {
      {FolderKind::kWork, true, "X:\\A", FolderRule::kKeep, "", false},
      {FolderKind::kWork, false, "   ", FolderRule::kKeep, "", false},
      {FolderKind::kOfficial, false, "", FolderRule::kAccept, "", true},
      {FolderKind::kWork, false, " E: ", FolderRule::kAccept, "E:\\", false},
      {FolderKind::kOfficial, false, "D:\\", FolderRule::kAccept, "D:\\", false},
      {FolderKind::kWork, false, "C:\\TRAB", FolderRule::kCheck, "C:\\TRAB", false},
  };
  for (const auto& c : cases) {
    FolderRule r = ApplyFolderRule(c.kind, c.esc, c.answer);
    EXPECT_EQ(r.verdict, c.verdict) << c.answer;
    EXPECT_EQ(r.value, c.value) << c.answer;
    EXPECT_EQ(r.warn_empty, c.warn) << c.answer;
  }
}

TEST_F(MaintenanceScreenTest, FolderPromptShowsTheCurrentValueAndTakesADrive) {
  // Ctrl Y empties the field, which opens holding the current value. A drive answer is taken
  // without a question or a box.
  EXPECT_EQ(Prompt(FolderKind::kWork, "C:\\VELHA", "{Ctrl Y}E:{Enter}"), "E:\\");
  EXPECT_TRUE(term.boxes().empty());
}

TEST_F(MaintenanceScreenTest, FolderPromptEscAndEmptyAnswers) {
  EXPECT_EQ(Prompt(FolderKind::kWork, "C:\\VELHA", "X{Esc}"), "<kept>");
  EXPECT_EQ(Prompt(FolderKind::kWork, "C:\\VELHA", "{Ctrl Y}{Enter}"), "<kept>");
  // The first Enter answers and the second closes the warning box that an empty official folder
  // raises. That box is the only one shown.
  EXPECT_EQ(Prompt(FolderKind::kOfficial, "C:\\IRPF", "{Ctrl Y}{Enter}{Enter}"), "");
  ASSERT_EQ(BoxLines().size(), 1u);
  EXPECT_EQ(BoxLines()[0],
            Cp850("Ao deixar em branco NÃO haverá transferência para o programa da receita!"));
}

TEST_F(MaintenanceScreenTest, AltPFillsTheOfficialDefault) {
  term.Feed("{Alt P}");
  // The status bar tells what Alt P does while the prompt waits.
  Result<std::optional<std::string>> r = Status::Invalid("not run");
  term.Feed("{Enter}");
  // The confirmation accepts, so the missing default folder is created. Below, it is looked for at
  // the path with the drive dropped and backslashes as slashes.
  ctx.confirm = [](const std::vector<std::string>&) { return true; };
  r = NOVA_ROTA(m, FolderKind::kOfficial, "", 80);
  ASSERT_TRUE(r.ok()) << r.status().ToString();
  ASSERT_TRUE(*r);
  std::string v = **r;
  while (!v.empty() && v.back() == ' ') v.pop_back();
  EXPECT_EQ(v, "C:\\ARQUIVOS DE PROGRAMAS RFB\\IRPF2020\\APLICACAO\\DADOS");
  EXPECT_TRUE(env.IsDirectory("/ARQUIVOS DE PROGRAMAS RFB/IRPF2020/APLICACAO/DADOS"));
}

TEST_F(MaintenanceScreenTest, FolderRefusedIsAskedAgain) {
  int asked = 0;
  // Refusing the confirmation brings the prompt back instead of ending it. The Esc fed after the
  // path then keeps the old value, so the question is asked once and no folder is made.
  ctx.confirm = [&](const std::vector<std::string>&) {
    ++asked;
    return false;
  };
  EXPECT_EQ(Prompt(FolderKind::kWork, "C:\\VELHA", "{Ctrl Y}C:\\NOVA{Enter}{Esc}"), "<kept>");
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(env.Exists("/NOVA"));
}

TEST_F(MaintenanceScreenTest, SelareaStoresTheFolders) {
  testing::RecordingTables tables;
  MainMenuState state;
  ASSERT_TRUE(env.CreateDir("/TRAB").ok());
  term.Feed("{Ctrl Y}C:\\TRAB{Enter}");
  // Choice 1 is the work folder, stored in the context as an environment path. Choice 2 is the
  // official folder, kept in the menu state as typed. Each choice writes the configuration once.
  ASSERT_TRUE(SELAREA(m, state, &tables, 1).ok());
  EXPECT_EQ(ctx.work_folder, "/TRAB");
  term.Feed("{Ctrl Y}E:{Enter}");
  ASSERT_TRUE(SELAREA(m, state, &tables, 2).ok());
  EXPECT_EQ(state.locirpf, "E:\\");
  ASSERT_EQ(tables.config_writes.size(), 2u);
  EXPECT_EQ(declaration::CharOf(tables.config_writes[1], "ROTAJAVA"), "E:\\");
}

TEST_F(MaintenanceScreenTest, ProtectedStatusGoesToTheDefaults) {
  testing::RecordingTables tables;
  // F9 takes its picture while the question waits, before the 7 is typed.
  term.Feed("{F9}7{Enter}");
  ASSERT_TRUE(MUDA_ESTATUS(m, &tables, 3).ok());
  ASSERT_EQ(tables.define_writes.size(), 1u);
  EXPECT_EQ(declaration::IntOf(tables.define_writes[0], "STATRAVA"), 7);
  EXPECT_TRUE(Shown(Cp850("Informe o status onde uma declaração passa ser inalteravel:"))) << snapshot;
  // The dialog stood at row 0, column 0 and its frame, drawn round it, lost
  // the top line with the title and the left side.
  EXPECT_TRUE(Shown(Cp850("Status para travar alteração"))) << snapshot;
}

TEST_F(MaintenanceScreenTest, StatusListAddsAndEditsLines) {
  // Table 66 starts empty. Records stay in append order, code 5 as record 1 and code 2 as record
  // 2, while the list shows them by code. That is why the edit made through the list lands on
  // record 2.
  ASSERT_TRUE(store::Table::Create(env, "/inst/STATUS.DBF", store::FindTable(66)->layout,
                                   store::Sharing::kShared)
                  .ok());
  // The empty list opens on its append row; Down past the last code opens it
  // again; the list keeps code order, so Ctrl PgUp goes to code 2, and Ctrl
  // Home then Right to its description.
  term.Feed(
      "5{Enter}PRONTA{Enter}{Down}2{Enter}NOVA{Enter}{Ctrl PgUp}{Ctrl Home}{Right}{Enter}INICIO{Enter}"
      "{Esc}");
  ASSERT_TRUE(MUDA_ESTATUS(m, nullptr, 2).ok());
  auto t = store::Table::Open(env, "/inst/STATUS.DBF", store::Sharing::kShared);
  ASSERT_TRUE(t.ok());
  ASSERT_EQ((*t)->record_count(), 2u);
  EXPECT_EQ(*(*t)->Read(store::RecNo{1})->GetTrimmed("DESCRICAO"), "PRONTA");
  EXPECT_EQ(*(*t)->Read(store::RecNo{2})->GetTrimmed("DESCRICAO"), "INICIO");
}

TEST_F(MaintenanceScreenTest, CpfChangeDialogTakesTheCpfsFromTheRegisterLists) {
  ASSERT_TRUE(store::ABERTURA(ctx, areas, 9).ok());
  store::WorkArea& reg = *areas.Get(store::kRegisterArea);
  // CPF and name are in opposite orders, so a list sorted by name and one sorted by CPF put
  // different people first. Each record is unlocked after writing so the dialog can read it.
  for (const auto& [cpf, name] : {std::pair{"33333333333", "ANA"}, {"11111111111", "BRUNO"}}) {
    ASSERT_TRUE(store::ADD_REC(ctx, reg, 5).ok());
    store::Record r = *reg.Current();
    ASSERT_TRUE(r.PutText("CPF", cpf).ok());
    ASSERT_TRUE(r.PutText("NOMECONTR", name).ok());
    ASSERT_TRUE(reg.WriteCurrent(r).ok());
    reg.table().UnlockRecord(reg.recno());
  }
  // F1 by name (ANA first) into the old CPF, F2 by CPF (BRUNO first) into the new.
  term.Feed("{F1}{Enter}{Enter}{F2}{Enter}{F9}{Esc}");
  ASSERT_TRUE(MUDA_CPF(m).ok());
  EXPECT_TRUE(Shown("333.333.333-33")) << snapshot;
  EXPECT_TRUE(Shown("111.111.111-11")) << snapshot;
}

// Option 30 ran a rebuild of every table after the change, which packed them
// and passed over, without a word, the tables another station held. The
// change keeps the indexes itself: a busy table is named and nothing changes;
// otherwise the change completes and nothing is rebuilt (a deleted record
// survives, which a pack would have dropped).
TEST_F(MaintenanceScreenTest, CpfChangeNamesABusyTableAndRebuildsNothing) {
  // The path is built the way the opener names the table in the data folder, so the counts below
  // read the same files the change rewrites.
  const std::string from = "11144477735", to = "52998224725";
  auto path = [this](int n) {
    return "/data/" + store::TableFileName(*store::FindTable(n), ctx.names()) + ".DBF";
  };
  {
    // These work areas close at the end of the block, so no table is held open by the test when
    // the change runs.
    store::WorkAreas a;
    for (int n = 1; n <= 21; ++n) {
      ASSERT_TRUE(store::ABERTURA(ctx, a, n).ok()) << n;
      store::WorkArea& w = *a.Get(store::WorkAreaId::OfTable(n));
      for (const std::string& cpf : {from, std::string("00000000191")}) {
        ASSERT_TRUE(store::ADD_REC(ctx, w, 5).ok());
        store::Record r = *w.Current();
        ASSERT_TRUE(r.PutText("CPF", cpf).ok());
        ASSERT_TRUE(w.WriteCurrent(r).ok());
        // Only table 3 gets a deleted record. Its survival at the end shows that no table was
        // packed.
        if (n == 3 && cpf != from) {
          ASSERT_TRUE(w.table().SetDeleted(w.recno(), true).ok());
        }
        w.table().UnlockRecord(w.recno());
      }
    }
  }
  // A table that fails to open counts zero and fails the test.
  auto count = [&](int n, const std::string& cpf) {
    auto t = store::Table::Open(env, path(n), store::Sharing::kShared);
    EXPECT_TRUE(t.ok()) << n;
    int c = 0;
    for (uint32_t i = 1; t.ok() && i <= (*t)->record_count(); ++i) {
      c += (*t)->Read(store::RecNo{i})->GetTrimmed("CPF").value_or("") == cpf;
    }
    return c;
  };

  // Holding table 13 open from outside stands for another terminal using it.
  auto busy = store::Table::Open(env, path(13), store::Sharing::kShared);
  ASSERT_TRUE(busy.ok());
  // The opener's box, then the change's.
  term.Feed(from + to + "{Enter}{Enter}{Esc}");
  ASSERT_TRUE(MUDA_CPF(m).ok());
  ASSERT_EQ(BoxLines().size(), 2u);
  EXPECT_EQ(BoxLines()[1], Cp850("Arquivo IMP1320 em uso por outro terminal. CPF não foi trocado."));
  for (int n = 1; n <= 21; ++n) EXPECT_EQ(count(n, to), 0) << n;

  // Once the table is let go, the same keys need one Enter fewer, since no opener box appears.
  busy->reset();
  term.Feed(from + to + "{Enter}{Esc}");
  ASSERT_TRUE(MUDA_CPF(m).ok());
  ASSERT_EQ(BoxLines().size(), 3u);
  EXPECT_EQ(BoxLines()[2], "Pronto. CPF Trocado!");
  for (int n = 1; n <= 21; ++n) {
    EXPECT_EQ(count(n, to), 1) << n;
    EXPECT_EQ(count(n, from), 0) << n;
  }
  EXPECT_EQ(count(3, "00000000191"), 1) << "the deleted record was packed away";
}

TEST_F(MaintenanceScreenTest, DeclarationStatusIsEditedInTheRegister) {
  {
    ASSERT_TRUE(store::ABERTURA(ctx, areas, 9).ok());
    store::WorkArea& reg = *areas.Get(store::kRegisterArea);
    ASSERT_TRUE(store::ADD_REC(ctx, reg, 5).ok());
    store::Record r = *reg.Current();
    ASSERT_TRUE(r.PutText("CPF", "00000000191").ok());
    ASSERT_TRUE(r.PutText("NOMECONTR", "ANA").ok());
    ASSERT_TRUE(reg.WriteCurrent(r).ok());
    reg.table().UnlockRecord(reg.recno());
  }
  // Enter opens the only register record. Status 3 and a value of 150 are then typed before
  // leaving.
  term.Feed("{Enter}3{Enter}150{Enter}{Esc}");
  ASSERT_TRUE(MUDA_ESTATUS(m, nullptr, 1).ok());
  store::Record r = *areas.Get(store::kRegisterArea)->table().Read(store::RecNo{1});
  EXPECT_EQ(r.GetNumber("ESTATUS")->ToString(), "3");
  EXPECT_EQ(r.GetNumber("VALOREC")->ToString(), "150");
}

class SelicScreenTest : public MaintenanceScreenTest {
 protected:
  // Writes the SELIC register, table 51, from scratch with one record per month, given as year and
  // month "aaaamm" and its rate.
  void Rows(const std::vector<std::pair<std::string, std::string>>& rows) {
    auto t = store::Table::Create(env, "/inst/UFIRM.DBF", store::FindTable(51)->layout,
                                  store::Sharing::kShared);
    ASSERT_TRUE(t.ok());
    for (const auto& [am, tjm] : rows) {
      store::Record r = (*t)->BlankRecord();
      ASSERT_TRUE(r.PutText("ANOMES", am).ok());
      ASSERT_TRUE(r.PutNumber("TJM", *core::Decimal::Parse(tjm)).ok());
      auto n = (*t)->Append(r);
      ASSERT_TRUE(n.ok());
      (*t)->UnlockRecord(*n);
    }
  }
  // Reads through a fresh set of work areas, so it sees what was saved and not the screen's open
  // table. Any failure gives "?".
  std::string RateOf(int year, int month) {
    store::WorkAreas a;
    EXPECT_TRUE(store::ABERTURA(ctx, a, 51).ok());
    Result<core::Decimal> r =
        store::RateOf(*a.Get(store::kSelicArea), *core::YearMonth::Of(year, month));
    return r.ok() ? r->ToString() : "?";
  }
};

TEST_F(SelicScreenTest, ProposesTheFirstMonthWithoutARateAndSaves) {
  // November has a record with rate 0, so it counts as a month without a rate and is the one
  // proposed.
  Rows({{"201910", "0.48"}, {"201911", "0"}});
  // The rate is typed with a decimal comma, "0,38", and is stored as 0.38. The last Enter answers
  // the single confirmation box.
  term.Feed("{F9}{Enter}{Enter}{Ctrl Y}0,38{Enter}{Enter}");
  ASSERT_TRUE(CAD_UFIR(m).ok());
  EXPECT_TRUE(Shown("Novembro")) << snapshot;
  EXPECT_TRUE(Shown("Cadastro da Selic Mensal")) << snapshot;  // the title was off the screen
  EXPECT_EQ(RateOf(2019, 11), "0.38");
  ASSERT_EQ(term.boxes().size(), 1u);
  EXPECT_EQ(term.boxes()[0].lines[0], Cp850("Confirma a alteração?"));
}

TEST_F(SelicScreenTest, RefusesABadMonthAndARateThatIsNotANumber) {
  // Fault: the register stored month 13 and rates that were not numbers.
  Rows({{"201910", "0.48"}});
    // A filled field is left at once: "13" runs the month's check.
  term.Feed("13{Enter}{Home}{Ctrl Y}12{Enter}{Ctrl Y}abc{Enter}{Enter}{Home}{Ctrl Y}1,5{Enter}{Enter}");
  ASSERT_TRUE(CAD_UFIR(m).ok());
  std::vector<std::string> lines = BoxLines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], Cp850("Mês/ano inválido (aaaamm)."));
  EXPECT_EQ(lines[1], Cp850("Taxa inválida."));
  EXPECT_EQ(RateOf(2019, 12), "1.5");
}

TEST_F(SelicScreenTest, MonthWithoutARecordShowsOneAndCancelEnds) {
  Rows({{"201910", "0.48"}});
  // January 2018 has no record, yet the screen shows it with a rate of 1.00. Esc then cancels the
  // whole screen.
  term.Feed("012018{F9}{Esc}");
  EXPECT_TRUE(CAD_UFIR(m).IsCancelled());
  EXPECT_TRUE(Shown("Janeiro")) << snapshot;
  EXPECT_TRUE(Shown("  1.00")) << snapshot;
  // No record was saved, so the register's reading for a month it lacks is also 1.
  EXPECT_EQ(RateOf(2018, 1), "1");  // nothing saved
}

}  // namespace
}  // namespace dodu::shell

namespace dodu::shell {
namespace {

TEST_F(MaintenanceScreenTest, Option19OnACurrentFolderRewritesNothing) {
  // The folder list names /data; its tables are current.
  ASSERT_TRUE(store::ABERTURA(ctx, areas, 50).ok());
  store::WorkArea& list = *areas.Get(store::kFolderListArea);
  ASSERT_TRUE(store::ADD_REC(ctx, list, 5).ok());
  store::Record rec = *list.Current();
  ASSERT_TRUE(rec.PutText("DIRETOR", store::FolderListName(ctx, "/data")).ok());
  ASSERT_TRUE(list.WriteCurrent(rec).ok());
  list.table().UnlockRecord(list.recno());
  for (int n = 1; n <= 21; ++n) ASSERT_TRUE(store::ABERTURA(ctx, areas, n).ok());
  for (int n = 1; n <= 21; ++n) areas.Close(store::WorkAreaId::OfTable(n));
  // The number after "TMP_09" matches the terminal, and this one is "01". Only the file of this
  // terminal may be removed, so TMP_0902 must survive.
  ASSERT_TRUE(platform::WriteFileAtomic(env, "/work/TMP_0901.DBF", "x").ok());
  ASSERT_TRUE(platform::WriteFileAtomic(env, "/work/TMP_0902.DBF", "x").ok());
  const std::string reg = *platform::ReadWholeFile(env, "/data/IMP0920.DBF");

  platform::RecordingSink boxes;
  testing::ScriptedPrompts prompts;
  MainMenuState state;
  testing::StillClock still({2020, 6, 30, 9, 0, 0});
  // The dispatcher runs option 19 with recorded boxes, scripted prompts and a still clock. Nothing
  // on the terminal is needed here.
  Dispatcher d(state, boxes, prompts, nullptr, still);
  RegisterMaintenanceOptions(d.registry(), m);
  EXPECT_TRUE(d.MenuSelect(19));
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].lines[0], Cp850("Todos Arquivos já estão atualizados"));
  EXPECT_EQ(boxes.boxes[0].title, "Atualizar a base de dados");
  // The register must come out byte for byte as it was read before the option ran.
  EXPECT_EQ(*platform::ReadWholeFile(env, "/data/IMP0920.DBF"), reg);
  EXPECT_FALSE(env.Exists("/work/TMP_0901.DBF"));
  EXPECT_TRUE(env.Exists("/work/TMP_0902.DBF"));  // another terminal's
}

}  // namespace
}  // namespace dodu::shell
