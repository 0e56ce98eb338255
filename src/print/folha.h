// The declaration printout (FOLHA): one taxpayer's declaration on paper, page
// by page, in either report kind, through the positioned output of the print
// work file.
//
//   page 1  identification, dependants, alimony recipients and heirs, company
//           income of the holder and of the dependants, the monthly table of
//           income from individuals and from abroad
//   page 2  exempt and exclusively taxed income with their sources, income
//           with suspended enforceability, income received cumulatively, tax
//           paid (official layout) and the payments
//   page 3  assets, debts, the spouse's figures and the estate's administrator
//   page 4  the summary of the calculation, the bank data, and either the
//           net-worth evolution or the cash balance
//   page 5  the cash-flow analysis
//
// Every other page number (6 to 18: the gains report, variable income, a
// letter, notes, cash books ...) belongs to another report and is handed to
// FolhaHooks::later, after the status line of that page.
//
// Page flow: each page starts with the header (CABEC_PAG) at the top of a fresh
// sheet. When the whole declaration is printed (page sets 1 to 4), page 1 does
// not end its sheet and page 2 goes on on the same sheet when fewer than 50
// rows were used; every other page ends its sheet (a blank row and a page
// break), so a run that calls FOLHA page after page gets one page break
// between pages and one after the last. A list longer than the sheet prints its
// partial totals ("VALORES PARCIAIS ", "SUBTOTAL"), breaks the page and repeats
// the header with the list's heading and column titles.
//
// Everything printed is read from DeclarationData as it is: the summary I13_*,
// the exempt and exclusive lines and the rows of the tables are taken as the
// calculation left them. The cash balance of pages 4 and 5 (RECEITA, DESPESA,
// SALDO and their items) is computed here from those figures by the tax
// library's balance. A variable or a row field the data lack prints as blank or
// zero. Texts go out in code page 850.
#ifndef DODU_PRINT_FOLHA_H_
#define DODU_PRINT_FOLHA_H_

#include <functional>
#include <string>
#include <string_view>

#include "core/date.h"
#include "print/declaration_data.h"
#include "print/print_output.h"
#include "platform/status.h"

namespace dodu::print {

// QUEIMP 1 and 2.
inline constexpr int kReportOfficial = 1;  // "DArevu modo Receita"
inline constexpr int kReportOffice = 2;    // the office's own layout
inline constexpr int kReportRuralCashBook = 4;

struct FolhaOptions {
  int report = kReportOfficial;  // QUEIMP: 1 official layout, 2 the office's; others for hooks
  int page_set = 1;              // QUEPAG 1..11
  // IMPTUDO "S": the office layout prints company-income sources without values.
  bool print_empty_sources = false;
  // CSOPAG of page set 7: true ("S") prints page 2 whole; false prints only the
  // payments with codes first_code..last_code (NDESINI, NDESFIM).
  bool all_payments = true;
  int first_code = 0;
  int last_code = 99;
  // CSOPAG of page set 8: 1 every asset; 2 only the assets whose code is
  // first_code..last_code (none: "Sem Bens na condicao pedida! "); 3 only the
  // assets whose details are pending by their completeness marks
  // (housekeeping::AssetPending; none: "Sem Bens com pendencia!").
  int asset_choice = 1;
  int lines_per_page = 60;  // NROLINHAS, 50..66
  // The destination "NAO DOS": separator lines of 80 and 135 characters instead
  // of 79 and 132.
  bool nao_dos = false;
  // The title of page 4 in the official layout: "RESUMO  - " + date + time.
  core::Date today;
  std::string time;  // "hh:mm:ss"
  // The text of the taxpayer's status (ESTATUS) for "Status:", cp850.
  std::string status_text;
  // The status line of pages above 4 (UTF-8); may be empty.
  std::function<void(std::string_view)> status_line;
  // CAN_IMP: when it points at true, FOLHA returns at once.
  const bool* cancelled = nullptr;

  // Page sets 1 to 4 print the whole declaration.
  bool Whole() const { return page_set >= 1 && page_set <= 4; }
  // Page 4 shows the cash balance (otherwise the net-worth evolution).
  bool WithBalance() const { return page_set != 2 && page_set != 3 && page_set != 10; }
};

struct FolhaHooks {
  // Pages 6 to 18; an absent hook prints nothing for them.
  std::function<Status(PrintOutput&, const DeclarationData&, int page)> later;
};

// Prints page `page` of the declaration `d` into `out`. Returns the first
// failure of the work file (the output keeps it, see PrintOutput::Flush) or of
// the hook; kInvalid for a page number outside 1..18.
Status FOLHA(PrintOutput& out, const DeclarationData& d, const FolhaOptions& o, int page,
             const FolhaHooks& hooks = {});

// CABEC_PAG(0): the page header (name, CPF, the kind of declaration and the
// exercise between separator lines) at row 0 of the sheet, for the statements
// of other reports printed with the declaration. When the output is not at the
// top of a sheet, the header starts a new one.
void FolhaHeader(PrintOutput& out, const DeclarationData& d, const FolhaOptions& o);

// The status line shown before page `page` (> 4) of report kind `report`
// (page 10 is the cash book of either report 4 or 10), UTF-8; empty for pages
// 1..4 and for page numbers without one.
std::string FolhaStatusLine(int page, int report);

}  // namespace dodu::print

#endif  // DODU_PRINT_FOLHA_H_
