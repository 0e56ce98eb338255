// Payroll statements: "FOLHA.TXT" read and checked whole, and a statement
// written into a taxpayer's income lines and payments.
#include "import/payroll.h"

#include <gtest/gtest.h>

#include "core/codepage.h"

namespace dodu::import {
namespace payroll_test {
namespace {

using core::Decimal;

// Dereferences the parse result unchecked, so it is only for literals that parse.
Decimal D(const char* text) { return *Decimal::Parse(text); }

// The 29 fields of a statement, amounts given by name (the others 0).
std::string Line(const std::string& cpf, const std::vector<std::pair<int, std::string>>& at) {
  // All 29 fields start as "0". Fields 0–3 are the quoted CPF, name, payer (with a comma inside
  // the quotes) and CNPJ, and 16–18 are empty quoted texts. For example, Line("X", {{4, "1.00"}})
  // begins "\"X\",\"FULANO DE TAL\",\"EMPRESA, FILIAL 2\",\"11.222.333/0001-81\",1.00,0".
  std::vector<std::string> f(29, "0");
  f[0] = "\"" + cpf + "\"";
  f[1] = "\"FULANO DE TAL\"";
  f[2] = "\"EMPRESA, FILIAL 2\"";
  f[3] = "\"11.222.333/0001-81\"";
  for (int i : {16, 17, 18}) f[i] = "\"\"";
  for (const auto& [i, v] : at) f[i] = v;
  std::string line;
  for (size_t i = 0; i < f.size(); ++i) line += (i ? "," : "") + f[i];
  return line;
}

TEST(PayrollFileTest, ReadsWhatSuchFilesCarry) {
  // CRLF line ends, a blank line between rows, a second row with only five fields and a trailing
  // 0x1A byte. The reader yields exactly two rows. Accented code page 1252 letters come out
  // unaccented, as the expectations show.
  const std::string file =
      Line("52998224725", {{4, "50000.00"}, {10, "800"}, {16, "\"ajuda, c\xE9u\""}}) + "\r\n" +
      "\r\n" + "\"39053344705\",\"JOS\xC9 DA SILVA\",\"PADARIA\",\"11222333000181\",1234.5\r\n" +
      "\x1a";
  Result<std::vector<Row>> rows = ReadPayrollFile(file);
  ASSERT_TRUE(rows.ok()) << rows.status().ToString();
  ASSERT_EQ(rows->size(), 2u);
  const Row& a = (*rows)[0];
  EXPECT_EQ(a.TextOf("NOMEFONTE"), "EMPRESA, FILIAL 2");
  EXPECT_EQ(a.NumberOf("RENDIMENT"), D("50000"));
  EXPECT_EQ(a.NumberOf("DIARIAS"), D("800"));
  EXPECT_EQ(a.TextOf("COMPLENTA"), "ajuda, ceu") << "accents of code page 1252 through CONVCAR";
  const Row& b = (*rows)[1];
  EXPECT_EQ(b.TextOf("NOMECONTR"), "JOSE DA SILVA");
  EXPECT_EQ(b.NumberOf("RENDIMENT"), D("1234.5"));
  EXPECT_EQ(b.NumberOf("QTDMES"), Decimal()) << "missing trailing fields are 0";
  EXPECT_EQ(b.TextOf("OUTROS"), "");
}

// Fault: the import emptied table 63 and then appended the file, so a damaged
// file left it empty or half full. Each damage refuses the whole file.
TEST(PayrollFileTest, ADamagedLineRefusesTheWholeFile) {
  const std::string good = Line("52998224725", {{4, "100.00"}}) + "\n";
  struct Case {
    const char* what;
    std::string line;
  };
  const Case cases[] = {
      {"unclosed quote", "\"39053344705\",\"JOSE,\"PADARIA\",\"\",1.00"},
      {"letters in an amount", Line("39053344705", {{4, "1O0.00"}})},
      {"ten-digit CPF", Line("3905334470", {})},
      {"too many fields", Line("39053344705", {}) + ",1.00"},
      {"amount too wide", Line("39053344705", {{4, "1234567890.00"}})},
      {"three decimals", Line("39053344705", {{4, "1.005"}})},
  };
  for (const Case& c : cases) {
    Result<std::vector<Row>> rows = ReadPayrollFile(good + c.line + "\n" + good);
    ASSERT_FALSE(rows.ok()) << c.what;
    EXPECT_EQ(core::Cp850ToUtf8(rows.status().message()),
              "Arquivo FOLHA.TXT danificado (linha 2). Nada foi gravado.")
        << c.what;
  }
}

// A statement from one payer with the texts OUTROS, OUTROSEXC and COMPLENTA set. Only the named
// amounts are set, the rest stay unset.
Row Statement(const std::vector<std::pair<const char*, const char*>>& amounts) {
  Row s;
  s.Set("NOMEFONTE", std::string("EMPRESA")).Set("CNPJFONTE", std::string("11.222.333/0001-81"));
  s.Set("OUTROS", std::string("BOLSA")).Set("OUTROSEXC", std::string("PLR"));
  s.Set("COMPLENTA", std::string("MARIA"));
  for (const auto& [f, v] : amounts) s.Set(f, D(v));
  return s;
}

TEST(PayrollTransferTest, StatementLines) {
  std::vector<Row> income, payments;
  PayrollRun run;
  // RENDIMENT 50000 and DIARIAS 800 fill I1_4 and I1_9 of the first line, described as daily
  // allowances. VALOUTRO 300 opens a second line of kind "J" for the payer's CNPJ, described by
  // OUTROS. No payment is written.
  PostPayrollStatement(Statement({{"RENDIMENT", "50000"}, {"DIARIAS", "800"}, {"VALOUTRO", "300"}}),
                       "C", income, payments, run);
  ASSERT_EQ(income.size(), 2u);
  EXPECT_EQ(income[0].NumberOf("I1_4"), D("50000"));
  EXPECT_EQ(income[0].NumberOf("I1_9"), D("800"));
  EXPECT_EQ(income[0].TextOf("I1_35"), "DIARIAS E AJUDA DE CUSTO");
  EXPECT_EQ(income[1].TextOf("I1_1"), "J");
  EXPECT_EQ(income[1].TextOf("I1_3"), "11.222.333/0001-81");
  EXPECT_EQ(income[1].NumberOf("I1_9"), D("300"));
  EXPECT_EQ(income[1].TextOf("I1_35"), "BOLSA");
  EXPECT_TRUE(payments.empty());
}

TEST(PayrollTransferTest, CumulativeIncomeLessLawsuitCosts) {
  std::vector<Row> income, payments;
  PayrollRun run;
  // Cumulative income less lawsuit costs: 20000 − 2000 = 18000 goes to I1_4 of an "A" line, and
  // the 3 months go to I1_21.
  PostPayrollStatement(Statement({{"VALRENRRA", "20000"}, {"VALACAO", "2000"}, {"QTDMES", "3"}}),
                       "C", income, payments, run);
  ASSERT_EQ(income.size(), 2u);
  EXPECT_EQ(income[1].TextOf("I1_1"), "A");
  EXPECT_EQ(income[1].NumberOf("I1_4"), D("18000"));
  EXPECT_EQ(income[1].NumberOf("I1_21"), D("3"));
}

TEST(PayrollTransferTest, APayerAlreadyPresentIsOverwritten) {
  std::vector<Row> income, payments;
  Row old;
  old.Set("CPF", std::string("C")).Set("I1_1", std::string("J"));
  old.Set("I1_3", std::string("11.222.333/0001-81")).Set("I1_4", D("1")).Set("I1_5", D("9"));
  income.push_back(old);
  PayrollRun run;
  // The earlier "J" line of the same CPF and CNPJ is replaced whole. There is still one line, I1_4
  // becomes 40000, and I1_5 falls from 9 to zero.
  PostPayrollStatement(Statement({{"RENDIMENT", "40000"}}), "C", income, payments, run);
  ASSERT_EQ(income.size(), 1u);
  EXPECT_EQ(income[0].NumberOf("I1_4"), D("40000"));
  EXPECT_EQ(income[0].NumberOf("I1_5"), Decimal());
}

// Fault: I1_18 := VALMOLRRA replaced the PENSAOREC written on the same line,
// and a second statement's alimony replaced the first's payment of code 30.
TEST(PayrollTransferTest, WhatOneRunWritesIsAddedUp) {
  std::vector<Row> income, payments;
  Row earlier;  // a payment of code 30 from before the run: replaced
  earlier.Set("CPF", std::string("C")).Set("I6_3", Decimal::FromInt(30)).Set("I6_4", D("999"));
  payments.push_back(earlier);
  PayrollRun run;
  PostPayrollStatement(
      Statement({{"PENSAOREC", "1000"}, {"VALMOLRRA", "500"}, {"PENSAOPAG", "1200"}}), "C", income,
      payments, run);
  // 1000 + 500 = 1500: both amounts written on one line in one run are added.
  EXPECT_EQ(income[0].NumberOf("I1_18"), D("1500"));
  Row other = Statement({{"PENSAOPAG", "800"}, {"PREVPRIVA", "300"}});
  other.Set("CNPJFONTE", std::string("99.888.777/0001-66"));
  // The same PayrollRun is passed again, so this run's earlier writes are added to. The code 30
  // payment goes 999 → 1200 (replaced, from before the run) → 1200 + 800 = 2000. PREVPRIVA opens a
  // code 38 payment named by COMPLENTA.
  PostPayrollStatement(other, "C", income, payments, run);
  ASSERT_EQ(payments.size(), 2u);
  EXPECT_EQ(payments[0].NumberOf("I6_4"), D("2000"));
  EXPECT_EQ(payments[1].NumberOf("I6_3"), Decimal::FromInt(38));
  EXPECT_EQ(payments[1].TextOf("I6_1"), "MARIA");
}

}  // namespace
}  // namespace payroll_test
}  // namespace dodu::import
