// Page 17: income received from individuals and the cash-book expenses.
#include <algorithm>
#include <string>
#include <vector>

#include "print/folha_writer.h"
#include "print/office_reports.h"

namespace dodu::print {
namespace {

using folha::Document;
using folha::Fit;
using folha::Money;
using folha::NumOf;
using folha::TextOf;
using folha::Trim;

// Month labels for the monthly amounts; index m runs 0..11, so kListMonths[0] labels field I1_401.
constexpr const char* kListMonths[] = {"Jan", "Fev", "Mar", "Abr", "Mai", "Jun",
                                   "Jul", "Ago", "Set", "Out", "Nov", "Dez"};
// Each monthly row holds four months at these columns. The amount goes 4 columns after its label,
// so m = 5 puts "Jun" at column 19 and its value at 23.
constexpr int kMonthCols[] = {0, 19, 38, 57};
// Rows one Line prints: the name row, the CPF row, three rows of four months and the divider.
// Print checks this count before each line so that a line never splits across sheets.
constexpr int kLineRows = 6;

struct List {
  std::string title;      // "Rendimento recebido de pessoa fisica pelo titular"...
  std::string dependant;  // the dependant's CPF, blank for the holder
  // Pointers into d.Rows(2). They stay valid only while the DeclarationData passed to
  // IncomeListPage is alive.
  std::vector<const core::VariableMap*> lines;
};

class Writer {
 public:
  Writer(PrintOutput& out, const std::function<void(PrintOutput&)>& header,
         const OfficeReportOptions& o)
      : out_(out), header_(header), o_(o) {}

  // At row 0, column 0 the sheet is fresh and only needs the header. Otherwise the sheet is
  // ejected unless a full heading (at most 3 rows) plus one line still fits.
  void Print(const List& list) {
    if (out_.row() == 0 && out_.col() == 0) {
      Top();
    } else if (out_.row() + 3 + kLineRows > o_.lines_per_page) {
      NewSheet();
    }
    Heading(list);
    for (const core::VariableMap* line : list.lines) {
      // A list that overflows continues on a new sheet under the same heading.
      if (out_.row() + kLineRows > o_.lines_per_page) {
        NewSheet();
        Heading(list);
      }
      Line(*line);
    }
  }

 private:
  void Top() {
    out_.Pitch(false);
    if (header_) header_(out_);
  }
  void NewSheet() {
    out_.Eject();
    Top();
  }
  // The heading takes 2 rows for the holder and 3 for a dependant; the Print check allows for 3.
  void Heading(const List& list) {
    out_.Say(out_.row() + 1, 0, list.title);
    if (!list.dependant.empty()) {
      out_.Say(out_.row() + 1, 0, "Dependente CPF " + Document(list.dependant));
    }
    out_.Say(out_.row() + 1, 0, o_.lin_div1);
  }
  void Line(const core::VariableMap& v) {
    out_.Say(out_.row() + 1, 0, Fit(Trim(TextOf(v, "I1_2")), 54));
    out_.Say(out_.row(), 56, "Total");
    out_.Say(out_.row(), 64, Money(NumOf(v, "I1_4")));
    out_.Say(out_.row() + 1, 0, "CPF titular " + Document(TextOf(v, "I1_3")));
    const std::string beneficiary = Trim(TextOf(v, "I1_40"));
    if (!beneficiary.empty()) out_.Say(out_.row(), 38, "CPF Dependente " + Document(beneficiary));
    for (int m = 0; m < 12; ++m) {
      const int col = kMonthCols[m % 4];
      if (m % 4 == 0) out_.MoveTo(out_.row() + 1, 0);
      const std::string field = std::string("I1_4") + (m < 9 ? "0" : "") + std::to_string(m + 1);
      out_.Say(out_.row(), col, kListMonths[m]);
      out_.Say(out_.row(), col + 4, Money(NumOf(v, field)));
    }
    out_.Say(out_.row() + 1, 0, o_.lin_div1);
  }

  PrintOutput& out_;
  // Only a reference is held, so the header function must outlive the Writer.
  const std::function<void(PrintOutput&)>& header_;
  const OfficeReportOptions& o_;
};

}  // namespace

void IncomeListPage(PrintOutput& out, const DeclarationData& d, const std::string& noque,
                    const std::function<void(PrintOutput&)>& header, const OfficeReportOptions& o) {
  // noque "1" prints only income, "2" only cash-book expenses, and any other value prints both.
  const bool income = noque != "2";
  const bool expenses = noque != "1";
  // The holder's lists, then each dependant's in the order they first
  // appear; each person's income before its expenses.
  std::vector<std::string> people = {""};
  // Rows with I1_11 "N" belong to the dependant whose CPF is in I1_8. The find keeps each
  // dependant once, in order of first appearance; "" is already taken by the holder.
  for (const core::VariableMap& v : d.Rows(2)) {
    if (Trim(TextOf(v, "I1_11")) != "N") continue;
    const std::string dependant = Trim(TextOf(v, "I1_8"));
    if (std::find(people.begin(), people.end(), dependant) == people.end()) {
      people.push_back(dependant);
    }
  }
  std::vector<List> lists;
  for (const std::string& person : people) {
    const std::string who = person.empty() ? "titular" : "dependente";
    List in{"Rendimento recebido de pessoa fisica pelo " + who, person, {}};
    List out_list{"Despesas do Livro caixa pagas pelo " + who, person, {}};
    for (const core::VariableMap& v : d.Rows(2)) {
      const bool holder = Trim(TextOf(v, "I1_11")) != "N";
      // Holder rows go to the "" entry; dependant rows go only to the entry equal to their I1_8. A
      // dependant row with a blank I1_8 therefore matches no entry.
      if (holder != person.empty() || (!holder && Trim(TextOf(v, "I1_8")) != person)) continue;
      const std::string kind = Trim(TextOf(v, "I1_1"));
      if (kind == "F" && income) in.lines.push_back(&v);
      if (kind == "L" && expenses) out_list.lines.push_back(&v);
    }
    if (!in.lines.empty()) lists.push_back(std::move(in));
    if (!out_list.lines.empty()) lists.push_back(std::move(out_list));
  }
  // With nothing to list, the page is skipped entirely, without an eject.
  if (lists.empty()) return;
  // Starting from row 0, column 0 makes the first Print take its Top branch and print the header.
  if (out.row() > 0 || out.col() > 0) out.Eject();
  Writer w(out, header, o);
  for (const List& l : lists) w.Print(l);
  out.Eject();
}

}  // namespace dodu::print
