// The office's reports printed through FOLHA's later pages and the print run:
// the warnings and personal notes of a declaration (page 9, also after the
// whole declaration), the fees to charge over the run's taxpayers (page 11),
// the access report from the usage log (page 16) and the history of earlier
// years (page 18).
//
// Pure writers into a PrintOutput: the rows of the installation's tables they
// read (usage log, history) are handed in by the caller, which reads them
// from the station's folders (declaration/office_reports.h). Divisions by zero
// in averages and percentages give 0.
#ifndef DODU_PRINT_OFFICE_REPORTS_H_
#define DODU_PRINT_OFFICE_REPORTS_H_

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/date.h"
#include "core/decimal.h"
#include "core/variables.h"
#include "platform/status.h"
#include "print/declaration_data.h"
#include "print/letter_merge.h"
#include "print/print_output.h"
#include "print/run_driver.h"

namespace dodu::print {

// The station facts the office reports print (code page 850).
struct OfficeReportOptions {
  std::string lin_div1 = std::string(79, '.');
  std::string lin_div2 = std::string(132, '.');
  int lines_per_page = 60;  // NROLINHAS
  core::Date today;
  std::string time;      // "hh:mm:ss"
  std::string terminal;  // two digits
  std::string folder;    // the data folder, as the reports name it
  // The description of a status code (table 66); unset: blank.
  std::function<std::string(int estatus)> status_text;
};

// Page 9: the warnings (OBSERV) and personal notes (NOTAS, with their OK mark
// IMPRE) of the declaration's table 11 by `questat` (1 warnings then notes,
// 2 warnings, 3 notes, 4 notes whose OK column is filled). Each block that has
// lines starts with the title block (again on each new sheet) and ends with
// LIN_DIV1 and a blank row; the page then ends. Nothing at all when no line
// is chosen.
void NotesPage(PrintOutput& out, const DeclarationData& d, int questat,
               const OfficeReportOptions& o);

// Page 11: the list of fees to charge, one row per taxpayer added (its
// register record: TAM_USO, TEM_USO, VALOREC), in condensed pitch, with the
// counts and totals before each page break and at the end, and the averages
// over the declarations made (working time recorded) at the end.
class FeesList final : public RunListing {
 public:
  FeesList(OfficeReportOptions o, FeeRates rates) : o_(std::move(o)), rates_(rates) {}
  Status Add(PrintOutput& out, const DeclarationData& d) override;
  Status End(PrintOutput& out) override;

 private:
  void Heading(PrintOutput& out);
  void Totals(PrintOutput& out);

  OfficeReportOptions o_;
  FeeRates rates_;
  bool started_ = false;
  int made_ = 0, not_made_ = 0;
  int64_t seconds_ = 0;
  core::Decimal size_, computed_, agreed_;
};

// Page 13: labels for the declaration media, by the label sheet kind
// (QUEMOD): 1 one label per row, 2 the same condensed, 3 two labels per row
// (five rows of labels per sheet), 4 three per row. `left` and `first_row`
// place every kind; kinds 1 and 2 take `height` rows each and start a new
// sheet at `first_row` when a label would pass `rows_per_sheet`. With
// `repeat` (a run for one taxpayer) kinds 3 and 4 fill the row with the same
// taxpayer.
struct LabelLayout {
  int kind = 1;
  int left = 0, first_row = 0;
  int height = 6;           // LINETI, at least 5
  int rows_per_sheet = 60;  // NRO_LIN
  bool repeat = false;
};
class Labels final : public RunListing {
 public:
  explicit Labels(LabelLayout l) : l_(l) {}
  Status Add(PrintOutput& out, const DeclarationData& d) override;
  Status End(PrintOutput& out) override;

 private:
  struct Person {
    std::string cpf, name;
  };
  void Single(PrintOutput& out, const Person& p);
  void Row(PrintOutput& out);

  LabelLayout l_;
  int next_row_ = -1;   // kinds 1 and 2: where the next label starts; -1 before the first
  int label_rows_ = 0;  // kinds 3 and 4: rows of labels on this sheet
  std::vector<Person> row_;
};

// The register listing (report 12, IMPR_CAD): address labels (sheet kind 1)
// or a list, summary or complete (kind 2), of the taxpayers added that pass
// the status range, the tax filter and, for order 4, the birth months, in
// the chosen order, printed at the end.
struct RegisterListingOptions {
  OfficeReportOptions office;
  bool labels = false;
  // Order: 1 CPF, 2 name, 3 status, 4 birth month, 5 tax, 6 agreed fee.
  int order = 1;
  // The status range; nullopt: every status.
  std::optional<std::pair<int, int>> statuses;
  // 1 any, 2 exempt (IMPPGRE 0), 3 refund (below 0), 4 tax to pay (above 0).
  int tax = 1;
  bool summary = true;
  // Order 4: the birth months, QUEMES 1 every month, 2 one, 3 a range.
  int quemes = 1, first_month = 1, last_month = 12;
  Whom whom = Whom::kAll;
  // The labels' layout (kind 1 of LabelLayout's meaning) and pitch.
  int left = 0, first_row = 0, height = 6, rows_per_sheet = 60;
  bool condensed = false;
};
class RegisterListing final : public RunListing {
 public:
  explicit RegisterListing(RegisterListingOptions o) : o_(std::move(o)) {}
  Status Add(PrintOutput& out, const DeclarationData& d) override;
  Status End(PrintOutput& out) override;

 private:
  void Heading(PrintOutput& out);
  void Count(PrintOutput& out, int n);
  void Label(PrintOutput& out, const core::VariableMap& v, int& next_row);
  void Summary(PrintOutput& out, const core::VariableMap& v);
  void Complete(PrintOutput& out, const core::VariableMap& v);

  RegisterListingOptions o_;
  std::vector<core::VariableMap> records_;
};

// Page 17: the income from individuals (lines "F" of table 02) and the
// cash-book expenses (lines "L") by `noque` ("1" income, "2" expenses, "3"
// both), the holder's first, then each dependant's; every list after
// `header` (the page header of the declaration printout), again on each new
// sheet with the list's heading. Nothing when the chosen lists are empty.
void IncomeListPage(PrintOutput& out, const DeclarationData& d, const std::string& noque,
                    const std::function<void(PrintOutput&)>& header, const OfficeReportOptions& o);

// Page 12: one page per payroll statement of the taxpayer (rows of table 63,
// as stored), in the layout of the official income statement, signed by
// `responsible` (CNOMERES) on `o.today`.
void IncomeStatements(PrintOutput& out, const DeclarationData& d,
                      const std::vector<core::VariableMap>& statements,
                      const std::string& responsible, const OfficeReportOptions& o);

// One use of a declaration in the usage log (table 73), code page 850.
struct UsageRow {
  std::string operator_name;         // NOMEAG
  core::Date date;                   // DATAUSO
  std::string start, end, duration;  // INIUSO, FIMUSO, TEMUSO "HH:MM:SS"
};

// Page 16: the access report of one taxpayer: the heading at the top of a
// sheet ("feita por " + `operator_name`, or every operator when it is
// empty), the taxpayer once, one row per use and the summed duration. A row
// past 55 starts a new sheet with the heading. No use: nothing.
void AccessReport(PrintOutput& out, const DeclarationData& d, const std::vector<UsageRow>& uses,
                  const std::string& operator_name, const OfficeReportOptions& o);

// One year of the history table (table 80), as stored.
struct HistoryYear {
  std::string year;       // ANOBASE
  bool complete = false;  // COMPLETA "S"
  int result = 0;         // RESULTAD
  core::Decimal tax_paid, taxable, exempt, exclusive, payments, base, deductions;
  core::Decimal assets_before, assets, debts_before, debts, irpf;
};

// Page 18: the years side by side (at most four, the latest), their assets
// and debts, the net-worth evolution with its percentages, the income and the
// result. No year: nothing.
void HistoryPage(PrintOutput& out, const DeclarationData& d, std::vector<HistoryYear> years,
                 const OfficeReportOptions& o);

// A ratio in per cent for the reports: `part` / `whole` x 100 rounded to
// cents; 0 when `whole` is 0.
core::Decimal Percent(const core::Decimal& part, const core::Decimal& whole);

}  // namespace dodu::print

#endif  // DODU_PRINT_OFFICE_REPORTS_H_
