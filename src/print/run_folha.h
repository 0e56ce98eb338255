// The declaration printout (FOLHA) as the page routine of a print run: the
// run's selection and answers become the printout's options, and its page
// header heads the statements the run prints after the declaration.
#ifndef DODU_PRINT_RUN_FOLHA_H_
#define DODU_PRINT_RUN_FOLHA_H_

#include <functional>
#include <string>
#include <string_view>

#include "core/date.h"
#include "print/folha.h"
#include "print/run_driver.h"

namespace dodu::print {

// What the printout needs from the station beyond the run's selection.
struct PrintoutSettings {
  int lines_per_page = 60;  // NROLINHAS
  bool nao_dos = false;     // the destination is "NAO DOS"
  core::Date today;         // the official layout's summary title
  std::string time;         // "hh:mm:ss"
  // The description of a status code (table 66), code page 850; unset: blank.
  std::function<std::string(int estatus)> status_text;
  // The status line before the pages above 4 (UTF-8); may be unset.
  std::function<void(std::string_view)> status_line;
  // Pages 6 to 18 (the other reports reached through FOLHA). Unset: a page of
  // that range is not printed and the taxpayer is reported with
  // kNoRoutineReason, never given an empty page.
  std::function<Status(PrintOutput&, const DeclarationData&, int page)> later;
  // NOMPAIS of a country code (table 60) for the capital-gain statements;
  // unset: blank.
  std::function<std::string(const std::string& code)> country_name;
};

// The options FOLHA prints one taxpayer with: the report kind and page set
// the run declared into `d` (QUEIMP, QUEPAG, see DeclareRunVariables),
// IMPTUDO and the payment codes of page set 7 (CSOPAG "N" with
// NDESINI..NDESFIM) from `answers`, the rest from `settings`, and the status
// text of the taxpayer's ESTATUS.
FolhaOptions FolhaOptionsFor(const RunAnswers& answers, const PrintoutSettings& settings,
                             const DeclarationData& d);

// Sets `hooks.page` to FOLHA, `hooks.page_header` to its page header and
// `hooks.gains` to the capital-gain statements of the whole declaration
// (gain_statement.h, with the run's LIN_DIV1 and the settings' country names
// and status line). The settings are asked for at each page (the destination,
// the clock and the lines per page may change between runs). The other hooks
// are left as they are.
void UseDeclarationPrintout(RunHooks& hooks, std::function<PrintoutSettings()> settings);

}  // namespace dodu::print

#endif  // DODU_PRINT_RUN_FOLHA_H_
