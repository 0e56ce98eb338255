// The cash book of income from individuals: the entries in date order month
// by month, the month totals and balances, the page numbering and the terms.
#include "print/cash_book.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "golden_bytes.h"
#include "platform/memory_env.h"
#include "platform/testutil.h"
#include "print/run_testutil.h"

namespace dodu::print::cash_book_test {
namespace {

using testing::PageTexts;
using testing::Row;
using testing::Txt;

core::Decimal M(const char* text) { return *core::Decimal::Parse(text); }

core::VariableMap Line(const char* kind, const char* what, int month, int day, const char* value) {
  core::VariableMap v = Row({{"I1_1", Txt(kind)}, {"I1_2", Txt(what)}});
  v.Declare("I1_4", core::Value(M(value)));
  v.Declare("DT_LC", core::Value(*core::Date::FromYmd(2019, month, day)));
  return v;
}

DeclarationData Book() {
  DeclarationData d;
  d.vars = Row({{"CPF", Txt("12345678909")},
                {"NOMECONTR", Txt("MARIA DAS DORES SILVA")},
                {"TIPOEND", Txt("RUA")},
                {"ENDERECO", Txt("DAS FLORES")},
                {"NUMERO", Txt("120")},
                {"BAIRRO", Txt("CENTRO")},
                {"CEP", Txt("13010100")},
                {"MUNICIPIO", Txt("CAMPINAS")},
                {"UF", Txt("SP")},
                {"DDDTEL", Txt("19")},
                {"TELEFO", Txt("32345678")},
                {"EMAIL", Txt("maria@example.com")}});
  // Out of date order on purpose; a line without a date is left out.
  d.tables[2] = {
      Line("F", "CONSULTA JOAO", 3, 10, "800.00"),
      Line("L", "ALUGUEL DO CONSULTORIO", 2, 5, "1500.00"),
      Line("F", "CONSULTA ANA", 2, 1, "1000.00"),
      Line("J", "EMPRESA ALFA", 2, 1, "9999.00"),  // not a cash-book line
      Line("F", "CONSULTA PEDRO", 1, 20, "300.00"),
  };
  core::VariableMap undated = Row({{"I1_1", Txt("F")}, {"I1_2", Txt("SEM DATA")}});
  undated.Declare("I1_4", core::Value(M("50.00")));
  d.tables[2].push_back(undated);
  return d;
}

class CashBookTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_OK(env_.CreateDir("/w")); }
  std::string Print(const CashBookOptions& o) {
    auto out = PrintOutput::Create(env_, "/w/NAO-DOS.TXT");
    EXPECT_TRUE(out.ok());
    const DeclarationData d = Book();
    CashBook(**out, d, IncomeCashEntries(d), o);
    EXPECT_OK((*out)->Close());
    auto bytes = platform::ReadWholeFile(env_, "/w/NAO-DOS.TXT");
    return bytes.ok() ? *bytes : std::string();
  }
  platform::MemoryEnv env_;
};

std::string LineWith(const std::vector<std::string>& page, const std::string& text) {
  for (const std::string& l : page) {
    if (l.find(text) != std::string::npos) return l;
  }
  return "";
}

// Every month: a page per month numbered from 2, then the opening term (page
// 1) and the closing term, both with the count of sheets.
TEST_F(CashBookTest, EveryMonthWithTerms) {
  const std::string bytes = Print(CashBookOptions{});
  ::dodu::testing::ExpectGoldenBytes("print", "office_cash_book.txt", bytes);
  const auto pages = PageTexts(bytes);
  ASSERT_EQ(pages.size(), 5u);
  EXPECT_NE(LineWith(pages[0], "Ref. Jan/2019 Pag. 002"), "");
  EXPECT_NE(LineWith(pages[1], "Ref. Fev/2019 Pag. 003"), "");
  EXPECT_NE(LineWith(pages[2], "Ref. Mar/2019 Pag. 004"), "");
  EXPECT_NE(LineWith(pages[3], "T E R M O   D E   A B E R T U R A"), "");
  EXPECT_NE(LineWith(pages[3], "Pag. 001"), "");
  EXPECT_NE(LineWith(pages[4], "T E R M O   D E   E N C E R R A M E N T O"), "");
  EXPECT_NE(LineWith(pages[4], "Pag. 005"), "");
  for (int i : {3, 4}) {
    EXPECT_NE(LineWith(pages[i], "Este livro contem 5 folhas numeradas sequencialmente de 1 a 5"),
              "");
    EXPECT_NE(LineWith(pages[i], "CPF nro 123.456.789-09"), "");
  }
  // February: 1000 in, 1500 out; the balance after January's 300 is -200.
  EXPECT_NE(LineWith(pages[1], "Deficit do Mes").find("500,00"), std::string::npos);
  EXPECT_NE(LineWith(pages[1], "Deficit Acumulado").find("200,00"), std::string::npos);
  // In date order within the month, the expense at the expenses column.
  const std::string rent = LineWith(pages[1], "ALUGUEL");
  EXPECT_EQ(rent.find("1.500,00"), 66u + 14u - 8u) << rent;
  EXPECT_EQ(LineWith(pages[0], "SEM DATA"), "");
  EXPECT_EQ(LineWith(pages[1], "EMPRESA"), "");
}

// One month: its own page numbered 1, no terms; the balance of the months
// before when asked.
TEST_F(CashBookTest, OneMonthHasNoTerms) {
  CashBookOptions o;
  o.quemes = 2;
  o.first_month = o.last_month = 3;
  o.page_per_month = false;  // one month always has its page
  o.previous_balance = true;
  const auto pages = PageTexts(Print(o));
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_NE(LineWith(pages[0], "Ref. Mar/2019 Pag. 001"), "");
  EXPECT_EQ(LineWith(pages[0], "T E R M O"), "");
  const std::string opening = LineWith(pages[0], "Saldo Anterior");
  EXPECT_EQ(opening.rfind("01/03/19", 0), 0u) << opening;
  EXPECT_NE(opening.find("200,00"), std::string::npos) << opening;
  EXPECT_NE(LineWith(pages[0], "Saldo Acumulado").find("600,00"), std::string::npos);
}

// A range without a page per month: the totals follow in place, pages
// numbered from 1 without the month, no terms.
TEST_F(CashBookTest, RangeInPlace) {
  CashBookOptions o;
  o.quemes = 3;
  o.first_month = 1;
  o.last_month = 2;
  o.page_per_month = false;
  const auto pages = PageTexts(Print(o));
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_NE(LineWith(pages[0], " Pag. 001"), "");
  EXPECT_EQ(LineWith(pages[0], "Ref."), "");
  int totals = 0;
  for (const std::string& l : pages[0]) totals += l.find("Totais do Mes") != std::string::npos;
  EXPECT_EQ(totals, 2);
  EXPECT_EQ(LineWith(pages[0], "CONSULTA JOAO"), "");
}

}  // namespace
}  // namespace dodu::print::cash_book_test
