// The rural cash book (report 4, FOLHA page 10): the ledger entries of the
// activity in Brazil (table 19) on the cash-book machinery of cash_book.h,
// each entry of a property owned in part taken at the owner's share outside
// the digital cash book, the digital cash book's second row, the month totals
// of the rural core and, when asked, the summary of the months.
#ifndef DODU_PRINT_RURAL_CASH_BOOK_H_
#define DODU_PRINT_RURAL_CASH_BOOK_H_

#include <vector>

#include "print/cash_book.h"
#include "print/declaration_data.h"
#include "print/print_output.h"
#include "print/rural_annex.h"

namespace dodu::print {

// The ledger mode (TIPO_LANCA) of the activity in Brazil; 0 without its record.
int RuralLedgerMode(const DeclarationData& d);

// The book's entries: DT_LC, DESCR, VALOR (TIPOCR "D" an expense). Outside
// the digital cash book an entry whose property NROIMO is one of the
// activity's list is taken at that property's share I2R_04 / 100; a number
// naming no property takes the entry whole. In the digital cash book every
// entry is whole and has its second row: "cpf/cnpj:" with the participant,
// the document kind and number, "Banco" with the account and "Imo" with the
// property number.
std::vector<CashEntry> RuralCashEntries(const DeclarationData& d);

// The book for the taxpayer of `d`: nothing in ledger mode 1 (totals only);
// otherwise the entries with the month totals of tax::SumRuralLedger (the
// activity's grid), then with `summary` (IMPR_RESU) the months' page.
void RuralCashBook(PrintOutput& out, const DeclarationData& d, CashBookOptions book,
                   bool summary, const RuralAnnexOptions& o);

}  // namespace dodu::print

#endif  // DODU_PRINT_RURAL_CASH_BOOK_H_
