// The real program in a real terminal (tmux): the compressed backup of the
// data folder from the main menu ("Cópia de Segurança" › "Compacta uma Pasta"
// › "Do Vesk 2020") with the real 7z, into a folder chosen in the dialog.
// Skipped where tmux, 7z or the built program is missing.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/env.h"
#include "platform/testutil.h"
#include "shell/tmux_demo.h"

namespace dodu::shell {
namespace {

class TmuxBackupTest : public testing::TmuxDemoTest {
 protected:
  TmuxBackupTest() : TmuxDemoTest("dodu_backup") {}
};

TEST_F(TmuxBackupTest, CompressedBackupOfTheDataFolderFromTheMenu) {
  if (::dodu::testing::CommandOutput("command -v 7z").empty()) GTEST_SKIP() << "7z not installed";
  const std::string demo = folder_ + "/demo";
  const std::string pen = folder_ + "/pen drive";
  std::unique_ptr<platform::Env> env = platform::NewPosixEnv();
  ASSERT_NO_FATAL_FAILURE(StartDemoWithPenDrive(*env, demo, pen));

  // "Cópia de Segurança", its third item "Compacta uma Pasta", then "Do Vesk 2020".
  Keys("C-F10");
  Keys("Right Right Right Right Right Down Down Down Right Enter");
  ASSERT_TRUE(WaitFor("Faz o Backup")) << Capture();
  TypeSecondFolder(pen);
  ASSERT_TRUE(WaitFor("Compacta os dados da pasta")) << Capture();
  Keys("S");
  // The backup says where the copy went (it ended without a word).
  ASSERT_TRUE(WaitFor("Cópia feita em " + pen)) << Capture();
  Keys("Enter");
  ASSERT_TRUE(WaitFor(kMenuBar)) << Capture();
  ASSERT_NO_FATAL_FAILURE(Leave());

  const std::string listing = ::dodu::testing::CommandOutput(
      "7z l -slt '" + pen + "/IR_ZIP20.zip' | sed -n 's/^Path = //p' | tail -n +2");
  EXPECT_NE(listing.find("IMP0920.DBF"), std::string::npos) << listing;
  EXPECT_EQ(listing.find(".CDX"), std::string::npos) << listing;
}

}  // namespace
}  // namespace dodu::shell
