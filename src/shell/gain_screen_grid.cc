// Profile 12: the monthly grid of an instalment sale (REC_GANHO). The month,
// the taxable gain and the tax of the month (computed) stay at the left; the
// amounts received, the brokerage, the reinvested amount, the tax paid and
// the withheld or foreign tax are typed, and each typed cell recomputes its
// month (FX_GANHO).
#include "core/codepage.h"
#include "entry/grid_browser.h"
#include "entry/grid_model.h"
#include "gains/instalments.h"
#include "shell/internal/gain_form.h"

namespace dodu::shell::gainform {
namespace {

using core::Decimal;

// The values a grid column can show; kDay is the only one not held as a Decimal in the month
// (dia_rec is an int), which MonthValue works around.
enum class Cell { kTaxable, kTax, kDay, kReceived, kBrokerage, kReinvested, kPaid, kWithheld,
                  kReceivedUs, kRate };

// Ties a column to the month value it shows; entry i of the list is grid column i + 1, because
// grid column 0 is the month heading.
struct GridColumnOf {
  Cell cell;
  entry::GridColumn column;
};

entry::GridColumn Computed(const char* heading) {
  return entry::MoneyColumn(core::Cp850(heading), false);
}

// Column order is taxable, tax and day, then received (or received US$ and rate when abroad),
// brokerage, reinvested for real estate only, paid, and withheld for participations or foreign tax
// abroad. For a domestic real-estate gain that gives seven columns, so grid column 4 is rec_mes.
std::vector<GridColumnOf> ColumnsOf(const gains::Gain& g) {
  std::vector<GridColumnOf> out = {{Cell::kTaxable, Computed("Tributável")},
                                   {Cell::kTax, Computed("Imposto")}};
  entry::GridColumn day;
  day.heading = "Dia";
  day.picture = "@z 99";
  // Two digits, no decimals and no total, since a sum of days has no use.
  day.shape = {2, 0};
  day.totalled = false;
  out.push_back({Cell::kDay, day});
  if (g.IsAbroad()) {
    out.push_back({Cell::kReceivedUs, entry::MoneyColumn("Recebido US$")});
    entry::GridColumn rate;
    rate.heading = core::Cp850("Dólar");
    rate.picture = "@EZ 9999.9999";
    rate.shape = {10, 4};
    rate.totalled = false;
    out.push_back({Cell::kRate, rate});
  } else {
    out.push_back({Cell::kReceived, entry::MoneyColumn("Recebido")});
  }
  out.push_back({Cell::kBrokerage, entry::MoneyColumn("Corretagem")});
  if (g.tipo_bem == gains::kRealEstate) {
    out.push_back({Cell::kReinvested, entry::MoneyColumn(core::Cp850("Aplicação"))});
  }
  out.push_back({Cell::kPaid, entry::MoneyColumn("Imposto Pago")});
  if (g.tipo_bem == gains::kParticipation) {
    out.push_back({Cell::kWithheld, entry::MoneyColumn("IR Retido")});
  } else if (g.IsAbroad()) {
    out.push_back({Cell::kWithheld, entry::MoneyColumn("Imp.Exterior")});
  }
  return out;
}

// Returns a reference so callers can read or assign the field; for kDay it returns the caller's
// `day`, so a write there must be copied back into dia_rec by the caller.
Decimal& MonthValue(gains::GainMonth& m, Cell c, Decimal& day) {
  switch (c) {
    case Cell::kTaxable: return m.val_tri;
    case Cell::kTax: return m.imp_dev;
    case Cell::kReceived: return m.rec_mes;
    case Cell::kBrokerage: return m.val_cor;
    case Cell::kReinvested: return m.val_a31;
    case Cell::kPaid: return m.imp_pag;
    case Cell::kWithheld: return m.imp_lei;
    case Cell::kReceivedUs: return m.rec_usa;
    case Cell::kRate: return m.val_usa;
    case Cell::kDay: return day;
  }
  return day;
}

void FillMonth(entry::GridModel& grid, const std::vector<GridColumnOf>& cols, gains::Gain& g,
               int month) {
  gains::GainMonth& m = g.months[month - 1];
  for (size_t c = 0; c < cols.size(); ++c) {
    // Rebuilt for each column because MonthValue may hand it out as the cell's value.
    Decimal day = Decimal::FromInt(m.dia_rec);
    (void)grid.SetNumber(month - 1, static_cast<int>(c) + 1, MonthValue(m, cols[c].cell, day));
  }
}

}  // namespace

Status RunInstalmentGrid(GainEdit& e, gains::Gain& g, const Decimal& r1) {
  const std::vector<GridColumnOf> cols = ColumnsOf(g);
  std::vector<entry::GridColumn> columns;
  for (const GridColumnOf& c : cols) columns.push_back(c.column);
  entry::GridModel grid = entry::MonthlyGrid(core::Cp850(" Mês "), columns);
  // Months 1-12 fill rows 0-11 before the totals are computed once.
  for (int m = 1; m <= 12; ++m) FillMonth(grid, cols, g, m);
  grid.RecomputeTotals();
  entry::GridOptions o;
  o.frozen = 3;
  o.clip = &e.entry.state.CLIPTEX;
  o.after_edit = [&](entry::GridBrowser& b, int row, int col) {
    // Rows from 12 up and the month column hold no month value, so edits there are ignored.
    if (row >= 12 || col < 1) return;
    gains::GainMonth& m = g.months[row];
    Decimal day = Decimal::FromInt(m.dia_rec);
    // The typed value is stored before FX_GANHO runs so the recomputation sees it; a typed day
    // goes through `day` and is then rounded to an int.
    MonthValue(m, cols[col - 1].cell, day) = b.grid().Number(row, col);
    if (cols[col - 1].cell == Cell::kDay) m.dia_rec = static_cast<int>(day.ToScaled(0));
    const gains::Messages warnings = gains::FX_GANHO(g, row + 1, r1);
    for (const gains::Message& w : warnings) Say(b.toolkit(), w, 1);
    // Refilling the row shows the recomputed taxable gain and tax; the totals follow.
    FillMonth(b.grid(), cols, g, row + 1);
    b.grid().RecomputeTotals();
  };
  DODU_ASSIGN_OR_RETURN(entry::GridExit exit,
                        entry::MOSBROW(e.entry.tk, grid, 3, 0, 21, 79, 1, o,
                                       core::Cp850("Parcelas recebidas em 2019")));
  (void)exit;
  return Status::Ok();
}

}  // namespace dodu::shell::gainform
