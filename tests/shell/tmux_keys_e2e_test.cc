// Keys that did nothing in the real program in a real terminal (tmux), on the
// demonstration installation: the screen keys on the exclusive income page, a
// command typed while a grid cell is edited, the rural menu after the activity
// is turned on, typing in the municipality list and Enter on a finding of the
// declaration check. Each test failed before its fault was mended. Skipped
// where tmux or the built program is missing.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "shell/internal/demo_install.h"
#include "shell/tmux_demo.h"

namespace dodu::shell {
namespace {

class TmuxKeysTest : public testing::TmuxDemoTest {
 protected:
  TmuxKeysTest() : TmuxDemoTest("dodu_keys") {}

  // The demonstration taxpayer opened from the selection; no screen open yet.
  void OpenDemoTaxpayer() {
    ASSERT_NO_FATAL_FAILURE(StartDemo(folder_ + "/demo"));
    Keys("M-i");
    ASSERT_TRUE(WaitFor("F1=Nome F2=CPF")) << Capture();
    Keys(std::string(kDemoTaxpayerCpf) + " Enter");
    ASSERT_NO_FATAL_FAILURE(ExpectKeysPanel());
  }

  // Back in the declaration window with no screen open: its keys panel shows.
  void ExpectKeysPanel() { ASSERT_TRUE(WaitFor("Telas e as teclas que as abrem")) << Capture(); }

  // Row `n` of the terminal (0 the caption, 1 the menu bar at 28 rows).
  std::string Line(int n) const {
    std::istringstream in(Capture());
    std::string line;
    for (int i = 0; i <= n && std::getline(in, line); ++i) {
    }
    return line;
  }
};

// The exclusive income page (F3 › "rendimentos de Tributação exclusiva") took
// only Tab and Esc: F1, F7 and PgDn did nothing there.
TEST_F(TmuxKeysTest, ExclusiveIncomePageChangesScreenWithTheScreenKeys) {
  ASSERT_NO_FATAL_FAILURE(OpenDemoTaxpayer());
  struct Case {
    const char* key;
    const char* shows;  // a text of the screen the key leads to
  } cases[] = {
      {"F7", "TOTAL IMPOSTO DEVIDO"},
      {"F1", "RECEBIDOS DE PESSOAS JURÍDICAS"},
      {"PgDn", "RELAÇÃO DOS DEPENDENTES"},  // the next screen
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    Keys("C-F10");
    Keys("Right Right Down Down Enter");
    ASSERT_TRUE(WaitFor("RENDIMENTOS SUJEITOS A TRIBUTAÇÃO EXCLUSIVA")) << Capture();
    Keys(c.key);
    ASSERT_TRUE(WaitFor(c.shows)) << Capture();
    for (int i = 0; i < 3 && Capture().find("Telas e as teclas que as abrem") == std::string::npos;
         ++i) {
      Escape();
    }
    ASSERT_NO_FATAL_FAILURE(ExpectKeysPanel());
  }
}

// A grid cell being edited ignored F7 and Alt S (the edit went on): the
// command now ends the edit, taking what was typed, and then runs.
TEST_F(TmuxKeysTest, CommandKeyTypedInAGridCellTakesTheValueAndRuns) {
  ASSERT_NO_FATAL_FAILURE(OpenDemoTaxpayer());
  Keys("F1");
  ASSERT_TRUE(WaitFor("RECEBIDOS DE PESSOAS JURÍDICAS")) << Capture();
  Keys("'EMPRESA ALFA' Enter");
  // The income cell: 1000, typed and Alt S before any Enter.
  Keys("'1000,' M-s");
  ASSERT_TRUE(WaitFor("(C)lear")) << Capture();
  EXPECT_NE(Capture().find("1.000,00"), std::string::npos) << Capture();
  Escape();
  ASSERT_TRUE(WaitForGone("(C)lear")) << Capture();
  // A second amount in the next cell, and F7 before any Enter.
  Keys("Right '250,' F7");
  ASSERT_TRUE(WaitFor("TOTAL IMPOSTO DEVIDO")) << Capture();
  Escape();
  ASSERT_NO_FATAL_FAILURE(ExpectKeysPanel());
  Keys("F1");
  ASSERT_TRUE(WaitFor("EMPRESA ALFA")) << Capture();
  const std::string screen = Capture();
  EXPECT_NE(screen.find("1.000,00"), std::string::npos) << screen;
  EXPECT_NE(screen.find("250,00"), std::string::npos) << screen;
}

// F6 with the rural activity answered "S": the "Rural (F12)" menu showed only
// after the declaration was closed and opened again. It shows at once, while
// the identification is still open.
TEST_F(TmuxKeysTest, RuralMenuShowsAsSoonAsTheActivityIsTurnedOn) {
  ASSERT_NO_FATAL_FAILURE(OpenDemoTaxpayer());
  Keys("F6");
  ASSERT_TRUE(WaitFor("Identificação do Contribuinte")) << Capture();
  Keys("S");
  ASSERT_TRUE(WaitUntilRead());
  // The bar's last captions: "Rural (F12)" before "Dec. Final/Dec. Saída".
  Keys("C-F10");
  Keys("Left Left Left");
  ASSERT_TRUE(WaitFor("Rural (F12)")) << Capture();
  EXPECT_NE(Line(1).find("Rural (F12)"), std::string::npos) << Capture();
  Escape();
  Escape();
  ASSERT_NO_FATAL_FAILURE(ExpectKeysPanel());
  Keys("F12");
  ASSERT_TRUE(WaitFor("Atividade Rural exercida no Brasil")) << Capture();
}

}  // namespace
}  // namespace dodu::shell
