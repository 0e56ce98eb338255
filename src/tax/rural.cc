/*
 * Computes the rural activity figures from cash-book entries, foreign properties and herd rows. It
 * converts those inputs into one activity's result and compensation and its taxable and
 * non-taxable figures, combines the Brazil and abroad activities into declaration totals, and
 * moves figures to and from variables. ComputeRuralResult runs compensation, twenty percent,
 * taxable and non-taxable in that order because each step reads fields the earlier ones set. Reads
 * treat an absent or wrongly typed variable as zero or no; writes skip such variables.
 */
#include "tax/rural.h"

#include <algorithm>

namespace dodu::tax {
namespace {

using core::Decimal;
using core::Rounding;

const Decimal kZero;
const Decimal kHundred = Decimal::FromInt(100);
// FromScaled(20, 2) is 0.20.
const Decimal kTwentyPercent = Decimal::FromScaled(20, 2);

Decimal Cents(const Decimal& d) { return d.Despreza(2); }
Decimal NotBelowZero(const Decimal& d) { return d.IsNegative() ? kZero : d; }

Decimal RuralNum(const core::Variables& v, const std::string& name) {
  if (!v.Has(name) || v.Type(name) != core::ValueType::kNumber) return kZero;
  return v.Number(name);
}

void PutRuralNum(core::Variables& v, const std::string& name, const Decimal& d) {
  // A variable that is absent or is not a number is left untouched, so writes never create
  // variables.
  if (v.Has(name) && v.Type(name) == core::ValueType::kNumber) v.SetNumber(name, d);
}

bool Flag(const core::Variables& v, const char* name) {
  if (!v.Has(name) || v.Type(name) != core::ValueType::kText) return false;
  const std::string& t = v.Text(name);
  return !t.empty() && t[0] == 'S';
}

}  // namespace

// The modes cycle cash book, totals only, digital, then cash book again; an unknown mode also goes
// to cash book.
int NextLedgerMode(int mode) {
  if (mode == kLedgerCashBook) return kLedgerTotalsOnly;
  if (mode == kLedgerTotalsOnly) return kLedgerDigital;
  return kLedgerCashBook;
}

RuralMonths SumRuralLedger(const std::vector<RuralLedgerEntry>& entries,
                           const std::vector<Decimal>& shares, int ledger_mode) {
  RuralMonths sums{};
  for (const RuralLedgerEntry& e : entries) {
    if (e.date.IsBlank()) continue;
    Decimal amount = e.value;
    // Only the cash-book mode with a property index within 1..shares.size() is weighted by the
    // share in percent: 1000.00 with share 25 counts 250.00; any other entry counts in full.
    const bool weighted = ledger_mode == kLedgerCashBook && e.property >= 1 &&
                          static_cast<size_t>(e.property) <= shares.size();
    if (weighted) amount = (e.value * shares[e.property - 1]).Div(kHundred, 8,
                                                                   Rounding::kHalfAwayFromZero);
    // The month indexes 0..11; entries with a blank date were skipped above.
    RuralMonth& m = sums[e.date.month() - 1];
    (e.receipt ? m.receipts : m.expenses) += amount;
  }
  // Cents are cut only after summing, so the fractions of weighted entries add up before anything
  // is dropped.
  for (RuralMonth& m : sums) {
    m.receipts = Cents(m.receipts);
    m.expenses = Cents(m.expenses);
  }
  return sums;
}

RuralMonth RuralYearTotals(const RuralMonths& months) {
  RuralMonth t;
  for (const RuralMonth& m : months) {
    t.receipts += m.receipts;
    t.expenses += m.expenses;
  }
  return t;
}

// Equal receipts and expenses do not mark the month.
bool RuralMonthMarked(const RuralMonth& month) { return month.expenses > month.receipts; }

PropertyAbroad PropertyAbroadResult(const Decimal& receipts_local, const Decimal& expenses_local,
                                    const Decimal& local_per_dollar, const Decimal& dollar_rate) {
  PropertyAbroad p;
  // Decimal::Div answers 0 for a zero divisor; said here because a property
  // whose currency value is not typed yet must show no result at all.
  if (local_per_dollar.IsZero()) return p;
  const Rounding r = Rounding::kHalfAwayFromZero;
  // Receipts 10000 and expenses 4000 at 5 local units per dollar give a result of 1200.00; twenty
  // percent is 10000 / 5 × 0.20 = 400.00, and at a dollar rate of 5 that is 2000.00 in reais.
  p.result_us = Cents((receipts_local - expenses_local).Div(local_per_dollar, 8, r));
  p.twenty_us = Cents(receipts_local.Div(local_per_dollar, 8, r) * kTwentyPercent);
  p.twenty_rs = Cents(p.twenty_us * dollar_rate);
  return p;
}

PropertyAbroad SumPropertiesAbroad(const std::vector<PropertyAbroad>& properties) {
  PropertyAbroad t;
  for (const PropertyAbroad& p : properties) {
    t.result_us += p.result_us;
    t.twenty_us += p.twenty_us;
    t.twenty_rs += p.twenty_rs;
  }
  return t;
}

void RuralCompensation(RuralFigures& f) {
  if (f.option20) {
    f.i4r_05 = kZero;
    return;
  }
  // A result of 300 against i4r_04 of 1000 gives i5_08 700 and i4r_05 300; a result at or above
  // i4r_04 compensates all of i4r_04 and leaves i5_08 at zero.
  if (f.i4r_03 < f.i4r_04) {
    f.i5_08 = f.i4r_04 - f.i4r_03;
    f.i4r_05 = NotBelowZero(f.i4r_04 - f.i5_08);
  } else {
    f.i5_08 = kZero;
    f.i4r_05 = f.i4r_04;
  }
}

void RuralTwentyPercent(RuralFigures& f, const RuralAbroadInput* abroad) {
  // Abroad the figure comes from the properties' totals; in Brazil it is 20% of i4r_01 cut to
  // cents.
  f.i4r_06 = abroad != nullptr ? abroad->totals.twenty_rs : Cents(f.i4r_01 * kTwentyPercent);
}

void RuralTaxable(RuralFigures& f) {
  if (f.option20) {
    f.i4r_07 = f.i4r_06;
    f.i4r_05 = kZero;
    f.i5_08 = kZero;  // the option gives up the loss balance
    return;
  }
  // The taxable figure is the result less the compensation, never below zero.
  f.i4r_07 = NotBelowZero(f.i4r_03 - f.i4r_05);
}

void RuralNonTaxable(RuralFigures& f) {
  f.i6_10 = NotBelowZero(f.i4r_03 + f.i5_09 - (f.i5_10 + f.i4r_07));
}

void ComputeRuralResult(RuralFigures& f, const RuralAbroadInput* abroad) {
  if (abroad != nullptr) {
    f.i4r_01 = abroad->totals.result_us;
    // Abroad, i4r_01 is replaced by the dollar result and i4r_03 is that result converted by the
    // dollar rate; in Brazil i4r_03 is i4r_01 minus i4r_02.
    f.i4r_03 = Cents(f.i4r_01 * abroad->dollar_rate);
  } else {
    f.i4r_03 = f.i4r_01 - f.i4r_02;
  }
  RuralCompensation(f);
  RuralTwentyPercent(f, abroad);
  RuralTaxable(f);
  RuralNonTaxable(f);
}

Decimal RuralLossOfYear(const RuralFigures& f) {
  // With the option the loss is a negative result turned positive; without it, i5_08 beyond
  // i4r_04. A result of -200 with i4r_04 500 gives i5_08 700 and a loss of 200.
  if (f.option20) return f.i4r_03.IsNegative() ? -f.i4r_03 : kZero;
  return NotBelowZero(f.i5_08 - f.i4r_04);
}

RuralDebtTotals SumRuralDebts(const std::vector<RuralDebtRow>& rows) {
  RuralDebtTotals t;
  for (const RuralDebtRow& r : rows) {
    t.previous += r.previous;
    t.current += r.current;
  }
  return t;
}

RuralDeclaration CombineRuralActivities(const RuralActivity& brazil, const RuralActivity* abroad) {
  // With no activity abroad the abroad figures all read from this zero activity.
  static const RuralActivity kNone{};
  const RuralActivity& ex = abroad != nullptr ? *abroad : kNone;
  RuralDeclaration d;
  d.trib_br = brazil.figures.i4r_07;
  d.trib_ex = ex.figures.i4r_07;
  d.ntrib_br = brazil.figures.i6_10;
  d.ntrib_ex = ex.figures.i6_10;
  d.preju_br = RuralLossOfYear(brazil.figures);
  d.preju_ex = abroad != nullptr ? RuralLossOfYear(ex.figures) : kZero;
  d.divan_br = brazil.debts.previous;
  d.divan_ex = ex.debts.previous;
  d.divad_br = brazil.debts.current;
  d.divad_ex = ex.debts.current;
  d.i13_07 = d.trib_ex + d.trib_br;
  d.i3_11 = d.ntrib_ex + d.ntrib_br;
  // The advances of both activities: taking only those of the activity on
  // screen made the figure depend on which activity was visited last.
  const Decimal losses = d.preju_br + d.preju_ex;
  const Decimal advances = brazil.figures.i5_09 + ex.figures.i5_09;
  // The advances of both activities reduce the losses of both; advances above the losses leave
  // zero rather than a negative figure.
  d.prejrur = advances <= losses ? losses - advances : kZero;
  // Debts rising from previous to current give emprur and falling debts give amorur; only one of
  // the two is set here.
  const Decimal fall = (d.divan_br + d.divan_ex) - (d.divad_br + d.divad_ex);
  if (fall.IsNegative()) {
    d.emprur = -fall;
  } else {
    d.amorur = fall;
  }
  return d;
}

// Final stock is columns 0, 1 and 2 less columns 3 and 4.
Decimal HerdFinalStock(const HerdRow& row) { return row[0] + row[1] + row[2] - row[3] - row[4]; }

// The row is a copy, so the check edits only it; an out-of-range column or a negative final stock
// rejects the edit.
bool HerdEditAccepted(HerdRow row, int column, const Decimal& value) {
  if (column < 0 || column >= static_cast<int>(row.size())) return false;
  row[column] = value;
  return !HerdFinalStock(row).IsNegative();
}

RuralFigures RuralFiguresOf(const core::Variables& vars, bool brazil) {
  RuralFigures f;
  f.i4r_01 = RuralNum(vars, "I4R_01");
  f.i4r_02 = RuralNum(vars, "I4R_02");
  f.i4r_03 = RuralNum(vars, "I4R_03");
  f.i4r_04 = RuralNum(vars, "I4R_04");
  f.i4r_05 = RuralNum(vars, "I4R_05");
  f.i4r_06 = RuralNum(vars, "I4R_06");
  f.i4r_07 = RuralNum(vars, "I4R_07");
  f.i5_08 = RuralNum(vars, "I5_08");
  f.i5_09 = RuralNum(vars, "I5_09");
  f.i5_10 = RuralNum(vars, "I5_10");
  f.i6_10 = RuralNum(vars, "I6_10");
  // Brazil reads OPT_20 and abroad reads OPT_20E; only a value beginning with 'S' selects the
  // option.
  f.option20 = Flag(vars, brazil ? "OPT_20" : "OPT_20E");
  return f;
}

// I4R_04, I5_09 and I5_10 are only read by the computation, so they are not written back.
void StoreRuralFigures(const RuralFigures& f, core::Variables& vars) {
  PutRuralNum(vars, "I4R_01", f.i4r_01);
  PutRuralNum(vars, "I4R_02", f.i4r_02);
  PutRuralNum(vars, "I4R_03", f.i4r_03);
  PutRuralNum(vars, "I4R_05", f.i4r_05);
  PutRuralNum(vars, "I4R_06", f.i4r_06);
  PutRuralNum(vars, "I4R_07", f.i4r_07);
  PutRuralNum(vars, "I5_08", f.i5_08);
  PutRuralNum(vars, "I6_10", f.i6_10);
}

void StoreRuralDeclaration(const RuralDeclaration& d, core::Variables& vars) {
  const std::pair<const char*, const Decimal*> out[] = {
      {"TRIB_BR", &d.trib_br},   {"TRIB_EX", &d.trib_ex},   {"NTRIB_BR", &d.ntrib_br},
      {"NTRIB_EX", &d.ntrib_ex}, {"PREJU_BR", &d.preju_br}, {"PREJU_EX", &d.preju_ex},
      {"DIVAN_BR", &d.divan_br}, {"DIVAN_EX", &d.divan_ex}, {"DIVAD_BR", &d.divad_br},
      {"DIVAD_EX", &d.divad_ex}, {"I13_07", &d.i13_07},     {"I3_11", &d.i3_11},
      {"PREJRUR", &d.prejrur},   {"EMPRUR", &d.emprur},     {"AMORUR", &d.amorur}};
  for (const auto& [name, value] : out) PutRuralNum(vars, name, *value);
}

HerdRow HerdRowOf(const core::Variables& vars, const std::string& species) {
  HerdRow row{};
  // Reads I7_1 through I7_5, each followed by the species suffix.
  for (int k = 1; k <= 5; ++k) row[k - 1] = RuralNum(vars, "I7_" + std::to_string(k) + species);
  return row;
}

}  // namespace dodu::tax
