// The variable-income statements of a declaration as printed pages: for the
// holder and then for each dependant with a CPF, the stock-market statement
// (twelve months of the 28-line table, common and day-trade columns) and the
// real-estate fund statement (four quarters of the 10-line table). They read
// the variable-income rows of table 07 as stored: TIPO_BEM 4, the line in
// RVAR_NRO, the column in DAY_TRADE ("1" common, "2" day trade, "3" funds), the
// person in CPF_DEPE (blank for the holder) and the months in REC_MES01..12.
//
// Each statement starts on a new page; a page starts with the page header (a
// hook: the declaration printout's) and the statement's title; after a month
// or a quarter a row past 50 ends the page. Amounts "@Ez 999,999,999.99".
#ifndef DODU_PRINT_INTERNAL_RUN_VARIABLE_INCOME_H_
#define DODU_PRINT_INTERNAL_RUN_VARIABLE_INCOME_H_

#include <functional>
#include <string>

#include "platform/status.h"
#include "print/declaration_data.h"
#include "print/print_output.h"

namespace dodu::print {

struct VariableIncomeOptions {
  std::string lin_div1 = std::string(79, '-');
  // The page header at row 0 of a new page; unset prints none. The statement
  // goes on in the row after the header's last.
  std::function<void(PrintOutput&, const DeclarationData&)> header;
};

enum class StatementKind { kStockMarket = 1, kFunds = 2 };

// Whether `person` (blank: the holder; else a dependant's CPF) has rows of the
// statement.
bool HasStatement(const DeclarationData& d, StatementKind kind, const std::string& person);

// GRV_IMP: every statement of the declaration, in the order above. Answers how
// many statements were printed.
int GRV_IMP(PrintOutput& out, const DeclarationData& d, const VariableIncomeOptions& options);

// IMP_APURA(kind, person): one statement on new pages.
void IMP_APURA(PrintOutput& out, const DeclarationData& d, const VariableIncomeOptions& options,
               StatementKind kind, const std::string& person);

// MOSNOME(period, kind, person): one month (1..12) of the stock-market
// statement or one quarter (1..4) of the fund statement, from the current row.
void MOSNOME(PrintOutput& out, const DeclarationData& d, const VariableIncomeOptions& options,
             int period, StatementKind kind, const std::string& person);

// " do Titular", or " do Dependente CPF 999.999.999-99".
std::string PersonText(const std::string& person);

}  // namespace dodu::print

#endif  // DODU_PRINT_INTERNAL_RUN_VARIABLE_INCOME_H_
