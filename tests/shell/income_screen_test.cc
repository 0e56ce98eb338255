// Screens 1 and 3 on a loaded declaration in a real temporary folder: a line
// typed into the titular's list reaches the work copy, the figures and, on
// saving, the shared table.
#include "shell/internal/income_screen.h"

#include <gtest/gtest.h>

#include "entry/entry_context.h"
#include "entry/profile.h"
#include "shell/declaration_menu_testutil.h"

namespace dodu::shell::testing {
namespace {

// Tests that income screens 1 and 3, run through the registry on an opened declaration, carry
// typed keys into the session's variables and, after a partial save, into the shared table. The
// constructor registers the income screens into screens_ using profiles_ and entry_, and Show runs
// one screen with its keys already fed.
class IncomeScreenShellTest : public DeclarationMenuTest {
 protected:
  IncomeScreenShellTest() { RegisterIncomeScreens(screens_, profiles_, entry_); }

  // Returns the key that left the screen. state_.pos selects screen `tela` and its part `code`.
  screen::Key Show(int tela, int code, const std::string& keys) {
    vt_.Feed(keys);
    state_.pos = {tela, code};
    // control_ must name the current session, and entry_state_ must point at control_, before the
    // context is built.
    control_.session = session_.get();
    entry_state_.commands = &control_;
    ScreenContext c{station_, *session_, state_, control_};
    const ScreenRoutine* routine = screens_.FindScreen(tela);
    EXPECT_NE(routine, nullptr);
    return (*routine)(c);
  }

  entry::EntryState entry_state_;
  entry::EntryContext entry_{tk_, station_.ctx, station_.areas, entry_state_};
  entry::ProfileRegistry profiles_;
  DeclarationState state_;
  ScreenAloneControl control_;
};

TEST_F(IncomeScreenShellTest, LineTypedOnScreenOneIsSavedWithTheFigures) {
  AddTaxpayer();
  Open();
  // Keys: the company name, the amount 1000, Right to skip a column, then 150, with Esc to leave.
  const screen::Key k = Show(1, 11, "EMPRESA ALFA{Enter}1000,{Enter}{Right}150,{Enter}{Esc}");
  EXPECT_EQ(k, screen::Key::Esc());
  // Every fed key must be read, so no key is left over for later screens.
  EXPECT_TRUE(vt_.script_empty()) << vt_.keys_left() << " keys left";
  EXPECT_EQ(session_->vars().Number("I13_01"), *core::Decimal::Parse("1000"));
  EXPECT_EQ(session_->vars().Number("I13_27"), *core::Decimal::Parse("150"));
  // Until the save, only the work copy holds the line; SharedText and SharedRecord read the shared
  // table of table 2.
  declaration::SaveReport saved = session_->SaveAll(declaration::SaveMode::kPartial);
  ASSERT_TRUE(saved.ok()) << saved.status.ToString();
  EXPECT_EQ(SharedText(2, "I1_2"), "EMPRESA ALFA");
  EXPECT_EQ(SharedText(2, "I1_1"), "J");
  std::optional<store::Record> line = SharedRecord(2, kCpf);
  ASSERT_TRUE(line.has_value());
  EXPECT_EQ(line->GetNumber("I1_4")->ToString(), "1000");
  EXPECT_EQ(line->GetNumber("I1_5")->ToString(), "150");
}

TEST_F(IncomeScreenShellTest, ScreenThreeShowsTheExclusivePartByItsCode) {
  AddTaxpayer({}, {{"I4_04", "250.00"}});
  Open();
  // The same screen 3 shows a different title on row 0 for code 32 than for code 31.
  EXPECT_EQ(Show(3, 32, "x{Tab}").type, screen::KeyType::kTab);
  EXPECT_NE(core::Cp850ToUtf8(tk_.RowText(0)).find("TRIBUTAÇÃO EXCLUSIVA"), std::string::npos);
  EXPECT_EQ(Show(3, 31, "{Esc}"), screen::Key::Esc());
  EXPECT_NE(core::Cp850ToUtf8(tk_.RowText(0)).find("ISENTOS"), std::string::npos);
}

}  // namespace
}  // namespace dodu::shell::testing
