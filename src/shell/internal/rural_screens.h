// Screens 12 to 17 of an open declaration, the rural activity of the current
// activity (`CATVATUAL`: Brazil or abroad), and the two menu actions of the
// digital cash book:
//
//   12  identification and properties (profile 34); the title names the
//       ledger mode, which Alt A or a click on the "ª" cycles 0 -> 1 -> 2;
//   13  receipts and expenses by month (Brazil only): typed in ledger mode 1,
//       otherwise Enter opens the cash book (profile 38) of the receipts or
//       expenses and the months are summed from it on return; a month whose
//       expenses exceed its receipts is marked "*"; leaving runs the result;
//   14  the result: the losses of earlier years, the 20 % option and the
//       advances are typed, every field recomputes; leaving writes the
//       activity's record;
//   15  the herd: five species by five columns, the final stock computed and
//       never negative; leaving writes the activity's record;
//   16  the rural assets (profile 35); an acquisition or sale may go into the
//       cash book, which then opens on the new entry;
//   17  the rural debts (profile 36) with their "Totais" row;
//   107 the bank accounts of the digital cash book (profile 39), starting with
//       the "Dinheiro" row;
//   108 the accountant of the digital cash book.
//
// Texts drawn are code page 850.
#ifndef DODU_SHELL_INTERNAL_RURAL_SCREENS_H_
#define DODU_SHELL_INTERNAL_RURAL_SCREENS_H_

#include <string>

#include "entry/entry_context.h"
#include "entry/profile.h"
#include "shell/internal/declaration_screen.h"

namespace dodu::shell {

// The ledger mode as the title of screen 12 shows it (" Modo Normal",
// " so Totais  ", " Modo LCDPR ") and as screen 13 does (" L.Caixa  ",
// "Só Totais ", "  LCDPR   "), UTF-8.
std::string LedgerModeTitle(int mode);
std::string LedgerModeLabel(int mode);

// Registers the rural profiles into `profiles`, screens 12 to 17 and the
// actions 107 and 108 into `screens`. The references must outlive the screens.
void RegisterRuralScreens(ScreenRegistry& screens, entry::ProfileRegistry& profiles,
                          entry::EntryContext& entry);

}  // namespace dodu::shell

#endif  // DODU_SHELL_INTERNAL_RURAL_SCREENS_H_
