// How the screen loop hands the application area from one screen to the
// next on the virtual terminal: each screen draws only its own frame, so what
// the screen before drew around it must be gone, while a screen shown again
// over itself is not blanked first.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "declaration_menu_testutil.h"
#include "shell/internal/declaration_menu_window.h"

namespace dodu::shell::testing {
namespace {

class ScreenAreaTest : public DeclarationMenuTest {
 protected:
  // Registers screen `tela` drawing `text` at each (row, column) given, then
  // keeping the whole application area as it looks in `seen[tela]`.
  void DrawingScreen(int tela, std::vector<std::pair<int, std::string>> rows, int col = 2) {
    screens_.RegisterScreen(tela, [this, tela, rows, col](ScreenContext&) {
      for (const auto& [row, text] : rows) {
        tk_.Write(row, col, text, static_cast<screen::Attr>(tk_.colours().COR_TEL1));
      }
      ++runs[tela];
      std::vector<std::string> area;
      for (int r = 0; r < screen::kScreenRows; ++r) area.push_back(vt_.RowUtf8(r));
      seen[tela] = area;
      return tk_.WaitKey();
    });
  }
  static std::string Blank() { return ""; }  // rows are read without trailing blanks

  std::map<int, std::vector<std::string>> seen;
  std::map<int, int> runs;
};

// Fault: the loop drew each screen over the last one, so the identification
// title stayed above screen 1, the income totals under screen 4 and a list's
// footer on the bottom row under the balance screen.
TEST_F(ScreenAreaTest, AnotherScreenStartsOnACleanArea) {
  AddTaxpayer();
  Open();
  DrawingScreen(6, {{0, "IDENTIFICACAO"}, {5, "CPF"}});
  DrawingScreen(1, {{5, "FONTE PAGADORA"}, {20, "TOTAIS DO TITULAR"}, {24, "Alt F1=Tela Aux."}});
  DrawingScreen(4, {{5, "DEPENDENTES"}});
  DrawingScreen(10, {{5, "BALANCO"}});
  auto r = Run("{F6}{F1}{F4}{F1}{F10}{Esc}{Alt T}");
  ASSERT_TRUE(r.ok()) << r.status().ToString();
  struct Case {
    int tela;
    int row;
    const char* gone;  // what the screen before drew there
  } cases[] = {
      {1, 0, "IDENTIFICACAO"},
      {4, 20, "TOTAIS DO TITULAR"},
      {4, 24, "Alt F1=Tela Aux."},
      {10, 24, "Alt F1=Tela Aux."},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(seen.count(c.tela), 1u) << c.tela;
    EXPECT_EQ(seen[c.tela][c.row], Blank()) << "screen " << c.tela << " row " << c.row
                                            << " still shows " << c.gone;
  }
  EXPECT_NE(seen[10][5].find("BALANCO"), std::string::npos);
}

// Fault: the status line kept what the screen before wrote there (the hint of
// the balance screen's field under the dependants, an asset code's description
// under the income lists); a screen shown again over itself keeps its own.
TEST_F(ScreenAreaTest, AnotherScreenStartsWithAnEmptyStatusLine) {
  AddTaxpayer();
  Open();
  std::map<int, std::string> status;
  for (int tela : {10, 4}) {
    screens_.RegisterScreen(tela, [this, tela, &status](ScreenContext&) {
      status[tela] = vt_.status_part(0);
      if (tela == 10) tk_.SetStatusLine("Informe receitas");
      return tk_.WaitKey();
    });
  }
  auto r = Run("{F10}{F10}{F4}{Esc}{Alt T}");
  ASSERT_TRUE(r.ok()) << r.status().ToString();
  EXPECT_EQ(status[10], "Informe receitas");  // the second run, over itself
  EXPECT_EQ(status[4], "");
}

TEST_F(ScreenAreaTest, TheSameScreenShownAgainIsNotBlankedFirst) {
  AddTaxpayer();
  Open();
  screens_.RegisterScreen(1, [this](ScreenContext&) {
    // Only the first run writes the mark: the second finds it where it was.
    if (runs[1]++ == 0) tk_.Write(20, 2, "MARCA", static_cast<screen::Attr>(0x07));
    seen[1].push_back(vt_.RowUtf8(20));
    return tk_.WaitKey();
  });
  // F1 on screen 1 asks for screen 1 again: over itself. Esc back to the
  // window puts the keys panel there, so F1 once more starts on a cleared area.
  auto r = Run("{F1}{F1}{Esc}{F1}{Esc}{Alt T}");
  ASSERT_TRUE(r.ok()) << r.status().ToString();
  EXPECT_EQ(runs[1], 3);
  ASSERT_EQ(seen[1].size(), 3u);
  EXPECT_NE(seen[1][1].find("MARCA"), std::string::npos) << seen[1][1];
  EXPECT_EQ(seen[1][2], Blank());
}

TEST_F(ScreenAreaTest, ClassicStyleKeepsItsIndexLine) {
  station_.settings.opcirpf = "N";
  AddTaxpayer();
  Open();
  DrawingScreen(6, {{1, "IDENTIFICACAO"}});
  DrawingScreen(1, {{5, "FONTE PAGADORA"}});
  // From the bar: F6, then F1 from the identification screen.
  auto r = Run("{F6}{F1}{Esc}{Alt T}");
  ASSERT_TRUE(r.ok()) << r.status().ToString();
  ASSERT_EQ(seen.count(1), 1u);
  EXPECT_EQ(seen[1][0].rfind(kScreenIndexLine, 0), 0u) << seen[1][0];
  EXPECT_EQ(seen[1][1], Blank());
}

}  // namespace
}  // namespace dodu::shell::testing
