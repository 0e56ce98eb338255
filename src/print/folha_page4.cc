// Page 4 of the declaration printout: the summary of the calculation under the
// model of the declaration, the bank data, and the net-worth evolution or the
// cash balance.
#include "core/picture.h"
#include "print/folha_writer.h"
#include "print/internal/folha_cash.h"

namespace dodu::print::folha {
namespace {

// Column layout of the two-column rows: a left label cut or padded to 24 fills columns 0–23, and
// its 14-column value at 25 ends at 38. The right label at 40 ends at 63, and the right value
// starts at kValueCol (64), so the four pieces never overlap.
constexpr int kLeftValue = 25;
constexpr int kRightLabel = 40;
constexpr size_t kLabelWidth = 24;

// One cell of a two-column row. An empty label leaves the whole cell blank, and a default Side{}
// is such an empty cell.
struct Side {
  std::string label;
  Decimal value;
  bool shown = true;
};

// One row of the two columns; a side without a label stays empty.
void TwoColumns(Writer& w, const Side& left, const Side& right) {
  // Each row asks for one free row first, so a row that would pass LastRow starts a new sheet,
  // under the page header, before anything is written.
  w.PulaPag(1);
  // Next moves to the row below and always writes the padded left label, even an empty one; the
  // following At calls then write on that same row.
  w.Next(0, Fit(left.label, kLabelWidth));
  // Values are printed only beside a label, so an empty Side prints neither its value nor any
  // blanks from Money.
  if (!left.label.empty()) w.At(kLeftValue, Money(left.value));
  if (!right.label.empty()) {
    w.At(kRightLabel, Fit(right.label, kLabelWidth));
    w.At(kValueCol, Money(right.value));
  }
}

// Only a strictly positive I13_36 counts as tax to pay; zero or a negative value is treated as the
// refund case.
bool ToPay(const Writer& w) { return w.Num("I13_36") > Decimal(); }

// Picks the result cell for the last row: with I13_36 = 150 it is the pay label with 150, and with
// I13_36 = 0 it is the refund label with I13_38.
Side Result(const Writer& w, const char* pay, const char* refund) {
  if (ToPay(w)) return {pay, w.Num("I13_36")};
  return {refund, w.Num("I13_38")};
}

// The instalment line appears only in the pay case, on its own row under the result, with the
// instalment value I13_37 in the value column.
void Quotas(Writer& w) {
  if (!ToPay(w)) return;
  w.PulaPag(1);
  w.Next(kRightLabel, "Em " + core::Transform(w.Num("QTD_QUOTA"), "@Z 9") + " Quotas de ");
  w.At(kValueCol, Money(w.Num("I13_37")));
}

// Simplified model: incomes on the left against taxes paid on the right. After the divider come
// the totals with empty right cells, then a row holding only the result on the right.
void Simplified(Writer& w) {
  w.Next(0, "-REND. TRIBUTAVEIS/DESC. SIMPLIFICADO-  --------  IMPOSTO PAGOS --------------");
  TwoColumns(w, {"Rec.P.Juridica Titular  ", w.Num("I13_01")},
             {"Imposto Retido Titular  ", w.Num("I13_27")});
  TwoColumns(w, {"Rec.P.Jurid. Dependente ", w.Num("I13_02")},
             {"Imp.Retido Dependente   ", w.Num("I13_28")});
  // Income from individuals and from abroad share one row: the cell's value is the sum I13_03 +
  // I13_49, e.g. 300 + 200 = 500.
  TwoColumns(w, {"Rec.PF /Exterior Titular", w.Num("I13_03") + w.Num("I13_49")},
             {"Carne Leao titular      ", w.Num("I13_29")});
  TwoColumns(w, {"Rec.P.F /Ext. Dependente", w.Num("I13_04") + w.Num("I13_50")},
             {"Carne Leao dependente   ", w.Num("I13_30")});
  TwoColumns(w, {"Acumulados do Titular   ", w.Num("I13_05")},
             {"Imposto complementar    ", w.Num("I13_31")});
  TwoColumns(w, {"Acumulados do Dependente", w.Num("I13_06")},
             {"Imp. Lei 11.033/2004    ", w.Num("I13_33")});
  TwoColumns(w, {"Resul da Atividade Rural", w.Num("I13_07")},
             {"Imposto retido RRA      ", w.Num("I13_34")});
  w.Next(0, w.Div1());
  TwoColumns(w, {"    TOTAL RENDIMENTO....", w.Num("I13_08")}, {});
  TwoColumns(w, {"Desconto Simplificado   ", w.Num("DESPADRAO")}, {});
  TwoColumns(w, {"Base de calculo         ", w.Num("I13_20")}, {});
  TwoColumns(w, {"Imposto devido RRA      ", w.Num("I13_25")}, {});
  TwoColumns(w, {"  TOTAL IMPOSTO DEVIDO..", w.Num("I13_26")},
             {"  TOTAL IMPOSTO PAGO....", w.Num("I13_35")});
  TwoColumns(w, {}, Result(w, "SALDO IMPOSTO A PAGAR", "IMPOSTO A RESTITUIR.."));
  Quotas(w);
}

// Complete model in two blocks. Taxable income is set against tax due, then deductions against tax
// paid. The pay-or-refund result shares the Livro Caixa row, and the deductions total comes last
// with an empty right cell.
void Complete(Writer& w) {
  w.Next(0, "---- RENDIMENTOS TRIBUTAVEIS ---------- --------  IMPOSTOS DEVIDOS  ----------");
  TwoColumns(w, {"Rec.P.Juridica Titular  ", w.Num("I13_01")},
             {"Base de calculo         ", w.Num("I13_20")});
  TwoColumns(w, {"Rec.P.Jurid. Dependente ", w.Num("I13_02")},
             {"Imposto devido          ", w.Num("I13_21")});
  TwoColumns(w, {"Rec.PF /Exterior Titular", w.Num("I13_03") + w.Num("I13_49")},
             {"Deducoes de Incentivo   ", w.Num("I13_22")});
  TwoColumns(w, {"Rec.P.F /Ext. Dependente", w.Num("I13_04") + w.Num("I13_50")},
             {"Imposto devido I        ", w.Num("I13_23")});
  TwoColumns(w, {"Acumulados do Titular   ", w.Num("I13_05")},
             {"INSS Empregado Domestico", w.Num("I13_24")});
  // Tax due II is derived here rather than read from a field: I13_23 less I13_24, e.g. 1000 − 200
  // = 800.
  TwoColumns(w, {"Acumulados do Dependente", w.Num("I13_06")},
             {"Imposto devido II       ", w.Num("I13_23") - w.Num("I13_24")});
  TwoColumns(w, {"Resul da Atividade Rural", w.Num("I13_07")},
             {"Imposto devido RRA      ", w.Num("I13_25")});
  TwoColumns(w, {"    TOTAL RENDIMENTO....", w.Num("I13_08")},
             {"    TOTAL IMP.DEVIDO....", w.Num("I13_26")});
  w.Next(0, "------ DEDUCOES ----------------------- ---------- IMPOSTO PAGO --------------");
  TwoColumns(w, {"Previd. Oficial/Funpresp", w.Num("I13_09")},
             {"Imposto Retido Titular  ", w.Num("I13_27")});
  TwoColumns(w, {"Contri. Previd. RRA     ", w.Num("I13_10")},
             {"Imp.Retido Dependente   ", w.Num("I13_28")});
  TwoColumns(w, {"Contri.Prev.Privada/FAPI", w.Num("I13_11")},
             {"Carne Leao titular      ", w.Num("I13_29")});
  TwoColumns(w, {"Dependentes             ", w.Num("I13_12")},
             {"Carne Leao dependente   ", w.Num("I13_30")});
  TwoColumns(w, {"Despesas com Instrucao  ", w.Num("I13_13")},
             {"Imposto complementar    ", w.Num("I13_31")});
  TwoColumns(w, {"Despesas medicas        ", w.Num("I13_14")},
             {"Imposto pg. Exterior    ", w.Num("I13_32")});
  TwoColumns(w, {"Pensao alime. Judicial  ", w.Num("I13_15")},
             {"Imp. Lei 11.033/2004    ", w.Num("I13_33")});
  TwoColumns(w, {"Pensao alime. Escritura ", w.Num("I13_16")},
             {"Imposto retido RRA      ", w.Num("I13_34")});
  TwoColumns(w, {"Pensao alime. RRA       ", w.Num("I13_17")},
             {"    TOTAL IMPOSTO PAGO..", w.Num("I13_35")});
  TwoColumns(w, {"Livro Caixa             ", w.Num("I13_18")},
             Result(w, "    IMPOSTO A PAGAR.....", "    IMPOSTO A RESTITUIR "));
  TwoColumns(w, {"    TOTAL...............", w.Num("I13_19")}, {});
  Quotas(w);
}

// Five free rows are asked for, one more than the at most four rows written here, so the divider,
// the title and the bank rows start on the same sheet.
void Bank(Writer& w) {
  w.PulaPag(5);
  w.Next(0, w.Div1());
  w.Next(0, "INFORMACOES BANCARIAS");
  // Each field is trimmed before its picture mask is applied, so stored blanks do not shift the
  // punctuation.
  const std::string bank = core::Transform(Trim(w.Text("BANCO")), "@R ###");
  const std::string branch = core::Transform(Trim(w.Text("AGENCIA")), "@R #####-#");
  const std::string account = core::Transform(Trim(w.Text("CONTACO")), "@R !!!!!!!!!!!!!-!!");
  // In the pay case, bank data are shown only when automatic debit is chosen; in the refund case,
  // the credit account is always shown.
  if (ToPay(w)) {
    const bool debit = w.Flag("DEBITAUT");
    w.Next(0, std::string("Debito Automatico: ") + (debit ? "SIM" : "NAO"));
    if (debit) {
      w.Next(0, "Banco " + bank);
      w.At(12, "Agencia " + branch);
      w.At(30, "Conta para debito " + account);
    }
  } else {
    w.Next(0, "Banco " + bank);
    w.At(12, "Agencia " + branch);
    w.At(30, "Conta para credito " + account);
  }
}

// Six free rows cover the heading and the four rows below it; each row still makes its own one-row
// check.
void Evolution(Writer& w) {
  w.PulaPag(6);
  w.Next(0, "--------------- EVOLUCAO PATRIMONIAL E OUTRAS INFORMACOES -------------------");
  TwoColumns(w, {"Bens    em 31/12/2018", w.Num("I13_39")},
             {"Bens    em 31/12/2019", w.Num("I13_40")});
  TwoColumns(w, {"Dividas em 31/12/2018", w.Num("I13_41")},
             {"Dividas em 31/12/2019", w.Num("I13_42")});
  TwoColumns(w, {"Rendimentos isentos     ", w.Num("I13_44")},
             {"Imposto pago G. Capital ", w.Num("I13_46")});
  TwoColumns(w, {"Ren.tributacao exclusiva", w.Num("I13_45")},
             {"Imposto pago R. Variavel", w.Num("I13_47")});
}

// MOSBALAN.
void Balance(Writer& w) {
  // The figures are computed once from the declaration data: `in` holds the balance inputs and
  // `balance` the totals and monthly result printed below.
  const CashFigures c = CashFiguresOf(w.data());
  const tax::BalanceInputs& in = c.in;
  // Fourteen receipt rows. Some are derived: the other spouse income is the spouse balance less
  // the spouse income, the capital-gain offset is negated, and the deferred gain counts only when
  // deferred_counted, otherwise zero, which prints as blanks.
  const Side receipts[] = {
      {"Rendimentos tributaveis ", in.taxable},
      {"Rendimentos isentos", in.exempt},
      {"Rend.tributado na fonte ", in.exclusive - in.exclusive_gains + in.rra_tax},
      {"Ganho na Renda Variavel", in.variable_gains},
      {"Renda oficial do Conjuge", in.spouse_income},
      {"Outras rendas Conjuge", in.spouse_balance - in.spouse_income},
      {"Emprestimos", in.borrowing},
      {"Emprestimos Ativ.Rural", in.rural_loans},
      {"Entradas no G.de Capital", in.gain_entries},
      {"Abat.Isento e Trib. GC", -in.exempt_not_counted},
      {"Diminuicao patrimonial", in.decrease},
      {"Exigibilidade suspensa", in.suspended},
      {"Outras receitas         ", in.other_receipts},
      {"G.Capital a receber ", in.deferred_counted ? in.deferred_gain : Decimal()},
  };
  // Twelve expense rows. The first adds four taxes (tax paid, gains tax, variable-income tax and
  // Law 11.033 tax) into one value.
  const Side expenses[] = {
      {"Impostos pagos no ano",
       in.tax_paid + in.gains_tax + in.variable_tax + in.law_11033_tax},
      {"Imposto de anos anteri.", in.earlier_taxes},
      {"Despesas declaradas", c.balance.declared_expenses},
      {"Perda na Renda Variavel", in.variable_losses},
      {"Custo p/manter os Bens", in.asset_upkeep},
      {"Perdas na venda de Bens", in.small_sales_losses},
      {"Prejuizo na Ativ. Rural", in.rural_losses},
      {"Amortiz. Dividas Rural ", in.rural_amortisation},
      {"Custo dos Bens vendidos", in.cost_earlier},
      {"Custo ano Bens vendidos", in.cost_this_year},
      {"Aumento  Patrimonial", in.increase},
      {"Gastos pessoais  ", in.personal_spending},
  };
  // Twenty rows keep the whole table on one sheet: 3 heading rows, 14 paired rows, then a divider
  // and 2 total rows.
  w.PulaPag(20);
  w.Next(0, w.Div1());
  w.Next(0, "                           B A L A N C O");
  w.Next(0, w.Div1());
  constexpr size_t kRows = std::size(receipts);
  for (size_t i = 0; i < kRows; ++i) {
    // The loop runs over the longer receipt list, so the last two receipt rows get an empty right
    // cell.
    TwoColumns(w, receipts[i], i < std::size(expenses) ? expenses[i] : Side{});
  }
  w.Next(0, w.Div1());
  TwoColumns(w, {"Total das RECEITAS......", c.balance.receipts},
             {"Total das DESPESAS.....", c.balance.expenses});
  // Monthly averages are the yearly figures divided by 12 and truncated to two decimals, e.g.
  // 1000.00 / 12 gives 83.33.
  const Decimal twelve = Decimal::FromInt(12);
  TwoColumns(w, {"Renda media mensal", c.balance.receipts.Div(twelve, 2, core::Rounding::kTruncate)},
             {"Saldo mensal medio", c.balance.saldo.Div(twelve, 2, core::Rounding::kTruncate)});
  // A negative monthly balance adds a warning line under the averages.
  if (c.balance.saldo.IsNegative()) {
    w.Next(0, "*  MUITA ATENCAO!!  DECLARACAO COM PROBLEMAS DE CAIXA *");
  }
}

}  // namespace

// Starts on a clean sheet with the plain page header. The official report adds a summary line with
// the run date (left empty when the date is blank) and the time. The calculation model comes next,
// then the bank data, then either the cash balance or the net-worth evolution, chosen by the run
// options.
void Page4(Writer& w) {
  w.FreshPage();
  w.Header(kNoSection);
  if (w.Official()) {
    const core::Date& today = w.options().today;
    w.Next(0, "RESUMO  - " + (today.IsBlank() ? std::string() : today.ToDmy()) + "  " +
                  w.options().time);
  }
  if (w.Simplified()) {
    Simplified(w);
  } else {
    Complete(w);
  }
  Bank(w);
  if (w.options().WithBalance()) {
    Balance(w);
  } else {
    Evolution(w);
  }
  w.EndPage();
}

}  // namespace dodu::print::folha
