// The month range of the cash-book reports, asked at the start of their print
// run (ESCOLHE_MES and ESCOLHE_COMO): every month, one month or a range of
// months, then whether each month starts a new page, whether the balance
// before the first month is computed and printed, and, for the rural cash
// book, whether the summary of every month is printed.
#ifndef DODU_SHELL_INTERNAL_PRINT_MONTHS_H_
#define DODU_SHELL_INTERNAL_PRINT_MONTHS_H_

#include "print/run_driver.h"
#include "declaration/prompts.h"
#include "shell/internal/print_run.h"

namespace dodu::shell {

// The cash book of ESCOLHE_COMO's kind.
inline constexpr int kOtherCashBook = 1;
inline constexpr int kRuralCashBook = 2;

// ESCOLHE_MES: the window "Selecione" with "Todos os meses", "Somente o Mês "
// + the first month and "Faixa de meses do mês " + first + " ao " + last (the
// months `a` holds); one month asks the month (1 to 12), a range its first
// (1 to 12) and its last month (not below the first), each asked again until
// it is in its range. Sets QUEMES and the months in `a`. False when the
// operator left with Esc (`a` unchanged).
bool ESCOLHE_MES(PrintRunPrompts& p, declaration::Prompts& numbers, print::RunAnswers& a);

// ESCOLHE_COMO(kind): ESCOLHE_MES, then "Avança página em cada mês ?" (one
// month always starts its page), "Calcula e Imprime saldo anterior ?" when the
// range does not start in January ("N" otherwise) and, for kRuralCashBook,
// "Deseja imprimir o Resumo de Todos os meses?". False when the months were
// not chosen.
bool ESCOLHE_COMO(PrintRunPrompts& p, declaration::Prompts& numbers, int kind, print::RunAnswers& a);

}  // namespace dodu::shell

#endif  // DODU_SHELL_INTERNAL_PRINT_MONTHS_H_
