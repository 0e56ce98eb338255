// What the statements of several kinds share: the typed records, the header,
// the buyers, the bracket text, the statement's consolidation and the names of
// the instalment lists.
#include <cctype>
#include <cstdio>

#include "core/codepage.h"
#include "core/id_format.h"
#include "gains/gain_values.h"
#include "gains/limits.h"
#include "gains/progressive.h"
#include "handover/internal/gains.h"

namespace dodu::handover::internal {
namespace {

using gains::Gain;

// Pads to at least two digits with leading zeros, so 7 gives "07" and 123 stays "123"; the 16-byte
// buffer holds any int.
std::string Two(int n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d", n);
  return buf;
}

// Every amount written by this file's helpers goes through the kAmount number format.
std::string AmountText(const Decimal& v) { return FormatNumber(v, NumberFormat::kAmount); }

}  // namespace

namespace {

// The row's fields through the gains library's reader, the one reading every
// path gives a table-07 or table-08 row.
gains::FieldSource SourceOf(const Row& r) {
  // The lambda captures the row by reference, so the FieldSource must not outlive r; GainOfRow and
  // CostOfRow use it only within their own call. The requested type is ignored. A field the row
  // lacks gives nullopt, and a present one is copied out as its stored Value.
  return [&r](std::string_view field, core::ValueType) -> std::optional<core::Value> {
    const core::Value* v = r.Find(field);
    if (v == nullptr) return std::nullopt;
    return *v;
  };
}

}  // namespace

// Builds the Gain from the row's fields through the gains library's reader, so table-07 and
// table-08 rows are read the same way.
gains::Gain GainOfRow(const Row& r) { return gains::GainOfFields(SourceOf(r)); }

// Same row reader as GainOfRow, producing the cost row instead.
gains::CostRow CostOfRow(const Row& r) { return gains::CostRowOfFields(SourceOf(r)); }

// A zero divisor returns a default Decimal instead of dividing, so Ratio(5, 0, ...) yields the
// same value the accumulators here start from; otherwise a/b is rounded to places with mode.
Decimal Ratio(const Decimal& a, const Decimal& b, int places, core::Rounding mode) {
  if (b.IsZero()) return Decimal();
  return a.Div(b, places, mode);
}

// Multiplies first and divides by 100 last, at 8 places rounded half away from zero; for example
// 15 and 200 give 3000/100 = 30.
Decimal Percent(const Decimal& a, const Decimal& b) {
  return (a * b).Div(Decimal::FromInt(100), 8, core::Rounding::kHalfAwayFromZero);
}

// month is 1-based and indexes g.months[month - 1]. A missing or non-positive receipt day becomes
// day 1 and sets assumed. assumed is only ever set, never cleared, so the caller initialises it
// once and can collect it over several months. For example, month 3 with dia_rec 0 gives "01/03/"
// followed by the base year.
std::string ReceiptDate(const Gain& g, int month, bool& assumed) {
  int day = g.months[month - 1].dia_rec;
  if (day <= 0) {
    day = 1;
    assumed = true;
  }
  return Two(day) + "/" + Two(month) + "/" + std::to_string(gains::kBaseYear);
}

// Shows the fixed notice that a month without a marked day was taken as day 01, under the caller's
// title.
void TellAssumedDay(Doc& d, const std::string& title) {
  d.dialog.TitledBox(0, {"Mes sem dia marcado assumido dia 01"}, title);
}

// Appends the asset number as two digits, so prefix "X" and 5 give "X05".
std::string NumberedTitle(std::string_view prefix, int bem_nro) {
  return std::string(prefix) + Two(bem_nro);
}

// Each band adds "total;earlier;current " with a trailing blank, and a last group of the three
// column sums without a blank ends the text. A band with earlier 10 and current 5 contributes
// 15;10;5, each number in the amount format.
std::string BracketText(const Decimal& gan_triv, const Decimal& ganhoan) {
  const gains::BandSplit split = gains::FAIXAIMP(gan_triv, ganhoan);
  std::string s;
  Decimal all, earlier, current;
  for (int b = 0; b < gains::kBandCount; ++b) {
    s += AmountText(split.earlier[b] + split.current[b]) + ";" + AmountText(split.earlier[b]) +
         ";" + AmountText(split.current[b]) + " ";
    all += split.earlier[b] + split.current[b];
    earlier += split.earlier[b];
    current += split.current[b];
  }
  s += AmountText(all) + ";" + AmountText(earlier) + ";" + AmountText(current);
  return s;
}

// Participation codes come from cod_oper, while the other kinds map codnatur through a table
// chosen by kind and by whether the sale is abroad.
std::string NatureCode(const Sale& s, StatementKind kind) {
  const Gain& g = s.g;
  if (kind == StatementKind::kParticipation) {
    // cod_oper 1..4 map to "14", "12", "13", "11"; any other value, 0 included, falls back to
    // "14".
    static const char* kByOperation[] = {"14", "12", "13", "11"};
    return g.cod_oper >= 1 && g.cod_oper <= 4 ? kByOperation[g.cod_oper - 1] : "14";
  }
  static const char* kProperty[] = {"1", "3", "4", "13", "5", "6", "7", "8", "11", "10", "2", "12"};
  static const char* kAbroad[] = {"1", "3",  "4", "13", "5",  "6",  "7", "8",
                                  "11", "10", "9", "12", "17", "15", "16"};
  static const char* kInBrazil[] = {"1", "3", "4", "13", "5", "6", "7", "8", "11", "10", "", "12"};
  // A zero nature code is treated as code 1. Codes outside a table's range give an empty text. In
  // Brazil code 11 maps to "" while abroad it maps to "9".
  const int code = g.codnatur == 0 ? 1 : g.codnatur;
  if (kind == StatementKind::kProperty) return code >= 1 && code <= 12 ? kProperty[code - 1] : "";
  if (g.IsAbroad()) return code >= 1 && code <= 15 ? kAbroad[code - 1] : "";
  return code >= 1 && code <= 12 ? kInBrazil[code - 1] : "";
}

// Opens an "<item" element with the statement's attributes in a fixed order and ends with ">",
// leaving the element open. The caller must write the children and the closing tag.
void WriteStatementHeader(Doc& d, const GainsFrame& f, const Sale& s, StatementKind kind) {
  const Gain& g = s.g;
  const bool movable = kind == StatementKind::kMovable;
  const bool shares = kind == StatementKind::kParticipation;
  const bool abroad = movable && g.IsAbroad();
  // Both large-value attributes get "0" for a small-value sale and stay empty otherwise.
  const std::string small = gains::IsSmallValue(g) ? "0" : "";
  d.Raw("<item");
  d.Lit("alienacaoAPrazo", g.IsInstalment() ? "1" : "0");
  // The auxiliary instalment attribute's name depends on the kind; its value is always empty.
  d.Lit(movable ? "alienacaoAPrazoMovelAux"
                : (shares ? "alienacaoAPrazoPartSocAux" : "alienacaoAPrazoImovelAux"),
        "");
  d.Lit("alienacaoAnoAnterior", "");
  d.Lit("alienacaoParcial", g.ganhoan.IsZero() ? "0" : "1");
  d.Lit("bemGrandeValor", small);
  d.Lit("bemGrandeValorOperacao", small);
  // The asset number is zero-padded to four digits, so 7 becomes "0007".
  char code[16];
  std::snprintf(code, sizeof code, "%04d", g.bem_nro);
  d.Lit("codigoOperacao", code);
  // Only movable sales carry earlier years' brokerage; the other kinds write a literal zero.
  if (movable) {
    d.Amt("corretagemAnosAnteriores", g.corr_ante);
  } else {
    d.Lit("corretagemAnosAnteriores", "0,00");
  }
  // Only a movable sale abroad writes the dollar rate. A local movable sale leaves the rate blank,
  // and property and participation write "0,0000".
  if (abroad) {
    d.NumF("cotacaoDolarDataAlienacao", g.dolarven, NumberFormat::kRate);
  } else {
    d.Lit("cotacaoDolarDataAlienacao", movable ? "" : "0,0000");
  }
  d.Txt("cpf", core::ContaPonto(g.cpfalien));
  d.Amt("custoCorretagem", g.val_corr);
  d.Lit("dataAlienacao", FormatTrimmedDate(g.data_ali));
  d.Txt("dataFimPermanencia", f.end);
  d.Txt("dataInicioPermanencia", f.start);
  d.Lit("dataRecebimentoUltimaParcela", FormatTrimmedDate(g.data_par));
  // The final-judgement date is written only for a final estate decided in court; every other case
  // gets the blank date mask.
  d.Lit("dataTransitoJulgado",
        f.final_estate && f.judicial ? FormatTrimmedDate(f.decision) : " /  /  ");
  d.Lit("dataVencimentoTCM", f.final_estate ? FormatTrimmedDate(f.deadline) : " /  /  ");
  d.Amt("ganhoCapitalAlienacaoAnterior", g.ganhoan);
  // Participation statements leave out inCobranca entirely rather than writing it empty.
  if (!shares) d.Lit("inCobranca", "1");
  // "0" only for a final estate not decided in court; every other case writes "1".
  d.Lit("motivoTransmissaoCausaMortisDecisaoJudicial",
        f.final_estate && !f.judicial ? "0" : "1");
  d.Txt("natureza", NatureCode(s, kind));
  if (movable) {
    d.Conv("nomePaisDeclarante", f.country);
  } else {
    d.Txt("nomePaisDeclarante", f.country);
  }
  d.Lit("numeroItem", "");
  // The treaty country is written only for a movable sale with foreign tax paid above zero.
  if (movable && g.imp_pagex > Decimal()) {
    d.Txt("paisAcordo", g.codexte);
  } else {
    d.Lit("paisAcordo", "");
  }
  if (movable) d.Lit("paisResidencia", "105");
  d.Lit("recebimentoUltimaParcelaAnoAnterior", "");
  d.Lit("residenteBrasil", "");
  // "1" needs both an instalment sale and a non-blank last-instalment date.
  d.Lit("temUltimaParcela", g.IsInstalment() && !g.data_par.IsBlank() ? "1" : "0");

  // Property writes the full value set, with its own applied value in valorAplicado. A movable
  // sale abroad converts dollars at dolarven, so 1000 dollars at 5.0 give a valorAlienacaoReal of
  // 5000. A local movable sale puts its brokerage in the real column. Participation writes only
  // valorAlienacao.
  if (kind == StatementKind::kProperty) {
    d.Amt("valorAlienacao", g.val_ali);
    d.Lit("valorAlienacaoDolar", "0,00");
    d.Lit("valorAlienacaoReal", "0,00");
    d.Amt("valorAplicado", g.val_parte);
    d.Lit("valorCorretagemDolar", "0,00");
    d.Lit("valorCorretagemReal", "0,00");
    d.Lit("valorImpostoExteriorReal", "0,00");
  } else if (abroad) {
    d.Lit("valorAlienacao", "0,00");
    d.Amt("valorAlienacaoDolar", g.valalius);
    d.Amt("valorAlienacaoReal", g.valalius * g.dolarven);
    d.Amt("valorCorretagemDolar", g.val_corr);
    d.Amt("valorCorretagemReal", g.val_corr * g.dolarven);
    d.Amt("valorImpostoExteriorReal", g.imp_pagex);
  } else if (movable) {
    d.Amt("valorAlienacao", g.val_ali);
    d.Lit("valorAlienacaoDolar", "0,00");
    d.Lit("valorAlienacaoReal", "0,00");
    d.Lit("valorCorretagemDolar", "0,00");
    d.Amt("valorCorretagemReal", g.val_corr);
    d.Lit("valorImpostoExteriorReal", "0,00");
  } else {
    d.Amt("valorAlienacao", g.val_ali);
  }
  // For a sale of an earlier year, the amount received before is val_ante minus val_dife, so 10000
  // and 4000 give 6000; it is written to both attributes. Any other sale writes zero.
  const Decimal earlier = g.IsEarlierSale() ? g.val_ante - g.val_dife : Decimal();
  d.Amt("valorLiquidoRecebidoAnosAnteriores", earlier);
  d.Amt("valorRecebidoAnosAnteriores", earlier);
  d.Raw(">");
}

// The adquirentes container is always written; with empty set, it has no items. MAISDE1 equal to
// "S" selects the comma-separated list in CPFNOME instead of the single buyer fields.
void WriteBuyers(Doc& d, const Sale& s, bool empty) {
  d.Raw("<adquirentes tipoItens=\"serpro.ppgd.irpf.gcap.adquirente.Adquirente\">");
  if (!empty) {
    if (Trim(s.Text("MAISDE1")) != "S") {
      d.Raw("<item");
      d.Txt("cpfCnpj", s.Text("CPFADQ"));
      d.Conv("nome", s.Text("NOME_ADQ"));
      d.Raw("/>");
    } else {
      // Numbers and names alternate, separated by commas.
      const std::string list(Trim(s.Text("CPFNOME")));
      bool open = false;
      size_t at = 0;
      // The <= lets the piece after the last comma be read. When at reaches the size the piece is
      // empty and skipped, and at then passes the size and ends the loop.
      while (at <= list.size()) {
        size_t comma = list.find(',', at);
        if (comma == std::string::npos) comma = list.size();
        const std::string piece = list.substr(at, comma - at);
        at = comma + 1;
        // Blank pieces, such as those between ",,", are skipped without opening or closing an
        // item.
        if (Trim(piece).empty()) continue;
        bool digits = false;
        // A piece counts as a number if any character is a digit, so "Ana 2" would open a new
        // item.
        for (char c : piece) digits = digits || std::isdigit(static_cast<unsigned char>(c));
        if (digits) {
          if (open) d.Raw("/>");
          d.Raw("<item");
          d.Txt("cpfCnpj", piece);
          open = true;
        } else {
          if (!open) d.Raw("<item");
          d.Conv("nome", piece);
          d.Raw("/>");
          open = false;
        }
      }
      // Closes a trailing number that had no name after it.
      if (open) d.Raw("/>");
    }
  }
  d.Raw("</adquirentes>");
}

// The cpf and period dates are fixed blank masks. Tax figures depend on whether the sale is of an
// earlier year, then on the kind.
void WriteStatementConsolidation(Doc& d, const Sale& s, StatementKind kind) {
  const Gain& g = s.g;
  d.Raw("<consolidacao cpf=\"   .   .   -  \" dataFimPermanencia=\"  /  /    \" "
        "dataInicioPermanencia=\"  /  /    \"");
  // A sale of an earlier year reports only deferred tax. Movable defers val_imposv minus
  // val_imposp, so 900 and 300 defer 600. Participation defers imp_dife minus imppago. Property
  // writes zeros.
  if (g.IsEarlierSale()) {
    d.Amt("impostoDevidoAnoAtual", g.val_imposp);
    if (kind == StatementKind::kProperty) {
      d.Lit("impostoDiferidoAnosAnteriores", "0,00");
      d.Lit("impostoDiferidoAnosPosteriores", "0,00");
      d.Lit("impostoReferenteAlienacaoAnoAtual", "0,00");
      d.Lit("impostoTotal", "0,00");
    } else if (kind == StatementKind::kMovable) {
      d.Amt("impostoDiferidoAnosAnteriores", g.imp_dife);
      d.Amt("impostoDiferidoAnosPosteriores", g.val_imposv - g.val_imposp);
      d.Lit("impostoReferenteAlienacaoAnoAtual", "0,00");
      d.Amt("impostoTotal", g.val_imposv);
    } else {
      d.Amt("impostoDiferidoAnosAnteriores", g.imp_dife);
      d.Amt("impostoDiferidoAnosPosteriores", g.imp_dife - g.imppago);
      d.Lit("impostoReferenteAlienacaoAnoAtual", "0,00");
      d.Amt("impostoTotal", g.imp_dife);
    }
    d.Amt("totalImpostoPago", g.imppago);
    d.Lit("totalRendIsentosNaoTributaveis", "0,00");
    d.Lit("totalRendSujeitosTributacao", "0,00");
  } else {
    // Tax counts only when the taxable value is non-zero; otherwise both tax figures are zero.
    const bool taxed = !g.val_tribu.IsZero();
    const Decimal imposv = taxed ? g.val_imposv : Decimal();
    const Decimal imposp = taxed ? g.val_imposp : Decimal();
    // An instalment sale owes only this year's part now. With val_imposv 1000 and val_imposp 250
    // it writes 250 as due, and 750 as deferred for the non-participation kinds. A sale paid at
    // once defers nothing.
    d.Amt("impostoDevidoAnoAtual", g.IsInstalment() ? imposp : imposv);
    d.Amt("impostoDiferidoAnosAnteriores", g.imp_dife);
    Decimal later;
    if (g.IsInstalment()) {
      later = kind == StatementKind::kParticipation ? g.imp_dife - imposp : imposv - imposp;
    }
    d.Amt("impostoDiferidoAnosPosteriores", later);
    // The tax for this year's sale adds the whole tax to what earlier years deferred.
    d.Amt("impostoReferenteAlienacaoAnoAtual", imposv + g.imp_dife);
    d.Amt("impostoTotal", imposv);
    d.Amt("totalImpostoPago", g.imppago);
    d.Amt("totalRendIsentosNaoTributaveis", g.val_naotri);
    // The taxed income is the gain net of the tax paid.
    d.Amt("totalRendSujeitosTributacao", g.gan_triv - g.imppago);
  }
  d.Lit("valorIRF", "0,00");
  d.Raw("/>");
}

// Writes an ajuste element whose eleven amount attributes are all "0,00", with the average rate
// text given by the caller written as-is and an empty bracket list.
void WriteZeroAdjustment(Doc& d, std::string_view rate_zero) {
  d.Raw("<ajuste");
  d.Lit("aliquotaMedia", rate_zero);
  d.Lit("faixasCalculoImposto", "");
  for (const char* n :
       {"ganhoCapitalTotal", "iRRFLei110332004", "impostoDevido", "impostoDevido2",
        "impostoDevidoNoBrasilRelativoParcelasAnteriores", "impostoDevidoRelativoParcelasAnteriores",
        "impostoPago", "impostoPagoExterior", "saldoImpostoDevido", "saldoImpostoDevidoNoBrasil",
        "totalImpostoPagoExteriorPassivelCompensacao"}) {
    d.Lit(n, "0,00");
  }
  d.Raw("/>");
}

// A function-local static, built once on first call under C++'s initialisation rules; the
// reference stays valid for the whole run and keeps the listed order.
const std::vector<std::string_view>& InstalmentListNames() {
  static const std::vector<std::string_view> names = {
      "custoAquisicaoProporcionalOrigemMEDolarTotal",
      "custoAquisicaoProporcionalOrigemNacionalRealTotal",
      "custoAquisicaoProporcionalTotal",
      "custoAquisicaoTornaProporcionalOrigemMEDolarTotal",
      "custoAquisicaoTornaProporcionalOrigemNacionalRealTotal",
      "custoAquisicaoTornaProporcionalTotal",
      "custoCorretagemDolarTotal",
      "custoCorretagemTotal",
      "ganho1ProporcionalTotal",
      "ganho5ProporcionalTotal",
      "ganhoCapital1ProporcionalMEDolarTotal",
      "ganhoCapital1ProporcionalMERealTotal",
      "ganhoCapital1ProporcionalNacionalRealTotal",
      "ganhoCapital1ProporcionalRealTotal",
      "ganhoCapital2ProporcionalOrigemME",
      "ganhoCapital2ProporcionalOrigemMN",
      "ganhoCapital3ProporcionalOrigemME",
      "ganhoCapital3ProporcionalOrigemMN",
      "ganhoCapital4ProporcionalOrigemME",
      "ganhoCapital4ProporcionalOrigemMN",
      "ganhoCapital5ProporcionalMERealTotal",
      "ganhoCapital5ProporcionalNacionalRealTotal",
      "ganhoCapital5ProporcionalRealTotal",
      "impostoDevido2Total",
      "impostoDevidoTotal",
      "impostoPagoExteriorTotal",
      "impostoPagoTotal",
      "percentualReducaoAplicacaoOutroImovelOrigemME",
      "percentualReducaoAplicacaoOutroImovelOrigemMN",
      "percentualReducaoBemPequenoValorOrigemME",
      "percentualReducaoBemPequenoValorOrigemMN",
      "percentualReducaoLei11196FR1OrigemME",
      "percentualReducaoLei11196FR1OrigemMN",
      "percentualReducaoLei11196FR2OrigemME",
      "percentualReducaoLei11196FR2OrigemMN",
      "percentualReducaoLei7713OrigemME",
      "percentualReducaoLei7713OrigemMN",
      "percentualReducaoUnicoImovelOrigemME",
      "percentualReducaoUnicoImovelOrigemMN",
      "tipoItens",
      "valorInformadoReducaoAplicacaoOutroImovel",
      "valorInformadoReducaoAplicacaoOutroImovelOrigemAmbas",
      "valorInformadoReducaoAplicacaoOutroImovelOrigemME",
      "valorInformadoReducaoAplicacaoOutroImovelOrigemMN",
      "valorLiquidoAlienacaoDolarTotal",
      "valorLiquidoAlienacaoRealTotal",
      "valorLiquidoAlienacaoTotal",
      "valorRecebidoDolarTotal",
      "valorRecebidoRealTotal",
      "valorRecebidoTotal",
      "valorReducaoAplicacaoOutroImovelOrigemAmbas",
      "valorReducaoAplicacaoOutroImovelOrigemME",
      "valorReducaoAplicacaoOutroImovelOrigemMN",
      "valorReducaoBemPequenoValorOrigemME",
      "valorReducaoBemPequenoValorOrigemMN",
      "valorReducaoLei11196FR1OrigemME",
      "valorReducaoLei11196FR1OrigemMN",
      "valorReducaoLei11196FR2OrigemME",
      "valorReducaoLei11196FR2OrigemMN",
      "valorReducaoLei7713OrigemME",
      "valorReducaoLei7713OrigemMN",
      "valorReducaoUnicoImovelOrigemME",
      "valorReducaoUnicoImovelOrigemMN",
  };
  return names;
}

// The per-item percentage attribute names, in the listed order, built once like the other name
// lists.
const std::vector<std::string_view>& ItemPercentNames() {
  static const std::vector<std::string_view> names = {
      "percentualGanho",
      "percentualGanhoOrigemME",
      "percentualGanhoOrigemNacional",
      "percentualReducaoAplicacaoOutroImovel",
      "percentualReducaoAplicacaoOutroImovelME",
      "percentualReducaoAplicacaoOutroImovelMN",
      "percentualReducaoBemPequenoValor",
      "percentualReducaoBemPequenoValorME",
      "percentualReducaoBemPequenoValorMN",
      "percentualReducaoLei11196FR1",
      "percentualReducaoLei11196FR1ME",
      "percentualReducaoLei11196FR1MN",
      "percentualReducaoLei11196FR2",
      "percentualReducaoLei11196FR2ME",
      "percentualReducaoLei11196FR2MN",
      "percentualReducaoLei7713",
      "percentualReducaoLei7713ME",
      "percentualReducaoLei7713MN",
      "percentualReducaoUnicoImovel",
      "percentualReducaoUnicoImovelME",
      "percentualReducaoUnicoImovelMN",
  };
  return names;
}

// The per-item reduction amount names, built once and returned by reference.
const std::vector<std::string_view>& ItemReductionNames() {
  static const std::vector<std::string_view> names = {
      "valorReducaoAplicacaoOutroImovel", "valorReducaoAplicacaoOutroImovelME",
      "valorReducaoAplicacaoOutroImovelMN", "valorReducaoBemPequenoValor",
      "valorReducaoBemPequenoValorME",    "valorReducaoBemPequenoValorMN",
      "valorReducaoLei11196FR1",          "valorReducaoLei11196FR1ME",
      "valorReducaoLei11196FR1MN",        "valorReducaoLei11196FR2",
      "valorReducaoLei11196FR2ME",        "valorReducaoLei11196FR2MN",
      "valorReducaoLei7713",              "valorReducaoLei7713ME",
      "valorReducaoLei7713MN",            "valorReducaoUnicoImovel",
      "valorReducaoUnicoImovelME",        "valorReducaoUnicoImovelMN",
  };
  return names;
}

// The property assessment's attribute names. MovableAssessmentNames derives its list from this
// one, so changes here also change the movable list.
const std::vector<std::string_view>& PropertyAssessmentNames() {
  static const std::vector<std::string_view> names = {
      "cotacaoDolarOrigemME",
      "cotacaoDolarOrigemNacional",
      "custoAquisicao",
      "custoAquisicaoOrigemMEDolar",
      "custoAquisicaoOrigemNacionalReal",
      "custoAquisicaoTorna",
      "custoAquisicaoTornaOrigemMEDolar",
      "custoAquisicaoTornaOrigemMNReal",
      "custoCorretagem",
      "custoCorretagemDolar",
      "custoCorretagemOrigemMEDolar",
      "custoCorretagemOrigemNacionalDolar",
      "ganhoCapital1",
      "ganhoCapital1OrigemMEDolar",
      "ganhoCapital1OrigemMEReal",
      "ganhoCapital1OrigemNacionalReal",
      "ganhoCapital2",
      "ganhoCapital2OrigemMEReal",
      "ganhoCapital2OrigemMNReal",
      "ganhoCapital3",
      "ganhoCapital3OrigemMEReal",
      "ganhoCapital3OrigemMNReal",
      "ganhoCapital4",
      "ganhoCapital4OrigemMEReal",
      "ganhoCapital4OrigemMNReal",
      "ganhoCapital5",
      "ganhoCapital5OrigemMEReal",
      "ganhoCapital5OrigemMNReal",
      "ganhoCapitalTotalExterior",
      "percentualCustoAquisicaoOrigemME",
      "percentualCustoAquisicaoOrigemMN",
      "percentualReducaoAplicacaoOutroImovel",
      "percentualReducaoAplicacaoOutroImovelOrigemME",
      "percentualReducaoAplicacaoOutroImovelOrigemMN",
      "percentualReducaoBemPequenoValor",
      "percentualReducaoBemPequenoValorOrigemME",
      "percentualReducaoBemPequenoValorOrigemMN",
      "percentualReducaoLei11196FR1",
      "percentualReducaoLei11196FR1OrigemME",
      "percentualReducaoLei11196FR1OrigemMN",
      "percentualReducaoLei11196FR2",
      "percentualReducaoLei11196FR2OrigemME",
      "percentualReducaoLei11196FR2OrigemMN",
      "percentualReducaoLei7713",
      "percentualReducaoLei7713OrigemME",
      "percentualReducaoLei7713OrigemMN",
      "percentualReducaoUnicoImovel",
      "percentualReducaoUnicoImovelOrigemME",
      "percentualReducaoUnicoImovelOrigemMN",
      "valorAlienacao",
      "valorAlienacaoDolar",
      "valorAlienacaoOrigemMEDolar",
      "valorAlienacaoOrigemNacionalDolar",
      "valorLiquidoAlienacao",
      "valorLiquidoAlienacaoDolar",
      "valorLiquidoAlienacaoOrigemMEDolar",
      "valorLiquidoAlienacaoOrigemNacionalDolar",
      "valorLiquidoAlienacaoOrigemNacionalReal",
      "valorReducaoAplicacaoOutroImovel",
      "valorReducaoAplicacaoOutroImovelOrigemME",
      "valorReducaoAplicacaoOutroImovelOrigemMN",
      "valorReducaoBemPequenoValor",
      "valorReducaoBemPequenoValorOrigemME",
      "valorReducaoBemPequenoValorOrigemMN",
      "valorReducaoLei11196FR1",
      "valorReducaoLei11196FR1OrigemME",
      "valorReducaoLei11196FR1OrigemMN",
      "valorReducaoLei11196FR2",
      "valorReducaoLei11196FR2OrigemME",
      "valorReducaoLei11196FR2OrigemMN",
      "valorReducaoLei7713",
      "valorReducaoLei7713OrigemME",
      "valorReducaoLei7713OrigemMN",
      "valorReducaoUnicoImovel",
      "valorReducaoUnicoImovelOrigemME",
      "valorReducaoUnicoImovelOrigemMN",
  };
  return names;
}

const std::vector<std::string_view>& MovableAssessmentNames() {
  // The lambda runs once, on the first call, filtering the property names while keeping their
  // order.
  static const std::vector<std::string_view> names = [] {
    // The reductions, the exchange's cost and the results after Result 1 are
    // a property's alone.
    std::vector<std::string_view> kept;
    for (std::string_view n : PropertyAssessmentNames()) {
      // "ganhoCapital" is 12 characters long, so n[12] is the character after it, and the size
      // test keeps that index in range. For example, "ganhoCapital2OrigemMEReal" is dropped, while
      // "ganhoCapital1OrigemMEReal" and "ganhoCapitalTotalExterior" are kept.
      const bool property_only = n.starts_with("custoAquisicaoTorna") ||
                                 n.starts_with("percentualReducao") ||
                                 n.starts_with("valorReducao") ||
                                 (n.starts_with("ganhoCapital") && n.size() > 12 &&
                                  n[12] >= '2' && n[12] <= '5');
      if (!property_only) kept.push_back(n);
    }
    return kept;
  }();
  return names;
}

}  // namespace dodu::handover::internal
