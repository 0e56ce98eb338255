// Profiles 1, 2 and 20 over real work copies: the lists as drawn, the rules
// of their columns typed into the cells, the 65+ exemption, the form of a
// whole line and deleting a line.
#include <gtest/gtest.h>

#include "entry/income_testutil.h"
#include "entry/internal/income_forms.h"

namespace dodu::entry::testing {
namespace {

using screen::Key;

// Adds `Browse` to the income fixture. `profile` is a field because `ColumnOf(profile, ...)` in
// the tests reads the columns of whichever profile was built last, and each `Browse` call
// overwrites it.
class IncomeProfileTest : public IncomeTest {
 protected:
  // A browser on profile `number` with option `option`, drawn.
  std::unique_ptr<RecordBrowser> Browse(int number, int option = 0) {
    // A failed build is only recorded with `EXPECT`, so the test goes on and reports its later
    // checks too.
    Result<Profile> p = registry.Build(ec, number, option);
    EXPECT_TRUE(p.ok()) << p.status().ToString();
    profile = std::move(*p);
    // The browser reads the income work copy filled by `Line` and draws inside the profile's own
    // rectangle.
    auto b = std::make_unique<RecordBrowser>(ec, profile, income, profile.rect);
    // Every test here calls `Init` before any `Draw` or `Handle`.
    Status st = b->Init();
    EXPECT_TRUE(st.ok()) << st.ToString();
    return b;
  }
  // Holds the profile of the last `Browse` call only.
  Profile profile;
};

// Four lines (two of kind J, one D with holder N, one A) share one work copy. Each of profiles 1,
// 2 and 20 is drawn over them and compared with its golden file.
TEST_F(IncomeProfileTest, GoldenListsOfTheThreeProfiles) {
  Line("J", "S", {{"I1_2", "EMPRESA ALFA LTDA"}, {"I1_3", "11.222.333/0001-81"},
                  {"I1_4", "52000.00"}, {"I1_6", "5720.00"}, {"I1_5", "3120.55"},
                  {"I1_7", "4333.33"}});
  Line("J", "S", {{"I1_2", "BANCO BETA SA"}, {"I1_37", "812.40"}, {"I1_38", "1500.00"}});
  Line("D", "N", {{"I1_8", "52998224725"}, {"I1_2", "LOJA GAMA"}, {"I1_4", "14000.00"}});
  Line("A", "S", {{"I1_2", "INSS"}, {"I1_4", "36000.00"}, {"I1_21", "12.0"},
                  {"I1_36", "05"}, {"TIPOCR", "N"}});
  struct Case {
    const char* golden;
    int profile, option;
  } cases[] = {{"income_profile1", 1, 0}, {"income_profile2", 2, 0}, {"income_profile20", 20, 0}};
  for (const Case& c : cases) {
    auto b = Browse(c.profile, c.option);
    // Blanking the screen (spaces, attribute 0x07) before each draw keeps the previous profile's
    // drawing out of this profile's dump.
    tk.Fill(0, 0, 24, 79, ' ', 0x07);
    b->Draw();
    ExpectIncomeGolden(c.golden, term.DumpUtf8());
  }
}

// Four Right keys pan profile 1 far enough to freeze one column, and two Left keys already release
// it. Profile 2 freezes two columns after the same four keys.
TEST_F(IncomeProfileTest, NameColumnFreezesOnlyRightOfTheThirdColumn) {
  Line("J", "S", {{"I1_2", "EMPRESA ALFA LTDA"}, {"I1_4", "52000.00"}});
  auto b = Browse(1);
  // Nothing is frozen before the list is panned.
  EXPECT_EQ(b->frozen_now(), 0);
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(b->Handle(Key(screen::KeyType::kRight)).ok());
  EXPECT_EQ(b->frozen_now(), 1);
  tk.Fill(0, 0, 24, 79, ' ', 0x07);
  b->Draw();
  ExpectIncomeGolden("income_profile1_panned", term.DumpUtf8());
  // Freezing ends after two Left keys, before the view is back at its first column.
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(b->Handle(Key(screen::KeyType::kLeft)).ok());
  EXPECT_EQ(b->frozen_now(), 0);

  // The dependants' list keeps the CPF and the name.
  Line("D", "N", {{"I1_8", "52998224725"}, {"I1_2", "LOJA GAMA"}});
  auto d = Browse(2);
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(d->Handle(Key(screen::KeyType::kRight)).ok());
  EXPECT_EQ(d->frozen_now(), 2);
}

// For profile 1 the footings and the columns come out in equal numbers, built with the same
// `false` flag. With `true`, profile 2's footings run from "Coluna 00" to "Coluna 31", and its
// last column edits DT_LC.
TEST_F(IncomeProfileTest, FootingsNameTheColumns) {
  const std::vector<std::string> one = IncomeFootings(1, false);
  ASSERT_EQ(one.size(), IncomeColumns(1, 0, false).size());
  EXPECT_EQ(one.front(), "Coluna 01");
  EXPECT_EQ(one.back(), "Coluna 30");
  const std::vector<std::string> two = IncomeFootings(2, true);
  EXPECT_EQ(two.front(), "Coluna 00");
  EXPECT_EQ(two.back(), "Coluna 31");
  EXPECT_EQ(IncomeColumns(2, 0, true).back().field, "DT_LC");
}

// One row of the `ColumnRules` table. Its line is added, one cell is edited, and one field of the
// stored line is checked.
struct RuleCase {
  const char* name;
  int profile, option;
  Fields line;        // the line before the edit
  const char* field;  // the column typed on
  const char* keys;   // after Enter opened the edit
  const char* box;    // the box shown ("" none)
  const char* check;  // a field of the line afterwards
  const char* value;  // its value
};

// Each case adds its line, edits it, checks the result, and marks the line deleted before the next
// case.
TEST_F(IncomeProfileTest, ColumnRules) {
  const RuleCase cases[] = {
      {"receipt month left empty", 20, 0, {{"I1_2", "INSS"}}, "I1_36", "{Enter}{Enter}",
       "Deve ser informado o mês do recebimento!", "I1_36", "01"},
      {"receipt month out of range", 20, 0, {{"I1_2", "INSS"}}, "I1_36", "13{Enter}{Enter}",
       "O mes deve ser de 01 ate 12", "I1_36", "01"},
      {"receipt month of one digit", 20, 0, {{"I1_2", "INSS"}}, "I1_36", "7 {Enter}", "",
       "I1_36", "07"},
      {"tax of a cumulative line is never typed", 20, 0,
       {{"I1_2", "INSS"}, {"I1_20", "10.00"}}, "I1_20", "{Enter}",
       "O imposto calculado não pode ser modificado!", "I1_20", "10"},
      {"taxation choice upper-cased", 20, 0, {{"I1_2", "INSS"}}, "TIPOCR", "s", "",
       "TIPOCR", "S"},
      {"payer number punctuated", 1, 0, {{"I1_2", "ALFA"}}, "I1_3", "11222333000181{Enter}", "",
       "I1_3", "11.222.333/0001-81"},
      {"taxable income refused on a serious-illness line", 1, 0,
       {{"I1_2", "ALFA"}, {"I1_18", "900.00"}}, "I1_4", "{Enter}",
       "ATENÇÃO! Já existe nessa linha valor na aposentadoria por moléstia grave", "I1_4", "0"},
      {"serious illness refused on a taxable line", 1, 0,
       {{"I1_2", "ALFA"}, {"I1_4", "900.00"}}, "I1_18", "{Enter}",
       "ATENÇÃO! Já existe um lançamento nessa linha no rendimento tributavével.", "I1_18", "0"},
      {"dependant's CPF must be in the list", 2, 0, {{"I1_2", "GAMA"}}, "I1_8",
       "52998224725{Enter}{Esc}{Esc}", "CPF digitado não consta na relação dos dependentes",
       "I1_8", ""},
      {"alimony recipient's CPF must be in the list", 20, 0, {{"I1_2", "INSS"}}, "I1_22",
       "52998224725{Enter}{Esc}{Esc}", "CPF digitado não consta na relação dos alimentandos",
       "I1_22", ""},
  };
  for (const RuleCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Profile 1 gets kind J, profile 2 gets D, and any other profile (20 here) gets A.
    const char* kind = c.profile == 1 ? "J" : c.profile == 2 ? "D" : "A";
    // Dependants' lines (profile 2, or option 1) get holder N; all others get S.
    const store::RecNo n = Line(kind, c.option == 1 || c.profile == 2 ? "N" : "S", c.line);
    auto b = Browse(c.profile, c.option);
    // The cursor goes on the browser's last row; earlier cases' lines were marked deleted at the
    // end of their iteration.
    b->SetCursor(static_cast<int>(b->rows().size()) - 1, ColumnOf(profile, c.field));
    // Box count before the edit, so `shown[boxes]` below is the first box this case added.
    const size_t boxes = term.boxes().size();
    // Keys left over from an earlier case would otherwise be read by this edit.
    term.DropPendingKeys();
    term.Feed(c.keys);
    // `ScriptExhausted` means the edit read past the fed keys. Catching it fails only this case
    // and moves on to the next.
    try {
      ASSERT_TRUE(b->Handle(Key::Enter()).ok());
    } catch (const screen::ScriptExhausted&) {
      ADD_FAILURE() << "the edit waited for more keys";
      continue;
    }
    // Every fed key must have been consumed by the edit.
    EXPECT_TRUE(term.script_empty()) << term.keys_left() << " keys left";
    const std::vector<std::string> shown = ScreenBoxes();
    // The first new box is compared by prefix only, as long as the expected text.
    if (c.box[0] != '\0') {
      ASSERT_GT(shown.size(), boxes);
      EXPECT_EQ(shown[boxes].substr(0, std::string(c.box).size()), c.box);
    } else {
      // Here no box may appear; on failure the last one shown is printed.
      EXPECT_EQ(shown.size(), boxes) << shown.back();
    }
    // The field's type picks the comparison. I1_36 is compared as text, so "7 " typed becomes
    // "07", while I1_20 is compared as the number "10".
    const store::FieldSpec& spec = Read(income, n).layout().Find(c.check)->spec;
    EXPECT_EQ(spec.type == store::FieldType::kNumeric ? Number(income, n.value, c.check)
                                                      : Text(income, n.value, c.check),
              c.value);
    // The line is locked, deleted and unlocked, so later cases' browsers no longer list it.
    ENTRY_ASSERT_OK(income.table().LockRecord(n));
    ENTRY_ASSERT_OK(income.table().SetDeleted(n, true));
    income.table().UnlockRecord(n);
  }
}

// With the CPF registered by `Person` among the dependants, the same CPF that `ColumnRules`
// refuses is taken without a box.
TEST_F(IncomeProfileTest, ListedDependantIsAccepted) {
  Person("FILHO", 3, "52998224725", "01/02/2005");
  const store::RecNo n = Line("D", "N", {{"I1_2", "GAMA"}});
  auto b = Browse(2);
  // Row 0, column 0: the test types a CPF here and checks I1_8.
  b->SetCursor(0, 0);
  term.Feed("52998224725{Enter}");
  ASSERT_TRUE(b->Handle(Key::Enter()).ok());
  EXPECT_EQ(Text(income, n.value, "I1_8"), "52998224725");
  EXPECT_TRUE(ScreenBoxes().empty());
}

// Birth in 1949 makes the taxpayer 65 or over. 30000 typed into I1_17, with S answered, is capped
// at 24751.74, and the excess 5248.26 joins I1_4's 1000.00 to make 6248.26.
TEST_F(IncomeProfileTest, PensionAt65AboveTheLimitMovesTheExcessToTheTaxable) {
  vars.Set("NASCIMENTO", *core::Date::FromYmd(1949, 3, 1));
  vars.Set("CODAT", std::string("61"));
  const store::RecNo n = Line("J", "S", {{"I1_2", "INSS"}, {"I1_4", "1000.00"}});
  auto b = Browse(1);
  b->SetCursor(0, ColumnOf(profile, "I1_17"));
  term.Feed("30000{Enter}S");
  ASSERT_TRUE(b->Handle(Key::Enter()).ok());
  EXPECT_EQ(Number(income, n.value, "I1_17"), "24751.74");
  EXPECT_EQ(Number(income, n.value, "I1_4"), "6248.26");
  ASSERT_EQ(ScreenBoxes().size(), 1u);
  EXPECT_NE(ScreenBoxes()[0].find("O limite para esse ano é de R$"), std::string::npos);
  // The totals were recomputed after the write: the exemption feeds I3_06.
  EXPECT_EQ(vars.Number("I3_06"), Dec("24751.74"));
}

// The fixture's default birth year of 1970 keeps the taxpayer under 65.
TEST_F(IncomeProfileTest, PensionAt65RefusedUnder65) {
  const store::RecNo n = Line("J", "S", {{"I1_2", "INSS"}});
  auto b = Browse(1);
  b->SetCursor(0, ColumnOf(profile, "I1_17"));
  term.Feed("1000{Enter}{Enter}");
  ASSERT_TRUE(b->Handle(Key::Enter()).ok());
  // The refused value is not written; I1_17 stays 0.
  EXPECT_EQ(Number(income, n.value, "I1_17"), "0");
  ASSERT_EQ(ScreenBoxes().size(), 1u);
  EXPECT_EQ(ScreenBoxes()[0], "O contribuinte tem menos de 65 anos / e não pode usar desse benefício!");
}

// The line carries 10 months (I1_21) and taxation N, so typing the income recomputes its tax.
TEST_F(IncomeProfileTest, CumulativeIncomeTaxRecomputedAfterEachValue) {
  const store::RecNo n = Line("A", "S", {{"I1_2", "INSS"}, {"I1_21", "10.0"}, {"I1_36", "05"},
                                         {"TIPOCR", "N"}});
  auto b = Browse(20);
  b->SetCursor(0, ColumnOf(profile, "I1_4"));
  term.Feed("40000{Enter}");
  ASSERT_TRUE(b->Handle(Key::Enter()).ok());
  // Monthly base 4,000.00: 4,000 x 22.5 % - 636.126 = 263.874, ten months.
  EXPECT_EQ(Number(income, n.value, "I1_20"), "2638.74");
  // I1_25 takes the typed income as well.
  EXPECT_EQ(Number(income, n.value, "I1_25"), "40000");
  // The recomputation run by the recalculate command writes the line's tax into the total I13_25.
  EXPECT_EQ(vars.Number("I13_25"), Dec("2638.74"));
}

TEST_F(IncomeProfileTest, WholeLineFormKeepsWhatEarlierRoundsConfirmed) {
  const store::RecNo n = Line("J", "S", {{"I1_2", "EMPRESA ALFA"}});
  auto b = Browse(1);
  b->SetCursor(0, ColumnOf(profile, "I1_5"));
  // The cursor starts on the field of the column ("IR retido fonte"); PgDn
  // ends a round, Esc puts back only the round being typed and ends the form.
  term.Feed("850{PgDn}7000{Esc}");
  ASSERT_TRUE(b->Handle(Key(screen::KeyType::kAlt, '+')).ok());
  EXPECT_TRUE(term.script_empty()) << term.keys_left() << " keys left";
  // The 850 entered before PgDn is kept; the 7000 of the round that Esc ended is dropped, leaving
  // I1_4 at 0.
  EXPECT_EQ(Number(income, n.value, "I1_5"), "850");
  EXPECT_EQ(Number(income, n.value, "I1_4"), "0");
  // The retained 850 reaches the total I13_27 through the recomputation.
  EXPECT_EQ(vars.Number("I13_27"), Dec("850.00"));
}

// Fault: Esc, the way out of the form, put back every value of the round being
// typed, so income and social security confirmed with Enter were lost.
TEST_F(IncomeProfileTest, WholeLineFormKeepsTheFieldsLeftWhenEscEndsIt) {
  // After I1_4 is confirmed with Enter, the next field typed is I1_6. Both confirmed values
  // survive the Esc that ends the form.
  const store::RecNo n = Line("J", "S", {{"I1_2", "EMPRESA ALFA"}});
  auto b = Browse(1);
  b->SetCursor(0, ColumnOf(profile, "I1_4"));
  term.Feed("60000{Enter}5000{Enter}{Esc}");
  ASSERT_TRUE(b->Handle(Key(screen::KeyType::kAlt, '+')).ok());
  EXPECT_TRUE(term.script_empty()) << term.keys_left() << " keys left";
  EXPECT_EQ(Number(income, n.value, "I1_4"), "60000");
  EXPECT_EQ(Number(income, n.value, "I1_6"), "5000");
}

// The keys are: Enter on the empty month, which sets it to "01"; Enter to close the box; "N" for
// the taxation, which opens the months; then "10," and Enter; then Esc.
TEST_F(IncomeProfileTest, CumulativeLineFormAsksForTheMonthsOnlyWhenTaxedExclusively) {
  const store::RecNo n = Line("A", "S", {{"I1_2", "INSS"}, {"I1_4", "40000.00"}});
  auto b = Browse(20);
  b->SetCursor(0, ColumnOf(profile, "I1_36"));
  // The empty month becomes "01" with its message; "N" opens the months.
  term.Feed("{Enter}{Enter}N10,{Enter}{Esc}");
  ASSERT_TRUE(b->Handle(Key(screen::KeyType::kAlt, '+')).ok());
  EXPECT_TRUE(term.script_empty()) << term.keys_left() << " keys left";
  EXPECT_EQ(ScreenBoxes(), std::vector<std::string>{"Deve ser informado o mês do recebimento!"});
  EXPECT_EQ(Text(income, n.value, "I1_36"), "01");
  EXPECT_EQ(Text(income, n.value, "TIPOCR"), "N");
  EXPECT_EQ(Number(income, n.value, "I1_21"), "10");
  // With 40000.00 over 10 months, the tax matches `CumulativeIncomeTaxRecomputedAfterEachValue`.
  EXPECT_EQ(Number(income, n.value, "I1_20"), "2638.74");
}

// The fed Enter closes the refusal box; the form never opens.
TEST_F(IncomeProfileTest, WholeLineFormRefusedWithoutPayerName) {
  Line("J", "S", {{"I1_4", "100.00"}});
  auto b = Browse(1);
  term.Feed("{Enter}");
  ASSERT_TRUE(b->Handle(Key(screen::KeyType::kAlt, '+')).ok());
  EXPECT_EQ(ScreenBoxes(),
            std::vector<std::string>{"Preencha o nome da fonte pagadora antes de usar esse recurso!"});
}

// Deleting a line asks for confirmation with its count of entries. "S" confirms, the browser's
// rows empty, and the totals go back to zero.
TEST_F(IncomeProfileTest, DeletingALineCountsItsAmountsAndRecomputes) {
  Line("J", "S", {{"I1_2", "ALFA"}, {"I1_4", "1000.00"}, {"I1_5", "100.00"}});
  ENTRY_ASSERT_OK(RecomputeIncome(vars, income));
  // Precondition: the recomputation already counted the line into I13_01.
  ASSERT_EQ(vars.Number("I13_01"), Dec("1000.00"));
  auto b = Browse(1);
  term.Feed("S");
  ASSERT_TRUE(b->Handle(Key(screen::KeyType::kDel)).ok());
  ASSERT_EQ(ScreenBoxes().size(), 1u);
  // The box reports 2 entries for this line (I1_4 and I1_5 are set). The "S" fed earlier answers
  // it.
  EXPECT_EQ(ScreenBoxes()[0], "Essa linha contem  2 lançamentos / Confirma a Exclusão dessa linha?");
  EXPECT_TRUE(b->rows().empty());
  EXPECT_EQ(vars.Number("I13_01"), core::Decimal());
  EXPECT_EQ(vars.Number("I13_27"), core::Decimal());
}

}  // namespace
}  // namespace dodu::entry::testing
