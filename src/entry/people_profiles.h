// The lists of screen 4: the people of the declaration (profile 3: option 0
// the dependants, 1 the alimony recipients, 2 the heirs of an estate), the
// payments and donations (profile 4) and the auxiliary list of payees
// (profiles 30 and 60, table 53), with their column rules, the cascade of a
// deleted person and Ctrl Enter to and from the payees list.
//
// The figures the rules need from the open declaration and what they ask of
// it (the payment totals) come through PeopleContext, which the screen fills
// before it runs a list.
#ifndef DODU_ENTRY_PEOPLE_PROFILES_H_
#define DODU_ENTRY_PEOPLE_PROFILES_H_

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/decimal.h"
#include "entry/entry_context.h"
#include "entry/profile.h"
#include "platform/status.h"
#include "screen/calculator.h"
#include "store/work_areas.h"
#include "store/workarea.h"
#include "tax/people_rules.h"

namespace dodu::entry {

// The shared auxiliary list of payees.
inline constexpr int kPayeesTable = 53;

// Profile 3's options.
inline constexpr int kDependantsOption = 0;
inline constexpr int kAlimonyOption = 1;
inline constexpr int kHeirsOption = 2;

struct PeopleContext {
  bool final_declaration = false;                // DECFINAL "S"
  bool exit_declaration = false;                 // DECSAIDA "S"
  core::Decimal line09;                          // I13_09: the reminders of the paid column
  std::array<core::Decimal, 12> dollar_rates{};  // TAB_DOLAR for Alt U
  int last_month = 12;  // a final declaration: the last month with payments
  // A payment's code or values changed: the payment totals are stale (the
  // screen recomputes them and redraws what it shows under the list).
  std::function<void()> payments_changed;
};

// Registers profiles 3, 4, 30 and 60; their builders keep `people`.
void RegisterPeopleProfiles(ProfileRegistry& registry, std::shared_ptr<PeopleContext> people);

// ---- reading the people and payments (for the screens and their tests)

// The live people of the work copy in table order.
Result<std::vector<tax::Person>> ReadPeople(store::WorkArea& people);
int DependantsIn(const std::vector<tax::Person>& people);  // code below 98
int AlimonyIn(const std::vector<tax::Person>& people);     // code 98 or 99

// ---- the cascade of a deleted person

// What belongs to a dependant with CPF `cpf` in the open work copies, in the
// order the question names it: income lines from companies (kinds "D" and
// "A" with I1_4 above zero), carnê-leão rows and the dependant's carnê-leão
// detail lines, exempt income lines ("D" and "A" without I1_4), capital
// gains, variable-income rows, assets. Income lines are those whose I1_8 is
// the CPF, except the titular's own lines (I1_11 "S", kind other than "D").
struct LinkedData {
  std::vector<store::RecNo> income, carne, gains, variable, assets;
  int company_lines = 0, exempt_lines = 0, carne_lines = 0;
  bool any() const {
    return !income.empty() || !carne.empty() || !gains.empty() || !variable.empty() ||
           !assets.empty();
  }
};
Result<LinkedData> FindLinkedData(EntryContext& ec, const std::string& cpf);
// "Esse dependente tem " + the list / "que também serão retirados. Exclui
// mesmo assim? " (code page 850).
std::vector<std::string> LinkedDataQuestion(const LinkedData& linked);

// Deletes the linked rows, each under its record lock: the income lines, the
// carnê-leão rows of that dependant only (the titular's row, with a blank
// CPFDEPEN, is never one of them), the variable-income rows, each gain with
// the cost items of its BEM_NRO (only when no remaining gain carries it), the
// assets. The first failure stops it.
Status DeleteLinkedData(EntryContext& ec, const LinkedData& linked);

// After people were deleted: every live person gets its position as NRODEPEN
// and every payment follows the person it named; the payments of the persons
// numbered `removed` are deleted. Locks each record it writes.
Status RenumberPeopleAndPayments(EntryContext& ec, const std::set<int>& removed);

// Turns every dependant into an heir (code 100, CPFHERDE := the dependant's
// punctuated CPF). Answers how many were turned.
Result<int> TurnDependantsIntoHeirs(EntryContext& ec);

// The carnê-leão rows (table 12) of people who are no longer dependants
// (a non-blank CPFDEPEN not among the dependants' CPFs) are deleted. Answers
// how many.
Result<int> DropCarneRowsOfFormerDependants(EntryContext& ec);

// ---- the auxiliary list of payees

// Adds (name, CPF/CNPJ, code) to table 53 when no line has that name (the
// table is opened shared in its area when it is not open, and closed again).
// Answers whether a line was added.
Result<bool> SendToPayees(EntryContext& ec, const std::string& name, const std::string& id,
                          int code);

// Looks `code` up in a code table (47 dependants, 49 payments): found, its
// description is shown in a box titled "Descrição" and the code answered;
// not found, the table's list opens and the chosen code is answered (nullopt
// when the operator left it). A table that is not installed accepts the code.
Result<std::optional<int>> LookUpCode(EntryContext& ec, int table, int code);

}  // namespace dodu::entry

#endif  // DODU_ENTRY_PEOPLE_PROFILES_H_
