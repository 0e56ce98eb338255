/*
 * Works out an instalment sale's monthly grid in `g.months` and the totals the gain keeps from it.
 * FX_GANHO checks one month's receipt, then passes the row to one of three month routines, chosen
 * by the asset's kind. Each routine writes the row's `val_tri` and `imp_dev`. GridTotals then sums
 * all twelve rows into the gain and dates `data_par`, so it must run after the months are
 * computed. CashSaleColumns instead clears the grid and fills only the sale month. Warnings are
 * collected in the returned Messages and never stop the computation.
 */
#include "gains/instalments.h"

#include <optional>

#include "core/picture.h"
#include "gains/internal/amounts.h"
#include "gains/limits.h"
#include "gains/progressive.h"

namespace dodu::gains {
namespace {

using core::Rounding;

// An amount in a message: "1.234,56", no blanks around.
std::string Amount(const Decimal& d) {
  // The picture pads the amount with leading blanks; they are stripped here, and an all-blank
  // result becomes "0,00".
  std::string s = core::Transform(d, "@E 999,999,999.99");
  const size_t b = s.find_first_not_of(' ');
  return b == std::string::npos ? "0,00" : s.substr(b);
}

// The progressive tax of one month's taxable amount.
Decimal MonthTax(const Gain& g, const Decimal& taxable) {
  if (taxable <= Decimal()) return Decimal();
  // Earlier gains of the asset (`ganhoan`) fill the bands first, so the rate is the one for this
  // amount placed after them; only the rate is kept, and the tax is taken on the month's amount.
  const Decimal rate = VALIMP(taxable, g.ganhoan, g.data_ali, g.tipo_bem, g.tipopart).rate;
  return Percent(taxable * rate).Despreza(2);
}

void RealEstateMonth(Gain& g, GainMonth& m, const Decimal& r1, Messages& out) {
  if (m.val_a31 > m.rec_mes) {
    out.push_back({"Erro no valor da aplicação em outro imóvel",
                   "O valor está maior que a parcela recebida!", "O programa vai ajustar."});
    // The reinvested amount is cut back to the receipt less brokerage, or to the whole receipt
    // when there was no brokerage.
    m.val_a31 = m.val_cor > Decimal() ? m.rec_mes - m.val_cor : m.rec_mes;
  }
  if (IsExemptSale(g)) {
    m.val_tri = m.imp_dev = Decimal();
    return;
  }
  const Decimal net = m.rec_mes - m.val_cor;
  // The month's share of the updated cost follows the receipt. A 100,000.00 receipt on a
  // 500,000.00 sale with no brokerage and a 200,000.00 cost gives 40,000.00, so v1 is 60,000.00.
  const Decimal cost_part =
      (net * g.cus_atual).Div(g.val_ali - g.val_corr, 2, Rounding::kHalfAwayFromZero);
  const Decimal v1 = net - cost_part;
  // The pre-1988 reduction is taken as a fraction of Result 1. Each reduction is rounded to cents
  // and taken from the previous result, so the order of the three steps changes the cents.
  const Decimal pre1988 = g.reducao.Div(r1, 8, Rounding::kHalfAwayFromZero);
  const Decimal v2 = v1 - (v1 * pre1988).RoundHalfAway(2);
  const Decimal v3 = v2 - (v2 * g.fr1).RoundHalfAway(2);
  const Decimal v4 = v3 - (v3 * g.fr2).RoundHalfAway(2);
  Decimal reduction;
  if (m.val_a31 > Decimal()) {
    const Decimal by_share = Percent(v4 * g.perart31).RoundHalfAway(0);
    // When the declared share of v4 matches the month's reinvested amount to the unit, that amount
    // is used as it stands. Otherwise the reinvested part of the net receipt is applied to v4.
    if (by_share == m.val_a31.RoundHalfAway(0)) {
      reduction = m.val_a31;
    } else {
      reduction = (v4 * m.val_a31).Div(net, 2, Rounding::kHalfAwayFromZero);
    }
  }
  m.val_tri = Max0(v4 - reduction);
  m.imp_dev = MonthTax(g, m.val_tri);
}

void AbroadMonth(Gain& g, GainMonth& m) {
  if (IsExemptSale(g)) {
    m.val_tri = m.imp_dev = Decimal();
    return;
  }
  const Decimal net_us = m.rec_usa - m.val_cor;
  // Amounts stay in US$ until they are converted by the month's `val_usa`. share_of_sale is the
  // fraction of the net sale received this month. share_br is the percent of the acquisition paid
  // in Brazilian money: aqui_br 30 and aqui_us 70 give 30, and share_us 70.
  const Decimal share_of_sale =
      net_us.Div(g.valalius - g.val_corr, 8, Rounding::kHalfAwayFromZero);
  const Decimal share_br =
      (g.aqui_br * kHundred).Div(g.aqui_br + g.aqui_us, 8, Rounding::kHalfAwayFromZero);
  const Decimal share_us = kHundred - share_br;
  const Decimal part_br = (Percent(m.rec_usa * share_br) - Percent(m.val_cor * share_br))
                              .RoundHalfAway(2);
  const Decimal part_us = (Percent(m.rec_usa * share_us) - Percent(m.val_cor * share_us))
                              .RoundHalfAway(2);
  Decimal cost_us = (g.aqui_us * share_of_sale).RoundHalfAway(2);
  // The month's US$ cost is capped at the whole US$ acquisition cost.
  if (cost_us > g.aqui_us) cost_us = g.aqui_us;
  // The Brazilian-money cost is converted with `dolaraqu`, while the receipt is converted with
  // `val_usa`. The two gains are summed, and a total loss makes the month 0.
  const Decimal cost_br =
      ((g.aqui_br * share_of_sale).Despreza(2) * g.dolaraqu).RoundHalfAway(2);
  const Decimal gcap_br = (part_br * m.val_usa).RoundHalfAway(2) - cost_br;
  const Decimal gcap_us = ((part_us - cost_us) * m.val_usa).RoundHalfAway(2);
  m.val_tri = Max0(gcap_br + gcap_us);
  m.imp_dev = Max0(MonthTax(g, m.val_tri) - m.imp_lei);
}

void OtherMonth(Gain& g, GainMonth& m, Messages& out) {
  if (IsExemptSale(g)) {
    m.val_tri = m.imp_dev = Decimal();
    return;
  }
  // Only `per_tri` percent of the net receipt is taxed. Brokerage above the receipt gives a
  // negative amount, which is reported and replaced by 0.
  Decimal taxable = Percent((m.rec_mes - m.val_cor) * g.per_tri).Despreza(2);
  if (taxable.IsNegative()) {
    out.push_back({"Verifique valor da corretagem maior que o valor recebido!"});
    taxable = Decimal();
  }
  m.val_tri = taxable;
  Decimal tax = MonthTax(g, taxable);
  // Only participations credit the month's `imp_lei` against the tax.
  if (g.tipo_bem == kParticipation) tax = Max0(tax - m.imp_lei);
  m.imp_dev = tax;
}

}  // namespace

const char* const kReceivedMoreNote =
    "Se os valores recebidos estão com juros e/ou multa esses não podem ser lançados aqui, mas "
    "nos tributados Pessoa Física ou Pessoa Jurídica. Sem a correção haverá problema no "
    "Programa da Receita.";

Messages FX_GANHO(Gain& g, int month, const Decimal& r1) {
  Messages out;
  // An out-of-range month answers no messages and leaves the gain unchanged.
  if (month < 1 || month > 12) return out;
  GainMonth& m = g.months[month - 1];
  const Decimal received = g.IsAbroad() ? m.rec_usa : m.rec_mes;
  if (received > Decimal() && !g.data_ali.IsBlank() && g.data_ali.year() == kBaseYear &&
      month < g.data_ali.month()) {
    out.push_back({"Atenção! Valor lançando em mês anterior a venda"});
  }
  // The amount still to be received: the deferred value for an earlier sale; otherwise the sale
  // less brokerage, in US$ for an asset abroad.
  const Decimal base = g.IsEarlierSale() ? g.val_dife
                       : g.IsAbroad()    ? g.valalius - g.val_corr
                                         : g.val_ali - g.val_corr;
  if (received > base) {
    out.push_back({std::string("A parcela recebida está maior do que o valor ") +
                   (g.IsEarlierSale() ? "a Receber" : "da Alienação")});
  }
  if (g.tipo_bem == kRealEstate) {
    RealEstateMonth(g, m, r1, out);
  } else if (g.IsAbroad()) {
    AbroadMonth(g, m);
  } else {
    OtherMonth(g, m, out);
  }
  return out;
}

Messages GridTotals(Gain& g) {
  Messages out;
  Decimal taxable, tax, received, received_us, paid, withheld, brokerage, reinvested;
  int last_month = 0;
  for (int i = 0; i < 12; ++i) {
    const GainMonth& m = g.months[i];
    taxable += m.val_tri;
    tax += m.imp_dev;
    received += m.rec_mes;
    received_us += m.rec_usa;
    paid += m.imp_pag;
    withheld += m.imp_lei;
    brokerage += m.val_cor;
    reinvested += m.val_a31;
    // The last month with a positive receipt is the one whose day can date the final instalment.
    if ((g.IsAbroad() ? m.rec_usa : m.rec_mes) > Decimal()) last_month = i + 1;
  }
  g.val_tribu = taxable;
  g.gan_trip = taxable;
  g.val_imposp = tax;
  g.val_recol = received;
  g.imppago = paid;
  if (g.tipo_bem == kParticipation) g.lei_11083 = withheld;
  if (g.IsAbroad()) g.imp_pagex = withheld;

  const Decimal total = g.IsAbroad() ? received_us : received;
  const Decimal whole = g.IsEarlierSale() ? g.val_dife : g.IsAbroad() ? g.valalius : g.val_ali;
  // Totals are compared to the cent, and only a full receipt dates `data_par`. A day the month
  // lacks makes FromYmd give nothing, so `data_par` stays as it was and no message is given.
  if (total.RoundHalfAway(2) == whole.RoundHalfAway(2) && last_month > 0) {
    const GainMonth& m = g.months[last_month - 1];
    if (m.dia_rec <= 0) {
      out.push_back({"Falta colocar o dia da última parcela"});
    } else if (std::optional<Date> d = Date::FromYmd(kBaseYear, last_month, m.dia_rec)) {
      g.data_par = *d;
      if (!g.data_ali.IsBlank() && *d < g.data_ali) {
        out.push_back({"Data da parcela final está menor que a da venda"});
      }
    }
  } else if (total > whole) {
    if (g.IsEarlierSale() && !g.IsAbroad()) {
      out.push_back({"R$ " + Amount(total) + " recebido nas parcelas é maior que o valor",
                     "informado no diferido em 2018 R$ " + Amount(g.val_dife),
                     kReceivedMoreNote});
    } else {
      out.push_back({"R$ " + Amount(total) + " recebido nas parcelas é maior que o valor ",
                     "declarado inicialmente de R$ " + Amount(whole), kReceivedMoreNote});
    }
  }

  // Brokerage and reinvestment spread over the months against the declared amounts.
  const bool last_known = !g.data_par.IsBlank();
  auto brokerage_message = [&](const char* word) {
    Message msg = {"R$ " + Amount(brokerage + g.corr_ante) + " de corretagem abatido nas parcelas é " +
                       word,
                   "que a corretagem declarada de R$ " + Amount(g.val_corr)};
    if (g.IsEarlierSale()) msg.push_back("somado com R$ " + Amount(g.corr_ante) + " abatido anteriormente");
    out.push_back(std::move(msg));
  };
  auto reinvestment_message = [&](const char* word) {
    out.push_back({"R$ " + Amount(reinvested + g.apli_ante) +
                       " usado para abatimento em outro imóvel ",
                   std::string("lançado nas parcelas é ") + word +
                       " que o abatimento declarado de R$ " + Amount(g.val_parte)});
  };
  const Decimal brokerage_total = brokerage + g.corr_ante;
  // Too much brokerage is always reported. Too little is reported only once `data_par` is set,
  // because before the last instalment the grid may still be short.
  if (brokerage_total > g.val_corr) {
    brokerage_message("maior");
  } else if (last_known && brokerage_total < g.val_corr) {
    brokerage_message("menor");
  }
  const Decimal reinvested_total = reinvested + g.apli_ante;
  if (reinvested_total > g.val_parte) {
    reinvestment_message("maior");
  } else if (last_known && reinvested_total < g.val_parte) {
    reinvestment_message("menor");
  }
  return out;
}

void CashSaleColumns(Gain& g) {
  g.months = {};
  g.val_recol = g.val_ali;
  g.corr_ante = Decimal();
  // With no sale date in the base year, all rows stay empty, but `val_recol` and `corr_ante` are
  // still set.
  if (g.data_ali.IsBlank() || g.data_ali.year() != kBaseYear) return;
  GainMonth& m = g.months[g.data_ali.month() - 1];
  m.val_tri = IsExemptSale(g) ? Decimal() : g.gan_triv;
  m.imp_dev = g.val_imposv;
  m.imp_pag = g.imppago;
  m.imp_lei = g.tipo_bem == kParticipation ? g.lei_11083 : g.IsAbroad() ? g.imp_pagex : Decimal();
  m.val_cor = g.val_corr;
  m.val_a31 = g.val_parte;
  if (g.tipo_bem == kMovable) {
    // Only a movable asset records the receipt. Abroad, the US$ sale is converted at `dolarven`
    // and rounded to cents.
    m.rec_mes = g.IsAbroad() ? (g.valalius * g.dolarven).RoundHalfAway(2) : g.val_ali;
  }
}

}  // namespace dodu::gains
