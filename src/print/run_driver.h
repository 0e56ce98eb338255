// The print run over a list of taxpayers (FAZIMP's printing loop, IMPRESSAO
// and IMP_NOMES): for each taxpayer the declaration is loaded, the report kind
// decides what prints (pages through the page hook, the DARF run, the register
// listing), the copies are repeated, the whole declaration gets its extra
// statements, and the taxpayer's output is closed. The run stops as soon as
// printing is abandoned; what was printed stays in the output, which the caller
// dispatches once.
//
// The pages and the reports of other parts of the program are hooks. A hook
// the report needs and that is not set does not print an empty page: the
// taxpayer is skipped with a reason in the summary. A taxpayer whose
// declaration fails to load is skipped the same way, never printed half empty.
//
// No screen and no table here: loading, the pause check and the hooks come
// from the caller (shell/internal/print_run.h puts the station behind them).
#ifndef DODU_PRINT_RUN_DRIVER_H_
#define DODU_PRINT_RUN_DRIVER_H_

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/status.h"
#include "print/declaration_data.h"
#include "print/print_output.h"
#include "print/run_plan.h"

namespace dodu::print {

// The answers asked at the start of a run, read by the pages (code page 850).
// The defaults are the answers of a run that asks nothing (the batch run).
struct RunAnswers {
  std::string imptudo = "N";  // "S": company-income lines even without values
  std::string noque = "3";    // page 17: "1" income, "2" cash-book expenses, "3" both
  std::string csopag = "S";   // payments: "S" all, "N" a code range; assets "1".."3"
  int ndesini = 0, ndesfim = 99;  // the code range
  int questat = 1;                // notes: 1 all, 2 warnings, 3 personal notes, 4 OK filled
  std::string cnomeres;           // responsible person of the income statement (40)
  int ndesloc = 0;                // vertical offset of pre-printed DARF sheets
  std::string cnomeusu;           // operator of the access report (22), empty = all
  std::string nomcart;            // letter template
  // The month range of the cash books (ESCOLHE_COMO): QUEMES 1 every month,
  // 2 one month, 3 a range; the months; AVANCA_PAG a new page each month,
  // CALC_SALD the balance before the first month, IMPR_RESU the rural cash
  // book's summary of every month.
  int quemes = 1;
  int first_month = 1, last_month = 12;
  std::string avanca_pag = "S", calc_sald = "N", impr_resu = "N";
  // The labels (report 14) as the terminal keeps them: MARESQ the left
  // offset, INIFOL the first row, LINETI the label height, NRO_LIN the rows
  // per sheet.
  int maresq = 0, inifol = 0, lineti = 6, nro_lin = 60;
  // The register listing (report 12): the order 1..6, the status range
  // (nullopt: every status), the tax filter 1..4, the summary (or the
  // complete list) and condensed labels.
  int cad_order = 1;
  std::optional<std::pair<int, int>> statuses;
  int cad_tax = 1;
  bool cad_summary = true;
  bool cad_condensed = false;
  Separators separators = SeparatorsFor("");
};

// What the run prints (the print selection).
struct RunRequest {
  int queimp = 1, quemod = 1, quepag = 1;
  Whom whom = Whom::kOne;
  int copies = 1;  // NRO_VIAS
};

struct RunTaxpayer {
  std::string cpf;     // 11 characters
  std::string name;    // NOMECONTR, code page 850
  std::string folder;  // the data folder of its register (QUECON 4); may be empty
  int estatus = 0;     // ESTATUS of the register
};

// A taxpayer the run passed over, and why (code page 850 text for the operator).
struct SkippedTaxpayer {
  RunTaxpayer taxpayer;
  std::string reason;
};

struct RunSummary {
  std::vector<std::string> printed;  // CPFs, in run order
  std::vector<SkippedTaxpayer> skipped;
  // Parts of the whole declaration left out because this program has no
  // routine for them (the hook is not set) while a taxpayer printed has
  // something for them: "gains" (a capital gain of kinds 1 to 3 in table 07),
  // "notes" (rows of table 11), "rural" (rural activity).
  std::vector<std::string> omitted;
  bool abandoned = false;  // CAN_IMP: the operator stopped the run
};

// Where a run's text goes: one output for the taxpayer being printed, closed
// (IMP_NOMES) after each one.
class RunOutput {
 public:
  virtual ~RunOutput() = default;
  virtual PrintOutput& out() = 0;
  virtual Status EndTaxpayer(const RunTaxpayer& t) = 0;
};

// A report printed once over the run's taxpayers instead of once for each
// (the fees list): each taxpayer's declaration, loaded as the report's pages
// load it, is added in run order, and the end closes the report.
class RunListing {
 public:
  virtual ~RunListing() = default;
  // kCancelled abandons the run; another failure skips the taxpayer (an I/O
  // error of the output ends the run).
  virtual Status Add(PrintOutput& out, const DeclarationData& d) = 0;
  virtual Status End(PrintOutput& out) = 0;
};

using PageHook =
    std::function<Status(PrintOutput&, const DeclarationData&, const RunAnswers&, int page)>;
using ReportHook = std::function<Status(PrintOutput&, const DeclarationData&, const RunAnswers&)>;

struct RunHooks {
  // INIVAR: the taxpayer's declaration with the tables of `range` (nullopt:
  // the register record only). A failure skips the taxpayer; kCancelled (Esc
  // while waiting for a table) abandons the run.
  std::function<Result<DeclarationData>(const RunTaxpayer&, std::optional<TableRange> range)> load;
  PageHook page;               // FOLHA(page)
  ReportHook darf;             // report 5: PREP_DARF for the taxpayer
  ReportHook register_report;  // report 12: IMPR_CAD
  // After the pages of the whole declaration, in this order:
  ReportHook gains;  // every capital gain of kinds 1..3 (IMPRGAN(5)), each ending its page
  // The variable-income statements; unset: GRV_IMP of run_variable_income.h
  // with `page_header`.
  ReportHook variable_income;
  ReportHook notes;  // ANOTE_ESP
  std::function<Status(PrintOutput&, const DeclarationData&, const RunAnswers&, bool brazil)>
      rural;  // FAZ_RURAL1 and FAZ_RURAL2 for Brazil ("S") or abroad ("N")
  // CABEC_PAG(0) for the statements printed here; unset prints none.
  std::function<void(PrintOutput&, const DeclarationData&)> page_header;
  // PAREIMP between pages: true when the operator abandons printing.
  std::function<bool()> abandon;
  // The listing of a report printed once over the run (RunListing), or
  // nullptr when the report prints for each taxpayer. Unset: none is.
  std::function<std::unique_ptr<RunListing>(const RunRequest&, const RunAnswers&)> listing;
};

// The reason given for a taxpayer whose report has no routine in this program.
inline constexpr char kNoRoutineReason[] = "Relatório não disponível nesta versão";

// Runs `taxpayers` in order; a report with a listing (RunHooks::listing) adds
// each loaded taxpayer to it and ends it once after the last one added (also
// when the run was abandoned). OK with the summary, also when taxpayers were
// skipped or the run was abandoned; the error of the output (EndTaxpayer, a
// page hook's I/O failure) otherwise, the output then holding what was written.
Result<RunSummary> RunTaxpayers(RunOutput& output, const RunRequest& request,
                                const RunAnswers& answers, const RunHooks& hooks,
                                const std::vector<RunTaxpayer>& taxpayers);

// Why the report of `request` cannot print with `hooks` (the routine it needs
// is not set), or nullopt when it can.
std::optional<std::string> MissingRoutine(const RunRequest& request, const RunHooks& hooks);

struct TaxpayerPrinted {
  bool abandoned = false;
  std::vector<std::string> omitted;  // as RunSummary::omitted
};

// IMPRESSAO for one taxpayer whose declaration is loaded: what the plan prints,
// then the form feed of a single-taxpayer run. For the whole declaration the
// pages 1..5 come from the page hook and its sixth part is the capital gains,
// the variable-income statements, the notes and the rural pages (never the
// page hook's page 6, which is the gains report on its own); page 7 is the
// variable-income statements. The report's routines must be set (see
// MissingRoutine; kInvalid otherwise, nothing printed). A hook's failure is
// returned as it is.
Result<TaxpayerPrinted> PrintTaxpayer(PrintOutput& out, const RunRequest& request,
                                      const RunAnswers& answers, const RunHooks& hooks,
                                      const DeclarationData& data);

// The run state the pages read as variables (LIN_DIV1..3, the answers, the
// selection, the year texts), declared into `vars`.
void DeclareRunVariables(core::VariableMap& vars, const RunRequest& request,
                         const RunAnswers& answers);

}  // namespace dodu::print

#endif  // DODU_PRINT_RUN_DRIVER_H_
