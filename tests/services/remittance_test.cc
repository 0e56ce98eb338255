// The remittance file of the fee slips: the records' columns checked one by
// one against the bank's layout, and three slips against a golden file.
#include "services/remittance.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "golden_bytes.h"

namespace dodu::services {
namespace {

// Unwraps the result of FromYmd without a check; each call in this file passes a real calendar
// date.
core::Date Ymd(int y, int m, int d) { return *core::Date::FromYmd(y, m, d); }

// A payee identified by CNPJ, which the detail records mark as kind "02" in columns 2–3. The
// 31-character name lets the header test see it cut to its 30 columns, ending in "LTD".
SlipPayee CnpjPayee() {
  SlipPayee p;
  p.agency = "0123";
  p.account = "456781";
  p.name = "ESCRITORIO CONTABIL MODELO LTDA";  // 31 characters: cut at 30
  p.cnpj = "11222333000181";
  p.portfolio = "109";
  return p;
}

// `cents` is scaled by two places, so 15000 becomes 150.00 and is written at column 127 as
// "0000000015000". The street, district and city are longer than their columns (27, 12 and 15), so
// the column test sees each one cut.
RemittanceSlip Slip(int64_t document, int64_t nosso, core::Date due, int64_t cents,
                    std::string name, std::string cpf) {
  RemittanceSlip s;
  s.document = document;
  s.nosso_numero = nosso;
  s.due = due;
  s.amount = core::Decimal::FromScaled(cents, 2);
  s.payer_name = std::move(name);
  s.payer_cpf = std::move(cpf);
  s.address = {"RUA",      "DAS ACACIAS FLORIDAS DO NORTE E DO SUL",
               "120",      "JARDIM PRIMAVERA NOVA",
               "01310100", "SAO PAULO DOS CAMPOS",
               "SP"};
  return s;
}

// Amounts from one centavo up to 99,999.99 and due dates across a month end (20/07, 31/07, 01/08)
// exercise the widest amount field and the DDMMYY due date.
std::vector<RemittanceSlip> ThreeSlips() {
  return {
      Slip(1, 1001, Ymd(2020, 7, 20), 15000, "MARIA JOSE DA CONCEICAO", "38491756264"),
      Slip(2, 1002, Ymd(2020, 7, 31), 9999999, "JOAO PEREIRA", "52998224725"),
      Slip(3, 1003, Ymd(2020, 8, 1), 1, "ANA", "11144477735"),
  };
}

// Converts the bank's 1-based column start to a 0-based offset. For example, start 395 and length
// 6 read offsets 394 to 399, the last six of a 400-column record.
std::string Columns(const std::string& record, int start, int length) {
  return record.substr(static_cast<size_t>(start - 1), static_cast<size_t>(length));
}

TEST(RemittanceTest, ThreeSlipsMakeFiveNumberedRecordsOfFourHundredColumns) {
  // Header, three details and trailer make five records. Columns 395–400 carry their sequence
  // number from 000001; the "00000" prefix holds because the count stays below ten.
  Result<std::vector<std::string>> r =
      RemittanceRecords(CnpjPayee(), ThreeSlips(), Ymd(2020, 7, 9));
  ASSERT_TRUE(r.ok()) << r.status().ToString();
  ASSERT_EQ(r->size(), 5u);
  for (size_t i = 0; i < r->size(); ++i) {
    EXPECT_EQ((*r)[i].size(), kRemittanceWidth) << "record " << i + 1;
    EXPECT_EQ(Columns((*r)[i], 395, 6), "00000" + std::to_string(i + 1));
  }
  EXPECT_EQ((*r)[0][0], '0');
  for (size_t i = 1; i <= 3; ++i) EXPECT_EQ((*r)[i][0], '1');
  // The trailer is only its type '9', 393 blanks and its sequence number: 1 + 393 + 6 = 400.
  EXPECT_EQ((*r)[4], "9" + std::string(393, ' ') + "000005");

  const std::string text = RemittanceText(*r);
  // Each record is followed by CR LF, so five records take 5 × 402 = 2010 bytes.
  ASSERT_EQ(text.size(), 5u * 402u);
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(text.substr(i * 402 + 400, 2), "\r\n");
  // The golden file pins every byte, including any the column checks below do not cover.
  dodu::testing::ExpectGoldenBytes("services", "remittance_three_slips.txt", text);
}

// Every column of the header and of a detail record, as the bank lays them
// out (1-based start, length, what must be there).
TEST(RemittanceTest, ColumnsOfHeaderAndDetail) {
  Result<std::vector<std::string>> r =
      RemittanceRecords(CnpjPayee(), ThreeSlips(), Ymd(2020, 7, 9));
  ASSERT_TRUE(r.ok()) << r.status().ToString();
  // `record` is 0-based: 0 is the header, 1 to 3 the details.
  struct Case {
    size_t record;
    int start, length;
    std::string expected;
  };
  // The emission date 09/07/2020 appears as "090720" both in the header (column 95) and in each
  // detail (column 151). The payer's 11-digit CPF is left-padded with zeros to 14 columns at 221.
  // The amount and due-date rows also read the second and third details.
  const Case cases[] = {
      {0, 1, 26, "01REMESSA01COBRANCA       "},
      {0, 27, 4, "0123"},
      {0, 31, 2, "00"},
      {0, 33, 6, "456781"},
      {0, 39, 8, std::string(8, ' ')},
      {0, 47, 30, "ESCRITORIO CONTABIL MODELO LTD"},
      {0, 77, 3, "341"},
      {0, 80, 15, "BANCO ITAU SA  "},
      {0, 95, 6, "090720"},  // emission date DDMMYY
      {0, 101, 294, std::string(294, ' ')},
      {1, 1, 1, "1"},
      {1, 2, 2, "02"},  // payee by CNPJ
      {1, 4, 14, "11222333000181"},
      {1, 18, 4, "0123"},
      {1, 22, 2, "00"},
      {1, 24, 6, "456781"},
      {1, 30, 33, std::string(33, ' ')},
      {1, 63, 8, "00001001"},
      {1, 71, 13, std::string(13, '0')},
      {1, 84, 3, "109"},
      {1, 87, 21, std::string(21, ' ')},
      {1, 108, 3, "I01"},
      {1, 111, 5, "00001"},
      {1, 116, 5, std::string(5, ' ')},
      {1, 121, 6, "200720"},
      {1, 127, 13, "0000000015000"},  // 150.00
      {2, 127, 13, "0000009999999"},  // 99,999.99
      {3, 127, 13, "0000000000001"},  // one centavo
      {1, 140, 11, "3410000017N"},
      {1, 151, 6, "090720"},
      {1, 157, 62, std::string(62, '0')},
      {1, 219, 2, "01"},
      {1, 221, 14, "00038491756264"},
      {1, 235, 30, "MARIA JOSE DA CONCEICAO       "},
      {1, 265, 10, std::string(10, ' ')},
      {1, 275, 5, "RUA  "},
      {1, 280, 1, " "},
      {1, 281, 27, "DAS ACACIAS FLORIDAS DO NOR"},
      {1, 308, 1, " "},
      {1, 309, 6, "120   "},
      {1, 315, 12, "JARDIM PRIMA"},
      {1, 327, 8, "01310100"},
      {1, 335, 15, "SAO PAULO DOS C"},
      {1, 350, 2, "SP"},
      {1, 352, 34, std::string(34, ' ')},
      {1, 386, 9, "00000000 "},
      {3, 121, 6, "010820"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Columns((*r)[c.record], c.start, c.length), c.expected)
        << "record " << c.record + 1 << " columns " << c.start << "+" << c.length;
  }
}

// With the CNPJ blank and a CPF set, the same 14-column field holds kind "01", three zeros and the
// 11 CPF digits. That gives "0100052998224725" over columns 2–17.
TEST(RemittanceTest, PayeeWithOnlyACpfIsKindOneWithThreeZeros) {
  SlipPayee p = CnpjPayee();
  p.cnpj = "";
  p.cpf = "52998224725";
  Result<std::vector<std::string>> r = RemittanceRecords(p, {ThreeSlips()[0]}, Ymd(2020, 7, 9));
  ASSERT_TRUE(r.ok()) << r.status().ToString();
  EXPECT_EQ(Columns((*r)[1], 2, 16), "0100052998224725");
}

// Values the columns cannot hold are refused, the whole file with them.
TEST(RemittanceTest, ValuesThatDoNotFitAreRefused) {
  struct Case {
    const char* what;
    void (*change)(SlipPayee&, RemittanceSlip&);
  };
  // Each case breaks one value of an otherwise valid payee and slip. A single bad value must make
  // the whole call fail with kInvalid, not skip the slip.
  const Case cases[] = {
      {"nosso número of nine digits",
       [](SlipPayee&, RemittanceSlip& s) { s.nosso_numero = 123456789; }},
      {"document of six digits", [](SlipPayee&, RemittanceSlip& s) { s.document = 100000; }},
      {"zero amount", [](SlipPayee&, RemittanceSlip& s) { s.amount = core::Decimal(); }},
      {"negative amount",
       [](SlipPayee&, RemittanceSlip& s) { s.amount = core::Decimal::FromInt(-1); }},
      {"blank due date", [](SlipPayee&, RemittanceSlip& s) { s.due = core::Date(); }},
      {"payer without CPF", [](SlipPayee&, RemittanceSlip& s) { s.payer_cpf = ""; }},
      {"agency with a letter", [](SlipPayee& p, RemittanceSlip&) { p.agency = "01A3"; }},
      {"payee without CNPJ or CPF", [](SlipPayee& p, RemittanceSlip&) { p.cnpj = ""; }},
  };
  for (const Case& c : cases) {
    // Fresh copies for each case, so each change is tested alone.
    SlipPayee p = CnpjPayee();
    RemittanceSlip s = ThreeSlips()[0];
    c.change(p, s);
    Result<std::vector<std::string>> r = RemittanceRecords(p, {s}, Ymd(2020, 7, 9));
    ASSERT_FALSE(r.ok()) << c.what;
    EXPECT_EQ(r.status().code(), StatusCode::kInvalid) << c.what;
  }
}

TEST(RemittanceTest, FileNameCarriesTheDayAndTheLetter) {
  // The file name is "C", the date as YYMMDD, the letter, then ".txt".
  EXPECT_EQ(RemittanceFileName(Ymd(2020, 7, 9), 'A'), "C200709A.txt");
  EXPECT_EQ(RemittanceFileName(Ymd(2021, 12, 31), 'Z'), "C211231Z.txt");
}

}  // namespace
}  // namespace dodu::services
