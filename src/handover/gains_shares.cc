// The statements of a sale of company shares or quotas (GCAP_PARTSOC) and of
// foreign currency in cash (GCAP_ESPECIE), both over the sale's movements of
// table 08 (opening balance, purchases, sales).
#include <cctype>

#include "core/id_format.h"
#include "handover/internal/gains.h"

namespace dodu::handover::internal {
namespace {

using gains::Gain;

// Quantities summed by MovementsOf from a sale's movement rows; first_opening, set only for
// currency, points at the first opening-balance row in table order.
struct Movements {
  Decimal bought;     // TOTCOMPRA
  Decimal sold;       // TOTVENDA
  Decimal opening;    // TOTSALDO (currency)
  const Row* first_opening = nullptr;
};

// Every sale row adds to sold. For shares, an opening balance counts as bought, so openings of 100
// and purchases of 50 give bought 150. For currency, openings are summed apart and only purchases
// make bought. Other operation types add nothing.
Movements MovementsOf(const Sale& s, bool currency) {
  Movements m;
  for (const Row* c : s.costs) {
    const int type = IntOf(RowNum(*c, "TIPO_OPER"));
    const Decimal q = RowNum(*c, "MOV_ACAO");
    if (type == gains::kSale) m.sold += q;
    if (currency) {
      if (type == gains::kPurchase) m.bought += q;
      if (type == gains::kOpeningBalance) {
        m.opening += q;
        if (m.first_opening == nullptr) m.first_opening = c;
      }
    } else if (type == gains::kOpeningBalance || type == gains::kPurchase) {
      m.bought += q;
    }
  }
  return m;
}

// The kind of share from the first five characters of the operation's text.
char ShareKind(std::string_view natuoper) {
  static const struct {
    const char* prefix;
    char kind;
  } kKinds[] = {{"Acoes", 'A'}, {"Quota", 'Q'}, {"FII (", 'F'}, {"Fundo", 'P'},
                {"FI.Co", 'C'}, {"FInve", 'E'}, {"Outro", 'O'}};
  // Compares the first five characters exactly, case included; a text shorter than five or with no
  // listed prefix gives 'Q'.
  const std::string_view first = natuoper.substr(0, 5);
  for (const auto& k : kKinds) {
    if (first == k.prefix) return k.kind;
  }
  return 'Q';
}

// A sale paid at once gets an empty collection whose totals are zero. Otherwise the totals come
// from the sale, and one item follows for each month with a positive amount received.
void WriteInstalments(Doc& d, const Sale& s) {
  const Gain& g = s.g;
  d.Raw("<colecaoParcelaAlienacao");
  if (!g.IsInstalment()) {
    for (const char* n : {"custoAquisicaoProporcionalTotal", "custoCorretagemTotal",
                          "ganhoProporcionalTotal", "impostoDevido2Total", "impostoDevidoTotal",
                          "impostoPagoTotal", "irrfLei110332004Total"}) {
      d.Lit(n, "0,00");
    }
    d.Lit("tipoItens", "serpro.ppgd.irpf.gcap.alienacao.ParcelaAlienacao");
    d.Lit("valorLiquidoAlienacaoTotal", "0,00");
    d.Lit("valorRecebidoTotal", "0,00");
    d.Raw("></colecaoParcelaAlienacao>");
    return;
  }
  // Proportional cost is what was received less its taxable part: 1000 received with 300 taxable
  // gives 700.
  d.Amt("custoAquisicaoProporcionalTotal", g.val_recol - g.val_tribu);
  d.Lit("custoCorretagemTotal", "0,00");
  d.Amt("ganhoProporcionalTotal", g.val_tribu);
  // The tax withheld is kept in LEI_11083; the tax paid is the months' total.
  d.Amt("impostoDevido2Total", g.val_imposp - g.lei_11083);
  d.Amt("impostoDevidoTotal", g.val_imposp);
  d.Amt("impostoPagoTotal", g.imppago);
  d.Amt("irrfLei110332004Total", g.lei_11083);
  d.Lit("tipoItens", "serpro.ppgd.irpf.gcap.alienacao.ParcelaAlienacao");
  d.Amt("valorLiquidoAlienacaoTotal", g.val_recol);
  d.Amt("valorRecebidoTotal", g.val_recol);
  d.Raw(">");
  bool assumed = false;
  for (int mm = 1; mm <= 12; ++mm) {
    const gains::GainMonth& m = g.months[mm - 1];
    // Months with a zero or negative amount received are skipped.
    if (!(m.rec_mes > Decimal())) continue;
    d.Raw("<item");
    d.NumF("aliquotaMedia", g.perimp, NumberFormat::kRate);
    d.Amt("custoAquisicaoProporcional", m.rec_mes - m.val_tri);
    d.Lit("custoAquisicaoTornaProporcional", "0,00");
    d.Lit("custoCorretagem", "0,00");
    // ReceiptDate is the only call given assumed, so the notice after the loop depends on it
    // setting the flag for some month.
    d.Lit("dataRecebimento", ReceiptDate(g, mm, assumed));
    d.Amt("ganhoCapital1Proporcional", m.val_tri);
    for (const char* n : {"ganhoCapital2Proporcional", "ganhoCapital3Proporcional",
                          "ganhoCapital4Proporcional", "ganhoCapital5Proporcional",
                          "ganhoCapitalTotal"}) {
      d.Lit(n, "0,00");
    }
    d.Amt("impostoDevido", m.imp_dev);
    d.Amt("impostoDevido2", m.imp_dev - m.imp_lei);
    d.Amt("impostoPago", m.imp_pag);
    d.Amt("irrfLei110332004", m.imp_lei);
    d.NumF("percentualGanho", g.per_tri, NumberFormat::kRate);
    for (const char* n :
         {"percentualReducaoAplicacaoOutroImovel", "percentualReducaoBemPequenoValor",
          "percentualReducaoLei11196FR1", "percentualReducaoLei11196FR2", "percentualReducaoLei7713",
          "percentualReducaoUnicoImovel"}) {
      d.Lit(n, "0,000000");
    }
    // A month is marked as the last instalment only when data_par is set and falls in that month;
    // a blank data_par marks none.
    d.Lit("ultimaParcela", !g.data_par.IsBlank() && g.data_par.month() == mm ? "1" : "0");
    d.Lit("valorInformadoReducaoAplicacaoOutroImovel", "0,00");
    d.Amt("valorLiquidoAlienacao", m.rec_mes);
    d.Amt("valorRecebido", m.rec_mes);
    for (const char* n : {"valorReducaoAplicacaoOutroImovel", "valorReducaoBemPequenoValor",
                          "valorReducaoLei11196FR1", "valorReducaoLei11196FR2",
                          "valorReducaoLei7713", "valorReducaoUnicoImovel"}) {
      d.Lit(n, "0,00");
    }
    d.Raw(" />");
  }
  d.Raw("</colecaoParcelaAlienacao>");
  // The notice is given once per sale, after the whole collection, however many months had an
  // assumed day.
  if (assumed) TellAssumedDay(d, NumberedTitle("G. Participa\x87\xc6o nro.", g.bem_nro));
}

}  // namespace

void WriteParticipationStatement(Doc& d, const GainsFrame& f, const Sale& s) {
  const Gain& g = s.g;
  const char kind = ShareKind(g.natuoper);
  const Movements mv = MovementsOf(s, false);
  // especieAquisicao is "4" for kind 'O'. For kind 'A' it is the TIPO_ACAO of the first cost row,
  // or empty when the sale has none. Every other kind gives "3".
  std::string acquisition = "3";
  if (kind == 'O') {
    acquisition = "4";
  } else if (kind == 'A') {
    acquisition = s.costs.empty() ? "" : std::to_string(IntOf(RowNum(*s.costs[0], "TIPO_ACAO")));
  }
  WriteStatementHeader(d, f, s, StatementKind::kParticipation);

  std::string muni;
  // Without a lookup the municipality stays empty; with one, the company's city is looked up in
  // upper case together with its trimmed state.
  if (d.in.municipality_code) {
    std::string name(Trim(s.Text("CID_SOCIE")));
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    muni = d.in.municipality_code(name, Trim(s.Text("EST_SOCIE")));
  }
  d.Raw("<participacaoSocietaria");
  d.Txt("cnpj", s.Text("CGC_SOCIE"));
  d.Lit("especie", std::string(1, kind));
  d.Conv("municipio", muni);
  d.Conv("nome", s.Text("ESPC_BEM").substr(0, 60));
  d.Txt("uf", s.Text("EST_SOCIE"));
  d.Raw("/>");

  d.Raw("<apuracao");
  d.Amt("custoAquisicao", g.cus_atual);
  d.Amt("custoCorretagem", g.val_corr);
  d.Amt("ganhoCapital1", g.gan_triv);
  d.Amt("valorAlienacao", g.val_ali);
  // Net sale value is the sale value less brokerage.
  d.Amt("valorLiquidoAlienacao", g.val_ali - g.val_corr);
  d.Raw("/>");

  WriteInstalments(d, s);

  // A cost per share: written with all its integer digits, as amounts are.
  const Decimal average = Ratio(g.cus_atual, mv.bought, 6);
  d.Raw("<colecaoParcelaAquisicaoParticipacaoSocietaria");
  d.Amt("custoAquisicaoTotal", g.cus_atual);
  // custoMedioTotal and custoMedio share this average: a cost of 1000 over 200 shares bought gives
  // 5,000000.
  d.NumF("custoMedioTotal", average, NumberFormat::kRate);
  d.NumF("quantidadeQuotasTotal", mv.bought, NumberFormat::kWhole);
  d.Lit("tipoItens", "serpro.ppgd.irpf.gcap.psocietarias.ParcelaAquisicaoParticipacaoSocietaria");
  d.Raw("><item");
  d.Lit("cotacaoDolar", "0,0000");
  d.Amt("custoAquisicao", g.cus_atual);
  for (const char* n : {"custoAquisicaoOrigemMEDolar", "custoAquisicaoOrigemNacionalDolar",
                        "custoAquisicaoOrigemNacionalReal", "custoAquisicaoTotalDolar"}) {
    d.Lit(n, "0,00");
  }
  d.NumF("custoMedio", average, NumberFormat::kRate);
  d.Lit("data", "  /  /    ");
  d.Txt("especieAquisicao", acquisition);
  d.Lit("indice", "0");
  d.Lit("percentualCustoTotal", "0,000000");
  d.Lit("percentualCustoTotalDolar", "0,000000");
  d.Lit("percentualCustoTotalReal", "0,000000");
  // The single acquisition item carries the quantity sold, while the collection total above
  // carries the quantity bought.
  d.NumF("quantidadeQuotas", mv.sold, NumberFormat::kWhole);
  d.Raw(">");
  // The nested operation list is written empty, with zero balances and averages.
  d.Raw(
      "<participacaoSocietariaAlienada custoMedioInicial=\"0,000000\" estoqueInicial=\"0,00\" "
      "saldoInicial=\"0,00\"><operacoesParticipacaoSocietaria custoMedioInicial=\"0,000000\" "
      "estoqueInicial=\"0,00\" saldoInicial=\"0,00\" "
      "tipoItens=\"serpro.ppgd.irpf.gcap.psocietarias.OperacaoParticipacaoSocietaria\" "
      "totalQtdAdquirida=\"0,00\" totalQtdAlienada=\"0,00\" "
      "ultimoCustoMedioTransportado=\"0,000000\" />"
      "</participacaoSocietariaAlienada></item></colecaoParcelaAquisicaoParticipacaoSocietaria>");

  WriteBuyers(d, s, false);

  d.Raw("<calculoImposto");
  d.NumF("aliquotaMedia", g.perimp, NumberFormat::kRate3);
  d.Txt("faixasCalculoImposto", BracketText(g.gan_triv, g.ganhoan));
  d.Amt("ganhoCapitalTotal", g.gan_triv);
  // The tax withheld on the sale is kept in LEI_11083.
  d.Amt("iRRFLei110332004", g.lei_11083);
  d.Amt("impostoDevido", g.val_imposv);
  // Tax due less what was withheld: 150 due with 20 withheld gives 130.
  d.Amt("impostoDevido2", g.val_imposv - g.lei_11083);
  d.Amt("impostoPago", g.imppago);
  d.Lit("totalImpostoPagoExteriorPassivelCompensacao", "0,00");
  d.Raw("/>");
  WriteZeroAdjustment(d, "0,00000");
  WriteStatementConsolidation(d, s, StatementKind::kParticipation);
  d.Raw("</item>");
}

// Matches the trimmed description exactly against the listed names, case included; an unlisted or
// misspelt name gives an empty code.
std::string CurrencyCode(std::string_view description) {
  static const struct {
    const char* name;
    const char* code;
  } kCurrencies[] = {
      {"Bolivar (Venezuela)", "VENEZUE"},
      {"Boliviano (Bolivia)", "BOLIVIA"},
      {"Coroa (Suecia)", "SUECIA"},
      {"Coroa Dinamarquesa (Dinamarca)", "DINAMAR"},
      {"Coroa Eslovaca (Republica Eslovaca)", "ESLOVAQ"},
      {"Coroa Norueguesa (Noruega)", "NORUEGA"},
      {"Coroa Tcheca (Republica Theca)", "TCHECO"},
      {"Dolar (Australia)", "AUSTRAL"},
      {"Dolar (Canada)", "CANADA"},
      {"Dolar (Estados Unidos)", "USA"},
      {"Escudo (Portugal)", "PORTUGA"},
      {"Euro (Uniao Europeia)", "EURO"},
      {"Florim (Hungria)", "HUNGRIA"},
      {"Florim Holandes (Holanda)", "HOLANDA"},
      {"Franco (Belgica)", "BELGICA"},
      {"Franco (Franca)", "FRANCA"},
      {"Franco (Luxemburgo)", "LUXEMBU"},
      {"Franco (Suica)", "SUICA"},
      {"Guarani (Paraguai)", "PARAGUA"},
      {"Iene (Japao)", "JAPAO"},
      {"Iuan Renmimbi (China)", "CHINA"},
      {"Libra (Egito)", "EGITO"},
      {"Libra Esterlina (Reino Unido)", "REINOU"},
      {"Lira (Italia)", "ITALIA"},
      {"Marco (Alemanha)", "ALEMANH"},
      {"Marco Finlandes (Finlandia)", "FINLAND"},
      {"Novo Sol (Peru)", "PERU"},
      {"Outra moeda 1", "OUTRA1"},
      {"Outra moeda 2", "OUTRA2"},
      {"Outra moeda 3", "OUTRA3"},
      {"Outra moeda 4", "OUTRA4"},
      {"Outra moeda 5", "OUTRA5"},
      {"Peseta (Espanha)", "ESPANHA"},
      {"Peso (Argentina)", "ARGENTI"},
      {"Peso (Chile)", "CHILE"},
      {"Peso (Colombia)", "COLOMB"},
      {"Peso (Filipinas)", "FILIPIN"},
      {"Peso (Mexico)", "MEXICO"},
      {"Peso (Uruguai)", "URUGUAI"},
      {"Rand (Africa do Sul)", "AFRICAS"},
      {"Rublo (Russia)", "RUSSIA"},
      {"Rupia (India)", "INDIA"},
      {"Shekel (Israel)", "ISRAEL"},
      {"Sucre (Equador)", "EQUADOR"},
      {"Won (Coreia do Norte)", "COREIAN"},
      {"Won (Coreia do Sul)", "COREIAS"},
      {"Xelim (Austria)", "AUSTRIA"},
  };
  const std::string_view wanted = Trim(description);
  for (const auto& c : kCurrencies) {
    if (wanted == c.name) return c.code;
  }
  return "";
}

void WriteCurrencyStatement(Doc& d, const GainsFrame& f, const Sale& s) {
  const Gain& g = s.g;
  const Movements mv = MovementsOf(s, true);
  // Opening value and stock come from the first opening row only, while estoqueInicial on the item
  // sums every opening row; the initial average divides that first value by the summed quantity.
  const Decimal opening_value =
      mv.first_opening ? RowNum(*mv.first_opening, "VALOR_CUST") : Decimal();
  const Decimal opening_stock = mv.first_opening ? RowNum(*mv.first_opening, "MOV_ACAO") : Decimal();
  const Decimal initial_average = Ratio(opening_value, mv.opening, 6);
  d.Raw("<item");
  d.Txt("cpf", core::ContaPonto(g.cpfalien));
  d.NumF("custoMedioInicial", initial_average, NumberFormat::kRate);
  d.Txt("dataFimPermanencia", f.end);
  d.Txt("dataInicioPermanencia", f.start);
  d.Amt("estoqueInicial", mv.opening);
  d.Txt("moeda", CurrencyCode(s.Text("ESPC_BEM")));
  d.Txt("paisDeclarante", f.country);
  d.Amt("saldoInicial", opening_value);
  d.Raw("><operacoesEspecie");
  d.NumF("custoMedioInicial", initial_average, NumberFormat::kRate);
  d.Amt("estoqueInicial", opening_stock);
  d.Amt("saldoInicial", opening_value);
  d.Lit("tipoItens", "serpro.ppgd.irpf.gcap.especie.OperacaoEspecie");
  d.Amt("totalGanhoCapital", g.val_tribu);
  d.Amt("totalQtdAdquirida", mv.bought);
  d.Amt("totalQtdAlienada", mv.sold);
  d.Raw(">");
  // The balance and the stock after each movement are the running cost and
  // quantity the average-cost computation stored on the row (FCALGAN), so
  // the opening balance counts and a sale is not taken off twice.
  for (const Row* c : s.costs) {
    const int type = IntOf(RowNum(*c, "TIPO_OPER"));
    // Opening rows are already in the header, so only purchases and sales become operations, in
    // table order.
    if (type != gains::kPurchase && type != gains::kSale) continue;
    const Decimal quantity = RowNum(*c, "MOV_ACAO");
    const Decimal held = RowNum(*c, "SALDO_ACAO");
    const Decimal balance = RowNum(*c, "CMED_COEF");
    // Average per unit held after the movement: a balance of 600 over 200 held gives 3,000000.
    const Decimal average = Ratio(balance, held, 6);
    d.Raw("<item");
    if (type == gains::kPurchase) {
      d.Lit("custoAlienacao", "0,00");
      d.NumF("custoMedio", average, NumberFormat::kRate);
      d.Lit("data", FormatTrimmedDate(RowDate(*c, "DATA_CUST")));
      d.Amt("estoque", held);
      d.Lit("ganhoCapital", "0,00");
      d.Lit("niAdquirente", "");
      d.Lit("nomeAdquirente", "");
      d.Amt("quantidade", quantity);
      d.Amt("saldo", balance);
      d.Lit("tipo", "1");
      d.Amt("valor", RowNum(*c, "VALOR_CUST"));
    } else {
      // Spreads the sale's total over its sale rows by quantity, rounded to cents: 100 of 300 sold
      // with val_ali 900 gives 300.
      const Decimal value = Ratio(quantity * g.val_ali, mv.sold, 2);
      // Valued as the computation values it: quantity x average, cut to cents.
      const Decimal cost = (quantity * RowNum(*c, "CM_PONDER")).Despreza(2);
      d.Amt("custoAlienacao", cost);
      d.NumF("custoMedio", average, NumberFormat::kRate);
      d.Lit("data", FormatTrimmedDate(RowDate(*c, "DATA_CUST")));
      // After a sale, the stock and balance written are kept at zero or above; the average above
      // still uses the unclamped values.
      d.Amt("estoque", AtLeastZero(held));
      d.Amt("ganhoCapital", value - cost);
      // Every sale operation carries the buyer of the whole sale row.
      d.Txt("niAdquirente", s.Text("CPFADQ"));
      d.Conv("nomeAdquirente", s.Text("NOME_ADQ"));
      d.Amt("quantidade", quantity);
      d.Amt("saldo", AtLeastZero(balance));
      d.Lit("tipo", "2");
      d.Amt("valor", value);
    }
    d.Raw("/>");
  }
  d.Raw("</operacoesEspecie></item>");
}

}  // namespace dodu::handover::internal
