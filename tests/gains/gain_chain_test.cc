#include "gains/gain_chain.h"

#include <gtest/gtest.h>

#include "gains/average_cost.h"
#include "gains/gains_fixture.h"
#include "gains/limits.h"

namespace dodu::gains {
namespace {

using testing::D;
using testing::Dec;
using testing::Movement;
using testing::Property;

// A property of one parcel through the chain; each row one path of the rules.
TEST(RealEstateGainTest, ChainOfResults) {
  struct Case {
    const char* what;
    Gain gain;
    const char* reducao;
    const char* fator1;
    const char* fator2;
    const char* r4;
    const char* not_taxed;
    const char* taxable;
    const char* tax;
    const char* label;
  };
  Gain bought_1980 = Property(1, "500000", D(2019, 6, 15), "100000", D(1980, 5, 5));
  Gain bought_2010 = Property(1, "500000", D(2019, 9, 10), "300000", D(2010, 3, 1));
  bought_2010.val_corr = Dec("10000");
  Gain half_reinvested = bought_2010;
  half_reinvested.usa_art31 = 'S';
  half_reinvested.val_parte = Dec("245000");  // half of 500,000.00 - 10,000.00
  Gain small = Property(1, "30000", D(2019, 2, 20), "10000", D(2010, 1, 10));
  small.peq_valor = 'S';
  Gain small_over = Property(1, "35000.01", D(2019, 2, 20), "10000", D(2010, 1, 10));
  small_over.peq_valor = 'S';
  Gain single = Property(1, "400000", D(2019, 9, 10), "300000", D(2010, 3, 1));
  single.usu_440 = 'N';
  Gain single_over = Property(1, "450000", D(2019, 9, 10), "300000", D(2010, 3, 1));
  single_over.usu_440 = 'N';
  const Case cases[] = {
      // REDUCAO 45 % of 400,000.00; FR1 part 400,000.00 x 0.50927261 = 203,709.04
      // and FR2 part 196,290.96 x 0.43419396 = 85,228.34, each x 55 %: 112,039.97 and
      // 46,875.59; R3 107,960.03 x 0.43419396 = 46,875.59 again; R4 61,084.44, 15 %.
      {"bought in 1980", bought_1980, "180000", "112039.97", "46875.59", "61084.44",
       "338915.56", "61084.44", "9162.66", ""},
      {"bought in 1965", Property(1, "500000", D(2019, 6, 15), "100000", D(1965, 1, 1)),
       "400000", "0", "0", "0", "400000", "0", "0", ""},
      // R1 190,000.00 x 0.33088361 = 62,867.88; R4 127,132.12 at 15 %.
      {"bought 03/2010", bought_2010, "0", "0", "62867.88", "127132.12", "62867.88",
       "127132.12", "19069.81", ""},
      // Half the net sale reinvested: half of the gain after reductions, rounded.
      {"half reinvested", half_reinvested, "0", "0", "62867.88", "127132.12", "126433.94",
       "63566.06", "9534.9", ""},
      // Exempt: the whole R1 is not taxed, whatever the reductions.
      {"small value", small, "0", "0", "6381.83", "13618.17", "20000", "0", "0",
       "Reducao Peq. valor "},
      // A cent above the limit: taxed after FR2 (110 months, 0.31909182).
      {"small value above the limit", small_over, "0", "0", "7977.29", "17022.72", "7977.29",
       "17022.72", "2553.4", ""},
      {"single property", single, "0", "0", "33088.36", "66911.64", "100000", "0", "0",
       "Reducao Unic Imovel"},
      {"single property above the limit", single_over, "0", "0", "49632.54", "100367.46",
       "49632.54", "100367.46", "15055.11", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Gain g = c.gain;
    std::vector<CostRow> rows;
    const ChainResult r = CALC_LUCRO(g, rows, DeclarationFacts{});
    EXPECT_EQ(g.reducao, Dec(c.reducao));
    EXPECT_EQ(g.fator1, Dec(c.fator1));
    EXPECT_EQ(g.fator2, Dec(c.fator2));
    EXPECT_EQ(r.r4, Dec(c.r4));
    EXPECT_EQ(g.val_naotri, Dec(c.not_taxed));
    EXPECT_EQ(g.gan_triv, Dec(c.taxable));
    EXPECT_EQ(g.val_imposv, Dec(c.tax));
    EXPECT_EQ(g.val_tribu, g.gan_triv);  // a cash sale's figures of the year
    EXPECT_EQ(r.label, c.label);
    ASSERT_EQ(rows.size(), 1u);  // the one parcel's row, refreshed
    EXPECT_EQ(rows[0].valor_cust, g.cus_atual);
    EXPECT_EQ(rows[0].per_cust, Dec("100"));
  }
}

TEST(RealEstateGainTest, RatesAndPercentOfTheParcelRow) {
  Gain g = Property(1, "500000", D(2019, 6, 15), "100000", D(1980, 5, 5));
  std::vector<CostRow> rows;
  (void)CALC_LUCRO(g, rows, DeclarationFacts{});
  EXPECT_EQ(g.fr1, Dec("0.50927261"));
  EXPECT_EQ(g.fr2, Dec("0.43419396"));
  EXPECT_EQ(rows[0].per_red, 45);
  EXPECT_EQ(rows[0].valor_redu, Dec("180000"));
  EXPECT_EQ(rows[0].resul_2, Dec("112039.97"));
}

TEST(RealEstateGainTest, SeveralParcelsShareTheGain) {
  // Two parcels, 1980 and 2010, of 100,000.00 each; R1 300,000.00 split in halves.
  Gain g = Property(1, "500000", D(2019, 6, 15), "0", D(1980, 5, 5));
  g.parcompra = 'S';
  std::vector<CostRow> rows(2);
  rows[0].valor_cust = Dec("100000");
  rows[0].data_cust = D(1980, 5, 5);
  rows[1].valor_cust = Dec("100000");
  rows[1].data_cust = D(2010, 3, 1);
  const ChainResult r = CALC_LUCRO(g, rows, DeclarationFacts{});
  EXPECT_EQ(r.cost, Dec("200000"));
  EXPECT_EQ(r.r1, Dec("300000"));
  EXPECT_EQ(rows[0].per_cust, Dec("50"));
  EXPECT_EQ(rows[0].valor_redu, Dec("67500"));  // 45 % of 150,000.00
  EXPECT_EQ(rows[1].valor_redu, Dec("0"));
  EXPECT_EQ(g.reducao, Dec("67500"));
  // Each parcel its own rates: FR2 of 2010 over 112 months.
  EXPECT_EQ(rows[1].per_red1, Dec("0"));
  EXPECT_EQ(rows[1].per_red2, Dec("0.32383327"));  // 1 - 1 / 1.0035^112, 8 decimals
  EXPECT_EQ(rows[0].per_red1, Dec("0.50927261"));
}

TEST(RealEstateGainTest, ParcelDatesOutsideTheHoldingAreWarned) {
  Gain g = Property(1, "500000", D(2019, 6, 15), "0", D(2000, 5, 5));
  g.parcompra = 'S';
  std::vector<CostRow> rows(2);
  rows[0].valor_cust = Dec("100000");
  rows[0].data_cust = D(1999, 5, 5);
  rows[1].valor_cust = Dec("100000");
  rows[1].data_cust = D(2019, 8, 1);
  const ChainResult r = CALC_LUCRO(g, rows, DeclarationFacts{});
  ASSERT_EQ(r.messages.size(), 3u);
  EXPECT_EQ(r.messages[0],
            (Message{"Atenção 05/05/1999é menor que a data de aquisição!",
                     "O cálculo não estará correto mantendo essa data!"}));
  EXPECT_EQ(r.messages[1],
            (Message{"Atenção 01/08/2019 é maior que a data da venda!",
                     "O cálculo não estará correto mantendo essa data!"}));
  EXPECT_EQ(r.messages[2], Message{"Data invalida. Posterior ao mes da venda"});
}

TEST(RealEstateGainTest, ExchangeWithCashDifference) {
  // Torna of 100,000.00 on a property of 300,000.00: share 0.25, cost of the
  // cash part 75,000.00, R1 25,000.00.
  Gain g = Property(1, "100000", D(2019, 6, 15), "300000", D(2010, 3, 1));
  g.codnatur = 11;
  std::vector<CostRow> rows;
  ChainResult r = CALC_LUCRO(g, rows, DeclarationFacts{});
  EXPECT_EQ(r.cus_torna, Dec("75000"));
  EXPECT_EQ(r.r1, Dec("25000"));
  EXPECT_TRUE(r.messages.empty());

  g = Property(1, "700000", D(2019, 6, 15), "300000", D(2010, 3, 1));
  g.codnatur = 11;
  r = CALC_LUCRO(g, rows, DeclarationFacts{});
  ASSERT_EQ(r.messages.size(), 1u);
  EXPECT_EQ(r.messages[0][2], "Deve ser usado código 03 Dação em pagamento");
}

TEST(MovableGainTest, AssetAbroadSplitsTheGain) {
  Gain g;
  g.tipo_bem = kMovable;
  g.bembrasil = 'N';
  g.codexte = "249";
  g.data_ali = D(2019, 5, 20);
  g.aqui_br = Dec("10000");
  g.aqui_us = Dec("30000");
  g.dolaraqu = Dec("2");
  g.valalius = Dec("60000");
  g.dolarven = Dec("4");
  g.imp_pagex = Dec("1000");
  std::vector<CostRow> rows;
  const ChainResult r = CALC_LUCRO(g, rows, DeclarationFacts{});
  EXPECT_EQ(g.alie_br, Dec("15000"));
  EXPECT_EQ(g.alie_us, Dec("45000"));
  EXPECT_EQ(g.gcap_us, Dec("60000"));  // (45,000 - 30,000) x 4
  EXPECT_EQ(g.gcap_br, Dec("40000"));  // 15,000 x 4 - 10,000 x 2
  EXPECT_EQ(r.cost, Dec("80000"));
  EXPECT_EQ(g.gan_triv, Dec("100000"));
  EXPECT_EQ(g.val_imposv, Dec("15000"));
  EXPECT_EQ(g.val_imposp, Dec("14000"));  // less the tax paid abroad

  g.codexte = "   ";  // without a country nothing was paid abroad
  (void)CALC_LUCRO(g, rows, DeclarationFacts{});
  EXPECT_EQ(g.imp_pagex, Decimal());
  EXPECT_EQ(g.val_imposp, Dec("15000"));
}

TEST(MovableGainTest, InBrazilSmallValueOrTaxed) {
  Gain g;
  g.tipo_bem = kMovable;
  g.data_ali = D(2019, 5, 20);
  g.val_ali = Dec("30000");
  g.cus_atual = Dec("20000");
  g.val_corr = Dec("500");
  std::vector<CostRow> rows;
  (void)CALC_LUCRO(g, rows, DeclarationFacts{});
  EXPECT_EQ(g.gan_triv, Dec("9500"));
  EXPECT_EQ(g.val_imposv, Dec("1425"));
  EXPECT_EQ(g.val_naotri, Decimal());
  g.peq_valor = 'S';
  (void)CALC_LUCRO(g, rows, DeclarationFacts{});
  EXPECT_EQ(g.gan_triv, Decimal());
  EXPECT_EQ(g.val_imposv, Decimal());
  EXPECT_EQ(g.val_naotri, Dec("9500"));
}

TEST(AverageCostTest, SharesBoughtTwiceSoldOnce) {
  Gain g;
  g.tipo_bem = kParticipation;
  g.codnatur = 1;
  g.tipopart = 1;
  g.val_ali = Dec("30000");
  g.val_corr = Dec("100");
  std::vector<CostRow> rows = {Movement(1, kPurchase, "1000", "10000", D(2018, 2, 1)),
                               Movement(1, kPurchase, "1000", "14000", D(2018, 9, 1)),
                               Movement(1, kSale, "1500", "0", D(2019, 4, 10))};
  const ChainResult r = CALC_LUCRO(g, rows, DeclarationFacts{});
  EXPECT_EQ(g.cm_ponder, Dec("12"));
  EXPECT_EQ(r.cost, Dec("18000"));
  EXPECT_EQ(g.mov_acao, Dec("1500"));
  EXPECT_EQ(g.data_ali, D(2019, 4, 10));  // the last sale's date
  EXPECT_EQ(r.r1, Dec("11900"));
  EXPECT_EQ(g.val_imposv, Dec("1785"));
  EXPECT_EQ(rows[2].saldo_acao, Dec("500"));
  EXPECT_EQ(rows[2].cm_ponder, Dec("12"));

  g.lei_11083 = Dec("85");  // the withheld tax is compensated
  (void)CALC_LUCRO(g, rows, DeclarationFacts{});
  EXPECT_EQ(g.val_imposp, Dec("1700"));
}

// Fault: the cost of what was sold was the average of all purchases before the
// last sale times all quantities sold, so a purchase between two sales revalued
// the earlier sale: buy 100 for 100.00, sell 50, buy 100 for 200.00, sell 100
// cost 300.00 / 200 x 150 = 225.00; each sale at the average of its own row gives
// 50 x 1.00 + 100 x 1.666666 = 216.66.
TEST(AverageCostTest, EachSaleAtTheAverageOfItsRow) {
  std::vector<CostRow> rows = {Movement(1, kPurchase, "100", "100", D(2019, 1, 2)),
                               Movement(1, kSale, "50", "0", D(2019, 2, 2)),
                               Movement(1, kPurchase, "100", "200", D(2019, 3, 2)),
                               Movement(1, kSale, "100", "0", D(2019, 4, 2))};
  const AverageCost a = FCALGAN(rows, kParticipation);
  EXPECT_EQ(a.cost, Dec("216.66"));
  EXPECT_NE(a.cost, Dec("225"));
  EXPECT_EQ(a.quantity_sold, Dec("150"));
  EXPECT_EQ(rows[1].cm_ponder, Dec("1"));
  EXPECT_EQ(rows[3].cm_ponder, Dec("1.666666"));
  EXPECT_EQ(rows[3].saldo_acao, Dec("50"));
  EXPECT_TRUE(a.messages.empty());
}

TEST(AverageCostTest, CurrencySaleAboveTheQuantityHeld) {
  Gain g;
  g.tipo_bem = kCurrency;
  g.codnatur = 10;
  g.val_ali = Dec("7000");
  std::vector<CostRow> rows = {Movement(1, kPurchase, "1000", "4000", D(2019, 1, 2)),
                               Movement(1, kSale, "1500", "0", D(2019, 5, 2))};
  const ChainResult r = CALC_LUCRO(g, rows, DeclarationFacts{});
  ASSERT_EQ(r.messages.size(), 1u);
  EXPECT_EQ(r.messages[0],
            Message{"Atenção! Venda maior que a quantidade de Moedas existentes."});
  EXPECT_EQ(r.cost, Dec("6000"));  // still computed, at the average held
  EXPECT_EQ(g.val_imposv, Dec("150"));
  EXPECT_EQ(rows[1].saldo_acao, Decimal());
}

// The kind of the shares moved must be one the participation's sub-kind has
// (the sale's statement carries it as its kind of acquisition); any number
// was taken, so quotas could go out as preferred shares.
TEST(AverageCostTest, ShareKindMustBelongToTheParticipation) {
  struct Case {
    int tipopart;
    int tipo_acao;
    bool fits;
  };
  const Case cases[] = {
      {1, 1, true},  {1, 2, true},  {1, 3, false}, {1, 4, false}, {1, 0, false},
      {2, 3, true},  {2, 1, false}, {3, 3, true},  {3, 2, false},  // quotas and funds
      {4, 4, true},  {4, 3, false},
      {0, 1, true},  {0, 4, true},  {0, 5, false}, {0, 0, false},  // no sub-kind yet
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShareKindFits(c.tipopart, c.tipo_acao), c.fits)
        << "sub-kind " << c.tipopart << ", kind " << c.tipo_acao;
    // Where one kind only fits, it is the one a new movement takes.
    const int forced = ForcedShareKind(c.tipopart);
    if (forced != 0) {
      EXPECT_EQ(c.fits, c.tipo_acao == forced) << c.tipopart;
    }
  }
  EXPECT_EQ(ForcedShareKind(1), 0);
  EXPECT_EQ(ShareKindHelp(2), std::vector<std::string>{"Digite 3 para Quotas e Fundos"});
}

TEST(ExemptionLimitsTest, OneTestForEveryCaller) {
  // Fault: the limits were drawn a cent apart in different routines ("up to
  // 35,000.01", "up to 35,000", "below 440,000.01"...), so a sale could be exempt
  // in its own tax and taxed in the totals. One test now, at most the limit.
  struct Case {
    int tipo_bem, codnatur;
    char peq_valor, usu_440;
    const char* sale;
    bool small, single;
  };
  const Case cases[] = {
      {kRealEstate, 1, 'S', ' ', "35000", true, false},
      {kRealEstate, 1, 'S', ' ', "35000.01", false, false},
      {kRealEstate, 1, 'N', 'N', "35000", false, false},
      {kRealEstate, 1, 'N', 'N', "35000.01", false, true},
      {kRealEstate, 1, 'N', 'N', "440000", false, true},
      {kRealEstate, 1, 'N', 'N', "440000.01", false, false},
      {kRealEstate, 1, 'N', 'S', "400000", false, false},
      {kParticipation, 1, 'S', ' ', "20000", true, false},  // shares: 20,000.00
      {kParticipation, 1, 'S', ' ', "20000.01", false, false},
      {kParticipation, 2, 'S', ' ', "35000", true, false},
      {kCurrency, 10, 'S', ' ', "100", false, false},  // currency is never exempt
  };
  for (const Case& c : cases) {
    Gain g;
    g.tipo_bem = c.tipo_bem;
    g.codnatur = c.codnatur;
    g.peq_valor = c.peq_valor;
    g.usu_440 = c.usu_440;
    g.val_ali = Dec(c.sale);
    EXPECT_EQ(IsSmallValue(g), c.small) << c.tipo_bem << " " << c.sale;
    EXPECT_EQ(IsSingleProperty(g), c.single) << c.tipo_bem << " " << c.sale;
  }
  // Abroad the sale is measured in reais, net of brokerage; nature 13 never small.
  Gain a;
  a.tipo_bem = kMovable;
  a.bembrasil = 'N';
  a.peq_valor = 'S';
  a.valalius = Dec("9000");
  a.val_corr = Dec("250");
  a.dolarven = Dec("4");
  EXPECT_EQ(SaleValueForLimits(a), Dec("35000"));
  EXPECT_TRUE(IsSmallValue(a));
  a.codnatur = 13;
  EXPECT_FALSE(IsSmallValue(a));
}

TEST(EarlierSaleTest, MovableAssetDeferral) {
  // Sold in 2018 for 100,000.00, 60,000.00 deferred, 40 % taxable.
  Gain g;
  g.tipo_bem = kMovable;
  g.vendaant = 'S';
  g.ven_prazo = 'S';
  g.data_ali = D(2018, 6, 1);
  g.val_ali = Dec("100000");
  g.cus_atual = Dec("60000");
  g.val_dife = Dec("60000");
  g.per_tri = Dec("40");
  std::vector<CostRow> rows;
  (void)CALC_LUCRO(g, rows, DeclarationFacts{});
  EXPECT_EQ(g.ganhoan, Dec("16000"));   // 40,000.00 received before x 40 %
  EXPECT_EQ(g.gan_triv, Dec("40000"));  // the whole sale x 40 %
  EXPECT_EQ(g.val_naotri, Decimal());

  const std::vector<DeferralRow> d = SOMADIFE(g);
  ASSERT_EQ(d.size(), 3u);
  EXPECT_EQ(d[0].caption, "Diferido 2018");
  EXPECT_EQ(d[1].caption, "Valores  2019");
  EXPECT_EQ(d[2].caption, "Diferido 2020");
  EXPECT_EQ(d[0].value, Dec("60000"));
  EXPECT_EQ(d[0].tax, Dec("3600"));  // 60,000 x 40 % x 15 %
  EXPECT_EQ(g.imp_dife, Dec("3600"));
}

TEST(EarlierSaleTest, SharesWithoutTaxablePercentAreASmallSale) {
  Gain g;
  g.tipo_bem = kParticipation;
  g.codnatur = 1;
  g.vendaant = 'S';
  g.data_ali = D(2018, 6, 1);
  g.val_ali = Dec("25000");
  ChainResult r;
  EXPECT_FALSE(CALCINVER(g, r));
  ASSERT_EQ(r.messages.size(), 1u);
  EXPECT_EQ(r.messages[0][0], "Ganho Isento o valor não pode ser Superior a R$20.000,00");
  g.val_ali = Dec("20000");
  r = ChainResult{};
  EXPECT_TRUE(CALCINVER(g, r));
  EXPECT_EQ(g.peq_valor, 'S');
  EXPECT_EQ(g.val_imposv, Decimal());
}

TEST(TaxablePercentTest, OfTheNetSale) {
  EXPECT_EQ(FPER_TRI(Dec("40000"), Dec("100000"), Decimal()), Dec("40"));
  EXPECT_EQ(FPER_TRI(Dec("10000"), Dec("30100"), Dec("100")), Dec("33.33333333"));
  EXPECT_EQ(FPER_TRI(Decimal(), Dec("100000"), Decimal()), Decimal());
  EXPECT_EQ(FPER_TRI(Dec("1"), Dec("100"), Dec("100")), Decimal());
}

}  // namespace
}  // namespace dodu::gains
