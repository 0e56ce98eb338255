// Keys typed while a wait listens only for Esc (a table or record held by
// another station): the wait sees Esc, and every other key stays for the
// screen that reads keys next.
#include <gtest/gtest.h>

#include "screen/toolkit.h"
#include "testutil.h"

namespace dodu::screen {
namespace {

using testing::ScreenTest;

class TypedAheadTest : public ScreenTest {};

// Regression: the wait read each key to look for Esc and threw the others
// away, so what the operator typed while a save waited was lost.
TEST_F(TypedAheadTest, KeysOtherThanEscComeNextInTheOrderTyped) {
  term_.Feed("ab{F2}");
  for (int poll = 0; poll < 4; ++poll) EXPECT_FALSE(tk_.PollEsc()) << poll;  // the 4th: nothing typed
  term_.Feed("c");
  // Every kind of read takes the kept keys first, then the terminal's.
  EXPECT_EQ(tk_.WaitKey(), Key::Char('a'));
  EXPECT_EQ(tk_.RawKey(), Key::Char('b'));
  EXPECT_EQ(tk_.PollKey(), std::optional<Key>(Key::F(2)));
  EXPECT_EQ(tk_.ReadKey(500), std::optional<Key>(Key::Char('c')));
  EXPECT_EQ(tk_.PollKey(), std::nullopt);
}

TEST_F(TypedAheadTest, EscEndsTheWaitAndIsNotKept) {
  term_.Feed("x{Esc}y");
  EXPECT_FALSE(tk_.PollEsc());
  EXPECT_TRUE(tk_.PollEsc());
  EXPECT_EQ(tk_.WaitKey(), Key::Char('x'));
  EXPECT_EQ(tk_.WaitKey(), Key::Char('y'));
  EXPECT_THROW(tk_.WaitKey(), ScriptExhausted);
}

TEST_F(TypedAheadTest, KeptKeysAreLookedAtOnce) {
  // A later poll asks the terminal, not the key kept before it: Esc typed
  // after another key still ends the wait.
  term_.Feed("z");
  EXPECT_FALSE(tk_.PollEsc());
  EXPECT_FALSE(tk_.PollEsc());
  term_.Feed("{Esc}");
  EXPECT_TRUE(tk_.PollEsc());
  EXPECT_EQ(tk_.WaitKey(), Key::Char('z'));
}

TEST_F(TypedAheadTest, AKeptBoundKeyRunsItsBinding) {
  int ran = 0;
  tk_.BindKey(Key::F(3), [&] { ++ran; });
  term_.Feed("{F3}q");
  EXPECT_FALSE(tk_.PollEsc());
  EXPECT_FALSE(tk_.PollEsc());
  EXPECT_EQ(tk_.WaitKey(), Key::Char('q'));
  EXPECT_EQ(ran, 1);
}

TEST_F(TypedAheadTest, KeysKeptByAWaitInsideABindingComeNext) {
  // Alt W saves from inside the screen's own read; the save's wait keeps
  // what is typed meanwhile, and that same read goes on with it.
  tk_.BindKey(Key::Alt('W'), [&] {
    EXPECT_FALSE(tk_.PollEsc());
    EXPECT_FALSE(tk_.PollEsc());
  });
  term_.Feed("{Alt W}{Tab}{F1}");
  EXPECT_EQ(tk_.WaitKey(), Key::Named(KeyType::kTab));
  EXPECT_EQ(tk_.WaitKey(), Key::F(1));
}

TEST_F(TypedAheadTest, DroppingPendingKeysForgetsTheKeptOnes) {
  // A message box clears what was typed ahead before it asks.
  term_.Feed("ab");
  EXPECT_FALSE(tk_.PollEsc());
  tk_.DropPendingKeys();
  EXPECT_EQ(tk_.PollKey(), std::optional<Key>(Key::Char('b')));  // still in the script
  EXPECT_EQ(tk_.PollKey(), std::nullopt);
}

}  // namespace
}  // namespace dodu::screen
