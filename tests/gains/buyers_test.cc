// The buyers list of a gain sold to several buyers and the cleaned description.
#include "gains/buyers.h"

#include <gtest/gtest.h>

#include <string>

namespace dodu::gains {
namespace {

struct BuyersCase {
  const char* name;
  std::string typed;
  bool accepted;
  const char* first_line;  // of the refusal ("" when accepted)
  const char* stored;      // when accepted
};

void PrintTo(const BuyersCase& c, std::ostream* os) { *os << c.name; }

class BuyersListTest : public ::testing::TestWithParam<BuyersCase> {};

TEST_P(BuyersListTest, Check) {
  const BuyersCase& c = GetParam();
  const BuyersCheck got = CheckBuyersList(c.typed);
  EXPECT_EQ(got.accepted, c.accepted);
  if (c.accepted) {
    EXPECT_EQ(got.stored, c.stored);
    EXPECT_TRUE(got.message.empty());
  } else {
    ASSERT_FALSE(got.message.empty());
    EXPECT_EQ(got.message.front(), c.first_line);
    EXPECT_TRUE(got.stored.empty());
  }
}

// A list of pairs "CPF,NAME," whose stored form is exactly `length` long.
std::string ListOfLength(size_t length) {
  const std::string pair = "111.111.111-11,";
  std::string out = pair + std::string(length - pair.size() - 1, 'A') + ",";
  return out;
}

const BuyersCase kBuyers[] = {
    {"two_pairs", "111.111.111-11,Fulano,222.222.222-22,Ciclano,", true, "",
     "111.111.111-11,Fulano,222.222.222-22,Ciclano,"},
    {"last_comma_missing", "111.111.111-11,Fulano", true, "", "111.111.111-11,Fulano,"},
    {"a_company", "11.222.333/0001-81,EMPRESA LTDA,", true, "", "11.222.333/0001-81,EMPRESA LTDA,"},
    {"empty", "   ", false, "Escolhendo vários adquirentes é necessário preencher", ""},
    {"no_comma", "111.111.111-11 Fulano", false,
     "Escolhendo vários adquirentes é necessário preencher", ""},
    {"name_first", "Fulano,111.111.111-11,", false,
     "Atenção! Sempre digitar primeiro o CPF e depois o Nome", ""},
    {"two_numbers", "111.111.111-11,222.222.222-22,", false,
     "Atenção! Após o CPF deve ser o Nome do adquirente!", ""},
    {"name_missing", "111.111.111-11,Fulano,222.222.222-22,", false,
     "Esta faltando um nome após o último CPF/CNPJ", ""},
    // CPFNOME holds 250 characters: a list of 251 was stored cut, its last
    // pair broken in the report and the declaration document. It is refused.
    {"251_refused", ListOfLength(251), false,
     "Atenção! A lista dos adquirentes não cabe em 250 caracteres.", ""},
};

INSTANTIATE_TEST_SUITE_P(Gains, BuyersListTest, ::testing::ValuesIn(kBuyers));

TEST(BuyersWidthTest, ExactlyTheWidthIsKeptWhole) {
  const BuyersCheck got = CheckBuyersList(ListOfLength(250));
  ASSERT_TRUE(got.accepted);
  EXPECT_EQ(got.stored.size(), kBuyersListWidth);
  EXPECT_EQ(got.ids, std::vector<std::string>{"111.111.111-11"});
}

TEST(DescriptionTest, Cleaning) {
  struct Row {
    std::string typed;
    std::string want;  // trimmed
    bool changed;
  };
  const std::string sixteen = "a b c d e f g h i j k l m n o p";
  for (const Row& r : std::vector<Row>{
           {"CASA NA RUA DAS FLORES", "CASA NA RUA DAS FLORES", false},
           {"12 - Apto. 101, Ed. Sol!", "Apto 101 Ed Sol", true},
           {"  terreno  ", "terreno", false},
           {sixteen, "a b c d e f g h i j k l m n o", true},
           {"\x80\x41SA", "\x80\x41SA", false},  // the code page's accented letters stay
       }) {
    const CleanedDescription d = CleanDescription(r.typed);
    EXPECT_EQ(d.text.size(), kDescriptionWidth) << r.typed;
    EXPECT_EQ(d.text.substr(0, r.want.size()), r.want) << r.typed;
    EXPECT_EQ(d.text.find_last_not_of(' ') + 1, r.want.size()) << r.typed;
    EXPECT_EQ(d.changed, r.changed) << r.typed;
  }
}

}  // namespace
}  // namespace dodu::gains
