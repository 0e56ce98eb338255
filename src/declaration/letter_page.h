// The letter of a print run (report 8, FOLHA's page 8) on a station: the
// template the run asked for (NOMCART) read from the installation folder and
// merged for each taxpayer with the office's fee rates (print/letter_merge.h).
// The screens' print run and the batch run print it through the same page
// table (gains_report.h, UseGainsReport).
#ifndef DODU_DECLARATION_LETTER_PAGE_H_
#define DODU_DECLARATION_LETTER_PAGE_H_

#include <string>

#include "platform/env.h"
#include "platform/status.h"
#include "print/declaration_data.h"
#include "print/letter_merge.h"
#include "print/print_output.h"

namespace dodu::declaration {

struct InstallationSettings;

// VAL_BYTE, VAL_SEG and VAL_MIN of the installation's settings.
print::FeeRates FeeRatesOf(const InstallationSettings& inst);

// The path of the template `name` (as typed: ".TXT" added when it has no
// extension) in `installation_folder`, resolved case-insensitively; kInvalid
// for a name that is not a plain file name, kNotFound ("Carta não encontrada!")
// when there is no such file.
Result<std::string> LetterPath(platform::Env& env, const std::string& installation_folder,
                               const std::string& name);

// Prints the letter named by the run variable NOMCART of `d` for the taxpayer
// of `d` (its register record) into `out`, on a sheet of its own. The status
// of a template that cannot be found or read (the taxpayer is then skipped
// by the run with it as the reason).
Status PrintLetterPage(platform::Env& env, const std::string& installation_folder,
                       const print::FeeRates& rates, print::PrintOutput& out,
                       const print::DeclarationData& d);

// The letter `name` of `installation_folder` merged for the register record
// `vars`, as text and without printing (the body of an e-mail to the
// taxpayer): print::MergedText. The errors of LetterPath and of the read.
Result<std::string> MergedLetterText(platform::Env& env, const std::string& installation_folder,
                                     const std::string& name, const core::Variables& vars,
                                     const print::FeeRates& rates);

}  // namespace dodu::declaration

#endif  // DODU_DECLARATION_LETTER_PAGE_H_
