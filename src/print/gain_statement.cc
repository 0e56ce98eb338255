/*
 * Prints the capital-gains statement of one gain and decides which gains reach it. A Statement
 * decodes the gain from its table-07 row and collects the table-08 cost rows with the same
 * BEM_NRO. Print then runs the sections in a fixed order: title, asset, sale, questions, buyers,
 * computation, cash sale, bands, instalments and consolidation. It checks the rows left on the
 * page before each section. The row counter row_ is shared state: Say writes at it, Next advances
 * it, and Break ejects, resets it to 0 and reprints the title block with the current table
 * heading. IMPRGAN prints one statement on fresh pages, while PrintDeclarationGains and IMPGANHO
 * choose the rows it gets.
 */
#include "print/gain_statement.h"

#include <cctype>
#include <cstdio>

#include "core/codepage.h"
#include "core/picture.h"
#include "core/text_helpers.h"
#include "gains/gain_values.h"
#include "gains/limits.h"
#include "print/internal/gain_statement_writer.h"

namespace dodu::print {
namespace gain_statement {
namespace {

// Maps a gain kind to its title for the title block; any other kind gives an empty title.
const char* KindTitle(int kind) {
  switch (kind) {
    case gains::kRealEstate: return "BENS IMOVEIS";
    case gains::kMovable: return "BENS MOVEIS";
    case gains::kParticipation: return "PARTICIPACAO SOCIETARIA";
    case gains::kCurrency: return "MOEDA EM ESPECIE";
    default: return "";
  }
}

// Only an uppercase 'S' reads as yes; any other flag, including a lowercase letter or a blank,
// prints Nao.
std::string YesNoText(char flag) { return flag == 'S' ? "Sim" : "Nao"; }

// Truncates to at most n characters so a value cannot run into the next column; shorter strings
// pass unchanged.
std::string Cut(const std::string& s, size_t n) { return s.size() > n ? s.substr(0, n) : s; }

// Reads a named field of the gain's own record as text, through the gains library.
std::string Field(const Statement& s, const char* name) { return gains::ValueText(s.record, name); }

}  // namespace

// Answers zero instead of dividing when the divisor is zero, so a share of a zero total prints 0
// rather than failing the division.
Decimal Ratio(const Decimal& a, const Decimal& b, int places, core::Rounding mode) {
  if (b.IsZero()) return Decimal();
  return a.Div(b, places, mode);
}

// Clamps negatives to zero, for amounts that must not print below zero.
Decimal AtLeastZero(const Decimal& v) { return v.IsNegative() ? Decimal() : v; }

// Zero-pads to at least two digits: 7 gives "07"; a number of three digits prints in full.
std::string Two(int n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d", n);
  return buf;
}

// Decodes the gain once from its record and keeps, in table order, only the table-8 cost rows
// whose BEM_NRO matches this gain; costs may stay empty. The record and options are kept for later
// field lookups and callbacks.
Statement::Statement(PrintOutput& out, const DeclarationData& d, const core::VariableMap& r,
                     const GainStatementOptions& o)
    : g(gains::GainOfValues(r)), record(r), options(o), out_(out), d_(d) {
  for (const core::VariableMap& c : d.Rows(8)) {
    gains::CostRow cost = gains::CostRowOfValues(c);
    if (cost.bem_nro == g.bem_nro) costs.push_back(cost);
  }
}

// Counts the currencies of the acquisition: 2 when aqui_us and aqui_br are both positive, 1 when
// only aqui_us is, and 0 otherwise, which includes national only and both zero.
int Statement::Nqmoed() const {
  if (g.aqui_us.Sign() > 0 && g.aqui_br.Sign() > 0) return 2;
  if (g.aqui_us.Sign() > 0) return 1;
  return 0;
}

// National share of the acquisition cost in percent, truncated to two places: aqui_br 300 and
// aqui_us 100 give 30000 / 400 = 75.00. With both zero the divisor is zero and Ratio gives 0.
Decimal Statement::Cporbr() const {
  return Ratio(g.aqui_br * Decimal::FromInt(100), g.aqui_br + g.aqui_us, 2,
               core::Rounding::kTruncate);
}

// An exchange is a nature of operation that starts with "Permuta"; this is a case-sensitive prefix
// match at position 0.
bool Statement::Exchange() const { return g.natuoper.rfind("Permuta", 0) == 0; }

// Shares are a participation with codnatur 1; CashSale uses this test to add the withheld-tax
// lines.
bool Statement::Shares() const { return g.tipo_bem == gains::kParticipation && g.codnatur == 1; }

// The taxpayer counts as resident abroad only when EXTERIOR exists as text and trims to exactly
// "S"; a missing or numeric variable counts as no.
bool Statement::ResidentAbroad() const {
  return d_.vars.Has("EXTERIOR") && d_.vars.Type("EXTERIOR") == core::ValueType::kText &&
         core::Trimmed(d_.vars.Text("EXTERIOR")) == "S";
}

void Statement::Say(int col, const std::string& text) { out_.Say(row_, col, text); }

// Formats v through the picture mask and writes the result at col on the current row.
void Statement::Amount(int col, const Decimal& v, const char* mask) {
  Say(col, core::Transform(v, mask));
}

// Label at column 1 and its amount at value_col on one row, then moves to the next row.
void Statement::Labelled(const std::string& label, const Decimal& v, int value_col) {
  Say(1, label);
  Amount(value_col, v);
  Next();
}

// Three-line title block and a rule; Break reprints it at the top of every new page. A missing or
// non-text NOMECONTR prints a blank name, and the name is cut to 50 characters.
void Statement::Title() {
  std::string name;
  if (d_.vars.Has("NOMECONTR") && d_.vars.Type("NOMECONTR") == core::ValueType::kText) {
    name = core::Trimmed(d_.vars.Text("NOMECONTR"));
  }
  Say(1, "Nome: ");
  Say(7, Cut(name, 50));
  Say(58, "GANHOS DE CAPITAL");
  Next();
  Say(1, "CPF: ");
  // The CPF is trimmed before masking so that surrounding blanks do not shift digits within the
  // mask.
  Say(6, core::Transform(std::string_view(core::Trimmed(g.cpfalien)), "@R 999.999.999-99"));
  Say(58, "Ano-Calendario 20" + std::string("19"));
  Next();
  Say(1, "DEMONSTRATIVO DA APURACAO DOS GANHOS DE CAPITAL N.");
  Say(52, Two(g.bem_nro));
  Say(56, KindTitle(g.tipo_bem));
  Next();
  Rule();
}

// Prints one table's heading; Check and Break call it to start a table or to repeat it after a
// page break. kNoHeading prints nothing, so a break outside a table shows only the title block.
void Statement::Head(Heading heading) {
  switch (heading) {
    case kNoHeading: return;
    case kCostBreakdown:
      Line(0, " DESDOBRAMENTO DO CUSTO DE AQUISICAO");
      Rule();
      Line(0, "                  Desdobramento       Coeficiente");
      Line(0, " Ano   Mes        Custo aquisicao      custo/total");
      Rule();
      return;
    case kReductions:
      Line(0, " APURACAO DE GANHOS");
      Rule();
      Line(0, "Coefciente  Passivel Reducao   % red.  Valor da reducao  % reducao  % reducao");
      Line(0, "custo/total   Resultado 1    Lei 7.713    Lei 7.713         FR1       FR2");
      return;
    case kShareMovements:
      // The share-movement and instalment headings begin with a blank row; the cost and reduction
      // headings start straight after the previous line.
      Next();
      Line(0, "    APURACAO DO CUSTO AQUISICAO                  APURACAO DO GANHO DE CAPITAL ");
      Rule();
      Line(0, " QUANTIDADE DE  CUSTO MEDIO  CUSTO TOTAL DE       VALOR      GANHO DE CAPITAL  ");
      Line(0, " QUOTAS/ACOES    PONDERADO      AQUISICAO     DA ALIENACAO      RESULTADO 1    ");
      Line(0, "   ALIENADAS");
      Rule();
      return;
    case kInstalments:
      Next();
      Line(0, "CALCULO DO IMPOSTO A PRAZO           CODIGO RECOLHIMENTO - 4600");
      Rule();
      Line(0, "           Valor   %Ganho sobre    G.CAP      % do        Imposto        Imposto");
      Line(0, " Mes     Recebido  V. Alienado  Proporcional Imposto       Devido          Pago ");
      Rule();
      return;
    case kInstalmentsAbroad: {
      Next();
      const int nq = Nqmoed();
      // The title names the currencies by Nqmoed: 2 both, 1 foreign, 0 national.
      Line(0, std::string("CALCULO DO IMPOSTO A PRAZO ") +
                  (nq == 2 ? "MOEDA NACIONAL E ESTRANGEIRA"
                           : nq == 1 ? "MOEDA ESTRANGEIRA" : "MOEDA NACIONAL"));
      Rule();
      Line(0, "          Valor       Valor    G.CAP      % do        Imposto        Imposto");
      Line(0, " Mes    Recebido US$  Dolar  Proporcional Imposto      Devido          Pago ");
      Rule();
      return;
    }
  }
}

// Closes the page with a rule, ejects it and restarts at row 0 with the title and the given
// heading, so a table continued on a new page keeps its column heads.
void Statement::Break(Heading heading) {
  Rule();
  out_.Eject();
  row_ = 0;
  Title();
  Head(heading);
}

// Breaks the page when the rows needed would pass kPageRows: row_ 55 and rows 8 give 63, past a
// 60-row page. Otherwise force prints the heading in place. After a break Break has already
// printed the heading, so it never prints twice.
void Statement::Check(Heading heading, bool force, int rows) {
  if (row_ + rows > kPageRows) {
    Break(heading);
  } else if (force) {
    Head(heading);
  }
}

namespace {

// Step 2: the asset.
void Asset(Statement& s) {
  // Heads the asset block by kind; currency and any other kind take the default heading.
  switch (s.g.tipo_bem) {
    case gains::kRealEstate:
      s.Line(0, "DADOS DO IMOVEL");
      s.Rule();
      s.Line(0, "Especificacao e endereco");
      break;
    case gains::kMovable:
      s.Line(0, "DADOS DO MOVEL");
      s.Rule();
      s.Line(0, "Especificacao");
      break;
    case gains::kParticipation:
      s.Line(0, "DADOS DA PARTICIPACAO");
      s.Rule();
      s.Line(0, "Nome da Sociedade");
      break;
    default: s.Line(0, " Moeda Estrangeira"); break;
  }
  // The first 76 characters of the description print when not blank. Only real estate goes on to
  // print the remainder and the address; other kinds return after the first line.
  const std::string description = Field(s, "ESPC_BEM");
  const std::string first = Cut(description, 76);
  if (!core::Trimmed(first).empty()) s.Line(3, first);
  if (s.g.tipo_bem != gains::kRealEstate) return;
  const std::string rest = description.size() > 76 ? description.substr(76) : "";
  if (!core::Trimmed(rest).empty()) s.Line(3, rest);
  // The address takes two rows: street type, street, number and complement, then district, masked
  // postal code, city and state.
  s.Say(1, Field(s, "RUAIMO"));
  s.Say(13, Field(s, "ENDEIMO"));
  s.Say(45, Field(s, "NUMIMO"));
  s.Say(53, Field(s, "COMPIMO"));
  s.Next();
  s.Say(1, Field(s, "BAIRIMO"));
  s.Say(25, core::Transform(std::string_view(core::Trimmed(Field(s, "CEPIMO"))), "@R 99999-999"));
  s.Say(37, Field(s, "MUNICIMO"));
  s.Say(60, Field(s, "UFIMO"));
  s.Next();
}

// Sale block of a gain abroad, laid out by Nqmoed: the acquisition, then the operation. Columns in
// reais for the sale and brokerage appear only when nq is 0.
void SaleAbroad(Statement& s) {
  const gains::Gain& g = s.g;
  const int nq = s.Nqmoed();
  // National cost converted at the acquisition dollar rate and truncated to cents: aqui_br 1000.00
  // at 5.1234 gives 5123.40.
  const Decimal cost_br = (g.aqui_br * g.dolaraqu).Truncate(2);
  s.Rule();
  s.Line(0, " DADOS DA AQUISICAO");
  s.Rule();
  s.Say(0, "Data Aquisicao        Origem dos Rendimentos");
  if (nq != 1) s.Say(50, "Valor do Dolar na Aquisicao");
  s.Next();
  s.Say(5, g.data_adq.ToDmy());
  s.Say(20, "Rendimento em ");
  s.Say(34, nq == 2 ? "ambas Moedas" : nq == 1 ? "moeda estrangeira" : "moeda Nacional");
  if (nq != 1) s.Amount(58, g.dolaraqu, "@EZ 999.9999");
  s.Next();
  // Both currencies: the national cost with its Cporbr percentage, the foreign cost with the
  // complement to 100, and their sum, e.g. 75.00% and 25.00%.
  if (nq == 2) {
    const Decimal cporbr = s.Cporbr();
    s.Line(0, "   Custo em US$    Moeda Nacional   Custo em US$  Moeda estrangeira Total em US$");
    s.Amount(1, g.aqui_br);
    s.Amount(21, cporbr, "@Ez 999.99");
    s.Say(27, "%");
    s.Amount(34, g.aqui_us);
    s.Amount(53, Decimal::FromInt(100) - cporbr, "@Ez 999.99");
    s.Say(59, "%");
    s.Amount(66, g.aqui_br + g.aqui_us);
    s.Next();
    s.Line(0, "   Custo em R$  Moeda Nacional");
    s.Amount(1, cost_br);
    s.Next();
  } else if (nq == 1) {
    s.Line(0, "   Custo em US$ ");
    s.Amount(1, g.aqui_us);
    s.Next();
  } else {
    s.Line(0, "   Custo em US$        Custo em R$");
    s.Amount(1, g.aqui_br);
    s.Amount(20, cost_br);
    s.Next();
  }
  s.Rule();
  s.Line(0, " DADOS DA OPERACAO");
  s.Rule();
  s.Say(0, "Natureza                      Dolar na venda  Alienacao em US$");
  if (nq == 0) s.Say(65, "Alienacao em R$");
  s.Next();
  s.Say(0, Cut(g.natuoper, 30));
  s.Amount(33, g.dolarven, "@Ez 9999.9999");
  s.Amount(48, g.valalius);
  if (nq == 0) s.Amount(66, (g.valalius * g.dolarven).Truncate(2));
  s.Next();
  s.Say(0, "Data de Alienacao                            Corretagem em US$");
  if (nq == 0) s.Say(64, "Corretagem em R$");
  s.Next();
  s.Say(5, g.data_ali.ToDmy());
  s.Amount(48, g.val_corr);
  if (nq == 0) s.Amount(66, (g.val_corr * g.dolarven).Truncate(2));
  s.Next();
  s.Line(0, "Pais com acordo Internacional               Imposto Pago em R$");
  const std::string code = core::Trimmed(g.codexte);
  // The country name is looked up only when the callback is set and the trimmed code is not blank;
  // otherwise the column stays blank. At most 40 characters print.
  s.Say(0, Cut(s.options.country_name && !code.empty() ? s.options.country_name(code) : "", 40));
  // The tax paid abroad is IMP_PAGEX; VAL_PARTE is the amount reinvested.
  s.Amount(48, g.imp_pagex);
  s.Next();
  s.Rule();
}

// Step 3: the sale.
void Sale(Statement& s) {
  const gains::Gain& g = s.g;
  if (g.tipo_bem == gains::kCurrency) return;  // its sales are in the computation
  // Gains abroad take their own layout and skip the domestic blocks below.
  if (g.IsAbroad()) {
    SaleAbroad(s);
    return;
  }
  if (g.tipo_bem == gains::kParticipation) {
    s.Say(0, " CNPJ                CIDADE                         UF");
    // When CAUSA is yes the date column is headed as the date of the final court decision; the
    // date printed beneath is data_ali in both cases.
    if (gains::Yes(gains::ValueFlag(s.record, "CAUSA"))) {
      s.Say(56, "Data transito em julgado");
    } else {
      s.Say(60, "Data da alienacao     ");
    }
    s.Next();
    s.Say(2, core::Transform(std::string_view(core::Trimmed(Field(s, "CGC_SOCIE"))),
                             "@R 99.999.999/9999-99"));
    s.Say(22, Field(s, "CID_SOCIE"));
    s.Say(53, Field(s, "EST_SOCIE"));
    s.Say(60, g.data_ali.ToDmy());
    s.Next();
    s.Line(0, " Especie de participacao      Valor de alienacao           Custo de aquisicao ");
    s.Say(1, g.natuoper);
    s.Amount(34, g.val_ali);
    s.Amount(63, g.cus_atual);
    s.Next();
    s.Rule();
    return;
  }
  // Real estate alone gets a separating rule before the operation block.
  if (g.tipo_bem == gains::kRealEstate) s.Rule();
  s.Line(0, "Natureza da Operacao             Aquisicao        Alienacao");
  s.Say(1, g.natuoper);
  s.Say(32, g.data_adq.ToDmy());
  s.Say(49, g.data_ali.ToDmy());
  s.Next();
  s.Line(1, " Valor da alienacao  Custo da Corretagem        Valor Liquido");
  s.Amount(6, g.val_ali);
  s.Amount(27, g.val_corr);
  s.Amount(48, g.val_ali - g.val_corr);
  s.Next();
  s.Rule();
}

// Question at column 1 and its answer at col, which is 74 unless given, then one row.
void Answer(Statement& s, const std::string& question, const std::string& answer,
            int col = 74) {
  s.Say(1, question);
  s.Say(col, answer);
  s.Next();
}

// Step 4: the questions (not for currency).
void Questions(Statement& s) {
  const gains::Gain& g = s.g;
  if (g.tipo_bem == gains::kCurrency) return;
  s.Line(0, "PERGUNTAS");
  Answer(s, "A alienacao foi a Prazo/Prestacao", YesNoText(g.ven_prazo));
  // The public-register question is asked only for movable assets in Brazil.
  if (g.tipo_bem == gains::kMovable && !g.IsAbroad()) {
    Answer(s, "Sujeiro a Registro Publico?", YesNoText(gains::ValueFlag(s.record, "SUJREG")));
  }
  // When IsEarlierSale holds, the questions end after the instalment answer and no exemption is
  // stated.
  if (g.IsEarlierSale()) return;
  const char kSmall[] =
      "O valor dos bens da mesma natureza no mes foi superior a R$35.000,00     Nao";
  // The exemptions stated are those the computation applied: its own tests,
  // never a limit of this report.
  const bool small = gains::IsSmallValue(g);
  // Kinds other than real estate print only the small-value line, and only when it applies.
  if (g.tipo_bem != gains::kRealEstate) {
    if (small) s.Line(1, kSmall);
    return;
  }
  Answer(s, "Houve edificacao, ampliacao, reforma ou adquirido em datas diferentes",
         YesNoText(g.parcompra));
  // Real estate states a single exemption, tested in order: small value, then single property,
  // then reinvestment. A perart31 of 100 or more prints Sim and a lower positive one prints
  // Parcial, each followed by the amount applied.
  if (small) {
    s.Line(1, kSmall);
  } else if (gains::IsSingleProperty(g)) {
    s.Line(1, "Voce possui outro imovel como proprietario individual ou em comunhao     Nao");
    s.Line(1, "Nos ultimos cinco anos, voce efetuou outra alienacao a qualquer titulo   Nao");
  } else if (g.perart31.Sign() > 0) {
    s.Say(1, "Foi adquirido outro imovel no prazo de 180 dias conforme lei 11.196");
    s.Say(72, g.perart31 >= Decimal::FromInt(100) ? "  Sim" : "Parcial");
    s.Next();
    s.Labelled("Valor da Aplicacao", g.val_parte, 66);
  } else {
    Answer(s, "Foi adquirido outro imovel no prazo de 180 dias conforme lei 11.196", "Nao");
  }
}

// Separates a CPF/CNPJ from a name in the buyer list: any digit makes the piece a number.
bool HasDigit(const std::string& s) {
  for (char c : s) {
    if (std::isdigit(static_cast<unsigned char>(c))) return true;
  }
  return false;
}

// Step 5: the buyers.
void Buyers(Statement& s) {
  // Only 'S' in MAISDE1 switches to the list form and the plural labels.
  const bool several = gains::ValueFlag(s.record, "MAISDE1") == 'S';
  const std::string p = several ? "s" : "";
  s.Rule();
  s.Line(0, std::string(" ADQUIRENTE") + (several ? "S" : ""));
  s.Line(1, "Cpf/Cnpj do" + p + " adquirente" + p + " Nome do adquirente" + p);
  if (!several) {
    s.Say(1, core::Trimmed(Field(s, "CPFADQ")));
    s.Say(25, core::Trimmed(Field(s, "NOME_ADQ")));
    s.Next();
  } else {
    // CPF/CNPJ and name alternate; a name ends its row.
    const std::string list = Field(s, "CPFNOME");
    bool open = false;
    size_t start = 0;
    // Using start <= size lets the text after the last comma be read; that last find returns npos
    // and start moves past the end. For example, "123,Ana,456,789,Bia" prints 123 with Ana, then
    // 456 alone, then 789 with Bia.
    while (start <= list.size()) {
      size_t comma = list.find(',', start);
      if (comma == std::string::npos) comma = list.size();
      const std::string piece = core::Trimmed(list.substr(start, comma - start));
      start = comma + 1;
      // Empty pieces, left by doubled or trailing commas, are skipped.
      if (piece.empty()) continue;
      if (HasDigit(piece)) {
        if (open) s.Next();  // two numbers in a row: the first keeps its own row
        s.Say(1, piece);
        open = true;
      } else {
        s.Say(25, piece);
        s.Next();
        open = false;
      }
    }
    // A number left without its name keeps its row too.
    if (open) s.Next();
  }
  s.Rule();
}

// The whole statement of `s`, from the top of a page.
//
// Besides the page checks of the layout, each section checks for the rows it
// needs before it starts, so that no row is printed past the end of a page.
void Print(Statement& s) {
  s.Title();
  Asset(s);
  // Gains abroad reserve 22 rows for their longer sale block, other gains 8.
  s.Check(kNoHeading, false, s.g.IsAbroad() ? 22 : 8);
  Sale(s);
  s.Check(kNoHeading, false, 8);
  Questions(s);
  s.Check(kNoHeading, false, 6);
  Buyers(s);
  // A sale of an earlier year prints only its instalments and consolidation, from the stored
  // figures; no computation runs.
  if (s.g.IsEarlierSale()) {
    VENDA_PRAZO(s);
    s.Check(kNoHeading, false, 8);
    CONSOLIDA(s);
    return;
  }
  // The figures are worked out only here, after the sections that print stored fields and before
  // Computation, which reads s.figures.
  s.figures = gains::StatementFiguresOf(s.g, s.costs, s.Exchange(), s.ResidentAbroad());
  Computation(s);
  // The sections after the computation print its figures in place of the
  // stored ones.
  s.g.reducao = s.figures.reducao;
  s.g.gan_triv = s.figures.gan_triv;
  s.g.val_imposv = s.figures.val_imposv;
  s.g.val_naotri = s.figures.val_naotri;
  s.g.val_tribu = s.figures.val_tribu;
  // A currency gain ends here, since its computation already prints its consolidation.
  if (s.g.tipo_bem == gains::kCurrency) return;
  s.Check(kNoHeading, false, 8);
  CashSale(s);
  s.Check(kNoHeading, false, 8);
  Bands(s);
  s.Check(kNoHeading, false, 12);
  // Instalments print only for an instalment sale. The consolidation prints only when the tax is
  // positive, and val_imposv now holds the computed figure.
  if (s.g.IsInstalment()) VENDA_PRAZO(s);
  if (s.g.val_imposv.Sign() > 0) CONSOLIDA(s);
}

// A missing or non-number variable counts as 0; a number is truncated to whole units.
int WholeVar(const DeclarationData& d, const char* name) {
  if (!d.vars.Has(name) || d.vars.Type(name) != core::ValueType::kNumber) return 0;
  return static_cast<int>(d.vars.Number(name).ToScaled(0, core::Rounding::kTruncate));
}

// Kind and number of a table-07 row, each truncated to a whole number.
int KindOf(const core::VariableMap& row) {
  return static_cast<int>(gains::ValueNumber(row, "TIPO_BEM").ToScaled(0, core::Rounding::kTruncate));
}
int NumberOf(const core::VariableMap& row) {
  return static_cast<int>(gains::ValueNumber(row, "BEM_NRO").ToScaled(0, core::Rounding::kTruncate));
}

}  // namespace
}  // namespace gain_statement

// Keeps the default divider of 79 dashes unless LIN_DIV1 is present as non-empty text.
GainStatementOptions GainStatementOptionsFor(const DeclarationData& d) {
  GainStatementOptions o;
  if (d.vars.Has("LIN_DIV1") && d.vars.Type("LIN_DIV1") == core::ValueType::kText &&
      !d.vars.Text("LIN_DIV1").empty()) {
    o.lin_div1 = d.vars.Text("LIN_DIV1");
  }
  return o;
}

Status IMPRGAN(PrintOutput& out, const DeclarationData& d, const core::VariableMap& row,
               const GainStatementOptions& options, int which) {
  gain_statement::Statement s(out, d, row, options);
  // The progress message shows only when which is 5 and a callback is set.
  if (which == 5 && options.status_line) {
    options.status_line("Imprimindo o Ganho de Capital nro " + gain_statement::Two(s.g.bem_nro));
  }
  // A page that has already been written to is ejected first, so the statement starts at the top;
  // the closing Eject ends its last page, and Flush gives the run's status.
  if (out.row() != 0 || out.col() != 0) out.Eject();
  gain_statement::Print(s);
  out.Eject();
  return out.Flush();
}

Status PrintDeclarationGains(PrintOutput& out, const DeclarationData& d,
                             const GainStatementOptions& options) {
  for (const core::VariableMap& row : d.Rows(7)) {
    const int kind = gain_statement::KindOf(row);
    // Only kinds from kRealEstate to kParticipation are printed and every other row is skipped. A
    // failing statement stops the loop and returns its status.
    if (kind < gains::kRealEstate || kind > gains::kParticipation) continue;
    DODU_RETURN_IF_ERROR(IMPRGAN(out, d, row, options, 5));
  }
  return Status::Ok();
}

// IMPGANHO cuts the three leading characters of these items (digit, space, dash) to name the kind
// in its prompts.
std::vector<std::string> GainKindItems() {
  return {core::Cp850("1 - Ganho de Imóveis"), core::Cp850("2 - Ganho de Móveis "),
          core::Cp850("3 - Ganho de P. Societária"), core::Cp850("4 - Ganho de Moedas "),
          core::Cp850("5 - Todos os Ganhos")};
}

Status IMPGANHO(PrintOutput& out, const DeclarationData& d, const GainStatementOptions& options,
                GainChoice& choice) {
  using gain_statement::KindOf;
  using gain_statement::NumberOf;
  const std::vector<std::string> items = GainKindItems();
  // Any answer outside 1..5, such as 0 for Escape, ends without printing.
  const int item = choice.Kind(items);
  if (item < 1 || item > 5) return Status::Ok();
  const bool every_kind = item == 5;
  // Item 4 maps to kCurrency, while items 1 to 3 are the kind itself; which is the item for 1..3
  // and 5 for currency or for every kind.
  const int kind = item == 4 ? gains::kCurrency : item;
  // Drops the "N - " prefix: "1 - Ganho de Imóveis" gives "Ganho de Imóveis".
  const std::string kind_text = items[item - 1].substr(3);
  const bool one_taxpayer = gain_statement::WholeVar(d, "QUECON") == 1;
  const int which = item <= 3 ? item : 5;
  while (true) {
    int number = 0;
    // The number is asked only for one taxpayer and a single kind; otherwise number stays 0 and
    // every gain of the choice prints.
    if (one_taxpayer && !every_kind) {
      std::optional<int> asked = choice.Number("Nro. do" + kind_text + " a ser impresso (0 todos)");
      if (!asked) return Status::Ok();
      number = *asked;
    }
    // Zero or a negative number prints each matching row in table order and ends. With every kind
    // chosen, the variable-income rows and kinds outside kRealEstate..kCurrency are left out.
    if (number <= 0) {
      for (const core::VariableMap& row : d.Rows(7)) {
        const int k = KindOf(row);
        if (k == gains::kVariableIncome || k < gains::kRealEstate || k > gains::kCurrency) continue;
        if (!every_kind && k != kind) continue;
        DODU_RETURN_IF_ERROR(IMPRGAN(out, d, row, options, which));
      }
      return Status::Ok();
    }
    const core::VariableMap* found = nullptr;
    // The first row with the chosen kind and number is printed; a later row with the same number
    // is never reached.
    for (const core::VariableMap& row : d.Rows(7)) {
      if (KindOf(row) == kind && NumberOf(row) == number) {
        found = &row;
        break;
      }
    }
    // For a number not found, yes loops back to the number prompt; no or Escape ends.
    if (found == nullptr) {
      if (!choice.YesNo({kind_text + core::Cp850(" com esse número não existe!"),
                         core::Cp850("Imprima outro número de ganho?}")})) {
        return Status::Ok();
      }
      continue;
    }
    DODU_RETURN_IF_ERROR(IMPRGAN(out, d, *found, options, which));
    // After a statement printed by number, yes goes back to ask for another number.
    if (!choice.YesNo({"Imprime outro ganho?"})) return Status::Ok();
  }
}

}  // namespace dodu::print
