#include "gains/totals.h"

#include <gtest/gtest.h>

#include "gains/gains_fixture.h"

namespace dodu::gains {
namespace {

using testing::D;
using testing::Dec;
using testing::MakeSixGains;
using testing::SixGains;

// The six gains of gains_fixture.h, summed by hand:
// - exempt: small value 20,000.00 (gain 1); single property 100,000.00 (2);
//   reductions 62,867.88 + 63,566.06 = 126,433.94 (3);
// - I4_02: gain 3 63,566.06 - 9,534.90 = 54,031.16, gain 4 32,000.00 - (4,792.00 +
//   8.00) = 27,200.00; I4_11: 100,000.00 - (14,000.00 + 1,000.00) = 85,000.00;
//   I4_12: 3,200.00 - 480.00 = 2,720.00;
// - I13_46: 9,534.90 + (8.00 withheld + 4,792.00 paid) + (1,000.00 abroad +
//   14,000.00 paid) + 480.00 = 29,814.90; I13_48: nothing (no earlier sale);
// - received: 30,000 + 400,000 + 500,000 + 80,000 + 240,000 + 7,000 = 1,257,000.00;
//   receivable: 100,000.00 - 80,000.00 of the shares = 20,000.00;
// - costs of 2019: the sales of shares 10,000 x 6.00 and of currency 1,000 x 3.80
//   = 63,800.00; older: 10,000 + 300,000 + 300,000 + 80,000 = 690,000.00;
// - ISENTNAO: 20,000.00 + 100,000.00 + (126,433.94 + 63,566.06 - 9,534.90) +
//   (32,000.00 - 4,792.00) + (100,000.00 - 14,000.00) + (3,200.00 - 480.00) =
//   416,393.10; brokerage 10,000.00.
TEST(GainTotalsTest, SixGainsSumToTheHandComputedFigures) {
  const SixGains s = MakeSixGains();
  const GainTotals t = SOMA_NTRIB(s.gains, s.costs, DeclarationFacts{}, 0);
  EXPECT_EQ(t.i3_04gcpvc, Dec("20000"));
  EXPECT_EQ(t.i3_04unicc, Dec("100000"));
  EXPECT_EQ(t.i3_04reduc, Dec("126433.94"));
  EXPECT_EQ(t.i3_04extrc, Decimal());
  EXPECT_EQ(t.i4_02, Dec("81231.16"));
  EXPECT_EQ(t.i4_11, Dec("85000"));
  EXPECT_EQ(t.i4_12, Dec("2720"));
  EXPECT_EQ(t.i13_46, Dec("29814.90"));
  EXPECT_EQ(t.i13_48, Decimal());
  EXPECT_EQ(t.entradgp, Dec("1257000"));
  EXPECT_EQ(t.valfutur, Dec("20000"));
  EXPECT_EQ(t.custoano, Dec("63800"));
  EXPECT_EQ(t.custoant, Dec("690000"));
  EXPECT_EQ(t.isentnao, Dec("416393.10"));
  EXPECT_EQ(t.totcorret, Dec("10000"));
  EXPECT_TRUE(t.ultresi.IsBlank());  // nothing edited on load
  EXPECT_TRUE(t.ultimov.IsBlank());
}

// Fault: the tax withheld on an instalment sale of shares of this year reached
// I13_46 (as the sale's withheld tax) and again I13_48 (its IMP_LEI columns), and
// the variable-income line 24 reached I13_47 and again I13_48, so "Impostos no ano"
// of the cash balance counted both twice: 8.00 + 148.08 more in I13_48 here.
TEST(GainTotalsTest, EachWithheldTaxCountsOnce) {
  SixGains s = MakeSixGains();
  GainTotals t = SOMA_NTRIB(s.gains, s.costs, DeclarationFacts{}, 0);
  EXPECT_EQ(t.i13_48, Decimal());  // the rule counted 156.08

  // The same shares sold in 2018, instalments received now: the columns are the
  // only place their withheld tax is counted.
  for (Gain& g : s.gains) {
    if (g.bem_nro == 4) {
      g.vendaant = 'S';
      g.val_dife = Dec("80000");
    }
  }
  t = SOMA_NTRIB(s.gains, s.costs, DeclarationFacts{}, 0);
  EXPECT_EQ(t.i13_48, Dec("8"));
  EXPECT_EQ(t.i13_46, Dec("29814.90") - Dec("8"));
}

TEST(GainTotalsTest, EditedPropertyRecordsTheExemptionsItUsed) {
  const SixGains s = MakeSixGains();
  struct Case {
    int edited;
    Date ultresi_before, ultimov_before;
    Date ultresi, ultimov;
  };
  const Date sale = D(2019, 9, 10);
  const Case cases[] = {
      {3, Date(), Date(), sale, Date()},                    // reinvestment entered
      {2, Date(), Date(), Date(), sale},                    // single property in use
      {3, D(2016, 1, 5), Date(), D(2016, 1, 5), Date()},    // less than five years: kept
      {3, D(2013, 1, 5), Date(), sale, Date()},             // 2013 + 5 before 2019
      {2, Date(), D(2012, 4, 1), Date(), sale},
      {1, Date(), Date(), Date(), Date()},                  // a small sale uses neither
  };
  for (const Case& c : cases) {
    DeclarationFacts f;
    f.ultresi = c.ultresi_before;
    f.ultimov = c.ultimov_before;
    const GainTotals t = SOMA_NTRIB(s.gains, s.costs, f, c.edited);
    EXPECT_EQ(t.ultresi, c.ultresi) << "gain " << c.edited;
    EXPECT_EQ(t.ultimov, c.ultimov) << "gain " << c.edited;
  }
}

TEST(GainTotalsTest, ExchangeAndInstalmentCosts) {
  // An exchange counts no older cost and takes its cost off; an instalment sale
  // counts the received share of its cost; a deferral in the assets the received
  // amount.
  Gain exchange = testing::Property(1, "200000", D(2019, 5, 1), "150000", D(2010, 1, 1));
  exchange.natuoper = "Permuta com Recebime.de Torna";
  exchange.val_recol = exchange.val_ali;
  Gain instalment = testing::Property(2, "200000", D(2019, 5, 1), "150000", D(2010, 1, 1));
  instalment.ven_prazo = 'S';
  instalment.val_recol = Dec("50000");
  Gain deferred = instalment;
  deferred.bem_nro = 3;
  deferred.foidife = 'S';
  std::vector<CostRow> costs(3);
  for (int i = 0; i < 3; ++i) {
    costs[i].bem_nro = i + 1;
    costs[i].valor_cust = Dec("150000");
    costs[i].data_cust = D(2010, 1, 1);
  }
  const GainTotals t = SOMA_NTRIB({exchange, instalment, deferred}, costs, DeclarationFacts{}, 0);
  // 0 - 150,000.00 + 50,000 / 200,000 x 150,000 + 50,000.00
  EXPECT_EQ(t.custoant, Dec("-62500"));
  EXPECT_EQ(t.valfutur, Dec("300000"));  // 150,000.00 of each instalment sale
}

TEST(GainNumbersTest, FirstFreeNumber) {
  auto gains = [](std::initializer_list<int> numbers) {
    std::vector<Gain> v;
    for (int n : numbers) {
      Gain g;
      g.bem_nro = n;
      v.push_back(g);
    }
    return v;
  };
  EXPECT_EQ(FirstFreeNumber({}), 1);
  EXPECT_EQ(FirstFreeNumber(gains({1, 2, 4})), 3);
  EXPECT_EQ(FirstFreeNumber(gains({4, 2, 1, 3})), 5);
  EXPECT_EQ(FirstFreeNumber(gains({0, 2})), 1);
  // Variable-income rows are not numbered with the gains.
  std::vector<Gain> with_rows = gains({1});
  Gain row;
  row.tipo_bem = kVariableIncome;
  row.bem_nro = 2;
  with_rows.push_back(row);
  EXPECT_EQ(FirstFreeNumber(with_rows), 2);
}

// Fault: BEM_NRO holds two digits, but with 1 to 99 taken the next gain was
// given 100, which the field cannot store. It is refused with a message.
TEST(GainNumbersTest, HundredthGainIsRefused) {
  std::vector<Gain> full;
  for (int n = 1; n <= 99; ++n) {
    Gain g;
    g.bem_nro = n;
    full.push_back(g);
  }
  EXPECT_EQ(FirstFreeNumber(full), std::nullopt);
  EXPECT_EQ(NoFreeNumberMessage(),
            (Message{"Atenção! Já existem 99 ganhos de capital nessa declaração.",
                     "Não é possível incluir outro ganho."}));
  full.erase(full.begin() + 41);
  EXPECT_EQ(FirstFreeNumber(full), 42);
}

TEST(GainDeletionTest, ClearsTheDatesTheGainHeld) {
  const SixGains s = MakeSixGains();
  DeclarationFacts f;
  f.ultresi = D(2019, 9, 10);  // gain 3's sale
  f.ultimov = D(2015, 2, 2);
  Deletion d = DEL_GP(s.gains, 3, f);
  EXPECT_TRUE(d.found);
  EXPECT_TRUE(d.ultresi.IsBlank());
  EXPECT_EQ(d.ultimov, D(2015, 2, 2));

  d = DEL_GP(s.gains, 77, f);
  EXPECT_FALSE(d.found);
  EXPECT_EQ(d.ultresi, f.ultresi);
  EXPECT_EQ(MissingGainMessage(), Message{"Ganho de Capital não existente"});
  EXPECT_EQ(DeleteQuestion(3), Message{"Deseja mesmo eliminar esse Ganho de Capital 03?"});
}

// The register's summary a save writes: months with tax still to pay, and
// operations without any told from none at all (-1).
TEST(GainTotalsTest, RegisterSummaryCountsTheMonthsWithTaxToPay) {
  auto sale = [](const char* sold, const char* cost, const char* taxed) {
    Gain g;
    g.tipo_bem = kRealEstate;
    g.val_ali = Dec(sold);
    g.cus_atual = Dec(cost);
    g.val_tribu = Dec(taxed);
    return g;
  };
  auto variable = [](int row, const char* day_trade, int month, const char* tax) {
    Gain g;
    g.tipo_bem = kVariableIncome;
    g.rvar_nro = row;
    g.day_trade = day_trade;
    g.months[month - 1].rec_mes = Dec(tax);
    return g;
  };
  Gain march = sale("500000", "200000", "208800");
  march.months[2].imp_dev = Dec("31320");
  march.months[2].imp_pag = Dec("1320");
  Gain paid = sale("100000", "50000", "50000");
  paid.months[4].imp_dev = Dec("7500");
  paid.months[4].imp_pag = Dec("7500");
  struct Case {
    const char* what;
    std::vector<Gain> rows;
    RegisterSummary expected;
  };
  const Case cases[] = {
      {"nothing", {}, {0, Decimal(), 0, Decimal()}},
      {"a month with tax still to pay", {march}, {1, Dec("30000"), 0, Decimal()}},
      {"a second gain's month paid in full", {march, paid}, {1, Dec("30000"), 0, Decimal()}},
      {"only a month paid in full", {paid}, {-1, Decimal(), 0, Decimal()}},
      {"a sale at a loss", {sale("100", "200", "0")}, {-1, Decimal(), 0, Decimal()}},
      {"variable income of row 25 less row 26",
       {variable(25, "", 1, "900"), variable(26, "", 1, "100"), variable(25, "", 2, "50")},
       {0, Decimal(), 2, Dec("850")}},
      {"rows of the schedule and day trade left out",
       {variable(24, "", 1, "900"), variable(25, "1", 1, "900")}, {0, Decimal(), 0, Decimal()}},
      {"variable income taken back to nothing",
       {variable(25, "", 1, "100"), variable(26, "", 1, "100")}, {0, Decimal(), -1, Decimal()}},
  };
  for (const Case& c : cases) {
    const RegisterSummary r = RegisterSummaryOf(c.rows);
    EXPECT_EQ(r.gain_months, c.expected.gain_months) << c.what;
    EXPECT_EQ(r.gain_due, c.expected.gain_due) << c.what;
    EXPECT_EQ(r.variable_months, c.expected.variable_months) << c.what;
    EXPECT_EQ(r.variable_due, c.expected.variable_due) << c.what;
  }
}

}  // namespace
}  // namespace dodu::gains
