// The print run without an operator (the batch command line): a report of the
// print run for the taxpayers named, every declaration loaded for printing
// (print_input.h), asking nothing, into one print output; and the declaration
// printout's page routine with a station's settings.
#ifndef DODU_DECLARATION_REPORT_RUN_H_
#define DODU_DECLARATION_REPORT_RUN_H_

#include <string>
#include <vector>

#include "platform/status.h"
#include "print/run_driver.h"

namespace dodu::print {
class PrintOutput;
}  // namespace dodu::print

namespace dodu::store {
struct OpenerContext;
class WorkAreas;
}  // namespace dodu::store

namespace dodu::declaration {

struct StationContext;

// Before the parts of the whole declaration this version does not print
// (print::RunSummary::omitted), UTF-8.
inline constexpr char kOmittedTitle[] = "Não impresso nesta versão: ";
// The name of such a part ("gains", "notes", "rural"), UTF-8; another part as given.
std::string OmittedPartName(const std::string& part);

// The batch run: report `queimp` / `quemod` / `quepag`, `copies` copies, for the
// taxpayers of `cpfs` in the data folder of `ctx`, into `out`, asking nothing
// (the answers are print::RunAnswers' defaults but the letter's name; a table held by another
// terminal is waited for at most `wait_limit_ms`). A CPF not in the register
// is skipped with its reason ("CPF não cadastrado"). Nothing is dispatched.
struct BatchReport {
  int queimp = 1, quemod = 1, quepag = 1;
  int copies = 1;
  std::vector<std::string> cpfs;
  std::string destination;  // for the separator lines
  std::string letter;       // report 8: the letter template's name (NOMCART)
  int wait_limit_ms = 30000;
};
// `hooks.load` unset: LoadForPrinting with the report's wait limit. Fails only
// when the register cannot be read or the output cannot be written.
Result<print::RunSummary> RunReportFor(store::OpenerContext& ctx, store::WorkAreas& areas,
                                       const BatchReport& report, const print::RunHooks& hooks,
                                       print::PrintOutput& out);

// The declaration printout as the run's page routine with the station's
// settings: `lines_per_page`, a destination other than "NAO DOS", today and
// the time of the station's clock when this is called, the status texts of
// table 66 (area 66, read now), the capital-gain statements after the whole
// declaration and as page 6 (every gain, nothing asked: gains_report.h), with
// the country names of the installation. Nothing else of the hooks is set.
print::RunHooks StationPrintoutHooks(StationContext& st, int lines_per_page);

}  // namespace dodu::declaration

#endif  // DODU_DECLARATION_REPORT_RUN_H_
