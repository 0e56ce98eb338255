// The capital-gain statements through the real program: gains computed by
// the gains library and stored in the data folder's tables 07 and 08 as the
// gain screen stores them, printed by `batch print` with the whole
// declaration (report 1) and alone (report 6). The printed tax, taxable gain
// and exempt amount are the stored ones, on their rows of the PDF text, and
// nothing is named as left out.
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/picture.h"
#include "gains/gains_fixture.h"
#include "import/testutil.h"
#include "platform/env.h"
#include "print/gain_statement_testutil.h"
#include "store/table.h"
#include "batch/batch_binary_fixture.h"
#include "test_paths.h"

namespace dodu::batch::gains_print_test {
namespace {

namespace it = dodu::import::testing;

const char kGainsTaxpayer[] = "11144477735";

class BatchGainsPrintTest : public binary_test::BatchBinaryTest {
 protected:
  // Appends `row` to the data folder's table `file`, each value into the field
  // of its name that the table has.
  void AppendValues(const std::string& file, const core::VariableMap& row) {
    std::unique_ptr<platform::Env> env = platform::NewPosixEnv();
    auto t = store::Table::Open(*env, folder_ + "/data/" + file, store::Sharing::kExclusive);
    ASSERT_TRUE(t.ok()) << t.status().ToString();
    store::Record r = (*t)->BlankRecord();
    for (const store::FieldSpec& field : r.layout().fields()) {
      const std::string& name = field.name;
      if (!row.Has(name)) continue;
      const core::Value& value = row.Get(name);
      Status put = Status::Ok();
      if (const auto* s = std::get_if<std::string>(&value)) put = r.PutText(name, *s);
      if (const auto* n = std::get_if<core::Decimal>(&value)) put = r.PutNumber(name, *n);
      if (const auto* d = std::get_if<core::Date>(&value)) put = r.PutDate(name, *d);
      ASSERT_TRUE(put.ok()) << name << ": " << put.ToString();
    }
    ASSERT_TRUE(r.PutText("CPF", kGainsTaxpayer).ok());
    ASSERT_TRUE((*t)->Append(r).ok());
  }
};

// The line of `text` holding `label`.
std::string LineOf(const std::string& text, const std::string& label) {
  const size_t at = text.find(label);
  if (at == std::string::npos) return "<no " + label + ">";
  const size_t start = text.rfind('\n', at) + 1;
  return text.substr(start, text.find('\n', at) - start);
}

std::string Shown(const core::Decimal& v) {
  const std::string t = core::Transform(v, "@Ez 999,999,999.99");
  return t.substr(t.find_first_not_of(' '));
}

TEST_F(BatchGainsPrintTest, TheStatementsPrintWithTheDeclarationAndAlone) {
  std::string out, err;
  ASSERT_EQ(Run("init " + Folders(), out, err), 0) << err;
  it::Rec header = it::Header(2020);
  header.Put(22, kGainsTaxpayer).Text(40, 53, "ANA MARIA SOUZA");
  it::Rec id = it::Identification();
  id.Put(3, kGainsTaxpayer).Text(14, 53, "ANA MARIA SOUZA").Put(389, "N");
  it::Rec end = it::End();
  end.Put(3, kGainsTaxpayer);
  const std::string dec = folder_ + "/" + kGainsTaxpayer + "-IRPF-A-2020-2019-ORIGI.DEC";
  std::ofstream(dec, std::ios::binary) << it::File({header, id, end});
  ASSERT_EQ(Run("import " + Folders() + " '" + dec + "'", out, err), 0) << err;

  // A house and shares sold at once and a currency sale, as the gain screen
  // leaves them.
  const gains::testing::SixGains six = gains::testing::MakeSixGains();
  gains::Gain house = six.gains[2];
  gains::Gain shares;
  shares.bem_nro = 7;
  shares.tipo_bem = gains::kParticipation;
  shares.codnatur = 1;
  shares.tipopart = 1;
  shares.natuoper = "Acoes";
  shares.parcompra = 'S';
  shares.data_ali = gains::testing::D(2019, 10, 7);
  shares.val_ali = gains::testing::Dec("50000");
  shares.lei_11083 = gains::testing::Dec("2.50");
  std::vector<gains::CostRow> costs = six.costs;
  gains::testing::Compute(
      shares,
      {gains::testing::Movement(7, gains::kPurchase, "2000", "44000", gains::testing::D(2018, 3, 1)),
       gains::testing::Movement(7, gains::kSale, "2000", "0", gains::testing::D(2019, 10, 7))},
      costs);
  for (const gains::Gain& g : {house, shares, six.gains[5]}) {
    AppendValues("IMP0720.DBF", print::gain_testing::GainRow(
                                    g, {{"CPFADQ", "529.982.247-25"}, {"NOME_ADQ", "BRUNO LIMA"}}));
    for (const gains::CostRow& c : costs) {
      if (c.bem_nro == g.bem_nro) AppendValues("IMP0820.DBF", print::gain_testing::CostValues(c));
    }
  }
  ASSERT_EQ(Run("reindex " + Folders(), out, err), 0) << err;

  const std::string whole = folder_ + "/whole.pdf", gains_only = folder_ + "/gains.pdf";
  ASSERT_EQ(Run("print " + Folders() + " --report 1 --pdf '" + whole + "' " + kGainsTaxpayer, out,
                err),
            0)
      << err;
  EXPECT_EQ(out, std::string(kGainsTaxpayer) + "\timpresso\n");
  // The gains are printed, not named as left out.
  EXPECT_EQ(err.find("ganhos de capital"), std::string::npos) << err;
  ASSERT_EQ(Run("print " + Folders() + " --report 6 --pdf '" + gains_only + "' " + kGainsTaxpayer,
                out, err),
            0)
      << err;
  EXPECT_EQ(out, std::string(kGainsTaxpayer) + "\timpresso\n");

  std::optional<std::string> text = PdfLayoutText(whole);
  std::optional<std::string> alone = PdfLayoutText(gains_only);
  if (!text || !alone) GTEST_SKIP() << "no pdftotext";
  // The statements follow the declaration's pages; the house's carries the
  // stored figures on their rows.
  const size_t house_at = text->find("GANHOS DE CAPITAL N. 03");
  ASSERT_NE(house_at, std::string::npos);
  const std::string statements = text->substr(text->rfind('\f', house_at) + 1);
  EXPECT_NE(LineOf(statements, "Ganho de capital de alineacao atual:").find(Shown(house.gan_triv)),
            std::string::npos);
  EXPECT_NE(LineOf(statements, "Imposto devido ").find(Shown(house.val_imposv)), std::string::npos);
  EXPECT_NE(LineOf(statements, "Rendimento isento e nao-tributavel").find(Shown(house.val_naotri)),
            std::string::npos);
  // The tax withheld on the shares.
  EXPECT_NE(LineOf(statements, "Imposto Renda retido (lei 11.033)").find("2,50"),
            std::string::npos);
  EXPECT_NE(statements.find("GANHOS DE CAPITAL N. 07"), std::string::npos);
  // The whole declaration never prints a currency gain; report 6 prints every gain.
  EXPECT_EQ(text->find("MOEDA EM ESPECIE"), std::string::npos);
  EXPECT_NE(alone->find("MOEDA EM ESPECIE"), std::string::npos);
  // Report 6's statements of the house and the shares are those of the whole
  // declaration, page for page.
  auto pages = [](const std::string& t) {
    std::vector<std::string> out;
    std::stringstream in(t);
    std::string page;
    while (std::getline(in, page, '\f')) out.push_back(page);
    return out;
  };
  const std::vector<std::string> whole_pages = pages(statements);
  int compared = 0;
  for (const std::string& page : pages(*alone)) {
    if (page.find("MOEDA EM ESPECIE") != std::string::npos) break;
    if (page.find_first_not_of(" \n") == std::string::npos) continue;
    EXPECT_TRUE(std::find(whole_pages.begin(), whole_pages.end(), page) != whole_pages.end())
        << page;
    ++compared;
  }
  EXPECT_GE(compared, 2);
}

}  // namespace
}  // namespace dodu::batch::gains_print_test
