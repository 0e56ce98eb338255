// Drawing the two layouts of the calculation screen.
#include <string>
#include <vector>

#include "core/codepage.h"
#include "core/picture.h"
#include "screen/colour.h"
#include "shell/internal/calculation_layout.h"
#include "shell/internal/calculation_screen.h"
#include "shell/internal/screen_helpers.h"
#include "tax/annual_rate.h"

namespace dodu::shell {
namespace {

using core::Cp850;
using namespace internal;

// One row of the complete layout: a heading at row and col and, when first is not empty, the sum
// of first and second written in that side's value column.
struct ShownSum {
  int row, col;
  const char* heading;
  // One or two summary names added together; "" for none.
  const char* first;
  const char* second;
};

// Complete layout: left, the taxable income and the deductions; right, the
// tax due and the tax paid.
const ShownSum kComplete[] = {
    {2, kLeftHeading, "RENDIME.TRIBUTÁVEIS", "", ""},
    {3, kLeftHeading, "Rend. PJ Titular", "I13_01", ""},
    {4, kLeftHeading, "Rend. PJ Dependente", "I13_02", ""},
    {5, kLeftHeading, "Rend. PF/Ext.Titular", "I13_03", "I13_49"},
    {6, kLeftHeading, "Rend. PF/Ext.Depend.", "I13_04", "I13_50"},
    {7, kLeftHeading, "Acumulados do titular", "I13_05", ""},
    {8, kLeftHeading, "Acumulados do Depend.", "I13_06", ""},
    {9, kLeftHeading, "Resul.Trib.Ativ.Rural", "I13_07", ""},
    {10, kLeftHeading, "TOTAL...............", "I13_08", ""},
    {11, kLeftHeading, "DEDUÇÕES", "", ""},
    {12, kLeftHeading, "Prev.Oficial/Funpresp", "I13_09", ""},
    {13, kLeftHeading, "Prev.oficial no RRA  ", "I13_10", ""},
    {14, kLeftHeading, "Prev.Privada/FAPI    ", "I13_11", ""},
    {15, kLeftHeading, "Dependentes          ", "I13_12", ""},
    {16, kLeftHeading, "Despesas c/ Instrução", "I13_13", ""},
    {17, kLeftHeading, "Despesas médicas     ", "I13_14", ""},
    {18, kLeftHeading, "Pensão Judicial      ", "I13_15", ""},
    {19, kLeftHeading, "Pensão Escritura Pub.", "I13_16", ""},
    {20, kLeftHeading, "Pensão Judicial (RRA)", "I13_17", ""},
    {21, kLeftHeading, "Livro Caixa          ", "I13_18", ""},
    {22, kLeftHeading, "TOTAL................", "I13_19", ""},
    {2, kRightHeading, "IMPOSTO DEVIDO", "", ""},
    {3, kRightHeading, "Base de cálculo     ", "I13_20", ""},
    {4, kRightHeading, "Imposto devido      ", "I13_21", ""},
    {5, kRightHeading, "Deduções  Incentivo ", "I13_22", ""},
    {6, kRightHeading, "Imposto devido I    ", "I13_23", ""},
    {7, kRightHeading, "Imposto devido RRA  ", "I13_25", ""},
    {8, kRightHeading, "TOTAL IMPOSTO DEVIDO", "I13_26", ""},
    {10, kRightHeading, "IMPOSTO PAGO", "", ""},
    {11, kRightHeading, "Imp.Retido Titular  ", "I13_27", ""},
    {12, kRightHeading, "Imp.Retido Dependen.", "I13_28", ""},
    {13, kRightHeading, "Carne Leão Titular  ", "I13_29", ""},
    {14, kRightHeading, "Carne Leão Dependen.", "I13_30", ""},
    {kRowLine31, kRightHeading, "Imposto Complementar", "I13_31", ""},
    {16, kRightHeading, "Imposto pg. Exterior", "I13_32", ""},
    {kRowLine33, kRightHeading, "IR Retido Lei 11.003", "I13_33", ""},
    {18, kRightHeading, "Imposto Retido RRA  ", "I13_34", ""},
    {19, kRightHeading, "TOTAL IMPOSTO PAGO  ", "I13_35", ""},
    {20, kRightHeading, "Imposto a PAGAR", "I13_36", ""},
    {kRowQuotas, kRightHeading, "Em   Quotas  de     ", "I13_37", ""},
    {22, kRightHeading, "Imposto a Restituir", "I13_38", ""},
};

// Read together with kSimpleFields by index: entry i gives the heading for row kSimpleFirstRow +
// i. Both arrays must keep 23 entries, the count DrawSimplified loops over.
const char* const kSimpleHeadings[] = {
    "Rend.Tributável P.Jurídica do Titular",
    "Rend.Tributável P.Jurídica dependentes",
    "Rend.Tributável P.Física/Exterior do Titular",
    "Rend.Tributável P.Física/Exterior do Depend.",
    "Rend.Recebidos Acumuladamente do Titular",
    "Rend.Recebidos Acumuladamente do Dependente",
    "Rend.Tributável da Atividade Rural",
    "TOTAL DOS RENDIMENTOS",
    "Desconto Simplificado",
    "Base de Cálculo do Imposto",
    "Imposto devido Recebido Acumuladamente",
    "TOTAL DO IMPOSTO DEVIDO",
    "Imp.Renda Retido na fonte do titular",
    "Imp.Renda Retido na fonte dos dependentes",
    "Carnê Leão recolhido do titular+dependentes",
    "Imposto complementar",
    "Imposto pago no Exterior",
    "Imposto Lei 11.033/2004",
    "Imposto retido RRA",
    "TOTAL DO IMPOSTO PAGO",
    "Imposto  a  PAGAR",
    " quotas (até 8) ... no valor de",
    "Imposto  a  Restituir",
};
// Pairs such as I13_03 with I13_49 show an income and its matching second item summed on one row,
// as the complete layout does; "" adds nothing.
const char* const kSimpleFields[][2] = {
    {"I13_01", ""},    {"I13_02", ""}, {"I13_03", "I13_49"}, {"I13_04", "I13_50"},
    {"I13_05", ""},    {"I13_06", ""}, {"I13_07", ""},       {"I13_08", ""},
    {"DESPADRAO", ""}, {"I13_20", ""}, {"I13_25", ""},       {"I13_26", ""},
    {"I13_27", ""},    {"I13_28", ""}, {"I13_29", "I13_30"}, {"I13_31", ""},
    {"I13_32", ""},    {"I13_33", ""}, {"I13_34", ""},       {"I13_35", ""},
    {"I13_36", ""},    {"I13_37", ""}, {"I13_38", ""},
};

core::Decimal Value(const core::Variables& v, const char* name) {
  // An empty name, an unknown variable or a non-number all give zero, so an empty second name and
  // a text variable both add nothing to the sum.
  if (!*name || !v.Has(name) || v.Type(name) != core::ValueType::kNumber) return core::Decimal();
  return v.Number(name);
}

using screen_helpers::MoneyWithZero;

void DrawComplete(screen::Toolkit& tk, const core::Variables& vars, screen::Attr attr) {
  for (const ShownSum& s : kComplete) {
    tk.Write(s.row, s.col, Cp850(s.heading), attr);
    // Rows whose first name is empty are section titles and get no value.
    if (*s.first) {
      // Left-hand rows put their value at kLeftValue; all others use kRightValue.
      int col = s.col == kLeftHeading ? kLeftValue : kRightValue;
      tk.Write(s.row, col, MoneyWithZero(Value(vars, s.first) + Value(vars, s.second)), attr);
    }
  }
  // The effective rate goes on row 23, under the right-hand column.
  tax::EffectiveRate rate = tax::EffectiveRateOf(vars);
  tk.Write(23, kRightHeading, Cp850("A.Efetiva " + rate.text + " " + rate.label), attr);
  tk.Write(kRowFooter, 1, "Simulador", attr);
  tk.Write(kRowFooter, kColSimulate + 2, "Mudar para Simples", attr);
  tk.Write(kRowFooter, kColSwitch + 2, "IR exterior", attr);
}

void DrawSimplified(screen::Toolkit& tk, const core::Variables& vars, screen::Attr attr) {
  tk.Write(1, 1, Cp850("Declaração Simplificada"), attr);
  for (int i = 0; i < 23; ++i) {
    int row = kSimpleFirstRow + i;
    tk.Write(row, kSimpleHeading, Cp850(kSimpleHeadings[i]), attr);
    tk.Write(row, kSimpleValue,
             MoneyWithZero(Value(vars, kSimpleFields[i][0]) + Value(vars, kSimpleFields[i][1])),
             attr);
  }
  // The rate stands beside the balance it belongs to: beside the refund when
  // there is one, otherwise beside the tax to pay (also when neither is due).
  tax::EffectiveRate rate = tax::EffectiveRateOf(vars);
  // For example, an I13_38 of 150.00 puts the rate on row kSimpleFirstRow + 22, beside "Imposto a
  // Restituir"; a zero or negative I13_38 puts it on row + 20, beside "Imposto a PAGAR".
  const bool refund = Value(vars, "I13_38") > core::Decimal();
  tk.Write(kSimpleFirstRow + (refund ? 22 : 20), kBoxLeft, Cp850("A.Efetiva " + rate.text), attr);
  // The simulator box is framed from one column left of kBoxLeft to column 78; the labels inside
  // it stand beside the SALDODES field and the income that DesiredValid writes.
  tk.Frame(2, kBoxLeft - 1, 10, 78, attr, Cp850("Simulação"));
  tk.Write(4, kBoxLeft, "Para pagar", attr);
  tk.Write(5, kBoxLeft, "um imposto de", attr);
  tk.Write(7, kBoxLeft, "A renda devera", attr);
  tk.Write(8, kBoxLeft, "ser de", attr);
  // The two label lines end on kRowSwitch, where the simplified form places MUDAMOD at kBoxLeft +
  // 9.
  tk.Write(kRowSwitch - 1, kBoxLeft, "Mudar para o", attr);
  tk.Write(kRowSwitch, kBoxLeft, "completo", attr);
}

}  // namespace

void DrawCalculationScreen(screen::Toolkit& tk, const core::Variables& vars) {
  const auto attr = static_cast<screen::Attr>(tk.colours().COR_TEL1);
  // The whole area is blanked first, so no text from the other layout remains after a model
  // switch.
  tk.Fill(1, 0, 24, 79, ' ', attr);
  // This is the same test CalculationView uses: a missing USAPADRAO, or any value other than "S",
  // draws the complete layout.
  bool simplified = vars.Has("USAPADRAO") && vars.Text("USAPADRAO") == "S";
  if (simplified) {
    DrawSimplified(tk, vars, attr);
  } else {
    DrawComplete(tk, vars, attr);
  }
}

}  // namespace dodu::shell
