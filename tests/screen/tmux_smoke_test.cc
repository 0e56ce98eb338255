// Runs the real program in a real terminal (tmux), sends keys and reads the
// screen back with capture-pane. Skipped where tmux is missing.
#include <gtest/gtest.h>

#include <string>

#include "tmux_session.h"

namespace {

#ifdef DODU_BINARY

// Each test has a demo installation of its own: it never writes the build folder.
class TmuxSmokeTest : public dodu::testing::TmuxProgramTest {
 protected:
  TmuxSmokeTest() : TmuxProgramTest("dodu_smoke", DODU_BINARY, 20) {}
};

TEST_F(TmuxSmokeTest, StartsOnADemoInstallationAndLeavesWithAltT) {
  ASSERT_TRUE(Run(program_ + " --demo " + folder_, 80, 28));
  ASSERT_TRUE(WaitFor("Imposto de Renda")) << Capture();
  std::string screen = Capture();
  EXPECT_NE(screen.find("DODU2020 - Vesk"), std::string::npos);  // the caption row
  Leave();
}

TEST_F(TmuxSmokeTest, KeyProbeNamesTheKeys) {
  ASSERT_TRUE(Run(program_ + " --key-probe", 80, 25));
  ASSERT_TRUE(WaitFor("Teclas recebidas")) << Capture();
  Keys("F2 M-w C-PgDn BTab");
  EXPECT_TRUE(WaitFor("Shift Tab")) << Capture();
  std::string screen = Capture();
  EXPECT_NE(screen.find("F2 "), std::string::npos);
  EXPECT_NE(screen.find("Alt W"), std::string::npos);
  EXPECT_NE(screen.find("Ctrl PgDn"), std::string::npos);
  Keys("Escape Escape");
  EXPECT_TRUE(WaitFor("EXIT=0")) << Capture();
}

TEST_F(TmuxSmokeTest, On25RowsThereIsNoCaptionRow) {
  ASSERT_TRUE(Run(program_ + " --demo " + folder_, 80, 25));
  ASSERT_TRUE(WaitFor("Imposto de Renda")) << Capture();
  EXPECT_EQ(Capture().find("DODU2020 - Vesk"), std::string::npos);
  Leave();
}

TEST_F(TmuxSmokeTest, RefusesATerminalBelow80x25) {
  ASSERT_TRUE(Run(program_, 70, 20));
  EXPECT_TRUE(WaitFor("EXIT=1")) << Capture();
  EXPECT_NE(Capture().find("has 70 columns and 20 rows"), std::string::npos);
}

#endif  // DODU_BINARY

}  // namespace
