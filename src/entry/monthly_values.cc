/*
 * Builds and runs the monthly values grid. MakeCalcMens fills a GridModel from the input,
 * MonthlyGridOptions supplies the edit, check, after-edit and key callbacks that keep each month's
 * second column in step with its value, and RunMonthlyValues draws the framed window, runs a
 * GridBrowser over the grid and reads the twelve values and the totals row back. The Alt L flag is
 * a bool owned by the caller and reached by the callbacks through a pointer, so it must outlive
 * the options. MonthlyValuesHotKey wraps a run in a form hot key that a shared flag keeps from
 * nesting.
 */
#include "entry/monthly_values.h"

#include <memory>

#include "core/codepage.h"
#include "screen/message_box.h"

namespace dodu::entry {

namespace {

using core::Decimal;
using screen::Key;

// Window geometry: wide enough for the title, the grid centred in it.
constexpr int kWindowTop = 4, kWindowLeft = 5, kWindowBottom = 20, kWindowRight = 74;
constexpr int kGridWidth = 39;  // 6 + 14 + 14 cells, three separators, the frame
// (74 - 5 + 1 - 39) / 2 = 15, so the grid spans columns 20 to 58, centred in the window.
constexpr int kGridLeft = kWindowLeft + (kWindowRight - kWindowLeft + 1 - kGridWidth) / 2;

// Row 12 is the totals row, so it never passes; with last_month 6, rows 0 to 5 pass and rows 6 to
// 11 do not.
bool InLimit(const MonthlyValuesInput& in, int row) { return row < 12 && row < in.last_month; }

// The month's second column from its value.
void FillSecond(GridModel& grid, const MonthlyValuesInput& in, int row) {
  // A second column too wide for its cell makes Set fail, and the cell falls back to zero rather
  // than keep an old figure.
  Decimal second = SecondColumnOf(grid.Number(row, kValueColumn), in.rates[row], in.variant);
  if (!grid.Set(row, kDollarColumn, second).ok()) (void)grid.Set(row, kDollarColumn, Decimal());
}

}  // namespace

// 314286 with six decimals is 0.314286.
Decimal ESocialRate() { return Decimal::FromScaled(314286, 6); }

// Example: 100.00 in the e-Social variant gives 31.4286, truncated to 31.42, and the rate is not
// used; in the dollar variant 100.00 at rate 5.00 gives 20.00.
Decimal SecondColumnOf(const Decimal& value, const Decimal& rate, MonthlyVariant variant) {
  if (variant == MonthlyVariant::kESocial)
    return value.Mul(ESocialRate(), 2, core::Rounding::kTruncate);
  return value.Div(rate, 2, core::Rounding::kTruncate);
}

Decimal ValueOfDollars(const Decimal& dollars, const Decimal& rate) {
  return dollars.Mul(rate, 2, core::Rounding::kTruncate);
}

GridModel MakeCalcMens(const MonthlyValuesInput& in) {
  const bool esocial = in.variant == MonthlyVariant::kESocial;
  GridColumn value = MoneyColumn(esocial ? "  E-Social  " : "  REAL  ");
  GridColumn second = MoneyColumn(esocial ? " Patronal" : "  DOLAR  ");
  second.totalled = true;
  GridModel grid = MonthlyGrid(core::Cp850(" Mês "), {value, second});
  for (int m = 0; m < 12; ++m) {
    // Months past last_month start at zero whatever the input holds for them.
    const Decimal v = InLimit(in, m) ? in.values[m] : Decimal();
    // An amount wider than its field cannot come from a field; it starts at 0.
    if (!grid.Set(m, kValueColumn, v).ok()) (void)grid.Set(m, kValueColumn, Decimal());
    FillSecond(grid, in, m);
  }
  grid.RecomputeTotals();
  return grid;
}

GridOptions MonthlyGridOptions(const MonthlyValuesInput& input, bool& dollar_unlocked,
                               const MonthlyWindowOptions& options) {
  GridOptions o;
  o.frozen = 1;
  o.ult_pos = kValueColumn;  // Enter after a month's value goes to the next month
  o.clip = options.clip;
  o.commands = options.commands;
  // The callbacks capture this copy, so they do not depend on the caller's input staying alive;
  // only the unlock flag is shared by pointer.
  const MonthlyValuesInput in = input;
  bool* unlocked = &dollar_unlocked;
  o.can_edit = [in, unlocked](const GridModel&, int row, int col) {
    if (!InLimit(in, row)) return false;
    if (col == kValueColumn) return true;
    return col == kDollarColumn && *unlocked;
  };
  // Only the dollar column is checked. Rejecting a dollar amount whose value would not fit keeps
  // the after-edit Set from failing.
  o.check = [in](GridBrowser& b, int row, int col, const screen::EditValue& v) {
    if (col != kDollarColumn) return CellVerdict::kAccept;
    if (in.variant == MonthlyVariant::kESocial) {
      screen::AVISOSN(b.toolkit(), core::Cp850("Digite o valor na coluna E-Social"), 0);
      return CellVerdict::kReject;
    }
    // The value the dollars give must fit its field too.
    const Decimal value = ValueOfDollars(std::get<Decimal>(v), in.rates[row]);
    if (!b.grid().Admits(kValueColumn, value).ok()) {
      b.toolkit().Beep();
      return CellVerdict::kKeepEditing;
    }
    return CellVerdict::kAccept;
  };
  o.after_edit = [in](GridBrowser& b, int row, int col) {
    GridModel& g = b.grid();
    // The totals row is skipped here, but totals are summed again after every edit.
    if (row < 12) {
      if (col == kValueColumn) {
        FillSecond(g, in, row);
      } else if (col == kDollarColumn) {
        const Decimal value = ValueOfDollars(g.Number(row, kDollarColumn), in.rates[row]);
        (void)g.Set(row, kValueColumn, value);  // the check made sure it fits
      }
    }
    g.RecomputeTotals();  // FX_RT
  };
  o.on_key = [in, unlocked](GridBrowser& b, const Key& key) {
    // Alt L only ever unlocks; nothing locks the column again during the run.
    if (key == Key::Alt('L')) {
      *unlocked = true;
      return GridKeyAction::kHandled;
    }
    if (key == Key::Alt('B')) {
      const int row = b.row(), col = b.col();
      // Alt B on a month past the limit, or on the totals row, is swallowed without writing
      // anything.
      if (!InLimit(in, row)) return GridKeyAction::kHandled;
      if (col == kValueColumn) {
        b.WriteCell(row, col, in.field_total);
      } else if (col == kDollarColumn) {
        b.WriteCell(row, col, SecondColumnOf(in.field_total, in.rates[row], in.variant));
      }
      return GridKeyAction::kHandled;
    }
    return GridKeyAction::kNotMine;
  };
  return o;
}

Result<MonthlyValuesResult> RunMonthlyValues(screen::Toolkit& tk, const MonthlyValuesInput& input,
                                             const MonthlyWindowOptions& options) {
  // The month-limit warning comes before the grid is built or drawn.
  if (input.last_month < 12) {
    screen::AVISOSN(tk,
                    {core::Cp850("Em declaração Final o limite de recebimento"),
                     core::Cp850("ou pagamentos é o mês ") + std::to_string(input.last_month)},
                    0);
  }
  GridModel grid = MakeCalcMens(input);
  bool unlocked = false;
  GridOptions go = MonthlyGridOptions(input, unlocked, options);

  const screen::SavedRegion under = tk.Save(kWindowTop, kWindowLeft, kWindowBottom, kWindowRight);
  const auto attr = static_cast<screen::Attr>(tk.colours().COR_TEL1);
  tk.Fill(kWindowTop, kWindowLeft, kWindowBottom, kWindowRight, ' ', attr);
  tk.Frame(kWindowTop, kWindowLeft, kWindowBottom, kWindowRight, attr, kMonthlyTitle);

  GridBrowser browser(tk, grid, kWindowTop, kGridLeft, kWindowBottom, kGridLeft + kGridWidth - 1,
                      std::move(go));
  Result<GridExit> exit = browser.Run();
  // The screen is put back before the error check, so it is restored even when the browser fails.
  tk.Restore(under);
  tk.Flush();
  if (!exit.ok()) return exit.status();

  MonthlyValuesResult result;
  result.values = MonthValues(grid, kValueColumn);
  // The total is read from the totals row, which holds the sum of the months, not from the input.
  result.total = grid.Number(kTotalsRow, kValueColumn);
  result.key = exit->key;
  return result;
}

screen::HotKey MonthlyValuesHotKey(
    Key key, std::function<std::array<Decimal, 12>()> rates,
    std::function<bool(screen::Toolkit&, screen::ActiveField&)> intercept) {
  // The flag is shared by every copy of the run callback, so an Alt U pressed while the window is
  // open is ignored.
  auto open = std::make_shared<bool>(false);
  screen::HotKey hot;
  hot.key = key;
  hot.run = [open, rates = std::move(rates), intercept = std::move(intercept)](
                screen::Toolkit& tk, screen::VariableStore&, screen::ActiveField& field) {
    if (*open) return screen::HotKeyAction::kContinue;
    if (intercept && intercept(tk, field)) return screen::HotKeyAction::kContinue;
    // Only numeric fields of display width 10 or more open the window; other fields let the key
    // pass on.
    if (field.kind() != screen::EditKind::kNumber || field.width() < 10)
      return screen::HotKeyAction::kContinue;
    MonthlyValuesInput in;
    if (rates) in.rates = rates();
    *open = true;
    // An exception clears the flag before it is rethrown, so a failed run does not leave the hot
    // key locked.
    Result<MonthlyValuesResult> r = [&]() {
      try {
        return RunMonthlyValues(tk, in);
      } catch (...) {
        *open = false;
        throw;
      }
    }();
    *open = false;
    // An error or a zero total leaves the field as it was; a failing set_value is ignored.
    if (r.ok() && !r->total.IsZero()) (void)field.set_value(r->total);
    return screen::HotKeyAction::kContinue;
  };
  return hot;
}

}  // namespace dodu::entry
