/*
 * Fits the FOLHA declaration printout into the print run. FolhaOptionsFor builds the printout's
 * options from the run's answers, the station settings and the variables DeclareRunVariables put
 * into the declaration. UseDeclarationPrintout installs the page, gains and page-header hooks on
 * RunHooks. Each hook calls the settings function again when it runs and uses default settings
 * when none is given.
 */
#include "print/run_folha.h"

#include <utility>

#include "print/gain_statement.h"

namespace dodu::print {
namespace {

// Truncates a numeric variable to a whole number, e.g. 3.9 gives 3. An absent or non-numeric
// variable gives `otherwise`.
int WholeNumber(const DeclarationData& d, const char* name, int otherwise) {
  if (!d.vars.Has(name) || d.vars.Type(name) != core::ValueType::kNumber) return otherwise;
  return static_cast<int>(d.vars.Number(name).ToScaled(0, core::Rounding::kTruncate));
}

}  // namespace

FolhaOptions FolhaOptionsFor(const RunAnswers& answers, const PrintoutSettings& settings,
                             const DeclarationData& d) {
  FolhaOptions o;
  o.report = WholeNumber(d, "QUEIMP", kReportOfficial);
  o.page_set = WholeNumber(d, "QUEPAG", 1);
  o.print_empty_sources = answers.imptudo == "S";
  // CSOPAG is "S"/"N" for the payments and "1".."3" for the assets; only "N"
  // narrows the payments to a code range.
  o.all_payments = answers.csopag != "N";
  o.first_code = answers.ndesini;
  o.last_code = answers.ndesfim;
  // Only "2" and "3" set an asset choice, as the digit's value; "1", "S" and "N" leave the
  // FolhaOptions default.
  if (answers.csopag == "2" || answers.csopag == "3") o.asset_choice = answers.csopag[0] - '0';
  o.lines_per_page = settings.lines_per_page;
  o.nao_dos = settings.nao_dos;
  o.today = settings.today;
  o.time = settings.time;
  // Without a status_text function the status text keeps its default.
  if (settings.status_text) o.status_text = settings.status_text(WholeNumber(d, "ESTATUS", 0));
  o.status_line = settings.status_line;
  return o;
}

void UseDeclarationPrintout(RunHooks& hooks, std::function<PrintoutSettings()> settings) {
  hooks.page = [settings](PrintOutput& out, const DeclarationData& d, const RunAnswers& answers,
                          int page) -> Status {
    const PrintoutSettings s = settings ? settings() : PrintoutSettings{};
    // Pages above 5 need the later function. Without it the page fails with kNoRoutineReason,
    // which the driver reports for the taxpayer instead of printing an empty page.
    if (page > 5 && !s.later) return Status::Invalid(kNoRoutineReason);
    FolhaHooks later;
    later.later = s.later;
    return FOLHA(out, d, FolhaOptionsFor(answers, s, d), page, later);
  };
  hooks.gains = [settings](PrintOutput& out, const DeclarationData& d,
                           const RunAnswers& answers) -> Status {
    const PrintoutSettings s = settings ? settings() : PrintoutSettings{};
    GainStatementOptions o;
    o.lin_div1 = answers.separators.lin_div1;
    o.country_name = s.country_name;
    o.status_line = s.status_line;
    return PrintDeclarationGains(out, d, o);
  };
  // The header of the statements printed after the declaration; no answer
  // changes it.
  hooks.page_header = [settings](PrintOutput& out, const DeclarationData& d) {
    const PrintoutSettings s = settings ? settings() : PrintoutSettings{};
    FolhaHeader(out, d, FolhaOptionsFor(RunAnswers{}, s, d));
  };
}

}  // namespace dodu::print
