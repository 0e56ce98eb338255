#include "shell/internal/handover_station.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "declaration_menu_testutil.h"
#include "handover/seal.h"
#include "platform/paths.h"
#include "shell/internal/station_services.h"
#include "store/catalogue.h"
#include "store/folder_list.h"
#include "store/table.h"

namespace dodu::shell {
namespace {

using testing::DeclarationMenuTest;
using testing::kCpf;

class HandOverStationTest : public DeclarationMenuTest {
 protected:
  void SetUp() override {
    official_ = root_ + "/IRPF2020/APLICACAO/dados";
    ASSERT_TRUE(env_->CreateDir(root_ + "/IRPF2020").ok());
    ASSERT_TRUE(env_->CreateDir(root_ + "/IRPF2020/APLICACAO").ok());
    ASSERT_TRUE(env_->CreateDir(official_).ok());
    station_.menu.locirpf = official_ + "/";
    station_.menu.env_stat = 0;
    station_.dirinst = root_ + "/inst";  // no seal tool there
  }

  bool Exists(const std::string& path) { return env_->Exists(path); }

  // The final save of a station that hands over on closing, through the
  // station's own computations: the taxpayer opened, the main menu's folder set
  // as `locirpf` after the computations were made (the operator changed it
  // meanwhile), the declaration closed with every box answered by Enter.
  declaration::SaveReport FinalSaveHandingOver(const std::string& locirpf) {
    ComputationHooks hooks(station_);
    declaration::SessionSettings s;
    s.operator_name = "OPERADOR";
    s.opttran = 1;
    declaration::SessionDisplay display;
    declaration::DeclarationSession session(station_.ctx, station_.areas, s, hooks, display);
    declaration::LoadRequest req;
    req.cpf = kCpf;
    req.name = "ANA DOS SANTOS";
    if (Status st = session.Load(req); !st.ok()) {
      declaration::SaveReport failed;
      failed.status = st;
      return failed;
    }
    station_.menu.locirpf = locirpf;
    std::string keys;
    for (int i = 0; i < 40; ++i) keys += "{Enter}";
    vt_.Feed(keys);
    return session.SaveAll(declaration::SaveMode::kFinal);
  }

  std::string official_;
};

TEST_F(HandOverStationTest, SettingsComeFromTheStation) {
  station_.menu.env_stat = 1;
  station_.menu.opc_tran = 4;
  handover::HandoverSettings h = StationHandoverSettings(station_, 62);
  EXPECT_EQ(h.official_folder, official_);
  EXPECT_EQ(h.work_folder, root_ + "/work01");
  EXPECT_EQ(h.terminal, "01");
  EXPECT_EQ(h.option_code, 62);
  EXPECT_TRUE(h.set_status);
  EXPECT_EQ(h.transmitted_status, 4);
  // The installation folder, not the folder the station was started from.
  EXPECT_EQ(h.seal.start_folder, station_.ctx.installation_folder);
  EXPECT_EQ(h.seal.official_folder, official_);

  station_.menu.locirpf = "";
  EXPECT_EQ(StationHandoverSettings(station_, 61).official_folder, "");
}

// A loaded taxpayer handed over through the selection's hook: the work document
// is written in full, the seal step fails (no seal tool in the start folder),
// the operator is told, and the register's delivery date stays blank.
TEST_F(HandOverStationTest, SelectionHookWritesTheDocumentAndTellsTheSealFailure) {
  AddTaxpayer({{"ESTATUS", "1"}});
  session_ = std::make_unique<declaration::DeclarationSession>(station_.ctx, station_.areas, declaration::SessionSettings{},
                                                  hooks_, display_);
  declaration::LoadRequest req;
  req.cpf = kCpf;
  req.name = "ANA DOS SANTOS";
  req.menu_option = 61;
  DM_ASSERT_OK(session_->Load(req));

  SelectionContext sel(station_.tk, station_.ctx, station_.areas, station_.menu,
                       station_.settings.ult_cpf);
  UseHandOver(sel, station_, *session_);
  ASSERT_TRUE(sel.hooks.handover);
  std::string keys;
  for (int i = 0; i < 40; ++i) keys += "{Enter}";
  vt_.Feed(keys);
  sel.hooks.handover();

  const std::string work_document = root_ + "/work01/Decla01.xml";
  ASSERT_TRUE(Exists(work_document));
  Result<std::string> text = platform::ReadWholeFile(*env_, work_document);
  ASSERT_TRUE(text.ok());
  EXPECT_NE(text->find("cpf=\"111.111.111-11\""), std::string::npos);
  EXPECT_NE(text->find("</classe>"), std::string::npos);
  EXPECT_FALSE(Exists(official_ + "/" + kCpf + "/" + kCpf + "-0000000000.conf"));
  EXPECT_TRUE(ShowedBox("NÃO foi transferida") || ShowedBox("não foram transferidos"))
      << ::testing::PrintToString(Boxes());
  EXPECT_FALSE(ShowedBox("A declaração foi transferida"));
  EXPECT_TRUE(SharedRecord(9, kCpf)->GetDate("DENTREGA")->IsBlank());
}

// Fault: with the official program's folder missing (the default place
// under the home folder, never installed) the hand-over made the whole folder
// tree without asking; now it asks, and "N" leaves nothing behind.
TEST_F(HandOverStationTest, AMissingOfficialFolderIsMadeOnlyOnRequest) {
  AddTaxpayer({{"ESTATUS", "1"}});
  station_.menu.locirpf = root_ + "/ProgramasRFB/IRPF2020/APLICACAO/DADOS/";
  session_ = std::make_unique<declaration::DeclarationSession>(station_.ctx, station_.areas, declaration::SessionSettings{},
                                                  hooks_, display_);
  declaration::LoadRequest req;
  req.cpf = kCpf;
  req.name = "ANA DOS SANTOS";
  req.menu_option = 61;
  DM_ASSERT_OK(session_->Load(req));
  SelectionContext sel(station_.tk, station_.ctx, station_.areas, station_.menu,
                       station_.settings.ult_cpf);
  UseHandOver(sel, station_, *session_);
  // Esc closes every box and answers a question "no".
  std::string keys;
  for (int i = 0; i < 40; ++i) keys += "{Esc}";
  vt_.Feed(keys);
  sel.hooks.handover();

  EXPECT_TRUE(ShowedBox("Pasta nova para  IRPF? / Cria a nova pasta?"))
      << ::testing::PrintToString(Boxes());
  EXPECT_FALSE(Exists(root_ + "/ProgramasRFB"));
  EXPECT_FALSE(ShowedBox("A declaração foi transferida"));
}

// The final save's hand-over without an official folder: the guard's error
// box, nothing is written and the save hears it was not handed over.
TEST_F(HandOverStationTest, SaveHookWithoutOfficialFolderHandsNothingOver) {
  AddTaxpayer();
  declaration::SaveReport r = FinalSaveHandingOver("");
  DM_ASSERT_OK(r.status);
  EXPECT_TRUE(r.hand_over.IsCancelled()) << r.hand_over.ToString();
  EXPECT_TRUE(ShowedBox("Preencha abaixo em Pasta do IRPF a pasta do programa da receita"))
      << ::testing::PrintToString(Boxes());
  EXPECT_FALSE(ShowedBox("Evite enviar"));
  EXPECT_FALSE(Exists(root_ + "/work01/Decla01.xml"));
}

// With the folder the menu holds at the moment of the save, the warning to
// keep the official program closed comes first, then the hand-over writes the
// work document (the seal then fails: no seal tool here).
TEST_F(HandOverStationTest, SaveHookWarnsThenHandsOverWithTheMenusFolderOfTheMoment) {
  AddTaxpayer({{"ESTATUS", "1"}});
  const std::string folder = station_.menu.locirpf;
  station_.menu.locirpf = "";
  declaration::SaveReport r = FinalSaveHandingOver(folder);
  DM_ASSERT_OK(r.status);
  EXPECT_FALSE(r.hand_over.ok());
  EXPECT_FALSE(r.hand_over.IsCancelled()) << r.hand_over.ToString();
  const std::vector<std::string> boxes = Boxes();
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.front(),
            "Evite enviar declarações para a Receita com o IRPF sendo / usado. Ele aberto "
            "poderá causar problemas com os dados.");
  EXPECT_TRUE(Exists(root_ + "/work01/Decla01.xml")) << ::testing::PrintToString(boxes);
}

// A hand-over of many declarations (63) tells each success only on the status
// line ("Declaração de ... foi transferida e  0 GCap"), which the station
// cleared as soon as the hand-over returned: the operator saw nothing.
TEST_F(HandOverStationTest, WalkKeepsTheTransferredLineOnTheStatusBar) {
  AddTaxpayer({{"ESTATUS", "1"}});
  // A stand-in seal tool on PATH: it writes the seal beside the file.
  const std::string bin = root_ + "/bin";
  DM_ASSERT_OK(env_->CreateDir(bin));
  DM_ASSERT_OK(platform::WriteFileAtomic(*env_, bin + "/java",
                                         "#!/bin/sh\nf=\"$3\"\necho sealed > \"${f%.*}.conf\"\n"));
  ASSERT_EQ(chmod((bin + "/java").c_str(), 0755), 0);
  const std::string path = getenv("PATH") != nullptr ? getenv("PATH") : "";
  setenv("PATH", (bin + ":" + path).c_str(), 1);
  session_ = std::make_unique<declaration::DeclarationSession>(station_.ctx, station_.areas, declaration::SessionSettings{},
                                                  hooks_, display_);
  declaration::LoadRequest req;
  req.cpf = kCpf;
  req.name = "ANA DOS SANTOS";
  req.menu_option = 63;
  // The walk loads each declaration with the register on its record.
  DM_ASSERT_OK(store::MUDADIR(station_.ctx, station_.areas, station_.ctx.data_folder, kCpf).status());
  DM_ASSERT_OK(session_->Load(req));
  std::string keys;
  for (int i = 0; i < 10; ++i) keys += "{Enter}";
  vt_.Feed(keys);
  handover::WriteOptions state;
  handover::HandoverReport r = declaration::HandOverOpenDeclaration(
      station_, *session_, HandOverMenuSettingsOf(station_.menu), 63, state);
  setenv("PATH", path.c_str(), 1);
  ASSERT_TRUE(r.transferred) << r.status.ToString() << ::testing::PrintToString(Boxes());
  EXPECT_TRUE(Exists(official_ + "/" + kCpf + "/" + kCpf + "-0000000000.conf"));
  EXPECT_NE(core::Cp850ToUtf8(vt_.status_text()).find("ANA DOS SANTOS foi transferida e  0 GCap"),
            std::string::npos)
      << vt_.status_text();
}

// The library's hand-over asks its numbered choice (the automatic debit)
// through the station's prompts: on the screen, the numbered box of the
// toolkit; the digit typed is the answer, Esc none.
TEST_F(HandOverStationTest, NumberedChoiceIsTheToolkitsNumberedBox) {
  declaration::PromptsHandOverDialog dialog(station_);
  const std::vector<std::string> lines = {"Nao esta marcado a opcao para o debito automatico",
                                          " 1) Marque agora.", " 2) Nao marque.  ",
                                          " 3) Nao pergunte mais nessa sessao "};
  vt_.Feed("3");
  EXPECT_EQ(dialog.Choose(lines), 3);
  EXPECT_TRUE(ShowedBox("Marque agora")) << ::testing::PrintToString(Boxes());
  vt_.Feed("{Esc}");
  EXPECT_EQ(dialog.Choose(lines), 0);
}

// The seal tool inherited the station's terminal, so java's complaint about a
// missing IHash.jar ("Unable to access jarfile ...") was written over the
// full-screen display and scrolled it. Its output now goes nowhere; the
// missing seal file alone tells the failure.
TEST_F(HandOverStationTest, SealToolWritesNothingOnTheStationsTerminal) {
  const std::string java = root_ + "/java";
  DM_ASSERT_OK(platform::WriteFileAtomic(
      *env_, java, "#!/bin/sh\necho 'Error: Unable to access jarfile' >&2\necho saida\nexit 1\n"));
  ASSERT_EQ(chmod(java.c_str(), 0755), 0);
  handover::SealConfig seal;
  seal.java = java;
  seal.start_folder = root_;

  const std::string caught = root_ + "/caught.txt";
  std::fflush(stdout);
  std::fflush(stderr);
  const int out = dup(1), err = dup(2);
  const int to = open(caught.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(to, 0);
  dup2(to, 1);
  dup2(to, 2);
  Result<handover::SealRun> run = handover::RunSeal(*env_, seal, root_ + "/x.xml");
  dup2(out, 1);
  dup2(err, 2);
  close(to);
  close(out);
  close(err);

  ASSERT_TRUE(run.ok()) << run.status().ToString();
  EXPECT_EQ(run->exit_status, 1);
  EXPECT_EQ(platform::ReadWholeFile(*env_, caught).value_or("?"), "");
}

}  // namespace
}  // namespace dodu::shell
