/*
 * Gathers the figures that the printout's cash and balance parts need from one declaration. The
 * listed numeric and text variables are copied into a fresh map so that each one is declared
 * there. That map, the asset and debt rows (tables 4 and 5) and the payment and dependant rows
 * (tables 6 and 3) then go to the tax routines in a fixed order: asset totals, patrimony, payment
 * totals, balance inputs and balance. A last pass sums the paid amounts of table 6 by payment
 * code, and another marks whether any asset has code 1 to 28.
 */
#include "print/internal/folha_cash.h"

#include "print/folha_writer.h"

namespace dodu::print::folha {
namespace {

// The figures the balance reads; a declaration loaded for printing has them
// all, a partial one gets them as zero or blank.
constexpr const char* kNumbers[] = {
    "I9_2",    "I9_3",    "EMPRUR",  "OUTREC",   "ENTRADGP", "ISENTNAO", "EXGSUSP", "I13_08",
    "I13_44",  "I13_45",  "I4_03",   "LUCRRVA",  "I3_20",    "VALFUTUR", "I13_34",  "IMPOANTER",
    "I13_35",  "I13_46",  "I13_47",  "I13_48",   "AMORUR",   "PREJRVA",  "PREJVEN1", "PREJRUR",
    "DESPNAO", "OUTRDES", "CUSTOANO", "CUSTOANT", "DESPADRAO", "I13_09",  "I13_12",  "I13_18"};
constexpr const char* kTexts[] = {"SOMAG", "USAPADRAO", "SO_SIMPLES"};

// The pointers refer into `rows`, so they stay valid only while that vector lives and is not
// changed.
std::vector<const core::Variables*> Pointers(const std::vector<VariableMap>& rows) {
  std::vector<const core::Variables*> r;
  for (const VariableMap& m : rows) r.push_back(&m);
  return r;
}

}  // namespace

CashFigures CashFiguresOf(const DeclarationData& d) {
  CashFigures c;
  VariableMap filled;
  for (const char* n : kNumbers) filled.Declare(n, NumOf(d.vars, n));
  for (const char* n : kTexts) filled.Declare(n, TextOf(d.vars, n));

  const tax::AssetTotals totals = tax::AssetTotalsOf(Pointers(d.Rows(4)), Pointers(d.Rows(5)));
  c.patrimony = tax::Fi10_1(totals);
  c.payments = tax::PaymentTotalsOf(Pointers(d.Rows(6)), Pointers(d.Rows(3)));
  // BalanceInputsOf needs c.patrimony and c.payments from the two lines above, and VeSaldo works
  // only from c.in, so these steps must keep this order.
  c.in = tax::BalanceInputsOf(filled, c.patrimony, c.payments);
  c.balance = tax::VeSaldo(c.in);

  // The code ranges do not overlap, so a payment adds to at most one sum and codes outside them
  // add to none. For example, code 76 with 1200 paid adds 1200 to rents.
  for (const VariableMap& p : d.Rows(6)) {
    const int code = IntOf(p, "I6_3");
    const Decimal paid = NumOf(p, "I6_4");
    if (code == 80 || code == 81) c.donations += paid;
    if (code == 98) c.parties += paid;
    if (code >= 51 && code <= 69) c.lawyers += paid;
    if (code == 70 || code == 76) c.rents += paid;
    if (code == 99) c.others += paid;
    if (code == 90) c.adjustments += paid;
  }
  for (const VariableMap& a : d.Rows(4)) {
    const int code = IntOf(a, "I7_5");
    // upkeep_assets stays false when no row of table 4 has code 1 to 28, and once set it is never
    // cleared.
    if (code >= 1 && code <= 28) c.upkeep_assets = true;
  }
  return c;
}

}  // namespace dodu::print::folha
