// The rural-activity annex of a declaration (FOLHA pages 14 and 15, also
// after the whole declaration): for the activity in Brazil or abroad, the
// first part identifies the activity and the properties explored, with the
// months' receipts and expenses and the result; the second part holds the
// herd, the rural assets and the debts of the activity.
//
// A pure writer into a PrintOutput over the rows of tables 15 to 18 loaded
// with the declaration: the figures are the rural core's (tax/rural.h), read
// as the activity's record holds them; nothing is recomputed but the herd's
// final stock, which the core gives.
#ifndef DODU_PRINT_RURAL_ANNEX_H_
#define DODU_PRINT_RURAL_ANNEX_H_

#include <functional>
#include <string>

#include "core/decimal.h"
#include "print/declaration_data.h"
#include "print/print_output.h"

namespace dodu::print {

struct RuralAnnexOptions {
  std::string lin_div1 = std::string(79, '.');
  int lines_per_page = 60;  // NROLINHAS
  core::Decimal dollar_rate;  // NVALDOLAR, printed in the result abroad
  // NOMPAIS of a country code (table 60), code page 850; unset: blank.
  std::function<std::string(const std::string& code)> country_name;
};

// Which parts of the annex print (page set 1 both, 2 the first, 3 the second).
enum class RuralParts { kBoth, kFirst, kSecond };

// The annex of the activity of `brazil` (ATV_BRASIL "S") or abroad ("N") for
// the taxpayer of `d`. Each part starts a sheet with the rural header; the
// first part prints only when the activity's record (table 15) exists. A list
// continued on a new sheet repeats its heading after the header.
void RuralAnnex(PrintOutput& out, const DeclarationData& d, bool brazil, RuralParts parts,
                const RuralAnnexOptions& o);

// The rural cash book's summary: a sheet with the rural header and the
// months' receipts and expenses of the activity in Brazil with their totals.
// Nothing without the activity's record.
void RuralMonthsSummary(PrintOutput& out, const DeclarationData& d, const RuralAnnexOptions& o);

}  // namespace dodu::print

#endif  // DODU_PRINT_RURAL_ANNEX_H_
