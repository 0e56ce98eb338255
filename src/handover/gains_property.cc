// The statement of a property sale (GCAP_IMOV): the property, its acquisition,
// the results R1 .. R5 with their reductions, the questions, the instalments
// of the year, the tax and the statement's consolidation.
#include <cctype>
#include <map>

#include "gains/limits.h"
#include "handover/internal/gains.h"

namespace dodu::handover::internal {
namespace {

using core::Rounding;
using gains::Gain;
// Writes the statement for one property sale as a run of elements on one Doc, in the order
// WritePropertyStatement calls the writers. Derive runs first and computes from the record and its
// cost rows the results R1 to R5 and their reductions. The acquisition, assessment and instalment
// writers share that Derived value, so the whole-sale figures and the per-month cascade use the
// same reduction rates. Every dollar and foreign-origin attribute is written as a zero literal,
// since the property is always marked as acquired in Brazil. WriteQuestions depends on the frame's
// abroad flag and the small-value and single-property limits.
constexpr char kZero4[] = "\"0,0000\"";
constexpr char kHundredPercent[] = "\"100,000000\"";
// Every percentage in this file goes through R3, so all of them share the three-place rate format
// with no closing.
std::string R3(const Decimal& v) { return ConvNro(v, Closing::kNone, NumberFormat::kRate3); }

// The values the statement derives from its record and cost rows.
struct Derived {
  // cus_torna is set only for an exchange. resul_i is the gain before reductions, and r2 to r5
  // each follow from the one before. nreducao sums the cost rows' reductions. fr1 and fr2 are
  // fractions, written ×100 as percentages.
  Decimal cus_torna, resul_i, nvalliq, nreducao, fr1, fr2;
  Decimal r2, r3, r4, nreduprop, r5;
  bool exchange = false;  // nature "2": exchange with payment of a difference
};

// In an exchange, the cash difference pays only part of the cost. A cost of 300,000 with a
// difference of 100,000 gives a share of 0.25, so cus_torna is 75,000 and resul_i is 25,000 less
// brokerage.
Derived Derive(const Sale& s) {
  const Gain& g = s.g;
  Derived v;
  v.exchange = NatureCode(s, StatementKind::kProperty) == "2";
  if (v.exchange) {
    // The part of the cost that the cash difference pays for.
    const Decimal share = Ratio(g.val_ali, g.cus_atual + g.val_ali);
    v.cus_torna = (g.cus_atual * share).RoundHalfAway(2);
    v.resul_i = g.val_ali - v.cus_torna - g.val_corr;
  } else {
    v.resul_i = g.val_ali - g.cus_atual - g.val_corr;
  }
  // Only R1 is floored at zero. R2 to R4 below are plain subtractions and can go negative.
  v.resul_i = AtLeastZero(v.resul_i);
  v.nvalliq = g.val_ali - g.val_corr;
  v.fr1 = g.fr1;
  v.fr2 = g.fr2;
  // Reductions are summed over every cost row, whether or not the sale has several parcels.
  for (const Row* c : s.costs) v.nreducao += RowNum(*c, "VALOR_REDU");
  // With a single cost, the last cost row's rates replace the Gain's fr1 and fr2. With several
  // parcels, or no rows, the Gain's rates stay.
  if (!g.HasSeveralParcels() && !s.costs.empty()) {
    v.fr1 = RowNum(*s.costs.back(), "PER_RED1");
    v.fr2 = RowNum(*s.costs.back(), "PER_RED2");
  }
  v.r2 = v.resul_i - v.nreducao;
  v.r3 = v.r2 - g.fator1;
  v.r4 = v.r3 - g.fator2;
  // The reduction for buying another property is perart31 percent of R4, truncated to cents.
  v.nreduprop = Percent(v.r4, g.perart31).Truncate(2);
  // A single property leaves R5 at zero; otherwise R5 is R4 less that reduction.
  v.r5 = gains::IsSingleProperty(g) ? Decimal() : v.r4 - v.nreduprop;
  return v;
}

// With several parcels, custoAquisicao is zero, houveReforma is "1" and each cost row becomes an
// item. The total cost is written in both cases.
void WriteAcquisition(Doc& d, const Sale& s, const Derived& v) {
  const Gain& g = s.g;
  const bool parcels = g.HasSeveralParcels();
  d.Raw("<aquisicao");
  d.Lit("cotacaoDolarDataAquisicao", "0,0000");
  d.Amt("custoAquisicao", parcels ? Decimal() : g.cus_atual);
  for (const char* n : {"custoAquisicaoOrigemMEDolar", "custoAquisicaoOrigemNacionalDolar",
                        "custoAquisicaoOrigemNacionalReal"}) {
    d.Lit(n, "0,00");
  }
  d.Amt("custoAquisicaoTorna", v.cus_torna);
  for (const char* n : {"custoAquisicaoTornaOrigemMEDolar", "custoAquisicaoTornaOrigemMNDolar",
                        "custoAquisicaoTornaOrigemMNReal", "custoAquisicaoTotalDolar"}) {
    d.Lit(n, "0,00");
  }
  d.Lit("dataAquisicao", FormatTrimmedDate(g.data_adq));
  d.Lit("houveReforma", parcels ? "1" : "0");
  d.Lit("origemRendimentos", "");
  d.Lit("percentualCustoAquisicaoOrigemME", "0,00");
  d.Lit("percentualCustoAquisicaoOrigemNacional", "0,00");
  d.Raw("><parcelasAquisicao");
  d.Lit("percentualCustoAquisicaoOrigemME", "0,00");
  d.Lit("percentualCustoAquisicaoOrigemNacional", "0,00");
  d.Lit("tipoItens", "serpro.ppgd.irpf.gcap.aquisicao.ParcelaAquisicao");
  d.Amt("totalCustoAquisicao", g.cus_atual);
  for (const char* n : {"totalCustoAquisicaoDolar", "totalCustoAquisicaoOrigemMEDolar",
                        "totalCustoAquisicaoOrigemMNDolar", "totalCustoAquisicaoOrigemMNReal"}) {
    d.Lit(n, "0,00");
  }
  if (parcels) {
    d.Raw(">");
    // Items are numbered from 0 in the order of s.costs. The assessment numbers its items the same
    // way.
    int index = 0;
    for (const Row* c : s.costs) {
      d.Raw("<item");
      d.Lit("cotacaoDolar", "0,0000");
      d.Amt("custoAquisicao", RowNum(*c, "VALOR_CUST"));
      for (const char* n : {"custoAquisicaoOrigemMEDolar", "custoAquisicaoOrigemNacionalDolar",
                            "custoAquisicaoOrigemNacionalReal", "custoAquisicaoTotalDolar"}) {
        d.Lit(n, "0,00");
      }
      d.Lit("data", FormatTrimmedDate(RowDate(*c, "DATA_CUST")));
      d.Lit("indice", std::to_string(index++));
      d.NumF("percentualCustoTotal", RowNum(*c, "PER_CUST"), NumberFormat::kRate3);
      d.Lit("percentualCustoTotalDolar", "0,000000");
      d.Lit("percentualCustoTotalReal", "0,000000");
      d.Raw("/>");
    }
    d.Raw("</parcelasAquisicao>");
  } else {
    // A single-cost acquisition closes parcelasAquisicao with no items.
    d.Raw("/>");
  }
  d.Raw("</aquisicao>");
}

// The municipality is looked up only when a municipality_code callback is set. Without one, muni
// stays empty and an empty name is written.
void WriteAddress(Doc& d, const Sale& s) {
  std::string muni;
  if (d.in.municipality_code) {
    std::string name(Trim(s.Text("MUNICIMO")));
    // Characters go to toupper as unsigned char, because passing a negative char is undefined. The
    // name is uppercased before the lookup.
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    muni = d.in.municipality_code(name, Trim(s.Text("UFIMO")));
  }
  d.Raw("<endereco");
  d.Conv("bairro", s.Text("BAIRIMO"));
  d.Lit("bairroEx", "");
  d.Txt("cep", s.Text("CEPIMO"));
  d.Lit("cidadeEx", "");
  d.Lit("codigoPostalEx", "");
  d.Conv("complemento", s.Text("COMPIMO"));
  d.Lit("complementoEx", "");
  d.Conv("logradouro", s.Text("ENDEIMO"));
  d.Lit("logradouroEx", "");
  d.Conv("municipio", muni);
  d.Conv("numero", s.Text("NUMIMO"));
  d.Lit("numeroEx", "");
  d.Lit("paisEx", "");
  d.Conv("tipoLogradouro", s.Text("RUAIMO"));
  d.Txt("uf", s.Text("UFIMO"));
  d.Raw("/>");
}

// The zero of an attribute of `apuracaoFinal` (and the default of `apuracao`).
std::string ZeroOf(std::string_view name) {
  if (name.starts_with("cotacaoDolar")) return kZero4;
  if (name.starts_with("percentualReducao")) return kZero6;
  return kZero;
}

// apuracao takes the whole-sale results from Derived. Names not in the map default through ZeroOf.
void WriteAssessment(Doc& d, const Sale& s, const Derived& v) {
  const Gain& g = s.g;
  const bool small = gains::IsSmallValue(g);
  // usu_440 'N' sets the full single-property percentages here, in the questions and in the
  // instalment totals.
  const bool sole = g.usu_440 == 'N';
  // The 7713 percentage is the summed reductions over R1 ×100: reductions of 5,000 on an R1 of
  // 20,000 give 25. The same value is written for both origins.
  const Decimal p7713 = Ratio(v.nreducao, v.resul_i) * Decimal::FromInt(100);
  const std::map<std::string_view, std::string> values = {
      {"custoAquisicao", A(g.cus_atual)},
      {"custoAquisicaoTorna", A(v.cus_torna)},
      {"custoCorretagem", A(g.val_corr)},
      {"ganhoCapital1", A(v.resul_i)},
      {"ganhoCapital2", A(v.r2)},
      {"ganhoCapital3", A(v.r3)},
      {"ganhoCapital4", A(v.r4)},
      {"ganhoCapital5", A(v.r5)},
      {"percentualReducaoAplicacaoOutroImovel", R3(g.perart31)},
      {"percentualReducaoBemPequenoValor", small ? kHundredPercent : kZero6},
      {"percentualReducaoLei11196FR1", R3(v.fr1 * Decimal::FromInt(100))},
      {"percentualReducaoLei11196FR1OrigemME", kEmpty},
      {"percentualReducaoLei11196FR1OrigemMN", kEmpty},
      {"percentualReducaoLei11196FR2", R3(v.fr2 * Decimal::FromInt(100))},
      {"percentualReducaoLei11196FR2OrigemME", kEmpty},
      {"percentualReducaoLei11196FR2OrigemMN", kEmpty},
      {"percentualReducaoLei7713", R3(p7713)},
      {"percentualReducaoLei7713OrigemME", R3(p7713)},
      {"percentualReducaoLei7713OrigemMN", R3(p7713)},
      {"percentualReducaoUnicoImovel", sole ? kHundredPercent : kEmpty},
      {"percentualReducaoUnicoImovelOrigemME", sole ? kHundredPercent : kZero6},
      {"percentualReducaoUnicoImovelOrigemMN", sole ? kHundredPercent : kZero6},
      {"valorAlienacao", A(g.val_ali)},
      {"valorLiquidoAlienacao", A(v.nvalliq)},
      {"valorReducaoAplicacaoOutroImovel", A(v.nreduprop)},
      {"valorReducaoBemPequenoValor", small ? A(v.r4) : kZero},
      {"valorReducaoLei11196FR1", A(g.fator1)},
      {"valorReducaoLei11196FR2", A(g.fator2)},
      {"valorReducaoLei11196FR2OrigemME", A(g.fator2)},
      {"valorReducaoLei11196FR2OrigemMN", A(g.fator2)},
      {"valorReducaoLei7713", A(g.reducao)},
      {"valorReducaoUnicoImovel", gains::IsSingleProperty(g) ? A(v.r4) : kZero},
  };
  d.Raw("<apuracao");
  WriteNames(d, PropertyAssessmentNames(), [&](std::string_view n) {
    auto it = values.find(n);
    return it != values.end() ? it->second : ZeroOf(n);
  });
  d.Raw("><parcelasCustoAquisicao "
        "tipoItens=\"serpro.ppgd.irpf.gcap.apuracao.ParcelaApuracaoCustoAquisicao\">");
  // Cost items are listed only with several parcels, each with its own rates from its row.
  // Otherwise parcelasCustoAquisicao is written empty.
  if (g.HasSeveralParcels()) {
    int index = 0;
    for (const Row* c : s.costs) {
      d.Raw("<item");
      d.Lit("data", FormatTrimmedDate(RowDate(*c, "DATA_CUST")));
      d.Lit("indice", std::to_string(index++));
      d.NumF("percentualCustoTotal", RowNum(*c, "PER_CUST"), NumberFormat::kRate3);
      d.Lit("percentualCustoTotalDolar", "0,000000");
      d.Lit("percentualCustoTotalReal", "0,000000");
      d.NumF("percentualReducaoLei11196FR1", RowNum(*c, "PER_RED1") * Decimal::FromInt(100),
             NumberFormat::kRate3);
      d.NumF("percentualReducaoLei11196FR2", RowNum(*c, "PER_RED2") * Decimal::FromInt(100),
             NumberFormat::kRate3);
      d.NumF("percentualReducaoLei7713", RowNum(*c, "PER_RED"), NumberFormat::kRate3);
      d.Amt("valorPassivelReducao", RowNum(*c, "CUST_UNI"));
      d.Lit("valorPassivelReducaoOrigemME", "0,00");
      d.Lit("valorPassivelReducaoOrigemMN", "0,00");
      d.Raw("/>");
    }
  }
  d.Raw("</parcelasCustoAquisicao></apuracao>");

  d.Raw("<apuracaoFinal");
  // apuracaoFinal always gets ZeroOf for every name and an empty parcel list.
  WriteNames(d, PropertyAssessmentNames(), ZeroOf);
  d.Raw("><parcelasCustoAquisicao "
        "tipoItens=\"serpro.ppgd.irpf.gcap.apuracao.ParcelaApuracaoCustoAquisicao\" />"
        "</apuracaoFinal>");
}

// The branches are tried in order and the first match wins. A taxpayer abroad gets every answer
// empty. usu_440 'N' answers only the two other-sale questions. A small sale up to the limit
// answers nothing.
void WriteQuestions(Doc& d, const GainsFrame& f, const Sale& s) {
  const Gain& g = s.g;
  const char* residential = "";
  const char* mp252 = "";
  const char* other_sale = "";
  const char* other_property = "";
  const bool up_to_small_limit = g.val_ali <= gains::SmallValueLimit(g);
  if (f.abroad) {
    // nothing is asked of a taxpayer living abroad
  } else if (g.usu_440 == 'N') {
    other_sale = "0";
    other_property = "0";
  } else if (up_to_small_limit && gains::IsSmallValue(g)) {
    // a small sale asks nothing
  } else if (up_to_small_limit) {
    residential = g.usa_art31 == 'S' ? "1" : "0";
    other_sale = "1";
  } else {
    residential = g.usa_art31 == 'S' ? "1" : "0";
    // perart31 of 0 gives "0", 100 gives "1", and any other value, such as 40, gives "P".
    mp252 = g.perart31.IsZero() ? "0" : (g.perart31 == Decimal::FromInt(100) ? "1" : "P");
    // other_property is "0" only for a single property up to the ceiling; otherwise it is empty.
    other_property =
        g.val_ali <= gains::SinglePropertyCeiling() && g.unic_imov == 'S' ? "0" : "";
  }
  d.Raw("<perguntas");
  d.Lit("imovelResidencial", residential);
  d.Lit("imovelResidencialAux", "");
  d.Lit("mP252", mp252);
  d.Lit("mP252Aux", "");
  d.Lit("outraAlienacao", other_sale);
  d.Lit("outraAlienacaoAux", "");
  d.Lit("propriedadeOutroImovel", other_property);
  d.Lit("propriedadeOutroImovelAux", "");
  d.Raw("/>");
}

// Writes colecaoParcelaAlienacao with totals summed over all months. The totals are written even
// when the sale isn't an instalment sale. Then, for instalment sales, one item per month with a
// receipt runs the R1 to R5 cascade.
void WriteInstalments(Doc& d, const Sale& s, const Derived& v) {
  const Gain& g = s.g;
  const bool small = gains::IsSmallValue(g);
  const bool sole_sale = g.unic_imov == 'S' && g.val_ali <= gains::SinglePropertyCeiling();
  Decimal ntottrib, ntotidev, ntotipag, ntotcorr, ntotapli;
  for (const gains::GainMonth& m : g.months) {
    ntottrib += m.val_tri;
    ntotidev += m.imp_dev;
    ntotipag += m.imp_pag;
    ntotcorr += m.val_cor;
    ntotapli += m.val_a31;
  }
  // nparcprop is the received share of the net sale to six places. It scales the exchange cost
  // total here and is not used by the items.
  const Decimal nparcprop = Ratio(g.val_recol, v.nvalliq, 6);
  // nindprop is the cost per unit of net sale. The totals and each month's cost both scale by it.
  const Decimal nindprop = Ratio(g.cus_atual, v.nvalliq);
  const Decimal net = g.val_recol - ntotcorr;
  // The proportional cost applies nindprop to the net received: 60,000 received less 0 brokerage,
  // at 0.8, gives 48,000 of cost and 12,000 of gain.
  const Decimal ncusprop = net * nindprop;
  const std::map<std::string_view, std::string> totals = {
      {"custoAquisicaoProporcionalTotal", A(ncusprop)},
      {"custoAquisicaoTornaProporcionalTotal", A(v.cus_torna * nparcprop)},
      {"custoCorretagemTotal", A(ntotcorr)},
      {"ganho1ProporcionalTotal", A(net - ncusprop)},
      {"ganho5ProporcionalTotal", A(Percent(net, g.per_tri))},
      {"impostoDevidoTotal", A(ntotidev)},
      {"impostoPagoTotal", A(ntotipag)},
      {"percentualReducaoBemPequenoValorOrigemME", small ? kHundredPercent : kZero6},
      {"percentualReducaoBemPequenoValorOrigemMN", small ? kHundredPercent : kZero6},
      {"percentualReducaoUnicoImovelOrigemME", g.usu_440 == 'N' ? kHundredPercent : kEmpty},
      {"percentualReducaoUnicoImovelOrigemMN", g.usu_440 == 'N' ? kHundredPercent : kEmpty},
      {"tipoItens", "\"serpro.ppgd.irpf.gcap.alienacao.ParcelaAlienacaoBem\""},
      {"valorInformadoReducaoAplicacaoOutroImovel", R3(ntotapli)},
      {"valorLiquidoAlienacaoTotal", A(net)},
      {"valorRecebidoTotal", A(g.val_recol)},
  };
  d.Raw("<colecaoParcelaAlienacao");
  WriteNames(d, InstalmentListNames(), [&](std::string_view n) {
    auto it = totals.find(n);
    if (it != totals.end()) return it->second;
    return std::string(n.starts_with("percentualReducao") ? kZero6 : kZero);
  });
  d.Raw(">");
  bool assumed = false;
  if (g.IsInstalment()) {
    // perredu is the summed reductions over R1 as a fraction to eight places, applied to each
    // month's R1.
    const Decimal perredu = Ratio(v.nreducao, v.resul_i, 8);
    // Months are read as g.months[m - 1], so at least twelve entries are needed. Months without a
    // positive receipt get no item.
    for (int m = 1; m <= 12; ++m) {
      const gains::GainMonth& month = g.months[m - 1];
      if (!(month.rec_mes > Decimal())) continue;
      // Each month repeats the whole-sale cascade, each step rounded and floored at zero. A net
      // 10,000 at nindprop 0.6 gives cost 6,000 and R1 4,000. perredu 0.25 gives 1,000 and R2
      // 3,000. fr1 0.1 gives 300 and R3 2,700.
      const Decimal nreclig = AtLeastZero(month.rec_mes - month.val_cor);
      const Decimal nparc = Ratio(nreclig, v.nvalliq, 6);
      Decimal ncus = nreclig * nindprop;
      const Decimal resu1 = AtLeastZero(nreclig - ncus);
      const Decimal n7713 = (resu1 * perredu).RoundHalfAway(2);
      const Decimal resu2 = AtLeastZero(resu1 - n7713);
      const Decimal nfr1 = (resu2 * v.fr1).RoundHalfAway(2);
      const Decimal resu3 = AtLeastZero(resu2 - nfr1);
      const Decimal nfr2 = (resu3 * v.fr2).RoundHalfAway(2);
      const Decimal resu4 = AtLeastZero(resu3 - nfr2);
      Decimal nperoutro, nredoutro;
      // If perart31 percent of R4 matches the recorded val_a31 to whole units, both are kept.
      // Otherwise the rate is re-derived from val_a31 over the month's net receipt and applied to
      // R4.
      if (month.val_a31 > Decimal()) {
        const Decimal expected = Percent(resu4, g.perart31).RoundHalfAway(0);
        if (expected == month.val_a31.RoundHalfAway(0)) {
          nperoutro = g.perart31;
          nredoutro = month.val_a31;
        } else {
          nperoutro = Ratio(month.val_a31, nreclig);
          nredoutro = (resu4 * nperoutro).RoundHalfAway(2);
        }
      }
      // R5 is not floored. A single property up to the ceiling, or a small sale, zeroes it.
      Decimal resu5 = resu4 - nredoutro;
      if (sole_sale || small) resu5 = Decimal();
      Decimal ncustor;
      // In an exchange, the written cost is the exchange share of the month. ncus is zeroed only
      // after R1 was computed from it, so this changes the written cost and not the results.
      if (v.exchange) {
        ncustor = v.cus_torna * nparc;
        ncus = Decimal();
      }
      const bool last = !g.data_par.IsBlank() && g.data_par.month() == m;
      d.Raw("<item");
      d.NumF("aliquotaMedia", g.perimp, NumberFormat::kRate);
      d.Lit("cotacaoDolar", "0,0000");
      d.Amt("custoAquisicaoProporcional", ncus);
      d.Lit("custoAquisicaoProporcionalOrigemMEDolar", "0,00");
      d.Lit("custoAquisicaoProporcionalOrigemNacionalReal", "0,00");
      d.Amt("custoAquisicaoTornaProporcional", ncustor);
      d.Lit("custoAquisicaoTornaProporcionalOrigemMEDolar", "0,00");
      d.Lit("custoAquisicaoTornaProporcionalOrigemNacionalReal", "0,00");
      d.Amt("custoCorretagem", month.val_cor);
      d.Lit("custoCorretagemDolar", "0,00");
      d.Lit("dataRecebimento", ReceiptDate(g, m, assumed));
      d.Amt("ganhoCapital1Proporcional", resu1);
      for (const char* n : {"ganhoCapital1ProporcionalOrigemMEDolar",
                            "ganhoCapital1ProporcionalOrigemMEReal",
                            "ganhoCapital1ProporcionalOrigemNacionalReal",
                            "ganhoCapital1ProporcionalTotalReal"}) {
        d.Lit(n, "0,00");
      }
      d.Amt("ganhoCapital2Proporcional", resu2);
      d.Lit("ganhoCapital2ProporcionalME", "0,00");
      d.Lit("ganhoCapital2ProporcionalMN", "0,00");
      d.Amt("ganhoCapital3Proporcional", resu3);
      d.Lit("ganhoCapital3ProporcionalME", "0,00");
      d.Lit("ganhoCapital3ProporcionalMN", "0,00");
      d.Amt("ganhoCapital4Proporcional", resu4);
      d.Lit("ganhoCapital4ProporcionalME", "0,00");
      d.Lit("ganhoCapital4ProporcionalMN", "0,00");
      d.Amt("ganhoCapital5Proporcional", resu5);
      for (const char* n : {"ganhoCapital5ProporcionalME", "ganhoCapital5ProporcionalMN",
                            "ganhoCapital5ProporcionalTotalReal", "ganhoCapitalTotal"}) {
        d.Lit(n, "0,00");
      }
      d.Amt("impostoDevido", month.imp_dev);
      d.Amt("impostoDevido2", month.imp_dev);
      d.Amt("impostoPago", month.imp_pag);
      d.Lit("impostoPagoExterior", "0,00");
      d.Lit("irrfLei110332004", "0,00");
      // Each item carries the whole-sale FR rates and perredu. Names missing from this map are
      // written empty.
      const std::map<std::string_view, std::string> rates = {
          {"percentualReducaoAplicacaoOutroImovel", R3(nperoutro)},
          {"percentualReducaoLei11196FR1", R3(v.fr1 * Decimal::FromInt(100))},
          {"percentualReducaoLei11196FR2", R3(v.fr2 * Decimal::FromInt(100))},
          {"percentualReducaoLei7713", R3(perredu)},
          {"percentualReducaoUnicoImovel", sole_sale ? kHundredPercent : kEmpty},
      };
      WriteNames(d, ItemPercentNames(), [&](std::string_view n) {
        auto it = rates.find(n);
        return it != rates.end() ? it->second : std::string(kEmpty);
      });
      d.Lit("ultimaParcela", last ? "1" : "0");
      for (const char* n : {"valorAjuste", "valorAlienacaoOrigemMEDolar",
                            "valorAlienacaoOrigemNacionalDolar", "valorAlienacaoOrigemNacionalReal"}) {
        d.Lit(n, "0,00");
      }
      d.Amt("valorInformadoReducaoAplicacaoOutroImovel", month.val_a31);
      for (const char* n : {"valorInformadoReducaoAplicacaoOutroImovelAmbas",
                            "valorInformadoReducaoAplicacaoOutroImovelME",
                            "valorInformadoReducaoAplicacaoOutroImovelMN"}) {
        d.Lit(n, "0,00");
      }
      d.Amt("valorLiquidoAlienacao", month.rec_mes - month.val_cor);
      d.Lit("valorLiquidoAlienacaoDolar", "0,00");
      d.Lit("valorLiquidoAlienacaoReal", "0,00");
      d.Amt("valorRecebido", month.rec_mes);
      d.Lit("valorRecebidoDolar", "0,00");
      d.Lit("valorRecebidoReal", "0,00");
      // The single-property reduction is written as the month's R4 for every item. The small-value
      // reduction takes the whole sale's R4 when small, otherwise its nreduprop.
      const std::map<std::string_view, std::string> reductions = {
          {"valorReducaoAplicacaoOutroImovel", A(nredoutro)},
          {"valorReducaoBemPequenoValor", small ? A(v.r4) : A(v.nreduprop)},
          {"valorReducaoLei11196FR1", A(nfr1)},
          {"valorReducaoLei11196FR2", A(nfr2)},
          {"valorReducaoLei7713", A(n7713)},
          {"valorReducaoUnicoImovel", A(resu4)},
      };
      WriteNames(d, ItemReductionNames(), [&](std::string_view n) {
        auto it = reductions.find(n);
        return it != reductions.end() ? it->second : std::string(kZero);
      });
      d.Raw("/>");
    }
  }
  d.Raw("</colecaoParcelaAlienacao>");
  // ReceiptDate may have set assumed for some month; if so, a note titled with the asset number
  // follows the list.
  if (assumed) TellAssumedDay(d, NumberedTitle("Ganho Imovel ", g.bem_nro));
}

}  // namespace

// Derive runs once, before any writer, and every section reads the same Derived value. The
// sections are appended in this order, with bemImovel open around acquisition, address and buyers.
void WritePropertyStatement(Doc& d, const GainsFrame& f, const Sale& s) {
  const Gain& g = s.g;
  const Derived v = Derive(s);
  WriteStatementHeader(d, f, s, StatementKind::kProperty);
  d.Raw("<bemImovel");
  // A property is always marked as acquired in Brazil.
  d.Lit("bemAdquiridoNoBrasil", "1");
  d.Conv("especificacao", s.Text("ESPC_BEM"));
  d.Raw(">");
  WriteAcquisition(d, s, v);
  WriteAddress(d, s);
  WriteBuyers(d, s, false);
  d.Raw("</bemImovel>");
  WriteAssessment(d, s, v);
  WriteQuestions(d, f, s);
  WriteInstalments(d, s, v);
  d.Raw("<calculoImposto");
  d.NumF("aliquotaMedia", g.perimp, NumberFormat::kRate3);
  d.Txt("faixasCalculoImposto", BracketText(g.gan_triv, g.ganhoan));
  d.Amt("ganhoCapitalTotal", g.gan_triv);
  d.Lit("iRRFLei110332004", "0,00");
  d.Amt("impostoDevido", g.val_imposv);
  d.Amt("impostoDevido2", g.val_imposv);
  d.Amt("impostoPago", g.imppago);
  d.Lit("totalImpostoPagoExteriorPassivelCompensacao", "0,00");
  d.Raw("/>");
  // The adjustment is always the zero one, here with five decimal places.
  WriteZeroAdjustment(d, "0,00000");
  WriteStatementConsolidation(d, s, StatementKind::kProperty);
  d.Raw("</item>");
}

}  // namespace dodu::handover::internal
