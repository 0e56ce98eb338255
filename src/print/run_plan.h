// What a print run does for one taxpayer, decided from the print selection
// alone: which tables of the declaration are loaded, which pages are printed
// (or which other routine prints instead of pages), the separator lines of the
// destination and the few rules the run applies between taxpayers.
//
// Pure: no file, no screen. The selection's numbers are those of the terminal's
// settings (QUEIMP report kind 1..16, QUEMOD sheet kind, QUEPAG page set,
// QUECON whom 1..5); values outside their lists are brought to the nearest end.
#ifndef DODU_PRINT_RUN_PLAN_H_
#define DODU_PRINT_RUN_PLAN_H_

#include <optional>
#include <string>
#include <vector>

namespace dodu::print {

// Report kinds (QUEIMP) the run treats apart.
namespace report {
inline constexpr int kOfficialLayout = 1;  // "DArevu modo Receita"
inline constexpr int kOfficeLayout = 2;    // "DArevu modo  Vesk  "
inline constexpr int kRural = 3;
inline constexpr int kRuralCashBook = 4;
inline constexpr int kDarf = 5;
inline constexpr int kGains = 6;  // the capital gains report (FOLHA page 6)
inline constexpr int kLetter = 8;
inline constexpr int kNotes = 9;
inline constexpr int kCashBook = 10;
inline constexpr int kRegister = 12;
inline constexpr int kIncomeStatement = 13;
inline constexpr int kLabels = 14;
inline constexpr int kAccess = 15;
inline constexpr int kLast = 16;
}  // namespace report

// Whom a run prints for (QUECON).
enum class Whom { kOne = 1, kMarked = 2, kAll = 3, kAllFolders = 4, kGroup = 5 };
Whom WhomOf(int quecon);

// What prints for one taxpayer.
enum class ReportWork {
  kPages,            // FOLHA(page) for each page of the range
  kDarf,             // the DARF run of the taxpayer (PREP_DARF) instead of pages
  kRegisterListing,  // the register report (IMPR_CAD) instead of pages
};

struct ReportPlan {
  ReportWork work = ReportWork::kPages;
  int first_page = 0, last_page = 0;  // PRIF .. ULTF, kPages only
  // Pages 1-6: after the pages come the capital gains, the variable-income
  // statements, the notes and the rural pages.
  bool whole_declaration = false;
  bool operator==(const ReportPlan&) const = default;
};

// IMPRESSAO's page-range table.
ReportPlan PlanFor(int queimp, int quepag);

// The pages of `plan` in print order for `copies` copies (each copy is the whole
// range; a copy count below 1 counts as 1). Empty for work other than pages.
std::vector<int> PagesInOrder(const ReportPlan& plan, int copies);

// The declaration tables INIVAR loads for a report kind.
struct TableRange {
  int first = 0, last = 0;
  bool operator==(const TableRange&) const = default;
};
// Reports 1-5 tables 01..20; 6 and 7 tables 03..08; 9 table 11; 10 table 02.
// nullopt: the report reads only the register record.
std::optional<TableRange> LoadRangeFor(int queimp);
// Whether loading `range` recomputes the asset and debt totals (and marks the
// tax as not calculated): unless it starts at table 03, 07 or 11 or ends at 02.
bool RecomputesAssetTotals(const TableRange& range);

// The work-copy order the rows of declaration table `table` are read in for
// printing (the key INIVAR indexes the copy on): 02 DTOS(DT_LC), 04 I7_0,
// 05 I8_0, 06 I6_3, 07 STRZERO(BEM_NRO,2)+STRZERO(RVAR_NRO,2)+DAY_TRADE,
// 08 BEM_NRO, 10 coddesp, 11 codERR, 15 and 16 CPF+ATV_BRASIL, 17 STR(I8R_0,4),
// 18 STR(I9R_0,4), 19 DTOS(DT_LC), the others cpf.
std::string PrintOrderKey(int table);

// LIN_DIV1..3: with "NAO DOS" 80, 135 and 105 "_"; otherwise 79, 132 and 105 ".".
struct Separators {
  std::string lin_div1, lin_div2, lin_div3;
};
Separators SeparatorsFor(const std::string& destination);

// Step 8 of IMPRESSAO: a single-taxpayer run whose last page is not empty ends
// with a form feed, except for report 9, the register listing on single sheets
// (report 12, sheet kind 2) and labels on label sheets (report 14, kinds 1, 2).
bool EndsWithFormFeed(int queimp, int quemod, bool single_taxpayer, bool last_page_empty);

// Whether a register record takes part in a run over several taxpayers: for
// QUECON 2 and 5 only those marked "S"; for report 9 with QUESTAT 2 (warnings
// only) only the status codes 1..99.
bool TakesPart(Whom whom, int queimp, int questat, const std::string& impre, int estatus);

}  // namespace dodu::print

#endif  // DODU_PRINT_RUN_PLAN_H_
