// The cash books (page 10): the entries of a book in date order, month by
// month, with the page heading, the opening balance, the month totals, the
// filler of a page per month and, when every month is printed, the pages
// numbered from 2 and the opening and closing terms with the page count. The
// book of income from individuals (report 10) feeds it the income lines of
// the declaration; the rural book its ledger entries.
#ifndef DODU_PRINT_CASH_BOOK_H_
#define DODU_PRINT_CASH_BOOK_H_

#include <functional>
#include <string>
#include <vector>

#include "core/date.h"
#include "core/decimal.h"
#include "print/declaration_data.h"
#include "print/print_output.h"

namespace dodu::print {

struct CashEntry {
  core::Date date;
  std::string description;  // code page 850
  core::Decimal value;
  bool expense = false;
  // A second row under the entry (the digital cash book's participant,
  // document, account and property); empty: none.
  std::string second_row;
};

// A month's receipts and expenses.
struct CashMonth {
  core::Decimal receipts, expenses;
};

struct CashBookOptions {
  std::string lin_div1 = std::string(79, '.');
  bool rural = false;
  // QUEMES 1 every month, 2 one month, 3 a range; the months.
  int quemes = 1, first_month = 1, last_month = 12;
  bool page_per_month = true;     // AVANCA_PAG (one month always)
  bool previous_balance = false;  // CALC_SALD
  // The month totals as the book's owner computes them (1..12); unset: the
  // sums of the entries printed. The rural book takes the activity's grid,
  // so its totals are the rural core's.
  std::function<CashMonth(int month)> month_totals;
};

// Prints the book of `entries` (any order; those without a date or outside
// the months are left out) for the taxpayer of `d` (its register variables
// name it in the heading and the terms). Nothing without an entry to print.
void CashBook(PrintOutput& out, const DeclarationData& d, std::vector<CashEntry> entries,
              const CashBookOptions& o);

// The entries of the book of income from individuals: the income lines of
// table 02 of kinds "F" (receipts) and "L" (cash-book expenses), each its
// date DT_LC, the payer or description I1_2 and the value I1_4.
std::vector<CashEntry> IncomeCashEntries(const DeclarationData& d);

}  // namespace dodu::print

#endif  // DODU_PRINT_CASH_BOOK_H_
