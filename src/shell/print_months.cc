/*
 * Asks which months a print run covers and how they are laid out. ESCOLHE_MES offers all months,
 * one month or a range, and re-asks each month until it is valid. It writes the choice and bounds
 * into the answers only once every question is answered. ESCOLHE_COMO runs it on a copy, adds the
 * page-break, previous-balance and, for the rural cash book, summary flags, and copies the result
 * back only on success.
 */
#include "shell/internal/print_months.h"

#include <algorithm>

#include "core/codepage.h"

namespace dodu::shell {
namespace {

using core::Cp850;

// A month asked until it lies in first..12; nullopt on Esc.
std::optional<int> AskMonth(declaration::Prompts& numbers, const std::string& prompt, int first, int initial) {
  // An out-of-range month is asked again with the same initial value, with no message. Only Esc
  // ends the loop early.
  for (;;) {
    std::optional<int> m = numbers.Number(prompt, "Selecione", 2, initial);
    if (!m) return std::nullopt;
    // With first 3, a typed 2 or 13 is asked again.
    if (*m >= first && *m <= 12) return m;
  }
}

std::string YesNoFlag(bool yes) { return yes ? "S" : "N"; }

}  // namespace

bool ESCOLHE_MES(PrintRunPrompts& p, declaration::Prompts& numbers, print::RunAnswers& a) {
  const std::string first = std::to_string(a.first_month), last = std::to_string(a.last_month);
  const int choice = p.Choose({"Todos os meses", Cp850("Somente o Mês ") + first,
                               Cp850("Faixa de meses do mês ") + first + " ao " + last},
                              "Selecione");
  // Choice 1 keeps the full year, 1 to 12.
  int from = 1, to = 12;
  switch (choice) {
    case 1:
      break;
    case 2: {
      std::optional<int> m = AskMonth(numbers, Cp850("Informe o mês:"), 1, a.first_month);
      if (!m) return false;
      from = to = *m;
      break;
    }
    case 3: {
      std::optional<int> f = AskMonth(numbers, Cp850("Do mês:"), 1, a.first_month);
      if (!f) return false;
      // The first month is the lower bound, so a range cannot run backward. The initial value is
      // max(f, last): with f = 5 and last 3, it starts at 5.
      std::optional<int> l = AskMonth(numbers, Cp850("Ao mês:"), *f, std::max(*f, a.last_month));
      if (!l) return false;
      from = *f;
      to = *l;
      break;
    }
    // Esc or a choice out of range leaves the answers untouched.
    default:
      return false;
  }
  // quemes holds the menu choice, 1 to 3, which ESCOLHE_COMO tests.
  a.quemes = choice;
  a.first_month = from;
  a.last_month = to;
  return true;
}

bool ESCOLHE_COMO(PrintRunPrompts& p, declaration::Prompts& numbers, int kind, print::RunAnswers& a) {
  // Works on a copy, so Esc at any question leaves `a` as it was.
  print::RunAnswers chosen = a;
  if (!ESCOLHE_MES(p, numbers, chosen)) return false;
  // A single month always breaks the page, without asking.
  chosen.avanca_pag =
      chosen.quemes == 2 ? "S" : YesNoFlag(p.YesNo({Cp850("Avança página em cada mês ?")}, ""));
  // From January there is no previous balance, so the question is skipped.
  chosen.calc_sald = chosen.first_month == 1
                         ? "N"
                         : YesNoFlag(p.YesNo({"Calcula e Imprime saldo anterior ?"}, ""));
  if (kind == kRuralCashBook) {
    chosen.impr_resu = YesNoFlag(p.YesNo({"Deseja imprimir o Resumo de Todos os meses?"}, ""));
  }
  a = chosen;
  return true;
}

}  // namespace dodu::shell
