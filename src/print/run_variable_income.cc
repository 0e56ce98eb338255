/*
 * Prints the variable-income statements of a declaration from the variable-income rows (TIPO_BEM
 * 4) of table 7: a month-by-month stock-market statement and a quarter-by-quarter real-estate fund
 * statement, for the holder and for each dependent. GRV_IMP picks the people and statement kinds
 * that have rows. IMP_APURA starts a fresh page and calls MOSNOME once per period. MOSNOME builds
 * a StatementWriter that tracks the next row on the shared PrintOutput. The writer starts a new
 * page before a month with values, prints the header and title only on an empty page, and breaks
 * the page once a block passes row 50.
 */
#include "print/internal/run_variable_income.h"

#include <array>

#include "core/picture.h"
#include "core/text_helpers.h"

namespace dodu::print {
namespace {

using core::Decimal;

constexpr char kAmount[] = "@Ez 999,999,999.99";
// Once a block ends below this row, EndBlock starts a new page; a block may itself run past it.
constexpr int kLastRowOfPage = 50;

const char* const kStockLabels[] = {
    "Mercado a Vista - Acoes              ", "Mercado a Vista - Ouro               ",
    "M.Vista Ouro,Ativo Fin. fora de bolsa", "Mercado de Opcoes - Acoes            ",
    "Mercado de Opcoes - Ouro             ", "Mercado de Opcoes, fora de bolsa     ",
    "Mercado de Opcoes - Outros           ", "Mercado Futuro - Dolar do EUA        ",
    "Mercado Futuro - Indices             ", "Mercado Futuro - Juros               ",
    "Mercado Futuro - Outros              ", "Mercado a Termo - Acoes/Ouro         ",
    "Mercado a Termo - Outros             ", "Resultado Liquido no Mes             ",
    "Resultado negativo ate o mes anterior", "Base de calculo do imposto           ",
    "Prejuizo a compensar                 "};
const char* const kConsolidationLabels[] = {
    "Total do Imposto devido              ", "IR fonte de day trade do mes         ",
    "IR fonte de day trade mes anterior   ", "IR fonte de day trade a compensar    ",
    "IR Lei 11.033/2004 no mes            ", "IR Lei 11.033/2004 outros meses      ",
    "IR Lei 11.033/2004 a compensar       ", "Imposto a pagar                      ",
    "Imposto pago                         "};
const char* const kFundLabels[] = {
    "Valor do Investimento       ", "Resultado negativo ate o mes", "BASE DE CALCULO             ",
    "Prejuizo a compensar        ", "Imposto Devido         (20%)", "Saldo Imp. Retido Anterior  ",
    "Imposto retido no Mes       ", "Imposto a Compensar         ", "Imposto a Pagar             ",
    "Imposto Pago                "};

// A field of a row as text (trimmed) or number; a field the row lacks reads
// as blank or zero, like a field left empty.
std::string TextOf(const core::VariableMap& row, const char* name) {
  // A field of the wrong type reads the same as a missing one.
  if (!row.Has(name) || row.Type(name) != core::ValueType::kText) return "";
  return core::Trimmed(row.Text(name));
}
Decimal NumberOf(const core::VariableMap& row, const std::string& name) {
  if (!row.Has(name) || row.Type(name) != core::ValueType::kNumber) return Decimal();
  return row.Number(name);
}
int WholeOf(const core::VariableMap& row, const char* name) {
  // Drops the fraction, so a stored 27.9 reads as 27.
  return static_cast<int>(NumberOf(row, name).ToScaled(0, core::Rounding::kTruncate));
}

// Two digits for field names: month 3 gives "03", so the field read is REC_MES03.
std::string Mm(int m) { return (m < 10 ? "0" : "") + std::to_string(m); }

std::string MonthCapitals(int month) {
  // An unknown month gives an empty name; only ASCII lowercase letters are raised, and other bytes
  // stay as they are.
  std::string name = core::Trimmed(core::TrazMes(month).value_or(""));
  for (char& c : name) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return name;
}

bool InColumn(const std::string& day_trade, StatementKind kind) {
  // Fund statements take DAY_TRADE "3"; stock statements take "1" (the common-operations column)
  // and "2" (the day-trade column).
  return kind == StatementKind::kFunds ? day_trade == "3" : (day_trade == "1" || day_trade == "2");
}

// The statement's rows of `person`: variable income (TIPO_BEM 4) of its columns.
template <typename Fn>
void ForEachRow(const DeclarationData& d, StatementKind kind, const std::string& person, Fn fn) {
  for (const core::VariableMap& row : d.Rows(7)) {
    if (WholeOf(row, "TIPO_BEM") != 4) continue;
    // `person` must already be trimmed, like the CPF_DEPE that TextOf returns; the holder's rows
    // have a blank CPF_DEPE and match "".
    if (TextOf(row, "CPF_DEPE") != person) continue;
    const std::string column = TextOf(row, "DAY_TRADE");
    if (!InColumn(column, kind)) continue;
    fn(row, WholeOf(row, "RVAR_NRO"), column);
  }
}

std::string AmountText(const Decimal& v) { return core::Transform(v, kAmount); }

// Writes the statement page by page: `row_` is the row the next line goes to.
class StatementWriter {
 public:
  // Starts on the current row at page top, otherwise one row below it so the last line written is
  // not overwritten.
  StatementWriter(PrintOutput& out, const DeclarationData& d, const VariableIncomeOptions& o)
      : out_(out), d_(d), o_(o), row_(out.row() + (AtPageTop() ? 0 : 1)) {}

  bool AtPageTop() const { return out_.row() == 0 && out_.col() == 0; }

  void NewPage() {
    // An empty page is not ejected, so repeated calls never leave blank sheets.
    if (!AtPageTop()) out_.Eject();
    row_ = 0;
  }
  // The header and the title when the page is still empty.
  bool Top(const char* title) {
    // Returns false on a page already in use, so a block that continues a page gets neither header
    // nor title.
    if (!AtPageTop()) return false;
    row_ = 0;
    if (o_.header) {
      o_.header(out_, d_);
      // If the header wrote anything, the title goes one row below it; otherwise the title starts
      // at row 0.
      if (!AtPageTop()) row_ = out_.row() + 1;
    }
    Line(0, title);
    return true;
  }
  void Line(int col, const std::string& text) { out_.Say(row_++, col, text); }
  void At(int col, const std::string& text) { out_.Say(row_, col, text); }
  void Next() { ++row_; }
  void Rule() { Line(0, o_.lin_div1); }
  void EndBlock() {
    // Checked only between blocks: a block is written whole, and the next one then starts a new
    // page.
    if (row_ > kLastRowOfPage) NewPage();
  }

 private:
  PrintOutput& out_;
  const DeclarationData& d_;
  const VariableIncomeOptions& o_;
  int row_;
};

constexpr char kStockTitle[] = "APURACAO DE GANHOS OU PERDAS E DO IMPOSTO NA RENDA VARIAVEL";
constexpr char kFundTitle[] =
    "APURACAO DE GANHOS OU PERDAS E DO IMPOSTO NO FUNDO DE INVESTIMENTO IMOBILIARIO";

void StockMonth(StatementWriter& w, const DeclarationData& d, int month,
                const std::string& person) {
  // Lines 1..28 x columns "1" and "2"; the last row of a line and column wins.
  std::array<std::array<Decimal, 3>, 29> v{};
  bool any = false;
  ForEachRow(d, StatementKind::kStockMarket, person,
             [&](const core::VariableMap& row, int line, const std::string& column) {
               if (line < 1 || line > 28) return;
               const Decimal value = NumberOf(row, "REC_MES" + Mm(month));
               // InColumn already filtered the column, so anything other than "1" is "2" here.
               v[line][column == "1" ? 1 : 2] = value;
               if (!value.IsZero()) any = true;
             });
  // A month whose amounts are all zero or missing does not start a page; it adds its "Sem
  // informacoes" lines below the previous block.
  if (any) w.NewPage();
  w.Top(kStockTitle);
  w.Line(0, "GANHOS LIQUIDOS OU PERDAS EM " + MonthCapitals(month) + PersonText(person));
  if (!any) {
    w.Line(0, "Sem informacoes");
    w.Rule();
    return;
  }
  w.Rule();
  w.Line(0, "TIPO DE MERCADO/ATIVO                     OPERACOES COMUNS   OPERACOES DAY-TRADE");
  for (int line = 1; line <= 17; ++line) {
    w.At(0, kStockLabels[line - 1]);
    w.At(43, AmountText(v[line][1]));
    w.At(65, AmountText(v[line][2]));
    w.Next();
  }
  w.At(0, "Aliquota do imposto                  ");
  w.At(53, "15%");
  w.At(75, "20%");
  w.Next();
  w.At(0, "Imposto devido                       ");
  w.At(43, AmountText(v[18][1]));
  w.At(65, AmountText(v[19][2]));
  w.Next();
  w.Next();
  w.Rule();
  w.Line(20, "CONSOLIDACAO DO MES");
  // Consolidation lines print only the common-operations column.
  for (int line = 20; line <= 28; ++line) {
    w.At(10, kConsolidationLabels[line - 20]);
    w.At(50, AmountText(v[line][1]));
    w.Next();
  }
  w.Rule();
}

void FundQuarter(StatementWriter& w, const DeclarationData& d, int quarter,
                 const std::string& person) {
  std::array<std::array<Decimal, 4>, 11> v{};
  ForEachRow(d, StatementKind::kFunds, person,
             [&](const core::VariableMap& row, int line, const std::string&) {
               if (line < 1 || line > 10) return;
               for (int m = 1; m <= 3; ++m) {
                 // Quarter 2 reads REC_MES04..REC_MES06, since month = 3 * (2 - 1) + m.
                 v[line][m] = NumberOf(row, "REC_MES" + Mm(3 * (quarter - 1) + m));
               }
             });
  // A quarter never forces a new page, so quarters follow one another until EndBlock finds row 50
  // passed.
  if (w.Top(kFundTitle)) {
    w.Line(0, PersonText(person));
    w.Rule();
  }
  static constexpr int kMonthCols[] = {39, 53, 70};
  static constexpr int kValueCols[] = {34, 50, 65};
  w.At(7, "MES");
  for (int m = 1; m <= 3; ++m) w.At(kMonthCols[m - 1], MonthCapitals(3 * (quarter - 1) + m));
  w.Next();
  for (int line = 1; line <= 10; ++line) {
    w.At(0, kFundLabels[line - 1]);
    for (int m = 1; m <= 3; ++m) w.At(kValueCols[m - 1], AmountText(v[line][m]));
    w.Next();
  }
  w.Rule();
}

}  // namespace

std::string PersonText(const std::string& person) {
  // A blank CPF stands for the holder; a dependent's CPF is formatted as 999.999.999-99.
  if (core::Trimmed(person).empty()) return " do Titular";
  return " do Dependente CPF " + core::Transform(person, "@R 999.999.999-99");
}

bool HasStatement(const DeclarationData& d, StatementKind kind, const std::string& person) {
  bool any = false;
  // Any matching row counts, even one whose amounts are all zero, so the statement prints even
  // when nothing is filled in.
  ForEachRow(d, kind, core::Trimmed(person),
             [&](const core::VariableMap&, int, const std::string&) { any = true; });
  return any;
}

void MOSNOME(PrintOutput& out, const DeclarationData& d, const VariableIncomeOptions& options,
             int period, StatementKind kind, const std::string& person) {
  StatementWriter w(out, d, options);
  if (kind == StatementKind::kStockMarket) {
    StockMonth(w, d, period, core::Trimmed(person));
  } else {
    FundQuarter(w, d, period, core::Trimmed(person));
  }
  // Lets the next period start on a new page when this one ended past row 50.
  w.EndBlock();
}

void IMP_APURA(PrintOutput& out, const DeclarationData& d, const VariableIncomeOptions& options,
               StatementKind kind, const std::string& person) {
  // Each statement kind begins on a fresh page unless the output is already at its top.
  if (!(out.row() == 0 && out.col() == 0)) out.Eject();
  const int periods = kind == StatementKind::kStockMarket ? 12 : 4;
  for (int p = 1; p <= periods; ++p) MOSNOME(out, d, options, p, kind, person);
}

int GRV_IMP(PrintOutput& out, const DeclarationData& d, const VariableIncomeOptions& options) {
  // The holder comes first, as the blank CPF.
  std::vector<std::string> people = {""};
  for (const core::VariableMap& person : d.Rows(3)) {
    const std::string cpf = TextOf(person, "CPFDEPEN");
    // Dependents with CODIDEPEN 98 or above, or without a CPF, get no statements.
    if (WholeOf(person, "CODIDEPEN") < 98 && !cpf.empty()) people.push_back(cpf);
  }
  int printed = 0;
  for (const std::string& person : people) {
    // For each person, the stock statement precedes the fund statement.
    for (StatementKind kind : {StatementKind::kStockMarket, StatementKind::kFunds}) {
      if (!HasStatement(d, kind, person)) continue;
      IMP_APURA(out, d, options, kind, person);
      ++printed;
    }
  }
  // The number of statements printed; 0 when no one has variable-income rows.
  return printed;
}

}  // namespace dodu::print
