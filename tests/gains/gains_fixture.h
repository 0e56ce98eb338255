// Fixtures of the capital-gain tests: dates and amounts from text, and one
// taxpayer's six gains of 2019 with two variable-income rows, computed by the
// gain chain as the gain screen leaves them. The shell's tests write the same
// records into the work copies of tables 07 and 08.
//
// The six gains (all sold in 2019, by the holder):
//  1 a small real-estate sale: 30,000.00, cost 10,000.00 (2010), small value:
//    R1 20,000.00 not taxed.
//  2 a single property: 400,000.00, cost 300,000.00 (03/2010), exemption in use:
//    R1 100,000.00 not taxed.
//  3 a taxed sale with reinvestment: 500,000.00 on 10/09/2019, brokerage
//    10,000.00, cost 300,000.00 (03/2010), 245,000.00 reinvested (50 %):
//    R1 190,000.00; FR2 0.33088361 -> FATOR2 62,867.88; reinvested reduction
//    (190,000.00 - 62,867.88) x 50 % = 63,566.06; not taxed 126,433.94;
//    taxable 63,566.06; tax 15 % = 9,534.90, paid.
//  4 an instalment sale of shares: 10,000 bought in 2018 for 60,000.00, sold on
//    15/03/2019 for 100,000.00: R1 40,000.00, PER_TRI 40; received 50,000.00 in
//    March (5.00 withheld) and 30,000.00 in April (3.00 withheld): taxable
//    20,000.00 + 12,000.00, tax 2,995.00 + 1,797.00, all paid.
//  5 a movable asset abroad: US$ 10,000.00 paid with reais at 2.0000 and
//    US$ 30,000.00 with dollars, sold for US$ 60,000.00 at 4.0000: GCAP_US
//    60,000.00, GCAP_BR 40,000.00, tax 15,000.00 less 1,000.00 paid abroad;
//    14,000.00 paid.
//  6 a currency sale: US$ 1,000 held at the end of 2018 for 3,800.00, sold for
//    7,000.00: R1 3,200.00, tax 480.00, paid.
//  and two variable-income rows (line 24 with 12.34 a month, and line 1).
#ifndef DODU_TESTS_GAINS_GAINS_FIXTURE_H_
#define DODU_TESTS_GAINS_GAINS_FIXTURE_H_

#include <vector>

#include "gains/gain.h"
#include "gains/gain_chain.h"
#include "gains/instalments.h"

namespace dodu::gains::testing {

inline Date D(int y, int m, int d) { return *Date::FromYmd(y, m, d); }
inline Decimal Dec(const char* text) { return *Decimal::Parse(text); }

inline CostRow Movement(int bem, int kind, const char* quantity, const char* value,
                        const Date& date) {
  CostRow r;
  r.bem_nro = bem;
  r.tipo_oper = kind;
  r.mov_acao = Dec(quantity);
  r.valor_cust = Dec(value);
  r.data_cust = date;
  return r;
}

// A property of one parcel.
inline Gain Property(int bem, const char* sale, const Date& sold, const char* cost,
                     const Date& bought) {
  Gain g;
  g.bem_nro = bem;
  g.tipo_bem = kRealEstate;
  g.natuoper = "Venda";
  g.val_ali = Dec(sale);
  g.data_ali = sold;
  g.cus_atual = Dec(cost);
  g.data_adq = bought;
  return g;
}

struct SixGains {
  std::vector<Gain> gains;     // with the variable-income rows
  std::vector<CostRow> costs;  // table 08, in entry order
};

// Runs the chain over `g` and its rows, as the gain screen does on leaving.
inline void Compute(Gain& g, std::vector<CostRow> rows, std::vector<CostRow>& costs) {
  const ChainResult r = CALC_LUCRO(g, rows, DeclarationFacts{});
  if (g.IsInstalment()) {
    g.per_tri = FPER_TRI(g.gan_triv, g.val_ali, g.val_corr);
    for (int m = 1; m <= 12; ++m) (void)FX_GANHO(g, m, r.r1);
    (void)GridTotals(g);
  } else {
    CashSaleColumns(g);
  }
  costs.insert(costs.end(), rows.begin(), rows.end());
}

inline SixGains MakeSixGains() {
  SixGains s;
  {
    Gain g = Property(1, "30000", D(2019, 2, 20), "10000", D(2010, 1, 10));
    g.peq_valor = 'S';
    Compute(g, {}, s.costs);
    s.gains.push_back(g);
  }
  {
    Gain g = Property(2, "400000", D(2019, 9, 10), "300000", D(2010, 3, 15));
    g.unic_imov = 'S';
    g.usu_440 = 'N';
    Compute(g, {}, s.costs);
    s.gains.push_back(g);
  }
  {
    Gain g = Property(3, "500000", D(2019, 9, 10), "300000", D(2010, 3, 15));
    g.val_corr = Dec("10000");
    g.usa_art31 = 'S';
    g.val_parte = Dec("245000");
    Compute(g, {}, s.costs);
    g.imppago = g.val_imposv;
    g.months[8].imp_pag = g.imppago;
    s.gains.push_back(g);
  }
  {
    Gain g;
    g.bem_nro = 4;
    g.tipo_bem = kParticipation;
    g.codnatur = 1;
    g.tipopart = 1;
    g.parcompra = 'S';
    g.ven_prazo = 'S';
    g.val_ali = Dec("100000");
    g.months[2].rec_mes = Dec("50000");
    g.months[2].imp_lei = Dec("5");
    g.months[2].dia_rec = 15;
    g.months[3].rec_mes = Dec("30000");
    g.months[3].imp_lei = Dec("3");
    g.months[3].dia_rec = 15;
    Compute(g,
            {Movement(4, kPurchase, "10000", "60000", D(2018, 5, 2)),
             Movement(4, kSale, "10000", "0", D(2019, 3, 15))},
            s.costs);
    // The tax of each month paid.
    g.months[2].imp_pag = g.months[2].imp_dev;
    g.months[3].imp_pag = g.months[3].imp_dev;
    (void)GridTotals(g);
    s.gains.push_back(g);
  }
  {
    Gain g;
    g.bem_nro = 5;
    g.tipo_bem = kMovable;
    g.bembrasil = 'N';
    g.codexte = "249";
    g.data_adq = D(2015, 1, 10);
    g.data_ali = D(2019, 5, 20);
    g.aqui_br = Dec("10000");
    g.aqui_us = Dec("30000");
    g.dolaraqu = Dec("2");
    g.valalius = Dec("60000");
    g.dolarven = Dec("4");
    g.val_ali = Dec("240000");
    g.imp_pagex = Dec("1000");
    Compute(g, {}, s.costs);  // its one cost row, 80,000.00 of 2015
    g.imppago = g.val_imposp;
    s.gains.push_back(g);
  }
  {
    Gain g;
    g.bem_nro = 6;
    g.tipo_bem = kCurrency;
    g.codnatur = 10;
    g.parcompra = 'S';
    g.val_ali = Dec("7000");
    Compute(g,
            {Movement(6, kOpeningBalance, "1000", "3800", D(2018, 12, 31)),
             Movement(6, kSale, "1000", "0", D(2019, 8, 10))},
            s.costs);
    g.imppago = g.val_imposv;
    s.gains.push_back(g);
  }
  for (int line : {24, 1}) {
    Gain v;
    v.bem_nro = 0;
    v.rvar_nro = line;
    v.day_trade = "1";
    v.tipo_bem = kVariableIncome;
    for (GainMonth& m : v.months) {
      m.rec_mes = Dec("12.34");
      m.imp_lei = Dec("12.34");
    }
    v.val_recol = Dec("148.08");
    v.imppago = Dec("50");
    s.gains.push_back(v);
  }
  return s;
}

}  // namespace dodu::gains::testing

#endif  // DODU_TESTS_GAINS_GAINS_FIXTURE_H_
