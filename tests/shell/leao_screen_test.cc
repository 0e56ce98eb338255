// Screen 2 (the carnê-leão month table) on the virtual terminal over a real
// declaration: typing months in the typed fill modes, the inverse calculation,
// the deduction question, a month built from income and cash-book lines, the
// fill-mode and carried-value keys, the dependant switch and a golden dump.
#include "shell/internal/leao_screen.h"

#include <gtest/gtest.h>

#include "golden_bytes.h"
#include "shell/declaration_menu_testutil.h"
#include "declaration/carne_leao_pass.h"
#include "store/opener.h"

namespace dodu::shell::testing {
namespace {

using core::Decimal;
using screen::Key;

constexpr char kDependantCpf[] = "98765432100";

class LeaoScreenTest : public DeclarationMenuTest {
 protected:
  LeaoScreenTest() : entry_{tk_, station_.ctx, station_.areas, entry_state_} {
    entry_state_.cpf = kCpf;
    entry_state_.declaration_open = true;
    RegisterCarneLeaoProfiles(profiles_);
  }
  void SetUp() override {
    // The SELIC register covers every month a correction of 2019 needs.
    auto t = store::Table::Create(*env_, root_ + "/inst/UFIRM.DBF", store::FindTable(51)->layout,
                                  store::Sharing::kShared);
    ASSERT_TRUE(t.ok()) << t.status().ToString();
    for (int ym = 201901; ym <= 202003; ym = ym % 100 == 12 ? ym + 89 : ym + 1) {
      store::Record r = (*t)->BlankRecord();
      DM_ASSERT_OK(r.PutText("ANOMES", std::to_string(ym)));
      DM_ASSERT_OK(r.PutNumber("TJM", *Decimal::Parse("0.5")));
      auto n = (*t)->Append(r);
      ASSERT_TRUE(n.ok());
      (*t)->UnlockRecord(*n);
    }
  }

  Key Screen(int code, const std::string& keys) {
    vt_.Feed(keys);
    state_.pos = {kScreenCarneLeao, code};
    ScreenContext c{station_, *session_, state_, control_};
    return RunCarneLeaoScreen(c, profiles_, entry_);
  }

  // Field of the person's row of table 12 in the work copy.
  std::string Carne(const std::string& field, const std::string& cpfdepen = "") {
    auto t = declaration::ReadCarneTable(*session_->WorkCopy(12));
    if (!t.ok()) return "<" + t.status().ToString() + ">";
    for (size_t i = 0; i < t->rows.size(); ++i) {
      if (t->rows[i].cpfdepen != cpfdepen) continue;
      auto r = session_->WorkCopy(12)->table().Read(t->recnos[i]);
      return r.ok() ? r->GetNumber(field)->ToString() : "<bad>";
    }
    return "<none>";
  }
  size_t CarneRows() { return declaration::ReadCarneTable(*session_->WorkCopy(12))->rows.size(); }
  std::string Var(const std::string& name) { return session_->vars().Number(name).ToString(); }

  void Mode(int cal_auto) { AddTaxpayer({}, {{"CAL_AUTO", std::to_string(cal_auto)}}); }
  void Dependants(int n) {
    for (int i = 0; i < n; ++i) {
      Put(3, kCpf, {{"NOMEDEPEN", "FILHO " + std::to_string(i + 1)}, {"CODIDEPEN", "21"},
                    {"CPFDEPEN", i == 0 ? kDependantCpf : "11122233396"}});
    }
  }
  void IncomeLine(const std::string& kind, const std::string& month_field,
                  const std::string& value) {
    Put(2, kCpf, {{"I1_1", kind}, {"I1_11", "S"}, {"I1_2", "LINHA " + kind}, {"I1_4", value},
                  {month_field, value}});
  }

  entry::EntryState entry_state_;
  entry::EntryContext entry_;
  entry::ProfileRegistry profiles_;
  DeclarationState state_;
  ScreenAloneControl control_{true};
};

TEST_F(LeaoScreenTest, MissingSelicMonthIsToldInTheScreensCodePage) {
  // Fault: the box naming the SELIC month missing for the correction showed
  // the message's UTF-8 bytes as code page 850 ("n├úo cadastrada").
  station_.today = *core::Date::FromYmd(2020, 8, 10);  // paid 31/08: April to July needed
  Mode(2);
  Open();
  // The grid is left with Esc, the type letter with Enter; the recomputation
  // of leaving tells the missing month, and Enter closes its box.
  EXPECT_EQ(Screen(kCodeLeaoTitular, "2000{Enter}{Esc}{Enter}{Enter}"), Key::Esc());
  EXPECT_TRUE(ShowedBox("Taxa Selic de Abril/2020 não cadastrada")) << Boxes().size();
  EXPECT_EQ(Carne("I2_601"), "7.2");
  EXPECT_EQ(Carne("I2_701"), "0") << "no correction without the rates";
}

TEST_F(LeaoScreenTest, TypedModesComputeTheMonthAsItIsTyped) {
  struct Case {
    int mode;
    std::string keys;  // from January's income cell
    std::string field, value;
  } cases[] = {
      // January, 2,000.00 of income: 2,000 x 7.5 % - 142.80.
      {2, "2000{Enter}", "I2_601", "7.2"},
      // February in mode 4: 100.00 paid back-computes the income (15 % band).
      {4, "{Down}{Right}{Right}{Right}{Right}100{Enter}", "I2_102", "3032"},
  };
  Mode(2);
  Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    session_->vars().SetNumber("CAL_AUTO", Decimal::FromInt(c.mode));
    // The grid is left with Esc, the type letter with Enter.
    EXPECT_EQ(Screen(kCodeLeaoTitular, c.keys + "{Esc}{Enter}"), Key::Esc());
    EXPECT_EQ(Carne(c.field), c.value);
    EXPECT_EQ(Var(c.field), c.value);
  }
  EXPECT_EQ(Var("I13_03"), "5032");
  EXPECT_NE(Carne("I2_701"), "0") << "the unpaid due is brought to the payment date";
}

TEST_F(LeaoScreenTest, DeductionColumnAsksWhatIsSocialSecurity) {
  Mode(2);
  Dependants(2);  // D = 379.18 a month
  Open();
  const std::string col4 = "{Right}{Right}{Right}";
  // January 500 yes, February 500 no, March 300 yes, April 300 no.
  Screen(kCodeLeaoTitular, col4 + "500{Enter}S{Left}{Down}500{Enter}N{Left}{Down}300{Enter}S" +
                               "{Left}{Down}300{Enter}N{Esc}{Enter}");
  EXPECT_EQ(Carne("I2_401"), "500");
  EXPECT_EQ(Carne("I2_402"), "379.18");
  EXPECT_EQ(Carne("I2_403"), "300");
  EXPECT_EQ(Carne("I2_404"), "0");
  EXPECT_EQ(Var("CARNEINSS"), "420.82");  // 120.82 + 300.00
  EXPECT_TRUE(ShowedBox("O valor      120,82 deve ser considerado como  Previdência?"));
}

TEST_F(LeaoScreenTest, CashBookExpensesOfAMonthComeFromTheirLines) {
  Mode(1);
  IncomeLine("F", "I1_401", "3000");
  IncomeLine("L", "I1_401", "500");
  Open();
  // Enter on the cash-book column opens its lines; the value cell opens the
  // months, where January becomes 800.
  Screen(kCodeLeaoTitular, "{Right}{Right}{Enter}{Enter}800{Enter}{Esc}{Esc}{Esc}");
  EXPECT_EQ(Carne("I2_101"), "3000");
  EXPECT_EQ(Carne("I2_301"), "800");
  EXPECT_EQ(Carne("I2_601"), "22.2");  // (3,000 - 800) x 7.5 % - 142.80
  EXPECT_EQ(Var("I13_18"), "800");
  EXPECT_EQ(Var("TOTTRABT"), "0");
  EXPECT_EQ(Var("TOTOUTRT"), "3000");  // no payer's CPF: by TIPO_PF, "O" when empty
}

TEST_F(LeaoScreenTest, FillModeAndCarriedValueKeys) {
  Mode(1);
  Open();
  session_->vars().SetLogical("SO_REC", true);
  // Alt A four times (each explains its mode) comes back to mode 1; Alt 4
  // chooses mode 4 without a box; Alt N toggles what is carried.
  Screen(kCodeLeaoTitular, "{Alt A}{Enter}{Alt A}{Enter}{Alt A}{Enter}{Alt A}{Enter}{Alt 4}"
                           "{Alt N}{Enter}{Esc}{Enter}");
  EXPECT_EQ(Var("CAL_AUTO"), "4");
  EXPECT_FALSE(session_->vars().Logical("SO_REC"));
  const std::vector<std::string> boxes = Boxes();
  ASSERT_EQ(boxes.size(), 5u);
  EXPECT_NE(boxes[0].find("Esse modo deve ser usado"), std::string::npos);
  EXPECT_NE(boxes[3].find("Essa é a opção ideal para o preenchimento da"), std::string::npos);
  EXPECT_NE(boxes[4].find("SOMA DOS MAIORES VALORES"), std::string::npos);
  EXPECT_NE(core::Cp850ToUtf8(tk_.RowText(6)).find("L. DEVIDO *"), std::string::npos);
}

TEST_F(LeaoScreenTest, DependantSwitchFindsOrMakesTheDependantsRow) {
  Mode(2);
  Dependants(1);
  Open();
  EXPECT_EQ(Screen(kCodeLeaoDependants, "{Enter}1000{Enter}{Esc}"), Key::Esc());
  EXPECT_EQ(Carne("I2_101", kDependantCpf), "1000");
  EXPECT_EQ(Var("I13_04"), "1000");
  const size_t rows = CarneRows();
  // Opened again, the same row; the titular's table is its own.
  Screen(kCodeLeaoDependants, "{Enter}{Esc}");
  EXPECT_EQ(CarneRows(), rows);
  Screen(kCodeLeaoTitular, "{Esc}{Enter}");
  EXPECT_EQ(Carne("I2_101"), "0");
  EXPECT_EQ(Carne("I2_101", kDependantCpf), "1000");
  // Leaving the list of dependants without a choice leaves the screen.
  EXPECT_EQ(Screen(kCodeLeaoDependants, "{Esc}"), Key::Esc());
}

TEST_F(LeaoScreenTest, DependantsOptionWithoutDependantsIsRefused) {
  Mode(1);
  Open();
  EXPECT_EQ(Screen(kCodeLeaoDependants, "{Enter}"), Key::Esc());
  EXPECT_TRUE(ShowedBox("Sem dependentes para usar essa opção"));
}

TEST_F(LeaoScreenTest, GoldenScreenOfTheTitularInMode1) {
  Mode(1);
  IncomeLine("F", "I1_403", "2500");
  IncomeLine("I", "I1_404", "50");
  Open();
  EXPECT_THROW(Screen(kCodeLeaoTitular, ""), screen::ScriptExhausted);
  dodu::testing::ExpectGoldenBytes("shell", "leao_screen_mode1.txt", vt_.DumpUtf8());
}

}  // namespace
}  // namespace dodu::shell::testing
