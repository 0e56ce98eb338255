// Page 12: the income statement of an employee, from the payroll statements.
#include "core/codepage.h"
#include "print/folha_writer.h"
#include "print/office_reports.h"

namespace dodu::print {
namespace {

using folha::Document;
using folha::Fit;
using folha::kValueCol;
using folha::Money;
using folha::NumOf;
using folha::TextOf;
using folha::Trim;

// Labels are held in UTF-8 and converted with Cp850 only when printed.
struct Item {
  const char* label;  // UTF-8
  const char* field;
};

constexpr Item kTaxable[] = {
    {"01. Total dos Rendimentos (inclusive Férias)", "RENDIMENT"},
    {"02. Contribuicao Previdenciaria Oficial", "PREVOFICA"},
    {"03. Contribuicao Previdenciaria privada ou FAPI", "PREVPRIVA"},
    {"04. Pensao Alimenticia -Informar nome beneficiario em (6)", "PENSAOPAG"},
    {"05. Imposto Retido na Fonte", "IRRETIDO"},
};
constexpr Item kExempt[] = {
    {"01. Parcela Isenta dos Prov. Aposentadoria,Pensao", "ISENTOAPO"},
    {"02. Diarias e Ajudas de Custo", "DIARIAS"},
    {"03. Pensao, proventos de Aposentadoria ou Reforma", "PENSAOREC"},
    {"04. Lucro e dividendo pago por pessoa juridica", "LUCRODIV"},
    {"05. Valores pagos ao Titular ou socio de micro OU EPP", "SOCIO"},
    {"06. Idenizacoes por rescisao de contrato de trabalho", "IDENIZA"},
};

class Statement {
 public:
  Statement(PrintOutput& out, const OfficeReportOptions& o) : out_(out), o_(o) {}

  // Row writes on the next row and advances; At writes on the current row. The pairs below rely on
  // this to put a value beside its label.
  void Row(int col, const std::string& text) { out_.Say(out_.row() + 1, col, text); }
  void At(int col, const std::string& text) { out_.Say(out_.row(), col, text); }
  void Div() { Row(0, o_.lin_div1); }
  // Every amount lands at the shared kValueCol, so the columns of all sections line up.
  void Value(const std::string& label, const core::Decimal& v) {
    Row(0, label);
    At(kValueCol, Money(v));
  }
  // n must not exceed the length of items; the callers pass std::size of the same array.
  void Items(const core::VariableMap& s, const Item* items, size_t n) {
    for (size_t i = 0; i < n; ++i) Value(core::Cp850(items[i].label), NumOf(s, items[i].field));
  }

 private:
  PrintOutput& out_;
  const OfficeReportOptions& o_;
};

}  // namespace

void IncomeStatements(PrintOutput& out, const DeclarationData& d,
                      const std::vector<core::VariableMap>& statements,
                      const std::string& responsible, const OfficeReportOptions& o) {
  // Each statement gets its own sheet. A sheet already written on is ejected first, and each
  // statement ejects its own sheet when done.
  for (const core::VariableMap& s : statements) {
    if (out.row() > 0 || out.col() > 0) out.Eject();
    Statement w(out, o);
    // The three title rows use absolute rows 0..2. The Div that follows writes at row()+1, so it
    // lands right below them only if Say leaves the running row on the last row written.
    out.Pitch(false);
    out.Say(0, 0, "MINISTERIO DA FAZENDA                    COMPROVANTE DE RENDIMENTOS PAGOS E DE");
    out.Say(1, 41, "RETENCAO DE IMPOSTO DE RENDA NA FONTE");
    out.Say(2, 0, "SECRETARIA DA RECEITA FEDERAL                        ANO CALENDARIO 2019");
    w.Div();
    w.Row(0, "1. FONTE PAGADORA PESSOA JURIDICA OU PESSOA FISICA");
    w.Row(0, Fit(Trim(TextOf(s, "NOMEFONTE")), 40));
    w.At(44, "CNPJ/CPF: " + Document(TextOf(s, "CNPJFONTE")));
    w.Div();
    w.Row(0, "2. PESSOA FISICA BENEFICIARIA DOS RENDIMENTOS");
    // The beneficiary comes from the declaration's own CPF and name, not from the statement, so
    // every statement shows the same person.
    w.Row(0, "CPF: " + Document(TextOf(d.vars, "CPF")));
    w.At(22, "Nome: " + Fit(Trim(TextOf(d.vars, "NOMECONTR")), 50));
    w.Row(0, "NATUREZA DO RENDIMENTO");
    w.At(24, "Rendimento do trabalho assalariado");
    w.Div();
    w.Row(0, "3. RENDIMENTO TRIBUTAVEIS, DEDUCOES E IMPOSTO RETIDO NA FONTE         EM REAIS");
    w.Items(s, kTaxable, std::size(kTaxable));
    w.Div();
    w.Row(0, "4. RENDIMENTO ISENTOS E NAO TRIBUTAVEIS                               EM REAIS");
    w.Items(s, kExempt, std::size(kExempt));
    // Item 07's label carries the statement's free text OUTROS, cut to 45 columns so the label
    // ends before the amount.
    w.Value("07. Outros " + Fit(Trim(TextOf(s, "OUTROS")), 45), NumOf(s, "VALOUTRO"));
    w.Div();
    w.Row(0, "5. RENDIMENTO SUJEITOS A TRIBUTACAO EXCLUSIVA                         EM REAIS");
    w.Value("01. Decimo terceiro salario", NumOf(s, "DECIMO3RO"));
    w.Value("02. Outros " + Fit(Trim(TextOf(s, "OUTROSEXC")), 45), NumOf(s, "VALOUTRE"));
    w.Div();
    w.Row(0, "6. INFORMACOES COMPLEMENTARES");
    w.Row(0, "01. " + Trim(TextOf(s, "COMPLENTA")));
    out.MoveTo(out.row() + 4, 0);
    w.Div();
    w.Row(0, "7. RESPONSAVEL PELAS INFORMACOES");
    w.Row(0, "Nome");
    w.At(45, "Data");
    w.At(57, "Assinatura");
    w.Row(0, Fit(Trim(responsible), 40));
    // The date is the report's o.today, not a date stored in the statement.
    w.At(45, o.today.ToDmy());
    w.At(57, "Dispensa assinatura de");
    w.Row(57, "acordo c/IN/SRF 120/00");
    w.Div();
    out.Eject();
  }
}

}  // namespace dodu::print
