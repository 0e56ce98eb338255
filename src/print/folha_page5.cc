// Page 5 of the declaration printout: the cash-flow analysis, receipts and
// expenses with their shares, the reserve or deficit and the verdict.
#include "core/picture.h"
#include "print/folha_writer.h"
#include "print/internal/folha_cash.h"
#include "print/internal/folha_page5_verdict.h"
#include "tax/balance_detail.h"

namespace dodu::print::folha {
namespace {

// The amount goes at column 44 and the shares at 59 and 67, all formatted with the same share
// picture.
constexpr int kAmountCol = 44;
constexpr int kShareCol = 59;
constexpr int kSecondShareCol = 67;
constexpr char kShare[] = "@EZ 9999.99";

// Writes the rows of the cash-flow table. It keeps references to the writer and the figures, so
// both must outlive it; in Page5 both are locals of the same call.
class CashPage {
 public:
  CashPage(Writer& w, const CashFigures& c) : w_(w), c_(c) {}

  // A receipt row: its amount and its share of the receipts total, as computed by tax::ShareOf.
  void Receipt(std::string_view label, const Decimal& v) {
    w_.PulaPag(1);
    w_.Next(0, label);
    w_.At(kAmountCol, Money(v));
    w_.At(kShareCol, core::Transform(tax::ShareOf(v, c_.balance.receipts), kShare));
  }
  // An expense row carries two shares: one of the expenses total, and one of the receipts total in
  // the last column.
  void Expense(std::string_view label, const Decimal& v) {
    w_.PulaPag(1);
    w_.Next(0, label);
    w_.At(kAmountCol, Money(v));
    w_.At(kShareCol, core::Transform(tax::ShareOf(v, c_.balance.expenses), kShare));
    w_.At(kSecondShareCol, core::Transform(tax::ShareOf(v, c_.balance.receipts), kShare));
  }
  // Rows whose value is zero or negative are left out entirely instead of printing blank amounts.
  void ExpenseIfPositive(std::string_view label, const Decimal& v) {
    if (v > Decimal()) Expense(label, v);
  }

 private:
  Writer& w_;
  const CashFigures& c_;
};

// The Has check separates a missing field from a stored zero: a field that is present with value 0
// yields 0, not 10, and a present field of another type also reads as zero.
Decimal AlertPercent(const Writer& w) {
  // A declaration without the field keeps the system's default of 10 %.
  return w.data().vars.Has("INDALERTA") ? w.Num("INDALERTA") : Decimal::FromInt(10);
}

}  // namespace

// Builds the cash figures once and prints receipts, then expenses, then the total, the reserve or
// deficit and the verdict lines.
void Page5(Writer& w) {
  const CashFigures c = CashFiguresOf(w.data());
  const tax::BalanceInputs& in = c.in;
  CashPage p(w, c);
  w.FreshPage();
  w.Header(kNoSection);
  w.Next(0, "CALCULO DA MALHA FINA IR PESSOA FISICA 2020/2019");
  w.Next(0, w.Div1());
  w.Next(0, "      RECEITAS                              SITUACAO ATUAL % total      ");
  w.Next(0, w.Div1());
  p.Receipt("Rendimentos tributaveis ...................", w.Num("I13_08"));
  p.Receipt("Rendimentos Isentos e nao tributados ......", w.Num("I13_44"));
  // Exclusive-taxation income is I13_45 plus I13_46 less I4_03, e.g. 500 + 100 − 50 = 550.
  p.Receipt("Rendimentos Tributacao exclusiva...........",
            w.Num("I13_45") + w.Num("I13_46") - w.Num("I4_03"));
  p.Receipt("Ganhos na Renda Variavel...................", w.Num("LUCRRVA"));
  p.Receipt("Diminuicao Patrimonial ....................", c.patrimony.decrease);
  p.Receipt("Rendimento do conjuge .....................", w.Num("I9_2"));
  // Other spouse income is I9_3 less I9_2, e.g. 1200 − 800 = 400.
  p.Receipt("Outras Rendas ou Despesas do conjuge ......", w.Num("I9_3") - w.Num("I9_2"));
  p.Receipt("Emprestimos................................", c.patrimony.borrowing);
  p.Receipt("Emprestimos na atividade Rural.............", w.Num("EMPRUR"));
  p.Receipt("Entradas no Ganho de Capital ..............", w.Num("ENTRADGP"));
  // Negated, so the offset reduces the receipts column.
  p.Receipt("Abatimento de Isentos/Tributados G.Capital.", -w.Num("ISENTNAO"));
  p.Receipt("Exigibilidade suspensa.....................", w.Num("EXGSUSP"));
  p.Receipt("Outras receitas ...........................", w.Num("OUTREC"));
  // The amount to be received next year counts among the receipts unless SOMAG
  // says no; then it is shown below their total.
  if (in.deferred_counted) {
    p.Receipt("Valor a receber no proximo exercicio ......", w.Num("VALFUTUR"));
  }
  // Two free rows keep the divider and the total row together.
  w.PulaPag(2);
  w.Next(0, w.Div1());
  w.Next(0, "      TOTAL DAS RECEITAS ..................");
  w.At(kAmountCol, Money(c.balance.receipts));
  // The total's share is fixed at 100 rather than computed.
  w.At(kShareCol, core::Transform(Decimal::FromInt(100), kShare));
  if (!in.deferred_counted) {
    // When not counted, the deferred amount comes after the total, with its share still taken of a
    // receipts total that excludes it.
    p.Receipt("Valor a receber no proximo exercicio ......", w.Num("VALFUTUR"));
  }

  // Twelve free rows let the blank row, the heading and its divider start a sheet with room left
  // for the first expense rows.
  w.PulaPag(12);
  w.Blank();
  w.Next(0, "     DESPESAS                              SITUACAO ATUAL  % Desp.  %Rec.");
  w.Next(0, w.Div1());
  // The simplified model shows only the standard discount; the complete model lists each declared
  // payment under a subheading that keeps two rows together.
  if (w.Simplified()) {
    p.Expense("Total do abatimento .......................", w.Num("DESPADRAO"));
  } else {
    w.PulaPag(2);
    w.Next(0, "Pagamentos Declarados ");
    p.Expense("    Contribuicoes previdenciarias..........",
              w.Num("I13_09") + w.Num("I13_10") + c.payments.private_pension_total);
    p.Expense("    Abatimento com Dependentes.............", w.Num("I13_12"));
    p.Expense("    Despesas com instrucao.................", c.payments.education_total);
    p.Expense("    Despesas medicas e/ou hospitalares.....", w.Num("I13_14"));
    p.Expense("    Pensao alimenticia.....................",
              w.Num("I13_15") + w.Num("I13_16") + w.Num("I13_17"));
    p.Expense("    Livro Caixa............................", w.Num("I13_18"));
    p.Expense("    Doacoes e incentivos a cultura.........", c.payments.incentives);
    p.Expense("    Salario Anual do Empr.Domestico+INSS...", w.Num("I13_24"));
    p.Expense("    Doacoes em dinheiro ou bens............", c.donations);
    p.Expense("    Doacoes a Partidos/Candidatos Politicos", c.parties);
    p.Expense("    Advogados, Engenheiros etc.............", c.lawyers);
    p.Expense("    Alugueis e Arrendamentos rurais........", c.rents);
    p.Expense("    Outros ................................", c.others);
    p.Expense("    Valor usado para ajustes no caixa......", c.adjustments);
    p.Expense("    IR Pagos no exterior ..................", w.Num("I13_32"));
  }
  w.PulaPag(2);
  w.Next(0, "Impostos pagos");
  p.ExpenseIfPositive("    Ref.anos anteriores pago em 2019.......", w.Num("IMPOANTER"));
  p.ExpenseIfPositive("    IR Lei 11033/ Ir RRA ..................",
                      w.Num("I13_33") + w.Num("I13_34") + w.Num("I13_48"));
  p.Expense("    Retido na fonte titular e dependentes..", w.Num("I13_27") + w.Num("I13_28"));
  p.Expense("    Carne leao do Titular e Dependentes....", w.Num("I13_29") + w.Num("I13_30"));
  p.Expense("    Ir Complementar / IR retido RRA .......", w.Num("I13_31") + w.Num("I13_34"));
  p.ExpenseIfPositive("    IR Sobre Ganho de Capital...............", w.Num("I13_46"));
  p.ExpenseIfPositive("    IR Sobre a Renda Variavel...............", w.Num("I13_47"));
  // Rows written with Expense are printed even at zero, where Money leaves the amount blank.
  p.Expense("Custo Anterior dos Bens Baixados ..........", w.Num("CUSTOANT"));
  p.Expense("Custo no Ano dos Bens Vendidos.............", w.Num("CUSTOANO"));
  p.Expense("Aumento do patrimonio......................", c.patrimony.increase);
  p.ExpenseIfPositive("Amortizacao de dividas na Atividade Rural..", w.Num("AMORUR"));
  p.ExpenseIfPositive("Prejuizo na renda Variavel ................", w.Num("PREJRVA"));
  p.ExpenseIfPositive("Prejuizo na venda bens de pequeno valor....", w.Num("PREJVEN1"));
  p.ExpenseIfPositive("Prejuizo na atividade Rural................", w.Num("PREJRUR"));
  p.Expense("Gastos para manutencao do patrimonio ......", w.Num("DESPNAO"));
  p.Expense("Gastos pessoais ...........................", w.Num("OUTRDES"));
  // The verdict is computed before the totals are written, because the number of its lines decides
  // how many rows must stay together.
  VerdictInputs v;
  v.saldo = c.balance.saldo;
  v.percent = c.balance.indgas;
  v.alert = AlertPercent(w);
  v.receipts = c.balance.receipts;
  v.medical = w.Num("I13_14");
  v.upkeep = w.Num("DESPNAO");
  v.personal = w.Num("OUTRDES");
  v.upkeep_assets = c.upkeep_assets;
  const std::vector<std::string> verdict = Verdict(v);
  // The total of the expenses, the result and the advice on it stay on one
  // sheet: a break before them carries them all, so that no sheet holds the
  // result and its advice alone under the header.
  const int result_rows = 2 + static_cast<int>(verdict.size());
  // With two verdict lines, result_rows is 4, so six rows are asked for: the total's divider and
  // row plus the result block.
  w.PulaPag(2 + result_rows);
  w.Next(0, w.Div1());
  w.Next(0, "     TOTAL DOS GASTOS .....................");
  w.At(kAmountCol, Money(c.balance.expenses));
  w.At(kShareCol, core::Transform(Decimal::FromInt(100), kShare));
  w.At(kSecondShareCol,
       core::Transform(tax::ShareOf(c.balance.expenses, c.balance.receipts), kShare));

  w.PulaPag(result_rows);
  w.Next(0, w.Div1());
  // Only a strictly positive balance is a reserve; zero is labelled DEFICIT.
  const bool reserve = c.balance.saldo > Decimal();
  w.Next(0, reserve ? "RESERVA ........." : "DEFICIT .........");
  w.At(kAmountCol, Money(c.balance.saldo));
  // The balance's share column shows indgas, the percentage the verdict compares with the alert.
  w.At(kShareCol, core::Transform(c.balance.indgas, kShare));
  for (const std::string& line : verdict) w.Next(0, line);
  w.EndPage();
}

}  // namespace dodu::print::folha
