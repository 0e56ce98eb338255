/*
 * Checks GRV_IMP, which prints the variable-income statements of a declaration's table 07 rows
 * into a PrintOutput and returns how many statements it printed. The fixture writes each run to an
 * in-memory "NAO-DOS.TXT", reads the bytes back with PageTexts and compares rows of text by index.
 * The first test covers the holder's monthly stock-market statement and the quarterly fund
 * statement. The second prints statements only for dependants with a CPF, and the third checks
 * that empty data prints nothing.
 */
#include "print/internal/run_variable_income.h"

#include <gtest/gtest.h>

#include "platform/memory_env.h"
#include "platform/testutil.h"
#include "print/run_testutil.h"

namespace dodu::print {
namespace {

using testing::Laid;
using testing::Num;
using testing::PageHas;
using testing::PageTexts;
using testing::Row;
using testing::Txt;
using testing::VariableIncomeRow;

class VariableIncomeTest : public ::testing::Test {
 protected:
  // Print writes under "/w", so every test relies on this directory made before it runs.
  void SetUp() override { ASSERT_OK(env_.CreateDir("/w")); }

  // The statements of `d` with a one-line header, as printed pages.
  std::vector<std::vector<std::string>> Print(const DeclarationData& d, int* count = nullptr) {
    auto out = PrintOutput::Create(env_, "/w/NAO-DOS.TXT");
    EXPECT_TRUE(out.ok());
    VariableIncomeOptions o;
    o.lin_div1 = std::string(79, '-');
    // The header callback puts "HEADER" on row 0 of each statement page, so the statement's own
    // title is always expected on row 1.
    o.header = [](PrintOutput& p, const DeclarationData&) { p.Say(0, 0, "HEADER"); };
    // The returned count is stored only when the caller asks for it.
    const int n = GRV_IMP(**out, d, o);
    if (count != nullptr) *count = n;
    // The output is closed before the file is read back, so the read sees the finished work file.
    EXPECT_OK((*out)->Close());
    return PageTexts(*platform::ReadWholeFile(env_, "/w/NAO-DOS.TXT"));
  }

  platform::MemoryEnv env_;
};

TEST_F(VariableIncomeTest, HolderStockMarketMonthsAndFundQuarters) {
  DeclarationData d;
  // Months 3 and 5 carry values, and the other months of each row are zero; the last row has no
  // REC_MES fields at all.
  d.tables[7] = {
      VariableIncomeRow(1, "1", "", 3, "1000.00"),    // spot shares, common, March
      VariableIncomeRow(1, "2", "", 3, "250.50"),     // spot shares, day trade, March
      VariableIncomeRow(18, "1", "", 3, "150.00"),    // tax on common operations
      VariableIncomeRow(19, "2", "", 3, "50.10"),     // tax on day trade
      VariableIncomeRow(27, "1", "", 3, "200.10"),    // tax to pay
      VariableIncomeRow(1, "3", "", 5, "300.00"),     // fund, May
      Row({{"TIPO_BEM", Num(1)}, {"RVAR_NRO", Num(1)}, {"DAY_TRADE", Txt("1")}}),  // a gain
  };
  int count = 0;
  const auto pages = Print(d, &count);
  // This data gives two statements.
  EXPECT_EQ(count, 2);
  // January and February without values share the statement's first page; March
  // has values and starts a page; the months after it go on after March's table.
  ASSERT_GE(pages.size(), 4u);
  EXPECT_EQ(pages[0][0], "HEADER");
  EXPECT_EQ(pages[0][1], "APURACAO DE GANHOS OU PERDAS E DO IMPOSTO NA RENDA VARIAVEL");
  EXPECT_EQ(pages[0][2], "GANHOS LIQUIDOS OU PERDAS EM JANEIRO do Titular");
  EXPECT_EQ(pages[0][3], "Sem informacoes");
  EXPECT_TRUE(PageHas(pages[0], "GANHOS LIQUIDOS OU PERDAS EM FEVEREIRO do Titular"));
  EXPECT_FALSE(PageHas(pages[0], "MARCO"));

  const auto& march = pages[1];
  EXPECT_EQ(march[1], "APURACAO DE GANHOS OU PERDAS E DO IMPOSTO NA RENDA VARIAVEL");
  EXPECT_EQ(march[2], "GANHOS LIQUIDOS OU PERDAS EM MARCO do Titular");
  EXPECT_EQ(march[3], std::string(79, '-'));
  // Amounts print right-aligned in 14-character fields with dot thousands and comma decimals: the
  // common column starts at column 43 and the day-trade column at 65.
  EXPECT_EQ(march[5], Laid({{0, "Mercado a Vista - Acoes"},
                            {43, "      1.000,00"},
                            {65, "        250,50"}}));
  EXPECT_EQ(march[22], Laid({{0, "Aliquota do imposto"}, {53, "15%"}, {75, "20%"}}));
  EXPECT_EQ(march[23], Laid({{0, "Imposto devido"}, {43, "        150,00"}, {65, "         50,10"}}));
  EXPECT_EQ(march[25], std::string(79, '-'));
  EXPECT_EQ(march[26], Laid({{20, "CONSOLIDACAO DO MES"}}));
  EXPECT_EQ(march[34], Laid({{10, "Imposto a pagar"}, {50, "        200,10"}}));
  EXPECT_EQ(march[36], std::string(79, '-'));

  // The fund statement starts on its own page with the person and the rule.
  size_t fund = 0;
  // The fund page is searched for rather than indexed, since the number of pages taken by the
  // months after March is not fixed by this test.
  for (size_t p = 0; p < pages.size(); ++p) {
    if (PageHas(pages[p], "FUNDO DE INVESTIMENTO IMOBILIARIO")) {
      fund = p;
      break;
    }
  }
  // Greater than 1 puts the fund statement after March's page, on a page of its own.
  ASSERT_GT(fund, 1u);
  const auto& f = pages[fund];
  EXPECT_EQ(f[2], " do Titular");
  EXPECT_EQ(f[3], std::string(79, '-'));
  // Each fund block covers three months in columns 39, 53 and 70; the second quarter starts at row
  // 16, with May's 300,00 under its column at 50.
  EXPECT_EQ(f[4], Laid({{7, "MES"}, {39, "JANEIRO"}, {53, "FEVEREIRO"}, {70, "MARCO"}}));
  EXPECT_EQ(f[5], "Valor do Investimento");
  EXPECT_EQ(f[16], Laid({{7, "MES"}, {39, "ABRIL"}, {53, "MAIO"}, {70, "JUNHO"}}));
  EXPECT_EQ(f[17], Laid({{0, "Valor do Investimento"}, {50, "        300,00"}}));
  // No stock-market title on the last page shows that the fund statement comes last.
  EXPECT_FALSE(PageHas(pages.back(), "RENDA VARIAVEL"));
}

TEST_F(VariableIncomeTest, DependantsWithACpfGetTheirOwnStatements) {
  DeclarationData d;
  // Only code 11 with a real CPF counts as a dependant: the blank CPF of code 21 gets no
  // statement, and the row of code 98 is ignored even though table 07 holds a value for its CPF.
  d.tables[3] = {
      Row({{"CODIDEPEN", Num(21)}, {"CPFDEPEN", Txt("           ")}}),  // no CPF
      Row({{"CODIDEPEN", Num(11)}, {"CPFDEPEN", Txt("52998224725")}}),
      Row({{"CODIDEPEN", Num(98)}, {"CPFDEPEN", Txt("39053344705")}}),  // alimony, not a dependant
  };
  d.tables[7] = {
      VariableIncomeRow(1, "1", "52998224725", 1, "10.00"),
      VariableIncomeRow(1, "3", "39053344705", 1, "10.00"),
  };
  int count = 0;
  const auto pages = Print(d, &count);
  EXPECT_EQ(count, 1);
  ASSERT_FALSE(pages.empty());
  // The dependant's CPF is printed masked as 529.982.247-25.
  EXPECT_EQ(pages[0][2], "GANHOS LIQUIDOS OU PERDAS EM JANEIRO do Dependente CPF 529.982.247-25");
  // The holder has no rows, so no holder statement is printed.
  for (const auto& page : pages) EXPECT_FALSE(PageHas(page, "Titular"));
}

TEST_F(VariableIncomeTest, NoRowsPrintNothing) {
  DeclarationData d;
  // Starting at -1 shows that GRV_IMP writes the count even when it prints nothing.
  int count = -1;
  EXPECT_TRUE(Print(d, &count).empty());
  EXPECT_EQ(count, 0);
}

}  // namespace
}  // namespace dodu::print
