#include "screen/internal/layout.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/codepage.h"
#include "screen/terminal.h"

namespace dodu::screen {
namespace {

TEST(Layout, RowsByTerminalSize) {
  struct Case {
    int rows, cols;
    bool fits;
    int caption, menu, app_top, status;
    bool menu_only_active, shares;
    int app_left = 0;
  } cases[] = {
      {28, 80, true, 0, 1, 2, 27, false, false},  {27, 80, true, 0, 0, 1, 26, true, false},
      {26, 80, true, -1, 0, 0, 25, true, false},  {25, 80, true, -1, 0, 0, 24, true, true},
      {24, 80, false, -1, -1, 0, -1, false, false}, {30, 79, false, -1, -1, 0, -1, false, false},
      // A larger terminal is used as it is: the status bar on its last row and
      // the application area in the middle (at 120 x 40 it stood in the top
      // left corner with the status bar on row 27).
      {40, 120, true, 0, 1, 8, 39, false, false, 20},
      {29, 81, true, 0, 1, 2, 28, false, false, 0},
      {25, 100, true, -1, 0, 0, 24, true, true, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.rows << "x" << c.cols);
    Layout l = ComputeLayout(c.rows, c.cols);
    EXPECT_EQ(l.fits, c.fits);
    EXPECT_EQ(l.caption_row, c.caption);
    EXPECT_EQ(l.menu_row, c.menu);
    EXPECT_EQ(l.app_top, c.app_top);
    EXPECT_EQ(l.status_row, c.status);
    EXPECT_EQ(l.menu_only_while_active, c.menu_only_active);
    EXPECT_EQ(l.status_shares_app_row, c.shares);
    if (c.fits) {
      EXPECT_EQ(l.app_left, c.app_left);
      EXPECT_EQ(l.width, c.cols);
    }
  }
  EXPECT_NE(TooSmallMessage(20, 70).find("80 columns and 25 rows"), std::string::npos);
}

TEST(Layout, MenuBarColumnsAndHits) {
  MenuBarView v;
  v.captions = {"&Arquivo", "&Editar", "A&juda"};
  EXPECT_EQ(MenuBarColumns(v), (std::vector<int>{1, 10, 18}));
  EXPECT_EQ(MenuBarHit(v, 0), 0);
  EXPECT_EQ(MenuBarHit(v, 7), 0);
  EXPECT_EQ(MenuBarHit(v, 10), 1);
  EXPECT_EQ(MenuBarHit(v, 22), 2);
  EXPECT_EQ(MenuBarHit(v, 40), -1);
}

// The main menu's bar took two blanks between captions whatever their length,
// so its last caption "Fim" stood at columns 79..81 and showed as "F". A bar too
// long for 80 columns now leaves one blank between captions.
TEST(Layout, MenuBarTooLongForTwoBlanksKeepsEveryCaptionOnScreen) {
  MenuBarView v;
  v.captions = {"&Declaração",       "&Opções",  "&Selecão", "&Impressão",
                "&Envia p/ Receita", "&Cópia de Segurança", "&Fim"};
  for (std::string& c : v.captions) c = core::Cp850(c);
  const std::vector<int> cols = MenuBarColumns(v);
  ASSERT_EQ(cols.size(), 7u);
  EXPECT_EQ(cols[1], 12);
  EXPECT_LE(cols[6] + 3, 80) << "Fim ends inside the bar";
  EXPECT_EQ(MenuBarHit(v, cols[6] + 2), 6);
  EXPECT_EQ(MenuBarHit(v, cols[5] + 17), 5);
}

// The declaration menu's twelve captions need about 190 columns: those past the
// 80th were never drawn and the highlight vanished when moved onto them. The
// bar now scrolls so that the highlighted caption is shown whole, and marks the
// side where captions are hidden.
TEST(Layout, MenuBarTooLongForOneBlankScrollsToTheHighlightedCaption) {
  MenuBarView v;
  v.captions = {"Rend. P.&Jur.(&F1)", "Rend. p&Fis (F2)",      "is&Ento(F3)",
                "&Dependente(F4)",    "&Pagamentos(Alt F7)",   "&Bens e dívidas(F5)",
                "&Identificação (F6)", "&Cálculo(F7)",          "&Ganhos de Capital(F8)",
                "Dec. Final/Dec. &Saída", "&Ajuda",             "sai&R(alt T)"};
  const int n = static_cast<int>(v.captions.size());
  for (int h = -1; h < n; ++h) {
    v.highlighted = h;
    const std::vector<int> cols = MenuBarColumns(v);
    ASSERT_EQ(static_cast<int>(cols.size()), n);
    const int wanted = h < 0 ? 0 : h;
    ASSERT_GE(cols[wanted], 1) << "highlighted " << h;
    for (int i = 0; i < n; ++i) {
      if (cols[i] < 0) continue;
      const std::string& c = v.captions[i];
      const int end = cols[i] + static_cast<int>(c.size() - std::count(c.begin(), c.end(), '&'));
      // Inside the bar, clear of the marks.
      EXPECT_GE(cols[i], MenuBarHasMore(v, true) ? 2 : 1) << h << " " << i;
      EXPECT_LE(end, MenuBarHasMore(v, false) ? kMenuBarWidth - 2 : kMenuBarWidth) << h << " " << i;
      EXPECT_EQ(MenuBarHit(v, cols[i]), i);
    }
  }
  v.highlighted = -1;
  EXPECT_FALSE(MenuBarHasMore(v, true));
  EXPECT_TRUE(MenuBarHasMore(v, false));
  v.highlighted = n - 1;
  EXPECT_TRUE(MenuBarHasMore(v, true));
  EXPECT_FALSE(MenuBarHasMore(v, false));
  EXPECT_GE(MenuBarColumns(v)[n - 2], 1) << "the bar ends with the captions before the last";
}

TEST(Layout, StatusBarText) {
  std::string s = StatusBarText({{"Pronto", 10}, {"12:00", 0}});
  EXPECT_EQ(s.size(), 80u);
  EXPECT_EQ(s.substr(0, 17), "Pronto     12:00 ");
}

}  // namespace
}  // namespace dodu::screen
