// The run over marked taxpayers on the virtual terminal: Esc between two
// taxpayers asks whether to give up, and the answer decides.
#include "shell/marked_taxpayer_run.h"

#include <gtest/gtest.h>

#include "core/codepage.h"
#include "screen/virtual_terminal.h"

namespace dodu::shell {
namespace {

// Each case queues keys before the run starts. With no keys, all three taxpayers are processed and
// no box appears. Esc then S stops after the first taxpayer, with one question box. Esc then N
// asks once and the run goes on to all three.
TEST(MarkedTaxpayerRunTest, EscBetweenTwoTaxpayersAsksWhetherToGiveUp) {
  struct Case {
    const char* keys;
    size_t done;
    bool stopped;
    size_t boxes;
  } cases[] = {
      {"", 3, false, 0},
      {"{Esc}S", 1, true, 1},
      {"{Esc}N", 3, false, 1},
  };
  const std::vector<MarkedTaxpayer> three = {
      {"11144477735", "ANA"}, {"38491756264", "BRUNO"}, {"52998224725", "CARLA"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    screen::ManualClock clock;
    screen::VirtualTerminal term{clock};
    screen::Toolkit tk{term};
    tk.Start("DODU2020");
    SelectionFrame frame(tk);
    term.Feed(c.keys);
    std::vector<std::string> seen;
    // The callback records each name and always returns true, so only the answer to the Esc
    // question can stop the run. The question box is expected to read "Abandona a " followed by
    // the title passed here.
    const MarkedRunEnd end =
        RunMarkedTaxpayers(tk, frame, "/dados", three, "Copiando os dados...",
                           core::Cp850("ESC - Interrompe a transferência"),
                           [&](const MarkedTaxpayer& t) {
                             seen.push_back(t.name);
                             return true;
                           });
    EXPECT_EQ(end.done, c.done);
    EXPECT_EQ(end.stopped, c.stopped);
    EXPECT_EQ(seen.size(), c.done);
    ASSERT_EQ(term.boxes().size(), c.boxes);
    if (c.boxes > 0) {
      EXPECT_EQ(term.boxes()[0].lines[0], "Abandona a Copiando os dados...?");
    }
    // In every case the selection frame must be closed once the run returns.
    EXPECT_FALSE(frame.is_open());
  }
}

// `one` answering false ends the run at that taxpayer.
TEST(MarkedTaxpayerRunTest, AFailedTaxpayerEndsTheRun) {
  screen::ManualClock clock;
  screen::VirtualTerminal term{clock};
  screen::Toolkit tk{term};
  tk.Start("DODU2020");
  SelectionFrame frame(tk);
  const MarkedRunEnd end = RunMarkedTaxpayers(
      tk, frame, "/dados", {{"11144477735", "ANA"}, {"38491756264", "BRUNO"}}, "x", "y",
      [](const MarkedTaxpayer&) { return false; });
  // The first call fails, yet done is 1, so this count includes the taxpayer whose step failed.
  EXPECT_EQ(end.done, 1u);
  EXPECT_TRUE(end.stopped);
}

}  // namespace
}  // namespace dodu::shell
