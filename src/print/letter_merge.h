// The mail merge of letter templates (IMPR_MAIL): a field in a template is its
// name between the code-page-850 characters 0xAE and 0xAF ("«Nome»"), and is
// replaced by the taxpayer's value of the register record (table 09) in the
// field's own mask; the three fees and the tax text are computed here. The
// merged text is printed with the template's layout (letter_template.h) or
// returned as text, for the body of an e-mail.
#ifndef DODU_PRINT_LETTER_MERGE_H_
#define DODU_PRINT_LETTER_MERGE_H_

#include <string>
#include <string_view>
#include <vector>

#include "core/decimal.h"
#include "core/variables.h"
#include "print/letter_template.h"
#include "print/print_output.h"
#include "tax/balance.h"

namespace dodu::print {

inline constexpr char kFieldOpen = '\xAE';   // «
inline constexpr char kFieldClose = '\xAF';  // »

// The 43 fields in their order ("CPF", "Nome", ... "DebAuto"); field n is
// element n - 1.
const std::vector<std::string>& MergeFieldNames();
inline constexpr int kMergeFieldCount = 43;

// The office's fee rates (VAL_BYTE, VAL_SEG, VAL_MIN of the installation).
struct FeeRates {
  core::Decimal per_kilobyte;
  core::Decimal per_minute;
  core::Decimal minimum;
};

// The fees of the taxpayer whose register record is `vars` (TAM_USO bytes,
// TEM_USO seconds), as tax::OfficeFeesOf computes them.
tax::OfficeFees FeesOf(const core::Variables& vars, const FeeRates& rates);

// The printed value of field `number` (1..43; "" for another number) for the
// register record `vars` and its fees. A variable `vars` lacks prints as a
// blank text, zero or the blank date.
std::string MergeFieldValue(int number, const core::Variables& vars, const tax::OfficeFees& fees);

// `text` with every occurrence of each field replaced by its value; a name
// between the marks that is no field stays as written.
std::string MergeFields(std::string_view text, const core::Variables& vars,
                        const tax::OfficeFees& fees);

// IMPR_MAIL: `t` merged for `vars` and printed into `out` with its layout
// (PrintTemplate).
void PrintMerged(PrintOutput& out, const LetterTemplate& t, const core::Variables& vars,
                 const FeeRates& rates);

// `t` merged for `vars` as text, without printing: the wrapped lines of the
// template's width, each ended by CR LF (TemplateAsText), code page 850. The
// body of an e-mail to the taxpayer.
std::string MergedText(const LetterTemplate& t, const core::Variables& vars,
                       const FeeRates& rates);

}  // namespace dodu::print

#endif  // DODU_PRINT_LETTER_MERGE_H_
