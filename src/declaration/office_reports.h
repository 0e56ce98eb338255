// The office's reports (print/office_reports.h) on a station: the rows they
// read from the installation's usage log (table 73) and history (table 80),
// the station's facts they print (terminal, data folder, clock, status
// texts), FOLHA's pages 9, 16 and 18, the notes after the whole declaration
// and the fees list over the run's taxpayers, for the screens' print run and
// the batch run alike.
#ifndef DODU_DECLARATION_OFFICE_REPORTS_H_
#define DODU_DECLARATION_OFFICE_REPORTS_H_

#include <functional>
#include <string>
#include <vector>

#include "platform/env.h"
#include "platform/status.h"
#include "print/office_reports.h"
#include "print/run_driver.h"
#include "print/run_folha.h"

namespace dodu::declaration {

struct StationContext;

// Told (the first line also given as the skip reason) when the installation
// has no payroll statements file.
inline constexpr char kNoPayrollFile[] = "Não foi criado ainda o arquivo nesta pasta!";
inline constexpr char kNoPayrollFileHow[] = "Para criá-lo vá em importação/comprovante.";
// Told (and given as the skip reason) when the taxpayer has no history row.
inline constexpr char kNoHistory[] = "Cadastro histórico não encontrado!";

// The uses of `cpf` in the usage log of `installation_folder`, in the log's
// order; only those of `operator_name` (compared without blanks at the ends,
// upper case) unless it is blank. No log file: none. kCorrupt and the other
// store errors when the file cannot be read.
Result<std::vector<print::UsageRow>> UsageOf(platform::Env& env,
                                             const std::string& installation_folder,
                                             const std::string& cpf,
                                             const std::string& operator_name);

// The history rows of `cpf` in `installation_folder` (table 80), in the
// table's order. No history file: none.
Result<std::vector<print::HistoryYear>> HistoryOf(platform::Env& env,
                                                  const std::string& installation_folder,
                                                  const std::string& cpf);

// The office reports' options for `d` on the station: LIN_DIV1, LIN_DIV2 as
// the run declared them into `d`, the lines per page, today, the time and the
// status texts of `s`, the terminal and the data folder of the station.
print::OfficeReportOptions OfficeOptionsFor(StationContext& st, const print::PrintoutSettings& s,
                                            const print::DeclarationData& d);

// FOLHA's office pages: 9 (QUESTAT of `d`), 10 for report 10 (the cash book
// of income from individuals by the run's months, only in the monthly mode
// CAL_AUTO 3), 12 (the taxpayer's payroll
// statements signed by CNOMERES; kNoPayrollFile told and returned as
// kNotFound without the file), 16 (CNOMEUSU of `d`), 17 (NOQUE
// of `d`, after the page header of the declaration printout), 18
// (kNoHistory told and returned as kNotFound when the taxpayer has no
// history), 14 and 15 (the rural annex, rural_reports.h). kInvalid with
// print::kNoRoutineReason for another page.
Status OfficePage(StationContext& st, const print::PrintoutSettings& s, print::PrintOutput& out,
                  const print::DeclarationData& d, int page);

// Sets `hooks.rural` (UseRuralReports), `hooks.notes` (page 9 after the whole declaration, with the run's
// QUESTAT) and `hooks.listing` (report 11: the fees list with the
// installation's rates; report 14: the labels of the sheet kind with the
// run's label layout, the same taxpayer across the row in a run for one;
// report 12: the register listing by the run's answers, the labels placed by
// the label layout with "NAO DOS", at the defaults otherwise) with the
// settings asked for when they print. `st` outlives the hooks.
void UseOfficeReports(print::RunHooks& hooks, StationContext& st,
                      std::function<print::PrintoutSettings()> settings);

}  // namespace dodu::declaration

#endif  // DODU_DECLARATION_OFFICE_REPORTS_H_
