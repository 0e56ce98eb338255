// The rural-activity annex through the real program's `batch print`: an
// official file with a property in Brazil and one abroad, the months, a herd,
// a rural asset and a debt, imported and calculated, printed as report 3 and
// after the whole declaration; a taxpayer without rural activity passed over
// with its reason.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>

#include "batch/batch_binary_fixture.h"
#include "core/date.h"
#include "core/decimal.h"
#include "platform/env.h"
#include "store/table.h"
#include "import/gain_records.h"
#include "import/testutil.h"

namespace dodu::batch::rural_print_test {
namespace {

namespace it = dodu::import::testing;

// kRural is only the name of the rural declaration's file. kPlain is also written into the plain
// declaration's header, identification and end records.
constexpr char kRural[] = "22222222303";
constexpr char kPlain[] = "11144477735";

class BatchRuralPrintTest : public binary_test::BatchBinaryTest {
 protected:
  void SetUp() override {
    BatchBinaryTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    std::string out, err;
    ASSERT_EQ(Run("init " + Folders(), out, err), 0) << err;
    it::Rec header = it::Header(2020);
    header.Text(165, 10, "");
    // The herd's quantities are in hundredths, as the test's own sum shows: 10000 stands for 100
    // bovines.
    Import(kRural, it::File({header, it::Identification(), it::Property('0', "SITIO ALEGRE"),
                             it::RuralMonth(1, 1000000, 5000000), it::Herd('0', 1, 10000, 2000,
                                                                           500, 300, 1200),
                             it::RuralAsset('0', 1, 8500000), it::RuralDebt('0', 4000000, 2500000),
                             it::End()}));
    it::Rec plain_header = it::Header(2020);
    plain_header.Put(22, kPlain).Text(40, 53, "ANA MARIA SOUZA");
    it::Rec id = it::Identification();
    id.Put(3, kPlain).Text(14, 53, "ANA MARIA SOUZA").Put(389, "N");
    it::Rec end = it::End();
    end.Put(3, kPlain);
    Import(kPlain, it::File({plain_header, id, end}));
    // Only the rural declaration is calculated; the plain one stays as imported.
    ASSERT_EQ(Run("calc " + Folders() + " " + kRural, out, err), 0) << err;
  }

  // Writes the bytes under the official file name in the run's folder and imports them. A failed
  // ASSERT here ends only this helper, not SetUp.
  void Import(const std::string& cpf, const std::string& bytes) {
    const std::string dec = folder_ + "/" + cpf + "-IRPF-A-2020-2019-ORIGI.DEC";
    std::ofstream(dec, std::ios::binary) << bytes;
    std::string out, err;
    ASSERT_EQ(Run("import " + Folders() + " '" + dec + "'", out, err), 0) << err;
  }
};

TEST_F(BatchRuralPrintTest, AnnexAloneAndAfterTheDeclaration) {
  const std::string pdf = folder_ + "/rural.pdf";
  std::string out, err;
  ASSERT_EQ(Run("print " + Folders() + " --report 3 --pdf '" + pdf + "' " + kRural, out, err), 0)
      << err;
  EXPECT_EQ(out, std::string(kRural) + "\timpresso\n");
  // Without pdftotext, only the exit status and stdout are checked.
  if (std::optional<std::string> text = PdfLayoutText(pdf)) {
    for (const char* t : {"ATIVIDADE RURAL - BRASIL", "DADOS E IDENTIFICACAO DA ATIVIDADE",
                          "SITIO ALEGRE", "RECEITAS E DESPESAS", "APURACAO DO RESULTADO",
                          "MOVIMENTACAO DO REBANHO", "BENS DA ATIVIDADE RURAL", "TRATOR",
                          "DIVIDAS VINCULADAS A ATIVIDADE RURAL", "FINANCIAMENTO"}) {
      EXPECT_NE(text->find(t), std::string::npos) << t << "\n" << *text;
    }
    // Bovines: 100 + 20 + 5 - 3 - 12 = 110.
    const size_t herd = text->find("BOVINOS/BUFALINOS");
    ASSERT_NE(herd, std::string::npos);
    // The herd row runs from the label to the end of its line, so 110,00 must sit on that row.
    const std::string row = text->substr(herd, text->find('\n', herd) - herd);
    EXPECT_NE(row.find("110,00"), std::string::npos) << row;
  }

  // The whole declaration ends with the annex and names no part as not printed.
  const std::string whole = folder_ + "/whole.pdf";
  ASSERT_EQ(Run("print " + Folders() + " --report 1 --pdf '" + whole + "' " + kRural, out, err),
            0)
      << err;
  // The error output must not name the rural annex as left out of the whole declaration.
  EXPECT_EQ(err.find("atividade rural"), std::string::npos) << err;
  if (std::optional<std::string> text = PdfLayoutText(whole)) {
    EXPECT_NE(text->find("MOVIMENTACAO DO REBANHO"), std::string::npos);
  }
}

TEST_F(BatchRuralPrintTest, TaxpayerWithoutRuralActivityIsPassedOver) {
  const std::string pdf = folder_ + "/two.pdf";
  std::string out, err;
  // The run exits 1 because one taxpayer is not printed, yet the rural taxpayer still prints and
  // is the only one on stdout.
  EXPECT_EQ(Run("print " + Folders() + " --report 3 --pdf '" + pdf + "' " + kRural + " " + kPlain,
                out, err),
            1);
  EXPECT_EQ(out, std::string(kRural) + "\timpresso\n");
  EXPECT_NE(err.find(std::string(kPlain) + ": não impresso: "), std::string::npos) << err;
  EXPECT_NE(err.find("Contribuinte sem atividade rural"), std::string::npos) << err;

  // Alone, nothing prints and no PDF is written.
  const std::string none = folder_ + "/none.pdf";
  // With no printable taxpayer, no PDF file is created at all.
  EXPECT_EQ(Run("print " + Folders() + " --report 3 --pdf '" + none + "' " + kPlain, out, err), 1);
  EXPECT_NE(err.find("Contribuinte sem atividade rural"), std::string::npos) << err;
  std::ifstream missing(none);
  EXPECT_FALSE(missing.good());
}

// The cash book of the imported activity, kept by dated entries: one of the
// property (at 100 %) in January and one in March, every month printed with
// the terms.
TEST_F(BatchRuralPrintTest, RuralCashBook) {
  // Imported, the activity keeps its monthly totals only: no book, and the
  // taxpayer is not counted as printed.
  std::string out, err;
  const std::string totals = folder_ + "/totals.pdf";
  // While the activity keeps monthly totals only, report 4 prints nothing, reports nothing on
  // stdout, names the totals in its error, and writes no PDF.
  EXPECT_EQ(Run("print " + Folders() + " --report 4 --pdf '" + totals + "' " + kRural, out, err), 1);
  EXPECT_EQ(out, "");
  EXPECT_NE(err.find("totais"), std::string::npos) << err;
  EXPECT_FALSE(std::ifstream(totals).good());

  // The inner block ends the tables' lifetime before the print run opens the same files.
  std::unique_ptr<platform::Env> env = platform::NewPosixEnv();
  {
    auto activity =
        store::Table::Open(*env, folder_ + "/data/IMP1520.DBF", store::Sharing::kExclusive);
    ASSERT_TRUE(activity.ok()) << activity.status().ToString();
    for (uint32_t n = 1; n <= (*activity)->record_count(); ++n) {
      auto r = (*activity)->Read(store::RecNo{n});
      ASSERT_TRUE(r.ok());
      // Applied to every activity record: these two fields switch the activity from monthly totals
      // to dated entries, which the cash book needs.
      ASSERT_TRUE(r->PutNumber("TIPO_LANCA", core::Decimal()).ok());
      ASSERT_TRUE(r->PutLogical("SO_TOTAL", false).ok());
      ASSERT_TRUE((*activity)->Write(store::RecNo{n}, *r).ok());
    }
    auto ledger =
        store::Table::Open(*env, folder_ + "/data/IMP1920.DBF", store::Sharing::kExclusive);
    ASSERT_TRUE(ledger.ok()) << ledger.status().ToString();
    const struct {
      int month;
      const char* what;
      const char* value;
      const char* kind;
    } kEntries[] = {{3, "VENDA DE BEZERROS", "5000.00", "C"}, {1, "RACAO", "300.00", "D"}};
    for (const auto& e : kEntries) {
      store::Record r = (*ledger)->BlankRecord();
      ASSERT_TRUE(r.PutText("CPF", kRural).ok());
      ASSERT_TRUE(r.PutText("ATV_BRASIL", "S").ok());
      ASSERT_TRUE(r.PutDate("DT_LC", *core::Date::FromYmd(2019, e.month, 10)).ok());
      ASSERT_TRUE(r.PutText("DESCR", e.what).ok());
      ASSERT_TRUE(r.PutNumber("VALOR", *core::Decimal::Parse(e.value)).ok());
      ASSERT_TRUE(r.PutNumber("NROIMO", core::Decimal::FromInt(1)).ok());
      ASSERT_TRUE(r.PutText("TIPOCR", e.kind).ok());
      ASSERT_TRUE((*ledger)->Append(r).ok());
    }
  }
  const std::string pdf = folder_ + "/book.pdf";
  ASSERT_EQ(Run("print " + Folders() + " --report 4 --pdf '" + pdf + "' " + kRural, out, err), 0)
      << err;
  std::optional<std::string> text = PdfLayoutText(pdf);
  if (!text) return;
  const size_t feed = text->find("RACAO"), calves = text->find("VENDA DE BEZERROS");
  ASSERT_NE(feed, std::string::npos) << *text;
  ASSERT_NE(calves, std::string::npos) << *text;
  EXPECT_LT(feed, calves);
  // January's entry is on page 2 and March's on page 3, so each month with an entry gets its own
  // page and the page numbers run on across months.
  EXPECT_NE(text->find("Ref. Jan/2019 Pag. 002"), std::string::npos) << *text;
  EXPECT_NE(text->find("Ref. Mar/2019 Pag. 003"), std::string::npos) << *text;
  EXPECT_NE(text->find("na atividade rural,"), std::string::npos) << *text;

  // The plain taxpayer has no rural activity, so the book refuses it and the run exits 1.
  EXPECT_EQ(Run("print " + Folders() + " --report 4 --pdf '" + folder_ + "/none.pdf' " + kPlain,
                out, err),
            1);
  EXPECT_NE(err.find("Sem atividade rural para o Livro caixa"), std::string::npos) << err;
}

}  // namespace
}  // namespace dodu::batch::rural_print_test
