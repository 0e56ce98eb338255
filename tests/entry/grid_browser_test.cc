// The grid browser on the virtual terminal: editing a cell writes the number
// and the totals row, navigation and the exit keys, the copy buffer, the idle
// watch and the exit request.
#include "entry/grid_browser.h"

#include <gtest/gtest.h>

#include "core/codepage.h"
#include "entry/testutil.h"
#include "screen/testutil.h"

namespace dodu::entry {
namespace {

using core::Decimal;
using core::literals::operator""_dec;
using screen::Key;
using screen::KeyType;

class GridBrowserTest : public screen::testing::ScreenTest {
 protected:
  // A monthly grid of two money columns in the rectangle 2..18 x 10..50.
  GridModel grid_ =
      MonthlyGrid(core::Cp850(" Mês "), {MoneyColumn("  Valor A"), MoneyColumn("  Valor B")});

  GridOptions Frozen(GridOptions o = {}) {
    o.frozen = 1;
    return o;
  }
  GridOptions StartingAt(int row) {
    GridOptions o = Frozen();
    o.start_row = row;
    return o;
  }
  Result<GridExit> Run(std::string_view script, GridOptions options) {
    term_.Feed(script);
    GridBrowser b(tk_, grid_, 2, 10, 18, 50, std::move(options));
    return b.Run();
  }
  // The screen row of grid row r (frame, heading and separator above it).
  static int ScreenRow(int r) { return 2 + 3 + r; }
};

TEST_F(GridBrowserTest, EditWritesTheNumberAndTheTotalsRow) {
  Result<GridExit> r = Run("1234,56{Down}700{Enter}{Esc}", Frozen());
  ASSERT_TRUE(r.ok()) << r.status().ToString();
  EXPECT_EQ(grid_.Number(0, 1), "1234.56"_dec);
  EXPECT_EQ(grid_.Number(0, 2), Decimal());
  // Typing the last decimal fills the field and moves right; Enter on the
  // last column wraps to the first editable column of the next row.
  EXPECT_EQ(grid_.Number(1, 2), "700.00"_dec);
  EXPECT_EQ(grid_.Number(kTotalsRow, 1), "1234.56"_dec);
  EXPECT_EQ(grid_.Number(kTotalsRow, 2), "700.00"_dec);
  EXPECT_EQ(r->key, Key::Esc());
  EXPECT_EQ(r->row, 2);
  EXPECT_EQ(r->col, 1);
  EXPECT_NE(term_.RowUtf8(ScreenRow(0)).find("01-Jan│      1.234,56│"), std::string::npos)
      << term_.RowUtf8(ScreenRow(0));
  EXPECT_NE(term_.RowUtf8(ScreenRow(kTotalsRow)).find("Totais│      1.234,56│        700,00│"),
            std::string::npos)
      << term_.RowUtf8(ScreenRow(kTotalsRow));
}

// Fault: the grid cells were display text "@Ez 9999,999.99" read back with
// CAR_TO_VAL; 12,345,678.90 did not fit the picture and the value was lost on
// the next read. It must survive typing, drawing, editing again and reading.
TEST_F(GridBrowserTest, TenMillionsSurviveEditDrawAndRead) {
  Result<GridExit> r = Run("12345678,90{Left}{Enter}{Enter}{Esc}", Frozen());
  ASSERT_TRUE(r.ok()) << r.status().ToString();
  EXPECT_EQ(grid_.Number(0, 1), "12345678.90"_dec);
  EXPECT_EQ(grid_.Number(kTotalsRow, 1), "12345678.90"_dec);
  EXPECT_EQ(grid_.Display(0, 1), " 12.345.678,90");
  EXPECT_NE(term_.RowUtf8(ScreenRow(0)).find("12.345.678,90"), std::string::npos);
  EXPECT_NE(term_.RowUtf8(ScreenRow(kTotalsRow)).find("12.345.678,90"), std::string::npos);

  // The largest amount of an N(12,2) field goes in whole as well.
  r = Run("999999999,99{Esc}", StartingAt(3));
  ASSERT_TRUE(r.ok()) << r.status().ToString();
  EXPECT_EQ(grid_.Number(3, 1), "999999999.99"_dec);
  EXPECT_EQ(grid_.Number(kTotalsRow, 1), "1012345678.89"_dec);
}

TEST_F(GridBrowserTest, EscAbandonsAndTheTotalsRowIsNotEdited) {
  ASSERT_TRUE(grid_.SetNumber(0, 1, "5.00"_dec).ok());
  grid_.RecomputeTotals();
  Result<GridExit> r = Run("99{Esc}{Ctrl PgDn}7{Enter}{Esc}", Frozen());
  ASSERT_TRUE(r.ok()) << r.status().ToString();
  EXPECT_EQ(grid_.Number(0, 1), "5.00"_dec);
  EXPECT_EQ(grid_.Number(kTotalsRow, 1), "5.00"_dec);
  EXPECT_EQ(r->row, kTotalsRow);
  // Neither the label column nor a read-only column takes a key.
  grid_.column(2).editable = false;
  r = Run("{Right}8{Enter}{Esc}", Frozen());
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(grid_.Number(0, 2), Decimal());
}

TEST_F(GridBrowserTest, NavigationAndExitKeys) {
  struct Case {
    const char* script;
    int row, col;
    Key key;
    bool screen_keys = true;
  } cases[] = {
      {"{Down}{Down}{Tab}", 2, 1, Key::Named(KeyType::kTab)},
      {"{Up}{Shift Tab}", 0, 1, Key::Named(KeyType::kShiftTab)},
      {"{Ctrl PgDn}{F2}", 12, 1, Key::F(2)},
      {"{PgDn}{PgDn}{PgDn}{F1}", 12, 1, Key::F(1)},
      {"{Ctrl PgDn}{PgUp}{PgUp}{Alt F2}", 0, 1, Key::AltF(2)},
      {"{Left}{Left}{F12}", 0, 1, Key::F(12)},  // the month column is frozen
      {"{Right}{Right}{Right}{Alt F7}", 0, 2, Key::AltF(7)},
      {"{End}{Alt F3}", 0, 2, Key::AltF(3)},
      {"{Ctrl End}{Ctrl Home}{F11}", 0, 1, Key::F(11)},
      {"{Down}{Click 8,30}{Alt F1}", 3, 1, Key::AltF(1)},
      {"{Click 8,40}{Esc}", 3, 2, Key::Esc()},
      // Profiles from 40 on do not leave with F2..F10.
      {"{F5}{Down}{Esc}", 1, 1, Key::Esc(), false},
  };
  for (const Case& c : cases) {
    grid_ = MonthlyGrid("Mes", {MoneyColumn("  Valor A"), MoneyColumn("  Valor B")});
    GridOptions o = Frozen();
    o.exit_keys = GridExitKeys(c.screen_keys);
    Result<GridExit> r = Run(c.script, o);
    ASSERT_TRUE(r.ok()) << c.script;
    EXPECT_EQ(r->key, c.key) << c.script;
    EXPECT_EQ(r->row, c.row) << c.script;
    EXPECT_EQ(r->col, c.col) << c.script;
    EXPECT_TRUE(term_.script_empty()) << c.script;
  }
}

TEST_F(GridBrowserTest, ProfileLimitsAndKeys) {
  GridOptions o = Frozen();
  o.end_limit = 1;
  o.right_limit = 1;
  int enters = 0;
  o.on_key = [&](GridBrowser&, const Key& k) {
    if (k == Key::Enter()) {
      ++enters;
      return GridKeyAction::kHandled;
    }
    if (k == Key::Alt('Q')) return GridKeyAction::kLeave;
    return GridKeyAction::kNotMine;
  };
  Result<GridExit> r = Run("{End}{Ctrl End}{Right}{Enter}{Alt Q}", o);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->col, 1);
  EXPECT_EQ(r->key, Key::Alt('Q'));
  EXPECT_EQ(enters, 1);
  EXPECT_EQ(grid_.Number(0, 1), Decimal());  // Enter went to the profile, not to an edit
}

TEST_F(GridBrowserTest, EnterHandsTheCellBack) {
  ASSERT_TRUE(grid_.SetNumber(4, 2, "77.70"_dec).ok());
  GridOptions o = Frozen();
  o.enter_returns_cell = true;
  Result<GridExit> r = Run("{Down}{Down}{Down}{Down}{Right}{Enter}", o);
  ASSERT_TRUE(r.ok());
  ASSERT_TRUE(r->chosen.has_value());
  EXPECT_EQ(std::get<Decimal>(*r->chosen), "77.70"_dec);
  EXPECT_EQ(r->key, Key::Enter());
}

TEST_F(GridBrowserTest, CheckRefusesOrKeepsTheCellOpen) {
  GridOptions o = Frozen();
  int asked = 0;
  o.check = [&](GridBrowser&, int, int col, const screen::EditValue& v) {
    ++asked;
    if (col == 2) return CellVerdict::kReject;
    return std::get<Decimal>(v) > "100.00"_dec ? CellVerdict::kKeepEditing : CellVerdict::kAccept;
  };
  // 500 keeps the cell open (Esc then abandons it) and 50 goes in; column B
  // refuses and the browser moves on anyway.
  Result<GridExit> r = Run("500{Enter}{Esc}50{Enter}9{Enter}{Esc}", o);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(grid_.Number(0, 1), "50.00"_dec);
  EXPECT_EQ(grid_.Number(0, 2), Decimal());
  EXPECT_EQ(asked, 3);
  EXPECT_EQ(r->row, 1);  // the refused edit still moved on by its Enter
}

TEST_F(GridBrowserTest, CopyBufferCopiesAndPastesTheNumber) {
  ClipText clip;
  GridOptions o = Frozen();
  o.clip = &clip;
  ASSERT_TRUE(grid_.SetNumber(0, 1, "12345678.90"_dec).ok());
  Result<GridExit> r = Run("{Alt M}{Down}{Alt C}{Esc}", o);
  ASSERT_TRUE(r.ok());
  ASSERT_TRUE(clip.is_number());
  EXPECT_EQ(grid_.Number(1, 1), "12345678.90"_dec);
  EXPECT_EQ(grid_.Number(kTotalsRow, 1), "24691357.80"_dec);
}

// F7 and Alt W typed while a cell was edited did nothing (the edit went on):
// a command key now ends the edit, taking what was typed, and then runs.
TEST_F(GridBrowserTest, CommandKeyTypedInACellTakesTheEditAndRuns) {
  GridOptions o = Frozen();
  o.exit_keys = GridExitKeys(true);
  testing::FakeCommands commands;
  o.commands = &commands;
  Result<GridExit> r = Run("12{Alt W}{Down}34{F7}", o);
  ASSERT_TRUE(r.ok()) << r.status().ToString();
  EXPECT_EQ(commands.saves, 1);
  EXPECT_EQ(grid_.Number(0, 1), "12.00"_dec);
  EXPECT_EQ(grid_.Number(1, 1), "34.00"_dec);
  EXPECT_EQ(grid_.Number(kTotalsRow, 1), "46.00"_dec);
  EXPECT_EQ(r->key, Key::F(7));
  EXPECT_EQ(r->row, 1);
  // Esc still abandons what was typed.
  r = Run("99{Esc}{Esc}", o);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(grid_.Number(0, 1), "12.00"_dec);
}

// A window's bound command (Alt W, the declaration's save) typed in a cell ran
// in the middle of the edit, before the typed value was taken, so the save
// missed it. It now runs once the edit is over, on the value written, once.
TEST_F(GridBrowserTest, BoundCommandTypedInACellRunsAfterTheEditIsTaken) {
  std::vector<Decimal> seen;
  (void)tk_.BindKey(Key::Alt('W'), [&] { seen.push_back(grid_.Number(0, 1)); });
  // The command takes the edit and leaves the cursor on the cell; what is
  // typed next is a new edit, abandoned.
  Result<GridExit> r = Run("12{Alt W}99{Esc}{Esc}", Frozen());
  ASSERT_TRUE(r.ok()) << r.status().ToString();
  EXPECT_EQ(seen, std::vector<Decimal>{"12.00"_dec});
  EXPECT_EQ(grid_.Number(0, 1), "12.00"_dec);
  EXPECT_EQ(r->row, 0);
  // Outside an edit the binding runs at once.
  seen.clear();
  r = Run("{Alt W}{Esc}", Frozen());
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(seen, std::vector<Decimal>{"12.00"_dec});
}

TEST_F(GridBrowserTest, AltKStartsTheCalculatorAndAltWSaves) {
  GridOptions o = Frozen();
  testing::FakeCommands commands;
  o.commands = &commands;
  ASSERT_TRUE(Run("{Alt K}{Alt W}{Esc}", o).ok());
  ASSERT_EQ(term_.launches().size(), 1u);
  EXPECT_EQ(term_.launches()[0].argv, std::vector<std::string>{"calc.exe"});
  EXPECT_EQ(commands.saves, 1);
}

TEST_F(GridBrowserTest, IdleWatchStopsAndRestartsTheClock) {
  GridOptions o = Frozen();
  o.idle_minutes = 4;
  std::vector<std::string> events;
  o.on_idle = [&] { events.push_back("idle"); };
  o.on_resume = [&] { events.push_back("resume"); };
  // Three minutes are not idle; four and a half are, once.
  ASSERT_TRUE(Run("{Wait 180000}{Down}{Wait 270000}{Wait 60000}{Down}{Esc}", o).ok());
  EXPECT_EQ(events, (std::vector<std::string>{"idle", "resume"}));
}

TEST_F(GridBrowserTest, ExitRequestEndsTheWait) {
  GridOptions o = Frozen();
  bool lsai = false;
  o.exit_requested = [&] { return lsai; };
  o.on_key = [&](GridBrowser&, const Key& k) {
    if (k == Key::Alt('X')) lsai = true;
    return GridKeyAction::kNotMine;
  };
  Result<GridExit> r = Run("{Down}{Alt X}", o);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->key, Key::Esc());
  EXPECT_EQ(r->row, 1);
}

TEST_F(GridBrowserTest, TheScriptRunningOutFailsInsteadOfHanging) {
  EXPECT_THROW((void)Run("{Down}", Frozen()), screen::ScriptExhausted);
}

TEST_F(GridBrowserTest, MosbrowFootingOfTotalsAndTheScreenPutBack) {
  // A grid without a totals row, its sums in the footing (the losses list kind).
  grid_ = GridModel({LabelColumn("Origem", 8), MoneyColumn("Prejuizo")}, 3);
  ASSERT_TRUE(grid_.Set(0, 0, std::string("Acoes   ")).ok());
  Scribble();
  const std::string before = Snapshot();
  GridOptions o;
  o.footing = ColumnTotalFooting("Total...");
  term_.Feed("{Right}1500{Enter}{Right}2,5{Down}{Esc}");
  std::string shown;
  o.on_key = [&](GridBrowser&, const Key& k) {
    if (k == Key::Esc()) shown = term_.RowUtf8(2 + 8 - 1);
    return GridKeyAction::kNotMine;
  };
  Result<GridExit> r = MOSBROW(tk_, grid_, 2, 10, 10, 40, 1, o, "Prejuizos");
  ASSERT_TRUE(r.ok()) << r.status().ToString();
  EXPECT_EQ(grid_.Number(0, 1), "1500.00"_dec);
  EXPECT_EQ(grid_.Number(1, 1), "2.50"_dec);
  EXPECT_NE(shown.find("Total...│      1.502,50│"), std::string::npos) << shown;
  EXPECT_EQ(Snapshot(), before);
}

TEST(ExitKeyTest, MovementAfterAnEdit) {
  using V = std::vector<Key>;
  const Key down = Key::Named(KeyType::kDown), up = Key::Named(KeyType::kUp);
  const Key right = Key::Named(KeyType::kRight), home = Key::Named(KeyType::kCtrlHome);
  struct Case {
    Key key;
    bool appending, last;
    V next;
  } cases[] = {
      {Key::Named(KeyType::kPgDn), false, false, V{down}},
      {Key::Named(KeyType::kPgDn), true, false, V{}},
      {Key::Named(KeyType::kPgUp), false, false, V{up}},
      {Key::Named(KeyType::kPgUp), true, false, V{}},
      {Key::Enter(), false, false, V{right}},
      {Key::Enter(), false, true, V{home, down}},
      {Key::Char('7'), false, false, V{right}},
      {Key::Char('7'), false, true, V{home, down}},
      {up, false, false, V{up}},
      {down, true, true, V{down}},
      {Key::Esc(), false, false, V{}},
      // A command that ended the edit runs next.
      {Key::F(2), false, false, V{Key::F(2)}},
      {Key::Alt('S'), true, true, V{Key::Alt('S')}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExitKey(c.key, c.appending, c.last), c.next) << c.key.Name();
  }
}

}  // namespace
}  // namespace dodu::entry
