// The income lines seen from outside the income lists: sending a line's payer
// to the shared payers list (table 74, Ctrl Enter on profiles 1, 2 and 20) and
// removing a dependant's lines when the dependant is deleted.
#ifndef DODU_ENTRY_INTERNAL_INCOME_PAYERS_H_
#define DODU_ENTRY_INTERNAL_INCOME_PAYERS_H_

#include <string>
#include <string_view>

#include "entry/entry_context.h"
#include "platform/status.h"

namespace dodu::entry {

// Adds (NOME, CGCCPF) to the payers list (table 74, area 74) when no row has
// that name yet (names compared trimmed and upper-cased), through the shared
// append (ADD_REC, 5 seconds). Answers whether a row was added. A blank name
// adds nothing. The table is opened for the call when it was not open; a
// missing table (an installation without it) adds nothing. The append
// refused: its status.
Result<bool> SendPayerToList(EntryContext& ec, std::string_view name, std::string_view id);

// What a dependant has among the income lines (work copy of table 02): lines
// of kinds "D" or "A" whose I1_8 is `cpf`.
struct DependantIncome {
  bool taxable = false;  // a line with I1_4 above zero: "Rend. P.Juridica, "
  bool exempt = false;   // a line without: "Rend. Isentos, "
};
DependantIncome DependantIncomeOf(EntryContext& ec, std::string_view cpf);

// Deletes every income line (any kind) whose I1_8 is `cpf`, each under its
// record lock. A blank CPF deletes nothing: the titular's lines have a blank
// I1_8 and must never go with a dependant. Answers the number deleted; a lock
// refused stops there with its status (the lines before it are deleted).
Result<int> DeleteIncomeLinesOf(EntryContext& ec, std::string_view cpf);

}  // namespace dodu::entry

#endif  // DODU_ENTRY_INTERNAL_INCOME_PAYERS_H_
