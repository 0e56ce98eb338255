/*
 * Builds, recomputes and reads back the monthly variable-income statements. LoadStatement puts a
 * person's rows, in InKeyOrder, into the lines TargetLine picks, then RecomputeStatement refills
 * the computed lines month by month, each month writing the next month's carried loss and
 * withholding before that month is reached. LinesToStore gives the non-zero lines to write back,
 * CalcGrv sums the rows of every person into the declaration figures, and StatementCellRule says
 * which cells may be typed.
 */
#include "tax/variable_income.h"

#include <algorithm>

namespace dodu::tax {
namespace {

using core::Decimal;

constexpr char kRefused[] = "Não é permitido inserir valor nesse campo.";
constexpr char kCommonOnly[] = "Lance o valor do imposto pago na operação comum";

const Decimal kCommonRate = *Decimal::Parse("0.15");
const Decimal kDayTradeRate = *Decimal::Parse("0.20");
const Decimal kFundRate = *Decimal::Parse("0.20");

// T(x): DESPREZA(x, 15, 2), to four places and then cut to cents.
Decimal T(const Decimal& x) { return x.Despreza(2); }

// Forces a typed carried-in loss to be non-positive: 500 becomes -500, and -500 stays.
Decimal NegativeOf(const Decimal& v) { return v.Sign() > 0 ? -v : v; }

Decimal YearSum(const MonthAmounts& m) {
  Decimal s;
  for (const Decimal& v : m) s += v;
  return s;
}

bool IsStockColumn(const std::string& c) {
  return c.size() == 1 && (c[0] == kCommonColumn || c[0] == kDayTradeColumn);
}

void RecomputeFund(Statement& s) {
  for (int m = 1; m <= 12; ++m) {
    s.At(2, m) = NegativeOf(s.At(2, m));
    const Decimal r = s.At(1, m) + s.At(2, m);
    const bool loss = r.Sign() < 0;
    s.At(3, m) = loss ? Decimal() : r;
    s.At(4, m) = loss ? r : Decimal();
    if (m < 12) s.At(2, m + 1) = loss ? r : Decimal();
    s.At(5, m) = T(s.At(3, m) * kFundRate);
    const Decimal w = s.At(6, m) + s.At(7, m);
    const Decimal d = s.At(5, m) - w;
    s.At(8, m) = d.Sign() < 0 ? -d : Decimal();
    s.At(9, m) = d.Sign() < 0 ? Decimal() : d;
    if (m < 12) s.At(6, m + 1) = w.Sign() > 0 ? s.At(8, m) : Decimal();
  }
}

void RecomputeStock(Statement& s) {
  const bool common = s.column != kDayTradeColumn;
  s.At(15, 1) = NegativeOf(s.At(15, 1));
  for (int m = 1; m <= 12; ++m) {
    Decimal net;
    for (int l = 1; l <= 13; ++l) net += s.At(l, m);
    s.At(14, m) = net;
    const Decimal r = net + s.At(15, m);
    if (m < 12) s.At(15, m + 1) = r.Sign() < 0 ? r : Decimal();
    s.At(16, m) = r.Sign() > 0 ? r : Decimal();
    s.At(17, m) = r.Sign() < 0 ? r : Decimal();
    if (common) {
      s.At(18, m) = T(s.At(16, m) * kCommonRate);
    } else {
      s.At(19, m) = T(s.At(16, m) * kDayTradeRate);
    }
    s.At(20, m) = s.At(18, m) + s.At(19, m);
    const Decimal d = s.At(20, m) - s.At(21, m) - s.At(22, m);
    s.At(23, m) = d.Sign() < 0 ? -d : Decimal();
    const Decimal w = s.At(24, m) + s.At(25, m);
    if (d.Sign() < 0) {
      s.At(26, m) = w;
      s.At(27, m) = Decimal();
    } else {
      const Decimal f = d - w;
      s.At(26, m) = f.Sign() > 0 ? Decimal() : -f;
      s.At(27, m) = f.Sign() > 0 ? f : Decimal();
    }
    if (m < 12) {
      s.At(22, m + 1) = s.At(23, m);
      s.At(25, m + 1) = s.At(26, m);
    }
  }
}

// The line of the statement a stored row goes into (0: none).
int TargetLine(const VariableIncomeRow& r, char column) {
  if (column == kFundColumn) {
    if (r.column != "3" || r.line < 1) return 0;
    if (r.line <= kFundLines) return r.line;
    return r.line <= 20 ? 2 : 6;  // the older layout's rows
  }
  // The stock statements share their lower block with each other, never with
  // the fund rows of the older layout that carry the same line numbers.
  if (!IsStockColumn(r.column) || r.line < 1 || r.line > kStockLines) return 0;
  const char from = r.column[0];
  const int l = r.line;
  if (l <= 17) return from == column ? l : 0;
  if (l == 18) return from == kCommonColumn ? l : 0;
  if (l == 19) return from == kDayTradeColumn ? l : 0;
  if (l == 24 || l == 28) return column == kCommonColumn && from == kCommonColumn ? l : 0;
  return l;
}

}  // namespace

std::vector<VariableIncomeRow> InKeyOrder(std::span<const VariableIncomeRow> rows) {
  std::vector<VariableIncomeRow> out(rows.begin(), rows.end());
  std::stable_sort(out.begin(), out.end(),
                   [](const VariableIncomeRow& a, const VariableIncomeRow& b) {
                     // std::stable_sort keeps rows with equal keys in the order given, so in
                     // LoadStatement the later of two duplicates wins.
                     if (a.bem_nro != b.bem_nro) return a.bem_nro < b.bem_nro;
                     if (a.line != b.line) return a.line < b.line;
                     return a.column < b.column;
                   });
  return out;
}

Statement EmptyStatement(char column) {
  Statement s;
  s.column = (column == kDayTradeColumn || column == kFundColumn) ? column : kCommonColumn;
  s.lines.assign(s.IsFund() ? kFundLines : kStockLines, MonthAmounts{});
  return s;
}

void RecomputeStatement(Statement& s) {
  if (s.IsFund()) {
    RecomputeFund(s);
  } else {
    RecomputeStock(s);
  }
}

Statement LoadStatement(std::span<const VariableIncomeRow> rows, char column,
                        std::string_view person) {
  Statement s = EmptyStatement(column);
  for (const VariableIncomeRow& r : InKeyOrder(rows)) {
    if (r.tipo_bem != kVariableIncomeKind || r.person != person) continue;
    const int l = TargetLine(r, s.column);
    // A row replaces the whole line with its twelve months; the recomputation then overwrites the
    // computed lines.
    if (l != 0) s.lines[l - 1] = r.months;
  }
  RecomputeStatement(s);
  return s;
}

std::vector<StoredLine> LinesToStore(const Statement& s) {
  std::vector<StoredLine> out;
  const int last = s.column == kDayTradeColumn ? kDayTradeStoredLines : s.LineCount();
  for (int l = 1; l <= last; ++l) {
    const MonthAmounts& m = s.lines[l - 1];
    if (std::any_of(m.begin(), m.end(), [](const Decimal& v) { return !v.IsZero(); })) {
      out.push_back({l, m});
    }
  }
  return out;
}

VariableIncomeFigures CalcGrv(std::span<const VariableIncomeRow> rows) {
  VariableIncomeFigures f;
  auto gain_or_loss = [&f](const Decimal& v) {
    if (v.Sign() < 0) {
      f.prejrva += v;
    } else {
      f.lucrrva += v;
    }
  };
  for (const VariableIncomeRow& r : InKeyOrder(rows)) {
    if (r.tipo_bem != kVariableIncomeKind) continue;
    const MonthAmounts& v = r.months;
    if (IsStockColumn(r.column)) {
      const bool common = r.column[0] == kCommonColumn;
      switch (r.line) {
        case 14:
          for (const Decimal& x : v) gain_or_loss(x);
          break;
        case 15:
          f.i3_20 += v[0];
          break;
        case 16:
          f.i4_03 += YearSum(v);
          break;
        case 17:
          if (f.i3_20.Sign() < 0) f.i3_20 -= v[11];
          break;
        case 21:
          if (!common) f.i13_47 += YearSum(v);
          break;
        case 24:
        case 28:
          if (common) f.i13_47 += YearSum(v);
          break;
        default:
          break;
      }
    } else if (r.column == "3") {
      switch (r.line) {
        case 2:
          f.i3_20 += v[0];
          break;
        case 3:
          for (const Decimal& x : v) {
            gain_or_loss(x);
            if (x.Sign() >= 0) f.i4_03 += x;
          }
          break;
        case 4:
          if (f.i3_20.Sign() < 0) f.i3_20 -= v[11];
          break;
        case 7:
        case 10:
          f.i13_47 += YearSum(v);
          break;
        default:
          break;
      }
    }
  }
  f.i3_20 = f.i3_20.Sign() < 0 ? -f.i3_20 : Decimal();
  // Example: a base of 2000 with 300 withheld and paid gives I4_03 1700; with 2500 paid it gives
  // 0.
  f.i4_03 -= f.i13_47;
  if (f.i4_03.Sign() <= 0) f.i4_03 = Decimal();
  f.prejrva = f.prejrva.Sign() < 0 ? -f.prejrva : Decimal();
  return f;
}

CellRule StatementCellRule(char column, int line, int month) {
  if (column == kFundColumn) {
    if (line == 1 || line == 7 || line == 10) return {};
    if ((line == 2 || line == 6) && month == 1) return {};
    return {false, kRefused};
  }
  const bool day_trade = column == kDayTradeColumn;
  if (line >= 1 && line <= 13) return {};
  // The day-trade statement shows the common tax as the common statement
  // computed it; a value typed there would be stored with the day-trade rows
  // and never read back.
  if (line == 18 && day_trade) return {false, kRefused};
  if (line == 19) return {false, ""};
  if (line == 24 || line == 28) return day_trade ? CellRule{false, kCommonOnly} : CellRule{};
  if (line == 27) return {false, kRefused};
  if (line >= 14 && line <= 26) return {};
  return {false, ""};
}

}  // namespace dodu::tax
