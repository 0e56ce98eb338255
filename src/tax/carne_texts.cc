/*
 * Builds the Portuguese texts and checks of the carnê-leão screen: validation of the type letter
 * typed for the declaration and for an income line, the label and help of each fill mode, the
 * mode-dependent deduction heading, the texts of the paid-or-due choice, the type footer and the
 * month labels. Every function works only from its arguments and returns what the screen shows;
 * none reads or writes variables.
 */
#include "tax/carne_texts.h"

#include <algorithm>

namespace dodu::tax {
namespace {

// An empty string also counts as blank, since all_of over no characters is true; a CPF of only
// spaces therefore reads as absent.
bool Blank(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c == ' '; });
}

std::string_view TrimView(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// Compared with cdpro after trimming spaces on both ends, by exact match.
constexpr std::string_view kLiberalOccupations[] = {"225", "226", "229", "241", "255"};
constexpr std::string_view kLiberalNature = "11";

std::string Wrong(char letter) {
  return std::string("O caracter ") + letter + " digitado está errado";
}

constexpr const char* kStatusPrefix =
    "Alt A ou mouse no Número() Muda o modo de preenchimento - Alt N ou mouse no * Muda o "
    "pagamento para ";

}  // namespace

LetterCheck CheckDeclarationType(char letter, FillMode mode, std::string_view codat,
                                 std::string_view cdpro) {
  LetterCheck c;
  // Any letter other than T, O or A is rejected with the error and the three valid choices.
  if (letter != 'T' && letter != 'O' && letter != 'A') {
    c.accepted = false;
    c.message = {Wrong(letter), "Preencha com a letra T para Trabalho autonomo",
                 "Preencha com a letra A se o rendimento for Aluguel",
                 "Preencha com a letra O se Outros rendimentos"};
    return c;
  }
  // The typed modes are 2 and 4, where the grid is typed rather than built from the income lines,
  // so no beneficiary CPF is available.
  const bool typed = mode == FillMode::kTotalsOnly || mode == FillMode::kInverse;
  const std::string_view code = TrimView(cdpro);
  // Example: codat " 11" and cdpro "225 " trim to "11" and "225", both match, and the warning
  // names occupation code 225.
  const bool liberal = TrimView(codat) == kLiberalNature &&
                       std::find(std::begin(kLiberalOccupations), std::end(kLiberalOccupations),
                                 code) != std::end(kLiberalOccupations);
  // This branch only sets a warning message and leaves accepted as it is, so a liberal
  // professional's T is not refused.
  if (letter == 'T' && typed && liberal) {
    c.message = {"Não deve ser preenchido aqui para Profisionais Liberais",
                 "Com ocupação código " + std::string(code) + " como é esse contribuinte.",
                 "Use o modo 1 ou 3, pois é preciso o CPF do Beneficiário"};
  }
  return c;
}

// A blank letter passes with no message; T only asks for the payer's CPF; O and A only warn
// against filled CPFs; every other letter is rejected.
LetterCheck CheckLineType(char letter, std::string_view payer_cpf,
                          std::string_view beneficiary_cpf) {
  LetterCheck c;
  const bool payer = !Blank(payer_cpf), beneficiary = !Blank(beneficiary_cpf);
  switch (letter) {
    case ' ':
      return c;
    case 'T':
      if (!payer) c.message = {"Para Trabalho Autônomo é necessário ter o CPF do pagador"};
      return c;
    case 'O':
    case 'A': {
      const std::string word = letter == 'O' ? "outros" : "aluguel";
      if (payer) {
        c.message = {"Para " + word + " não é conveniente ter o CPF do pagador"};
        // With both CPFs filled, this second line continues the first message rather than
        // replacing it.
        if (beneficiary) c.message.push_back("e nem preenchido o CPF do Beneficiário");
      } else if (beneficiary) {
        c.message = {"Para " + word + " não é conveniente ter o CPF do Beneficiário"};
      }
      return c;
    }
    default:
      c.accepted = false;
      c.message = {Wrong(letter), "Preencha com a letra T para Trabalho autonomo",
                   "Preencha com a letra A para rendimento de Aluguel",
                   "Preencha com a letra O para Outros rendimentos"};
      return c;
  }
}

std::string FillModeText(FillMode mode) {
  switch (mode) {
    case FillMode::kIndividual:
      // Each label is padded with trailing spaces to the same 14 displayed characters, so the
      // screen field is fully overwritten.
      return "1)INDIVIDUAL  ";
    case FillMode::kTotalsOnly:
      return "2)SÓ OS TOTAIS";
    case FillMode::kCashBookLedger:
      return "3)LIVRO CAIXA ";
    case FillMode::kInverse:
      return "4)CALC.INVERSO";
  }
  // Reached only for a value outside the four enumerators.
  return "";
}

std::vector<std::string> FillModeExplanation(FillMode mode) {
  switch (mode) {
    case FillMode::kIndividual:
      return {"Essa é a opção ideal para o preenchimento da",
              "declaração. Deve ser usada principalmente quando",
              "houver mais de uma pessoa física como pagadora."};
    case FillMode::kTotalsOnly:
      return {"Esse modo deve ser usado para um cálculo rápido do Carnê Leão.",
              "Na coluna Depen+Previ deverá ser informado a soma dos valores",
              "O programa separa havendo dependentes o valor da  previdência.",
              "Caso tenha pensão a ser somada NÃO utilize esse modo. Use o modo 1",
              "O valor da pensão deve ser informada mês a mês na Tela F6."};
    case FillMode::kCashBookLedger:
      return {"Essa é a opção ideal para o preenchimento de declarações de",
              "profisionais liberais. Deve ser usada principalmente quando",
              "houver a necessidade de fazer um livro caixa completo."};
    case FillMode::kInverse:
      return {"Essa opção faz a conta ao inverso. Informado o valor do imposto",
              "Dependentes+Previdencia e/ou livro caixa é calculado o valor",
              "do rendimento. Uma vêz calculado recomenda-se mudar a opção."};
  }
  return {};
}

FillMode NextFillMode(FillMode mode) {
  // Cycles 1, 2, 3, 4 and back to 1; the increment needs the enumerators' underlying values to
  // follow one another from kIndividual to kInverse.
  return mode == FillMode::kInverse ? FillMode::kIndividual
                                    : static_cast<FillMode>(static_cast<int>(mode) + 1);
}

std::string DeductionHeading(FillMode mode, bool titular_table, bool has_dependants) {
  // The dependants' table shows only social security whatever the mode; the titular's includes
  // alimony in modes 1 and 3, and dependants only when there are any.
  if (!titular_table) return "Previdência";
  if (mode == FillMode::kIndividual || mode == FillMode::kCashBookLedger) return "Dep+Pre+Pen";
  return has_dependants ? "Depen+Previ" : "Previdencia";
}

CarriedTexts CarriedValueTexts(bool so_rec) {
  // so_rec true marks the paid value with the asterisk as the one carried to screen 7, and the
  // status line offers switching to the due value; false is the mirror.
  if (so_rec) {
    return {"LEAO PAGO *",
            "L. devido  ",
            "LEAO PAGO * L. Devido  ",
            {"ATENÇÂO! O valor total do Carnê Leão a ser transportado",
             "para a tela 7 será  apenas o VALOR INFORMADO COMO PAGO.",
             "Um valor para menor será detectado pela Receita que poderá",
             "emitir a cobrança posterior da diferença com juros e correções."},
            std::string(kStatusPrefix) + "LEÃO DEVIDO"};
  }
  return {"Leao pago  ",
          "L. DEVIDO *",
          "Leao Pago   L. DEVIDO *",
          {"ATENÇÃO! O valor total do Carnê Leão a ser transportado",
           "para a tela 7 será  a SOMA DOS MAIORES VALORES encontrados",
           "entre o valor informado como pago e o valor devido.",
           "Uma diferença para menor deve ser emitido DARF desse valor"},
          std::string(kStatusPrefix) + "LEÃO PAGO  "};
}

std::optional<TypeFooterValues> TypeFooter(char letter, const Decimal& total) {
  // The total goes to the column of its letter and the other two stay zero; a blank or any other
  // letter gives no footer at all.
  switch (letter) {
    case 'T':
      return TypeFooterValues{total, Decimal(), Decimal()};
    case 'A':
      return TypeFooterValues{Decimal(), total, Decimal()};
    case 'O':
      return TypeFooterValues{Decimal(), Decimal(), total};
    default:
      return std::nullopt;
  }
}

std::string MonthLabel(int row) {
  static const char* const kNames[12] = {"Jan", "Fev", "Mar", "Abr", "Mai", "Jun",
                                         "Jul", "Ago", "Set", "Out", "Nov", "Dez"};
  // Any row outside 1..12, such as the year row, is labelled "Totais".
  if (row < 1 || row > 12) return "Totais";
  // Example: row 3 gives "03-Mar" and row 11 gives "11-Nov".
  return (row < 10 ? "0" : "") + std::to_string(row) + "-" + kNames[row - 1];
}

}  // namespace dodu::tax
