// The rural cash book: entries of a property owned in part at the owner's
// share outside the digital cash book and whole in it, the digital cash
// book's second row, the month totals of the activity's grid, an entry naming
// no property taken whole, an entry without a date passed over, the totals-
// only mode printing nothing, and the summary page.
#include "print/rural_cash_book.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "golden_bytes.h"
#include "platform/memory_env.h"
#include "platform/testutil.h"
#include "print/run_testutil.h"

namespace dodu::print::rural_book_test {
namespace {

using testing::Money;
using testing::Num;
using testing::PageHas;
using testing::PageTexts;
using testing::Row;
using testing::Txt;

// Wraps a parsed money amount in a Value.
core::Value M(const char* text) { return core::Value(Money(text)); }

// One table 19 cash book entry; month 0 leaves DT_LC as a default Date, which the tests expect to
// be passed over.
core::VariableMap Entry(int month, int day, const char* what, const char* value, const char* kind,
                        int property) {
  core::VariableMap r = Row({{"ATV_BRASIL", Txt("S")},
                             {"DESCR", Txt(what)},
                             {"VALOR", M(value)},
                             {"TIPOCR", Txt(kind)},
                             {"NROIMO", Num(property)},
                             {"ID_PARTIC", Txt("12345678000195")},
                             {"TIPODOC", Num(1)},
                             {"NUM_DOC", Txt("NF 4411")},
                             {"COD_CONTA", Num(1)}});
  r.Declare("DT_LC", core::Value(month == 0 ? core::Date()
                                            : *core::Date::FromYmd(2019, month, day)));
  return r;
}

// January's grid holds receipts of 2000.02 and expenses of 500.00, and March's receipts 5000.00;
// property 1 is owned at 50% and property 2 at 100%.
DeclarationData Taxpayer(int ledger_mode) {
  DeclarationData d;
  d.vars = Row({{"CPF", Txt("12345678909")},
                {"NOMECONTR", Txt("MARIA PRODUTORA RURAL")},
                {"TEMRURAL", Txt("S")}});
  core::VariableMap activity = Row({{"ATV_BRASIL", Txt("S")},
                                    {"TIPO_LANCA", Num(ledger_mode)},
                                    {"I4R_01", M("7000.02")},
                                    {"I4R_02", M("500.00")}});
  activity.Declare("I3_01OR", core::Value(Money("2000.02")));
  activity.Declare("I3_01OD", core::Value(Money("500.00")));
  activity.Declare("I3_03OR", core::Value(Money("5000.00")));
  d.tables[15] = {activity};
  d.tables[16] = {Row({{"ATV_BRASIL", Txt("S")}, {"I2R_00", Num(1)}, {"I2R_04", M("50.00")}}),
                  Row({{"ATV_BRASIL", Txt("S")}, {"I2R_00", Num(2)}, {"I2R_04", M("100.00")}})};
  d.tables[19] = {Entry(1, 10, "VENDA DE LEITE", "1000.01", "C", 1),
                  Entry(1, 12, "VENDA DE OVOS", "1000.01", "C", 1),
                  Entry(1, 15, "RACAO", "300.00", "D", 2),
                  // Property 7 is no longer in the list: taken whole.
                  Entry(1, 20, "ADUBO", "200.00", "D", 7),
                  Entry(0, 0, "SEM DATA", "999.00", "C", 0),
                  Entry(3, 5, "VENDA DE BEZERROS", "5000.00", "C", 2)};
  return d;
}

class RuralCashBookTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_OK(env_.CreateDir("/w")); }

  std::string Printed(const DeclarationData& d, const CashBookOptions& b, bool summary) {
    auto out = PrintOutput::Create(env_, "/w/NAO-DOS.TXT");
    EXPECT_TRUE(out.ok());
    // Each run uses default annex options; summary asks for the summary page after the entries.
    RuralCashBook(**out, d, b, summary, RuralAnnexOptions{});
    EXPECT_OK((*out)->Close());
    auto bytes = platform::ReadWholeFile(env_, "/w/NAO-DOS.TXT");
    return bytes.ok() ? *bytes : std::string();
  }

  platform::MemoryEnv env_;
};

// A missing line returns a "<no ...>" marker, so the failure message names the text that was
// missing.
std::string LineWith(const std::vector<std::string>& page, const std::string& text) {
  for (const std::string& l : page) {
    if (l.find(text) != std::string::npos) return l;
  }
  return "<no " + text + ">";
}

// Mode 0 takes property 1 at its 50% share and mode 2 (digital cash book) takes it whole; the
// January receipts total goes with it, 1.000,01 against 2.000,02.
TEST_F(RuralCashBookTest, SharesSecondRowAndTheGridsTotals) {
  struct Case {
    int mode;
    const char* milk;            // the entry of the property at 50 %
    const char* january_totals;  // receipts of the grid (SOMA_RUR)
    bool second_row;
  } cases[] = {
      // Each entry at the share is cut to cents; the month's total is the
      // grid's: 500.005 + 500.005 cut once.
      {0, "500,00", "1.000,01", false},
      {2, "1.000,01", "2.000,02", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    CashBookOptions b;
    // With these options one page is expected, holding January but not March's entry.
    b.quemes = 2;
    b.first_month = 1;
    const auto pages = PageTexts(Printed(Taxpayer(c.mode), b, false));
    ASSERT_EQ(pages.size(), 1u);
    const std::vector<std::string>& p = pages[0];
    EXPECT_NE(LineWith(p, "VENDA DE LEITE").find(c.milk), std::string::npos) << LineWith(p, "LEITE");
    // ADUBO names property 7, which is not in table 16, so its 200,00 prints whole in both modes.
    EXPECT_NE(LineWith(p, "ADUBO").find("200,00"), std::string::npos);
    EXPECT_NE(LineWith(p, "Totais do Mes").find(c.january_totals), std::string::npos)
        << LineWith(p, "Totais do Mes");
    // January's expense total is 500,00 in both modes.
    EXPECT_NE(LineWith(p, "Totais do Mes").find("500,00"), std::string::npos);
    EXPECT_FALSE(PageHas(p, "SEM DATA"));
    EXPECT_FALSE(PageHas(p, "BEZERROS"));
    // Only the digital cash book prints the second row of participant, document, account and
    // property.
    EXPECT_EQ(PageHas(p, "cpf/cnpj: 12345678000195"), c.second_row);
    if (c.second_row) {
      EXPECT_NE(LineWith(p, "cpf/cnpj:").find("N.Fiscal NF 4411"), std::string::npos);
      EXPECT_NE(LineWith(p, "cpf/cnpj:").find("Banco 1 Imo 1"), std::string::npos);
    }
  }
}

TEST_F(RuralCashBookTest, TotalsOnlyModePrintsNothing) {
  // Mode 1 prints no entries and no summary, even when the summary is asked for.
  EXPECT_TRUE(PageTexts(Printed(Taxpayer(1), CashBookOptions{}, true)).empty());
}

TEST_F(RuralCashBookTest, EveryMonthWithTermsAndSummary) {
  ::dodu::testing::ExpectGoldenBytes("print", "rural_cash_book_lcdpr.txt",
                                     Printed(Taxpayer(2), CashBookOptions{}, true));
  // The same run decoded to pages: its last page must be the summary, with the Brazil heading and
  // "RECEITAS E DESPESAS".
  const auto pages = PageTexts(Printed(Taxpayer(2), CashBookOptions{}, true));
  ASSERT_FALSE(pages.empty());
  EXPECT_TRUE(PageHas(pages.back(), "ATIVIDADE RURAL - BRASIL"));
  EXPECT_TRUE(PageHas(pages.back(), "RECEITAS E DESPESAS"));
  bool rural_term = false;
  // Some page must carry the rural-activity term text.
  for (const auto& p : pages) {
    rural_term = rural_term || PageHas(p, "na atividade rural,");
  }
  EXPECT_TRUE(rural_term);
}

}  // namespace
}  // namespace dodu::print::rural_book_test
