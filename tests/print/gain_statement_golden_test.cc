// Golden work files of the capital gains report: one statement of each kind,
// computed by the gains library as the gain screen leaves it, printed as the
// print run prints it and compared byte for byte in code page 850.
#include <gtest/gtest.h>

#include "gains/gains_fixture.h"
#include "golden_bytes.h"
#include "print/gain_statement.h"
#include "print/gain_statement_testutil.h"
#include "print/run_testutil.h"

namespace dodu::print::gain_testing {
namespace {

using gains::testing::Compute;
using gains::testing::D;
using gains::testing::Dec;
using gains::testing::MakeSixGains;
using gains::testing::Property;

void ExpectGainGolden(const std::string& name, const DeclarationData& d) {
  const std::string bytes = PrintedBytes([&](PrintOutput& out) {
    for (const core::VariableMap& row : d.Rows(7)) {
      ASSERT_TRUE(IMPRGAN(out, d, row, TestOptions(), 5).ok());
    }
  });
  ::dodu::testing::ExpectGoldenBytes("print", name, bytes);
  // A section started near the end of a page ran on past it (a property's
  // computation reached row 68 of a 60-row page): every page ends by row 60.
  for (const auto& page : testing::PageTexts(bytes)) {
    EXPECT_LE(page.size(), 61u) << name;
  }
}

gains::CostRow Parcel(int bem, const char* value, const core::Date& date) {
  gains::CostRow c;
  c.bem_nro = bem;
  c.valor_cust = Dec(value);
  c.data_cust = date;
  return c;
}

const std::vector<std::pair<std::string, std::string>> kHouseTexts = {
    {"ESPC_BEM",
     "CASA TERREA COM 3 QUARTOS, SALA, COZINHA E QUINTAL, CONSTRUIDA EM ETAPAS ENTRE 1985 E "
     "2012, MATRICULA 12.345 DO 2o CARTORIO"},
    {"RUAIMO", "RUA"},
    {"ENDEIMO", "DAS PALMEIRAS"},
    {"NUMIMO", "120"},
    {"COMPIMO", "FUNDOS"},
    {"BAIRIMO", "JARDIM AMERICA"},
    {"CEPIMO", "01234567"},
    {"MUNICIMO", "SAO PAULO"},
    {"UFIMO", "SP"},
    {"MAISDE1", "S"},
    {"CPFNOME", "111.444.777-35, JOAO DA SILVA, 52.998.224/0001-25, CONSTRUTORA BOA VISTA LTDA,"}};

// A house built in three parcels (the first before 1988), sold with brokerage
// to two buyers and half of it reinvested in another home.
TEST(GainStatementGolden, RealEstateThreeParcelsReinvested) {
  gains::Gain g = Property(1, "900000", D(2019, 8, 20), "300000", D(1985, 4, 10));
  g.parcompra = 'S';
  g.val_corr = Dec("27000");
  g.usa_art31 = 'S';
  g.val_parte = Dec("436500");
  std::vector<gains::CostRow> costs;
  Compute(g,
          {Parcel(1, "100000", D(1985, 4, 10)), Parcel(1, "120000", D(2000, 6, 1)),
           Parcel(1, "80000", D(2012, 9, 15))},
          costs);
  DeclarationData d = GainsDeclaration();
  AddGain(d, g, costs, kHouseTexts);
  ExpectGainGolden("gain_real_estate_parcels.txt", d);
}

// The movable asset abroad of the gains fixture: cost paid in both currencies
// (NQMOED 2), tax paid abroad.
TEST(GainStatementGolden, MovableAbroadBothCurrencies) {
  const gains::testing::SixGains six = MakeSixGains();
  DeclarationData d = GainsDeclaration();
  AddGain(d, six.gains[4], six.costs,
          {{"ESPC_BEM", "VEICULO NOS ESTADOS UNIDOS"}, {"CPFADQ", "000.000.000-00"},
           {"NOME_ADQ", "JOHN DOE"}});
  ExpectGainGolden("gain_movable_abroad.txt", d);
}

gains::Gain SharesSold() {
  gains::Gain g;
  g.bem_nro = 3;
  g.tipo_bem = gains::kParticipation;
  g.codnatur = 1;
  g.tipopart = 1;
  g.natuoper = "Acoes";
  g.parcompra = 'S';
  g.data_ali = D(2019, 10, 7);
  g.val_ali = Dec("50000");
  g.lei_11083 = Dec("2.50");
  return g;
}

// Shares bought twice and sold at once, with the tax withheld at the sale.
TEST(GainStatementGolden, ParticipationWithMovementsAndWithheldTax) {
  gains::Gain g = SharesSold();
  std::vector<gains::CostRow> costs;
  Compute(g,
          {gains::testing::Movement(3, gains::kPurchase, "1000", "20000", D(2017, 3, 1)),
           gains::testing::Movement(3, gains::kPurchase, "1000", "24000", D(2018, 3, 1)),
           gains::testing::Movement(3, gains::kSale, "2000", "0", D(2019, 10, 7))},
          costs);
  DeclarationData d = GainsDeclaration();
  AddGain(d, g, costs,
          {{"ESPC_BEM", "ACOES ORDINARIAS"}, {"CGC_SOCIE", "33000167000101"},
           {"CID_SOCIE", "RIO DE JANEIRO"}, {"EST_SOCIE", "RJ"}, {"CPFADQ", "VENDA EM BOLSA"}});
  ExpectGainGolden("gain_participation.txt", d);
}

TEST(GainStatementGolden, Currency) {
  const gains::testing::SixGains six = MakeSixGains();
  DeclarationData d = GainsDeclaration();
  AddGain(d, six.gains[5], six.costs, {{"CPFADQ", "123.456.789-09"}, {"NOME_ADQ", "CASA DE CAMBIO"}});
  ExpectGainGolden("gain_currency.txt", d);
}

// A flat sold in four monthly instalments, the last one received in June.
TEST(GainStatementGolden, InstalmentSaleWithTheFinalInstalment) {
  gains::Gain g = Property(7, "600000", D(2019, 3, 10), "400000", D(2011, 5, 2));
  g.ven_prazo = 'S';
  g.usu_440 = 'S';
  for (int m = 3; m <= 6; ++m) {
    g.months[m - 1].rec_mes = Dec("150000");
    g.months[m - 1].dia_rec = 10;
  }
  g.data_par = D(2019, 6, 10);
  std::vector<gains::CostRow> costs;
  Compute(g, {}, costs);
  for (int m = 3; m <= 6; ++m) g.months[m - 1].imp_pag = g.months[m - 1].imp_dev;
  g.imppago = g.val_imposp;
  DeclarationData d = GainsDeclaration();
  AddGain(d, g, costs, {{"ESPC_BEM", "APARTAMENTO 52"}, {"CPFADQ", "529.982.247-25"},
                        {"NOME_ADQ", "BRUNO LIMA"}});
  ExpectGainGolden("gain_instalments.txt", d);
}

// A car sold in 2018 whose instalments are received in 2019.
TEST(GainStatementGolden, SaleOfAnEarlierYear) {
  gains::Gain g;
  g.bem_nro = 2;
  g.tipo_bem = gains::kMovable;
  g.natuoper = "Venda";
  g.data_adq = D(2014, 1, 20);
  g.data_ali = D(2018, 11, 5);
  g.val_ali = Dec("200000");
  g.cus_atual = Dec("120000");
  g.vendaant = 'S';
  g.ven_prazo = 'S';
  g.per_tri = Dec("40");
  g.val_ante = Dec("200000");
  g.val_dife = Dec("100000");
  g.imp_dife = Dec("6000");
  for (int m = 1; m <= 2; ++m) g.months[m - 1].rec_mes = Dec("50000");
  std::vector<gains::CostRow> costs;
  Compute(g, {}, costs);
  g.val_recol = Dec("100000");
  DeclarationData d = GainsDeclaration();
  AddGain(d, g, costs, {{"ESPC_BEM", "AUTOMOVEL"}, {"CPFADQ", "529.982.247-25"},
                        {"NOME_ADQ", "BRUNO LIMA"}});
  ExpectGainGolden("gain_earlier_year.txt", d);
}

// Twelve parcels: the reductions table runs past the end of its page, which
// repeats the title block and the table's heading.
TEST(GainStatementGolden, PageBreakInsideTheReductionsTable) {
  gains::Gain g = Property(4, "2000000", D(2019, 12, 2), "300000", D(1990, 1, 5));
  g.parcompra = 'S';
  std::vector<gains::CostRow> rows;
  for (int i = 0; i < 12; ++i) rows.push_back(Parcel(4, "10000", D(1990 + i / 2, 1 + i % 12, 5)));
  std::vector<gains::CostRow> costs;
  Compute(g, rows, costs);
  DeclarationData d = GainsDeclaration();
  AddGain(d, g, costs, {{"ESPC_BEM", "TERRENO"}});
  ExpectGainGolden("gain_page_break.txt", d);
}

}  // namespace
}  // namespace dodu::print::gain_testing
