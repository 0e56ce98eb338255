// The short main-menu actions over a data folder of real tables, chosen through
// the dispatcher on the virtual terminal: the one-cent markers (37), the
// contact flag (38), the municipality codes (40 (2)) and the recovery of the
// official program's index (68); and the personal notes of an open
// declaration (its menu's code 63).
#include "shell/internal/short_menu_actions.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "declaration_menu_testutil.h"
#include "platform/message_sink.h"
#include "shell/internal/folder_updates.h"
#include "store/catalogue.h"
#include "store/folder_list.h"
#include "store/opener.h"
#include "store/table.h"

namespace dodu::shell {
namespace {

using testing::DeclarationMenuTest;
using testing::FieldList;
using testing::kCpf;
using testing::kOtherCpf;

const std::string kThirdCpf = "33333333333";

class ShortMenuActionsTest : public DeclarationMenuTest {
 protected:
  ShortMenuActionsTest()
      : dispatcher_(station_.menu, station_.sink, station_.prompts, nullptr, env_->clock()) {
    RegisterShortMenuActions(dispatcher_.registry(), station_);
  }

  bool Select(int code, int sub1, const std::string& keys) {
    vt_.Feed(keys);
    return dispatcher_.MenuSelect(code, sub1);
  }

  // Terminal `terminal` running: its folder list held exclusively, as a
  // station holds it for its whole run. Reset the pointer to stop it.
  std::unique_ptr<store::Table> RunningTerminal(const std::string& terminal) {
    store::NameContext names;
    names.terminal = terminal;
    const store::TableDef* list = store::FindTable(50);
    auto t =
        store::Table::Create(*env_, root_ + "/inst/" + store::TableFileName(*list, names) + ".DBF",
                             list->layout, store::Sharing::kExclusive);
    EXPECT_TRUE(t.ok()) << t.status().ToString();
    return t.ok() ? std::move(*t) : nullptr;
  }

  // Every record of `cpf` in table n, in record order.
  std::vector<store::Record> Records(int n, const std::string& cpf) {
    std::vector<store::Record> out;
    store::NameContext names;
    auto t = store::Table::Open(
        *env_, root_ + "/data/" + store::TableFileName(*store::FindTable(n), names) + ".DBF",
        store::Sharing::kShared);
    if (!t.ok()) return out;
    auto count = (*t)->RefreshCount();
    for (uint32_t i = 1; count.ok() && i <= *count; ++i) {
      auto r = (*t)->Read(store::RecNo{i});
      if (r.ok() && !r->deleted() && r->GetText("CPF").value_or("") == cpf) out.push_back(*r);
    }
    return out;
  }

  std::string Money(const store::Record& r, const char* field) {
    return r.GetNumber(field).value_or(core::Decimal::FromInt(-1)).ToFixed(2);
  }

  Dispatcher dispatcher_;
};

// ---- 37 -------------------------------------------------------------------------

// A declaration open at another station had its markers removed here, and
// that station's save then wrote its own copy back: the change was undone for
// that taxpayer and nobody was told.
TEST_F(ShortMenuActionsTest, CentMarkersGoExceptInADeclarationOpenAtARunningTerminal) {
  Put(9, kCpf, {{"NOMECONTR", "ANA"}});
  Put(9, kOtherCpf, {{"NOMECONTR", "BIA"}, {"NUSUAT", "02"}});   // open at 02, running
  Put(9, kThirdCpf, {{"NOMECONTR", "CAIO"}, {"NUSUAT", "03"}});  // 03 left long ago
  Put(2, kCpf, {{"I1_33", "0.01"}, {"I1_32", "5.00"}, {"I1_4", "1000.01"}});
  Put(2, kCpf, {{"I1_4", "0.01"}, {"I1_15", "0.01"}, {"I1_38", "0.01"}});
  Put(2, kOtherCpf, {{"I1_37", "0.01"}});
  Put(2, kThirdCpf, {{"I1_18", "0.01"}, {"I1_16", "0.02"}});
  auto terminal02 = RunningTerminal("02");

  ASSERT_TRUE(Select(37, 0, "S{Enter}{Enter}"));

  std::vector<store::Record> a = Records(2, kCpf);
  ASSERT_EQ(a.size(), 2u);
  EXPECT_EQ(Money(a[0], "I1_33"), "0.00");
  EXPECT_EQ(Money(a[0], "I1_32"), "5.00");
  EXPECT_EQ(Money(a[0], "I1_4"), "1000.01");
  for (const char* f : {"I1_4", "I1_15", "I1_38"}) EXPECT_EQ(Money(a[1], f), "0.00") << f;
  EXPECT_EQ(Money(Records(2, kOtherCpf)[0], "I1_37"), "0.01");
  EXPECT_EQ(Money(Records(2, kThirdCpf)[0], "I1_18"), "0.00");
  EXPECT_EQ(Money(Records(2, kThirdCpf)[0], "I1_16"), "0.02");

  const auto& boxes = vt_.boxes();
  ASSERT_EQ(boxes.size(), 3u) << ::testing::PrintToString(Boxes());
  EXPECT_EQ(core::Cp850ToUtf8(boxes[0].title), "Retira os centavos de aviso");
  EXPECT_EQ(core::Cp850ToUtf8(boxes[0].lines[1]).rfind("das declarações na pasta", 0), 0u);
  EXPECT_EQ(Boxes()[1], "Pronto!");
  EXPECT_EQ(core::Cp850ToUtf8(boxes[1].title), "Centavos Retirados");
  EXPECT_EQ(Boxes()[2],
            "Não alterados 1 contribuinte(s) com a declaração aberta em outro terminal: / "
            "222.222.222-22");
  // Nothing was opened for good: the main menu holds no declaration table.
  EXPECT_EQ(station_.areas.Get(store::WorkAreaId::OfTable(2)), nullptr);
}

TEST_F(ShortMenuActionsTest, CentMarkersStayWhenTheOperatorSaysNo) {
  Put(2, kCpf, {{"I1_33", "0.01"}});
  EXPECT_FALSE(Select(37, 0, "N"));
  EXPECT_EQ(Money(Records(2, kCpf)[0], "I1_33"), "0.01");
}

// ---- 38 -------------------------------------------------------------------------

TEST_F(ShortMenuActionsTest, ContactFlagSetThenClearedInEveryTaxpayer) {
  const std::vector<std::string> cpfs = {kCpf, kOtherCpf, kThirdCpf};
  for (const std::string& cpf : cpfs) Put(1, cpf, {});
  ASSERT_TRUE(Select(38, 1, "S{Enter}"));
  EXPECT_EQ(Boxes().front(),
            "Essa opção irá marcar em todos os contribuintes da pasta / para  enviar o nro do "
            "Celular e o email para a Receita!");
  EXPECT_EQ(Boxes().back(), "Pronto!");
  for (const std::string& cpf : cpfs) EXPECT_TRUE(*Records(1, cpf)[0].GetLogical("NOVREG")) << cpf;

  ASSERT_TRUE(Select(38, 2, "S{Enter}"));
  EXPECT_NE(Boxes()[2].find("para não enviar o nro"), std::string::npos) << Boxes()[2];
  for (const std::string& cpf : cpfs) EXPECT_FALSE(*Records(1, cpf)[0].GetLogical("NOVREG")) << cpf;
}

// The same loss for the contact flag of a declaration open elsewhere.
TEST_F(ShortMenuActionsTest, ContactFlagLeavesADeclarationOpenElsewhereAndNamesIt) {
  Put(9, kOtherCpf, {{"NOMECONTR", "BIA"}, {"NUSUAT", "02"}});
  Put(1, kCpf, {});
  Put(1, kOtherCpf, {});
  auto terminal02 = RunningTerminal("02");
  ASSERT_TRUE(Select(38, 1, "S{Enter}{Enter}"));
  EXPECT_TRUE(*Records(1, kCpf)[0].GetLogical("NOVREG"));
  EXPECT_FALSE(*Records(1, kOtherCpf)[0].GetLogical("NOVREG"));
  EXPECT_NE(Boxes().back().find("222.222.222-22"), std::string::npos) << Boxes().back();
}

// ---- 40 (2) ---------------------------------------------------------------------

class MunicipalityCodesTest : public ShortMenuActionsTest {
 protected:
  void SetUp() override {
    const store::TableDef* def = store::FindTable(64);
    auto t = store::Table::Create(*env_, root_ + "/inst/TABMUNI.DBF", def->layout,
                                  store::Sharing::kExclusive);
    ASSERT_TRUE(t.ok()) << t.status().ToString();
    for (const auto& [name, uf, code] :
         {std::tuple{"SAO PAULO", "SP", "7107"}, std::tuple{"CAMPINAS", "SP", "6291"},
          std::tuple{"CUIABA", "MT", "9067"}}) {
      store::Record r = (*t)->BlankRecord();
      ASSERT_TRUE(r.PutText("NOMEMUNI", name).ok());
      ASSERT_TRUE(r.PutText("UNIFED", uf).ok());
      ASSERT_TRUE(r.PutText("NROMUNI", code).ok());
      ASSERT_TRUE((*t)->Append(r).ok());
    }
  }

  // Appends `count` assets of `cpf`, cycling through the cities.
  void Assets(const std::string& cpf, int count) {
    static const FieldList kCities[] = {
        {{"MUNICIMO", "Sao Paulo"}, {"UFIMO", "SP"}},
        {{"MUNICIMO", "CAMPINAS"}, {"UFIMO", "SP"}},
        {{"MUNICIMO", "CUIABA"}, {"UFIMO", "MT"}},
    };
    DM_ASSERT_OK(store::ABERTURA(station_.ctx, station_.areas, 4, true));
    store::WorkArea* a = station_.areas.Get(store::WorkAreaId::OfTable(4));
    ASSERT_NE(a, nullptr);
    for (int i = 0; i < count; ++i) {
      store::Record r = a->table().BlankRecord();
      DM_ASSERT_OK(r.PutText("CPF", cpf));
      for (const auto& [f, v] : kCities[i % 3]) DM_ASSERT_OK(r.PutText(f, v));
      ASSERT_TRUE(a->table().Append(r).ok());
    }
    station_.areas.Close(store::WorkAreaId::OfTable(4));
  }

  // Every asset of the folder has its city's code.
  void ExpectEveryCodeFilled(const std::vector<std::string>& cpfs) {
    for (const std::string& cpf : cpfs) {
      for (const store::Record& r : Records(4, cpf)) {
        const std::string city = r.GetTrimmed("MUNICIMO").value_or("");
        const std::string code = r.GetTrimmed("CODMIMO").value_or("");
        const std::string expected = city == "Sao Paulo"  ? "7107"
                                     : city == "CAMPINAS" ? "6291"
                                                          : "9067";
        EXPECT_EQ(code, expected) << cpf << " " << city;
      }
    }
  }
};

TEST_F(MunicipalityCodesTest, CodesFilledAndCounted) {
  Assets(kCpf, 2);
  Assets(kOtherCpf, 3);
  Put(4, kThirdCpf, {{"MUNICIMO", "LUGAR NENHUM"}, {"UFIMO", "SP"}});  // not in the tables
  Put(4, kThirdCpf, {{"UFIMO", "SP"}});                                // no name

  ASSERT_TRUE(Select(40, 2, "S{Enter}"));
  ExpectEveryCodeFilled({kCpf, kOtherCpf});
  EXPECT_EQ(Records(4, kThirdCpf)[0].GetTrimmed("CODMIMO").value_or("?"), "");
  ASSERT_EQ(vt_.boxes().size(), 2u);
  EXPECT_EQ(vt_.boxes()[0].lines.size(), 5u);
  EXPECT_EQ(Boxes()[1], "Preenchida códigos em    5 itens / Em    3 declarações");
  // No temporary index was left beside the municipality tables.
  auto listed = env_->ListDir(root_ + "/inst");
  ASSERT_TRUE(listed.ok());
  for (const auto& e : *listed) {
    EXPECT_EQ(e.name.find("TAB_MUNI.CDX"), std::string::npos);
    EXPECT_EQ(e.name.find("TABMUNI.CDX"), std::string::npos);
  }
}

TEST_F(MunicipalityCodesTest, AssetsTableHeldElsewhereStopsWithTheBox) {
  Assets(kCpf, 1);
  store::NameContext names;
  auto held = store::Table::Open(
      *env_, root_ + "/data/" + store::TableFileName(*store::FindTable(4), names) + ".DBF",
      store::Sharing::kExclusive);
  ASSERT_TRUE(held.ok());
  EXPECT_FALSE(Select(40, 2, "S{Enter}{Enter}"));
  EXPECT_EQ(Boxes().back(), "Arquivo da Declaração de Bens está / sendo usado no momento!");
}

// Two stations filling the codes of the same folder at the same moment built
// and deleted each other's temporary indexes of the municipality tables, of
// one name for every station; both now read the tables as they are and both
// finish.
TEST_F(MunicipalityCodesTest, TwoProcessesAtOnceBothFinishWithTheCodesFilled) {
  Assets(kCpf, 150);
  Assets(kOtherCpf, 150);
  const auto run = [this](const std::string& terminal) {
    std::unique_ptr<platform::Env> env = platform::NewPosixEnv();
    platform::RecordingSink sink;
    store::RecordingWaitObserver wait;
    store::OpenerContext ctx(*env, sink, wait);
    ctx.terminal = terminal;
    ctx.installation_folder = root_ + "/inst";
    ctx.data_folder = root_ + "/data";
    ctx.work_folder = root_ + "/work01";
    store::WorkAreas areas;
    Result<FolderUpdateReport> r = FillMunicipalityCodes(ctx, areas);
    return r.ok() && r->items_filled == 300 && r->declarations == 2;
  };
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(run("02") ? 0 : 1);
  const bool mine = run("01");
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(mine);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ExpectEveryCodeFilled({kCpf, kOtherCpf});
}

// ---- 68 -------------------------------------------------------------------------

class IndexRecoveryTest : public ShortMenuActionsTest {
 protected:
  void SetUp() override {
    official_ = root_ + "/IRPF2020/APLICACAO/dados";
    for (const std::string& f : {root_ + "/IRPF2020", root_ + "/IRPF2020/APLICACAO", official_})
      ASSERT_TRUE(env_->CreateDir(f).ok());
    station_.menu.locirpf = official_ + "/";
    station_.dirinst = root_ + "/inst";
    // A stand-in seal tool on PATH: it writes the seal beside the file.
    const std::string bin = root_ + "/bin";
    ASSERT_TRUE(env_->CreateDir(bin).ok());
    ASSERT_TRUE(platform::WriteFileAtomic(*env_, bin + "/java",
                                          "#!/bin/sh\nf=\"$3\"\necho sealed > \"${f%.*}.conf\"\n")
                    .ok());
    ASSERT_EQ(chmod((bin + "/java").c_str(), 0755), 0);
    path_ = getenv("PATH") != nullptr ? getenv("PATH") : "";
    setenv("PATH", (bin + ":" + path_).c_str(), 1);
  }
  void TearDown() override { setenv("PATH", path_.c_str(), 1); }

  void Document(const std::string& cpf, const std::string& text) {
    ASSERT_TRUE(env_->CreateDir(official_ + "/" + cpf).ok());
    ASSERT_TRUE(platform::WriteFileAtomic(
                    *env_, official_ + "/" + cpf + "/" + cpf + "-0000000000.xml", text)
                    .ok());
  }

  std::string official_;
  std::string path_;
};

TEST_F(IndexRecoveryTest, IndexRebuiltFromTheTaxpayerFoldersAndTheRegisters) {
  // 111: its document carries its identification and its register is in
  // another folder of the list; 222: no identification, registered here;
  // 333: an empty folder; 444: identification, registered nowhere.
  Document(kCpf, "<classe><x/><copiaIdentificador cpf=\"111.111.111-11\" nome=\"ANA\"/></classe>");
  Document(kOtherCpf, "<classe><x/></classe>");
  ASSERT_TRUE(env_->CreateDir(official_ + "/" + kThirdCpf).ok());
  Document("44444444444", "<classe><copiaIdentificador cpf=\"444.444.444-44\"/></classe>");
  Put(9, kOtherCpf, {{"NOMECONTR", "BIA DA SILVA"}, {"RETIFICA", "S"}});
  const std::string other = root_ + "/outra";
  ASSERT_TRUE(env_->CreateDir(other).ok());
  {
    const std::string here = station_.ctx.data_folder;
    station_.ctx.data_folder = other;
    Put(9, kCpf, {{"NOMECONTR", "ANA DOS SANTOS"}});
    station_.ctx.data_folder = here;
  }
  DM_ASSERT_OK(store::ABERTURA(station_.ctx, station_.areas, 50));
  store::WorkArea* list = station_.areas.Get(store::kFolderListArea);
  ASSERT_NE(list, nullptr);
  store::Record entry = list->table().BlankRecord();
  DM_ASSERT_OK(entry.PutText("DIRETOR", store::FolderListName(station_.ctx, other)));
  ASSERT_TRUE(list->table().Append(entry).ok());

  ASSERT_TRUE(Select(68, 0, "S{Enter}"));

  const auto& boxes = vt_.boxes();
  ASSERT_EQ(boxes.size(), 2u) << ::testing::PrintToString(Boxes());
  EXPECT_EQ(core::Cp850ToUtf8(boxes[1].title), "Recuperação de CPF´s do programa da Receita");
  EXPECT_EQ(Boxes()[1],
            "    Do total de 4 pastas foram: /     Recuperadas 3 declarações /  sendo 2 com o CPF "
            "no KEVA2020 /      e 1 com o CPF não encontrado / Não recuperadas 1 sendo: /    "
            "Pasta Vazia  1 sem arquivo XML");
  auto index = platform::ReadWholeFile(*env_, official_ + "/iddeclaracoes.xml");
  ASSERT_TRUE(index.ok());
  for (const char* item : {"<item cpf=\"111.111.111-11\"", "<item cpf=\"222.222.222-22\"",
                           "<item cpf=\"444.444.444-44\""}) {
    EXPECT_NE(index->find(item), std::string::npos) << item << "\n" << *index;
  }
  EXPECT_NE(index->find("BIA DA SILVA"), std::string::npos) << *index;
  EXPECT_FALSE(env_->Exists(official_ + "/" + kThirdCpf));
}

TEST_F(IndexRecoveryTest, NoOfficialFolderIsToldAndNothingRuns) {
  station_.menu.locirpf = "";
  EXPECT_FALSE(Select(68, 0, "{Enter}"));
  EXPECT_EQ(Boxes(), (std::vector<std::string>{
                         "Preencha abaixo em Pasta do IRPF a pasta do programa da receita"}));
}

// ---- code 63 of the declaration menu -------------------------------------------

class PersonalNotesTest : public ShortMenuActionsTest {
 protected:
  // A taxpayer with a note and a warning, opened, code 63 registered.
  void SetUp() override {
    AddTaxpayer();
    Put(11, kCpf, {{"NOTAS", "LEVAR RECIBOS DO DENTISTA"}, {"CODERR", "0"}});
    Put(11, kCpf, {{"OBSERV", "AVISO DO PROGRAMA"}, {"CODERR", "7"}});
    Open();
    RegisterPersonalNotes(screens_, ec_, profiles_);
  }
  entry::EntryState state_;
  entry::EntryContext ec_{tk_, station_.ctx, station_.areas, state_};
  entry::ProfileRegistry profiles_;
};

TEST_F(PersonalNotesTest, NotesOfTheOpenDeclarationAreShown) {
  // The notes are on the screen while their list waits for a key.
  EXPECT_THROW((void)Run("{Ctrl F10}CN"), screen::ScriptExhausted);
  tk_.Flush();
  const std::string shown = vt_.DumpUtf8();
  EXPECT_NE(shown.find("Notas Pessoais"), std::string::npos) << shown;
  EXPECT_NE(shown.find("LEVAR RECIBOS DO DENTISTA"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("AVISO DO PROGRAMA"), std::string::npos) << shown;
}

TEST_F(PersonalNotesTest, EscGoesBackToTheDeclarationMenu) {
  // Twice in a row, then Alt T closes the declaration from its menu.
  auto r = Run("{Ctrl F10}CN{Esc}{Ctrl F10}CN{Esc}{Alt T}");
  ASSERT_TRUE(r.ok()) << r.status().ToString();
  EXPECT_FALSE(ShowedBox("Ainda não disponível"));
  EXPECT_EQ(SharedText(11, "NOTAS"), "LEVAR RECIBOS DO DENTISTA");
}

}  // namespace
}  // namespace dodu::shell
