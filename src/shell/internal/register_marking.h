// The register's marking lists: the taxpayers of the data folder in a list
// whose "Imp" column the operator marks "S" or "N" (lower case taken as upper);
// Alt + (or Alt =) marks every row, Alt - unmarks them. The print run's lists
// (profiles 53 and 54) and the hand-over's (51) are built on it.
#ifndef DODU_SHELL_INTERNAL_REGISTER_MARKING_H_
#define DODU_SHELL_INTERNAL_REGISTER_MARKING_H_

#include <functional>
#include <string>
#include <vector>

#include "entry/profile.h"

namespace dodu::shell {

struct RegisterMarking {
  int number = 0;
  int order = -1;     // the register's order on entry; -1 keeps it
  std::string title;  // code page 850
  std::vector<entry::Column> columns;
  int frozen = 0;
  int mark_column = 0;  // the "Imp" column, the only one typed
  // Alt + marks only the rows it accepts (null: every row); the others are
  // unmarked.
  std::function<bool(const store::Record&)> markable;
  // Keys of the list's own, tried before the marking keys.
  std::function<entry::KeyOutcome(entry::RecordBrowser&, screen::Key)> keys;
};

// CPF, name, status and "Imp": the columns of the plain marking lists.
std::vector<entry::Column> RegisterMarkingColumns();

// The plain list `number` titled `title` (code page 850): the register in CPF
// order, the columns above, frozen up to and typed at "Imp".
RegisterMarking PlainRegisterMarking(int number, std::string title);

// The profile of `m` over the register (work area 9) in the usual frame; its
// marks are written under the record lock of each row.
entry::Profile RegisterMarkingProfile(entry::EntryContext& ec, RegisterMarking m);

}  // namespace dodu::shell

#endif  // DODU_SHELL_INTERNAL_REGISTER_MARKING_H_
