// The walk over marked taxpayers on the virtual terminal: the frame and the
// status line while a step runs, an Esc typed meanwhile asking whether to
// abandon, and a step that fails ending the walk.
#include "shell/internal/marked_taxpayers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/codepage.h"
#include "core/picture.h"
#include "screen/virtual_terminal.h"

namespace dodu::shell {
namespace {

// The fixture shares one terminal and toolkit across each test, including both cases of the loop
// below, and holds three taxpayers whose CPFs the frame shows.
class WalkTest : public ::testing::Test {
 protected:
  WalkTest() { tk.Start("DODU2020"); }

  std::string Screen() {
    std::string s;
    // The 25 rows are converted from CP850 to UTF-8, one per line, so the tests can search the
    // screen with plain UTF-8 literals.
    for (int r = 0; r < 25; ++r) s += core::Cp850ToUtf8(tk.RowText(r)) + "\n";
    return s;
  }

  // The lines of every box shown so far are flattened in order and converted to UTF-8. Boxes from
  // earlier cases stay in the list, which is why the tests read back().
  std::vector<std::string> Questions() {
    std::vector<std::string> out;
    for (const auto& b : term.boxes()) {
      for (const auto& l : b.lines) out.push_back(core::Cp850ToUtf8(l));
    }
    return out;
  }

  screen::ManualClock clock;
  screen::VirtualTerminal term{clock};
  screen::Toolkit tk{term};
  const std::vector<MarkedTaxpayer> list = {
      {"11144477735", "ANA"}, {"52998224725", "BIA"}, {"39053344705", "CAIO"}};
};

TEST_F(WalkTest, EachTaxpayerInTheFrameWithEscOnTheStatusLine) {
  std::vector<std::string> seen;
  const WalkEnd end = WalkMarkedTaxpayers(
      tk, list, "/dados", core::Cp850("exportação"), [&](const MarkedTaxpayer& t) {
        // These checks run inside the step, while the walk is active: the status line carries the
        // Esc hint and the screen shows the CPF formatted with the picture.
        const std::string s = Screen();
        EXPECT_NE(core::Cp850ToUtf8(term.status_text()).find("ESC - Interrompe a transferência"),
                  std::string::npos);
        EXPECT_NE(s.find(core::Cp850ToUtf8(core::Transform(t.cpf, "@R 999.999.999-99"))),
                  std::string::npos);
        seen.push_back(t.name);
        return true;
      });
  EXPECT_EQ(seen, (std::vector<std::string>{"ANA", "BIA", "CAIO"}));
  EXPECT_EQ(end.done, 3u);
  EXPECT_FALSE(end.abandoned);
  EXPECT_FALSE(end.stopped);
  // Once the walk ends, the Esc hint must be gone from the status line.
  EXPECT_EQ(term.status_text().find("ESC - Interrompe"), std::string::npos);
}

TEST_F(WalkTest, EscTypedDuringAStepAsksBeforeTheNext) {
  struct Case {
    const char* answer;
    size_t done;
    bool abandoned;
  };
  for (const Case& c : {Case{"S", 1, true}, Case{"N", 3, false}}) {
    SCOPED_TRACE(c.answer);
    std::vector<std::string> seen;
    const WalkEnd end = WalkMarkedTaxpayers(tk, list, "/dados", core::Cp850("exportação"),
                                            [&](const MarkedTaxpayer& t) {
                                              // Feeding keys only during the first step places Esc
                                              // in the queue while that step runs, so the question
                                              // comes before the second taxpayer. With S, done is
                                              // 1 because the first step already finished.
                                              if (seen.empty())
                                                term.Feed(std::string("{Esc}") + c.answer);
                                              seen.push_back(t.name);
                                              return true;
                                            });
    EXPECT_EQ(end.done, c.done);
    EXPECT_EQ(end.abandoned, c.abandoned);
    EXPECT_EQ(seen.size(), c.done);
    ASSERT_FALSE(Questions().empty());
    EXPECT_EQ(Questions().back(), "Abandona a exportação?");
    // An empty script shows that the answer key was taken by the question and not left for later
    // input.
    EXPECT_TRUE(term.script_empty());
  }
}

TEST_F(WalkTest, AFailingStepEndsTheWalk) {
  std::vector<std::string> seen;
  const WalkEnd end = WalkMarkedTaxpayers(tk, list, "/dados", core::Cp850("exportação"),
                                          [&](const MarkedTaxpayer& t) {
                                            seen.push_back(t.name);
                                            // BIA's step fails, so done counts only ANA and CAIO
                                            // is never reached. The walk reports stopped, not
                                            // abandoned, and asks no question.
                                            return t.name != "BIA";
                                          });
  EXPECT_EQ(seen, (std::vector<std::string>{"ANA", "BIA"}));
  EXPECT_EQ(end.done, 1u);
  EXPECT_TRUE(end.stopped);
  EXPECT_TRUE(Questions().empty());
}

}  // namespace
}  // namespace dodu::shell
