// Golden screen dumps of the assets profiles: headings, first columns and
// footings of each list over a small declaration.
#include <gtest/gtest.h>

#include "entry/assets_testutil.h"
#include "entry/record_browser.h"
#include "store/opener.h"

namespace dodu::entry::testing {
namespace {

// A small declaration for the dumps: two assets, one debt, three heir-share rows, two losses, and
// asset_line 1.
class AssetsGoldenTest : public AssetsTest {
 protected:
  AssetsGoldenTest() {
    Put(assets, {{"I7_0", "10"}, {"I7_1", "1"}, {"I7_2", "Apartamento na Rua das Flores, 100"},
                 {"I7_3", "250000"}, {"I7_4", "250000"}, {"I7_5", "11"}, {"I7_6", "1"},
                 {"JA_FEZ", "P"}, {"I7_9", "250000"}});
    Put(assets, {{"I7_0", "20"}, {"I7_1", "2"}, {"I7_2", "Automóvel placa ABC1234"},
                 {"I7_3", "45000"}, {"I7_4", "38500.50"}, {"I7_5", "21"}, {"JA_FEZ", "S"}});
    Put(debts, {{"I8_0", "10"}, {"I8_1", "1"}, {"I8_2", "Financiamento imobiliário"},
                {"I8_3", "80000"}, {"I8_4", "70000"}, {"I8_5", "11"}, {"I8_7", "12000"},
                {"I8_6", "80000"}});
    Put(shares, {{"REFEREN", "1"}, {"NOMEDEPEN", "Ana Herdeira"}, {"CODIGBEM", "11"},
                 {"PERCENT", "50"}});
    Put(shares, {{"REFEREN", "1"}, {"DATPARCE", "20190510"}, {"VALPARCE", "5000"},
                 {"NOMEDEPEN", "segunda"}});
    Put(shares, {{"REFEREN", "1"}, {"DATPARCE", "20190210"}, {"VALPARCE", "5000"},
                 {"NOMEDEPEN", "primeira"}, {"PARCELAN", "T"}});
    Put(losses, {{"DESCRICAO", "Ações 2017"}, {"PREJUIZO", "1500.50"}});
    Put(losses, {{"DESCRICAO", "Fundos"}, {"PREJUIZO", "200"}});
    state.presets.asset_line = 1;
  }

  // Builds the profile, clears the screen in the COR_TEL1 colour, draws a browser over the
  // profile's area and answers the terminal's UTF-8 dump; a profile that fails to build answers
  // "", so its golden comparison fails.
  std::string Dump(int number) {
    Result<Profile> p = registry.Build(ec, number, 1);
    EXPECT_TRUE(p.ok()) << number;
    if (!p.ok()) return "";
    tk.Fill(0, 0, screen::kScreenRows - 1, screen::kScreenCols - 1, ' ',
            static_cast<screen::Attr>(tk.colours().COR_TEL1));
    RecordBrowser b(ec, *p, *areas.Get(p->area), p->rect);
    Status st = b.Init();
    EXPECT_TRUE(st.ok()) << number << ": " << st.ToString();
    // Profile 27 is reordered by its current column before drawing, so its dump shows that order.
    if (number == 27) {
      EXPECT_TRUE(b.OrderByCurrentColumn().ok());
    }
    b.Draw();
    return term.DumpUtf8();
  }
};

TEST_F(AssetsGoldenTest, EveryProfile) {
  // Opens area 52 so that kAssetTextsArea can take a row before the dumps.
  ENTRY_ASSERT_OK(store::ABERTURA(ctx, areas, 52));
  Put(*areas.Get(store::kAssetTextsArea),
      {{"DESCRICAO", "Saldo em conta corrente no Banco Exemplo"}, {"CODIGO", "61"}});
  for (int n : {5, 6, 8, 9, 22, 23, 21, 27, 31, 13}) {
    ExpectGolden("assets_profile_" + std::to_string(n), Dump(n));
  }
}

TEST_F(AssetsGoldenTest, EstateHeadings) {
  // A final declaration draws profile 5 with other headings, kept in a golden of its own.
  declaration.final_declaration = true;
  ExpectGolden("assets_profile_5_estate", Dump(5));
}

}  // namespace
}  // namespace dodu::entry::testing
