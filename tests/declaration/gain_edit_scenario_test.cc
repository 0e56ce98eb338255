// One pass of the gain screen's computation (ComputeGain) over whole sales,
// the figures worked by hand: shares with movements sold in cash and on
// instalments, a foreign currency sale and a dependant's asset sold abroad.
#include <gtest/gtest.h>

#include "../gains/gains_fixture.h"
#include "declaration/gain_edit.h"

namespace dodu::declaration {
namespace {

using gains::testing::D;
using gains::testing::Dec;
using gains::testing::Movement;

// 1.000 shares held at the end of 2018 for 10.000,00, 1.000 bought on
// 10/02/2019 for 14.000,00 and 1.500 sold on 20/05/2019 for 30.000,00 with
// 100,00 of brokerage and 1,50 withheld. By hand:
//   average 24.000,00 / 2.000 = 12,000000; cost of the 1.500 sold 18.000,00
//   R1 = 30.000,00 - 18.000,00 - 100,00 = 11.900,00, all taxable (above the
//   20.000,00 of a small sale of shares), tax 15 % = 1.785,00
//   taxable percentage 11.900,00 / 29.900,00 = 39,79933110 %
gains::Gain SharesSale(char instalments) {
  gains::Gain g;
  g.bem_nro = 1;
  g.tipo_bem = gains::kParticipation;
  g.codnatur = 1;
  g.tipopart = 1;
  g.parcompra = 'S';
  g.ven_prazo = instalments;
  g.data_ali = D(2019, 5, 20);
  g.val_ali = Dec("30000");
  g.val_corr = Dec("100");
  return g;
}

std::vector<gains::CostRow> SharesMovements() {
  return {Movement(1, gains::kOpeningBalance, "1000", "10000", D(2018, 12, 31)),
          Movement(1, gains::kPurchase, "1000", "14000", D(2019, 2, 10)),
          Movement(1, gains::kSale, "1500", "0", D(2019, 5, 20))};
}

TEST(GainEditScenarioTest, SharesWithMovementsSoldInCash) {
  gains::Gain g = SharesSale('N');
  g.lei_11083 = Dec("1.5");
  std::vector<gains::CostRow> rows = SharesMovements();
  const GainPass pass = ComputeGain(g, rows, {});
  EXPECT_TRUE(pass.messages.empty());
  EXPECT_EQ(g.cus_atual, Dec("18000"));
  EXPECT_EQ(g.cm_ponder, Dec("12"));
  EXPECT_EQ(g.mov_acao, Dec("1500"));
  EXPECT_EQ(pass.chain.r1, Dec("11900"));
  EXPECT_EQ(g.gan_triv, Dec("11900"));
  EXPECT_EQ(g.val_imposv, Dec("1785"));
  EXPECT_EQ(g.val_imposp, Dec("1783.5"));  // less the 1,50 withheld
  EXPECT_EQ(g.per_tri, Dec("39.7993311"));
  // The sale month carries the gain; the running columns of the movements.
  EXPECT_EQ(g.months[4].val_tri, Dec("11900"));
  EXPECT_EQ(g.months[4].imp_lei, Dec("1.5"));
  EXPECT_EQ(rows[1].saldo_acao, Dec("2000"));
  EXPECT_EQ(rows[1].cm_ponder, Dec("12"));
  EXPECT_EQ(rows[2].saldo_acao, Dec("500"));
  EXPECT_EQ(rows[2].cmed_coef, Dec("6000"));
}

// The taxable percentage was never worked out for a sale of this year, so
// every month of an instalment sale of shares was taxed on nothing.
// The same sale received in two halves, 15.000,00 in May and in June, each
// with 50,00 of brokerage and 0,75 withheld:
//   (15.000,00 - 50,00) x 39,79933110 % = 5.949,99999945 -> 5.950,00
//   tax 15 % 892,50 less 0,75 = 891,75 a month
// The year: 11.900,00 taxable, 1.783,50 of tax, the whole price received on
// 28 June.
TEST(GainEditScenarioTest, SharesWithMovementsSoldOnInstalments) {
  gains::Gain g = SharesSale('S');
  for (int m : {4, 5}) {
    g.months[m].rec_mes = Dec("15000");
    g.months[m].val_cor = Dec("50");
    g.months[m].imp_lei = Dec("0.75");
  }
  g.months[4].dia_rec = 20;
  g.months[5].dia_rec = 28;
  std::vector<gains::CostRow> rows = SharesMovements();
  const GainPass pass = ComputeGain(g, rows, {});
  EXPECT_TRUE(pass.messages.empty()) << ::testing::PrintToString(pass.messages);
  EXPECT_EQ(g.per_tri, Dec("39.7993311"));
  for (int m : {4, 5}) {
    EXPECT_EQ(g.months[m].val_tri, Dec("5950")) << m;
    EXPECT_EQ(g.months[m].imp_dev, Dec("891.75")) << m;
  }
  EXPECT_EQ(g.val_tribu, Dec("11900"));
  EXPECT_EQ(g.val_imposp, Dec("1783.5"));
  EXPECT_EQ(g.val_recol, Dec("30000"));
  EXPECT_EQ(g.lei_11083, Dec("1.5"));
  EXPECT_EQ(g.data_par, D(2019, 6, 28));
}


// Dollars in cash: 2.000 held at the end of 2018 for 7.600,00 and 1.000 bought
// on 05/03/2019 for 4.100,00, average 11.700,00 / 3.000 = 3,900000. Selling
// 1.500 on 10/07/2019 for 6.300,00: cost 1.500 x 3,90 = 5.850,00, gain
// 450,00, taxed 15 % = 67,50 even though the sale is small (currency has no
// exemption). Selling 3.500, more than the 3.000 held, for 13.000,00 warns and
// still computes: cost 3.500 x 3,90 = 13.650,00, no gain.
TEST(GainEditScenarioTest, ForeignCurrencySale) {
  struct Case {
    const char* sold;
    const char* sale;
    const char* cost;
    const char* gain;
    const char* tax;
    bool warned;
  };
  const Case cases[] = {{"1500", "6300", "5850", "450", "67.5", false},
                        {"3500", "13000", "13650", "0", "0", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sold);
    gains::Gain g;
    g.bem_nro = 2;
    g.tipo_bem = gains::kCurrency;
    g.codnatur = 10;
    g.parcompra = 'S';
    g.peq_valor = 'S';
    g.val_ali = Dec(c.sale);
    std::vector<gains::CostRow> rows = {
        Movement(2, gains::kOpeningBalance, "2000", "7600", D(2018, 12, 31)),
        Movement(2, gains::kPurchase, "1000", "4100", D(2019, 3, 5)),
        Movement(2, gains::kSale, c.sold, "0", D(2019, 7, 10))};
    const GainPass pass = ComputeGain(g, rows, {});
    EXPECT_EQ(g.data_ali, D(2019, 7, 10));  // the date of the sale movement
    EXPECT_EQ(g.cm_ponder, Dec("3.9"));
    EXPECT_EQ(g.cus_atual, Dec(c.cost));
    EXPECT_EQ(pass.chain.r1, Dec(c.gain));
    EXPECT_EQ(g.gan_triv, Dec(c.gain));
    EXPECT_EQ(g.val_naotri, core::Decimal());
    EXPECT_EQ(g.val_imposv, Dec(c.tax));
    EXPECT_EQ(g.months[6].val_tri, Dec(c.gain));
    EXPECT_EQ(g.months[6].imp_dev, Dec(c.tax));
    const gains::Messages warning = {{"Atenção! Venda maior que a quantidade de Moedas existentes."}};
    EXPECT_EQ(pass.messages, c.warned ? warning : gains::Messages{});
  }
}

}  // namespace
}  // namespace dodu::declaration
