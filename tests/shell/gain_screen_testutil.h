// Screen 8 (the capital gains) run on real work copies with a virtual
// terminal: the keys typed, the records of tables 07 and 08 read back.
#ifndef DODU_TESTS_SHELL_GAIN_SCREEN_TESTUTIL_H_
#define DODU_TESTS_SHELL_GAIN_SCREEN_TESTUTIL_H_

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entry/entry_context.h"
#include "entry/profile.h"
#include "shell/declaration_menu_testutil.h"
#include "shell/internal/gain_screen.h"

namespace dodu::shell::testing {

class GainScreenTest : public DeclarationMenuTest {
 protected:
  GainScreenTest() { RegisterGainScreens(screens_, profiles_, entry_); }

  // Runs screen 8 for `kind` with the keys; the screen's text when the keys
  // run out early.
  void RunScreen8(int kind, const std::string& keys, bool dependants = false) {
    vt_.Feed(keys);
    state_.pos = {8, 81};
    state_.tipo_bem = kind;
    state_.dependants_gain = dependants;
    ScreenContext c{station_, *session_, state_, control_};
    const ScreenRoutine* routine = screens_.FindScreen(8);
    ASSERT_NE(routine, nullptr);
    try {
      (void)(*routine)(c);
    } catch (const screen::ScriptExhausted&) {
      std::string screen;
      for (int r = 0; r < 25; ++r) screen += core::Cp850ToUtf8(tk_.RowText(r)) + "\n";
      FAIL() << "keys ran out on:\n" << screen << ::testing::PrintToString(Boxes());
    }
    EXPECT_TRUE(vt_.script_empty()) << vt_.keys_left() << " keys left";
  }

  std::vector<store::Record> Live(int table) {
    std::vector<store::Record> out;
    store::WorkArea* a = session_->WorkCopy(table);
    if (a == nullptr) return out;
    auto n = a->table().RefreshCount();
    for (uint32_t i = 1; n.ok() && i <= *n; ++i) {
      auto r = a->table().Read(store::RecNo{i});
      if (r.ok() && !r->deleted()) out.push_back(*r);
    }
    return out;
  }

  std::string T(const store::Record& r, const char* f) { return r.GetTrimmed(f).value_or("?"); }
  core::Decimal N(const store::Record& r, const char* f) {
    return r.GetNumber(f).value_or(core::Decimal());
  }

  entry::EntryState entry_state_;
  entry::EntryContext entry_{tk_, station_.ctx, station_.areas, entry_state_};
  entry::ProfileRegistry profiles_;
  DeclarationState state_;
  ScreenAloneControl control_;
};

}  // namespace dodu::shell::testing

#endif  // DODU_TESTS_SHELL_GAIN_SCREEN_TESTUTIL_H_
