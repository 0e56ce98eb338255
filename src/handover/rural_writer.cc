// Rural activity in Brazil and abroad (atividadeRural), read from the rural
// tables as stored, and its empty skeleton.
#include "handover/internal/doc.h"

namespace dodu::handover::internal {
namespace {

// Matches a row's trimmed ATV_BRASIL against the flag, where "S" is Brazil and "N" is abroad; a
// blank or any other value matches neither side.
bool OfFlag(const Row& r, std::string_view flag) { return Trim(RowText(r, "ATV_BRASIL")) == flag; }

// Returns the first results row of the flag whose CPF is blank or equals the taxpayer's trimmed
// CPF, in table order. Returns null when there is none, and WriteActivity then falls back to the
// empty skeleton.
const Row* ResultsOf(const Doc& d, std::string_view flag) {
  for (const Row& r : d.in.Of(Schedule::kRuralResults)) {
    const std::string cpf = RowTrimmed(r, "CPF");
    if (OfFlag(r, flag) && (cpf.empty() || cpf == Trim(d.in.cpf))) return &r;
  }
  return nullptr;
}

// Each entry pairs an element name with a field suffix, and a herd field is the stem plus that
// suffix: "I7_2" with "B" reads I7_2B for bovinos.
const char* kSpecies[][2] = {
    {"bovinos", "B"}, {"suinos", "S"}, {"caprinos", "C"}, {"asininos", "A"}, {"outros", "V1"}};

// With null results every f() is a zero Decimal, so every species is written with all amounts
// zero.
void WriteHerd(Doc& d, const Row* results) {
  d.Raw("<movimentacaoRebanho>");
  for (auto& s : kSpecies) {
    auto f = [&](const char* stem) {
      return results ? RowNum(*results, std::string(stem) + s[1]) : Decimal();
    };
    // The element is opened raw so the Amt calls can append attributes, and "/>" closes it.
    d.Raw("<");
    d.Raw(s[0]);
    d.Amt("aquisicoesAno", f("I7_2"));
    d.Amt("consumo", f("I7_4"));
    // The final stock is computed rather than read, as initial plus acquisitions plus births minus
    // consumption minus sales: 10 + 5 + 3 - 2 - 4 gives 12.
    d.Amt("estoqueFinal", f("I7_1") + f("I7_2") + f("I7_3") - f("I7_4") - f("I7_5"));
    d.Amt("estoqueInicial", f("I7_1"));
    d.Amt("nascidosAno", f("I7_3"));
    d.Amt("vendas", f("I7_5"));
    d.Raw("/>");
  }
  d.Raw("</movimentacaoRebanho>");
}

// AARVAZIO for one flag.
void WriteEmptyActivity(Doc& d, bool brazil) {
  // The Brazil skeleton lists twelve zeroed months and carries despesaCusteio and
  // receitaBrutaTotal. The foreign one has an empty receitasDespesas and dollar and reais results
  // instead.
  if (brazil) {
    d.Raw(
        "<identificacaoImovel tipoItens=\"serpro.ppgd.irpf.atividaderural.brasil.ImovelARBrasil\" "
        "ultimoIndiceGerado=\"\"/>");
    d.Raw("<receitasDespesas totalDespesas=\"0,00\" totalReceita=\"0,00\">");
    for (int mm = 1; mm <= 12; ++mm) {
      d.Raw("<");
      d.Raw(MonthName(mm));
      d.Raw(" despesaCusteioInvestimento=\"0,00\" receitaBrutaMensal=\"0,00\"/>");
    }
    // apuracaoResultado stays open so both branches can append attributes, and the shared "/>"
    // below closes it.
    d.Raw("</receitasDespesas><apuracaoResultado");
    for (const char* a : {"compensacaoPrejuizoExerciciosAnteriores", "despesaCusteio",
                          "limiteVintePorCentoReceitaBruta"}) {
      d.Attr(a, kZero);
    }
    // The option is blank here, while a filled activity always writes "1" or "2".
    d.Lit("opcaoFormaApuracao", "");
    for (const char* a : {"prejuizoCompensar", "prejuizoExercicioAnterior", "receitaBrutaTotal",
                          "receitaRecebidaContaVenda", "resultadoI", "resultadoNaoTributavel",
                          "resultadoTributavel", "valorAdiantamento"}) {
      d.Attr(a, kZero);
    }
  } else {
    d.Raw(
        "<identificacaoImovel tipoItens=\"serpro.ppgd.irpf.atividaderural.ImovelAR\" "
        "ultimoIndiceGerado=\"\"/>");
    d.Raw(
        "<receitasDespesas tipoItens=\"serpro.ppgd.irpf.atividaderural.exterior.ReceitaDespesa\" "
        "totais=\"0,00\"/>");
    d.Raw("<apuracaoResultado");
    d.Attr("compensacaoPrejuizoExerciciosAnteriores", kZero);
    d.Attr("limiteVintePorCentoReceitaBruta", kZero);
    d.Lit("opcaoFormaApuracao", "");
    for (const char* a : {"prejuizoCompensar", "prejuizoExercicioAnterior",
                          "receitaRecebidaContaVenda", "resultadoI_EmDolar", "resultadoI_EmReais",
                          "resultadoNaoTributavel", "resultadoTributavel", "valorAdiantamento"}) {
      d.Attr(a, kZero);
    }
  }
  d.Raw("/>");
  WriteHerd(d, nullptr);
  d.Raw("<dividas tipoItens=\"serpro.ppgd.irpf.atividaderural.DividaAR\"/>");
}

// Clamps to zero anything not above zero: -150,00 becomes 0,00 and 200,00 stays 200,00.
Decimal Positive(const Decimal& v) { return v > Decimal() ? v : Decimal(); }

// DADO_ATIV for one flag.
Status WriteActivity(Doc& d, bool brazil) {
  const std::string_view flag = brazil ? "S" : "N";
  const Row* results = ResultsOf(d, flag);
  // With no results row the skeleton is written even when property or debt rows carry this flag,
  // and those rows are not written.
  if (results == nullptr) {
    WriteEmptyActivity(d, brazil);
    return Status::Ok();
  }
  const Row& res = *results;
  d.Raw("<identificacaoImovel");
  d.Lit("tipoItens", brazil ? "serpro.ppgd.irpf.atividaderural.brasil.ImovelARBrasil"
                            : "serpro.ppgd.irpf.atividaderural.ImovelAR");
  // Written as "0" whatever number of items follows.
  d.Lit("ultimoIndiceGerado", "0");
  d.Raw(">");
  int index = 0;
  for (const Row& p : d.in.Of(Schedule::kRuralProperties)) {
    // Rows of the other flag or with a blank name are skipped, and index counts only written
    // items, so the indices run 1..n without gaps.
    if (!OfFlag(p, flag) || Trim(RowText(p, "I2R_01")).empty()) continue;
    ++index;
    d.Raw("<item");
    d.NumF("area", RowNum(p, "I2R_02"), NumberFormat::kTenth);
    d.NumF("codigo", RowNum(p, "I2R_07"), NumberFormat::kWhole);
    d.NumF("condicaoExploracao", RowNum(p, "I2R_05"), NumberFormat::kWhole);
    d.NumF("indice", Decimal::FromInt(index), NumberFormat::kWhole);
    d.Conv("localizacao", RowText(p, "I2R_06"));
    // Only Brazilian properties carry nirf.
    if (brazil) d.Txt("nirf", RowText(p, "I2R_03"));
    d.Conv("nome", RowText(p, "I2R_01"));
    d.Amt("participacao", RowNum(p, "I2R_04"));
    d.Raw("/>");
    // Flushes after each property, and a failed flush returns at once with the elements still
    // open.
    DODU_RETURN_IF_ERROR(d.Flush());
  }
  d.Raw("</identificacaoImovel>");

  auto r = [&](const char* field) { return RowNum(res, field); };
  if (brazil) {
    d.Raw("<receitasDespesas");
    d.Amt("totalDespesas", r("I4R_02"));
    d.Amt("totalReceita", r("I4R_01"));
    d.Raw(">");
    for (int mm = 1; mm <= 12; ++mm) {
      // Field names are built from "I3_", Mm of the month and "OD" for expenses or "OR" for
      // receipts.
      d.Raw("<" + PaddedMonth(mm));
      d.Amt("despesaCusteioInvestimento", RowNum(res, "I3_" + Mm(mm) + "OD"));
      d.Amt("receitaBrutaMensal", RowNum(res, "I3_" + Mm(mm) + "OR"));
      d.Raw("/>");
    }
    d.Raw("</receitasDespesas><apuracaoResultado");
    d.Amt("compensacaoPrejuizoExerciciosAnteriores", r("I4R_05"));
    d.Amt("despesaCusteio", r("I4R_02"));
    d.Amt("limiteVintePorCentoReceitaBruta", r("I4R_06"));
    // OPT_20 equal to "S" gives "1", and anything else, blank included, gives "2".
    d.Lit("opcaoFormaApuracao", Trim(RowText(res, "OPT_20")) == "S" ? "1" : "2");
    d.Amt("prejuizoCompensar", r("I5_08"));
    d.Amt("prejuizoExercicioAnterior", r("I4R_04"));
    d.Amt("receitaBrutaTotal", r("I4R_01"));
    d.Amt("receitaRecebidaContaVenda", r("I5_09"));
    d.Amt("resultadoI", r("I4R_03"));
    d.Amt("resultadoNaoTributavel", r("I6_10"));
    d.Amt("resultadoTributavel", Positive(r("I4R_07")));
    d.Amt("valorAdiantamento", r("I5_10"));
    d.Raw("/>");
  } else {
    std::vector<const Row*> foreign;
    Decimal receipts;
    for (const Row& p : d.in.Of(Schedule::kRuralProperties)) {
      // Foreign rows are taken on the flag alone, without the blank-name check of the property
      // list, and are kept in table order for the items below.
      if (!OfFlag(p, "N")) continue;
      foreign.push_back(&p);
      // The total sums RECEXT over those rows: 1000,00 and 250,00 give totais 1250,00.
      receipts += RowNum(p, "RECEXT");
    }
    d.Raw("<receitasDespesas");
    d.Lit("tipoItens", "serpro.ppgd.irpf.atividaderural.exterior.ReceitaDespesa");
    // The total of the foreign receipts (the old writer took the first
    // record's alone).
    d.Amt("totais", receipts);
    d.Raw(">");
    for (const Row* p : foreign) {
      std::string country(Trim(RowText(*p, "CODPAIS")));
      d.Raw("<item");
      // Without a lookup function the country's description is empty.
      d.Conv("descricaoPais", d.in.country_name ? d.in.country_name(country) : "");
      d.Amt("despesaCusteio", RowNum(*p, "DESEXT"));
      d.Txt("pais", country);
      d.Amt("receitaBruta", RowNum(*p, "RECEXT"));
      // The result in the original currency is receipts minus expenses and may be negative: 300,00
      // less 500,00 gives -200,00.
      d.Amt("resultadoIMoedaOriginal", RowNum(*p, "RECEXT") - RowNum(*p, "DESEXT"));
      d.Amt("resultadoI_EmDolar", RowNum(*p, "RESUS"));
      d.Raw("/>");
    }
    d.Raw("</receitasDespesas><apuracaoResultado");
    d.Amt("compensacaoPrejuizoExerciciosAnteriores", r("I4R_05"));
    d.Amt("limiteVintePorCentoReceitaBruta", r("I4R_06"));
    // The foreign side reads its own option field, OPT_20E, with the same "S" to "1" rule.
    d.Lit("opcaoFormaApuracao", Trim(RowText(res, "OPT_20E")) == "S" ? "1" : "2");
    d.Amt("prejuizoCompensar", r("I5_08"));
    d.Amt("prejuizoExercicioAnterior", r("I4R_04"));
    d.Amt("receitaRecebidaContaVenda", r("I5_09"));
    d.Amt("resultadoI_EmDolar", r("I4R_02"));
    d.Amt("resultadoI_EmReais", r("I4R_03"));
    d.Amt("resultadoNaoTributavel", r("I6_10"));
    d.Amt("resultadoTributavel", Positive(r("I4R_07")));
    d.Amt("valorAdiantamento", r("I5_10"));
    d.Raw("/>");
  }
  // The herd is read from the same results row that the result figures came from.
  WriteHerd(d, results);
  DODU_RETURN_IF_ERROR(d.Flush());
  d.Raw("<dividas tipoItens=\"serpro.ppgd.irpf.atividaderural.DividaAR\">");
  for (const Row& debt : d.in.Of(Schedule::kRuralDebts)) {
    // Debts of the other flag or with a blank description are left out.
    if (!OfFlag(debt, flag) || Trim(RowText(debt, "I9R_1")).empty()) continue;
    d.Raw("<item");
    d.Amt("contraidasAteExercicioAnterior", RowNum(debt, "I9R_2"));
    d.Amt("contraidasAteExercicioAtual", RowNum(debt, "I9R_3"));
    d.Conv("discriminacao", RowText(debt, "I9R_1"));
    d.Raw("/>");
  }
  d.Raw("</dividas>");
  return Status::Ok();
}

}  // namespace

Status WriteRural(Doc& d) {
  // Any TEMRURAL other than "S", blank included, writes the skeleton for both sides and an empty
  // bens, then flushes.
  if (!d.Is("TEMRURAL", "S")) {
    d.Raw("<atividadeRural><brasil>");
    WriteEmptyActivity(d, true);
    d.Raw("</brasil><exterior>");
    WriteEmptyActivity(d, false);
    d.Raw(
        "</exterior><bens tipoItens=\"serpro.ppgd.irpf.atividaderural.BemAR\" "
        "ultimoIndiceGerado=\"0\"></bens>"
        "</atividadeRural>");
    return d.Flush();
  }
  d.Raw("<atividadeRural><brasil>");
  // Brazil is written before abroad, and an error from either stops the document there.
  DODU_RETURN_IF_ERROR(WriteActivity(d, true));
  d.Raw("</brasil><exterior>");
  DODU_RETURN_IF_ERROR(WriteActivity(d, false));
  d.Raw("</exterior>");

  const auto& assets = d.in.Of(Schedule::kRuralAssets);
  d.Raw("<bens");
  d.Lit("tipoItens", "serpro.ppgd.irpf.atividaderural.BemAR");
  // ultimoIndiceGerado takes the last asset row's ITEM in table order, whatever its flag or
  // description, and is zero when there are no assets.
  d.NumF("ultimoIndiceGerado", assets.empty() ? Decimal() : RowNum(assets.back(), "ITEM"),
         NumberFormat::kInt);
  d.Raw(">");
  // Two passes put every Brazilian asset before every foreign one, each pass in table order.
  for (const char* flag : {"S", "N"}) {
    const bool brazil = std::string_view(flag) == "S";
    for (const Row& a : assets) {
      if (!OfFlag(a, flag) || Trim(RowText(a, "I8R_1")).empty()) continue;
      const int code = IntOf(RowNum(a, "CODIGO"));
      d.Raw("<item");
      // A zero or missing CODIGO is written as "99".
      d.Lit("codigo", code == 0 ? "99" : Mm(code));
      d.Conv("discriminacao", RowText(a, "I8R_1"));
      d.NumF("indice", RowNum(a, "ITEM"), NumberFormat::kWhole);
      if (brazil) {
        // Brazilian assets take the fixed country 105 whatever I8R_3 holds.
        d.Lit("nomePais", "105 - Brasil");
        d.Lit("pais", "105");
      } else {
        std::string country(Trim(RowText(a, "I8R_3")));
        // The untrimmed I8R_3 is joined with " - " and the looked-up name, and the name is blank
        // when there is no lookup.
        d.Conv("nomePais",
               RowText(a, "I8R_3") + " - " + (d.in.country_name ? d.in.country_name(country) : ""));
        d.Txt("pais", RowText(a, "I8R_3"));
      }
      d.Amt("valor", RowNum(a, "I8R_2"));
      d.Raw("/>");
    }
  }
  d.Raw("</bens></atividadeRural>");
  return d.Flush();
}

}  // namespace dodu::handover::internal
