// The monthly variable-income statements of a declaration and the declaration
// figures derived from them.
//
// A statement belongs to one person (the holder, blank, or a dependant's CPF)
// and one column: '1' common operations and '2' day trade on the stock,
// commodities and futures exchanges (28 lines each), '3' real-estate funds (10
// lines). Each line holds twelve months, January to December. The operator
// types the month's net result per market and the tax withheld or paid; the
// recomputation carries losses and withheld tax from month to month, computes
// the tax base, the tax (15 % common operations, 20 % day trade and funds,
// truncated to cents) and the tax to pay.
//
// Stored, every non-empty line of a statement is one row of table 07 with
// `TIPO_BEM` 4, `BEM_NRO` 0, `RVAR_NRO` the line, `DAY_TRADE` the column,
// `CPF_DEPE` the person and `REC_MES01..12` the months. The functions here work
// on those rows as plain values; reading and writing the table is the
// declaration library's.
//
// Stock lines: 1..13 market results (typed), 14 net result, 15 loss of the
// previous month (January typed), 16 base, 17 loss to carry, 18 common tax,
// 19 day-trade tax, 20 tax due, 21 day-trade withholding (typed), 22 earlier
// day-trade withholding (January typed), 23 day-trade withholding to offset,
// 24 withholding of the month on common operations (typed, common column),
// 25 earlier such withholding (January typed), 26 such withholding to offset,
// 27 tax to pay, 28 tax paid (typed, common column).
// Fund lines: 1 net result (typed), 2 loss of the previous months (January
// typed), 3 base, 4 loss to carry, 5 tax due, 6 withheld balance of earlier
// months (January typed), 7 tax withheld in the month (typed), 8 withholding to
// offset, 9 tax to pay, 10 tax paid (typed).
#ifndef DODU_TAX_VARIABLE_INCOME_H_
#define DODU_TAX_VARIABLE_INCOME_H_

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/decimal.h"

namespace dodu::tax {

using MonthAmounts = std::array<core::Decimal, 12>;

inline constexpr int kVariableIncomeKind = 4;  // TIPO_BEM of the statement rows
inline constexpr char kCommonColumn = '1';
inline constexpr char kDayTradeColumn = '2';
inline constexpr char kFundColumn = '3';
inline constexpr int kStockLines = 28;
inline constexpr int kFundLines = 10;
// The day-trade column stores lines 1..26 (27 and 28 belong to the common one).
inline constexpr int kDayTradeStoredLines = 26;

// One row of table 07 as the statements read it.
struct VariableIncomeRow {
  int tipo_bem = kVariableIncomeKind;  // TIPO_BEM
  int bem_nro = 0;                     // BEM_NRO
  int line = 0;                        // RVAR_NRO
  std::string column;                  // DAY_TRADE, trimmed
  std::string person;                  // CPF_DEPE, trimmed ("" the holder)
  MonthAmounts months{};               // REC_MES01 .. REC_MES12
};

// Rows in the order of the work copy's key STRZERO(BEM_NRO,2) +
// STRZERO(RVAR_NRO,2) + DAY_TRADE, rows of equal keys in the order given
// (the index keeps them in record order).
std::vector<VariableIncomeRow> InKeyOrder(std::span<const VariableIncomeRow> rows);

// One statement: the column and its lines, lines[l - 1][m - 1] for line l and
// month m.
struct Statement {
  char column = kCommonColumn;
  std::vector<MonthAmounts> lines;

  bool IsFund() const { return column == kFundColumn; }
  int LineCount() const { return static_cast<int>(lines.size()); }
  core::Decimal& At(int line, int month) { return lines.at(line - 1).at(month - 1); }
  const core::Decimal& At(int line, int month) const { return lines.at(line - 1).at(month - 1); }
};

// ZER_RENVAR: the empty statement of a column (a column other than '2' or '3'
// is the common one).
Statement EmptyStatement(char column);

// SOMA_RENVAR: recomputes every computed line of every month, January to
// December, from the typed ones.
void RecomputeStatement(Statement& s);

// PRENCHE_MAT: the statement of `column` for `person` from the declaration's
// rows (any order; all persons, all columns), recomputed.
//   Fund column: the person's fund rows; lines 11..20 of the older layout go
//   into line 2, lines above 20 into line 6.
//   Stock columns: lines 1..17 from the column's own rows; line 19 from the
//   day-trade rows; lines 24 and 28 into the common statement only, from
//   common rows; line 18 from the common rows (the common statement computes
//   it; the day-trade statement must show the common tax as last computed,
//   never a copy stored with the day-trade rows earlier); lines 20..23 and
//   25..27 from the rows of both stock columns, the day-trade row read last.
// Within a line, a later row in key order overwrites an earlier one.
Statement LoadStatement(std::span<const VariableIncomeRow> rows, char column,
                        std::string_view person);

// The lines GRAVA_RV stores for a statement: each line with some month not
// zero, in line order; the day-trade column stops at line 26.
struct StoredLine {
  int line = 0;
  MonthAmounts months{};
};
std::vector<StoredLine> LinesToStore(const Statement& s);

// CALC_GRV's results.
struct VariableIncomeFigures {
  core::Decimal i3_20;    // recouped losses (exempt income)
  core::Decimal i4_03;    // net gains (exclusive taxation), never below zero
  core::Decimal i13_47;   // tax withheld and paid on variable income
  core::Decimal prejrva;  // total of the monthly losses, as a positive amount
  core::Decimal lucrrva;  // total of the monthly gains
};

// CALC_GRV over every variable-income row of the declaration (all persons),
// visited in key order; rows of another TIPO_BEM are ignored.
//   stock lines 14 (losses and gains), 15 (January: loss carried in), 16
//   (base), 17 (December: loss carried out, while the sum so far is
//   negative); withheld and paid tax: day-trade line 21, common lines 24 and
//   28;
//   fund lines 2 (January), 3 (base: gains, or losses), 4 (December); withheld
//   and paid tax: lines 7 and 10.
// Fund line 6 is a balance carried from month to month, not tax withheld: each
// withholding is counted once, in the month of line 7.
// Then I3_20 is the carried-in loss less the carried-out one (0 when none),
// I4_03 the base less I13_47 (0 when not positive), PREJRVA positive.
VariableIncomeFigures CalcGrv(std::span<const VariableIncomeRow> rows);

// Profile 14's rule for typing into a cell of a statement (month 1..12).
struct CellRule {
  bool accepted = true;
  std::string message;  // UTF-8; shown when refused (may be empty)
};
CellRule StatementCellRule(char column, int line, int month);

}  // namespace dodu::tax

#endif  // DODU_TAX_VARIABLE_INCOME_H_
