// The digital rural cash book's text: the golden book of two properties,
// three accounts and forty entries, the records of the special situations,
// the running balance, the dates moved into 2019 and every missing value that
// stops the file.
#include "handover/lcdpr.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "handover/testutil.h"

namespace dodu::handover {
namespace {

// Shorthands for the literal decimals and dates used below. Each result is dereferenced at once,
// so every literal passed must be one that Parse or FromYmd accepts.
core::Decimal LcdprDec(const char* text) { return *core::Decimal::Parse(text); }
core::Date LcdprDay(int y, int m, int d) { return *core::Date::FromYmd(y, m, d); }

// Splits the file at each CR LF pair. A trailing piece without one is kept with "<no CR LF>"
// appended, so an unterminated last record fails any comparison. For example, "a\r\nb" gives {"a",
// "b<no CR LF>"}, "a\r\n" gives {"a"}, and empty text gives no lines.
std::vector<std::string> LcdprLines(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      out.push_back(text.substr(start) + "<no CR LF>");
      break;
    }
    out.push_back(text.substr(start, end - start));
    // Skips both bytes of the terminator.
    start = end + 2;
  }
  return out;
}

// rfind at position 0 tests for a prefix. Adding "|" keeps a type such as "0040" from matching a
// longer record type that begins with the same characters.
std::vector<std::string> LinesStartingWith(const std::string& text, const std::string& type) {
  std::vector<std::string> out;
  for (const std::string& l : LcdprLines(text)) {
    if (l.rfind(type + "|", 0) == 0) out.push_back(l);
  }
  return out;
}

// A property with every required field filled. Several fields carry blanks or punctuation that the
// written record drops: "1234567 " becomes 1234567, and "123.456.789" becomes 123456789. Condition
// 1 with a share of 100 writes no third-party record.
LcdprProperty OwnedProperty(int number) {
  LcdprProperty p;
  p.number = number;
  p.cafir = "1234567 ";
  p.caepf = "12345678901234";
  p.state_registration = "123.456.789";
  p.name = "FAZENDA S\xC7O JO\xC7O ";  // code page 850 "SÃO JOÃO"
  p.address = "ESTRADA MUNICIPAL KM 5";
  p.address_number = "S/N   ";
  p.district = "RIBEIRAO PRETO";
  p.uf = "SP";
  p.municipality_code = "3543402";
  // CEP is held as a decimal, so a leading zero can only come from padding when it is written; the
  // postcode test below relies on this.
  p.cep = LcdprDec("14000000");
  p.condition = 1;
  p.share = LcdprDec("100");
  return p;
}

// Every account gets bank number 001, which is why the error boxes name "Banco 001" whatever the
// code.
LcdprAccount Account(int code, const char* bank) {
  LcdprAccount a;
  a.code = code;
  a.bank_number = "001";
  a.bank_name = bank;
  a.branch = LcdprDec("123");
  a.account = LcdprDec("98765");
  return a;
}

// All entries use property 1 and account 1. The participant is written as digits only
// (12345678000195), and " NF 10  " is written trimmed as "NF 10".
LcdprEntry Entry(core::Date date, bool expense, const char* value) {
  LcdprEntry e;
  e.date = date;
  e.property = 1;
  e.account = 1;
  e.document_number = " NF 10  ";
  e.document_kind = 1;
  e.description = expense ? "ADUBO" : "VENDA DE SOJA";
  e.participant = "12.345.678/0001-95";
  e.expense = expense;
  e.value = LcdprDec(value);
  return e;
}

// An ordinary taxpayer with one property, accounts 0 and 1, and no entries. It formats without
// error, which the last test checks before spoiling it. The area code and phone are trimmed and
// joined: "11  " and "33334444 " give 1133334444.
LcdprBook SmallBook() {
  LcdprBook b;
  LcdprTaxpayer& t = b.taxpayer;
  t.cpf = "12345678909";
  t.name = "JOS\x90 DA SILVA   ";  // "JOSÉ"
  t.street_type = "RUA        ";
  t.address = "DAS FLORES";
  t.number = "10";
  t.district = "CENTRO";
  t.uf = "SP";
  t.municipality_code = "3550308";
  t.cep = "01310100";
  t.area_code = "11  ";
  t.phone = "33334444 ";
  t.email = "jose@example.com";
  b.properties.push_back(OwnedProperty(1));
  b.accounts.push_back(Account(0, "DINHEIRO"));
  b.accounts.push_back(Account(1, "BANCO UM"));
  // The accountant's phone "(11)9999-8888" reaches the 9999 record as the digits 1199998888.
  b.accountant = {"CONTADOR", "123.456.789-09", "SP-123456", "c@example.com", "(11)9999-8888"};
  return b;
}

// Two properties, three accounts besides cash and code 999, forty entries
// given in reverse date order; in date order they alternate a receipt of
// 1,000.00 and an expense of 250.00, so the balance climbs 750.00 a pair.
LcdprBook GoldenBook() {
  LcdprBook b = SmallBook();
  b.properties.push_back(OwnedProperty(2));
  b.properties[1].name = "S\xC7TIO BOA VISTA";
  // Seven digits, so the written CEP needs a leading zero to reach eight.
  b.properties[1].cep = LcdprDec("1310100");  // 01310-100
  b.accounts.push_back(Account(2, "BANCO DOIS"));
  b.accounts.push_back(Account(3, "BANCO TR\xD2S"));
  b.accounts.push_back(Account(999, "OUTROS"));
  const core::Date first = LcdprDay(2019, 1, 1);
  for (int i = 0; i < 40; ++i) {
    // i = 0 gives position 39, which is 351 days after 1 January: 18 December 2019. i = 39 gives 1
    // January itself. Odd positions are expenses, so the first entry in date order is a receipt.
    const int position = 39 - i;  // in date order
    const bool expense = position % 2 == 1;
    b.entries.push_back(Entry(first.AddDays(position * 9), expense, expense ? "250" : "1000"));
  }
  // Months are indexed 0 to 11. Index 5, June, gets expenses larger than its receipts so that one
  // Q200 line is negative.
  for (int m = 0; m < 12; ++m) {
    b.month_receipts[m] = LcdprDec("3000");
    b.month_expenses[m] = m == 5 ? LcdprDec("3500.55") : LcdprDec("750");
  }
  return b;
}

TEST(LcdprTest, GoldenBookOfTwoPropertiesThreeAccountsAndFortyEntries) {
  const LcdprText out = FormatLcdpr(GoldenBook());
  // box holds the messages that stopped the file; the first one is shown if formatting fails.
  ASSERT_TRUE(out.ok()) << out.box.front();
  // 3 + 2 properties + 3 accounts + 40 entries + 12 months + 1.
  EXPECT_EQ(out.lines, 61);
  const std::vector<std::string> lines = LcdprLines(out.text);
  ASSERT_EQ(lines.size(), 61u);
  // The last field counts every line of the file, this record included: 61.
  EXPECT_EQ(lines.back(), "9999|CONTADOR|12345678909|SP-123456|c@example.com|1199998888|61");
  // Accounts 0 and 999 are not written.
  EXPECT_EQ(LinesStartingWith(out.text, "0050").size(), 3u);
  // Both properties have condition 1 and a share of 100, so neither has a third party.
  EXPECT_EQ(LinesStartingWith(out.text, "0045").size(), 0u);
  // Hand-worked balances: 1,000.00 after the first receipt, 750.00 after the
  // first pair, 20 pairs make 15,000.00.
  const std::vector<std::string> q100 = LinesStartingWith(out.text, "Q100");
  ASSERT_EQ(q100.size(), 40u);
  // Amounts are in cents over 19 digits, so 1,000.00 is written 100000. The field after the
  // participant is 1 for a receipt and 2 for an expense. P marks a positive balance.
  EXPECT_EQ(q100[0],
            "Q100|01012019|001|001|NF 10|1|VENDA DE SOJA|12345678000195|1|"
            "0000000000000100000|0000000000000000000|0000000000000100000|P");
  // The last 22 characters are "|", the 19-digit balance and "|P".
  EXPECT_EQ(q100[1].substr(q100[1].size() - 22), "|0000000000000075000|P");
  // The last entry: 1 January + 351 days.
  EXPECT_EQ(q100[39].substr(0, 14), "Q100|18122019|");
  // 20 pairs at 750.00 each give 15,000.00, which is 1500000 cents.
  EXPECT_EQ(q100[39].substr(q100[39].size() - 22), "|0000000000001500000|P");
  // June: 3,000.00 - 3,500.55 = -500.55.
  EXPECT_EQ(LinesStartingWith(out.text, "Q200")[5],
            "Q200|062019|0000000000000300000|0000000000000350055|0000000000000050055|N");
  testing::ExpectGolden("lcdpr_two_properties.txt", out.text);
}

TEST(LcdprTest, FirstRecordsOfOrdinaryFinalEstateAndDepartureDeclarations) {
  struct Case {
    LcdprSituation situation;
    core::Date date;
    const char* first;
  } cases[] = {
      {LcdprSituation::kOrdinary, core::Date(),
       "0000|LCDPR|0013|12345678909|JOSE DA SILVA|0|0||01012019|31122019"},
      {LcdprSituation::kFinalEstate, LcdprDay(2019, 3, 15),
       "0000|LCDPR|0013|12345678909|JOSE DA SILVA|2|0|15032019|01012019|15032019"},
      {LcdprSituation::kDeparture, LcdprDay(2019, 8, 1),
       "0000|LCDPR|0013|12345678909|JOSE DA SILVA|3|0|01082019|01012019|01082019"},
  };
  for (const Case& c : cases) {
    LcdprBook b = SmallBook();
    // An ordinary situation has no date, and its period ends 31 December. The other two situations
    // write their date before the period start and end the period on it.
    b.taxpayer.situation = c.situation;
    b.taxpayer.situation_date = c.date;
    const LcdprText out = FormatLcdpr(b);
    ASSERT_TRUE(out.ok());
    const std::vector<std::string> lines = LcdprLines(out.text);
    EXPECT_EQ(lines[0], c.first);
    EXPECT_EQ(lines[1], "0010|1");
    // The street type and address are trimmed and joined with one blank, and the taxpayer's CEP
    // text keeps its leading 0.
    EXPECT_EQ(lines[2], "0030|RUA DAS FLORES|10||CENTRO|SP|3550308|01310100|1133334444|jose@example.com");
  }
}

TEST(LcdprTest, ReceiptThenLargerExpenseEndsNegative) {
  LcdprBook b = SmallBook();
  // The entries are given latest first. In date order the 1,500.00 receipt comes first, and the
  // 2,000.00 expense then leaves 1,500.00 - 2,000.00 = -500.00, written 50000 with N.
  b.entries = {Entry(LcdprDay(2019, 4, 2), true, "2000"), Entry(LcdprDay(2019, 4, 1), false, "1500")};
  const std::vector<std::string> q100 = LinesStartingWith(FormatLcdpr(b).text, "Q100");
  ASSERT_EQ(q100.size(), 2u);
  EXPECT_EQ(q100[1],
            "Q100|02042019|001|001|NF 10|1|ADUBO|12345678000195|2|0000000000000000000|"
            "0000000000000200000|0000000000000050000|N");
}

// Fault: the property's postcode was written right-aligned in blanks, so
// 01310-100 began with a blank instead of a 0.
TEST(LcdprTest, PropertyPostcodeKeepsItsLeadingZero) {
  LcdprBook b = SmallBook();
  // 1310100 must be written zero-padded as 01310100.
  b.properties[0].cep = LcdprDec("1310100");
  const std::vector<std::string> p = LinesStartingWith(FormatLcdpr(b).text, "0040");
  ASSERT_EQ(p.size(), 1u);
  // A share of 100 is written in five digits with two decimals, 10000. The dots of the state
  // registration are dropped.
  EXPECT_EQ(p[0],
            "0040|001|BR|BRL|1234567|12345678901234|123456789|FAZENDA SAO JOAO|"
            "ESTRADA MUNICIPAL KM 5|S/N||RIBEIRAO PRETO|SP|3543402|01310100|1|10000");
}

// Fault: the text of the file went through the document's letter table, which
// turned capital Ô into "a" and Ú into "e" ("IBIÚNA" came out "IBIeNA"). Each
// accented letter is its base letter.
TEST(LcdprTest, AccentedLettersBecomeTheirBaseLetters) {
  struct Case {
    const char* cp850;
    const char* written;
  } cases[] = {
      {"IBI\xE9NA", "IBIUNA"},
      {"\xB5\xB7\xB6\xC7\x90\xD2\xD6\xE0\xE2\xE5\xE9\x9A\x80", "AAAAEEIOOOUUC"},
      {"\xA0\x85\x83\xC6\x82\x88\xA1\xA2\x93\xE4\xA3\x81\x87", "aaaaeeiooouuc"},
      {"\xD4\xEA\xEB\xA5\xA4", "EUUNn"},  // È Û Ù Ñ ñ
  };
  for (const Case& c : cases) {
    LcdprBook b = SmallBook();
    // Only the district changes, so the rest of the 0030 line is fixed. The input bytes and the
    // expected letters line up position by position.
    b.taxpayer.district = c.cp850;
    const std::vector<std::string> lines = LinesStartingWith(FormatLcdpr(b).text, "0030");
    ASSERT_EQ(lines.size(), 1u) << c.written;
    EXPECT_EQ(lines[0], std::string("0030|RUA DAS FLORES|10||") + c.written +
                            "|SP|3550308|01310100|1133334444|jose@example.com");
  }
}

TEST(LcdprTest, ThirdPartyOnlyForAShareBelowWholeOrAConditionOtherThanOwner) {
  struct Case {
    const char* share;
    int condition;
    bool third;
  } cases[] = {{"100", 1, false}, {"50", 1, true}, {"100", 2, true}};
  for (const Case& c : cases) {
    LcdprBook b = SmallBook();
    LcdprProperty& p = b.properties[0];
    p.share = LcdprDec(c.share);
    p.condition = c.condition;
    // The third-party fields are filled in every case, so only share and condition decide whether
    // a 0045 record appears.
    p.third_condition = 3;
    p.third_id = "987.654.321-00";
    p.third_name = "MAR\xD6" "A";  // "MARÍA"
    p.third_share = LcdprDec("50");
    const std::vector<std::string> third = LinesStartingWith(FormatLcdpr(b).text, "0045");
    ASSERT_EQ(third.size(), c.third ? 1u : 0u) << c.share << " " << c.condition;
    if (c.third) {
      // The third party's id loses its punctuation, and 50 becomes 05000 in the same five-digit
      // form as the owner's share.
      EXPECT_EQ(third[0], "0045|001|3|98765432100|MARIA|05000");
    }
  }
}

// Fault: a date of another year took the same day and month of 2019, so 29
// February of a leap year became a date that does not exist.
TEST(LcdprTest, DatesOfOtherYearsMoveIntoTheBaseYear) {
  struct Case {
    core::Date in, out;
  } cases[] = {
      {LcdprDay(2020, 2, 10), LcdprDay(2019, 2, 10)},
      {LcdprDay(2016, 2, 29), LcdprDay(2019, 2, 28)},
      {LcdprDay(2019, 12, 31), LcdprDay(2019, 12, 31)},
      {core::Date(), core::Date()},
  };
  // A 29 February of a leap year falls back to 28 February 2019. A 2019 date is unchanged, and an
  // empty date stays empty.
  for (const Case& c : cases) EXPECT_EQ(LcdprDateInBaseYear(c.in), c.out) << c.in;
}

TEST(LcdprTest, EachMissingValueStopsWithItsBoxAndNoText) {
  struct Case {
    const char* box;
    void (*spoil)(LcdprBook&);
  } cases[] = {
      {"Cidade não encontrada! Verifique o nome",
       [](LcdprBook& b) { b.taxpayer.municipality_unknown = true; }},
      {"O e-mail é um campo obrigatório! Preenche-o e refaça esse Arquivo",
       [](LcdprBook& b) { b.taxpayer.email = "   "; }},
      {"Nenhum imovel rural cadastrado!", [](LcdprBook& b) { b.properties.clear(); }},
      {"Falta o CAFIR no imóvel 1", [](LcdprBook& b) { b.properties[0].cafir = "  "; }},
      {"Falta o CAEPF no imóvel 1", [](LcdprBook& b) { b.properties[0].caepf = ""; }},
      {"Falta o nome no imóvel 1", [](LcdprBook& b) { b.properties[0].name = ""; }},
      {"Falta o endereço no imóvel 1", [](LcdprBook& b) { b.properties[0].address = ""; }},
      {"Falta a cidade/distrito no imóvel 1", [](LcdprBook& b) { b.properties[0].district = ""; }},
      {"Falta o Estado (UF) no imóvel 1", [](LcdprBook& b) { b.properties[0].uf = ""; }},
      {"Falta o CEP no imóvel 1", [](LcdprBook& b) { b.properties[0].cep = core::Decimal(); }},
      {"Falta a condição de exploração no imóvel 1",
       [](LcdprBook& b) { b.properties[0].condition = 0; }},
      {"Falta o % de participação no imóvel 1",
       [](LcdprBook& b) { b.properties[0].share = core::Decimal(); }},
      {"Falta a condição de exploração do terceiro no imóvel 1",
       [](LcdprBook& b) { b.properties[0].share = LcdprDec("50"); }},
      {"Falta o CPF/CNPJ do terceiro no imóvel 1",
       [](LcdprBook& b) {
         // Condition 2 requires a third party. With its condition given but its id empty, the id
         // is the missing value reported.
         b.properties[0].condition = 2;
         b.properties[0].third_condition = 1;
       }},
      {"Falta o nome do terceiro no imóvel 1",
       [](LcdprBook& b) {
         // With the id given as well, the name is the next value reported missing.
         b.properties[0].condition = 2;
         b.properties[0].third_condition = 1;
         b.properties[0].third_id = "98765432100";
       }},
      {"Falta o cadastro dos Bancos", [](LcdprBook& b) { b.accounts.resize(1); }},
      {"Falta Nro. do Banco no Banco 001", [](LcdprBook& b) { b.accounts[1].bank_number = " "; }},
      {"Falta Nome do Banco no Banco 001", [](LcdprBook& b) { b.accounts[1].bank_name = ""; }},
      {"Falta Nro.da Agência no Banco 001",
       [](LcdprBook& b) { b.accounts[1].branch = core::Decimal(); }},
      {"Falta Nro.da Conta no Banco 001",
       [](LcdprBook& b) { b.accounts[1].account = core::Decimal(); }},
      // The item counts receipts and expenses apart, in date order.
      {"Falta o tipo documento na Despesa no item    2",
       [](LcdprBook& b) { b.entries[3].document_kind = 0; }},
      {"Falta a descrição na Receita no item    1",
       [](LcdprBook& b) { b.entries[1].description = " "; }},
      {"Falta o CPF/CNPJ na Receita no item    2",
       [](LcdprBook& b) { b.entries[0].participant = "  .   .   /    -  "; }},
      {"Falta o valor na Despesa no item    1",
       [](LcdprBook& b) { b.entries[2].value = core::Decimal(); }},
  };
  for (const Case& c : cases) {
    LcdprBook b = SmallBook();
    // In date order the receipts are 1 January (entries[1], item 1) and 1 May (entries[0], item
    // 2). The expenses are 1 February (entries[2], item 1) and 1 June (entries[3], item 2). The
    // cases index the entries this way.
    b.entries = {Entry(LcdprDay(2019, 5, 1), false, "10"), Entry(LcdprDay(2019, 1, 1), false, "10"),
                 Entry(LcdprDay(2019, 2, 1), true, "10"), Entry(LcdprDay(2019, 6, 1), true, "10")};
    // The unspoiled book must format, so the box that follows comes from the one spoiled value
    // alone.
    ASSERT_TRUE(FormatLcdpr(b).ok());
    c.spoil(b);
    const LcdprText out = FormatLcdpr(b);
    // A property's missing value also says where it is typed (the box said
    // only "Falta o CAEPF no imóvel 1").
    std::vector<std::string> box{c.box};
    // Only messages that name a property add the second line telling where the value is typed.
    if (std::string(c.box).find("no imóvel") != std::string::npos) {
      box.push_back("Preencha em Rural > Identificação (Enter no nome do imóvel).");
    }
    EXPECT_EQ(out.box, box);
    // A stopped file yields no partial text.
    EXPECT_TRUE(out.text.empty()) << c.box;
  }
}

}  // namespace
}  // namespace dodu::handover
