// Page 2 of the declaration printout: exempt and exclusively taxed income with
// the sources behind each line, income with suspended enforceability, income
// received cumulatively, tax paid and the payments.
#include "core/codepage.h"
#include "core/picture.h"
#include "print/folha_writer.h"

namespace dodu::print::folha {
namespace {

// Each heading is printed once and passed to RoomUnder for every line placed below it.
constexpr std::string_view kExemptHeading = "RENDIMENTOS ISENTOS E NAO-TRIBUTAVEIS";
constexpr std::string_view kExclusiveHeading =
    "RENDIMENTOS SUJEITOS A TRIBUTACAO EXCLUSIVA /DEFINITIVA";

// The income-row column behind each detail kind 1..21 of TRIBUPJ(kind).
constexpr const char* kDetailColumn[] = {
    "I1_29", "I1_30", "I1_15", "I1_17", "I1_18", "I1_37", "I1_16", "I1_23", "I1_31", "I1_13",
    "I1_14", "I1_24", "I1_25", "I1_26", "I1_27", "I1_28", "I1_9",  "I1_38", "I1_32", "I1_33",
    "I1_34"};

// One printed line: the label, the variable printed beside it, and the DetailList kind that lists
// its sources.
struct Line {
  const char* text;
  const char* value;
  int detail;  // 0: none
};

// kExempt, kGains and kExemptAfterGains print in this order, which gives the numbering 01 to 26.
constexpr Line kExempt[] = {
    {"01.Bolsa de Estudo que nao representa Vantagem ou Servico     ", "I3_01", 1},
    {"02.Bolsa de estudo recebida como doacao por Medico residente  ", "I3_15", 12},
    {"03.Capital ou Premio de seguro pago por morte ou invalidez    ", "I3_02", 0},
    {"04.Indenizacoes por rescisao ou acidentes de trabalho,PDV,FGTS", "I3_03", 2},
};
// Lines 05 to 07: the typed value at column 49 and the computed one at 64.
struct GainLine {
  const char* text;
  const char* first;
  const char* second;
};
constexpr GainLine kGains[] = {
    {"05.Ganho de capital Bens de pequeno valor ", "I3_04GCPV", "I3_04GCPVC"},
    {"06.Ganho de capital do unico Imovel       ", "I3_04UNIC", "I3_04UNICC"},
    {"07.Ganho de capital lei 1196 e/ou reducao ", "I3_04REDU", "I3_04REDUC"},
};
constexpr Line kExemptAfterGains[] = {
    {"08.Ganho de capital em moeda estrangeira  ", "I3_04EXTR", 0},
    {"              Total do Ganho de capital ............           ", "I3_04", 0},
    {"09.Lucros e dividendos recebidos pelo titular e dependentes    ", "I3_05", 3},
    {"10.Parcela isenta da reserva remunerada/aposentad.Maior 65 anos", "I3_06", 4},
    {"11.Pensao,aposentadoria ou reforma por molestia grave/invalidez", "I3_07", 5},
    {"12.Rendimentos de caderneta de poupanca e letras hipotecarias  ", "I3_08", 6},
    {"13.Rendimentos de Socio ou Titular de ME ou EPP exceto ProLabor", "I3_09", 7},
    {"14.Transferencia patrimonial  - doacoes e herancas             ", "I3_10", 8},
    {"15.Parcela isenta correspondente a atividade rural             ", "I3_11", 0},
    {"16.IR de anos anteriores compensado judicialmente nesse ano    ", "I3_12", 9},
    {"17.75% rend. recebido por servidor no exterior convertido R$   ", "I3_13", 10},
    {"18.Incorporacao de reservas ao capital/Bonificacao em acoes    ", "I3_14", 11},
    {"19.Transferencia patrimonial- meacoes,dissolucao soc.conjugal  ", "I3_17", 14},
    {"20.Ganhos liquido em mercado a vista na bolsa ate 20mil ao mes ", "I3_18", 15},
    {"21.Ganhos liquido em ouro, ativo financeiro ate 20mil ao mes   ", "I3_19", 16},
    {"22.Recuperacao de prejuizos em Renda Variavel                  ", "I3_20", 0},
    {"23.Rendimentos bruto ate 90% transp. carga,trator,terraplan.   ", "I3_21", 0},
    {"24.Rendimentos bruto ate 40% transporte de passageiros         ", "I3_22", 0},
    {"25.Restituicao do imposto de renda de anos anteriores          ", "I3_23", 0},
    {"26.Outros                                                      ", "I3_24", 17},
};
constexpr Line kExclusive[] = {
    {"01.Decimo terceiro salario do Titular", "I4_01", 0},
    {"02.Ganhos de capital na alienacao de bens e ou direitos", "I4_02", 0},
    {"03.Ganhos de capital em bens/aplicacoes em moeda estrangeira", "I4_11", 0},
    {"04.Ganhos de capital em moeda estrangeira em especie", "I4_12", 0},
    {"05.Ganhos liquidos em renda variavel(bolsa,mercadorias,futuros)", "I4_03", 0},
    {"06.Rendimentos de aplicacoes financeiras", "I4_04", 18},
    {"07.Rendimentos recebido acumuladamente pelo titular", "I4_05", 0},
    {"08.Decimo terceiro salario dos Dependentes", "I4_06", 0},
    {"09.Rendimentos recebido acumuladamente pelos dependentes", "I4_07", 0},
    {"10.Juros Sobre Capital Próprio", "I4_08", 19},
    {"11.Participacao nos Lucros e Resultados", "I4_09", 20},
    {"12.Outros ", "I4_10", 21},
};

// TRIBUPJ(kind) for kinds 1..21: the income rows that feed the line.
void DetailList(Writer& w, int kind, std::string_view heading) {
  // kind must be 1 to 21 and is used as an index into kDetailColumn; for example, kind 1 reads
  // I1_29 and kind 18 reads I1_38.
  const char* column = kDetailColumn[kind - 1];
  // Kinds 14 to 16 show only the CPF of the source, without its name.
  const bool by_cpf_only = kind >= 14 && kind <= 16;
  // Kinds 17 and 21 add the I1_35 description on a second row when it is not empty.
  const bool described = kind == 17 || kind == 21;
  // Every row of table 2 is checked, whatever its I1_1 kind, and rows with a zero value in this
  // column are skipped.
  for (const VariableMap& r : w.data().Rows(2)) {
    const Decimal v = NumOf(r, column);
    if (v.IsZero()) continue;
    const bool description = described && !Trim(TextOf(r, "I1_35")).empty();
    w.RoomUnder(heading, description ? 2 : 1);
    if (by_cpf_only) {
      w.Next(4, "CPF: " + Document(TextOf(r, "I1_3")));
    } else {
      w.Next(4, Fit(Document(TextOf(r, "I1_3")), 19));
      w.At(24, Fit(TextOf(r, "I1_2"), 38));
    }
    w.At(kValueCol, Money(v));
    if (description) w.Next(4, " Descricao: " + Trim(TextOf(r, "I1_35")));
  }
}

void LineWithDetail(Writer& w, const Line& l, std::string_view heading) {
  w.RoomUnder(heading, 1);
  // The label is converted to code page 850 before printing.
  w.Item(core::Cp850(l.text), w.Num(l.value));
  if (l.detail != 0) DetailList(w, l.detail, heading);
}

void Exempt(Writer& w) {
  w.PulaPag(5);
  w.Next(0, kExemptHeading);
  w.At(61, "(Valores em Reais)");
  w.Next(0, w.Div1());
  for (const Line& l : kExempt) LineWithDetail(w, l, kExemptHeading);
  for (const GainLine& g : kGains) {
    w.RoomUnder(kExemptHeading, 1);
    w.Next(0, g.text);
    // The typed value goes in the second value column and the computed value in the main one.
    w.At(kValueCol2, Money(w.Num(g.first)));
    w.At(kValueCol, Money(w.Num(g.second)));
  }
  for (const Line& l : kExemptAfterGains) LineWithDetail(w, l, kExemptHeading);
  w.PulaPag(2);
  w.Next(0, w.Div1());
  // The total is the stored I13_44, not a sum of the lines printed above.
  w.Item("TOTAL", w.Num("I13_44"));
}

void Exclusive(Writer& w) {
  w.PulaPag(5);
  w.Next(0, kExclusiveHeading);
  w.Next(0, w.Div1());
  for (const Line& l : kExclusive) LineWithDetail(w, l, kExclusiveHeading);
  w.PulaPag(2);
  w.Next(0, w.Div1());
  // Likewise, the stored I13_45 is printed here rather than a sum of the lines.
  w.Item("TOTAL", w.Num("I13_45"));
}

bool HolderRow(const VariableMap& r) { return !FlagOf(r, "I1_11", 'N'); }

void Suspended(Writer& w, bool dependants) {
  static constexpr std::string_view kTitles =
      "NOME DA FONTE PAGADORA        CNPJ/CPF            REND.SUSPENSO   DEPOSITO JUD.";
  // "J" rows belong to the holder and "D" rows to the dependants, as in the company-income blocks
  // on page 1.
  const std::string kind = dependants ? "D" : "J";
  w.PulaPag(7);
  // Within the page's 80 columns: the whole title ran to 97, and the printout
  // cut "EXIGIBILIDADE".
  w.Next(0, std::string("REND.TRIB. DE PESSOAS JURIDICAS ") +
                (dependants ? "PELOS DEPENDENTES " : "PELO TITULAR ") +
                "COM EXIGIBILIDADE SUSPENSA");
  w.Next(0, w.Div1());
  w.Next(0, kTitles);
  w.Next(0, w.Div1());
  Decimal suspended, deposit;
  bool any = false;
  for (const VariableMap& r : w.data().Rows(2)) {
    if (Trim(TextOf(r, "I1_1")) != kind) continue;
    const Decimal s = NumOf(r, "I1_19"), dep = NumOf(r, "I1_20");
    // Rows where both the suspended income and the deposit are zero are skipped, so the totals
    // cover only the printed rows.
    if (s.IsZero() && dep.IsZero()) continue;
    any = true;
    w.RoomUnder(kTitles, 1);
    suspended += s;
    deposit += dep;
    w.Next(0, Fit(TextOf(r, "I1_2"), 29));
    w.At(30, Fit(Document(TextOf(r, "I1_3")), 19));
    w.At(ColumnUnder(kTitles, "REND.SUSPENSO"), Money(s));
    w.At(ColumnUnder(kTitles, "DEPOSITO JUD."), Money(dep));
  }
  // With no rows, no TOTAIS row is written.
  if (!any) {
    w.Next(0, "Sem informacoes");
    return;
  }
  w.RoomUnder(kTitles, 1);
  w.Next(0, "TOTAIS");
  w.At(ColumnUnder(kTitles, "REND.SUSPENSO"), Money(suspended));
  w.At(ColumnUnder(kTitles, "DEPOSITO JUD."), Money(deposit));
}

void Accumulated(Writer& w, bool dependants) {
  static constexpr std::string_view kTitles =
      "       NOME DA FONTE PAGADORA               CNPJ/CPF               RENDIMENTO     "
      "CONTR.PREVID.    IMPOSTO NA FONTE        PENSAO";
  static constexpr std::string_view kWords[] = {"RENDIMENTO", "CONTR.PREVID.", "IMPOSTO NA FONTE",
                                                "PENSAO"};
  static constexpr const char* kFields[] = {"I1_4", "I1_6", "I1_5", "I1_12"};
  w.PulaPag(8);
  // The wide titles are written with the pitch set by NextPitch(true), and Pitch(false) at the end
  // restores it on both the empty path and the filled one.
  w.NextPitch(true);
  w.out().Write(std::string("RENDIMENTOS TRIBUTAVEIS RECEBIDOS DE P.JURIDICAS ACUMULADAMENTE DO") +
                (dependants ? "S DEPENDENTES " : " TITULAR "));
  w.Next(0, w.Div2());
  w.Next(0, kTitles);
  w.Next(0, w.Div2());
  Decimal sums[4];
  bool any = false;
  for (const VariableMap& r : w.data().Rows(2)) {
    // Only "A" rows are used. HolderRow is compared with `dependants`, so a holder row is skipped
    // in the dependants' table and a dependant row in the holder's table.
    if (Trim(TextOf(r, "I1_1")) != "A" || HolderRow(r) == dependants) continue;
    any = true;
    w.RoomUnder(kTitles, 2, true);
    w.Next(0, Fit(TextOf(r, "I1_2"), 43));
    w.At(44, Fit(Document(TextOf(r, "I1_3")), 19));
    for (int i = 0; i < 4; ++i) {
      const Decimal v = NumOf(r, kFields[i]);
      sums[i] += v;
      w.At(ColumnUnder(kTitles, kWords[i]), Money(v));
    }
    // Under exclusive taxation the second row also shows the RRA tax due, read from I1_20.
    const bool exclusive = FlagOf(r, "TIPOCR", 'N');
    w.Next(7, std::string("Tributado ") + (exclusive ? "Exclusiva" : "Ajuste"));
    w.At(30, "Recebimento " + Trim(TextOf(r, "I1_36")) + "/2019");
    w.At(52, "Nro. Meses " + core::Transform(NumOf(r, "I1_21"), "@Z 999.9"));
    if (exclusive) w.At(72, "Imposto devido RRA " + Money(NumOf(r, "I1_20")));
  }
  if (!any) {
    w.Next(0, "Sem informacoes");
  } else {
    w.RoomUnder(kTitles, 2, true);
    w.Next(0, w.Div2());
    w.Next(0, "TOTAIS");
    for (int i = 0; i < 4; ++i) w.At(ColumnUnder(kTitles, kWords[i]), Money(sums[i]));
  }
  w.out().Pitch(false);
}

}  // namespace

// Lists the payments of table 6 whose code lies in first..last, both ends included. Page2 passes 0
// to 99 for the full list, and page set 7 passes the chosen range.
void RelPagamento(Writer& w, int first, int last) {
  const std::string_view titles = Writer::kPaymentTitles;
  const int paid_col = ColumnUnder(titles, "VALOR PAGO");
  const int part_col = ColumnUnder(titles, "PARC. NAO DEDUTIVEL");
  w.PulaPag(5);
  w.PaymentsHeading();
  Decimal paid, part;
  bool any = false;
  for (const VariableMap& p : w.data().Rows(6)) {
    const int code = IntOf(p, "I6_3");
    if (code < first || code > last) continue;
    any = true;
    const int person = IntOf(p, "I6_6");
    const VariableMap* dependant = nullptr;
    // For code 2 with a person number, the dependant with the matching NRODEPEN is looked up. The
    // last match wins, and with no match the payment takes a single row.
    if (code == 2 && person > 0) {
      for (const VariableMap& d : w.data().Rows(3)) {
        if (IntOf(d, "NRODEPEN") == person) dependant = &d;
      }
    }
    w.Room(kPayments, dependant != nullptr ? 2 : 1);
    w.Next(2, core::Transform(NumOf(p, "I6_3"), "@ 99"));
    w.At(13, Fit(TextOf(p, "I6_1"), 50));
    w.At(66, Fit(Document(TextOf(p, "I6_2")), 18));
    // The totals add up only the payments listed.
    paid += NumOf(p, "I6_4");
    part += NumOf(p, "I6_5");
    w.At(paid_col, Money(NumOf(p, "I6_4")));
    w.At(part_col, Money(NumOf(p, "I6_5")));
    if (dependant != nullptr) {
      w.Next(13, "Nome do dependente/alimentando: " + Trim(TextOf(*dependant, "NOMEDEPEN")));
    }
  }
  if (!any) {
    w.Next(0, "Sem informacoes");
  } else {
    w.RoomUnder("PAGAMENTOS E DOACOES EFETUADOS ", 2, true);
    w.Next(0, w.Div2());
    w.Next(0, "TOTAIS");
    w.At(paid_col, Money(paid));
    w.At(part_col, Money(part));
  }
  w.out().Pitch(false);
}

void Page2(Writer& w) {
  const FolhaOptions& o = w.options();
  // Page set 7 without all_payments prints only the payment list, on its own page.
  if (o.page_set == 7 && !o.all_payments) {
    w.FreshPage();
    w.Header(kNoSection);
    RelPagamento(w, o.first_code, o.last_code);
    w.EndPage();
    return;
  }
  // The whole declaration goes on on page 1's sheet while it has room.
  if (o.Whole() && w.Row() > 0 && w.Row() < 50) {
    w.Blank();
  } else {
    w.FreshPage();
    w.Header(kNoSection);
  }
  Exempt(w);
  Exclusive(w);
  Suspended(w, false);
  Suspended(w, true);
  Accumulated(w, false);
  Accumulated(w, true);
  // The tax-paid block prints only in the official layout.
  if (w.Official()) {
    w.PulaPag(4);
    w.Next(0, "IMPOSTO PAGO");
    w.Next(0, w.Div1());
    w.Item("Imposto Complementar:", w.Num("I13_31"));
    w.Item("Imposto Pago no Exterior:", w.Num("I13_32"));
  }
  RelPagamento(w, 0, 99);
  w.EndPage();
}

}  // namespace dodu::print::folha
