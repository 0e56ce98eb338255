// The rules of the people and payments lists.
#include "tax/people_rules.h"

#include <gtest/gtest.h>

namespace dodu::tax {
namespace {

// A fixed mid-year day, so only the year decides each case's age against base year 2019.
core::Date Born(int y) { return *core::Date::FromYmd(y, 6, 15); }

std::string First(const std::vector<std::string>& lines) {
  return lines.empty() ? "" : lines.front();
}

TEST(PeopleRulesTest, DependantAgeWarnings) {
  struct Case {
    int code;
    int birth_year;  // 0: blank date
    std::string first_line;
  } cases[] = {
      {21, 1997, ""},  // base year 2019: 1997 is base - 22, still allowed
      {21, 1996, "ATENÇÃO! Ou o código está  errado ou essa pessoa "},
      {24, 1990, "ATENÇÃO! Ou o código está  errado ou essa pessoa "},
      // Code 22 for someone 19 years old: the code-21 warning.
      {22, 2000, "ATENÇÃO! O código para essa idade mesmo sendo"},
      {25, 1999, "ATENÇÃO! O código para essa idade mesmo sendo"},  // 20 years
      {22, 1998, ""},
      {22, 1994, ""},  // base - 25
      {22, 1993, "ATENÇÃO! Utrapassou a idade de ser dependente."},
      {11, 1950, ""},  // other codes: no age rule
      {21, 0, ""},
  };
  // Only codes 21, 22, 24 and 25 have an age rule here. Code 21 is allowed up to base - 22 (1997),
  // while 22 is allowed up to base - 25 (1994). A 22 or 25 at 19 or 20 years gets the code-21
  // warning, and a blank birth date gets no warning.
  for (const Case& c : cases) {
    const core::Date birth = c.birth_year == 0 ? core::Date() : Born(c.birth_year);
    std::vector<std::string> w = DependantAgeWarning(c.code, birth, 2019);
    EXPECT_EQ(First(w), c.first_line) << "code " << c.code << " born " << c.birth_year;
  }
}

TEST(PeopleRulesTest, AlimonyCodes) {
  // 98 is kept; every other code shown, 99 included, gives 99.
  EXPECT_EQ(AlimonyCode(1), 99);
  EXPECT_EQ(AlimonyCode(97), 99);
  EXPECT_EQ(AlimonyCode(98), 98);
  EXPECT_EQ(AlimonyCode(99), 99);
}

TEST(PeopleRulesTest, PaymentCodeNeedsARecipientForAlimony) {
  struct Case {
    int code, recipients, kept;
    bool message;
  } cases[] = {
      {30, 0, 0, true},   {34, 0, 0, true},   {30, 1, 30, false},
      {29, 0, 29, false}, {35, 0, 35, false}, {10, 0, 10, false},
  };
  // Codes 30 and 34 with no recipient listed are cleared to 0 with a message. With a recipient, or
  // for other codes, the code is kept without one.
  for (const Case& c : cases) {
    PaymentCodeCheck r = CheckPaymentCode(c.code, c.recipients);
    EXPECT_EQ(r.code, c.kept) << c.code;
    EXPECT_EQ(!r.message.empty(), c.message) << c.code;
  }
  EXPECT_TRUE(PersonColumnEditable(38, 1));
  EXPECT_FALSE(PersonColumnEditable(39, 1));
  EXPECT_FALSE(PersonColumnEditable(10, 0));
  EXPECT_TRUE(SkipsPersonColumn(36));
  EXPECT_FALSE(SkipsPersonColumn(35));
}

// Each person is number, code, name and CPF; the trailing comments give the kind of each code.
const std::vector<Person> kPeople = {
    {1, 99, "ANA", "12345678909"},    // recipient in Brazil
    {2, 3, "BRUNO", "98765432100"},   // dependant
    {3, 98, "CARLA", "11144477735"},  // recipient abroad
    {4, 100, "DAVI", ""},             // heir
};

TEST(PeopleRulesTest, WhoAPaymentMayBeFor) {
  struct Case {
    int code, number;
    bool accepted;
    std::string message;
  } cases[] = {
      // Code 31 and number 1 when person 1 is a recipient in Brazil: refused.
      {31, 1, false, "Não existe alimentando no exterior com esse número."},
      {31, 3, true, ""},
      {30, 3, false, "Não existe alimentando no Brasil com esse número."},
      {33, 1, true, ""},
      {30, 0, false, "Não existe alimentando no Brasil com esse número."},
      {10, 0, true, ""},  // the titular
      {10, 2, true, ""},
      {10, 3, true, ""},
      {1, 4, false, "Não existe dependente ou alimentando com esse número."},  // an heir
      {1, 9, false, "Não existe dependente ou alimentando com esse número."},
  };
  // Code 31 only accepts a recipient abroad (person 3), and code 30 only one in Brazil, so number
  // 0 fails for 30. Code 10 accepts the titular and any dependant or recipient, but never the heir
  // or an unknown number.
  for (const Case& c : cases) {
    PersonCheck r = CheckPaymentPerson(c.code, c.number, kPeople);
    EXPECT_EQ(r.accepted, c.accepted) << c.code << "/" << c.number;
    EXPECT_EQ(First(r.message), c.message) << c.code << "/" << c.number;
  }
  // An accepted payee fills the payment's name and a punctuated CPF padded with four trailing
  // spaces.
  PersonCheck ok = CheckPaymentPerson(31, 3, kPeople);
  EXPECT_TRUE(ok.fill_payee);
  EXPECT_EQ(ok.payee_name, "CARLA");
  EXPECT_EQ(ok.payee_id, "111.444.777-35    ");
  // The second message line names the code that was typed.
  EXPECT_EQ(CheckPaymentPerson(31, 1, kPeople).message.at(1), "ou o código 31 não está correto!");
}

// Code 30 lists only the Brazil recipients and 34 only those abroad. Code 10 adds the titular as 0
// and every person except the heir.
TEST(PeopleRulesTest, ChoiceLists) {
  EXPECT_EQ(
      PersonChoiceLines(30, kPeople),
      (std::vector<std::string>{"Informe o número do Alimentando conforme a relação.", "1 - ANA"}));
  EXPECT_EQ(PersonChoiceLines(34, kPeople),
            (std::vector<std::string>{"Informe o número do Alimentando conforme a relação.",
                                      "3 - CARLA"}));
  EXPECT_EQ(
      PersonChoiceLines(10, kPeople),
      (std::vector<std::string>{"Informe o número do Dependente ou Alimentando conforme a relação.",
                                " 0 - Titular ", "1 - ANA", "2 - BRUNO", "3 - CARLA"}));
}

TEST(PeopleRulesTest, PayeeIdPunctuatedByCode) {
  struct Case {
    int code;
    std::string typed, kept;
    bool check, message;
  } cases[] = {
      {2, "12345678909", "", false, true},  // education abroad
      {15, "12345678909", "", false, true},
      {22, "", "", false, false},
      {1, "11222333000181", "11.222.333/0001-81", true, false},
      {10, "12345678909", "123.456.789-09    ", true, false},
      {50, "12345678901", "123.45678.90-1    ", true, false},
      {8, "11222333000181", "11.222.333/0001-81", true, false},  // by the digits
      {8, "  ", "", false, false},
  };
  // Codes 2 and 15 refuse any id with a message, and a blank id is accepted silently. Code 8 picks
  // the punctuation by the digit count: 14 digits take the CNPJ form, and an 11-digit CPF form is
  // padded with four spaces.
  for (const Case& c : cases) {
    PayeeIdCheck r = CheckPayeeId(c.code, c.typed);
    EXPECT_EQ(r.value, c.kept) << c.code << " " << c.typed;
    EXPECT_EQ(r.check, c.check) << c.code;
    EXPECT_EQ(!r.message.empty(), c.message) << c.code;
  }
}

TEST(PeopleRulesTest, DirectDonationRows) {
  struct Case {
    DirectFund fund;
    DonationScope scope;
    std::string state, city, cnpj;
    int code;
    std::string name, kept_cnpj;
  } cases[] = {
      {DirectFund::kChildren, DonationScope::kNational, "", "", "99", 39, "ECA Nacional ",
       "19.091.798/0001-52"},
      {DirectFund::kElderly, DonationScope::kNational, "", "", "", 49, "Idoso Nacional ",
       "19.091.758/0001-00"},
      {DirectFund::kChildren, DonationScope::kState, "SP", "", "11.222.333/0001-81", 39,
       "ECA Estadual - SP", "11.222.333/0001-81"},
      {DirectFund::kElderly, DonationScope::kMunicipal, "MG", "Belo Horizonte  ",
       "11.222.333/0001-81", 49, "Idoso Belo Horizonte - MG", "11.222.333/0001-81"},
  };
  // National funds ignore the typed CNPJ, "99" or blank, and put the fund's own. State and
  // municipal rows keep the typed CNPJ, naming the state or the trimmed city with its state.
  // Children funds take code 39 and elderly funds 49.
  for (const Case& c : cases) {
    DirectDonationRow r = MakeDirectDonationRow(c.fund, c.scope, c.state, c.city, c.cnpj);
    EXPECT_EQ(r.code, c.code) << c.name;
    EXPECT_EQ(r.name, c.name);
    EXPECT_EQ(r.cnpj, c.kept_cnpj) << c.name;
  }
}

}  // namespace
}  // namespace dodu::tax
