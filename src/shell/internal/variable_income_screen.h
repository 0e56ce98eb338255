// Screen 9 of a declaration: the monthly variable-income statements of the
// holder (options 91, 92, 93) or of one dependant chosen from a list box
// (94, 95, 96), one column at a time: '1' common operations, '2' day trade,
// '3' real-estate funds (`DeclarationState::day_trade`).
//
// The statement is read from the work copy of table 07 (ZER_RENVAR and
// PRENCHE_MAT: declaration::ReadStatement), shown in a grid of numbers (the
// line labels frozen on the left, the twelve months to the right; 28 lines for
// the stock columns, 10 for the funds) and recomputed after every accepted
// cell (SOMA_RENVAR). The cell rules (browse profile 14) refuse the computed
// lines with "Não é permitido inserir valor nesse campo." and, in the
// day-trade statement, the lines of the common column with "Lance o valor do
// imposto pago na operação comum". Leaving the grid shows "Gravando.." and
// writes the statement back (GRAVA_RV); Esc, Tab, Shift Tab, a screen-change
// key or the program's exit request end the screen, anything else reopens the
// grid. On the way out the declaration's variable-income figures are
// recomputed (CALC_GRV). Texts drawn are code page 850.
#ifndef DODU_SHELL_INTERNAL_VARIABLE_INCOME_SCREEN_H_
#define DODU_SHELL_INTERNAL_VARIABLE_INCOME_SCREEN_H_

#include <string>
#include <string_view>

#include "entry/entry_context.h"
#include "entry/grid_model.h"
#include "screen/keys.h"
#include "shell/internal/declaration_screen.h"
#include "tax/variable_income.h"

namespace dodu::shell {

inline constexpr int kScreenVariableIncome = 9;

// The grid of a statement's column ('3' the fund grid MRENFIN, any other the
// stock grid MRENVAR): the label column headed by the column's title, 31 wide,
// and the twelve month columns; labels filled in, every month zero.
entry::GridModel VariableIncomeGrid(char column);
// The line labels of the column's grid (code page 850), line 1 first.
std::string_view VariableIncomeLabel(char column, int line);

// The statement into the grid's month cells and back.
void StatementToGrid(const tax::Statement& s, entry::GridModel& grid);
tax::Statement GridToStatement(const entry::GridModel& grid, char column);

// Runs screen 9 for `c.state` and returns the key that ended it (Esc also when
// the dependants' list was left without a choice).
screen::Key RunVariableIncomeScreen(ScreenContext& c, entry::EntryContext& entry);

// Registers screen 9; `entry` must outlive the registry.
void RegisterVariableIncomeScreen(ScreenRegistry& screens, entry::EntryContext& entry);

}  // namespace dodu::shell

#endif  // DODU_SHELL_INTERNAL_VARIABLE_INCOME_SCREEN_H_
