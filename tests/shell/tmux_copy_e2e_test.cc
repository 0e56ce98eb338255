// The real program in a real terminal (tmux): the plain copy of the data folder
// from the main menu ("Cópia de Segurança" › "Fazer a cópia" › "Do Vesk 2020" ›
// "Só uma pasta") into a folder chosen in the dialog, and that copy brought
// back ("Recuperar a cópia" › "Do Vesk 2020") after a taxpayer was added to
// it: the data folder then holds the copy's register, with its three index
// files built again by the main menu. Skipped where tmux or the built program
// is missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "platform/env.h"
#include "platform/testutil.h"
#include "shell/tmux_demo.h"
#include "store/catalogue.h"
#include "store/maintenance_testutil.h"

namespace dodu::shell {
namespace {

class TmuxCopyTest : public testing::TmuxDemoTest {
 protected:
  TmuxCopyTest() : TmuxDemoTest("dodu_copy") {}
};

TEST_F(TmuxCopyTest, CopyOfTheDataFolderAndItsRestoreFromTheMenu) {
  const std::string demo = folder_ + "/demo";
  const std::string pen = folder_ + "/pen drive";
  std::unique_ptr<platform::Env> env = platform::NewPosixEnv();
  ASSERT_NO_FATAL_FAILURE(StartDemoWithPenDrive(*env, demo, pen));

  // 71 (1, 1): "Cópia de Segurança" › "Fazer a cópia" › "Do Vesk 2020" › "Só uma pasta".
  Keys("C-F10");
  Keys("Right Right Right Right Right Down Right Right Enter");
  ASSERT_TRUE(WaitFor("Essa opção faz uma cópia direta dos dados")) << Capture();
  Keys("Enter");
  ASSERT_TRUE(WaitFor("Faz o Backup")) << Capture();
  TypeSecondFolder(pen);
  ASSERT_TRUE(WaitFor("Arquivos copiados para a pasta")) << Capture();
  Keys("Enter");
  ASSERT_TRUE(WaitFor(kMenuBar)) << Capture();
  EXPECT_TRUE(env->Exists(pen + "/IMP0920.DBF"));
  EXPECT_TRUE(env->Exists(pen + "/IMP0120.DBF"));
  EXPECT_FALSE(env->Exists(pen + "/IMP0920.CDX"));

  // The copy gets a taxpayer the data folder does not have.
  store::testing::AppendTo(*env, pen + "/IMP0920.DBF",
                           {{"CPF", "11144477735"}, {"NOMECONTR", "TAXPAYER OF THE COPY"}});

  // 74 (1): "Recuperar a cópia" › "Do Vesk 2020"; the warning, then the
  // dialog proposes the copy's folder and the data folder.
  Keys("C-F10");
  Keys("Right Right Right Right Right Down Down Down Down Right Enter");
  ASSERT_TRUE(WaitFor("Recuperar uma cópia significa copiar TODOS")) << Capture();
  Keys("S");
  ASSERT_TRUE(WaitFor("Recupera o Backup")) << Capture();
  Keys("Enter Enter");
  // The restore ends without a box: the dialog goes when it is done.
  bool gone = false;
  for (int i = 0; i < 400 && !gone; ++i) {
    gone = Capture().find("Recupera o Backup") == std::string::npos;
    if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(gone) << Capture();
  ASSERT_TRUE(WaitFor(kMenuBar)) << Capture();
  ASSERT_NO_FATAL_FAILURE(Leave());

  const std::string reg = demo + "/IMP0920.DBF";
  std::vector<std::string> cpfs;
  for (const std::string& image : store::testing::RecordImages(*env, reg)) {
    cpfs.push_back(image.substr(1, 11));
  }
  EXPECT_NE(std::find(cpfs.begin(), cpfs.end(), "11144477735"), cpfs.end());
  const store::TableDef& def = *store::FindTable(9);
  const std::vector<std::string> indexes = store::IndexFileNames(def, {});
  ASSERT_EQ(indexes.size(), 3u);
  for (size_t i = 0; i < indexes.size(); ++i) {
    store::testing::ExpectIndexFresh(*env, reg, demo + "/" + indexes[i] + ".CDX",
                                     def.keys[i].expression);
  }
}

}  // namespace
}  // namespace dodu::shell
