// The statement of a movable asset's sale (GCAP_MOVEL), in Brazil or abroad
// (an asset bought abroad: values in US dollars, the cost split into the part
// paid with money earned in Brazil and the part earned abroad).
#include <algorithm>
#include <map>

#include "handover/internal/gains.h"

namespace dodu::handover::internal {
namespace {

using gains::Gain;
// Writes the statement for one movable-asset sale as a run of elements on one Doc: header,
// bemMovel with acquisition and buyers, assessment, instalment list, tax calculation, adjustment
// and consolidation, in that order. SplitOf runs once per statement. The acquisition, assessment
// and instalment writers all share its Split, so they use one division of cost and net sale
// between the Brazilian and foreign parts. The `abroad` flag from the Gain picks, in each writer,
// between a dollar branch and a domestic branch that fills the dollar attributes with zero
// literals. AbroadMonthOf splits one month's receipt for both the instalment totals and the items.
const Decimal kHundred = Decimal::FromInt(100);

// The split of an asset abroad, as the acquisition writes it.
struct Split {
  // cporbr is truncated to two places and cporus is its remainder, so the two always add up to
  // exactly 100: 66.66 leaves 33.34.
  Decimal cporbr, cporus;      // the parts of the cost paid from Brazil and abroad, %
  Decimal nvaliqus;            // the net sale in US$
  Decimal alie_br, alie_us;    // the net sale split in the same proportion
  // nganus is floored at zero, so a foreign share of 900 against a foreign cost of 1,000 gives 0,
  // not -100.
  Decimal nganus;              // the gain in US$ of the foreign part
  Decimal nven_br, ncus_br;    // the Brazilian part's sale and cost in R$
};

// The cost shares come first because both halves of the net sale depend on them. The Brazilian
// part is then converted at two rates: its sale at the sale's dollar rate and its cost at the
// acquisition's rate. A domestic sale also builds a Split, but the domestic branches of the
// writers never read its fields.
Split SplitOf(const Gain& g) {
  Split s;
  s.cporbr = (Ratio(g.aqui_br, g.aqui_br + g.aqui_us) * kHundred).Truncate(2);
  s.cporus = kHundred - s.cporbr;
  s.nvaliqus = g.valalius - g.val_corr;
  s.alie_br = Percent(s.nvaliqus, s.cporbr);
  s.alie_us = Percent(s.nvaliqus, s.cporus);
  s.nganus = AtLeastZero(s.alie_us - g.aqui_us);
  s.nven_br = (s.alie_br * g.dolarven).Truncate(2);
  s.ncus_br = (g.aqui_br * g.dolaraqu).Truncate(2);
  return s;
}

// Abroad, the aquisicao element reports the dollar costs by origin and the percentages from the
// Split. A domestic sale writes only cus_atual and the date, and every dollar and percentage
// attribute gets a zero literal.
void WriteAcquisition(Doc& d, const Gain& g, const Split& p, bool abroad) {
  d.Raw("<aquisicao");
  if (abroad) {
    d.NumF("cotacaoDolarDataAquisicao", g.dolaraqu, NumberFormat::kRate);
    d.Lit("custoAquisicao", "0,00");
    d.Amt("custoAquisicaoOrigemMEDolar", g.aqui_us);
    d.Amt("custoAquisicaoOrigemNacionalDolar", g.aqui_br);
    // Amt gets the untruncated product here, while the assessment writes Split's ncus_br, which is
    // truncated to cents.
    d.Amt("custoAquisicaoOrigemNacionalReal", g.aqui_br * g.dolaraqu);
    d.Amt("custoAquisicaoTotalDolar", g.aqui_us + g.aqui_br);
    d.Lit("dataAquisicao", FormatTrimmedDate(g.data_adq));
    // Both parts positive give "3" and only the Brazilian part gives "1". Every other case gives
    // "2", including both costs being zero.
    const bool br = g.aqui_br > Decimal(), us = g.aqui_us > Decimal();
    d.Lit("origemRendimentos", br && us ? "3" : (br ? "1" : "2"));
    d.Amt("percentualCustoAquisicaoOrigemME", p.cporus);
    d.Amt("percentualCustoAquisicaoOrigemNacional", p.cporbr);
  } else {
    d.Lit("cotacaoDolarDataAquisicao", "0,0000");
    d.Amt("custoAquisicao", g.cus_atual);
    for (const char* n : {"custoAquisicaoOrigemMEDolar", "custoAquisicaoOrigemNacionalDolar",
                          "custoAquisicaoOrigemNacionalReal", "custoAquisicaoTotalDolar"}) {
      d.Lit(n, "0,00");
    }
    d.Lit("dataAquisicao", FormatTrimmedDate(g.data_adq));
    d.Lit("origemRendimentos", "");
    d.Lit("percentualCustoAquisicaoOrigemME", "0,00");
    d.Lit("percentualCustoAquisicaoOrigemNacional", "0,00");
  }
  d.Raw("/>");
}

// apuracao and apuracaoFinal are both written from MovableAssessmentNames, so they carry the same
// attributes. Each name is looked up in a map built for the case, and a name missing from the map
// is written as kZero.
void WriteAssessment(Doc& d, const Sale& s, const Split& p, bool abroad) {
  const Gain& g = s.g;
  // Nature "17" moves the gain onto the national columns. The foreign gains become zero and the
  // national real gain becomes gcap_us + gcap_br. The national dollar sale takes the whole sale,
  // the national net sale takes alie_us, and the national real net sale takes the total gain.
  const bool n17 = NatureCode(s, StatementKind::kMovable) == "17";
  std::map<std::string_view, std::string> values;
  if (abroad) {
    // Both rate attributes carry the sale's dollar rate, formatted once.
    const std::string rate = ConvNro(g.dolarven, Closing::kNone, NumberFormat::kRate);
    values = {
        {"cotacaoDolarOrigemME", rate},
        {"cotacaoDolarOrigemNacional", rate},
        {"custoAquisicaoOrigemMEDolar", A(g.aqui_us)},
        {"custoAquisicaoOrigemNacionalReal", A(p.ncus_br)},
        {"custoCorretagemDolar", A(g.val_corr)},
        {"custoCorretagemOrigemMEDolar", A(Percent(g.val_corr, p.cporus))},
        {"custoCorretagemOrigemNacionalDolar", A(Percent(g.val_corr, p.cporbr))},
        {"ganhoCapital1OrigemMEDolar", n17 ? kZero : A(p.nganus)},
        {"ganhoCapital1OrigemMEReal", n17 ? kZero : A(g.gcap_us)},
        {"ganhoCapital1OrigemNacionalReal", n17 ? A(g.gcap_us + g.gcap_br) : A(g.gcap_br)},
        {"ganhoCapitalTotalExterior", A(g.gcap_us + g.gcap_br)},
        {"percentualCustoAquisicaoOrigemME", A(p.cporus)},
        {"percentualCustoAquisicaoOrigemMN", A(p.cporbr)},
        {"valorAlienacaoDolar", A(g.valalius)},
        {"valorAlienacaoOrigemNacionalDolar",
         n17 ? A(g.valalius) : A(Percent(g.valalius, p.cporbr))},
        {"valorLiquidoAlienacaoDolar", A(p.nvaliqus)},
        {"valorLiquidoAlienacaoOrigemMEDolar", A(p.alie_us)},
        {"valorLiquidoAlienacaoOrigemNacionalDolar", n17 ? A(p.alie_us) : A(p.alie_br)},
        {"valorLiquidoAlienacaoOrigemNacionalReal",
         n17 ? A(g.gcap_us + g.gcap_br) : A(p.nven_br)},
    };
  } else {
    // The map's strings are complete quoted attribute values, as the escaped-quote zero rates
    // show. A name such as custoAquisicaoOrigemMEDolar is absent here, so it falls back to kZero.
    values = {
        {"cotacaoDolarOrigemME", "\"0,0000\""},
        {"cotacaoDolarOrigemNacional", "\"0,0000\""},
        {"custoAquisicao", A(g.cus_atual)},
        {"custoCorretagem", A(g.val_corr)},
        {"ganhoCapital1", A(g.gan_triv)},
        {"valorAlienacao", A(g.val_ali)},
        {"valorLiquidoAlienacao", A(g.val_ali - g.val_corr)},
    };
  }
  // `of` turns a map into the lookup WriteNames needs. The inner lambda holds the map by
  // reference, so it must be used while that map lives, as both calls below do at once.
  auto of = [&](const std::map<std::string_view, std::string>& m) {
    return [&m](std::string_view n) {
      auto it = m.find(n);
      return it != m.end() ? it->second : std::string(kZero);
    };
  };
  d.Raw("<apuracao");
  WriteNames(d, MovableAssessmentNames(), of(values));
  d.Raw("/>");
  // final_values stays empty for a domestic sale, so apuracaoFinal gets kZero for every name.
  // Abroad it repeats the split figures without the nature "17" switches.
  std::map<std::string_view, std::string> final_values;
  if (abroad) {
    final_values = {
        {"custoAquisicaoOrigemMEDolar", A(g.aqui_us)},
        {"custoAquisicaoOrigemNacionalReal", A(p.ncus_br)},
        {"ganhoCapital1OrigemMEDolar", A(p.nganus)},
        {"ganhoCapital1OrigemMEReal", A(g.gcap_us)},
        {"ganhoCapital1OrigemNacionalReal", A(g.gcap_br)},
        {"valorAlienacaoOrigemMEDolar", A(g.valalius)},
        {"valorAlienacaoOrigemNacionalDolar", A(p.alie_br)},
        {"valorLiquidoAlienacaoOrigemMEDolar", A(p.alie_us)},
        {"valorLiquidoAlienacaoOrigemNacionalDolar", A(p.alie_br)},
        {"valorLiquidoAlienacaoOrigemNacionalReal", A(p.nven_br)},
    };
  }
  d.Raw("<apuracaoFinal");
  WriteNames(d, MovableAssessmentNames(), of(final_values));
  d.Raw("/>");
}

// One month abroad, as the totals and the items compute it.
struct AbroadMonth {
  // percrecb is the month's share of the whole net dollar sale. ncpropus and ncpropbr are the cost
  // parts in that share, ncus_br is the Brazilian one in reais, and nganemus is the month's
  // foreign dollar gain.
  Decimal percrecb, nparteus, npartebr, ncpropus, ncpropbr, ncus_br, nganemus;
};

// The item flag changes where brokerage comes off. For the totals (false), the foreign share of
// the month's brokerage is taken from nparteus. For an item (true), the whole month's brokerage is
// taken from nganemus instead. The caller passes cporbr: the totals pass Split's truncated share,
// the items an unrounded one.
AbroadMonth AbroadMonthOf(const Gain& g, const gains::GainMonth& m, const Decimal& cporbr,
                          bool item) {
  AbroadMonth a;
  const Decimal cporus = kHundred - cporbr;
  // The month's net dollar receipt over the whole net dollar sale. Both proportional costs below
  // scale by this share.
  a.percrecb = Ratio(m.rec_usa - m.val_cor, g.valalius - g.val_corr);
  a.nparteus = Percent(m.rec_usa, cporus);
  if (!item) a.nparteus -= Percent(m.val_cor, cporus);
  a.npartebr = Percent(m.rec_usa, cporbr);
  a.ncpropus = (g.aqui_us * a.percrecb).RoundHalfAway(2);
  a.ncpropbr = (g.aqui_br * a.percrecb).RoundHalfAway(2);
  a.ncus_br = (a.ncpropbr * g.dolaraqu).Truncate(2);
  // The proportional foreign cost is capped at the full foreign cost: with aqui_us 1,000 and
  // ncpropus 1,050, only 1,000 is subtracted.
  a.nganemus = a.nparteus - std::min(a.ncpropus, g.aqui_us);
  if (item) a.nganemus -= m.val_cor;
  return a;
}

// Writes colecaoParcelaAlienacao: totals as attributes, then one item per month with a positive
// receipt. A sale that isn't an instalment sale gets only tipoItens and default zeros, in an empty
// element.
void WriteInstalments(Doc& d, const Sale& s, const Split& p, bool abroad) {
  const Gain& g = s.g;
  std::map<std::string_view, std::string> totals;
  if (g.IsInstalment()) {
    Decimal ntottrib, ntotcorr, ntotcus, ntotgus, ncus_br;
    // The totals run over every entry of g.months. The items below read only the first twelve and
    // skip months without a receipt.
    for (const gains::GainMonth& m : g.months) {
      ntottrib += m.val_tri;
      ntotcorr += m.val_cor;
      // A domestic sale needs only the tax-base and brokerage sums, so the dollar split of each
      // month is skipped.
      if (!abroad) continue;
      const AbroadMonth a = AbroadMonthOf(g, m, p.cporbr, false);
      ntotcus += a.ncpropus;
      ntotgus += a.nganemus;
      // A total over the months, as every other total of the list.
      ncus_br += a.ncus_br;
    }
    if (abroad) {
      const Decimal val_recus = s.Num("VAL_RECUS");
      // The foreign dollar gain total subtracts the whole brokerage total from ntotgus, whose
      // months already had only the foreign share of their brokerage removed.
      totals = {
          {"custoAquisicaoProporcionalOrigemMEDolarTotal", A(ntotcus)},
          {"custoAquisicaoProporcionalOrigemNacionalRealTotal", A(ncus_br)},
          {"custoCorretagemDolarTotal", A(ntotcorr)},
          {"ganhoCapital1ProporcionalMEDolarTotal", A(ntotgus - ntotcorr)},
          {"ganhoCapital1ProporcionalMERealTotal", A(ntottrib)},
          {"ganhoCapital1ProporcionalNacionalRealTotal", A(p.alie_br)},
          {"ganhoCapital1ProporcionalRealTotal", A(ntottrib)},
          {"impostoDevido2Total", A(g.val_imposp)},
          {"impostoDevidoTotal", A(g.val_imposp)},
          {"impostoPagoTotal", A(g.imppago)},
          {"valorLiquidoAlienacaoDolarTotal", A(val_recus - ntotcorr)},
          {"valorRecebidoDolarTotal", A(val_recus)},
      };
      // These reduction totals are set to kEmpty, so they are written empty instead of falling to
      // the zero default of the lookup.
      for (const char* n : {"valorReducaoLei11196FR1OrigemME", "valorReducaoLei11196FR1OrigemMN",
                            "valorReducaoLei11196FR2OrigemME", "valorReducaoLei11196FR2OrigemMN",
                            "valorReducaoLei7713OrigemME", "valorReducaoLei7713OrigemMN"}) {
        totals[n] = kEmpty;
      }
    } else {
      // The cost is taken in proportion to the part received. Receiving 50,000 of a 100,000 net
      // sale that cost 80,000 gives 40,000 of cost and 10,000 of gain.
      const Decimal ncusprop = Ratio(g.val_recol * g.cus_atual, g.val_ali - g.val_corr);
      totals = {
          {"custoAquisicaoProporcionalTotal", A(ncusprop)},
          {"custoCorretagemTotal", A(g.val_corr)},
          {"ganho1ProporcionalTotal", A(g.val_recol - ncusprop)},
          {"impostoDevidoTotal", A(g.val_imposp)},
          {"impostoPagoTotal", A(g.imppago)},
          {"valorInformadoReducaoAplicacaoOutroImovel",
           ConvNro(g.perart31, Closing::kNone, NumberFormat::kRate)},
          {"valorLiquidoAlienacaoTotal", A(g.val_recol)},
          {"valorRecebidoTotal", A(g.val_recol)},
      };
    }
  }
  // tipoItens is set in every case, so a non-instalment sale still names its item type.
  totals["tipoItens"] = "\"serpro.ppgd.irpf.gcap.alienacao.ParcelaAlienacaoBem\"";
  d.Raw("<colecaoParcelaAlienacao");
  WriteNames(d, InstalmentListNames(), [&](std::string_view n) {
    auto it = totals.find(n);
    if (it != totals.end()) return it->second;
    // Names not in the totals map default by prefix: reduction percentages get kZero6 and
    // everything else kZero.
    return std::string(n.starts_with("percentualReducao") ? kZero6 : kZero);
  });
  // Without instalments the collection closes at once with no items.
  if (!g.IsInstalment()) {
    d.Raw(" ></colecaoParcelaAlienacao>");
    return;
  }
  d.Raw(">");
  bool assumed = false;
  // The items split the month with the unrounded share of the Brazilian part.
  const Decimal cporbr = Ratio(g.aqui_br, g.aqui_br + g.aqui_us) * kHundred;
  // Months 1 to 12 are read as g.months[mm - 1], so g.months must hold at least twelve entries.
  for (int mm = 1; mm <= 12; ++mm) {
    const gains::GainMonth& m = g.months[mm - 1];
    if (!(m.rec_mes > Decimal())) continue;
    // The item whose month matches data_par's month is flagged as the last instalment. A blank
    // data_par flags none.
    const bool last = !g.data_par.IsBlank() && g.data_par.month() == mm;
    // ReceiptDate can set assumed, and the note after the list depends on it.
    const std::string date = ReceiptDate(g, mm, assumed);
    d.Raw("<item");
    if (abroad) {
      const AbroadMonth a = AbroadMonthOf(g, m, cporbr, true);
      // The Brazilian part's month receipt is converted at the month's rate and truncated, and
      // then its proportional real cost is subtracted.
      const Decimal gcap_br = (a.npartebr * m.val_usa).Truncate(2) - a.ncus_br;
      // The foreign gain is converted at the same month rate but, unlike gcap_br, is not truncated
      // here.
      const Decimal gcap_us = a.nganemus * m.val_usa;
      // The month's tax base is the sum of both gains floored at zero, so a Brazilian loss of 300
      // against a foreign gain of 200 gives 0.
      const Decimal nvaltri = AtLeastZero(gcap_br + gcap_us);
      // The tax paid abroad in the month.
      const Decimal nimpex = m.imp_lei;
      d.NumF("aliquotaMedia", g.perimp, NumberFormat::kRate);
      d.NumF("cotacaoDolar", m.val_usa, NumberFormat::kRate);
      d.Lit("custoAquisicaoProporcional", "0,00");
      d.Amt("custoAquisicaoProporcionalOrigemMEDolar", a.ncpropus);
      d.Amt("custoAquisicaoProporcionalOrigemNacionalReal", a.ncus_br);
      for (const char* n : {"custoAquisicaoTornaProporcional",
                            "custoAquisicaoTornaProporcionalOrigemMEDolar",
                            "custoAquisicaoTornaProporcionalOrigemNacionalReal", "custoCorretagem"}) {
        d.Lit(n, "0,00");
      }
      d.Amt("custoCorretagemDolar", m.val_cor);
      d.Lit("dataRecebimento", date);
      d.Lit("ganhoCapital1Proporcional", "0,00");
      d.Amt("ganhoCapital1ProporcionalOrigemMEDolar", a.nganemus);
      d.Amt("ganhoCapital1ProporcionalOrigemMEReal", gcap_us);
      d.Amt("ganhoCapital1ProporcionalOrigemNacionalReal", gcap_br);
      d.Amt("ganhoCapital1ProporcionalTotalReal", nvaltri);
      for (const char* n :
           {"ganhoCapital2Proporcional", "ganhoCapital2ProporcionalOrigemMN",
            "ganhoCapital3ProporcionalOrigemME", "ganhoCapital3ProporcionalOrigemMN",
            "ganhoCapital4ProporcionalOrigemME", "ganhoCapital4ProporcionalOrigemMN",
            "ganhoCapital5ProporcionalMERealTotal", "ganhoCapital5ProporcionalNacionalRealTotal",
            "ganhoCapital5ProporcionalRealTotal", "ganhoCapitalTotal"}) {
        d.Lit(n, "0,00");
      }
      d.Amt("impostoDevido", m.imp_dev);
      // The second due amount is the month's tax less the tax paid abroad.
      d.Amt("impostoDevido2", m.imp_dev - nimpex);
      d.Amt("impostoPago", m.imp_pag);
      d.Amt("impostoPagoExterior", nimpex);
      d.Lit("irrfLei110332004", "0,00");
      // Abroad, each item percentage is written empty.
      WriteNames(d, ItemPercentNames(), [](std::string_view) { return std::string(kEmpty); });
      d.Lit("ultimaParcela", last ? "1" : "0");
      d.Lit("valorAjuste", "0,00");
      d.Lit("valorAlienacaoOrigemMEDolar", "0,00");
      d.Amt("valorAlienacaoOrigemNacionalDolar", a.npartebr);
      d.Amt("valorAlienacaoOrigemNacionalReal", (a.npartebr * m.val_usa).Truncate(2));
      for (const char* n : {"valorInformadoReducaoAplicacaoOutroImovel",
                            "valorInformadoReducaoAplicacaoOutroImovelAmbas",
                            "valorInformadoReducaoAplicacaoOutroImovelME",
                            "valorInformadoReducaoAplicacaoOutroImovelMN", "valorLiquidoAlienacao"}) {
        d.Lit(n, "0,00");
      }
      d.Amt("valorLiquidoAlienacaoDolar", m.rec_usa - m.val_cor);
      d.Lit("valorLiquidoAlienacaoReal", "0,00");
      d.Lit("valorRecebido", "0,00");
      d.Amt("valorRecebidoDolar", m.rec_usa);
      d.Lit("valorRecebidoReal", "0,00");
    } else {
      d.NumF("aliquotaMedia", g.perimp, NumberFormat::kRate3);
      d.Lit("cotacaoDolar", "0,0000");
      d.Amt("custoAquisicaoProporcional", m.rec_mes - m.val_tri);
      for (const char* n :
           {"custoAquisicaoProporcionalOrigemMEDolar", "custoAquisicaoProporcionalOrigemNacionalReal",
            "custoAquisicaoTornaProporcional", "custoAquisicaoTornaProporcionalOrigemMEDolar",
            "custoAquisicaoTornaProporcionalOrigemNacionalReal", "custoCorretagem",
            "custoCorretagemDolar"}) {
        d.Lit(n, "0,00");
      }
      d.Lit("dataRecebimento", date);
      d.Amt("ganhoCapital1Proporcional", m.val_tri);
      for (const char* n :
           {"ganhoCapital1ProporcionalOrigemMEDolar", "ganhoCapital1ProporcionalOrigemMEReal",
            "ganhoCapital1ProporcionalOrigemNacionalReal", "ganhoCapital1ProporcionalTotalReal",
            "ganhoCapital2Proporcional", "ganhoCapital2ProporcionalOrigemMN",
            "ganhoCapital3ProporcionalOrigemME", "ganhoCapital3ProporcionalOrigemMN",
            "ganhoCapital4ProporcionalOrigemME", "ganhoCapital4ProporcionalOrigemMN",
            "ganhoCapital5ProporcionalMERealTotal", "ganhoCapital5ProporcionalNacionalRealTotal",
            "ganhoCapital5ProporcionalRealTotal", "ganhoCapitalTotal"}) {
        d.Lit(n, "0,00");
      }
      d.Amt("impostoDevido", m.imp_dev);
      d.Amt("impostoDevido2", m.imp_dev);
      d.Amt("impostoPago", m.imp_pag);
      d.Lit("impostoPagoExterior", "0,00");
      d.Lit("irrfLei110332004", "0,00");
      // A domestic item writes kZero6 for every percentage, where an item abroad writes them
      // empty.
      WriteNames(d, ItemPercentNames(), [](std::string_view) { return std::string(kZero6); });
      d.Lit("ultimaParcela", last ? "1" : "0");
      for (const char* n :
           {"valorAjuste", "valorAlienacaoOrigemMEDolar", "valorAlienacaoOrigemNacionalDolar",
            "valorAlienacaoOrigemNacionalReal", "valorInformadoReducaoAplicacaoOutroImovel",
            "valorInformadoReducaoAplicacaoOutroImovelAmbas",
            "valorInformadoReducaoAplicacaoOutroImovelME",
            "valorInformadoReducaoAplicacaoOutroImovelMN"}) {
        d.Lit(n, "0,00");
      }
      d.Amt("valorLiquidoAlienacao", m.rec_mes);
      d.Lit("valorLiquidoAlienacaoDolar", "0,00");
      d.Lit("valorLiquidoAlienacaoReal", "0,00");
      d.Amt("valorRecebido", m.rec_mes);
      d.Lit("valorRecebidoDolar", "0,00");
      d.Lit("valorRecebidoReal", "0,00");
    }
    // Both branches end the item with every reduction value at kZero.
    WriteNames(d, ItemReductionNames(), [](std::string_view) { return std::string(kZero); });
    d.Raw("/>");
  }
  d.Raw("</colecaoParcelaAlienacao>");
  // The note on the assumed receipt day is titled by asset number, with a different title abroad
  // and at home.
  if (assumed) {
    TellAssumedDay(d, abroad ? NumberedTitle("Ganho Movel ", g.bem_nro)
                             : NumberedTitle("G. Participa\x87\xc6o nro.", g.bem_nro));
  }
}

// A domestic sale gets the shared zero adjustment with six decimal places. Abroad, the tax due is
// split between the instalments before the last and the last one.
void WriteAdjustment(Doc& d, const Gain& g, bool abroad) {
  if (!abroad) {
    WriteZeroAdjustment(d, "0,000000");
    return;
  }
  d.Raw("<ajuste");
  d.NumF("aliquotaMedia", g.perimp, NumberFormat::kRate3);
  d.Lit("faixasCalculoImposto", "");
  d.Amt("ganhoCapitalTotal", g.val_tribu);
  d.Lit("iRRFLei110332004", "0,00");
  // An instalment sale uses val_imposp as its total due, any other sale val_imposv.
  const Decimal due = g.IsInstalment() ? g.val_imposp : g.val_imposv;
  d.Amt("impostoDevido", due);
  d.Amt("impostoDevido2", due);
  if (!g.data_par.IsBlank()) {
    // The month of data_par selects the last instalment's tax, which is the balance. The earlier
    // instalments get the rest: val_imposp 1,200 with 300 in the last month gives 900 and a
    // balance of 300.
    const Decimal last = g.months[g.data_par.month() - 1].imp_dev;
    d.Amt("impostoDevidoNoBrasilRelativoParcelasAnteriores", g.val_imposp - last);
    d.Amt("impostoDevidoRelativoParcelasAnteriores", g.val_imposp - last);
    d.Amt("impostoPago", g.imppago);
    // The tax paid abroad is kept in IMP_PAGEX.
    d.Amt("impostoPagoExterior", g.imp_pagex);
    d.Amt("saldoImpostoDevido", last);
    d.Amt("saldoImpostoDevidoNoBrasil", last);
  } else {
    for (const char* n : {"impostoDevidoNoBrasilRelativoParcelasAnteriores",
                          "impostoDevidoRelativoParcelasAnteriores", "impostoPago",
                          "impostoPagoExterior", "saldoImpostoDevido",
                          "saldoImpostoDevidoNoBrasil"}) {
      d.Lit(n, "0,00");
    }
  }
  d.Lit("totalImpostoPagoExteriorPassivelCompensacao", "0,00");
  d.Raw("/>");
}

}  // namespace

// The sections must be written in this order because each appends directly to the same Doc.
// bemMovel stays open until the buyers are written inside it.
void WriteMovableStatement(Doc& d, const GainsFrame& f, const Sale& s) {
  const Gain& g = s.g;
  const bool abroad = g.IsAbroad();
  const Split p = SplitOf(g);
  WriteStatementHeader(d, f, s, StatementKind::kMovable);
  d.Raw("<bemMovel");
  d.Lit("bemAdquiridoNoBrasil", abroad ? "0" : "1");
  d.Conv("especificacao", s.Text("ESPC_BEM"));
  // An asset abroad is always marked as subject to public registry. A domestic one is marked only
  // when SUJREG trims to "S".
  d.Lit("sujeitoRegistroPublico", abroad || Trim(s.Text("SUJREG")) == "S" ? "1" : "0");
  d.Raw(">");
  WriteAcquisition(d, g, p, abroad);
  const std::string nature = NatureCode(s, StatementKind::kMovable);
  // Buyers get the true flag for natures "9", "15" and "17".
  WriteBuyers(d, s, nature == "9" || nature == "15" || nature == "17");
  d.Raw("</bemMovel>");
  WriteAssessment(d, s, p, abroad);
  WriteInstalments(d, s, p, abroad);
  d.Raw("<calculoImposto");
  d.NumF("aliquotaMedia", g.perimp, NumberFormat::kRate3);
  d.Txt("faixasCalculoImposto", BracketText(g.gan_triv, g.ganhoan));
  // An earlier sale writes zero gain, tax due and tax paid in calculoImposto, though the rate and
  // brackets are still written.
  const bool earlier = g.IsEarlierSale();
  d.Amt("ganhoCapitalTotal", earlier ? Decimal() : g.gan_triv);
  d.Lit("iRRFLei110332004", "0,00");
  d.Amt("impostoDevido", earlier ? Decimal() : g.val_imposv);
  d.Amt("impostoDevido2", earlier ? Decimal() : g.val_imposv);
  d.Amt("impostoPago", earlier ? Decimal() : g.imppago);
  d.Lit("totalImpostoPagoExteriorPassivelCompensacao", "0,00");
  d.Raw("/>");
  WriteAdjustment(d, g, abroad);
  WriteStatementConsolidation(d, s, StatementKind::kMovable);
  d.Raw("</item>");
}

}  // namespace dodu::handover::internal
