#include "gains/earlier_sale.h"

#include <gtest/gtest.h>

#include "gains/gain_chain.h"
#include "gains/gains_fixture.h"

namespace dodu::gains {
namespace {

using testing::D;
using testing::Dec;

// A sale of 2018 of 500,000.00 with 300,000.00 deferred: 200,000.00 received
// before this year.
Gain EarlierPropertySale() {
  Gain g;
  g.tipo_bem = kRealEstate;
  g.vendaant = 'S';
  g.ven_prazo = 'S';
  g.data_ali = D(2018, 9, 10);
  g.val_ali = Dec("500000");
  g.val_ante = Dec("500000");
  g.val_dife = Dec("300000");
  g.per_tri = Dec("20");
  return g;
}

// Whether the window opens, what it asks and the amount it shows.
TEST(EarlierSaleWindowTest, OpensWithBrokerageOrReinvestment) {
  struct Case {
    const char* what;
    char vendaant;
    const char* brokerage;
    const char* reinvested;
    const char* earlier_sale;
    bool open, brokerage_asked, reinvestment_asked;
    const char* received_before;
  };
  const Case cases[] = {
      {"neither", 'S', "0", "0", "500000", false, false, false, "200000"},
      {"brokerage only", 'S', "10000", "0", "500000", true, true, false, "200000"},
      {"reinvestment only", 'S', "0", "50000", "500000", true, false, true, "200000"},
      {"both", 'S', "10000", "50000", "500000", true, true, true, "200000"},
      {"a sale of this year", 'N', "10000", "50000", "500000", false, false, false, "0"},
      // Only the deferred value typed (a movable asset): nothing shown as received.
      {"no earlier sale value", 'S', "10000", "0", "0", true, true, false, "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Gain g = EarlierPropertySale();
    g.vendaant = c.vendaant;
    g.val_corr = Dec(c.brokerage);
    g.val_parte = Dec(c.reinvested);
    g.val_ante = Dec(c.earlier_sale);
    const EarlierWindow w = EarlierWindowOf(g);
    EXPECT_EQ(w.open, c.open);
    EXPECT_EQ(w.asks_brokerage, c.brokerage_asked);
    EXPECT_EQ(w.asks_reinvestment, c.reinvestment_asked);
    if (c.open) {
      EXPECT_EQ(w.received_before, Dec(c.received_before));
    }
  }
}

// Each amount is accepted up to the declared one and refused a cent above,
// the refusal naming the declared amount.
TEST(EarlierSaleWindowTest, EarlierAmountsAtMostTheDeclared) {
  Gain g = EarlierPropertySale();
  g.val_corr = Dec("10000");
  g.val_parte = Dec("1234.5");
  EXPECT_FALSE(CheckEarlierBrokerage(g, Dec("10000")));
  EXPECT_FALSE(CheckEarlierBrokerage(g, Decimal()));
  std::optional<Message> m = CheckEarlierBrokerage(g, Dec("10000.01"));
  ASSERT_TRUE(m);
  EXPECT_EQ(*m, Message{"O valor da corretagem anterior não pode ser maior que o valor da "
                        "corretagem de R$ 10.000,00"});
  EXPECT_FALSE(CheckEarlierReinvestment(g, Dec("1234.5")));
  m = CheckEarlierReinvestment(g, Dec("1234.51"));
  ASSERT_TRUE(m);
  EXPECT_EQ(*m, Message{"O valor da Aplicação anterior não pode ser maior que o valor Aplicado "
                        "inicialmente R$ 1.234,50"});
}

// The earlier gain of a property from what the window took: 200,000.00
// received before; i1 = (16,000.00 reinvested + 4,000.00 brokerage) /
// 200,000.00 = 0.1; i2 = R4 98,000.00 / (500,000.00 - 10,000.00) = 0.2;
// GANHOAN = 200,000.00 x 0.2 - 200,000.00 x 0.2 x 0.1 = 40,000 - 4,000 = 36,000.00.
// Without the window's amounts it is the whole 40,000.00.
TEST(EarlierSaleWindowTest, PropertyEarlierGainNetOfWhatWasDeducted) {
  struct Case {
    const char* brokerage_before;
    const char* reinvested_before;
    const char* ganhoan;
  };
  const Case cases[] = {{"4000", "16000", "36000"}, {"0", "0", "40000"}, {"0", "20000", "36000"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ganhoan);
    Gain g = EarlierPropertySale();
    g.val_corr = Dec("10000");
    g.corr_ante = Dec(c.brokerage_before);
    g.apli_ante = Dec(c.reinvested_before);
    ChainResult r;
    r.r4 = Dec("98000");
    EXPECT_TRUE(CALCINVER(g, r));
    EXPECT_EQ(g.ganhoan, Dec(c.ganhoan));
  }
}

}  // namespace
}  // namespace dodu::gains
