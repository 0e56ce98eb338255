// What a new operator stumbled on, in the real program in a real terminal
// (tmux) on the demonstration installation: a typed maximum amount and the
// calculation, forms that Esc must leave, a full cell that must not spill into
// the next one, and the declaration menu bar at 80 columns. Each test failed
// before its fault was mended. Skipped where tmux or the built program is
// missing.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "shell/internal/demo_install.h"
#include "shell/tmux_demo.h"

namespace dodu::shell {
namespace {

class TmuxOperatorTest : public testing::TmuxDemoTest {
 protected:
  TmuxOperatorTest() : TmuxDemoTest("dodu_operator") {}

  // The demo taxpayer's company income (F1) with a new line of "EMPRESA ALFA",
  // the cursor on its income cell.
  void StartOnANewCompanyIncomeLine() {
    ASSERT_NO_FATAL_FAILURE(StartDemo(folder_ + "/demo"));
    ASSERT_NO_FATAL_FAILURE(OpenDemoTaxpayer());
    Keys("F1");
    ASSERT_TRUE(WaitFor("RECEBIDOS DE PESSOAS JURÍDICAS")) << Capture();
    Keys("'EMPRESA ALFA' Enter");
  }

  // Back in the window with no screen open: its keys panel shows.
  void ExpectKeysPanel() { ASSERT_TRUE(WaitFor("Telas e as teclas que as abrem")) << Capture(); }

  // The first line of the screen, where the menu bar stands while it is open.
  std::string TopLine() const {
    const std::string screen = Capture();
    return screen.substr(0, screen.find('\n'));
  }
};

// The income field's maximum, 999.999.999,99, then F7: the balance of
// receipts and expenses multiplied it by 100 first and left the range of the
// computation: "dodu2020: Decimal out of range", status 1, the unsaved work
// lost. The calculation now shows, and the program goes on.
TEST_F(TmuxOperatorTest, MaximumIncomeIsCalculatedWithoutEndingTheProgram) {
  ASSERT_NO_FATAL_FAILURE(StartOnANewCompanyIncomeLine());
  Keys("99999999999 Enter");
  ASSERT_TRUE(WaitFor("999.999.999,99")) << Capture();
  Keys("F7");
  const std::string shown = WaitForAny({"TOTAL IMPOSTO DEVIDO", "EXIT="});
  ASSERT_EQ(shown, "TOTAL IMPOSTO DEVIDO") << Capture();
  Escape();
  ASSERT_NO_FATAL_FAILURE(ExpectKeysPanel());
  EXPECT_EQ(Capture().find("EXIT="), std::string::npos) << Capture();
}

// Fifteen 9s typed into "Rendimentos" stopped at its maximum and the rest went
// on into "Previdência", replacing 11.000,00 with 9.999,00. A full cell now
// answers further digits with the bell and waits for Enter.
TEST_F(TmuxOperatorTest, DigitsTypedPastAFullCellDoNotSpillIntoTheNextColumn) {
  ASSERT_NO_FATAL_FAILURE(StartOnANewCompanyIncomeLine());
  Keys("1000, Enter 11000, Enter");
  ASSERT_TRUE(WaitFor("11.000,00")) << Capture();
  // Back on the income cell, fifteen digits and Enter.
  Keys("Left Left");
  Keys("999999999999999 Enter");
  ASSERT_TRUE(WaitFor("999.999.999,99")) << Capture();
  const std::string screen = Capture();
  EXPECT_NE(screen.find("11.000,00"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("9.999,00"), std::string::npos) << screen;
}

// Declaration menu › Dec. Final/Dec. Saída › Saída definitiva (and Espólio):
// Esc went to the check of the field under the cursor, which refused a blank
// answer or CPF, so the form could not be left. Esc now always leaves it.
TEST_F(TmuxOperatorTest, EscLeavesTheExitAndEstateForms) {
  const std::string demo = folder_ + "/demo";
  ASSERT_NO_FATAL_FAILURE(StartDemo(demo));
  ASSERT_NO_FATAL_FAILURE(OpenDemoTaxpayer());
  struct Form {
    const char* letter;  // the item's accelerator in the "Dec. Final/Dec. Saída" menu
    const char* title;
  };
  for (const Form& f : {Form{"S", "Declaração de Saída"}, Form{"E", "Declaração de Espólio"}}) {
    Keys("C-F10");
    Keys(std::string("S ") + f.letter);
    ASSERT_TRUE(WaitFor(f.title)) << Capture();
    Escape();
    ASSERT_NO_FATAL_FAILURE(ExpectKeysPanel());
    EXPECT_EQ(Capture().find(f.title), std::string::npos) << Capture();
  }
}

// Selecão › 5 - Qual Impressora: the list of destinations took no Esc (a
// choice was required), so Esc ten times found no way back. Esc leaves it.
TEST_F(TmuxOperatorTest, EscLeavesThePrinterList) {
  const std::string demo = folder_ + "/demo";
  ASSERT_NO_FATAL_FAILURE(StartDemo(demo));
  Keys("C-F10");
  Keys("Right Right Down Down Down Down Down Right Enter");
  const std::string shown = WaitForAny({"Seleção da impressora", "Não há impressora"});
  ASSERT_NE(shown, "") << Capture();
  if (shown == "Não há impressora") Keys("Enter");
  ASSERT_TRUE(WaitFor("Seleção da impressora")) << Capture();
  Escape();
  for (int i = 0; i < 40 && Capture().find("Seleção da impressora") != std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(Capture().find("Seleção da impressora"), std::string::npos) << Capture();
  ASSERT_NO_FATAL_FAILURE(Leave());
}

// At 80 x 25 the declaration menu bar showed "Rend. P.Jur.(F1) … Pagamentos(Alt
// F7) B" and nothing after: Bens, Identificação, Cálculo, Ganhos, Dec.
// Final/Saída, Ajuda and Sair were off the screen, and the highlight vanished
// on them. The bar now scrolls to the highlighted caption and marks the side
// where captions are hidden.
TEST_F(TmuxOperatorTest, EveryCaptionOfTheDeclarationMenuBarIsReachableAt80By25) {
  const std::string demo = folder_ + "/demo";
  ASSERT_NO_FATAL_FAILURE(StartDemo(demo, "", 25));
  ASSERT_NO_FATAL_FAILURE(OpenDemoTaxpayer());
  Keys("C-F10");
  ASSERT_TRUE(WaitFor("Rend. P.Jur.(F1)")) << Capture();
  std::string bar = TopLine();
  EXPECT_EQ(bar.substr(0, 1), " ") << bar;
  EXPECT_EQ(bar.substr(79, 1), ">") << bar;  // more to the right
  // Left from the first caption wraps to the last one.
  Keys("Left");
  ASSERT_TRUE(WaitFor("saiR(alt T)")) << Capture();
  bar = TopLine();
  EXPECT_EQ(bar.substr(0, 1), "<") << bar;  // more to the left
  EXPECT_EQ(bar.find("Rend. P.Jur."), std::string::npos) << bar;
  Keys("Enter");
  ASSERT_TRUE(WaitFor("Sair salvando")) << Capture();
  Escape();
  // Every caption is shown whole when the highlight is on it.
  for (const char* caption : {"Ajuda", "Dec. Final/Dec. Saída", "Ganhos de Capital(F8)", "Cálculo(F7)",
                              "Identificação (F6)", "Bens e dívidas(F5)"}) {
    Keys("Left");
    for (int i = 0; i < 40 && TopLine().find(caption) == std::string::npos; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_NE(TopLine().find(caption), std::string::npos) << caption << "\n" << Capture();
  }
  Escape();
  ASSERT_NO_FATAL_FAILURE(ExpectKeysPanel());
}

}  // namespace
}  // namespace dodu::shell
