/*
 * Lays out a cash book on a PrintOutput. CashBook drops undated and out-of-range entries, folds
 * the earlier months into an opening balance, sorts the rest by date and hands them to Book. Book
 * walks them, writing page headings, entries and month totals, and for the whole year the opening
 * and closing terms. Book carries the month's receipts and expenses, the running balance and the
 * page number from month to month. Rows are placed relative to out_.row(), so each Say depends on
 * where the one before left the cursor.
 */
#include "print/cash_book.h"

#include <algorithm>
#include <cstdio>

#include "print/folha_writer.h"

namespace dodu::print {
namespace {

using folha::DateOf;
using folha::Document;
using folha::Fit;
using folha::Money;
using folha::NumOf;
using folha::TextOf;
using folha::Trim;

// Columns of the amounts under the Receitas and Despesas headings.
constexpr int kReceiptsCol = 52;
constexpr int kExpensesCol = 66;
// An entry goes to a new page when its last row would fall after this row.
constexpr int kLastEntryRow = 49;
// The filler's six-dash segments stop at row 46, its "--" rows at row 50.
constexpr int kFillerEnd = 46;
constexpr int kFillerDashesEnd = 50;
constexpr const char* kBookMonths[] = {"Jan", "Fev", "Mar", "Abr", "Mai", "Jun",
                                   "Jul", "Ago", "Set", "Out", "Nov", "Dez"};

// Zero-padded page and month numbers: Three(7) gives "007", Two(3) gives "03".
std::string Three(int n) {
  char t[8];
  std::snprintf(t, sizeof t, "%03d", n);
  return t;
}

std::string Two(int n) {
  char t[8];
  std::snprintf(t, sizeof t, "%02d", n);
  return t;
}

class Book {
 public:
  // When every month is printed (quemes 1), the book starts at page 2, because the opening term is
  // page 1.
  Book(PrintOutput& out, const DeclarationData& d, const CashBookOptions& o)
      : out_(out), d_(d), o_(o), page_(o.quemes == 1 ? 2 : 1) {}

  // Expects entries already sorted by date. month 0 means no month yet. With entries in January,
  // January and March, MonthEnd(1, 3) runs before the first March entry; February, which has no
  // entries, gets no totals.
  void Run(const std::vector<CashEntry>& entries, const core::Decimal& opening) {
    balance_ = opening;
    int month = 0;
    for (const CashEntry& e : entries) {
      if (e.date.month() != month) {
        if (month != 0) MonthEnd(month, e.date.month());
        const bool first = month == 0;
        month = e.date.month();
        if (first) {
          StartPage(month);
          // On the first page the opening balance row appears only when the range starts after
          // January.
          if (o_.previous_balance && o_.first_month > 1) BalanceRow(month);
        } else if (PagePerMonth() && o_.previous_balance) {
          BalanceRow(month);
        }
      }
      // An entry with a second row takes two rows: with the cursor at row 48, 48 + 2 = 50 > 49, so
      // the page is ejected first.
      if (out_.row() + (e.second_row.empty() ? 1 : 2) > kLastEntryRow) {
        out_.Eject();
        ++page_;
        StartPage(month);
      }
      Entry(e);
    }
    // The last month's totals; next_month 0 keeps MonthEnd from starting another page.
    MonthEnd(month, 0);
    if (o_.quemes == 1) Terms();
  }

 private:
  // A single month (quemes 2) always gets its own page.
  bool PagePerMonth() const { return o_.page_per_month || o_.quemes == 2; }

  void StartPage(int month) {
    out_.Pitch(false);
    out_.Say(0, 0, o_.lin_div1);
    out_.Say(1, 0, "Livro Caixa de " + Fit(Trim(TextOf(d_.vars, "NOMECONTR")), 38));
    const std::string right =
        PagePerMonth() ? "Ref. " + std::string(kBookMonths[month - 1]) + "/2019 Pag. " + Three(page_)
                       : " Pag. " + Three(page_);
    // The right-hand text starts at 79 minus its length, so it ends in column 78.
    out_.Say(1, 79 - static_cast<int>(right.size()), right);
    out_.Say(2, 0, o_.lin_div1);
    out_.Say(3, 0, o_.lin_div1);
    out_.Say(4, 0, "Data       Descricao                                 Receitas      Despesas");
    out_.Say(5, 0, o_.lin_div1);
  }

  // A negative amount prints as its absolute value in the expenses column; zero and above go under
  // receipts.
  void Amount(const core::Decimal& v) {
    if (v < core::Decimal()) {
      out_.Say(out_.row(), kExpensesCol, Money(v.Abs()));
    } else {
      out_.Say(out_.row(), kReceiptsCol, Money(v));
    }
  }

  void BalanceRow(int month) {
    out_.Say(out_.row() + 1, 0, "01/" + Two(month) + "/19");
    out_.Say(out_.row(), 11, "Saldo Anterior");
    Amount(balance_);
  }

  void Entry(const CashEntry& e) {
    out_.Say(out_.row() + 1, 0, e.date.ToDmy());
    out_.Say(out_.row(), 11, Fit(e.description, 39));
    out_.Say(out_.row(), e.expense ? kExpensesCol : kReceiptsCol, Money(e.value));
    if (!e.second_row.empty()) out_.Say(out_.row() + 1, 11, e.second_row);
    (e.expense ? expenses_ : receipts_) += e.value;
  }

  void Filler() {
    // A slanted line of "-" segments to row 46, then "--" down to row 50.
    int col = 10;
    while (out_.row() < kFillerEnd) {
      out_.Say(out_.row() + 1, col, "------");
      // The segment column steps by six and wraps to 10 after 70 (70 + 6 = 76 > 72), so the
      // segments run 10, 16, …, 70, 10, ….
      col = col + 6 > 72 ? 10 : col + 6;
    }
    while (out_.row() < kFillerDashesEnd) out_.Say(out_.row() + 1, col, "--");
  }

  // month_totals, when set, replaces the sums collected from the entries. The month's result is
  // added to balance_ before both are printed, and the sums are reset for the next month.
  void MonthEnd(int month, int next_month) {
    if (PagePerMonth()) Filler();
    if (o_.month_totals) {
      const CashMonth totals = o_.month_totals(month);
      receipts_ = totals.receipts;
      expenses_ = totals.expenses;
    }
    out_.Say(out_.row() + 1, 0, o_.lin_div1);
    out_.Say(out_.row() + 1, 11, "Totais do Mes");
    out_.Say(out_.row(), kReceiptsCol, Money(receipts_));
    out_.Say(out_.row(), kExpensesCol, Money(expenses_));
    const core::Decimal result = receipts_ - expenses_;
    balance_ += result;
    out_.Say(out_.row() + 1, 11, result < core::Decimal() ? "Deficit do Mes" : "Saldo do Mes");
    Amount(result);
    out_.Say(out_.row() + 1, 11,
             balance_ < core::Decimal() ? "Deficit Acumulado" : "Saldo Acumulado");
    Amount(balance_);
    receipts_ = expenses_ = core::Decimal();
    if (next_month != 0 && PagePerMonth()) {
      out_.Eject();
      ++page_;
      StartPage(next_month);
    }
  }

  // Blank address parts are left out. The signature line comes 13 rows below the contact lines.
  void Identification() {
    const core::VariableMap& v = d_.vars;
    out_.Say(out_.row() + 2, 0,
             Trim(TextOf(v, "NOMECONTR")) + "  CPF nro " + Document(TextOf(v, "CPF")));
    std::string address = Trim(Trim(TextOf(v, "TIPOEND")) + " " + Trim(TextOf(v, "ENDERECO")));
    if (!Trim(TextOf(v, "NUMERO")).empty()) address += "," + Trim(TextOf(v, "NUMERO"));
    for (const char* f : {"COMPLEM", "BAIRRO"}) {
      if (!Trim(TextOf(v, f)).empty()) address += " " + Trim(TextOf(v, f));
    }
    out_.Say(out_.row() + 1, 0, address);
    out_.Say(out_.row() + 1, 0,
             Trim(TextOf(v, "CEP")) + " - " + Trim(TextOf(v, "MUNICIPIO")) + " " +
                 Trim(TextOf(v, "UF")));
    out_.Say(out_.row() + 1, 0,
             "TEL: (" + Trim(TextOf(v, "DDDTEL")) + ") " + Trim(TextOf(v, "TELEFO")));
    const std::string fax = Trim(TextOf(v, "NROFAX"));
    const std::string email = "Email " + Trim(TextOf(v, "EMAIL"));
    // With a fax number, the fax takes column 30 of the phone row and the email moves to the next
    // row.
    if (!fax.empty()) {
      out_.Say(out_.row(), 30, "FAX: (" + Trim(TextOf(v, "DDDFAX")) + ") " + fax);
      out_.Say(out_.row() + 1, 0, email);
    } else {
      out_.Say(out_.row(), 30, email);
    }
    out_.Say(out_.row() + 13, 15, std::string(50, '_'));
    out_.Say(out_.row() + 1, 15, Trim(TextOf(v, "NOMECONTR")));
  }

  // Each term starts on a new page. The opening term is numbered 1, the closing term n.
  void Term(bool opening, int n) {
    out_.Eject();
    out_.Pitch(false);
    out_.Say(0, 0, o_.lin_div1);
    out_.Say(1, 0,
             "LIVRO CAIXA (Lei Numero 9.250/95 , art. 18)         Pag. " + Three(opening ? 1 : n));
    out_.Say(2, 0, o_.lin_div1);
    out_.Say(5, 20,
             opening ? "T E R M O   D E   A B E R T U R A "
                     : "T E R M O   D E   E N C E R R A M E N T O");
    out_.Say(8, 0,
             "Este livro contem " + std::to_string(n) +
                 " folhas numeradas sequencialmente de 1 a " + std::to_string(n) + " e");
    std::string use;
    if (o_.rural) {
      use = opening ? "servira para o lancar as receitas e despesas na atividade rural,"
                    : "serviu para o lancar as receitas e despesas na atividade rural,";
    } else {
      use = opening ? "servira para lancar as receitas e despesas de trabalho nao assalariado,"
                    : "serviu para lancar as receitas e despesas de trabalho nao assalariado,";
    }
    out_.Say(9, 0, use);
    out_.Say(10, 0, "no ano calendario 2019, de que trata o artigo 18 da Lei numero 9.250/95,");
    out_.Say(11, 0, "do contribuinte abaixo identificado:");
    Identification();
  }

  // Printed after the book: the opening term is its page 1, the closing term
  // the page after the last.
  void Terms() {
    // After Run page_ is the last book page; with book pages 2 to 5, n is 6.
    const int n = page_ + 1;
    Term(true, n);
    Term(false, n);
  }

  // Held by reference. CashBook keeps the output, the data and its options copy alive for the
  // whole life of the Book.
  PrintOutput& out_;
  const DeclarationData& d_;
  const CashBookOptions& o_;
  int page_;
  core::Decimal receipts_, expenses_, balance_;
};

}  // namespace

// Rows of other kinds are skipped. Kind "L" marks an expense, the value is taken as stored, and no
// entry has a second row.
std::vector<CashEntry> IncomeCashEntries(const DeclarationData& d) {
  std::vector<CashEntry> out;
  for (const core::VariableMap& v : d.Rows(2)) {
    const std::string kind = Trim(TextOf(v, "I1_1"));
    if (kind != "F" && kind != "L") continue;
    out.push_back({DateOf(v, "DT_LC"), Trim(TextOf(v, "I1_2")), NumOf(v, "I1_4"), kind == "L", ""});
  }
  return out;
}

void CashBook(PrintOutput& out, const DeclarationData& d, std::vector<CashEntry> entries,
              const CashBookOptions& o) {
  // Whole year: months 1 to 12; one month: first_month only; a range: first_month to last_month.
  // With quemes 3, first 4 and last 6, April to June are printed and January to March feed the
  // opening balance.
  const int last = o.quemes == 2 ? o.first_month : (o.quemes == 1 ? 12 : o.last_month);
  const int first = o.quemes == 1 ? 1 : o.first_month;
  core::Decimal opening;
  std::vector<CashEntry> chosen;
  for (CashEntry& e : entries) {
    if (e.date.IsBlank() || e.date.month() > last) continue;
    if (e.date.month() < first) {
      // Entries of the months before the range make the opening balance.
      opening += e.expense ? -e.value : e.value;
      continue;
    }
    chosen.push_back(std::move(e));
  }
  // No entry left in range: nothing is printed, not even an eject.
  if (chosen.empty()) return;
  // When the owner supplies month totals, the opening balance is rebuilt from the totals of the
  // months before the first, and the entry sums are discarded.
  if (o.month_totals) {
    opening = core::Decimal();
    for (int m = 1; m < first; ++m) {
      const CashMonth t = o.month_totals(m);
      opening += t.receipts - t.expenses;
    }
  }
  // stable_sort keeps same-day entries in the order they came in.
  std::stable_sort(chosen.begin(), chosen.end(),
                   [](const CashEntry& a, const CashEntry& b) { return a.date < b.date; });
  // Starts on a fresh page if the output already holds text.
  if (out.row() > 0 || out.col() > 0) out.Eject();
  // A copy with the first month actually used, 1 for the whole year, since Book reads first_month
  // for the opening balance row.
  CashBookOptions effective = o;
  effective.first_month = first;
  Book book(out, d, effective);
  // The opening balance is carried only when previous_balance is set.
  book.Run(chosen, o.previous_balance ? opening : core::Decimal());
  out.Eject();
}

}  // namespace dodu::print
