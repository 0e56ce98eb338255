/*
 * Tests the monthly instalment grid. FX_GANHO fills one month's taxed amount and tax from that
 * month's receipt, and warns on bad entries. GridTotals adds up the months into the gain's totals,
 * dates the last instalment, and checks receipts and brokerage against the declared sale.
 * CashSaleColumns puts a cash sale into its sale month. Each gain first goes through CALC_LUCRO,
 * and then FPER_TRI, before any month is filled, which is the order the fixture's Compute uses.
 * FX_GANHO takes a month from 1 to 12, while months[] is indexed from 0.
 */
#include "gains/instalments.h"

#include <gtest/gtest.h>

#include "gains/gain_chain.h"
#include "gains/gains_fixture.h"

namespace dodu::gains {
namespace {

using testing::D;
using testing::Dec;
using testing::Property;

// A movable asset in Brazil sold on 10/03/2019 for 100,000.00 at a cost of
// 60,000.00, in instalments: R1 40,000.00, PER_TRI 40.
Gain InstalmentSale() {
  Gain g;
  g.tipo_bem = kMovable;
  g.ven_prazo = 'S';
  g.data_ali = D(2019, 3, 10);
  g.val_ali = Dec("100000");
  g.cus_atual = Dec("60000");
  // An empty cost list, so the profit comes from CUS_ATUAL: 100,000 - 60,000 = 40,000.
  std::vector<CostRow> rows;
  (void)CALC_LUCRO(g, rows, DeclarationFacts{});
  // PER_TRI is the percent of each receipt that is taxed. Here 40,000 of 100,000 with no brokerage
  // gives 40.
  g.per_tri = FPER_TRI(g.gan_triv, g.val_ali, g.val_corr);
  return g;
}

TEST(InstalmentGridTest, MonthOfAMovableAsset) {
  Gain g = InstalmentSale();
  EXPECT_EQ(g.per_tri, Dec("40"));
  // Index 3 is April, which FX_GANHO below names as month 4.
  g.months[3].rec_mes = Dec("25000");
  EXPECT_TRUE(FX_GANHO(g, 4, Dec("40000")).empty());
  // 40 % of the 25,000 received is 10,000, and 15 % of that is the 1,500 of tax.
  EXPECT_EQ(g.months[3].val_tri, Dec("10000"));
  EXPECT_EQ(g.months[3].imp_dev, Dec("1500"));
}

TEST(InstalmentGridTest, MonthWarnings) {
  struct Case {
    const char* what;
    int month;
    const char* received;
    const char* brokerage;
    Messages messages;
  };
  // Month 2 falls before the March sale, 100,000.01 is above the 100,000 sale price, and 200 of
  // brokerage is above a 100 receipt.
  const Case cases[] = {
      {"before the sale month", 2, "1000", "0", {{"Atenção! Valor lançando em mês anterior a venda"}}},
      {"above the base", 5, "100000.01", "0",
       {{"A parcela recebida está maior do que o valor da Alienação"}}},
      {"brokerage above the receipt", 5, "100", "200",
       {{"Verifique valor da corretagem maior que o valor recebido!"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh gain per case, so no case sees the months set by another.
    Gain g = InstalmentSale();
    g.months[c.month - 1].rec_mes = Dec(c.received);
    g.months[c.month - 1].val_cor = Dec(c.brokerage);
    EXPECT_EQ(FX_GANHO(g, c.month, Dec("40000")), c.messages);
    // Even when brokerage exceeds the receipt, the taxed amount never goes below zero.
    EXPECT_GE(g.months[c.month - 1].val_tri, Decimal());
  }
}

TEST(InstalmentGridTest, WholePriceReceivedDatesTheLastInstalment) {
  Gain g = InstalmentSale();
  // Four receipts of 25,000 from March to June sum to exactly the 100,000 price. That is what
  // makes June the last instalment and its day (index 5) the date.
  for (int m : {3, 4, 5, 6}) g.months[m - 1].rec_mes = Dec("25000");
  g.months[5].dia_rec = 20;
  for (int m = 1; m <= 12; ++m) (void)FX_GANHO(g, m, Dec("40000"));
  EXPECT_TRUE(GridTotals(g).empty());
  EXPECT_EQ(g.data_par, D(2019, 6, 20));
  EXPECT_EQ(g.val_recol, Dec("100000"));
  // 4 x 10,000 is taxed, and 15 % of that gives the 6,000 of tax.
  EXPECT_EQ(g.val_tribu, Dec("40000"));
  EXPECT_EQ(g.val_imposp, Dec("6000"));

  g.months[5].dia_rec = 0;
  // Reset so the blank check below shows GridTotals set no date when the day is missing.
  g.data_par = Date();
  EXPECT_EQ(GridTotals(g), Messages{{"Falta colocar o dia da última parcela"}});
  EXPECT_TRUE(g.data_par.IsBlank());
}

TEST(InstalmentGridTest, ReceivingMoreThanThePriceWarnsWithTheNote) {
  Gain g = InstalmentSale();
  for (int m : {3, 4, 5, 6}) g.months[m - 1].rec_mes = Dec("25000");
  // July adds 1,500, so 101,500 is received against 100,000 declared. The amounts are shown in
  // Brazilian notation, and no last-instalment date is set.
  g.months[6].rec_mes = Dec("1500");
  const Messages got = GridTotals(g);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], (Message{"R$ 101.500,00 recebido nas parcelas é maior que o valor ",
                             "declarado inicialmente de R$ 100.000,00", kReceivedMoreNote}));
  EXPECT_TRUE(g.data_par.IsBlank());
}

TEST(InstalmentGridTest, BrokerageAndReinvestmentAgainstTheDeclared) {
  Gain g = InstalmentSale();
  // Set after InstalmentSale, so it counts only as the declared brokerage against which the
  // months' brokerage is checked.
  g.val_corr = Dec("1000");
  g.months[3].rec_mes = Dec("25000");
  g.months[3].val_cor = Dec("1200");
  Messages got = GridTotals(g);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], (Message{"R$ 1.200,00 de corretagem abatido nas parcelas é maior",
                             "que a corretagem declarada de R$ 1.000,00"}));
  // With the last instalment known, less than declared is "menor".
  g.months[3].val_cor = Dec("800");
  // One receipt of the full price with a day makes this month the last instalment, so 800 is
  // reported as less than the 1,000 declared.
  g.months[3].rec_mes = Dec("100000");
  g.months[3].dia_rec = 5;
  got = GridTotals(g);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0][0], "R$ 800,00 de corretagem abatido nas parcelas é menor");
}

TEST(InstalmentGridTest, PropertyMonthWithReinvestment) {
  // Sold for 500,000.00 (cost 300,000.00, 03/2010), half reinvested; a month
  // receives 100,000.00 of which 50,000.00 is reinvested: net 100,000.00, cost part
  // 60,000.00, v1 40,000.00, FR2 0.31670864 (109 months) -> v4 27,331.65; v4 x 50 %
  // rounded is not 50,000, so the reduction is v4 x 50,000 / 100,000 = 13,665.82.
  Gain g = Property(1, "500000", D(2019, 3, 10), "300000", D(2010, 3, 1));
  g.ven_prazo = 'S';
  g.usa_art31 = 'S';
  g.val_parte = Dec("250000");
  std::vector<CostRow> rows;
  const ChainResult r = CALC_LUCRO(g, rows, DeclarationFacts{});
  g.months[3].rec_mes = Dec("100000");
  g.months[3].val_a31 = Dec("50000");
  EXPECT_TRUE(FX_GANHO(g, 4, r.r1).empty());
  // 13,665.82 x 15 % = 2,049.873, which is kept as 2,049.87.
  EXPECT_EQ(g.months[3].val_tri, Dec("13665.82"));
  EXPECT_EQ(g.months[3].imp_dev, Dec("2049.87"));

  // A reinvested amount above the receipt is adjusted to it.
  g.months[4].rec_mes = Dec("1000");
  g.months[4].val_a31 = Dec("2000");
  const Messages m = FX_GANHO(g, 5, r.r1);
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0][0], "Erro no valor da aplicação em outro imóvel");
  // The reinvested 2,000 is cut to the 1,000 received, and the message above is returned.
  EXPECT_EQ(g.months[4].val_a31, Dec("1000"));
}

TEST(InstalmentGridTest, SingleOrSmallSaleTaxesNoMonth) {
  Gain g = Property(1, "400000", D(2019, 3, 10), "300000", D(2010, 3, 1));
  g.ven_prazo = 'S';
  // With the exemption taken, the single property's 100,000 profit is untaxed, so no month carries
  // a taxed amount or tax.
  g.usu_440 = 'N';
  std::vector<CostRow> rows;
  const ChainResult r = CALC_LUCRO(g, rows, DeclarationFacts{});
  g.months[3].rec_mes = Dec("100000");
  (void)FX_GANHO(g, 4, r.r1);
  EXPECT_EQ(g.months[3].val_tri, Decimal());
  EXPECT_EQ(g.months[3].imp_dev, Decimal());
}

TEST(InstalmentGridTest, CashSaleFillsTheSaleMonth) {
  Gain g;
  g.tipo_bem = kMovable;
  g.data_ali = D(2019, 5, 20);
  g.val_ali = Dec("30000");
  g.cus_atual = Dec("20000");
  g.val_corr = Dec("500");
  g.imppago = Dec("1425");
  // Index 0 is January, which a cash sale in May must clear.
  g.months[0].rec_mes = Dec("99");  // left from an earlier instalment entry
  std::vector<CostRow> rows;
  (void)CALC_LUCRO(g, rows, DeclarationFacts{});
  CashSaleColumns(g);
  EXPECT_EQ(g.months[0].rec_mes, Decimal());
  EXPECT_EQ(g.months[4].rec_mes, Dec("30000"));
  // 30,000 - 20,000 - 500 of brokerage leaves 9,500 taxed, and 15 % of that is 1,425.
  EXPECT_EQ(g.months[4].val_tri, Dec("9500"));
  EXPECT_EQ(g.months[4].imp_dev, Dec("1425"));
  // The month's paid tax is taken from IMPPAGO, and the brokerage below from VAL_CORR.
  EXPECT_EQ(g.months[4].imp_pag, Dec("1425"));
  EXPECT_EQ(g.months[4].val_cor, Dec("500"));
  EXPECT_EQ(g.val_recol, Dec("30000"));
}

}  // namespace
}  // namespace dodu::gains
