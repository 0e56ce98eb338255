// The figures of a gain's statement: its computation by kind, the tax of a
// cash sale, the distribution over the rate bands, the instalments and the
// consolidation. The figures the statement works out are the gains library's
// (gains/statement_figures.h); this file lays them out.
#include <array>

#include "core/codepage.h"
#include "core/picture.h"
#include "gains/limits.h"
#include "gains/progressive.h"
#include "print/internal/gain_statement_writer.h"

namespace dodu::print::gain_statement {
namespace {

using core::Rounding;

const Decimal kHundred = Decimal::FromInt(100);

// Truncates to cents and never rounds: 12.349 gives 12.34.
Decimal Cents(const Decimal& v) { return v.Truncate(2); }
// a x b / 100, to 8 places.
Decimal Pct(const Decimal& a, const Decimal& b) {
  // Rounds half away from zero at the eighth place, unlike Cents, which truncates.
  return (a * b).Div(kHundred, 8, Rounding::kHalfAwayFromZero);
}

// Real estate with several cost parcels: the cost breakdown, the cost of
// acquisition and the reductions per parcel. Answers the cost R1 is taken on.
void Parcels(Statement& s) {
  const gains::Gain& g = s.g;
  const gains::StatementFigures& f = s.figures;
  // Forces the cost-breakdown heading, breaking the page first when 6 rows do not fit.
  s.Check(kCostBreakdown, true, 6);
  for (const gains::CostRow& c : s.costs) {
    s.Say(1, std::to_string(c.data_cust.year()));
    s.Say(8, Two(c.data_cust.month()));
    s.Amount(18, c.valor_cust, "@Ez 99,999,999.99");
    s.Amount(38, c.per_cust, "@EZ 999.999999");
    s.Next();
    // The cost list stops at its own limit, kCostListLastRow, checked after each row; past it the
    // page breaks and the breakdown heading repeats.
    if (s.row() > kCostListLastRow) s.Break(kCostBreakdown);
  }
  s.Say(1, "Total........");
  s.Amount(18, f.parcels_cost, "@Ez 99,999,999.99");
  s.Next();
  s.Rule();
  s.Line(0, "APURACAO DO CUSTO DE AQUISICAO");
  // An exchange relabels the sale value as the torna and adds a line for the torna's acquisition
  // cost.
  const bool exchange = s.Exchange();
  s.Labelled(exchange ? "Valor da Torna" : "Valor da alienacao", g.val_ali, 48);
  s.Labelled("Valor de corretagem", g.val_corr, 48);
  s.Labelled(exchange ? "Valor Liquido de Torna" : "Valor Liquido de alienacao",
             g.val_ali - g.val_corr, 48);
  s.Labelled("Custo de aquisicao", f.parcels_cost, 48);
  if (exchange) s.Labelled("Custo de aquisicao da torna", f.parcels_exchange_cost, 48);
  s.Labelled("Valor passivel de reducao - Resultado 1", f.parcels_r1, 48);
  s.Rule();
  // The reduction table is checked again after each row, so its heading repeats on a new page.
  s.Check(kReductions, true, 5);
  for (const gains::CostRow& c : s.costs) {
    s.Amount(1, c.per_cust, "@EZ 99.999999");
    s.Amount(13, c.cust_uni);
    s.Amount(33, Decimal::FromInt(c.per_red), "@Z 999");
    s.Amount(38, c.valor_redu);
    // per_red1 and per_red2 are held as fractions and multiplied by 100 for display: 0.35 shows as
    // 35.
    s.Amount(59, c.per_red1 * kHundred, "@EZ 99.999999");
    s.Amount(69, c.per_red2 * kHundred, "@EZ 99.999999");
    s.Next();
    s.Check(kReductions, false, 5);
  }
  s.Rule();
}

// The real-estate computation ("APURACAO DOS GANHOS DE CAPITAL").
void RealEstate(Statement& s) {
  const gains::Gain& g = s.g;
  const gains::StatementFigures& f = s.figures;
  // Reserves 16 rows so the whole computation block starts on one page.
  s.Check(kNoHeading, false, 16);
  s.Line(0, "APURACAO DOS GANHOS DE CAPITAL");
  auto value = [&](const std::string& label, const Decimal& v) { s.Labelled(label, v, 66); };
  // A sale year before gains::kBaseYear shows proportional values, and the proportional cost is
  // val_ali - val_tribu: a sale of 100000 with val_tribu 40000 gives 60000. A blank date takes the
  // regular branch.
  if (!g.data_ali.IsBlank() && g.data_ali.year() < gains::kBaseYear) {
    value("Valor proporcional da Alienacao ", g.val_ali);
    value("Custo proporcional de Aquisicao", g.val_ali - g.val_tribu);
  } else {
    value("Valor da Alienacao ", g.val_ali);
    value("Custo de Corretagem ", g.val_corr);
    value("Valor liquido de alienacao", g.val_ali - g.val_corr);
    value("Custo de Aquisicao", g.cus_atual);
  }
  value("Valor passivel de reducao - Resultado 1", f.r1);
  // With one cost parcel the reduction percentage is that of the first cost row; no cost rows
  // gives 0, which prints Zero.
  if (!g.HasSeveralParcels()) {
    s.Say(1, core::Cp850("Percentual de redução (Lei n. 7.713, de 1988)"));
    const int per_red = s.costs.empty() ? 0 : s.costs.front().per_red;
    if (per_red > 0) {
      s.Amount(61, Decimal::FromInt(per_red), "@Z 999");
      s.Say(64, "%");
    } else {
      s.Say(61, "Zero");
    }
    s.Next();
  }
  value("Valor de reducao (Lei n. 7.713, de 1988)", f.reducao);
  value("Ganhos de Capital - Resultado 2", f.r2);
  // The factor shows as a percentage only when positive, e.g. 0.25 as 25; the amount always
  // prints.
  auto rate_row = [&](const std::string& label, const Decimal& rate, const Decimal& v) {
    s.Say(1, label);
    if (rate.Sign() > 0) {
      s.Amount(53, rate * kHundred, "@Ez 99.999999");
      s.Say(62, "%");
    }
    s.Amount(66, v);
    s.Next();
  };
  rate_row("Valor de reducao (Lei n. 11.196, de 2005 - FR1)", f.fr1, g.fator1);
  value("Ganhos de Capital - Resultado 3", f.r3);
  rate_row("Valor de reducao (Lei n. 11.196, de 2005 - FR2)", f.fr2, g.fator2);
  value("Ganhos de Capital - Resultado 4", f.r4);
  // An exempt property shows a 100% reduction of R4, labelled by the exemption that applied;
  // otherwise the line shows the reinvested val_parte, with perart31 when positive.
  if (f.exempt_property) {
    s.Say(1, gains::IsSmallValue(g) ? "Valor da reducao do imovel pequeno valor"
                                    : "Valor da reducao do unico imovel residencial");
    s.Amount(52, kHundred, "@Ez 999.999999");
    s.Say(62, "%");
    s.Amount(66, f.r4);
    s.Next();
  } else {
    s.Say(1, "Valor Aplicado na aquisicao imovel residencial");
    if (g.perart31.Sign() > 0) {
      s.Amount(52, g.perart31, "@Ez 999.999999");
      s.Say(62, "%");
    }
    s.Amount(66, g.val_parte);
    s.Next();
  }
  // Result 5 is the taxable gain val_tribu.
  value("Ganhos de Capital - Resultado 5", f.val_tribu);
  s.Rule();
}

void MovableInBrazil(Statement& s) {
  const gains::Gain& g = s.g;
  // Result 1 comes from the computed figures, not from the record.
  const Decimal r1 = s.figures.r1;
  s.Check(kNoHeading, false, 6);
  s.Line(0, "APURACAO DO GANHO DE CAPITAL");
  s.Labelled("Valor da alienacao", g.val_ali, 48);
  s.Labelled("Custo de aquisicao", g.cus_atual, 48);
  s.Labelled("Valor de corretagem", g.val_corr, 48);
  s.Labelled("Ganhos de capital - Resultado 1", r1, 48);
  s.Rule();
}

void MovableAbroad(Statement& s) {
  const gains::Gain& g = s.g;
  const int nq = s.Nqmoed();
  // National cost in reais at the acquisition dollar rate, truncated to cents as in SaleAbroad.
  const Decimal cost_br = Cents(g.aqui_br * g.dolaraqu);
  auto at66 = [&](const std::string& label, const Decimal& v) { s.Labelled(label, v, 66); };
  auto rate72 = [&](const std::string& label) {
    s.Say(1, label);
    s.Amount(72, g.dolarven, "@Ez 999.9999");
    s.Next();
  };
  s.Check(kNoHeading, false, 16);
  s.Line(0, "APURACAO DO GANHO DE CAPITAL");
  if (nq == 0) s.Line(0, "Origem em Moeda Nacional");
  if (nq == 1) s.Line(0, "Origem em Moeda Estrangeira");
  at66("Valor da alienacao         em US$", g.valalius);
  at66("Valor de corretagem        em US$", g.val_corr);
  // Net sale in dollars is clamped at zero: valalius 500 with brokerage 600 prints 0.
  at66("Valor Liquido de Alienacao em US$", AtLeastZero(g.valalius - g.val_corr));
  // Both currencies: national and foreign columns side by side, each gain converted, then the sum
  // gcap_us + gcap_br.
  if (nq == 2) {
    s.Line(45, "Moeda Nacional    Moeda Estrangeira");
    s.Say(1, "Valor Liquido de Alienacao              US$");
    s.Amount(45, g.alie_br);
    s.Say(61, "US$");
    s.Amount(66, g.alie_us);
    s.Next();
    s.Say(1, "Cotacao do Dolar na data Alienacao       R$");
    s.Amount(51, g.dolarven, "@Ez 999.9999");
    s.Next();
    s.Labelled("Valor Liquido de Alienacao               R$", Cents(g.alie_br * g.dolarven), 45);
    s.Say(1, "Custo de Aquisicao                       R$");
    s.Amount(45, cost_br);
    s.Say(61, "US$");
    s.Amount(66, g.aqui_us);
    s.Next();
    at66("Ganho de capital em Dolar                                   US$", g.alie_us - g.aqui_us);
    rate72("Cotacao do Dolar na data da Alienacao                        R$");
    s.Say(1, "Ganho de capital total em Reais          R$");
    s.Amount(45, g.gcap_br);
    s.Say(62, "R$");
    s.Amount(66, g.gcap_us);
    s.Next();
    s.Say(39, "Ganho de capital total R$");
    s.Amount(66, g.gcap_us + g.gcap_br);
    s.Next();
  } else if (nq == 1) {
    at66("Custo de Aquisicao                                           US$", g.aqui_us);
    at66("Ganho de capital em Dolar                                    US$", g.alie_us - g.aqui_us);
    rate72("Cotacao do Dolar na data da Alienacao                         R$");
    at66("Ganho de capital em Reais                                     R$", g.gcap_us);
  } else {
    rate72("Cotacao do Dolar na data da Alienacao                         R$");
    at66("Valor liquido da Alienacao                                    R$",
         Cents(g.alie_br * g.dolarven));
    at66("Custo de Aquisicao                                            R$", cost_br);
    at66("Ganho de capital                                              R$", g.gcap_br);
  }
  s.Rule();
}

void Participation(Statement& s) {
  const gains::Gain& g = s.g;
  // Forces the share-movement heading so the table is headed even when no page break occurs.
  s.Check(kShareMovements, true, 9);
  Decimal quantity, last_average;
  bool any = false;
  // The table is of the shares sold ("ALIENADAS"): the sale movements. The
  // purchases and the opening balance only made their average cost, and
  // counted in they would add the shares bought to those sold.
  for (const gains::CostRow& c : s.costs) {
    if (c.tipo_oper != gains::kSale) continue;
    any = true;
    s.Amount(3, c.mov_acao, "@Ez 9,999,999");
    s.Amount(16, c.cm_ponder, "@EZ 999,999.9999");
    s.Amount(29, c.cm_ponder * c.mov_acao, "@Ez 99,999,999.99");
    s.Next();
    // quantity sums the shares sold, and last_average keeps the weighted average of the last sale
    // row for the totals row.
    quantity += c.mov_acao;
    last_average = c.cm_ponder;
    s.Check(kShareMovements, false, 3);
  }
  // The totals of quantity, average and cost print only when some sale row exists; the sale value
  // and val_tribu print in both cases, on the same row.
  if (any) {
    s.Rule();
    s.Amount(3, quantity, "@Ez 9,999,999");
    s.Amount(16, last_average, "@EZ 999,999.9999");
    s.Amount(29, g.cus_atual, "@Ez 99,999,999.99");
  }
  s.Amount(46, g.val_ali);
  s.Amount(62, g.val_tribu);
  s.Next();
  s.Rule();
  const Decimal r1 = s.figures.r1;
  s.Check(kNoHeading, false, 7);
  s.Line(0, "APURACAO DO GANHO DE CAPITAL");
  s.Labelled("Valor da alienacao", g.val_ali, 48);
  s.Labelled("Custo de aquisicao", g.cus_atual, 48);
  s.Labelled("Valor de corretagem", g.val_corr, 48);
  s.Labelled("Ganho de capital - Resultado 1", r1, 48);
  s.Rule();
}

void Currency(Statement& s) {
  const gains::Gain& g = s.g;
  Decimal sold;
  // The first pass totals the units sold, so each sale can take its share of val_ali.
  for (const gains::CostRow& c : s.costs) {
    if (c.tipo_oper == gains::kSale) sold += c.mov_acao;
  }
  for (const gains::CostRow& c : s.costs) {
    if (c.tipo_oper != gains::kSale) continue;
    s.Check(kNoHeading, false, 5);
    // Each sale's value is val_ali pro rata to its units, truncated to cents: 30 of 120 units of a
    // 1000.00 sale give 250.00; with no units sold Ratio gives 0. Its cost is units times average
    // cost, truncated.
    const Decimal value = Cents(Ratio(c.mov_acao * g.val_ali, sold, 8));
    const Decimal cost = Cents(c.mov_acao * c.cm_ponder);
    s.Line(0, " Data da alienacao       Quantidade                Valor da alienacao(R$)");
    s.Say(3, c.data_cust.ToDmy());
    s.Amount(27, c.mov_acao, "@Ez 999,999,999");
    s.Amount(55, value);
    s.Next();
    s.Line(0, " Custo medio R$         Custo de Aquisicao (R$)    Ganho de capital (R$)");
    s.Amount(4, c.cm_ponder, "@EZ 999,999.9999");
    s.Amount(25, cost);
    s.Amount(55, value - cost);
    s.Next();
    s.Rule();
  }
  s.Check(kNoHeading, false, 5);
  s.Line(0, " CONSOLIDACAO");
  s.Line(0, "  Ganho de capital total (R$)       Aliquota Media (%)   Imposto devido (R$)");
  s.Amount(9, g.val_tribu);
  // Average rate is tax over gain times 100, to five places; a zero gain prints 0.
  s.Amount(41, Ratio(g.val_imposv * kHundred, g.val_tribu, 5), "@Ez 999.99999");
  s.Amount(55, g.val_imposv);
  s.Next();
  s.Rule();
}

}  // namespace

// Dispatches on the kind: real estate with several parcels prints the parcel tables before its
// main computation. Any other kind prints nothing.
void Computation(Statement& s) {
  switch (s.g.tipo_bem) {
    case gains::kRealEstate:
      if (s.g.HasSeveralParcels()) Parcels(s);
      RealEstate(s);
      return;
    case gains::kMovable:
      if (s.g.IsAbroad()) {
        MovableAbroad(s);
      } else {
        MovableInBrazil(s);
      }
      return;
    case gains::kParticipation: Participation(s); return;
    case gains::kCurrency: Currency(s); return;
    default: return;
  }
}

void CashSale(Statement& s) {
  const gains::Gain& g = s.g;
  // Cash sales only; an instalment sale prints its tax through VENDA_PRAZO.
  if (g.IsInstalment()) return;
  s.Line(0, core::Cp850("CALCULO DO IMPOSTO - ALIENACAO À VISTA"));
  s.Labelled(g.tipo_bem == gains::kRealEstate ? "Ganho de Capital resultado 5"
                                              : "Ganho de Capital resultado 1",
             g.val_tribu, 48);
  s.Say(1, "Imposto devido ");
  // A zero tax prints an explanation in place of the rate and the amount.
  if (g.val_imposv.IsZero()) {
    s.Say(19, "(Zero devido aos dados digitados)");
  } else {
    s.Amount(19, g.perimp, "@Ez 99.999999");
    s.Say(28, "%");
    s.Amount(48, g.val_imposv);
  }
  s.Next();
  if (s.Shares()) {
    // The tax withheld on shares is LEI_11083; VAL_PARTE is the amount reinvested.
    s.Labelled("Imposto Renda retido (lei 11.033)", g.lei_11083, 48);
    // The tax after compensation is val_imposv less lei_11083.
    s.Labelled("Imposto devido apos compensacao", g.val_imposv - g.lei_11083, 48);
  }
  s.Labelled("Imposto pago", g.imppago, 48);
  s.Labelled("Rendimento isento e nao-tributavel", g.val_naotri, 48);
  s.Rule();
}

void Bands(Statement& s) {
  const gains::Gain& g = s.g;
  // Skipped for a blank sale date or a sale year before the cutoff in the test, and for
  // participations with codnatur 3 or 4.
  if (g.data_ali.IsBlank() || g.data_ali.year() < 2017) return;
  if (g.tipo_bem == gains::kParticipation && (g.codnatur == 3 || g.codnatur == 4)) return;
  s.Say(1, "Ja houve venda parcial desse bem?");
  s.Say(36, g.ganhoan.Sign() > 0 ? "Sim(x) Nao( )" : "Sim( ) Nao(x)");
  s.Next();
  s.Labelled("Soma dos Ganhos de capital de alineacoes anteriores:", g.ganhoan, 55);
  s.Labelled("Ganho de capital de alineacao atual:", g.gan_triv, 55);
  s.Rule();
  s.Check(kNoHeading, false, 8);
  // FAIXAIMP splits the current gain and the earlier gains ganhoan over the bands. Each row shows
  // its earlier and current parts with their sum, and the totals row adds up each column.
  const gains::BandSplit split = gains::FAIXAIMP(g.gan_triv, g.ganhoan);
  s.Next();
  s.Line(46, "Ganho de capital distribuido");
  s.Line(1, "Faixa do G.Capital   aliquota            Total         Anterior          Atual");
  const std::array<const char*, gains::kBandCount> labels = {
      " ate 5 milhoes         15%", " de  5 ate 10 milhoes  17,5%", " de 10 ate 30 milhoes  20%",
      " Acima de  30 milhoes  22,5%"};
  Decimal total, earlier, current;
  for (int b = 0; b < gains::kBandCount; ++b) {
    s.Say(0, labels[b]);
    s.Amount(34, split.earlier[b] + split.current[b]);
    s.Amount(50, split.earlier[b]);
    s.Amount(66, split.current[b]);
    s.Next();
    earlier += split.earlier[b];
    current += split.current[b];
  }
  total = earlier + current;
  s.Say(15, " Total");
  s.Amount(34, total);
  s.Amount(50, earlier);
  s.Amount(66, current);
  s.Next();
  s.Rule();
  s.Next();
}

void VENDA_PRAZO(Statement& s) {
  const gains::Gain& g = s.g;
  const bool abroad = g.IsAbroad();
  std::vector<int> months;
  // Collects the months with a positive receipt (in dollars abroad, in reais at home) so the check
  // reserves 4 rows plus one per month; three months reserve 7 rows.
  for (int m = 1; m <= 12; ++m) {
    const gains::GainMonth& month = g.months[m - 1];
    if ((abroad ? month.rec_usa : month.rec_mes).Sign() > 0) months.push_back(m);
  }
  s.Check(abroad ? kInstalmentsAbroad : kInstalments, true,
          4 + static_cast<int>(months.size()));
  Decimal received, taxable, due, paid, received_br, foreign, last_due;
  // Month of the final instalment; a blank data_par gives 0, so no month matches and last_due
  // stays zero.
  const int final_month = g.data_par.IsBlank() ? 0 : g.data_par.month();
  for (int m : months) {
    const gains::GainMonth& month = g.months[m - 1];
    s.Say(1, Two(m));
    if (abroad) {
      s.Amount(4, month.rec_usa);
      s.Amount(19, month.val_usa, "@ez 999.9999");
    } else {
      s.Amount(4, month.rec_mes);
      s.Amount(19, g.per_tri, "@ez 999.999999");
    }
    s.Amount(30, month.val_tri);
    s.Amount(45, g.perimp, "@EZ 99.999");
    s.Amount(52, month.imp_dev, "@Ez 99,999,999.99");
    s.Amount(67, month.imp_pag);
    s.Next();
    // received follows the printed column's currency. received_br always sums the receipts in
    // reais, and foreign sums imp_lei; both are used in the apportionment below.
    received += abroad ? month.rec_usa : month.rec_mes;
    taxable += month.val_tri;
    due += month.imp_dev;
    paid += month.imp_pag;
    received_br += month.rec_mes;
    foreign += month.imp_lei;
    if (m == final_month) last_due = month.imp_dev;
  }
  s.Say(0, "Tot");
  s.Amount(4, received);
  s.Amount(30, taxable);
  s.Amount(52, due, "@Ez 99,999,999.99");
  s.Amount(67, paid);
  s.Next();
  s.Rule();
  s.Say(1, "A parcela final foi recebida em 20" + std::string("19"));
  if (!g.data_par.IsBlank()) {
    s.Say(38, "SIM(x) Nao( )");
    s.Say(59, g.data_par.ToDmy());
  } else {
    s.Say(38, "SIM( ) Nao(x)");
  }
  s.Next();
  s.Check(kNoHeading, false, 12);
  // Domestic gains stop after the final-instalment line; only gains abroad print the
  // apportionment.
  if (!abroad) return;

  const int nq = s.Nqmoed();
  const Decimal cporbr = s.Cporbr();
  const Decimal cporus = kHundred - cporbr;
  // r is the share of the dollar sale already received, truncated to two places: 300 of 1000 gives
  // 0.30, and both costs are scaled by it. A zero valalius gives r = 0.
  const Decimal r = Ratio(received, g.valalius, 2, Rounding::kTruncate);
  const Decimal us_cost = Cents(g.aqui_us * r);
  const Decimal br_cost = Cents(Cents(g.aqui_br * g.dolaraqu) * r);
  // Receipts are split by Cporbr and its complement: received 300 with cporbr 75 gives 225.00
  // national and 75.00 foreign.
  const Decimal national = Cents(Pct(received, cporbr));
  const Decimal foreign_part = Cents(Pct(received, cporus));
  const Decimal national_br = Cents(Pct(received_br, cporbr));
  auto at66 = [&](const std::string& label, const Decimal& v) { s.Labelled(label, v, 66); };
  s.Line(0, "APURACAO (relativa as parcelas recebidas)");
  if (nq == 2) {
    s.Line(45, "Moeda Nacional    Moeda Estrangeira");
    s.Say(1, "Valor Recebido                          US$");
    s.Amount(45, national);
    s.Say(61, "US$");
    s.Amount(66, foreign_part);
    s.Next();
    s.Labelled("Valor recebido em Reais                  R$", national_br, 45);
    s.Say(1, "Custo total de Aquisicao                 R$");
    s.Amount(45, br_cost);
    s.Say(61, "US$");
    s.Amount(66, us_cost);
    s.Next();
    at66("Ganho de capital em Dolar                                   US$", foreign_part - us_cost);
    // n is the national gain in reais; the foreign gain in reais beside it is the taxable total
    // minus n.
    const Decimal n = national_br - br_cost;
    s.Say(1, "Ganho de capital total em Reais          R$");
    s.Amount(45, n);
    s.Say(62, "R$");
    s.Amount(66, taxable - n);
    s.Next();
  } else if (nq == 1) {
    at66("Valor Recebido em Dolar                                      US$", received);
    at66("Custo de Aquisicao                                           US$", us_cost);
    at66("Ganho de capital em Dolar                                    US$", received - us_cost);
    at66("Ganho de capital em Reais                                     R$", taxable);
  } else {
    at66("Valor Recebido em Dolar                                      US$", received);
    at66("Valor Recebido em Reais                                       R$", received_br);
    at66("Custo de Aquisicao                                            R$", br_cost);
    at66("Ganho de capital                                              R$", taxable);
  }
  s.Rule();
  // The adjustments print only once the final instalment has been received.
  if (g.data_par.IsBlank()) return;
  s.Line(0, "AJUSTES");
  at66("Ganho de capital total                                        R$", taxable);
  // Average rate is due over taxable in percent, to six places, raised to 15 when lower; a zero
  // taxable gives 0 and so 15.
  Decimal average = Ratio(due * kHundred, taxable, 6);
  if (average < Decimal::FromInt(15)) average = Decimal::FromInt(15);
  s.Say(1, "Aliquota media                                                %");
  s.Amount(66, average, "@Ez 999.999999");
  s.Next();
  at66("Imposto total devido                                          R$", due + foreign);
  at66("Imposto pago no exterior passivel de compensacao              R$", foreign);
  at66("Imposto total devido no Brasil                                R$", due);
  // Tax of the earlier instalments is the total due less the final month's tax.
  at66("      Imposto devido as parcelas anteriores                   R$", due - last_due);
  at66("      Imposto devido na ultima parcela                        R$", last_due);
  at66("Imposto total pago no Brasil                                  R$", paid);
  s.Rule();
}

void CONSOLIDA(Statement& s) {
  const gains::Gain& g = s.g;
  auto at66 = [&](const std::string& label, const Decimal& v) { s.Labelled(label, v, 66); };
  // Gains abroad print only the tax paid and skip the deferral lines.
  if (g.IsAbroad()) {
    at66("Imposto Pago no Brasil e exterior", g.imppago);
    s.Next();
  } else {
    const bool participation = g.tipo_bem == gains::kParticipation;
    s.Line(0, "CONSOLIDACAO DO BEM");
    s.Line(0, "IMPOSTO A PAGAR");
    at66("Diferido de anos anteriores", g.imp_dife);
    at66("Referente a alienacao em 20" + std::string("19"), g.val_imposv);
    at66("Total", g.val_imposv + g.imp_dife);
    // The tax withheld is LEI_11083; VAL_PARTE is the amount reinvested.
    if (participation) at66("Ir na fonte (Lei 11.033/2014)", g.lei_11083);
    // The amount owed is val_imposp for an instalment sale and val_imposv otherwise; a
    // participation sold in cash has the withheld tax deducted.
    Decimal owed = g.IsInstalment() ? g.val_imposp : g.val_imposv;
    if (participation && !g.IsInstalment()) owed -= g.lei_11083;
    at66("Devido em 20" + std::string("19"), owed);
    // The tax already accounted for is val_recol times per_tri percent times the rate, truncated,
    // and the deferred part is val_imposv minus it, clamped at zero. Taking the rate as 0.15,
    // val_recol 10000 with per_tri 40 gives 600.00.
    if (g.IsInstalment() || g.IsEarlierSale()) {
      const Decimal rate = participation && g.codnatur == 3 ? Decimal::FromScaled(20, 2)
                                                            : Decimal::FromScaled(15, 2);
      const Decimal paid_share = Cents(Pct(g.val_recol, g.per_tri) * rate);
      at66("Diferido para anos posteriores", AtLeastZero(g.val_imposv - paid_share));
    } else {
      // Cash sales print the deferral label with no amount.
      s.Line(1, "Diferido para anos posteriores");
    }
    at66("Imposto Pago em 20" + std::string("19"), g.imppago);
    s.Next();
  }
  at66("Rendimentos isentos e nao tributaveis ", g.val_naotri);
  at66("Rendimento sujeiro a tributacao definitiva", g.val_tribu);
  s.Rule();
}

}  // namespace dodu::print::gain_statement
