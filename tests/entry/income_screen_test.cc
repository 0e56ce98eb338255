// Screen 1 (the four income lists and their totals block) and screen 3 (the
// exempt form with its capital-gains window, the exclusive display).
#include "entry/income_screen.h"

#include <gtest/gtest.h>

#include "entry/income_testutil.h"

namespace dodu::entry::testing {
namespace {

using screen::Key;

class IncomeScreenTest : public IncomeTest {
 protected:
  std::string Row(int r) { return core::Cp850ToUtf8(tk.RowText(r)); }
};

TEST_F(IncomeScreenTest, WithoutDependantsTheirListsAreSkipped) {
  term.Feed("{Tab}{Tab}");
  Result<Key> k = RENDPJ(ec, registry, env);
  ASSERT_TRUE(k.ok()) << k.status().ToString();
  EXPECT_EQ(k->type, screen::KeyType::kTab);
  EXPECT_NE(Row(1).find("(RRA) RENDIMENTOS TRIBUTÁVEIS DE PESSOA JURÍDICA"), std::string::npos);
  EXPECT_EQ(state.OPC, kCumulativeProfile);
}

TEST_F(IncomeScreenTest, WithDependantsTabGoesThroughTheFourListsAndBack) {
  Person("FILHO", 3, "52998224725", "01/02/2005");
  term.Feed("{Tab}{Tab}{Tab}{Tab}");
  ASSERT_EQ(RENDPJ(ec, registry, env)->type, screen::KeyType::kTab);
  EXPECT_NE(Row(1).find("P/DEPENDENTES"), std::string::npos);
  term.Feed("{Shift Tab}{Esc}");
  ASSERT_EQ(*RENDPJ(ec, registry, env, 14), Key::Esc());
  EXPECT_NE(Row(1).find("TODOS OS RENDIMENTOS RECEBIDOS E IMPOSTOS PAGOS PELOS DEPENDENTES"),
            std::string::npos);
}

TEST_F(IncomeScreenTest, TotalsBlockUnderTheList) {
  Person("FILHO", 3, "52998224725", "01/02/2005");
  Line("J", "S", {{"I1_2", "EMPRESA ALFA LTDA"}, {"I1_4", "52000.00"}, {"I1_5", "3120.55"},
                  {"I1_6", "5720.00"}, {"I1_7", "4333.33"}, {"I1_15", "1000.00"}});
  Line("D", "N", {{"I1_8", "52998224725"}, {"I1_2", "LOJA GAMA"}, {"I1_4", "14000.00"}});
  vars.Set("CARNEINSS", Dec("100.00"));
  term.Feed("{Esc}");
  ASSERT_TRUE(RENDPJ(ec, registry, env).ok());
  ExpectIncomeGolden("income_screen1", term.DumpUtf8());
}

TEST_F(IncomeScreenTest, ExemptFormTypesOnlyItsOwnLinesAndTheGainsWindow) {
  vars.Set("I3_01", Dec("100.00"));  // from screen 1
  vars.Set("I3_04UNICC", Dec("2000.00"));  // computed by the capital gains
  // Line 03, then line 05..08: leaving it opens the window, where "Bens de
  // pequeno valor" is typed; PgDn closes the window and ends the form.
  term.Feed("500,{Enter}{Enter}300,{PgDn}{PgDn}");
  Result<Key> k = ExemptScreen(ec, env);
  ASSERT_TRUE(k.ok()) << k.status().ToString();
  EXPECT_TRUE(term.script_empty()) << term.keys_left();
  EXPECT_EQ(vars.Number("I3_02"), Dec("500.00"));
  EXPECT_EQ(vars.Number("I3_04GCPV"), Dec("300.00"));
  EXPECT_EQ(vars.Number("I3_04"), Dec("2300.00"));
  EXPECT_EQ(vars.Number("I13_44"), Dec("2900.00"));
  EXPECT_EQ(vars.Number("I3_01"), Dec("100.00"));
  ExpectIncomeGolden("income_screen3_exempt", term.DumpUtf8());
}

// Faults: Esc, the usual way back to the menu, put back every value typed on
// the screen and in the gains window (confirmed with Enter or not), so they
// were lost; and the gains window, redrawn after each value, showed the typed
// column blank but for the field being edited.
TEST_F(IncomeScreenTest, EscKeepsTheValuesTypedOnTheExemptScreenAndItsGainsWindow) {
  std::vector<std::string> window;
  tk.BindKey(Key::F(9), [&] { window = {Row(10), Row(11), Row(15)}; });
  // Line 03; in the window lines 05 and 06, then 07 half typed when Esc
  // closes it; Esc on line 09 leaves the screen.
  term.Feed("500,{Enter}{Enter}300,{Enter}200,{Enter}{F9}7{Esc}{Esc}");
  Result<Key> k = ExemptScreen(ec, env);
  ASSERT_TRUE(k.ok()) << k.status().ToString();
  EXPECT_EQ(*k, Key::Esc());
  EXPECT_TRUE(term.script_empty()) << term.keys_left();
  EXPECT_EQ(vars.Number("I3_02"), Dec("500.00"));
  EXPECT_EQ(vars.Number("I3_04GCPV"), Dec("300.00"));
  EXPECT_EQ(vars.Number("I3_04UNIC"), Dec("200.00"));
  EXPECT_EQ(vars.Number("I3_04REDU"), Dec("0"));  // the field being typed is dropped
  EXPECT_EQ(vars.Number("I3_04"), Dec("500.00"));
  EXPECT_EQ(vars.Number("I13_44"), Dec("1000.00"));
  // Lines 05 and 06 and the total, as the window showed them on line 07.
  ASSERT_EQ(window.size(), 3u);
  EXPECT_NE(window[0].find("05.Bens de pequeno valor      "), std::string::npos) << window[0];
  EXPECT_NE(window[0].find(" 300,00"), std::string::npos) << window[0];
  EXPECT_NE(window[1].find(" 200,00"), std::string::npos) << window[1];
  EXPECT_NE(window[2].find(" 500,00"), std::string::npos) << window[2];
}

TEST_F(IncomeScreenTest, ExclusiveDisplayIgnoresTypingAndEndsWithTab) {
  vars.Set("I4_01", Dec("4333.33"));
  vars.Set("I4_04", Dec("150.00"));
  term.Feed("9{Enter}{Down}{Tab}");
  Result<Key> k = ExclusiveScreen(ec, env);
  ASSERT_TRUE(k.ok());
  EXPECT_EQ(k->type, screen::KeyType::kTab);
  EXPECT_EQ(vars.Number("I13_45"), Dec("4483.33"));
  EXPECT_NE(Row(1).find("4.333,33"), std::string::npos);
  EXPECT_NE(Row(13).find("4.483,33"), std::string::npos);
}

}  // namespace
}  // namespace dodu::entry::testing
