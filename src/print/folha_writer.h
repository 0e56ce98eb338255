// The sheet state the pages of the declaration printout share (used only by
// folha*.cc): reading the declaration's fields, writing rows below the current
// one, the value masks, the page header CABEC_PAG with the continuation of a
// list, PULA_PAG and the row check of the lists.
//
// Rows: the current row is the output's (QLIN); Next() writes on the row below
// it, At() on the same row, left to right. A page ends with a blank row and a
// page break (EndPage), after which the output stands at row 0 of a new sheet.
#ifndef DODU_PRINT_FOLHA_WRITER_H_
#define DODU_PRINT_FOLHA_WRITER_H_

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "core/date.h"
#include "core/decimal.h"
#include "core/variables.h"
#include "print/declaration_data.h"
#include "print/folha.h"
#include "print/print_output.h"

namespace dodu::print::folha {

using core::Decimal;
using core::VariableMap;

// "@Ez 999,999,999.99": 14 columns, blank when zero.
inline constexpr char kMoney[] = "@Ez 999,999,999.99";
inline constexpr int kMoneyWidth = 14;
inline constexpr int kValueCol = 64;   // the value column of normal-pitch pages
inline constexpr int kValueCol2 = 49;  // the second one, where there is one

// Tolerant reads of one record's fields: a missing field, or one of another
// type, reads as blank text, zero, the blank date.
std::string TextOf(const VariableMap& m, std::string_view name);
Decimal NumOf(const VariableMap& m, std::string_view name);
core::Date DateOf(const VariableMap& m, std::string_view name);
// The text trimmed of blanks at both ends.
std::string Trim(std::string_view s);
// The first character of the text field is `letter`.
bool FlagOf(const VariableMap& m, std::string_view name, char letter = 'S');
// A number field as a whole number (codes, counts).
int IntOf(const VariableMap& m, std::string_view name);

// Money in the value mask; 14 blanks for zero.
std::string Money(const Decimal& v);
// `s` cut or blank-padded to `width`.
std::string Fit(std::string_view s, size_t width);
// A CPF or CNPJ as stored (digits, or already punctuated) with its punctuation.
std::string Document(std::string_view digits);
// The column at which a value of `width` ends under `word` of `titles`.
int ColumnUnder(std::string_view titles, std::string_view word, int width = kMoneyWidth);

// Sections of a list continued on a new page (CABEC_PAG).
enum Section : int {
  kNoSection = 0,
  kCompanyIncome = 1,
  kDependants = 2,
  kAssets = 3,
  kDebts = 4,
  kPayments = 6,
  kAlimony = 7,
};

class Writer {
 public:
  Writer(PrintOutput& out, const DeclarationData& d, const FolhaOptions& o);

  const DeclarationData& data() const { return d_; }
  const FolhaOptions& options() const { return o_; }
  PrintOutput& out() { return out_; }

  // The declaration variables.
  std::string Text(std::string_view name) const { return TextOf(d_.vars, name); }
  Decimal Num(std::string_view name) const { return NumOf(d_.vars, name); }
  core::Date DateVar(std::string_view name) const { return DateOf(d_.vars, name); }
  bool Flag(std::string_view name, char letter = 'S') const {
    return FlagOf(d_.vars, name, letter);
  }
  bool FinalEstate() const { return Flag("DECFINAL"); }
  bool Exit() const { return Flag("DECSAIDA"); }
  bool Official() const { return o_.report == kReportOfficial; }
  bool Simplified() const { return Flag("USAPADRAO"); }

  const std::string& Div1() const { return div1_; }
  const std::string& Div2() const { return div2_; }

  int Row() const { return out_.row(); }
  int Lines() const { return o_.lines_per_page; }
  // On the current row at `col` (cp850 text).
  void At(int col, std::string_view text) { out_.Say(out_.row(), col, text); }
  // On the row below.
  void Next(int col, std::string_view text) { out_.Say(out_.row() + 1, col, text); }
  // A label on the row below and a value at `col`.
  void Item(std::string_view label, const Decimal& value, int col = kValueCol);
  void Blank() { out_.MoveTo(out_.row() + 1, 0); }
  // The row below in condensed or normal pitch; the pitch byte starts the row.
  void NextPitch(bool condensed);
  // A blank row, then a page break; the output stands at row 0.
  void EndPage();
  // Ends the sheet when something stands on it.
  void FreshPage() {
    if (out_.row() > 0 || out_.col() > 0) EndPage();
  }

  // CABEC_PAG(section).
  void Header(int section);
  // The last row text may take on a sheet: the row below it, the blank row that
  // closes the sheet, is its last line, so a sheet never holds more lines than
  // the lines per page.
  int LastRow() const { return o_.lines_per_page - 2; }
  // PULA_PAG(n): when the next n rows do not fit on the sheet, ends the page
  // and prints the header; true when it did.
  bool PulaPag(int n);
  // Before an item of `rows` rows of a list: when the item (and the row of the
  // list's partial totals) does not fit, the list is continued on a new page.
  void Room(int section, int rows);
  // The same for a list whose heading is a plain title: on a new page the header
  // and `heading` again (in condensed pitch when `condensed`).
  void RoomUnder(std::string_view heading, int rows, bool condensed = false);

  // The running totals a continued list prints before the page break.
  struct CompanyPartial {
    bool dependants = false;
    std::array<Decimal, 5> sums{};  // income, contribution, withheld, 13th, its tax
  };
  CompanyPartial company;
  std::array<Decimal, 2> assets{};  // I7_3, I7_4 so far
  std::array<Decimal, 3> debts{};   // I8_3, I8_4, I8_7 so far

  // Headings of the lists, repeated on continued pages.
  void CompanyHeading(bool dependants);
  void DependantsHeading();
  void AlimonyHeading();
  void AssetsHeading();
  void DebtsHeading();
  void PaymentsHeading();
  // The totals row of the company income (TOTAIS / VALORES PARCIAIS).
  void CompanyTotals(std::string_view label);

  static constexpr std::string_view kCompanyTitles =
      "       NOME DA FONTE PAGADORA                     RENDIMENTO     CONTR.PREVID.  "
      "IMPOSTO NA FONTE       13ro SALARIO        IRRF 13ro";
  static constexpr std::string_view kPaymentTitles =
      "CODIGO       NOME DO BENEFICIARIO                                 CPF ou CNPJ        "
      "     VALOR PAGO          PARC. NAO DEDUTIVEL";

 private:
  PrintOutput& out_;
  const DeclarationData& d_;
  const FolhaOptions& o_;
  std::string div1_, div2_;
  int listed_ = 0;  // items of the current list admitted by Room
};

// Rows of one list item gathered before they are written, so that the item is
// never split over two sheets.
class Block {
 public:
  void Next(int col, std::string_view text) {
    rows_.emplace_back();
    At(col, text);
  }
  void At(int col, std::string_view text) {
    if (rows_.empty()) rows_.emplace_back();
    rows_.back().push_back({col, std::string(text)});
    end_ = col + static_cast<int>(text.size());
  }
  // The column after the last text.
  int col() const { return end_; }
  int rows() const { return static_cast<int>(rows_.size()); }
  void WriteTo(Writer& w) const;

 private:
  struct Piece {
    int col;
    std::string text;
  };
  std::vector<std::vector<Piece>> rows_;
  int end_ = 0;
};

// The pages.
void Page1(Writer& w);
void Page2(Writer& w);
void Page3(Writer& w);
void Page4(Writer& w);
void Page5(Writer& w);

// Page 1's sections, also printed alone by other reports.
void Identifica(Writer& w);
void ListaDepen(Writer& w);
void TribuPj0(Writer& w);
void Quadro2(Writer& w);
// Page 2's payments with codes first..last (REL_PAGAMENTO).
void RelPagamento(Writer& w, int first, int last);
// Page 3's lists.
void RascBens(Writer& w);
void RascDiv(Writer& w);

}  // namespace dodu::print::folha

#endif  // DODU_PRINT_FOLHA_WRITER_H_
