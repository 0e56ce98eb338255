// The rural activity's result: the monthly totals from the cash book, the
// results of a property abroad, the result of one activity (result I, the
// compensation of earlier losses or the 20 % option, the taxable, loss and
// non-taxable figures), the two activities combined into the declaration's
// figures (line 07, exempt line 11, the rural loss, borrowing and
// amortisation the cash balance reads), the herd's final stock and the debt
// totals.
//
// An activity is the one in Brazil or the one abroad; each has its record of
// figures (RuralFigures, the fields of its summary record). Everything here is
// pure: values in, values out; the adapters at the end read and write the
// declaration variables under their field names.
//
// Roundings: every amount a step produces is cut to cents with DESPREZA
// (rounded at four places, then truncated to two); a ratio with a zero divisor
// is 0.
#ifndef DODU_TAX_RURAL_H_
#define DODU_TAX_RURAL_H_

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "core/date.h"
#include "core/decimal.h"
#include "core/variables.h"

namespace dodu::tax {

// `TIPO_LANCA`: how the monthly totals come about.
inline constexpr int kLedgerCashBook = 0;   // dated entries, property shares applied
inline constexpr int kLedgerTotalsOnly = 1; // the twelve totals typed
inline constexpr int kLedgerDigital = 2;    // dated entries of the digital cash book, in full

// The next ledger mode of the cycle 0 -> 1 -> 2 -> 0 (anything else -> 0).
int NextLedgerMode(int mode);

// ---- monthly totals ---------------------------------------------------------

// One entry of the activity's cash book (`DT_LC`, `VALOR`, `NROIMO`, `TIPOCR`).
struct RuralLedgerEntry {
  core::Date date;      // blank: counts in no month
  core::Decimal value;  // VALOR
  int property = 0;     // the position of the property in the activity's list; 0 none
  bool receipt = true;  // "C" receipt, "D" expense
};

struct RuralMonth {
  core::Decimal receipts;  // I3_mmOR
  core::Decimal expenses;  // I3_mmOD
  bool operator==(const RuralMonth&) const = default;
};
using RuralMonths = std::array<RuralMonth, 12>;

// SOMA_RUR: the twelve months from the cash book. Each dated entry adds its
// value x weight to its month's receipts or expenses. The weight is 1, except
// in ledger mode 0 for an entry whose property number n lies in 1 ..
// shares.size(): that property's participation shares[n-1] / 100. A property
// number beyond the list counts in full. Month sums are cut to cents.
RuralMonths SumRuralLedger(const std::vector<RuralLedgerEntry>& entries,
                           const std::vector<core::Decimal>& shares, int ledger_mode);

// CALCRUR(13): the year's receipts (I4R_01) and expenses (I4R_02).
RuralMonth RuralYearTotals(const RuralMonths& months);

// The month mark of the monthly screen: its expenses exceed its receipts.
bool RuralMonthMarked(const RuralMonth& month);

// ---- a property abroad --------------------------------------------------------

struct PropertyAbroad {
  core::Decimal result_us;  // RESUS
  core::Decimal twenty_us;  // OPC20US
  core::Decimal twenty_rs;  // OPC20RS
  bool operator==(const PropertyAbroad&) const = default;
};

// CALUCRO: RESUS := (receipts - expenses) / local_per_dollar; OPC20US :=
// receipts / local_per_dollar x 0.20; OPC20RS := OPC20US x dollar_rate. All
// three are 0 when the currency's value of one dollar (VALUSE) is 0.
PropertyAbroad PropertyAbroadResult(const core::Decimal& receipts_local,
                                    const core::Decimal& expenses_local,
                                    const core::Decimal& local_per_dollar,
                                    const core::Decimal& dollar_rate);

// The totals under the list of properties abroad.
PropertyAbroad SumPropertiesAbroad(const std::vector<PropertyAbroad>& properties);

// ---- the result of one activity ----------------------------------------------

// The summary record's figures of one activity.
struct RuralFigures {
  core::Decimal i4r_01;  // Brazil: gross receipts; abroad: result I in US$
  core::Decimal i4r_02;  // Brazil: costing and investment expenses
  core::Decimal i4r_03;  // result I in reais
  core::Decimal i4r_04;  // losses of earlier years (typed)
  core::Decimal i4r_05;  // losses compensated this year
  core::Decimal i4r_06;  // 20 % of the gross receipts
  core::Decimal i4r_07;  // taxable result
  core::Decimal i5_08;   // loss balance to carry
  core::Decimal i5_09;   // advances received this year (typed)
  core::Decimal i5_10;   // earlier advances recognised this year (typed)
  core::Decimal i6_10;   // non-taxable result
  bool option20 = false; // OPT_20 (Brazil) / OPT_20E (abroad) "S"
  bool operator==(const RuralFigures&) const = default;
};

// What result I of an activity abroad is made of.
struct RuralAbroadInput {
  PropertyAbroad totals;      // the sums over the activity's properties
  core::Decimal dollar_rate;  // NVALDOLAR
};

// CALCRUR(14): the result steps in their order over `f`: result I (Brazil
// from I4R_01 and I4R_02; abroad I4R_01 := the US$ total and I4R_03 :=
// I4R_01 x the dollar rate), the compensation (FI4R_05), the 20 % (FI4R_06),
// the taxable result (FI4R_07), the non-taxable result (FI6_10). `abroad`
// null: the activity in Brazil.
void ComputeRuralResult(RuralFigures& f, const RuralAbroadInput* abroad = nullptr);

// The steps, for the screens that run one of them on a typed field.
void RuralCompensation(RuralFigures& f);                                     // FI4R_05
void RuralTwentyPercent(RuralFigures& f, const RuralAbroadInput* abroad);    // FI4R_06
void RuralTaxable(RuralFigures& f);                                          // FI4R_07
void RuralNonTaxable(RuralFigures& f);                                       // FI6_10

// The loss of the year: with the option -I4R_03 when negative; without it
// I5_08 - I4R_04 when positive; else 0.
core::Decimal RuralLossOfYear(const RuralFigures& f);

// ---- the two activities combined ----------------------------------------------

// SOMA_DIV: the activity's debts at the end of the previous year (D0, Σ
// I9R_2) and of the base year (D1, Σ I9R_3).
struct RuralDebtTotals {
  core::Decimal previous;
  core::Decimal current;
  bool operator==(const RuralDebtTotals&) const = default;
};
struct RuralDebtRow {
  core::Decimal previous;  // I9R_2
  core::Decimal current;   // I9R_3
};
RuralDebtTotals SumRuralDebts(const std::vector<RuralDebtRow>& rows);

// One activity as the combination reads it.
struct RuralActivity {
  RuralFigures figures;
  RuralDebtTotals debts;
};

// The declaration-wide rural figures.
struct RuralDeclaration {
  core::Decimal trib_br, trib_ex;    // taxable results
  core::Decimal ntrib_br, ntrib_ex;  // non-taxable results
  core::Decimal preju_br, preju_ex;  // losses of the year
  core::Decimal divan_br, divan_ex;  // debts at the end of the previous year
  core::Decimal divad_br, divad_ex;  // debts at the end of the base year
  core::Decimal i13_07;              // line 07: the rural taxable result
  core::Decimal i3_11;               // exempt line 11: the non-taxable rural result
  core::Decimal prejrur;             // the rural loss the cash balance spends
  core::Decimal emprur;              // new rural borrowing
  core::Decimal amorur;              // rural debts paid off
  bool operator==(const RuralDeclaration&) const = default;
};

// CALC_PREJU: line 07 and exempt line 11 are the sums of the two activities'
// taxable and non-taxable results; PREJRUR is the two losses of the year less
// the advances received this year by both activities (0 when the advances
// exceed the losses); the debts' fall over both activities is AMORUR, their
// rise EMPRUR. `abroad` null: no activity abroad (its figures are 0).
RuralDeclaration CombineRuralActivities(const RuralActivity& brazil, const RuralActivity* abroad);

// ---- the herd -------------------------------------------------------------------

// The species rows in screen order: "B", "S", "C", "A", "V1".
inline constexpr std::array<const char*, 5> kHerdSpecies = {"B", "S", "C", "A", "V1"};
// The columns: initial stock, purchases, births, consumption and losses, sales.
using HerdRow = std::array<core::Decimal, 5>;

// Initial + purchases + births - consumption - sales.
core::Decimal HerdFinalStock(const HerdRow& row);
// Whether `value` may go into `column` (0..4) of `row`: the final stock it
// leaves is not negative. Every column is checked, so lowering the initial
// stock, the purchases or the births after a sale cannot leave it negative.
bool HerdEditAccepted(HerdRow row, int column, const core::Decimal& value);

// ---- the declaration variables ------------------------------------------------

// The figures of the activity the rural globals hold (`brazil`: OPT_20, else
// OPT_20E). Absent variables read as 0.
RuralFigures RuralFiguresOf(const core::Variables& vars, bool brazil);
// The computed figures back into the globals (I4R_01 .. I4R_07, I5_08,
// I6_10; the typed ones are left alone). Absent variables are not written.
void StoreRuralFigures(const RuralFigures& f, core::Variables& vars);
// The declaration-wide figures into their variables (those that exist).
void StoreRuralDeclaration(const RuralDeclaration& d, core::Variables& vars);
// The herd row of a species ("B", "S", "C", "A", "V1") from I7_1X .. I7_5X.
HerdRow HerdRowOf(const core::Variables& vars, const std::string& species);

}  // namespace dodu::tax

#endif  // DODU_TAX_RURAL_H_
