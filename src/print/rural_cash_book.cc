/*
 * Builds the rural cash book from the declaration's rows, keeping only those of the activity in
 * Brazil. The activity's record (table 15) gives the ledger mode, the property rows (table 16)
 * give the owner's shares, and the ledger rows (table 19) give the entries. RuralCashEntries turns
 * the ledger rows into printable entries. RuralCashBook sums the same rows through
 * tax::SumRuralLedger for the month totals, hands entries and totals to CashBook, and can add the
 * months' summary. Both functions call RuralLedgerMode, so the entries and the totals come from
 * the same mode.
 */
#include "print/rural_cash_book.h"

#include <string>

#include "print/folha_writer.h"
#include "tax/rural.h"

namespace dodu::print {
namespace {

using folha::DateOf;
using folha::IntOf;
using folha::NumOf;
using folha::TextOf;
using folha::Trim;

// Indexed by TIPODOC minus one. Each name is eight characters wide, so the second row keeps its
// columns whatever the kind.
constexpr const char* kDocumentKinds[] = {"N.Fiscal", "Fatura  ", "Recibo  ",
                                          "Contrato", "Folha   ", "Outros  "};

// Turns a percentage share into a factor: a share of 50 times 0.01 gives 0.5.
const core::Decimal kHundredth = *core::Decimal::Parse("0.01");

// Any ATV_BRASIL other than "N", a blank one included, counts as Brazil.
bool InBrazil(const core::VariableMap& r) { return Trim(TextOf(r, "ATV_BRASIL")) != "N"; }

// The shares of the activity's properties in Brazil, in list order.
std::vector<core::Decimal> Shares(const DeclarationData& d) {
  std::vector<core::Decimal> shares;
  // A property's position in this list is the NROIMO that ledger rows use: the first property in
  // Brazil is number 1.
  for (const core::VariableMap& p : d.Rows(16)) {
    if (InBrazil(p)) shares.push_back(NumOf(p, "I2R_04"));
  }
  return shares;
}

std::vector<const core::VariableMap*> Ledger(const DeclarationData& d) {
  std::vector<const core::VariableMap*> rows;
  for (const core::VariableMap& r : d.Rows(19)) {
    if (InBrazil(r)) rows.push_back(&r);
  }
  return rows;
}

// A TIPODOC of 3 prints "Recibo  ". A kind outside 1 to 6 prints eight blanks, so "Banco" and
// "Imo" stay in their columns.
std::string SecondRow(const core::VariableMap& r) {
  const int kind = IntOf(r, "TIPODOC");
  return "cpf/cnpj: " + folha::Fit(Trim(TextOf(r, "ID_PARTIC")), 18) + " " +
         (kind >= 1 && kind <= 6 ? kDocumentKinds[kind - 1] : "        ") + " " +
         folha::Fit(Trim(TextOf(r, "NUM_DOC")), 20) + " Banco " +
         std::to_string(IntOf(r, "COD_CONTA")) + " Imo " + std::to_string(IntOf(r, "NROIMO"));
}

}  // namespace

// The first record in Brazil decides, and rows abroad are skipped. With no such record the mode is
// 0.
int RuralLedgerMode(const DeclarationData& d) {
  for (const core::VariableMap& r : d.Rows(15)) {
    if (InBrazil(r)) return IntOf(r, "TIPO_LANCA");
  }
  return 0;
}

std::vector<CashEntry> RuralCashEntries(const DeclarationData& d) {
  const int mode = RuralLedgerMode(d);
  const std::vector<core::Decimal> shares = Shares(d);
  std::vector<CashEntry> entries;
  for (const core::VariableMap* r : Ledger(d)) {
    CashEntry e;
    e.date = DateOf(*r, "DT_LC");
    e.description = Trim(TextOf(*r, "DESCR"));
    e.expense = Trim(TextOf(*r, "TIPOCR")) == "D";
    e.value = NumOf(*r, "VALOR");
    // Outside the digital mode a NROIMO from 1 to the number of shares scales the value, cut to
    // two decimals. With a share of 50 and a VALOR of 100.05: 100.05 × 50 × 0.01 = 50.025, printed
    // as 50.02.
    const int property = IntOf(*r, "NROIMO");
    if (mode == tax::kLedgerDigital) {
      e.second_row = SecondRow(*r);
    } else if (property >= 1 && property <= static_cast<int>(shares.size())) {
      // The share as the core weighs it; the month totals are the core's.
      e.value = (e.value * shares[property - 1] * kHundredth).Truncate(2);
    }
    entries.push_back(std::move(e));
  }
  return entries;
}

void RuralCashBook(PrintOutput& out, const DeclarationData& d, CashBookOptions book,
                   bool summary, const RuralAnnexOptions& o) {
  const int mode = RuralLedgerMode(d);
  // Totals-only mode prints neither the book nor the summary.
  if (mode == tax::kLedgerTotalsOnly) return;
  std::vector<tax::RuralLedgerEntry> ledger;
  // The last field is true for a receipt, the opposite of CashEntry::expense, and the value stays
  // whole. The core applies the shares itself.
  for (const core::VariableMap* r : Ledger(d)) {
    ledger.push_back({DateOf(*r, "DT_LC"), NumOf(*r, "VALOR"), IntOf(*r, "NROIMO"),
                      Trim(TextOf(*r, "TIPOCR")) != "D"});
  }
  const tax::RuralMonths months = tax::SumRuralLedger(ledger, Shares(d), mode);
  // `book` is taken by value, so these settings change only this call's copy.
  book.rural = true;
  // Months are numbered from 1. `months` is captured by copy, so the callback keeps working after
  // this function returns.
  book.month_totals = [months](int m) {
    return CashMonth{months[m - 1].receipts, months[m - 1].expenses};
  };
  CashBook(out, d, RuralCashEntries(d), book);
  if (summary) RuralMonthsSummary(out, d, o);
}

}  // namespace dodu::print
