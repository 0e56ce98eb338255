/*
 * Prints three office reports into a PrintOutput: the notes page (program warnings and personal
 * notes from the rows of table 11), the access report (one declaration's operator sessions and
 * their summed time) and the history page (up to four years of one taxpayer's figures side by
 * side). The notes and history pages start on a fresh sheet and eject at their end. The access
 * report prints its heading only at the top of a sheet, so several declarations can follow one
 * another under one heading. Most rows are written at out.row() + 1, so the row of the last Say
 * decides where the next line goes.
 */
#include "print/office_reports.h"

#include <algorithm>
#include <cstdio>

#include "core/codepage.h"
#include "core/id_format.h"
#include "core/picture.h"
#include "core/time_helpers.h"
#include "print/folha_writer.h"

namespace dodu::print {
namespace {

using folha::DateOf;
using folha::Document;
using folha::Fit;
using folha::IntOf;
using folha::Money;
using folha::NumOf;
using folha::TextOf;
using folha::Trim;

constexpr char kPhone[] = "@R #9999-9999";

// A telephone of eight or nine digits under "#9999-9999": an eight-digit
// number leaves the first place blank.
std::string ReportPhone(const core::VariableMap& v, const char* name) {
  // A phone's digits are right-aligned in a 9-place field before the mask: "12345678" gets one
  // leading blank and nine digits go as they are. A blank phone prints 10 blanks, the width of
  // "#9999-9999".
  const std::string t = Trim(TextOf(v, name));
  if (t.empty()) return std::string(10, ' ');
  return core::Transform(t.size() < 9 ? std::string(9 - t.size(), ' ') + t : t, kPhone);
}

// ---- page 9 ----

// The title block of a notes block: at the top of a sheet.
void NotesTitle(PrintOutput& out, const DeclarationData& d, bool warnings,
                const OfficeReportOptions& o) {
  const core::VariableMap& v = d.vars;
  // The title always fills the same rows from row 0, so the block starts at the top of its sheet.
  out.MoveTo(0, 0);
  out.Pitch(false);
  out.Say(0, 0, o.lin_div1);
  out.Say(1, 0,
          o.lin_div1.substr(0, 10) + "  EXERCICIO 2020 ---  Ano-Calendario 2019 ----- " +
              o.today.ToDmy() + "  " + o.time);
  out.Say(2, 0, "CPF:");
  out.Say(2, 4, Document(TextOf(v, "CPF")));
  // The name ends where the terminal's number starts.
  out.Say(2, 19, "Nome:");
  // A name fitted to 42 columns from column 24 ends at column 66, where "Term." begins.
  out.Say(2, 24, Fit(Trim(TextOf(v, "NOMECONTR")), 42));
  out.Say(2, 66, "Term. " + o.terminal);
  out.Say(3, 0, "DDD");
  out.Say(3, 4, Fit(TextOf(v, "DDDFAX"), 4));
  out.Say(3, 9, "Celular");
  out.Say(3, 17, ReportPhone(v, "TELCELU"));
  out.Say(3, 29, "Escritorio");
  out.Say(3, 40, ReportPhone(v, "TELESCR"));
  out.Say(3, 52, "Secretaria");
  out.Say(3, 63, ReportPhone(v, "TELSECR"));
  const int status = IntOf(v, "ESTATUS");
  // The status line appears only in the warnings block and only for a status above 0.
  if (warnings && status > 0) {
    out.Say(4, 0,
            "Situacao da declaracao " + std::to_string(status) + " " +
                Trim(o.status_text ? o.status_text(status) : std::string()));
  }
  // This row is relative to the cursor: the divider lands on row 5 when the status line was
  // printed and on row 4 when it was not.
  out.Say(out.row() + 1, 0, o.lin_div1);
  out.Say(out.row() + 1, 0, warnings ? "  AVISOS DO PROGRAMA " : "  NOTAS PESSOAIS ");
}

void NotesBlock(PrintOutput& out, const DeclarationData& d, bool warnings,
                const std::vector<const core::VariableMap*>& rows, const OfficeReportOptions& o) {
  if (rows.empty()) return;
  // Each block starts on its own sheet.
  if (out.row() > 0 || out.col() > 0) out.Eject();
  NotesTitle(out, d, warnings, o);
  for (const core::VariableMap* r : rows) {
    // When the next line would pass lines_per_page, a divider closes the page and the title is
    // repeated on a new sheet.
    if (out.row() + 1 > o.lines_per_page) {
      out.Say(out.row() + 1, 0, o.lin_div1);
      out.Eject();
      NotesTitle(out, d, warnings, o);
    }
    if (warnings) {
      out.Say(out.row() + 1, 1, TextOf(*r, "OBSERV"));
    } else {
      out.Say(out.row() + 1, 0, TextOf(*r, "NOTAS"));
      // The IMPRE mark goes on the note's own row, at column 76.
      out.Say(out.row(), 76, TextOf(*r, "IMPRE"));
    }
  }
  out.Say(out.row() + 1, 0, o.lin_div1);
  out.MoveTo(out.row() + 1, 0);
}

// ---- page 18 ----

constexpr int kHistoryFirstCol = 11;
constexpr int kHistoryStep = 15;
constexpr size_t kHistoryColumns = 4;
constexpr int kLabelWidth = 10;

// A summed duration as "HH:MM:SS"; the hours go past 23 (a day's clock
// would turn 25 hours of work into 01:00:00).
std::string Duration(int64_t seconds) {
  // A negative sum prints as zero. Example: 90061 seconds gives 25, 1 and 1, printed as
  // "25:01:01".
  seconds = std::max<int64_t>(seconds, 0);
  char text[32];
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
  return text;
}

std::string PercentText(const core::Decimal& v) { return core::Transform(v, "@z 99999.99%"); }

// A row of the history: the label and one value per year, the value on the
// label's row when the label leaves room for it.
void HistoryRow(PrintOutput& out, std::string_view label, const std::vector<std::string>& values) {
  out.Say(out.row() + 1, 0, label);
  // A label longer than 10 columns pushes its values to the next row; short labels such as "AA"
  // share their row.
  if (label.size() > kLabelWidth) out.MoveTo(out.row() + 1, 0);
  for (size_t i = 0; i < values.size(); ++i) {
    out.Say(out.row(), kHistoryFirstCol + static_cast<int>(i) * kHistoryStep, values[i]);
  }
}

template <typename F>
std::vector<std::string> MoneyOf(const std::vector<HistoryYear>& years, F f) {
  std::vector<std::string> r;
  for (const HistoryYear& y : years) r.push_back(Money(f(y)));
  return r;
}

// Every result other than 0, 1 or 2 prints as automatic debit.
const char* ResultName(int result) {
  switch (result) {
    case 0:
      return "   Sem Imposto";
    case 1:
      return "     Irpf Pago";
    case 2:
      return "   Restituicao";
    default:
      return " Deb. Automat.";
  }
}

}  // namespace

core::Decimal Percent(const core::Decimal& part, const core::Decimal& whole) {
  // A zero whole gives zero instead of a division. Example: Percent(25, 200) = 2500 / 200 = 12.50.
  if (whole == core::Decimal()) return core::Decimal();
  return (part * core::Decimal::FromInt(100)).Div(whole, 2, core::Rounding::kHalfAwayFromZero);
}

void NotesPage(PrintOutput& out, const DeclarationData& d, int questat,
               const OfficeReportOptions& o) {
  std::vector<const core::VariableMap*> warnings, notes;
  for (const core::VariableMap& r : d.Rows(11)) {
    // OBSERV and NOTAS are checked separately, so one row can give both a warning and a note.
    if (!Trim(TextOf(r, "OBSERV")).empty()) warnings.push_back(&r);
    if (Trim(TextOf(r, "NOTAS")).empty()) continue;
    // questat 4 keeps only the notes marked in IMPRE. Below, 3 and 4 drop the warnings and 2 drops
    // the notes; any other value keeps both.
    if (questat == 4 && Trim(TextOf(r, "IMPRE")).empty()) continue;
    notes.push_back(&r);
  }
  if (questat == 3 || questat == 4) warnings.clear();
  if (questat == 2) notes.clear();
  // With nothing to print there is no sheet and no eject.
  if (warnings.empty() && notes.empty()) return;
  NotesBlock(out, d, true, warnings, o);
  NotesBlock(out, d, false, notes, o);
  out.Eject();
}

void AccessReport(PrintOutput& out, const DeclarationData& d, const std::vector<UsageRow>& uses,
                  const std::string& operator_name, const OfficeReportOptions& o) {
  if (uses.empty()) return;
  auto heading = [&] {
    out.Pitch(false);
    out.Say(
        0, 0,
        "Relatorio do acesso as declaracoes feita por " +
            (Trim(operator_name).empty() ? std::string("todos usuarios") : Trim(operator_name)));
    out.Say(1, 0, "Na pasta " + o.folder);
    out.Say(2, 0, o.lin_div1);
  };
  // The heading is printed only at the top of a sheet, so the next declaration goes on under the
  // same heading.
  if (out.row() == 0 && out.col() == 0) heading();
  out.Say(out.row() + 1, 0, Document(TextOf(d.vars, "CPF")));
  out.Say(out.row(), 16, Trim(TextOf(d.vars, "NOMECONTR")));
  int64_t seconds = 0;
  for (const UsageRow& u : uses) {
    // Past row 55 a new sheet begins with the heading; the declaration's CPF and name are not
    // repeated.
    if (out.row() + 1 > 55) {
      out.Eject();
      heading();
    }
    out.Say(out.row() + 1, 2, Fit(u.operator_name, 22));
    out.Say(out.row(), 26, u.date.ToDmy());
    out.Say(out.row(), 38, u.start);
    out.Say(out.row(), 48, u.end);
    out.Say(out.row(), 58, u.duration);
    // The total adds up the sessions' duration texts turned back into seconds; Duration then lets
    // the hours pass 23.
    seconds += core::HoraSeg(u.duration);
  }
  out.Say(out.row() + 1, 38, " Tempo Total ");
  out.Say(out.row(), 58, Duration(seconds));
  out.MoveTo(out.row() + 1, 0);
}

void HistoryPage(PrintOutput& out, const DeclarationData& d, std::vector<HistoryYear> years,
                 const OfficeReportOptions& o) {
  if (years.empty()) return;
  // Years are sorted by the stored year text, and only the last four are kept after the sort.
  std::stable_sort(years.begin(), years.end(),
                   [](const HistoryYear& a, const HistoryYear& b) { return a.year < b.year; });
  if (years.size() > kHistoryColumns) years.erase(years.begin(), years.end() - kHistoryColumns);
  if (out.row() > 0 || out.col() > 0) out.Eject();
  out.Pitch(false);
  out.Say(0, 0, o.lin_div1);
  out.Say(1, 0, Document(TextOf(d.vars, "CPF")));
  out.Say(1, 16, Trim(TextOf(d.vars, "NOMECONTR")));
  out.Say(2, 0, o.lin_div1);
  for (size_t i = 0; i < years.size(); ++i) {
    out.Say(3, kHistoryFirstCol + static_cast<int>(i) * kHistoryStep, "   Ano " + years[i].year);
  }
  out.Say(out.row() + 1, 0, " Bens e Direitos.  AA=Ano Anterior AB=Ano Base");
  HistoryRow(out, "AA", MoneyOf(years, [](const HistoryYear& y) { return y.assets_before; }));
  HistoryRow(out, "AB", MoneyOf(years, [](const HistoryYear& y) { return y.assets; }));
  out.Say(out.row() + 1, 0, " Dividas e Onus.  AA=Ano Anterior AB=Ano Base");
  HistoryRow(out, "AA", MoneyOf(years, [](const HistoryYear& y) { return y.debts_before; }));
  HistoryRow(out, "AB", MoneyOf(years, [](const HistoryYear& y) { return y.debts; }));

  std::vector<core::Decimal> evolution, running;
  for (const HistoryYear& y : years) {
    // Example: assets from 100 to 150 and debts from 20 to 30 give 50 - 10 = 40.
    evolution.push_back((y.assets - y.assets_before) - (y.debts - y.debts_before));
    // running holds the total evolution up to each year.
    running.push_back((running.empty() ? core::Decimal() : running.back()) + evolution.back());
  }
  std::vector<std::string> by_year, total_percent;
  for (size_t i = 0; i < years.size(); ++i) {
    by_year.push_back(
        i == 0 ? std::string()
               : PercentText(Percent(evolution[i] - evolution[i - 1], evolution[i - 1])));
    // Example: evolutions -10 then 30 give a running total of 20. Percent(20 + 10, -10) = -300.00,
    // and the sign is flipped to 300.00 because the total is positive while the first year's base
    // is negative.
    core::Decimal p = Percent(running[i] - evolution[0], evolution[0]);
    if (running[i] > core::Decimal() && evolution[0] < core::Decimal()) p = -p;
    total_percent.push_back(PercentText(p));
  }
  std::vector<std::string> evolution_text, running_text;
  for (size_t i = 0; i < years.size(); ++i) {
    evolution_text.push_back(Money(evolution[i]));
    running_text.push_back(Money(running[i]));
  }
  HistoryRow(out, "Evolucao Patrimonial.", evolution_text);
  HistoryRow(out, "% Por ano", by_year);
  HistoryRow(out, "Total", running_text);
  HistoryRow(out, "% Total", total_percent);
  HistoryRow(out, "Rendimentos tributados",
             MoneyOf(years, [](const HistoryYear& y) { return y.taxable; }));
  // This is the one label with an accented letter; it goes through core::Cp850 before printing.
  HistoryRow(out, core::Cp850("Rendimentos isentos e não tributaveis"),
             MoneyOf(years, [](const HistoryYear& y) { return y.exempt; }));
  HistoryRow(out, "Rendimentos Tributacao Exclusiva ",
             MoneyOf(years, [](const HistoryYear& y) { return y.exclusive; }));
  HistoryRow(out, "Total dos Rendimentos", MoneyOf(years, [](const HistoryYear& y) {
               return y.taxable + y.exempt + y.exclusive;
             }));
  HistoryRow(out, "Pagamentos efetuados",
             MoneyOf(years, [](const HistoryYear& y) { return y.payments; }));
  std::vector<std::string> kinds, results, amounts;
  for (const HistoryYear& y : years) {
    kinds.push_back(y.complete ? "      Completa" : "       Simples");
    results.push_back(ResultName(y.result));
    // The amount prints without its sign; the row above says what kind of result it is.
    amounts.push_back(Money(y.irpf.Abs()));
  }
  HistoryRow(out, "Tipo da declaracao", kinds);
  HistoryRow(out, "Abatimentos", MoneyOf(years, [](const HistoryYear& y) { return y.deductions; }));
  HistoryRow(out, "Base de calculo", MoneyOf(years, [](const HistoryYear& y) { return y.base; }));
  HistoryRow(out, "Impostos pagos",
             MoneyOf(years, [](const HistoryYear& y) { return y.tax_paid; }));
  HistoryRow(out, "IRPF ", results);
  // An empty label leaves the amounts on their own row, under the result names.
  HistoryRow(out, "", amounts);
  out.Say(out.row() + 1, 0, o.lin_div1);
  out.Eject();
}

}  // namespace dodu::print
