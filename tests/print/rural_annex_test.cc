// The rural-activity annex: golden work files of both parts for Brazil (with
// and without the digital cash book) and abroad, which part prints for each
// page set, the herd's final stock, descriptions wrapped at their width and a
// continued list repeating its heading.
#include "print/rural_annex.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "golden_bytes.h"
#include "platform/memory_env.h"
#include "platform/testutil.h"
#include "print/run_testutil.h"

namespace dodu::print::rural_test {
namespace {

using testing::Money;
using testing::Num;
using testing::PageHas;
using testing::PageTexts;
using testing::Row;
using testing::Txt;

// Wraps a parsed money amount in a Value for the row builders.
core::Value M(const char* text) { return core::Value(Money(text)); }

// One table 15 activity row; place becomes ATV_BRASIL ("S" for Brazil, "N" abroad) and ledger_mode
// becomes TIPO_LANCA.
core::VariableMap Activity(const char* place, int ledger_mode) {
  core::VariableMap r = Row({{"CPF", Txt("12345678909")},
                             {"ATV_BRASIL", Txt(place)},
                             {"TIPO_LANCA", Num(ledger_mode)},
                             {"I4R_01", M("30000.00")},
                             {"I4R_02", M("12000.50")},
                             {"I4R_03", M("17999.50")},
                             {"I4R_04", M("1500.00")},
                             {"I4R_06", M("6000.00")},
                             {"I4R_07", M("16499.50")},
                             {"I5_08", M("0")},
                             {"I5_09", M("700.00")},
                             {"I5_10", M("300.00")},
                             {"I6_10", M("13500.50")},
                             {"OPT_20", Txt("N")},
                             {"OPT_20E", Txt("S")}});
  // Every month's OR value is 2500, while OD is 1000 plus the month (1001 in January, 1012 in
  // December), so a month printed in the wrong column shows up.
  for (int mm = 1; mm <= 12; ++mm) {
    const std::string m = (mm < 10 ? "0" : "") + std::to_string(mm);
    r.Declare("I3_" + m + "OR", core::Value(core::Decimal::FromInt(2500)));
    r.Declare("I3_" + m + "OD", core::Value(core::Decimal::FromInt(1000 + mm)));
  }
  // Every species, each column different: initial, purchases, births,
  // consumption and losses, sales.
  const char* species[] = {"B", "S", "C", "A", "V1"};
  // I7_<k><species> is (s+1)*100 + 7k: bovines get 107, 114, 121, 128 and 135, and each later
  // species adds 100 to every column.
  for (int s = 0; s < 5; ++s) {
    for (int k = 1; k <= 5; ++k) {
      r.Declare("I7_" + std::to_string(k) + species[s],
                core::Value(core::Decimal::FromInt((s + 1) * 100 + k * 7)));
    }
  }
  return r;
}

// One table 16 property row carrying both the Brazilian address fields and the abroad fields
// (country "063", receipts, expenses and result).
core::VariableMap Property(const char* place) {
  return Row({{"CPF", Txt("12345678909")},
              {"ATV_BRASIL", Txt(place)},
              {"I2R_00", Num(1)},
              {"I2R_01", Txt("FAZENDA BOA VISTA")},
              {"I2R_02", M("125.50")},
              {"I2R_03", Txt("12345678")},
              {"I2R_04", M("50.00")},
              {"I2R_05", Num(2)},
              {"I2R_06", Txt("ESTRADA MUNICIPAL KM 12")},
              {"I2R_07", Num(11)},
              {"NUM_IMR", Txt("S/N")},
              {"COMP_IMR", Txt("SITIO DO MEIO")},
              {"UF_IMR", Txt("MG")},
              {"DISTR_IMR", Txt("UBERABA")},
              {"CODM_IMR", Txt("3170107")},
              {"CEP_IMR", Num(38000000)},
              {"CAEPF", Txt("12345678901234")},
              {"INSCR_ES", Txt("0012345")},
              {"TIPO_CONTR", Num(1)},
              {"NOME_CONTR", Txt("JOSE DA SILVA")},
              {"PERC_CONTR", M("50.00")},
              {"CPFPJ_CONT", Txt("98765432100")},
              {"CODPAIS", Txt("063")},
              {"RECEXT", M("90000.00")},
              {"DESEXT", M("30000.00")},
              {"RESUS", M("15000.00")}});
}

// The description of both the asset (table 17) and the debt (table 18), long enough that each must
// wrap onto a second row.
const std::string kLong =
    "TRATOR AGRICOLA MARCA X MODELO Y ANO 2015 CHASSI 9BWZZZ377VT004251 ADQUIRIDO DE "
    "FULANO DE TAL EM 10/03/2015 POR MEIO DE FINANCIAMENTO BANCARIO QUITADO EM 2019";

// A taxpayer with one Brazil row in each of tables 15 to 18; abroad also sets AAR_EXTER to "S" and
// adds an "N" row to tables 15 and 16.
DeclarationData Taxpayer(int ledger_mode, bool abroad) {
  DeclarationData d;
  d.vars = Row({{"CPF", Txt("12345678909")},
                {"NOMECONTR", Txt("MARIA PRODUTORA RURAL")},
                {"TEMRURAL", Txt("S")},
                {"AAR_EXTER", Txt(abroad ? "S" : "N")}});
  d.tables[15] = {Activity("S", ledger_mode)};
  d.tables[16] = {Property("S")};
  d.tables[17] = {Row({{"ATV_BRASIL", Txt("S")},
                       {"ITEM", Num(1)},
                       {"CODIGO", Num(2)},
                       {"I8R_0", Num(1)},
                       {"I8R_1", Txt(kLong.c_str())},
                       {"I8R_2", M("85000.00")}})};
  d.tables[18] = {Row({{"ATV_BRASIL", Txt("S")},
                       {"ITEM", Num(1)},
                       {"I9R_0", Num(1)},
                       {"I9R_1", Txt(kLong.c_str())},
                       {"I9R_2", M("40000.00")},
                       {"I9R_3", M("25000.00")}})};
  if (abroad) {
    d.tables[15].push_back(Activity("N", 0));
    d.tables[16].push_back(Property("N"));
  }
  return d;
}

// The rate and the country lookup are fixed so the golden files stay stable; only code "063" has a
// name, and any other code gets an empty name.
RuralAnnexOptions Options() {
  RuralAnnexOptions o;
  o.dollar_rate = Money("4.0301");
  o.country_name = [](const std::string& code) {
    return code == "063" ? std::string("ARGENTINA") : std::string();
  };
  return o;
}

class RuralAnnexTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_OK(env_.CreateDir("/w")); }

  // Prints the Brazil section, then, with abroad_too, the abroad section into the same output; a
  // failed read returns an empty string, which then decodes as no pages.
  std::string Printed(const DeclarationData& d, RuralParts parts, const RuralAnnexOptions& o,
                      bool abroad_too = false) {
    auto out = PrintOutput::Create(env_, "/w/NAO-DOS.TXT");
    EXPECT_TRUE(out.ok());
    RuralAnnex(**out, d, true, parts, o);
    if (abroad_too) RuralAnnex(**out, d, false, parts, o);
    EXPECT_OK((*out)->Close());
    auto bytes = platform::ReadWholeFile(env_, "/w/NAO-DOS.TXT");
    return bytes.ok() ? *bytes : std::string();
  }

  platform::MemoryEnv env_;
};

// TIPO_LANCA 2 selects the digital cash book layout of the property blocks, and the result is
// compared with its golden file.
TEST_F(RuralAnnexTest, DigitalCashBookPropertyBlocks) {
  ::dodu::testing::ExpectGoldenBytes(
      "print", "rural_annex_digital.txt",
      Printed(Taxpayer(2, false), RuralParts::kBoth, Options()));
}

// Mode 0 with abroad data puts both sections in one file to compare with the golden file.
TEST_F(RuralAnnexTest, CondensedTableAndAbroad) {
  ::dodu::testing::ExpectGoldenBytes(
      "print", "rural_annex_abroad.txt",
      Printed(Taxpayer(0, true), RuralParts::kBoth, Options(), true));
}

// Each case gives the page set, whether any tables exist, the expected page count and which part's
// heading must appear.
TEST_F(RuralAnnexTest, PartsOfEachPageSet) {
  struct Case {
    RuralParts parts;
    bool has_activity;
    size_t pages;
    bool first, second;
  } cases[] = {
      {RuralParts::kBoth, true, 2, true, true},
      {RuralParts::kFirst, true, 1, true, false},
      {RuralParts::kSecond, true, 1, false, true},
      // No activity record: the first part is left out, the second prints
      // its empty lists.
      {RuralParts::kBoth, false, 1, false, true},
      {RuralParts::kFirst, false, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.parts));
    SCOPED_TRACE(c.has_activity);
    DeclarationData d = Taxpayer(0, false);
    // Clearing every table, not just table 15, also empties the property, asset and debt lists.
    if (!c.has_activity) d.tables.clear();
    const auto pages = PageTexts(Printed(d, c.parts, Options()));
    ASSERT_EQ(pages.size(), c.pages);
    bool first = false, second = false;
    for (const auto& p : pages) {
      // Whichever part prints, each page carries the Brazil section heading.
      EXPECT_TRUE(PageHas(p, "ATIVIDADE RURAL - BRASIL"));
      first = first || PageHas(p, "DADOS E IDENTIFICACAO DA ATIVIDADE E DO IMOVEL EXPLORADO");
      second = second || PageHas(p, "MOVIMENTACAO DO REBANHO");
    }
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(second, c.second);
    if (!c.has_activity && c.second) {
      int empty = 0;
      // Counts lines that start with "Sem informacoes": the two empty lists of the second part.
      for (const std::string& l : pages.back()) empty += l.find("Sem informacoes") == 0;
      EXPECT_EQ(empty, 2);
    }
  }
}

TEST_F(RuralAnnexTest, HerdFinalStockAndWrappedDescriptions) {
  // The second part of the default taxpayer fits on exactly one page.
  const auto pages = PageTexts(Printed(Taxpayer(0, false), RuralParts::kSecond, Options()));
  ASSERT_EQ(pages.size(), 1u);
  // Bovines: 107 + 114 + 121 - 128 - 135 = 79; others: (s+1)*100 + 7..35.
  const std::vector<std::pair<std::string, std::string>> finals = {
      {"BOVINOS/BUFALINOS", "79,00"}, {"SUINOS", "179,00"}, {"CAPRINOS E OVINOS", "279,00"},
      {"ASININOS E MUARES", "379,00"}, {"OUTROS", "479,00"}};
  for (const auto& [name, final_stock] : finals) {
    bool found = false;
    for (const std::string& l : pages[0]) {
      // rfind(name, 0) tests whether the line starts with the species name.
      if (l.rfind(name, 0) != 0) continue;
      found = true;
      // The final stock is the last text on the line, so the line's tail up to its last non-blank
      // must equal it.
      EXPECT_EQ(l.substr(l.find_last_not_of(' ') + 1 - final_stock.size()), final_stock) << l;
    }
    EXPECT_TRUE(found) << name;
  }
  // The asset's and the debt's descriptions go on a second row, none of the
  // text lost.
  int rows_with_text = 0;
  for (const std::string& l : pages[0]) {
    rows_with_text += l.find("TRATOR AGRICOLA") != std::string::npos ||
                      l.find("QUITADO EM 2019") != std::string::npos;
  }
  // Four rows: the asset and the debt each wrap onto two rows, one holding the start "TRATOR
  // AGRICOLA" and one the end "QUITADO EM 2019"; unwrapped text would give two, and lost text
  // fewer.
  EXPECT_EQ(rows_with_text, 4);
}

TEST_F(RuralAnnexTest, ContinuedListRepeatsHeading) {
  DeclarationData d = Taxpayer(0, false);
  // Items 2 to 40 copy the first asset with a new number and a short description, giving 40
  // assets.
  for (int i = 2; i <= 40; ++i) {
    core::VariableMap a = d.tables[17].front();
    a.Set("ITEM", core::Value(core::Decimal::FromInt(i)));
    a.Set("I8R_1", core::Value(std::string("CERCA ") + std::to_string(i)));
    d.tables[17].push_back(a);
  }
  RuralAnnexOptions o = Options();
  // Thirty lines per page forces the 40-item list onto more than one page.
  o.lines_per_page = 30;
  const auto pages = PageTexts(Printed(d, RuralParts::kSecond, o));
  ASSERT_GE(pages.size(), 2u);
  // The continued page repeats the section heading, the list title and the column heading "ITEM
  // COD".
  EXPECT_TRUE(PageHas(pages[1], "ATIVIDADE RURAL - BRASIL"));
  EXPECT_TRUE(PageHas(pages[1], "BENS DA ATIVIDADE RURAL"));
  EXPECT_TRUE(PageHas(pages[1], "ITEM COD"));
  // PageTexts sizes a page by its highest row plus one, so this keeps every used row at or below
  // 30.
  for (const auto& p : pages) EXPECT_LE(p.size(), 31u);
  // The last item still prints, on the last page.
  EXPECT_TRUE(PageHas(pages.back(), "CERCA 40"));
}

}  // namespace
}  // namespace dodu::print::rural_test
