// The slips of a set of DARFs (FAZ_DARF): the quotas or months a set spans,
// each looked up, charged and filled, ready for the print library to lay out.
#ifndef DODU_DARF_DARF_RUN_H_
#define DODU_DARF_DARF_RUN_H_

#include <span>
#include <vector>

#include "darf/darf.h"

namespace dodu::darf {

// The slips of quotas or months `set.first` .. `set.last` of the taxpayer in
// `src`, each looked up silently, charged on `set.payment` and filled (texts
// and reference); nothing due leaves that slip out. `set` carries the choices
// of the screen (kind, range, payment date, CDARFUTU, gain number, holder or
// dependant, the typed fields of a free DARF); the due date and first business
// day typed on the screen belong to the slip of `set.number`. A SELIC month
// missing for a late payment fails with the tax library's kNotFound. In a run
// over several taxpayers (`batch`) the quotas the taxpayer's automatic debit
// pays are left out (SkippedByAutomaticDebit over `DEBITAUT` and `DENTREGA` of
// `src.vars`).
Result<std::vector<Darf>> SlipsOf(const Darf& set, const DarfSources& src,
                                  std::span<const tax::SelicRow> selic, const Date& today,
                                  bool batch = false);

}  // namespace dodu::darf

#endif  // DODU_DARF_DARF_RUN_H_
