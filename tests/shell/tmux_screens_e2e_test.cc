// What the real program showed in a real terminal (tmux), on the
// demonstration installation: screens reached by a way that left another
// screen's remains compared with the same screens drawn afresh, texts that ran
// over their frames, the save told on a 25-row terminal, and a 120 x 40
// terminal used whole. Each test failed before its fault was mended. Skipped
// where tmux or the built program is missing.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "shell/internal/demo_install.h"
#include "shell/tmux_demo.h"

namespace dodu::shell {
namespace {

class TmuxScreensTest : public testing::TmuxDemoTest {
 protected:
  TmuxScreensTest() : TmuxDemoTest("dodu_screens") {}

  std::vector<std::string> Rows() const {
    std::vector<std::string> out;
    std::istringstream in(Capture());
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }

  // The application rows (2 to 26 at 28 rows) once the screen is still.
  std::string AppArea() const {
    std::string before = Capture();
    for (int i = 0; i < 33; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      const std::string now = Capture();
      if (now == before) break;
      before = now;
    }
    const std::vector<std::string> rows = Rows();
    std::string out;
    for (size_t r = 2; r < rows.size() && r <= 26; ++r) out += rows[r] + "\n";
    return out;
  }

  // The row of the terminal that shows `text`, or "" when none does.
  std::string RowWith(const std::string& text) const {
    for (const std::string& r : Rows()) {
      if (r.find(text) != std::string::npos) return r;
    }
    return "";
  }
};

// Esc from a gain drew the gains list inside the gain's old frame, without
// the list's border and title; the main screen kept remains of the office
// screen after the declaration check. Each screen reached that way is the
// screen drawn afresh.
TEST_F(TmuxScreensTest, ScreensReachedAfterAnotherAreTheScreensDrawnAfresh) {
  ASSERT_NO_FATAL_FAILURE(StartDemo(folder_ + "/demo"));
  const std::string main_screen = AppArea();

  // Declaração › Conferência of the demonstration taxpayer, then back.
  ASSERT_NO_FATAL_FAILURE(OpenDemoTaxpayer());
  Keys("F11");
  ASSERT_TRUE(WaitFor("Escritório")) << Capture();
  Escape();
  ASSERT_TRUE(WaitFor("Telas e as teclas que as abrem")) << Capture();
  const std::string panel = AppArea();

  // The gains list: afresh, and after a gain was opened and left.
  Keys("F8");
  ASSERT_TRUE(WaitFor("GANHO DE CAPITAL - BENS IMÓVEIS - TITULAR")) << Capture();
  const std::string list = AppArea();
  Keys("Enter");
  ASSERT_TRUE(WaitFor("GANHO DE CAPITAL Nro 01")) << Capture();
  // Esc on the empty gain asks whether to end it incomplete: yes.
  Escape();
  ASSERT_TRUE(WaitFor("Termina esse ganho incompleto?")) << Capture();
  Keys("S");
  ASSERT_TRUE(WaitFor("Enter abre o ganho")) << Capture();
  EXPECT_EQ(AppArea(), list);
  Escape();
  ASSERT_TRUE(WaitFor("Telas e as teclas que as abrem")) << Capture();
  EXPECT_EQ(AppArea(), panel);

  Keys("M-t");
  ASSERT_TRUE(WaitFor("F1=Nome F2=CPF")) << Capture();
  Escape();
  ASSERT_TRUE(WaitFor(kMenuBar)) << Capture();
  EXPECT_EQ(AppArea(), main_screen);
  ASSERT_NO_FATAL_FAILURE(Leave());
}

// F11 checks the declaration and opens screen 11 (the office's): the
// check's counts were written on the status line and wiped at once by the
// screen being opened. They stay while the screen runs.
TEST_F(TmuxScreensTest, TheCheckCountsStayOnTheStatusLineOfScreen11) {
  ASSERT_NO_FATAL_FAILURE(StartDemo(folder_ + "/demo"));
  ASSERT_NO_FATAL_FAILURE(OpenDemoTaxpayer());
  Keys("F11");
  ASSERT_TRUE(WaitFor("Escritório")) << Capture();
  (void)AppArea();  // the screen is still
  const std::vector<std::string> rows = Rows();
  ASSERT_FALSE(rows.empty());
  EXPECT_NE(rows.back().find("Conferido.  Resultado"), std::string::npos) << Capture();
  EXPECT_NE(rows.back().find("Atenção"), std::string::npos) << Capture();
  Escape();
  ASSERT_TRUE(WaitFor("Telas e as teclas que as abrem")) << Capture();
}

// The description's window of an asset (Enter on the description) ignored
// Ctrl W, the key that finishes a description: the window stayed drawn over
// the list and the debts below it. Ctrl W keeps the text and closes it.
TEST_F(TmuxScreensTest, CtrlWClosesTheDescriptionWindowKeepingTheText) {
  ASSERT_NO_FATAL_FAILURE(StartDemo(folder_ + "/demo"));
  ASSERT_NO_FATAL_FAILURE(OpenDemoTaxpayer());
  Keys("F5");
  ASSERT_TRUE(WaitFor("DÍVIDAS E ONUS REAIS")) << Capture();
  Keys("Right Enter");
  ASSERT_TRUE(WaitForGone("DÍVIDAS E ONUS REAIS")) << Capture();  // under the window
  Keys("C A S A");
  ASSERT_TRUE(WaitFor("│CASA ")) << Capture();
  Keys("C-w");
  ASSERT_TRUE(WaitFor("DÍVIDAS E ONUS REAIS")) << Capture();
  EXPECT_NE(RowWith("│CASA ").find("  1 │CASA "), std::string::npos) << Capture();
  Escape();
  ASSERT_TRUE(WaitFor("Telas e as teclas que as abrem")) << Capture();
}

// Screen 11's line "... acessa o INSS" ran over the frame's right border and
// the calculator's "(C)lear" over its own: both end inside their frames.
TEST_F(TmuxScreensTest, TextsStayInsideTheirFrames) {
  ASSERT_NO_FATAL_FAILURE(StartDemo(folder_ + "/demo"));
  ASSERT_NO_FATAL_FAILURE(OpenDemoTaxpayer());
  Keys("F11");
  ASSERT_TRUE(WaitFor("o INSS")) << Capture();
  std::string row = RowWith("o INSS");
  EXPECT_NE(row.find("o INSS"), std::string::npos);
  EXPECT_EQ(row.substr(row.size() - 3), "│") << row;  // the border closes the row
  Escape();
  ASSERT_TRUE(WaitFor("Telas e as teclas que as abrem")) << Capture();

  // The toolkit's calculator (no desktop here for another one).
  Keys("M-k");
  ASSERT_TRUE(WaitFor("(C)lear")) << Capture();
  row = RowWith("(C)lear");
  const size_t at = row.find("(C)lear");
  EXPECT_EQ(row.substr(at + 7, 3), "│") << row;
  Escape();
  ASSERT_TRUE(WaitForGone("(C)lear")) << Capture();
}

// Alt W at 80 x 25 (no caption row, the status bar sharing the last row with
// the screen): "Declaração gravada." was not seen on a screen using that row.
TEST_F(TmuxScreensTest, SaveIsToldOnThe25RowTerminal) {
  ASSERT_NO_FATAL_FAILURE(StartDemo(folder_ + "/demo", "", 25));
  ASSERT_NO_FATAL_FAILURE(OpenDemoTaxpayer());
  Keys("F1");
  ASSERT_TRUE(WaitFor("RECEBIDOS DE PESSOAS JURÍDICAS")) << Capture();
  Keys("M-w");
  ASSERT_TRUE(WaitFor("Declaração gravada.")) << Capture();
}

// At 120 x 40 the program kept to the top left 80 x 28 corner: the menu bar
// was cut at 80 columns and the status bar stood on row 27. The bars now take
// the whole terminal (the main menu's bar shows whole, with room between its
// captions) and the 80 x 25 screens stand in its middle.
TEST_F(TmuxScreensTest, A120By40TerminalIsUsedWhole) {
  ASSERT_TRUE(Run("env -u DIR2020 -u TERMINAL -u PRINTER -u DODU_REFDATA HOME=" + folder_ + " " +
                      program_ + " --demo \"" + folder_ + "/demo\" 2>/dev/null",
                  120, 40));
  // Two blanks between the captions now that the bar has room.
  ASSERT_TRUE(WaitFor("Declaração  Opções  Selecão", 20)) << Capture();
  ASSERT_NO_FATAL_FAILURE(OpenDemoTaxpayer());
  // The declaration's menu bar (too long for any terminal: it scrolls) shows
  // the captions that fit 120 columns.
  std::vector<std::string> rows = Rows();
  ASSERT_GE(rows.size(), 40u) << Capture();
  EXPECT_NE(rows[1].find("Identificação (F6)"), std::string::npos) << rows[1];
  // The screen's frame starts 20 columns in, 8 rows down (its rows 2..26
  // centred between the menu bar and the status bar on row 39).
  EXPECT_EQ(rows[9].find("┌"), 24u) << Capture();  // the panel's frame at its column 4
  EXPECT_NE(rows[39].find("Alt W grava"), std::string::npos) << Capture();
}

}  // namespace
}  // namespace dodu::shell
