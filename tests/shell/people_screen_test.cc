// Screen 4 on a declaration opened from real tables: people and payments
// typed and saved, the heirs' question, the direct donation window.
#include "shell/internal/people_screen.h"

#include <gtest/gtest.h>

#include <tuple>

#include "entry/entry_context.h"
#include "entry/profile.h"
#include "shell/declaration_menu_testutil.h"

namespace dodu::shell::testing {
namespace {

class PeopleScreenTest : public DeclarationMenuTest {
 protected:
  // The base is built before the body runs, so entry_ can borrow the station's toolkit, context
  // and areas. entry_state_ is declared above entry_, so it is constructed before entry_ takes it.
  // The people screens are registered only once all three members exist.
  PeopleScreenTest() : entry_{station_.tk, station_.ctx, station_.areas, entry_state_} {
    RegisterPeopleScreens(screens_, profiles_, entry_);
  }

  // Runs screen 4 for declaration option `code` with `keys` typed.
  screen::Key Show(int code, const std::string& keys) {
    // The keys are queued before the routine starts, so each read the screen makes is answered
    // from this script in order.
    vt_.Feed(keys);
    DeclarationState state;
    state.pos = {4, code};
    // Both pointers are set again on every call so that they follow the session of the latest
    // Open().
    control_.session = session_.get();
    entry_state_.commands = &control_;
    ScreenContext c{station_, *session_, state, control_};
    const ScreenRoutine* routine = screens_.FindScreen(4);
    EXPECT_NE(routine, nullptr);
    return (*routine)(c);
  }

  // Returns one string per record of the work copy of `table` that is not deleted. A field that
  // reads as a number is printed as that number, for example 500 and not 500.00; otherwise its
  // trimmed text is used, or "?" when it has none. Record numbers run from 1 up to RefreshCount
  // inclusive. The result is empty when the table has no work copy.
  std::vector<std::string> Rows(int table, const char* field) {
    std::vector<std::string> out;
    store::WorkArea* a = session_->WorkCopy(table);
    if (a == nullptr) return out;
    auto n = a->table().RefreshCount();
    for (uint32_t i = 1; n.ok() && i <= *n; ++i) {
      auto r = a->table().Read(store::RecNo{i});
      if (!r.ok() || r->deleted()) continue;
      auto number = r->GetNumber(field);
      out.push_back(number.ok() ? number->ToString() : r->GetTrimmed(field).value_or("?"));
    }
    return out;
  }

  entry::EntryState entry_state_;
  entry::EntryContext entry_;
  entry::ProfileRegistry profiles_;
  ScreenAloneControl control_;
};

// Option 41 types the dependant and option 43 a medical payment for her. The rows are checked
// first in the work copies and then, after a final save, in the shared tables under the taxpayer's
// CPF.
TEST_F(PeopleScreenTest, DependantAndItsMedicalPaymentAreSaved) {
  AddTaxpayer();
  Open();
  // The dependant: name, code 3 (no code table installed: accepted), birth
  // date (the full cell waits for Enter); Tab leaves towards the alimony list,
  // after the warning that she has no CPF.
  EXPECT_EQ(Show(41, "ANA{Enter}3{Enter}09032010{Enter}{Tab}{Enter}").type, screen::KeyType::kTab);
  EXPECT_TRUE(ShowedBox("Dependente sem CPF: ANA / O CPF é obrigatório para dependentes de qualquer idade."));
  // A medical payment for person 1: the choice list is shown before "Nr".
  Show(43, "CLINICA SOL{Enter}10{Enter}{Enter}{Enter}1{Enter}{Right}500{Enter}{Esc}");
  EXPECT_TRUE(
      ShowedBox("Informe o número do Dependente ou Alimentando conforme a relação. /  0 "
                "- Titular  / 1 - ANA"));
  EXPECT_EQ(Rows(3, "NOMEDEPEN"), (std::vector<std::string>{"ANA"}));
  EXPECT_EQ(Rows(3, "NRODEPEN"), (std::vector<std::string>{"1"}));
  // Person number 1 in the payment is the dependant chosen from the list, which is numbered from 0
  // for the taxpayer.
  EXPECT_EQ(Rows(6, "I6_6"), (std::vector<std::string>{"1"}));
  EXPECT_EQ(Rows(6, "I6_4"), (std::vector<std::string>{"500"}));

  declaration::SaveReport saved = session_->SaveAll(declaration::SaveMode::kFinal);
  ASSERT_TRUE(saved.ok()) << saved.status.ToString();
  EXPECT_EQ(SharedText(3, "NOMEDEPEN"), "ANA");
  std::optional<store::Record> child = SharedRecord(3, kCpf);
  ASSERT_TRUE(child.has_value());
  // The birth date typed day-month-year, 09 03 2010, is stored and read back as year-month-day:
  // 20100309.
  EXPECT_EQ(child->GetDate("DATADEPEN")->Dtos(), "20100309");
  EXPECT_EQ(SharedText(6, "I6_1"), "CLINICA SOL");
  std::optional<store::Record> paid = SharedRecord(6, kCpf);
  ASSERT_TRUE(paid.has_value());
  EXPECT_EQ(paid->GetNumber("I6_3")->ToString(), "10");
  EXPECT_EQ(paid->GetNumber("I6_6")->ToString(), "1");
  EXPECT_EQ(paid->GetNumber("I6_4")->ToString(), "500");
}

TEST_F(PeopleScreenTest, HeirsOnlyInAFinalDeclarationAndFromTheDependants) {
  AddTaxpayer();
  Put(3, kCpf,
      {{"NOMEDEPEN", "ANA"}, {"CODIDEPEN", "3"}, {"NRODEPEN", "1"}, {"CPFDEPEN", "11144477735"}});
  Open();
  // Without DECFINAL the heirs' option only shows its refusal box.
  Show(45, "{Enter}");
  EXPECT_TRUE(ShowedBox("Preenchimento de Herdeiros só em declaracao Final"));

  session_->vars().SetText("DECFINAL", "S");
  // Once DECFINAL is "S", answering S turns each dependant into an heir. Her code becomes 100, and
  // CPFDEPEN is copied to CPFHERDE with the dots and dash of its mask.
  Show(45, "S{Esc}");
  EXPECT_TRUE(ShowedBox("Deseja transformar os dependentes em Herdeiros?"));
  EXPECT_EQ(Rows(3, "CODIDEPEN"), (std::vector<std::string>{"100"}));
  EXPECT_EQ(Rows(3, "CPFHERDE"), (std::vector<std::string>{"111.444.777-35"}));
}

TEST_F(PeopleScreenTest, NationalDonationWithinTheLimitGetsTheFundsCnpj) {
  AddTaxpayer({{"USAPADRAO", "N"}});
  Put(2, kCpf, {{"I1_1", "J"}, {"I1_11", "S"}, {"I1_2", "EMPRESA"}, {"I1_4", "100000.00"}});
  Open();
  // Above what is available: refused, and Esc leaves without a row.
  Show(44, "N99999999{Enter}{Enter}{Esc}");
  EXPECT_TRUE(ShowedBox("Valor acima do limite da doação! Confira."));
  EXPECT_TRUE(Rows(6, "I6_3").empty());

  // Option 46 with 100 and S confirmed saves one row, filled with the fund's name and CNPJ and
  // code 49.
  Show(46, "N100{Enter}S");
  EXPECT_EQ(Rows(6, "I6_3"), (std::vector<std::string>{"49"}));
  EXPECT_EQ(Rows(6, "I6_1"), (std::vector<std::string>{"Idoso Nacional"}));
  EXPECT_EQ(Rows(6, "I6_2"), (std::vector<std::string>{"19.091.758/0001-00"}));
  EXPECT_EQ(Rows(6, "I6_4"), (std::vector<std::string>{"100"}));
}

TEST_F(PeopleScreenTest, StateAndCityFundsOfTheFundsTable) {
  // The children's funds (ECACIDAD): SP's state fund and two cities; MG has
  // only a city.
  const store::TableDef* def = store::FindTable(75);
  // A funds table is written straight into the installation folder with four rows. SP has a state
  // row, with an empty city, and two city rows; MG has only a city row.
  ASSERT_NE(def, nullptr);
  const std::string path = root_ + "/inst/ECACIDAD.DBF";
  auto t = store::Table::Create(*env_, path, def->layout, store::Sharing::kExclusive);
  ASSERT_TRUE(t.ok()) << t.status().ToString();
  for (auto [name, city, cnpj] : {std::tuple{"SP", "", "11.111.111/0001-11"},
                                  {"SPCAMPINAS", "Campinas", "22.222.222/0001-22"},
                                  {"SPSANTOS", "Santos", "33.333.333/0001-33"},
                                  {"MGUBERABA", "Uberaba", "44.444.444/0001-44"}}) {
    store::Record r = (*t)->BlankRecord();
    DM_ASSERT_OK(r.PutText("NOME", name));
    DM_ASSERT_OK(r.PutText("CIDADE", city));
    DM_ASSERT_OK(r.PutText("CNPJ", cnpj));
    auto n = (*t)->Append(r);
    ASSERT_TRUE(n.ok());
    (*t)->UnlockRecord(*n);
  }
  // Resetting the exclusive handle closes the file so that ABERTURA can open area 75 afterwards.
  t->reset();
  station_.ctx.declaration_option = 44;
  DM_ASSERT_OK(store::ABERTURA(station_.ctx, station_.areas, 75));
  store::WorkArea* funds = station_.areas.Get(store::kFundsArea);
  ASSERT_NE(funds, nullptr);
  EXPECT_EQ(FindStateFund(*funds, "SP")->cnpj, "11.111.111/0001-11");
  EXPECT_FALSE(FindStateFund(*funds, "MG").has_value());
  // A leading part of the city name in any letter case finds it: "san" finds Santos and "CAMP"
  // finds Campinas. A city of another state, or an empty city, finds nothing.
  EXPECT_EQ(FindCityFund(*funds, "SP", "san")->city, "Santos");
  EXPECT_EQ(FindCityFund(*funds, "SP", "CAMP")->cnpj, "22.222.222/0001-22");
  EXPECT_FALSE(FindCityFund(*funds, "SP", "Uberaba").has_value());
  EXPECT_FALSE(FindCityFund(*funds, "MG", "").has_value());
  station_.areas.Close(store::kFundsArea);

  // A state donation: MG has no state fund, SP's is taken.
  AddTaxpayer({{"USAPADRAO", "N"}});
  Put(2, kCpf, {{"I1_1", "J"}, {"I1_11", "S"}, {"I1_2", "EMPRESA"}, {"I1_4", "100000.00"}});
  Open();
  Show(44, "EMG{Enter}{Esc}");
  // MG is refused and Esc leaves it; SP then saves with its state fund, code 39, and the fund's
  // name built from the state. The refusal box is checked afterwards because the terminal keeps
  // every box shown.
  Show(44, "ESP50{Enter}S");
  EXPECT_TRUE(ShowedBox("O estado MG não tem Doação Estadual"));
  EXPECT_EQ(Rows(6, "I6_1"), (std::vector<std::string>{"ECA Estadual - SP"}));
  EXPECT_EQ(Rows(6, "I6_2"), (std::vector<std::string>{"11.111.111/0001-11"}));
  EXPECT_EQ(Rows(6, "I6_3"), (std::vector<std::string>{"39"}));
}

// Without DECFINAL the last month is 12. With DECFINAL the month of DATALAVRA is taken, 8. With
// DECJUDI "S" as well, the month of DATADECIS wins, 5.
TEST_F(PeopleScreenTest, LastPaymentMonthOfAFinalDeclaration) {
  AddTaxpayer();
  Open();
  core::Variables& v = session_->vars();
  EXPECT_EQ(LastPaymentMonth(v), 12);
  v.SetText("DECFINAL", "S");
  v.SetDate("DATALAVRA", *core::Date::FromYmd(2019, 8, 20));
  v.SetDate("DATADECIS", *core::Date::FromYmd(2019, 5, 2));
  EXPECT_EQ(LastPaymentMonth(v), 8);
  v.SetText("DECJUDI", "S");
  EXPECT_EQ(LastPaymentMonth(v), 5);
}

}  // namespace
}  // namespace dodu::shell::testing
