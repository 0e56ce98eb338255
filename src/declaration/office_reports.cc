/*
 * Prints the office's FOLHA pages and run listings from a declaration's variables and from tables
 * in the installation folder. OfficePage maps a page number to its print routine and flushes the
 * output after it. The tables (usage log, history, payroll statements) are read through EachRowOf,
 * which opens a file read-only and shared and passes on only the rows of one CPF. UseOfficeReports
 * installs the run hooks. They capture the station by reference and the settings callback by
 * value, and call the callback each time they print, using default settings when it is empty.
 * OfficeOptionsFor gathers the station and settings facts that every office page prints.
 */
#include "declaration/office_reports.h"

#include <algorithm>
#include <cctype>

#include "core/codepage.h"
#include "declaration/internal/values.h"
#include "declaration/letter_page.h"
#include "declaration/prompts.h"
#include "declaration/record_fields.h"
#include "declaration/rural_reports.h"
#include "declaration/station.h"
#include "platform/paths.h"
#include "print/cash_book.h"
#include "print/folha.h"
#include "print/print_output.h"
#include "print/run_plan.h"
#include "store/record_values.h"
#include "store/table.h"

namespace dodu::declaration {
namespace {

// FOLHA page numbers, except kFeesReport (a QUEIMP report number) and kDatedEntriesMode (a
// CAL_AUTO value).
constexpr int kNotesPage = 9;
constexpr int kFeesReport = 11;
constexpr int kAccessPage = 16;
constexpr int kCashBookPage = 10;
constexpr int kDatedEntriesMode = 3;  // CAL_AUTO
constexpr int kIncomeStatementPage = 12;
constexpr int kIncomeListPage = 17;
constexpr char kPayrollFile[] = "FOLHAPG.DBF";
constexpr int kHistoryPage = 18;

using internal::TrimBlanks;

// Upper-cases byte by byte under the current C locale. The cast to unsigned char keeps bytes above
// 127 valid input for toupper.
std::string LocaleUpper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Empty both when the variable is missing and when it is not text, so callers cannot tell these
// apart from a blank value.
std::string DeclarationText(const print::DeclarationData& d, const char* name) {
  if (!d.vars.Has(name) || d.vars.Type(name) != core::ValueType::kText) return "";
  return d.vars.Text(name);
}

// Truncated to a whole number, e.g. 3.9 gives 3. Falls back to `otherwise` when the variable is
// missing or not a number.
int NumberVar(const print::DeclarationData& d, const char* name, int otherwise) {
  if (!d.vars.Has(name) || d.vars.Type(name) != core::ValueType::kNumber) return otherwise;
  return static_cast<int>(d.vars.Number(name).ToScaled(0, core::Rounding::kTruncate));
}

// Calls `each` for every live record of `file` in `folder` whose CPF is
// `cpf`. A missing file has no records.
template <typename F>
Status EachRowOf(platform::Env& env, const std::string& folder, const char* file,
                 const std::string& cpf, F each) {
  // Any failure to resolve the path counts as a missing file, with no calls and an Ok result.
  Result<std::string> path = platform::ResolveExisting(env, platform::JoinPath(folder, file));
  if (!path.ok()) return Status::Ok();
  store::TableOptions options;
  options.read_only = true;
  DODU_ASSIGN_OR_RETURN(std::unique_ptr<store::Table> table,
                        store::Table::Open(env, *path, store::Sharing::kShared, options));
  // Both CPFs are compared without blanks at the ends. An error from `each` stops the walk and is
  // returned.
  const std::string wanted = TrimBlanks(cpf);
  DODU_RETURN_IF_ERROR(store::ForEachLive(*table, [&](store::RecNo, const store::Record& record) -> Status {
    DODU_ASSIGN_OR_RETURN(std::string c, record.GetText("CPF"));
    if (TrimBlanks(c) != wanted) return Status::Ok();
    DODU_RETURN_IF_ERROR(each(record));
    return Status::Ok();
  }));
  return Status::Ok();
}

}  // namespace

Result<std::vector<print::UsageRow>> UsageOf(platform::Env& env,
                                             const std::string& installation_folder,
                                             const std::string& cpf,
                                             const std::string& operator_name) {
  std::vector<print::UsageRow> rows;
  // A blank operator name leaves `wanted` empty, which keeps every operator's rows.
  const std::string wanted = LocaleUpper(TrimBlanks(operator_name));
  DODU_RETURN_IF_ERROR(
      EachRowOf(env, installation_folder, "USOLOG.DBF", cpf, [&](const store::Record& r) -> Status {
        print::UsageRow u;
        DODU_ASSIGN_OR_RETURN(u.operator_name, r.GetText("NOMEAG"));
        if (!wanted.empty() && LocaleUpper(TrimBlanks(u.operator_name)) != wanted)
          return Status::Ok();
        DODU_ASSIGN_OR_RETURN(u.date, r.GetDate("DATAUSO"));
        DODU_ASSIGN_OR_RETURN(u.start, r.GetText("INIUSO"));
        DODU_ASSIGN_OR_RETURN(u.end, r.GetText("FIMUSO"));
        DODU_ASSIGN_OR_RETURN(u.duration, r.GetText("TEMUSO"));
        rows.push_back(std::move(u));
        return Status::Ok();
      }));
  return rows;
}

Result<std::vector<print::HistoryYear>> HistoryOf(platform::Env& env,
                                                  const std::string& installation_folder,
                                                  const std::string& cpf) {
  std::vector<print::HistoryYear> years;
  DODU_RETURN_IF_ERROR(EachRowOf(
      env, installation_folder, "ULTANOS.DBF", cpf, [&](const store::Record& r) -> Status {
        print::HistoryYear y;
        DODU_ASSIGN_OR_RETURN(std::string year, r.GetText("ANOBASE"));
        y.year = TrimBlanks(year);
        DODU_ASSIGN_OR_RETURN(std::string complete, r.GetText("COMPLETA"));
        // Complete only when the field is exactly "S" once its blanks are trimmed.
        y.complete = TrimBlanks(complete) == "S";
        DODU_ASSIGN_OR_RETURN(core::Decimal result, r.GetNumber("RESULTAD"));
        y.result = static_cast<int>(result.ToScaled(0, core::Rounding::kTruncate));
        // Maps each amount field to its member. A field that cannot be read fails the whole
        // history, not just that year.
        const struct {
          const char* field;
          core::Decimal print::HistoryYear::*member;
        } kAmounts[] = {
            {"TOTIMPOS", &print::HistoryYear::tax_paid},
            {"TOTRTRIB", &print::HistoryYear::taxable},
            {"TOTRISEN", &print::HistoryYear::exempt},
            {"TOTRTRIE", &print::HistoryYear::exclusive},
            {"TOTPAGTO", &print::HistoryYear::payments},
            {"BASECALC", &print::HistoryYear::base},
            {"ABATIMEN", &print::HistoryYear::deductions},
            {"BENSANA", &print::HistoryYear::assets_before},
            {"BENSBASE", &print::HistoryYear::assets},
            {"DIVANA", &print::HistoryYear::debts_before},
            {"DIVBASE", &print::HistoryYear::debts},
            {"VALIRPF", &print::HistoryYear::irpf},
        };
        for (const auto& a : kAmounts) {
          DODU_ASSIGN_OR_RETURN(y.*a.member, r.GetNumber(a.field));
        }
        years.push_back(std::move(y));
        return Status::Ok();
      }));
  return years;
}

print::OfficeReportOptions OfficeOptionsFor(StationContext& st, const print::PrintoutSettings& s,
                                            const print::DeclarationData& d) {
  print::OfficeReportOptions o;
  // Separators replace the option defaults only when the declaration holds a non-empty text.
  if (std::string div = DeclarationText(d, "LIN_DIV1"); !div.empty()) o.lin_div1 = div;
  if (std::string div = DeclarationText(d, "LIN_DIV2"); !div.empty()) o.lin_div2 = div;
  o.lines_per_page = s.lines_per_page;
  o.today = s.today;
  o.time = s.time;
  o.terminal = st.ctx.terminal;
  // Converted from UTF-8 to CP850, the code page used for the printed text.
  o.folder = core::Utf8ToCp850(st.ctx.data_folder);
  o.status_text = s.status_text;
  return o;
}

Status OfficePage(StationContext& st, const print::PrintoutSettings& s, print::PrintOutput& out,
                  const print::DeclarationData& d, int page) {
  const print::OfficeReportOptions o = OfficeOptionsFor(st, s, d);
  const std::string cpf = DeclarationText(d, "CPF");
  switch (page) {
    case kNotesPage:
      // QUESTAT defaults to 1 when the variable is missing or not a number.
      print::NotesPage(out, d, NumberVar(d, "QUESTAT", 1), o);
      return out.Flush();
    case kAccessPage: {
      const std::string who = DeclarationText(d, "CNOMEUSU");
      DODU_ASSIGN_OR_RETURN(std::vector<print::UsageRow> uses,
                            UsageOf(st.env, st.ctx.installation_folder, cpf, who));
      print::AccessReport(out, d, uses, who, o);
      return out.Flush();
    }
    case kCashBookPage: {
      // QUEIMP picks the rural cash book or the income cash book. Any other report is kInvalid.
      const int report = NumberVar(d, "QUEIMP", 0);
      if (report == print::report::kRuralCashBook) return RuralCashBookPage(st, s, out, d);
      if (report != print::report::kCashBook) return Status::Invalid(print::kNoRoutineReason);
      // The book follows the entries' dates: only in the monthly mode that
      // takes each line in the month of its date.
      if (NumberVar(d, "CAL_AUTO", 1) != kDatedEntriesMode) return Status::Ok();
      print::CashBookOptions b;
      b.lin_div1 = o.lin_div1;
      b.quemes = NumberVar(d, "QUEMES", 1);
      b.first_month = NumberVar(d, "MES_INI", 1);
      b.last_month = NumberVar(d, "MES_FIM", 12);
      // A new page per month unless AVANCA_PAG is exactly "N", so a missing value gives true. The
      // previous balance is carried only when CALC_SALD is "S".
      b.page_per_month = DeclarationText(d, "AVANCA_PAG") != "N";
      b.previous_balance = DeclarationText(d, "CALC_SALD") == "S";
      print::CashBook(out, d, print::IncomeCashEntries(d), b);
      return out.Flush();
    }
    case kIncomeStatementPage: {
      // Checked here, unlike in EachRowOf, so a missing file is told to the operator and the
      // taxpayer is skipped instead of printing an empty page.
      Result<std::string> file = platform::ResolveExisting(
          st.env, platform::JoinPath(st.ctx.installation_folder, kPayrollFile));
      if (!file.ok()) {
        st.prompts.Tell(MessageKind::kError,
                        {core::Cp850(kNoPayrollFile), core::Cp850(kNoPayrollFileHow)}, "");
        return Status::NotFound(kNoPayrollFile);
      }
      std::vector<core::VariableMap> statements;
      DODU_RETURN_IF_ERROR(EachRowOf(st.env, st.ctx.installation_folder, kPayrollFile, cpf,
                                     [&](const store::Record& r) -> Status {
                                       DODU_ASSIGN_OR_RETURN(core::VariableMap row,
                                                             RecordVariables(r));
                                       statements.push_back(std::move(row));
                                       return Status::Ok();
                                     }));
      print::IncomeStatements(out, d, statements, DeclarationText(d, "CNOMERES"), o);
      return out.Flush();
    }
    case kIncomeListPage: {
      const std::string answer = DeclarationText(d, "NOQUE");
      // A missing or empty NOQUE defaults to "3".
      const std::string noque = answer.empty() ? std::string("3") : answer;
      // Captures `s` and `d` by reference. IncomeListPage calls it before this function returns,
      // and it uses default run answers for the header.
      const std::function<void(print::PrintOutput&)> header = [&s, &d](print::PrintOutput& o) {
        print::FolhaHeader(o, d, print::FolhaOptionsFor(print::RunAnswers{}, s, d));
      };
      print::IncomeListPage(out, d, noque, header, o);
      return out.Flush();
    }
    case kHistoryPage: {
      DODU_ASSIGN_OR_RETURN(std::vector<print::HistoryYear> years,
                            HistoryOf(st.env, st.ctx.installation_folder, cpf));
      // An empty history is told and returned as kNotFound, whether or not the file exists.
      if (years.empty()) {
        st.prompts.Tell(MessageKind::kError, {core::Cp850(kNoHistory)}, "");
        return Status::NotFound(kNoHistory);
      }
      print::HistoryPage(out, d, std::move(years), o);
      return out.Flush();
    }
    default:
      // Any other page goes to the rural annex when IsRuralPage accepts it, and is kInvalid
      // otherwise.
      if (IsRuralPage(page)) return RuralPage(st, s, out, d, page);
      return Status::Invalid(print::kNoRoutineReason);
  }
}

void UseOfficeReports(print::RunHooks& hooks, StationContext& st,
                      std::function<print::PrintoutSettings()> settings) {
  // The rural hooks are set first, so the hooks set below replace any of the same name.
  UseRuralReports(hooks, st, settings);
  hooks.notes = [&st, settings](print::PrintOutput& out, const print::DeclarationData& d,
                                const print::RunAnswers& answers) -> Status {
    const print::PrintoutSettings s = settings ? settings() : print::PrintoutSettings{};
    // Uses the run's QUESTAT answer, not the declaration's variable as OfficePage does.
    print::NotesPage(out, d, answers.questat, OfficeOptionsFor(st, s, d));
    return out.Flush();
  };
  hooks.listing = [&st, settings](
                      const print::RunRequest& request,
                      const print::RunAnswers& answers) -> std::unique_ptr<print::RunListing> {
    // Computed before the report check, but used only for the status line of the labels and the
    // fees list.
    const int page = print::PlanFor(request.queimp, request.quepag).first_page;
    // Only reports 11, labels and register get a listing. For any other report, nullptr.
    if (request.queimp != kFeesReport && request.queimp != print::report::kLabels &&
        request.queimp != print::report::kRegister) {
      return nullptr;
    }
    const print::PrintoutSettings s = settings ? settings() : print::PrintoutSettings{};
    if (request.queimp == print::report::kRegister) {
      print::RegisterListingOptions r;
      // Options built for an empty declaration, so the run's separators are set explicitly.
      r.office = OfficeOptionsFor(st, s, print::DeclarationData{});
      r.office.lin_div1 = answers.separators.lin_div1;
      r.office.lin_div2 = answers.separators.lin_div2;
      r.labels = request.quemod == 1;
      r.order = answers.cad_order;
      r.statuses = answers.statuses;
      r.tax = answers.cad_tax;
      r.summary = answers.cad_summary;
      r.quemes = answers.quemes;
      r.first_month = answers.first_month;
      r.last_month = answers.last_month;
      r.whom = request.whom;
      r.condensed = answers.cad_condensed;
      // The label layout is taken only with nao_dos. Otherwise the listing keeps its own defaults.
      if (s.nao_dos) {
        r.left = answers.maresq;
        r.first_row = answers.inifol;
        r.height = answers.lineti;
        r.rows_per_sheet = answers.nro_lin;
      }
      return std::make_unique<print::RegisterListing>(std::move(r));
    }
    if (s.status_line) s.status_line(print::FolhaStatusLine(page, request.queimp));
    if (request.queimp == print::report::kLabels) {
      print::LabelLayout l;
      l.kind = request.quemod;
      l.left = answers.maresq;
      l.first_row = answers.inifol;
      l.height = answers.lineti;
      l.rows_per_sheet = answers.nro_lin;
      // A run for one taxpayer repeats that taxpayer across the row of labels.
      l.repeat = request.whom == print::Whom::kOne;
      return std::make_unique<print::Labels>(l);
    }
    print::DeclarationData none;
    print::OfficeReportOptions o = OfficeOptionsFor(st, s, none);
    o.lin_div1 = answers.separators.lin_div1;
    o.lin_div2 = answers.separators.lin_div2;
    // Report 11: the fees list, priced with the installation's rates.
    return std::make_unique<print::FeesList>(std::move(o), FeeRatesOf(st.installation));
  };
}

}  // namespace dodu::declaration
