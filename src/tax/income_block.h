// The totals block under the income lists of screen 1: the titular's and the
// dependants' figures side by side, from the income lines and the figures the
// annual calculation left in the declaration variables. Pure: nothing here
// writes, the screen draws what it answers.
#ifndef DODU_TAX_INCOME_BLOCK_H_
#define DODU_TAX_INCOME_BLOCK_H_

#include <vector>

#include "core/decimal.h"
#include "core/variables.h"

namespace dodu::tax {

using core::Decimal;

// One side of the block (titular or dependants).
struct IncomeBlockSide {
  Decimal company;          // "P. Jurídica": line 01 / 02
  Decimal thirteenth;       // "13ro Salário": I4_01 / I4_06
  Decimal individuals;      // "P.Físi/Exter.": lines 03 + 49 / 04 + 50
  Decimal cumulative;       // "Receb. Acumul.": lines 05 / 06
  Decimal exempt;           // "Isentos"
  Decimal exclusive;        // "Trib. Fonte"
  Decimal withheld;         // "Rec. Fonte": lines 27 / 28
  Decimal social_security;  // "Prev./INSS"
  Decimal carne_leao;       // "Carnê Leão": lines 29 / 30
  Decimal rra_withheld;     // "Retido RRA": the side's part of line 34
  Decimal rra_due;          // "Devido RRA": the side's part of line 25
};

struct IncomeBlock {
  IncomeBlockSide titular, dependants;
  Decimal abroad;  // "Exterior": line 32
};

// The block from the income lines of table 02 (every kind; the carnê-leão
// kinds are left aside) and the variables I13_03, I13_04, I13_29, I13_30,
// I13_32, I13_44, I13_45, I13_49, I13_50, CARNEINSS and CARNEDEPEN (absent ones
// read as 0).
//
// The titular's side holds the company lines "J" and the cumulative lines of
// the titular (I1_11 not "N"); the dependants' the lines "D" and their
// cumulative lines. "Prev./INSS" is the side's company social security, its
// carnê-leão social security and its cumulative-income social security taxed
// in the adjustment.
//
// "Isentos": the dependants' is the sum of the exempt columns of their lines;
// the titular's I13_44 less that, not below zero. "Trib. Fonte": the
// dependants' is the sum of their exclusive columns plus their cumulative
// income taxed exclusively (I4_07); the titular's I13_45 less that, less both
// thirteenth salaries, not below zero. The thirteenth salary has a row of its
// own on both sides, so neither side counts it again under "Trib. Fonte".
IncomeBlock IncomeBlockOf(const std::vector<const core::Variables*>& income,
                          const core::Variables& vars);

}  // namespace dodu::tax

#endif  // DODU_TAX_INCOME_BLOCK_H_
