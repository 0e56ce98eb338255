// The detail lists of the carnê-leão month table (profiles 17, 18 and 24) over
// a work copy of the income lines: whose lines each shows, the monthly values
// behind a line's value, the presets of a new line, the ledger dates and the
// checks of the CPF and type columns.
#include "entry/leao_profiles.h"

#include <gtest/gtest.h>

#include "entry/edita.h"
#include "entry/testutil.h"
#include "screen/virtual_terminal.h"

namespace dodu::entry::testing {
namespace {

using core::Decimal;

constexpr char kDependant[] = "98765432100";

class LeaoListsTest : public EntryTest {
 protected:
  LeaoListsTest() {
    LeaoListRules rules;
    rules.base_year = 2019;
    rules.check_type = [this](char letter, std::string_view payer, std::string_view) {
      checked.push_back(std::string(1, letter) + "/" + std::string(payer));
      TypeLetterAnswer a;
      a.accepted = letter != 'X';
      if (!a.accepted) a.message = {"recusada"};
      return a;
    };
    RegisterLeaoProfiles(registry, rules);
  }

  // A line of kind `kind` of the titular (dependant "") or of a dependant.
  store::RecNo Line(const std::string& kind, const std::string& name, int value,
                    const std::string& dependant = "", const std::string& date = "") {
    return Add(lines, [&](store::Record& r) {
      ASSERT_TRUE(r.PutText("CPF", kCpf).ok());
      ASSERT_TRUE(r.PutText("I1_1", kind).ok());
      ASSERT_TRUE(r.PutText("I1_2", name).ok());
      ASSERT_TRUE(r.PutText("I1_11", dependant.empty() ? "S" : "N").ok());
      ASSERT_TRUE(r.PutText("I1_8", dependant).ok());
      ASSERT_TRUE(r.PutNumber("I1_4", Decimal::FromInt(value)).ok());
      if (!date.empty()) {
        ASSERT_TRUE(r.PutDate("DT_LC", *core::Date::ParseDmy(date)).ok());
      }
    });
  }

  void Person(const std::string& kind, const std::string& dependant = "") {
    state.presets.income_kind = kind;
    state.presets.titular = dependant.empty() ? "S" : "N";
    state.presets.dependant_cpf = dependant;
  }

  Result<screen::Key> Edit(int profile, const std::string& keys, int option = 0) {
    term.Feed(keys);
    return EDITA(ec, registry, profile, option);
  }

  store::WorkArea& lines = WorkCopy(2);
  std::vector<std::string> checked;
};

TEST_F(LeaoListsTest, EachListShowsOnlyThePersonsLinesOfItsKind) {
  Line("F", "TITULAR F", 100);
  Line("E", "TITULAR E", 200);
  Line("F", "DEPENDENTE F", 300, kDependant);
  Line("F", "OUTRO DEPENDENTE", 400, "11122233344");
  Line("J", "EMPRESA", 500);
  struct Case {
    std::string kind, dependant, shown;
  } cases[] = {
      {"F", "", "TITULAR F"},
      {"E", "", "TITULAR E"},
      {"F", kDependant, "DEPENDENTE F"},
  };
  for (const Case& c : cases) {
    Person(c.kind, c.dependant);
    // The list as it shows, before a key is typed.
    EXPECT_THROW((void)Edit(kLeaoMonthlyProfile, ""), screen::ScriptExhausted);
    const std::string screen = term.DumpUtf8();
    EXPECT_NE(screen.find(c.shown), std::string::npos) << c.kind << " " << c.dependant;
    for (const char* other : {"TITULAR F", "TITULAR E", "DEPENDENTE F", "OUTRO", "EMPRESA"}) {
      if (c.shown != other) {
        EXPECT_EQ(screen.find(other), std::string::npos) << other;
      }
    }
  }
}

TEST_F(LeaoListsTest, ValueIsTheSumOfTheMonthsTypedInTheMonthlyWindow) {
  Line("F", "PACIENTE", 0);
  Person("F");
  // The cursor starts on the value column; Enter opens the twelve months.
  ASSERT_TRUE(Edit(kLeaoMonthlyProfile, "{Enter}1000{Enter}2500{Enter}{Esc}{Esc}").ok());
  EXPECT_EQ(Number(lines, 1, "I1_401"), "1000");
  EXPECT_EQ(Number(lines, 1, "I1_402"), "2500");
  EXPECT_EQ(Number(lines, 1, "I1_4"), "3500");
}

TEST_F(LeaoListsTest, NewLineOfADependantIsPresetFromTheMonthlyWindow) {
  Person("E", kDependant);
  // Nothing typed in the window: no line.
  ASSERT_TRUE(Edit(kLeaoMonthlyProfile, "{Enter}{Esc}{Esc}").ok());
  EXPECT_TRUE(Live(lines, "I1_1").empty());
  ASSERT_TRUE(Edit(kLeaoMonthlyProfile, "{Enter}{Down}{Down}700{Enter}{Esc}{Esc}").ok());
  ASSERT_EQ(Live(lines, "I1_1"), std::vector<std::string>{"E"});
  EXPECT_EQ(Text(lines, 1, "I1_11"), "N");
  EXPECT_EQ(Text(lines, 1, "I1_8"), kDependant);
  EXPECT_EQ(Text(lines, 1, "CPF"), kCpf);
  EXPECT_EQ(Number(lines, 1, "I1_403"), "700");
  EXPECT_EQ(Number(lines, 1, "I1_4"), "700");
}

TEST_F(LeaoListsTest, CpfAndTypeColumnsOfTheMonthlyList) {
  Line("F", "PACIENTE", 0);
  Person("F");
  // An invalid CPF keeps the cell open (the store's box tells why); an empty
  // one is taken. Then the type letter: X refused, t taken as T.
  ASSERT_TRUE(
      Edit(kLeaoMonthlyProfile,
           "{Right}12345678900{Enter}{Home}{Ctrl Y}{Enter}{Right}X{Enter}{Home}{Ctrl Y}t{Esc}")
          .ok());
  EXPECT_FALSE(StoreBoxes().empty());
  EXPECT_EQ(Text(lines, 1, "I1_3"), "");
  EXPECT_EQ(Text(lines, 1, "I1_41"), "T");
  EXPECT_EQ(checked, (std::vector<std::string>{"X/", "T/"}));
  EXPECT_EQ(ScreenBoxes(), std::vector<std::string>{"recusada"});
}

TEST_F(LeaoListsTest, LedgerDatesOfYear1900FallIntoTheBaseYear) {
  Person("L");
  // A new cash-book line: the date typed with "00" as its year.
  ASSERT_TRUE(Edit(kLeaoLedgerProfile, "100500{Enter}ALUGUEL SALA{Enter}350{Enter}{Esc}", 5).ok());
  ASSERT_EQ(Live(lines, "I1_1"), std::vector<std::string>{"L"});
  EXPECT_EQ(Text(lines, 1, "TIPOCR"), "D");
  EXPECT_EQ(Read(lines, store::RecNo{1}).GetDate("DT_LC")->ToDmy(), "10/05/2019");
  EXPECT_EQ(Number(lines, 1, "I1_4"), "350");
}

TEST_F(LeaoListsTest, LedgerOpensOnTheFirstLineOfTheMonthAndKeepsAWrongCpf) {
  Line("L", "JANEIRO", 10, "", "05/01/2019");
  Line("L", "MARCO A", 20, "", "03/03/2019");
  Line("L", "MARCO B", 30, "", "20/03/2019");
  Person("L");
  // Opened from March, the cursor is on "MARCO A": its CPF column takes a
  // wrong number after the message.
  ASSERT_TRUE(Edit(kLeaoLedgerProfile, "{End}12345678900{Enter}{Esc}", 3).ok());
  EXPECT_EQ(Text(lines, 2, "I1_3"), "12345678900");
  EXPECT_EQ(Text(lines, 1, "I1_3"), "");
  EXPECT_FALSE(StoreBoxes().empty());
}

TEST_F(LeaoListsTest, PaidListStartsWithItsFixedLineOnce) {
  struct Case {
    std::string kind;
    std::string_view name;
  } cases[] = {{"P", kSocialSecurityLineName}, {"I", kTaxPaidLineName}};
  for (const Case& c : cases) {
    Person(c.kind, kDependant);
    ASSERT_TRUE(Edit(kLeaoPaidProfile, "{Esc}").ok());
    ASSERT_TRUE(Edit(kLeaoPaidProfile, "{Esc}").ok());  // a second opening adds nothing
  }
  EXPECT_EQ(Live(lines, "I1_2"), (std::vector<std::string>{"INSS - Grps", "Receita Federal"}));
  EXPECT_EQ(Text(lines, 1, "I1_8"), kDependant);
  // Enter on the name opens the months too.
  Person("P", kDependant);
  ASSERT_TRUE(Edit(kLeaoPaidProfile, "{Left}{Enter}80{Enter}{Esc}{Esc}").ok());
  EXPECT_EQ(Number(lines, 1, "I1_4"), "80");
}

}  // namespace
}  // namespace dodu::entry::testing
