// The capital gains report: the printed statement of one gain ("DEMONSTRATIVO
// DA APURACAO DOS GANHOS DE CAPITAL", IMPRGAN), the operator's choice of the
// gains to print (IMPGANHO, FOLHA's page 6) and every gain of kinds 1 to 3
// after the whole declaration.
//
// A statement reads the gain's row of table 07 and its cost rows of table 08
// as the print run loaded them (DeclarationData, tables 7 and 8) and prints
// what the gain screen computed and stored. The few figures the statement
// works out (the cost share of an exchange, the results R1..R5 of a property
// with its taxable gain, tax and exempt amount, Result 1 of a movable asset or
// a participation) are the gains library's (gains::StatementFiguresOf), so
// that what is printed and what is stored agree; the record is never written.
// A ratio with a zero divisor prints 0.
//
// Page control: 60 rows a page; a statement starts on a fresh page with its
// title block, a page break inside it repeats the title block and, inside a
// table, the table's heading; each statement ends its page. Texts are code
// page 850.
#ifndef DODU_PRINT_GAIN_STATEMENT_H_
#define DODU_PRINT_GAIN_STATEMENT_H_

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/status.h"
#include "print/declaration_data.h"
#include "print/print_output.h"

namespace dodu::print {

struct GainStatementOptions {
  std::string lin_div1 = std::string(79, '-');
  // NOMPAIS of a country code of table 60 (at most 40 characters are
  // printed); unset or unknown: blank.
  std::function<std::string(const std::string& code)> country_name;
  // The message line (UTF-8); may be unset.
  std::function<void(std::string_view)> status_line;
};

// The options of a taxpayer's run: LIN_DIV1 as the run declared it into the
// declaration's variables (DeclareRunVariables), else 79 dashes.
GainStatementOptions GainStatementOptionsFor(const DeclarationData& d);

// IMPRGAN(which) for the gain of `d` whose table-07 row is `row` (its cost
// rows are the rows of table 8 with its BEM_NRO): the whole statement from a
// fresh page, ending its page. `which` is the kind chosen (1..3), or 5 for
// currency and for gains of every kind; with 5 the message line shows
// "Imprimindo o Ganho de Capital nro " + the two-digit number.
Status IMPRGAN(PrintOutput& out, const DeclarationData& d, const core::VariableMap& row,
               const GainStatementOptions& options, int which);

// RunHooks::gains of a whole-declaration print: IMPRGAN(5) for every gain of
// kinds 1 to 3 in table order (never a currency gain nor the variable-income
// rows), each on its own pages.
Status PrintDeclarationGains(PrintOutput& out, const DeclarationData& d,
                             const GainStatementOptions& options);

// The operator's side of IMPGANHO. Texts are code page 850.
class GainChoice {
 public:
  virtual ~GainChoice() = default;
  // The choice box of `items` ("1 - Ganho de Imóveis" .. "5 - Todos os
  // Ganhos"): the item's digit, 0 for Escape.
  virtual int Kind(const std::vector<std::string>& items) = 0;
  // The gain number asked with `prompt` (two digits); nullopt for Escape.
  virtual std::optional<int> Number(const std::string& prompt) = 0;
  // A Yes/No question; Escape answers no.
  virtual bool YesNo(const std::vector<std::string>& lines) = 0;
};

// The answers of a run without an operator: "5 - Todos os Ganhos", number 0,
// no to every question.
class EveryGainChoice final : public GainChoice {
 public:
  int Kind(const std::vector<std::string>&) override { return 5; }
  std::optional<int> Number(const std::string&) override { return 0; }
  bool YesNo(const std::vector<std::string>&) override { return false; }
};

// The kind choice's items, code page 850.
std::vector<std::string> GainKindItems();

// IMPGANHO: the kind chosen through `choice`; for one taxpayer (the run's
// QUECON 1) and items 1 to 4 the number asked (0: every gain of the kind); a
// number that does not exist asks whether to try another; a statement printed
// by number asks "Imprime outro ganho?". Escape ends without printing. Item 4
// stands for currency (kind 5); item 5 prints every gain but the
// variable-income rows.
Status IMPGANHO(PrintOutput& out, const DeclarationData& d, const GainStatementOptions& options,
                GainChoice& choice);

}  // namespace dodu::print

#endif  // DODU_PRINT_GAIN_STATEMENT_H_
