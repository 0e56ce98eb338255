// Every choice of the real program in a real terminal (tmux), on the
// demonstration installation, taken once: each item of the main menu (one test
// per caption of the bar), each screen key of the declaration window and each
// item of its pull-down menu. After a choice Esc is pressed until the screen
// the choice started from is back; the program must neither end (a crash shows
// its exit status) nor stop reading keys (a hang leaves them unread). The item
// that fails is named. Skipped where tmux or the built program is missing.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "shell/internal/declaration_menu_window.h"
#include "shell/internal/demo_install.h"
#include "shell/menu_tree.h"
#include "shell/tmux_demo.h"

namespace dodu::shell {
namespace {

// The path of a leaf of the main menu: the caption's index on the bar, then
// its index in each pull-down down to it, and its caption.
struct Leaf {
  std::vector<int> path;
  std::string caption;
  int code = 0;
};

// The options that end the program ("Terminar", "Fim"): Leave() takes them.
bool EndsTheProgram(int code) { return code == 18 || code == 91; }

// The keys that close what an option opened when Esc does not: the letter
// editor (53) is left through its files menu (Arquivos › saiR › Sim).
std::string Closing(int code) { return code == 53 ? " M-a R S" : ""; }

void CollectLeaves(const std::vector<MenuNode>& nodes, std::vector<int>& path,
                   std::vector<Leaf>& out) {
  int index = 0;
  for (const MenuNode& n : nodes) {
    if (n.kind == MenuNodeKind::kSeparator) continue;
    path.push_back(index++);
    if (n.kind == MenuNodeKind::kSubMenu) {
      CollectLeaves(n.children, path, out);
    } else if (n.kind == MenuNodeKind::kItem && n.enabled) {
      out.push_back({path, n.caption, n.command.code});
    }
    path.pop_back();
  }
}

// The keys that choose the item at `path` from a closed menu bar.
std::string KeysFor(const std::vector<int>& path) {
  std::string keys = "C-F10";
  for (int i = 0; i < path[0]; ++i) keys += " Right";
  keys += " Enter";
  for (size_t level = 1; level < path.size(); ++level) {
    for (int i = 0; i < path[level]; ++i) keys += " Down";
    keys += level + 1 < path.size() ? " Right" : " Enter";
  }
  return keys;
}

class TmuxMenuWalkTest : public testing::TmuxDemoTest {
 protected:
  TmuxMenuWalkTest() : TmuxDemoTest("dodu_walk") {}

  // The application rows of the screen (rows 2 to 26 at 28 rows): the menu
  // and status bars may say other things once a choice has run.
  std::string AppArea() const {
    std::istringstream in(Capture());
    std::string line, out;
    for (int row = 0; std::getline(in, line); ++row) {
      if (row >= 2 && row <= 26) out += line + "\n";
    }
    return out;
  }

  // Waits until the screen stops changing (two looks 300 ms apart agree), or
  // 10 s have passed.
  void Settle() const {
    std::string before = Capture();
    for (int i = 0; i < 33; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      const std::string now = Capture();
      if (now == before) return;
      before = now;
    }
  }

  // Runs `keys`, then presses Esc until the application area is `home` again.
  // Fails, naming `what`, when the program ended, left keys unread or did not
  // come back after ten presses. Counts in `shown_` the choices that showed
  // something (a choice may also only change a setting).
  void ChooseAndComeBack(const std::string& keys, const std::string& home,
                         const std::string& what) {
    Keys(keys);
    for (int i = 0; i <= 10; ++i) {
      ASSERT_TRUE(WaitUntilRead()) << what << ": keys left unread (a hang)\n" << Capture();
      Settle();
      ASSERT_EQ(Capture().find("EXIT="), std::string::npos) << what << ": the program ended\n"
                                                            << Capture();
      if (AppArea() == home) return;
      if (i == 0) ++shown_;
      Escape();
    }
    FAIL() << what << ": Esc did not lead back\n" << Capture();
  }
  int shown_ = 0;

  // The main menu's items under caption `caption` of the bar, each chosen once;
  // of a long pull-down, the `part`-th of `parts` runs of its items (each run
  // a test of its own, so that the runs go side by side).
  void WalkMainMenuCaption(int caption, int part = 0, int parts = 1) {
    ASSERT_NO_FATAL_FAILURE(StartDemo(folder_ + "/demo"));
    Settle();
    const std::string home = AppArea();
    std::vector<Leaf> leaves;
    std::vector<int> path;
    CollectLeaves(MainMenuTree(), path, leaves);
    std::vector<Leaf> mine;
    for (const Leaf& leaf : leaves) {
      if (leaf.path[0] != caption || leaf.path.size() < 2 || EndsTheProgram(leaf.code)) continue;
      mine.push_back(leaf);
    }
    const size_t first = mine.size() * part / parts, last = mine.size() * (part + 1) / parts;
    int walked = 0;
    for (size_t i = first; i < last; ++i) {
      const Leaf& leaf = mine[i];
      ASSERT_NO_FATAL_FAILURE(
          ChooseAndComeBack(KeysFor(leaf.path) + Closing(leaf.code), home, leaf.caption));
      ++walked;
    }
    EXPECT_GT(walked, 0);
    // The keys reached the items: some showed a box, a list or a form (the
    // print selection's items mostly only mark what to print).
    EXPECT_GT(shown_, 0) << walked << " walked";
    ASSERT_NO_FATAL_FAILURE(Leave());
  }
};

TEST_F(TmuxMenuWalkTest, DeclarationMenu) { WalkMainMenuCaption(0); }
TEST_F(TmuxMenuWalkTest, OptionsMenuFirstThird) { WalkMainMenuCaption(1, 0, 3); }
TEST_F(TmuxMenuWalkTest, OptionsMenuSecondThird) { WalkMainMenuCaption(1, 1, 3); }
TEST_F(TmuxMenuWalkTest, OptionsMenuLastThird) { WalkMainMenuCaption(1, 2, 3); }
TEST_F(TmuxMenuWalkTest, SelectionMenu) { WalkMainMenuCaption(2); }
TEST_F(TmuxMenuWalkTest, PrintMenu) { WalkMainMenuCaption(3); }
TEST_F(TmuxMenuWalkTest, HandOverMenu) { WalkMainMenuCaption(4); }
TEST_F(TmuxMenuWalkTest, BackupMenu) { WalkMainMenuCaption(5); }

// The declaration window of the demonstration taxpayer: each screen key, and
// each item of its pull-down menu but the three that leave the declaration
// (a test each, side by side).
class TmuxDeclarationWalkTest : public TmuxMenuWalkTest {
 protected:
  // Opens the demonstration taxpayer; gives the window's application area.
  std::string OpenTheDeclaration() {
    StartDemo(folder_ + "/demo");
    Keys("M-i");
    EXPECT_TRUE(WaitFor("F1=Nome F2=CPF")) << Capture();
    Keys(std::string(kDemoTaxpayerCpf) + " Enter");
    EXPECT_TRUE(WaitFor("Telas e as teclas que as abrem")) << Capture();
    Settle();
    return AppArea();
  }
  // The `part`-th of `parts` runs of the pull-down menu's items, each chosen
  // once but the three that leave the declaration.
  void WalkPullDownMenu(int part, int parts) {
    const std::string home = OpenTheDeclaration();
    ASSERT_FALSE(HasFailure());
    // The demonstration taxpayer has no dependants and no rural activity.
    std::vector<MenuItemPlace> items;
    for (const MenuItemPlace& item : DeclarationMenuItems(false, false, false, false)) {
      if (item.code != 17 && item.code != 111 && item.code != 112) items.push_back(item);
    }
    const size_t first = items.size() * part / parts, last = items.size() * (part + 1) / parts;
    for (size_t i = first; i < last; ++i) {
      ASSERT_NO_FATAL_FAILURE(ChooseAndComeBack(KeysFor(items[i].path), home, items[i].caption));
    }
    CloseTheDeclaration();
  }
  void CloseTheDeclaration() {
    Keys("M-t");
    ASSERT_TRUE(WaitFor("F1=Nome F2=CPF")) << Capture();
    Escape();
    ASSERT_TRUE(WaitFor(kMenuBar)) << Capture();
    ASSERT_NO_FATAL_FAILURE(Leave());
  }
};

TEST_F(TmuxDeclarationWalkTest, ScreenKeys) {
  const std::string home = OpenTheDeclaration();
  ASSERT_FALSE(HasFailure());
  for (const char* key : {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
                          "M-F1", "M-F2", "M-F3", "M-F7", "M-x", "M-z"}) {
    ASSERT_NO_FATAL_FAILURE(ChooseAndComeBack(key, home, key));
  }
  CloseTheDeclaration();
}

// The pull-down menu's items in halves, side by side.
TEST_F(TmuxDeclarationWalkTest, PullDownMenuFirstHalf) { WalkPullDownMenu(0, 2); }
TEST_F(TmuxDeclarationWalkTest, PullDownMenuSecondHalf) { WalkPullDownMenu(1, 2); }

}  // namespace
}  // namespace dodu::shell
