/*
 * Maps the run's selection numbers to what prints and how. PlanFor turns a report and page choice
 * into a ReportPlan, and PagesInOrder expands it by copies. LoadRangeFor picks the tables to load.
 * The remaining functions give the sort key of each table, the separator lines of each
 * destination, the closing form feed, and whether a register takes part.
 */
#include "print/run_plan.h"

#include <algorithm>

#include "print/printers.h"

namespace dodu::print {

// Out-of-range values are clamped, e.g. 0 gives Whom value 1 and 9 gives 5.
Whom WhomOf(int quecon) { return static_cast<Whom>(std::clamp(quecon, 1, 5)); }

ReportPlan PlanFor(int queimp, int quepag) {
  // An out-of-range report number clamps to the first or last report instead of failing.
  queimp = std::clamp(queimp, 1, report::kLast);
  auto pages = [](int first, int last, bool whole = false) {
    return ReportPlan{ReportWork::kPages, first, last, whole};
  };
  switch (queimp) {
    case report::kOfficialLayout:
    case report::kOfficeLayout:
      // Page choices 1 and 2 are the whole declaration, the only plan with its whole flag set; the
      // others pick a single page or a range.
      switch (std::clamp(quepag, 1, 11)) {
        case 1:
        case 2: return pages(1, 6, true);
        case 3:
        case 4: return pages(1, 4);
        case 5: return pages(1, 1);
        case 6: return pages(17, 17);
        case 7:
        case 8:
        case 9: {
          // Choices 7, 8 and 9 become the single pages 2, 3 and 4.
          const int page = std::clamp(quepag, 1, 11) - 5;
          return pages(page, page);
        }
        case 10: return pages(4, 4);
        default: return pages(5, 5);
      }
    case report::kRural:
      switch (std::clamp(quepag, 1, 3)) {
        case 1: return pages(14, 15);
        case 2: return pages(14, 14);
        default: return pages(15, 15);
      }
    case report::kRuralCashBook: return pages(10, 10);
    case report::kDarf: return ReportPlan{ReportWork::kDarf, 0, 0, false};
    case report::kRegister: return ReportPlan{ReportWork::kRegisterListing, 0, 0, false};
    case report::kIncomeStatement: return pages(12, 12);
    case report::kLabels: return pages(13, 13);
    case report::kAccess: return pages(16, 16);
    case report::kLast: return pages(18, 18);
    default: return pages(queimp, queimp);  // 6..11
  }
}

std::vector<int> PagesInOrder(const ReportPlan& plan, int copies) {
  std::vector<int> out;
  if (plan.work != ReportWork::kPages) return out;
  // Copies below 1 still print once.
  for (int c = 0; c < std::max(1, copies); ++c) {
    for (int p = plan.first_page; p <= plan.last_page; ++p) out.push_back(p);
  }
  return out;
}

std::optional<TableRange> LoadRangeFor(int queimp) {
  // Reports 1 to 5 load tables 1 through 20; a report without a range here loads only the register
  // record.
  if (queimp >= 1 && queimp <= 5) return TableRange{1, 20};
  if (queimp == 6 || queimp == 7) return TableRange{3, 8};
  if (queimp == report::kNotes) return TableRange{11, 11};
  if (queimp == report::kCashBook) return TableRange{2, 2};
  return std::nullopt;
}

bool RecomputesAssetTotals(const TableRange& range) {
  // False for ranges starting at table 3, 7 or 11 or ending at table 2, so of LoadRangeFor's
  // ranges only 1..20 gives true.
  return range.first != 3 && range.first != 7 && range.first != 11 && range.last != 2;
}

std::string PrintOrderKey(int table) {
  switch (table) {
    case 2:
    case 19: return "DTOS(DT_LC)";
    case 4: return "I7_0";
    case 5: return "I8_0";
    case 6: return "I6_3";
    case 7: return "STRZERO(BEM_NRO,2)+STRZERO(RVAR_NRO,2)+DAY_TRADE";
    case 8: return "BEM_NRO";
    case 10: return "coddesp";
    case 11: return "codERR";
    case 15:
    case 16: return "CPF+ATV_BRASIL";
    case 17: return "STR(I8R_0,4)";
    case 18: return "STR(I9R_0,4)";
    default: return "cpf";
  }
}

Separators SeparatorsFor(const std::string& destination) {
  // The kNaoDos destination gets underscores 80, 135 and 105 wide; every other destination gets
  // dots 79, 132 and 105 wide.
  if (destination == kNaoDos) {
    return {std::string(80, '_'), std::string(135, '_'), std::string(105, '_')};
  }
  return {std::string(79, '.'), std::string(132, '.'), std::string(105, '.')};
}

bool EndsWithFormFeed(int queimp, int quemod, bool single_taxpayer, bool last_page_empty) {
  // No form feed outside a single-taxpayer run, on an empty sheet, or for the notes report;
  // register mode 2 and label modes 1 and 2 also end without one.
  if (!single_taxpayer || last_page_empty || queimp == report::kNotes) return false;
  const bool own_sheets = (queimp == report::kRegister && quemod == 2) ||
                          (queimp == report::kLabels && (quemod == 1 || quemod == 2));
  return !own_sheets;
}

bool TakesPart(Whom whom, int queimp, int questat, const std::string& impre, int estatus) {
  // Marked and group runs take only registers whose IMPRE is "S". The notes report with QUESTAT 2
  // also needs an ESTATUS from 1 to 99.
  if ((whom == Whom::kMarked || whom == Whom::kGroup) && impre != "S") return false;
  if (queimp == report::kNotes && questat == 2 && (estatus < 1 || estatus > 99)) return false;
  return true;
}

}  // namespace dodu::print
