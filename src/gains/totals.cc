/*
 * Rebuilds the declaration's capital-gain summary from the gain rows and their cost rows. It also
 * works out a new gain's number, what a deletion clears and the register's monthly summary.
 * SOMA_NTRIB first indexes by number the gains that are not variable income. It sorts each cost
 * row of an indexed gain into this year's or earlier years' cost, then walks each such gain once
 * for withheld tax, exempt parts, receipts, tax paid, brokerage and the edited property's
 * exemption dates. Every function starts from zero or from the facts passed in and keeps no state
 * between calls.
 */
#include "gains/totals.h"

#include <algorithm>
#include <array>
#include <map>

#include "gains/internal/amounts.h"
#include "gains/limits.h"

namespace dodu::gains {
namespace {

using core::Rounding;

// Only a natuoper that begins with "Permuta" counts: rfind from position 0 can match at the start
// and nowhere else.
bool IsExchange(const Gain& g) { return g.natuoper.rfind("Permuta", 0) == 0; }

// x / sale x received, to cents (a ratio with a zero divisor is 0).
Decimal ShareReceived(const Decimal& x, const Gain& g) {
  // Multiplies before dividing so the single rounding is at cents, half away from zero: x 1000.00,
  // val_recol 300 and val_ali 1200 give 250.00.
  return (x * g.val_recol).Div(g.val_ali, 2, Rounding::kHalfAwayFromZero);
}

// Step 1: the cost of an older row by its gain.
Decimal OlderCost(const Gain& g, const Decimal& row_value) {
  // Exchanges add no cost. With several parcels the cost row's own value is the base, otherwise
  // the gain's cus_atual; an instalment sale takes the received share of that base, except that a
  // single-parcel instalment with foidife set takes val_recol outright. Example: single parcel,
  // cus_atual 800, 300 received of 1200 gives 200.00.
  if (IsExchange(g)) return Decimal();
  if (!g.IsInstalment()) return g.HasSeveralParcels() ? row_value : g.cus_atual;
  if (Yes(g.foidife)) return g.HasSeveralParcels() ? ShareReceived(row_value, g) : g.val_recol;
  return g.HasSeveralParcels() ? ShareReceived(row_value, g) : ShareReceived(g.cus_atual, g);
}

// Whether a date recorded in the declaration lets this sale's date replace it.
bool Replaces(const Date& recorded, const Date& sale) {
  // A blank recorded date is always replaced and a blank sale date never replaces a set one. Only
  // years are compared: a date of year Y gives way to sales of year Y+6 or later, not Y+5.
  return recorded.IsBlank() || (!sale.IsBlank() && recorded.year() + 5 < sale.year());
}

}  // namespace

GainTotals SOMA_NTRIB(const std::vector<Gain>& rows, const std::vector<CostRow>& costs,
                      const DeclarationFacts& facts, int edited) {
  GainTotals t;
  t.ultresi = facts.ultresi;
  t.ultimov = facts.ultimov;
  // emplace keeps the first gain of a repeated number; cost rows whose number is not indexed here,
  // those of variable-income rows included, are skipped below.
  std::map<int, const Gain*> by_number;
  for (const Gain& g : rows) {
    if (!g.IsVariableIncome()) by_number.emplace(g.bem_nro, &g);
  }

  // 1. Costs of the base year and of earlier years.
  for (const CostRow& row : costs) {
    auto it = by_number.find(row.bem_nro);
    if (it == by_number.end()) continue;
    if (row.tipo_oper == kOpeningBalance || row.tipo_oper == kPurchase) continue;
    const Gain& g = *it->second;
    const Decimal value =
        row.tipo_oper == kSale ? (row.mov_acao * row.cm_ponder).Despreza(2) : row.valor_cust;
    // A cost row with a blank date counts as earlier. Base-year costs go in whole without
    // OlderCost, so even an exchange's base-year cost counts here.
    if (!row.data_cust.IsBlank() && row.data_cust.year() == kBaseYear) {
      t.custoano += value;
    } else {
      t.custoant += OlderCost(g, value);
    }
  }
  for (const Gain& g : rows) {
    if (g.tipo_bem == kRealEstate && IsExchange(g) && g.data_ali.year() == kBaseYear) {
      t.custoant -= g.cus_atual;
    }
  }

  for (const Gain& g : rows) {
    if (g.IsVariableIncome()) continue;  // their withheld tax is the variable income's

    // 2. Tax withheld or paid abroad on instalments of an earlier sale.
    if (g.IsInstalment() && g.IsEarlierSale() &&
        (g.tipo_bem == kParticipation || g.IsAbroad())) {
      for (const GainMonth& m : g.months) t.i13_48 += m.imp_lei;
    }

    // 3. Exempt parts.
    if (g.tipo_bem == kRealEstate) {
      // A real-estate gain lands in one exempt figure only, small value taking precedence over
      // single property; only the remaining reductions are kept from going below zero.
      if (IsSmallValue(g)) {
        t.i3_04gcpvc += g.val_naotri;
      } else if (IsSingleProperty(g)) {
        t.i3_04unicc += g.val_naotri;
      } else {
        t.i3_04reduc += Max0(g.val_naotri);
      }
    } else if ((g.tipo_bem == kMovable || g.tipo_bem == kParticipation) && IsSmallValue(g)) {
      (g.IsAbroad() ? t.i3_04extrc : t.i3_04gcpvc) += g.val_naotri;
    }

    // 4. Receipts, the exclusive income and the taxes paid.
    t.entradgp += g.val_recol;
    // A sale of this year adds what is still to be received: val_ali 1200 with 300 received adds
    // 900.
    if (!g.IsEarlierSale()) {
      if (g.val_recol < g.val_ali) t.valfutur += g.val_ali - g.val_recol;
      t.isentnao += g.val_naotri + g.val_tribu - g.imppago;
      // Currency is checked before abroad. Each branch keeps its taxable amount less the tax
      // counted against it from going below zero, and the foreign tax or lei_11083 it also
      // subtracted goes to i13_46: abroad, val_tribu 500, imppago 100 and imp_pagex 450 add 0 to
      // i4_11 and 450 to i13_46.
      if (g.tipo_bem == kCurrency) {
        t.i4_12 += Max0(g.val_tribu - g.imppago);
        t.i13_46 += g.imp_pagex;
      } else if (g.IsAbroad()) {
        t.i4_11 += Max0(g.val_tribu - (g.imppago + g.imp_pagex));
        t.i13_46 += g.imp_pagex;
      } else if (g.tipo_bem == kParticipation) {
        t.i4_02 += Max0(g.val_tribu - (g.imppago + g.lei_11083));
        t.i13_46 += g.lei_11083;
      } else {
        t.i4_02 += Max0(g.val_tribu - g.imppago);
      }
    } else if (!Yes(g.foidife)) {
      t.valfutur += g.val_dife - g.val_recol;
    }
    t.i13_46 += g.imppago;

    // 5. Brokerage.
    Decimal brokerage;
    if (g.IsInstalment()) {
      for (const GainMonth& m : g.months) brokerage += m.val_cor;
    } else {
      brokerage = g.val_corr - g.corr_ante;
    }
    if (g.IsAbroad()) brokerage = (brokerage * g.dolarven).RoundHalfAway(2);
    t.totcorret += brokerage;

    // 7. The exemptions the edited property used.
    if (edited != 0 && g.bem_nro == edited && g.tipo_bem == kRealEstate) {
      // Dates move only for the edited number and only for real estate; a later row with that
      // number compares against the date already moved.
      if (Yes(g.usa_art31) && g.val_parte > Decimal() && Replaces(t.ultresi, g.data_ali)) {
        t.ultresi = g.data_ali;
      }
      if (IsSingleProperty(g) && Replaces(t.ultimov, g.data_ali)) t.ultimov = g.data_ali;
    }
  }
  return t;
}

std::optional<int> FirstFreeNumber(const std::vector<Gain>& rows) {
  std::vector<int> numbers;
  for (const Gain& g : rows) {
    if (!g.IsVariableIncome() && g.bem_nro > 0) numbers.push_back(g.bem_nro);
  }
  std::sort(numbers.begin(), numbers.end());
  // Walks the sorted numbers once: {1, 2, 4} moves the candidate from 1 to 2 to 3, and 4 no longer
  // matches, so 3 is returned; a repeated number no longer equals the candidate and is passed
  // over.
  int candidate = 1;
  for (int n : numbers) {
    if (n == candidate) ++candidate;
  }
  if (candidate > 99) return std::nullopt;
  return candidate;
}

Message NoFreeNumberMessage() {
  return {"Atenção! Já existem 99 ganhos de capital nessa declaração.",
          "Não é possível incluir outro ganho."};
}

Message DeleteQuestion(int bem_nro) {
  std::string nn = std::to_string(bem_nro);
  if (nn.size() < 2) nn.insert(0, 2 - nn.size(), '0');
  return {"Deseja mesmo eliminar esse Ganho de Capital " + nn + "?"};
}

Message MissingGainMessage() { return {"Ganho de Capital não existente"}; }

Deletion DEL_GP(const std::vector<Gain>& rows, int bem_nro, const DeclarationFacts& facts) {
  Deletion d;
  d.ultresi = facts.ultresi;
  d.ultimov = facts.ultimov;
  // Only the first matching row is looked at; an unknown number leaves found false and both dates
  // as in facts, and a blank sale date clears nothing.
  for (const Gain& g : rows) {
    if (g.IsVariableIncome() || g.bem_nro != bem_nro) continue;
    d.found = true;
    if (!g.data_ali.IsBlank() && d.ultresi == g.data_ali) d.ultresi = Date();
    if (!g.data_ali.IsBlank() && d.ultimov == g.data_ali) d.ultimov = Date();
    break;
  }
  return d;
}

RegisterSummary RegisterSummaryOf(const std::vector<Gain>& rows) {
  std::array<Decimal, 12> gain{}, rvar{};
  int ng = 0, nrv = 0;
  for (const Gain& g : rows) {
    // A row with a profit reads months 0 to 11, so months needs at least twelve entries. A sale at
    // no profit or with nothing taxed counts once in ng and adds no months.
    if (g.tipo_bem != kVariableIncome) {
      if (g.val_ali <= g.cus_atual || g.val_tribu.IsZero()) {
        ++ng;
        continue;
      }
      for (int m = 0; m < 12; ++m) {
        const Decimal due = g.months[m].imp_dev;
        gain[m] += due - g.months[m].imp_pag;
        if (due > Decimal()) ++ng;
      }
    } else {
      if (g.rvar_nro <= 24 || !g.day_trade.empty()) continue;
      for (int m = 0; m < 12; ++m) {
        const Decimal x = g.months[m].rec_mes;
        if (g.rvar_nro == 25) {
          rvar[m] += x;
          if (x > Decimal()) ++nrv;
        } else {
          rvar[m] -= x;
        }
      }
    }
  }
  RegisterSummary out;
  // Months are judged on their sums: one gain owing 100 and another with 130 paid and nothing due
  // net -30, so that month neither counts nor adds.
  for (int m = 0; m < 12; ++m) {
    if (gain[m] > Decimal()) {
      out.gain_due += gain[m];
      ++out.gain_months;
    }
    if (rvar[m] > Decimal()) {
      out.variable_due += rvar[m];
      ++out.variable_months;
    }
  }
  // Operations without tax to pay are told from no operations at all.
  if (out.gain_months == 0 && ng > 0) out.gain_months = -1;
  if (out.variable_months == 0 && nrv > 0) out.variable_months = -1;
  return out;
}

}  // namespace dodu::gains
