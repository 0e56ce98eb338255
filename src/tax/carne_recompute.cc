/*
 * Rebuilds the carnê-leão tables of a declaration and the totals derived from them. FdeLeao loads
 * the open person's grid from the variables, fills it from the income lines in fill modes 1 and 3
 * or keeps the typed grid in modes 2 and 4, then computes each month's due and its correction. In
 * the line modes it rebuilds the other persons' rows from their lines too, then writes the
 * deduction, income, cash book and carried-tax totals and last the open grid back.
 * CarneCellEditable and CarneCellTyped handle one typed cell in the typed modes, recomputing only
 * that month and the correction.
 */
#include "tax/carne_recompute.h"
#include "tax/internal/figures.h"

#include <algorithm>

namespace dodu::tax {
namespace {

// Index into the two name arrays below; their order of names must match these values.
enum Bucket { kWork = 0, kRent = 1, kOther = 2 };
constexpr const char* kTitularTotals[] = {"TOTTRABT", "TOTALUGT", "TOTOUTRT"};
constexpr const char* kDependantTotals[] = {"TOTTRABD", "TOTALUGD", "TOTOUTRD"};
constexpr int kFirstAlimonyCode = 30;
constexpr int kLastAlimonyCode = 34;

// Answers a space for blank text, so a blank TIPO_PF falls to the work bucket.
char FirstLetter(const std::string& text) {
  std::string t = TrimmedText(text);
  return t.empty() ? ' ' : t[0];
}

Bucket ByDefaultType(char tipo_pf) {
  if (tipo_pf == 'A') return kRent;
  if (tipo_pf == 'O') return kOther;
  return kWork;
}

// An explicit line type wins; an untyped line with a payer CPF counts as work, and one without
// falls back to the declaration's TIPO_PF.
Bucket BucketOf(const CarneLine& line, char tipo_pf) {
  switch (line.type) {
    case 'T':
      return kWork;
    case 'A':
      return kRent;
    case 'O':
      return kOther;
    default:
      return TrimmedText(line.payer_cpf).empty() ? ByDefaultType(tipo_pf) : kWork;
  }
}

// The grid kind a line's kind fills, 0 for lines the carnê-leão skips.
int KindOfLine(char kind) {
  switch (kind) {
    case 'F':
      return kFromIndividuals;
    case 'E':
      return kFromAbroad;
    case 'L':
      return kCashBook;
    case 'P':
      return kDeductions;  // social security; alimony and dependants are added to it
    case 'I':
      return kPaid;
    default:
      return 0;
  }
}

// Titular lines go to the titular's row; a dependant's line goes to the row whose CPF matches
// after trimming.
bool BelongsTo(const CarneLine& line, const CarneRow& person) {
  if (person.IsTitular()) return line.titular;
  return !line.titular && TrimmedText(line.dependant_cpf) == TrimmedText(person.cpfdepen);
}

using MonthSums = std::array<Decimal, kYearRow>;  // months 1..12 and the year

// Fill modes 1 and 3: columns 2..6 from the lines. Answers the person's type
// totals (work, rent, other) of income from individuals.
std::array<Decimal, 3> BuildFromLines(const core::Variables& vars, CarneRow& row, FillMode mode,
                                      std::span<const CarneLine> lines,
                                      std::span<const CarnePayment> payments,
                                      const CarneSetting& setting, CarnePass pass,
                                      CarneOutcome& out) {
  const char tipo_pf = FirstLetter(vars.Text("TIPO_PF"));
  const bool titular = row.IsTitular();
  // Slot 0 is unused so that sums[kind] lines up with grid kinds 1..5; element 12 of each
  // MonthSums is the year.
  std::array<MonthSums, kPaid + 1> sums{};  // indexed by grid kind 1..5
  std::array<Decimal, 3> type_totals{};
  for (size_t i = 0; i < lines.size(); ++i) {
    const CarneLine& line = lines[i];
    const int kind = KindOfLine(line.kind);
    if (kind == 0 || !BelongsTo(line, row)) continue;
    // Type totals take the line's full value, and are added before the ledger's blank-date check
    // below.
    if (line.kind == 'F') type_totals[BucketOf(line, tipo_pf)] += line.value;
    // Only in the ledger mode, and only for kinds 1 to 3, a line counts its whole value in the
    // month of its date, and a line without a date is left out of every month; other kinds and
    // mode 1 use the line's twelve monthly values.
    const bool dated = mode == FillMode::kCashBookLedger && kind <= kCashBook;
    if (dated) {
      if (line.date.IsBlank()) continue;
      const int m = line.date.month();
      sums[kind][m - 1] += line.value;
      sums[kind][kYearRow - 1] += line.value;
      // The ledger line stands in its dated month only: a value left in another
      // month by an earlier date or by fill mode 1 would be counted there again.
      LineUpdate u{i, {}};
      u.monthly[m - 1] = line.value;
      // An update is queued only when the line's stored months differ, so a line already held in
      // its dated month causes none.
      if (u.monthly != line.monthly) out.line_updates.push_back(u);
    } else {
      for (int m = 1; m <= 12; ++m) {
        sums[kind][m - 1] += line.monthly[m - 1];
        sums[kind][kYearRow - 1] += line.monthly[m - 1];
      }
    }
  }
  MonthSums alimony{};
  if (titular) {
    for (const CarnePayment& p : payments) {
      // Only payment codes 30 to 34 count as alimony, and only on the titular's row.
      if (p.code < kFirstAlimonyCode || p.code > kLastAlimonyCode) continue;
      for (int m = 1; m <= 12; ++m) {
        alimony[m - 1] += p.monthly[m - 1];
        alimony[kYearRow - 1] += p.monthly[m - 1];
      }
    }
    out.pensaom = alimony[kYearRow - 1];
  }

  const Decimal d = titular ? DependantsDeduction(setting.dependants) : Decimal();
  MonthSums deductions{};
  for (int m = 1; m <= 12; ++m) {
    Decimal applied;
    // The dependants' deduction applies in a month only when that month's income from individuals
    // plus abroad reaches it: with two dependants d is 379.18, so a month with 300 gets none;
    // dependants' rows have d of 0 and never apply it.
    if (titular && sums[kFromIndividuals][m - 1] + sums[kFromAbroad][m - 1] >= d) applied = d;
    out.dependants_applied += applied;
    deductions[m - 1] = sums[kDeductions][m - 1] + alimony[m - 1] + applied;
  }
  // The year row uses the accumulated applied total so that it equals the sum of the months.
  deductions[kYearRow - 1] =
      sums[kDeductions][kYearRow - 1] + alimony[kYearRow - 1] + out.dependants_applied;
  sums[kDeductions] = deductions;

  // In the totals pass only the year row is written, so the month cells loaded from the variables
  // stand; any other pass writes months 1..12 as well.
  const int first_month = pass == CarnePass::kTotals ? kYearRow : 1;
  for (int kind = kFromIndividuals; kind <= kPaid; ++kind) {
    for (int m = first_month; m <= kYearRow; ++m) row.at(kind, m) = sums[kind][m - 1];
  }
  return type_totals;
}

// The month's due of every month and the corrected amounts of `row`; kind 7
// is cleared when a SELIC month is missing (the answer says so).
Status DueAndCorrection(CarneRow& row, const CarneSetting& setting, SelicAge* age) {
  // The year row of kind 6 is re-summed once, after month 12 is set.
  for (int m = 1; m <= 12; ++m) MonthDue(row, m, m == 12);
  Result<SelicAge> got = CorrDarf(row, setting.payment, setting.selic, setting.today);
  if (got.ok()) {
    if (age != nullptr) *age = *got;
    return Status::Ok();
  }
  // CorrDarf leaves the row untouched on failure, so this clears kind 7 and its year row;
  // corrected values from an earlier run do not stay beside the failure.
  for (int m = 1; m <= kYearRow; ++m) row.at(kCorrected, m) = Decimal();
  return got.status();
}

// Fill modes 2 and 4: the typed grid stands; its year rows are re-summed.
void TypedGrid(core::Variables& vars, CarneRow& row, FillMode mode, const CarneSetting& setting) {
  for (int kind = kFromIndividuals; kind <= kPaid; ++kind) row.SumYear(kind);
  // The inverse runs over all months only when inverse_cursor is set; it rewrites kind 1 and,
  // without a band match, kind 5.
  if (mode == FillMode::kInverse && setting.inverse_cursor) {
    for (int m = 1; m <= 12; ++m) InverseMonth(row, m);
  }
  const char* const* names = row.IsTitular() ? kTitularTotals : kDependantTotals;
  const Bucket b = ByDefaultType(FirstLetter(vars.Text("TIPO_PF")));
  // The whole year's income from individuals goes into the one bucket given by TIPO_PF, since a
  // typed grid carries no line types.
  vars.SetNumber(names[b], row.at(kFromIndividuals, kYearRow));
}

// With titular false, the deduction lines of all dependants sum together.
Decimal SumLines(std::span<const CarneLine> lines, bool titular) {
  Decimal sum;
  for (const CarneLine& l : lines) {
    if (l.kind == 'P' && l.titular == titular) sum += l.value;
  }
  return sum;
}

}  // namespace

bool FromLines(FillMode mode) {
  return mode == FillMode::kIndividual || mode == FillMode::kCashBookLedger;
}

// The titular appears as an empty string; each person is listed once, in order of first line, and
// lines of skipped kinds or dependants' lines without a CPF add no one.
std::vector<std::string> PersonsWithLines(std::span<const CarneLine> lines) {
  std::vector<std::string> out;
  for (const CarneLine& line : lines) {
    if (KindOfLine(line.kind) == 0) continue;
    const std::string person = line.titular ? std::string() : TrimmedText(line.dependant_cpf);
    if (!line.titular && person.empty()) continue;
    if (std::find(out.begin(), out.end(), person) == out.end()) out.push_back(person);
  }
  return out;
}

CarneOutcome FdeLeao(core::Variables& vars, std::vector<CarneRow>& rows, size_t current,
                     std::span<const CarneLine> lines, std::span<const CarnePayment> payments,
                     const CarneSetting& setting, CarnePass pass) {
  CarneOutcome out;
  CarneRow& row = rows.at(current);
  // Only the figures are replaced; cpfdepen keeps the row's person.
  row.v = GridFromVariables(vars).v;
  // All six type totals are zeroed and only the open person's three are written below, so the
  // other set reads 0 afterwards.
  for (const char* n : kTitularTotals) vars.SetNumber(n, Decimal());
  for (const char* n : kDependantTotals) vars.SetNumber(n, Decimal());

  const FillMode mode = FillModeOf(vars.Number("CAL_AUTO"));
  const bool from_lines = FromLines(mode);
  if (from_lines) {
    const std::array<Decimal, 3> totals =
        BuildFromLines(vars, row, mode, lines, payments, setting, pass, out);
    const char* const* names = row.IsTitular() ? kTitularTotals : kDependantTotals;
    for (int b = 0; b < 3; ++b) vars.SetNumber(names[b], totals[b]);
  } else {
    TypedGrid(vars, row, mode, setting);
  }
  out.correction = DueAndCorrection(row, setting, &out.age);

  // The other persons' tables are rebuilt from their own lines too: the year's
  // totals below count every row, and a row left as it stood when its screen
  // was last open (or never made, for lines that came from an import) would
  // count stale figures or none.
  if (from_lines) {
    // These rows use the kSilent pass and a throwaway outcome, so their alimony and applied
    // dependants' figures are not reported; only their line updates are kept.
    for (size_t i = 0; i < rows.size(); ++i) {
      if (i == current) continue;
      CarneOutcome other;
      BuildFromLines(vars, rows[i], mode, lines, payments, setting, CarnePass::kSilent, other);
      out.line_updates.insert(out.line_updates.end(), other.line_updates.begin(),
                              other.line_updates.end());
      Status st = DueAndCorrection(rows[i], setting, nullptr);
      // out.correction keeps the first failure, whether from the open row or an earlier other row.
      if (out.correction.ok()) out.correction = std::move(st);
    }
  }

  if (from_lines) {
    vars.SetNumber("CARNEINSS", SumLines(lines, true));
    vars.SetNumber("CARNEDEPEN", SumLines(lines, false));
  } else {
    // In the typed modes CARNEINSS comes from splitting the titular's deduction column; with no
    // titular row it keeps its old value, and CARNEDEPEN is not written.
    auto titular =
        std::find_if(rows.begin(), rows.end(), [](const CarneRow& r) { return r.IsTitular(); });
    if (titular != rows.end()) {
      vars.SetNumber("CARNEINSS", SplitYear(*titular, setting.dependants).social_security);
    }
  }

  Decimal i03, i49, i04, i50, i18;
  // Every row counts: income from individuals and from abroad go to the titular's or the
  // dependants' lines, while the cash book of all rows adds into I13_18.
  for (const CarneRow& r : rows) {
    Decimal k1, k2;
    for (int m = 1; m <= 12; ++m) {
      k1 += r.at(kFromIndividuals, m);
      k2 += r.at(kFromAbroad, m);
      i18 += r.at(kCashBook, m);
    }
    (r.IsTitular() ? i03 : i04) += k1;
    (r.IsTitular() ? i49 : i50) += k2;
  }
  vars.SetNumber("I13_03", i03);
  vars.SetNumber("I13_04", i04);
  vars.SetNumber("I13_49", i49);
  vars.SetNumber("I13_50", i50);
  vars.SetNumber("I13_18", i18);
  CalcLeaoTotal(vars, rows);
  // Written last, so the variables show the open grid as recomputed here.
  GridToVariables(row, vars);
  return out;
}

// Cells are editable only in modes 2 and 4, for months 1..12 and kinds 1..5; the year row and the
// computed kinds 6 and 7 never are.
bool CarneCellEditable(FillMode mode, int month, int kind) {
  const bool typed = mode == FillMode::kTotalsOnly || mode == FillMode::kInverse;
  return typed && month >= 1 && month <= 12 && kind >= kFromIndividuals && kind <= kPaid;
}

Status CarneCellTyped(CarneRow& row, FillMode mode, int month, int kind, const Decimal& value,
                      const CarneSetting& setting) {
  row.at(kind, month) = value;
  row.SumYear(kind);
  // In inverse mode a change to kind 3 or above reruns the inverse for that month before its due
  // is recomputed.
  if (mode == FillMode::kInverse && kind >= kCashBook) InverseMonth(row, month);
  MonthDue(row, month, true);
  auto age = CorrDarf(row, setting.payment, setting.selic, setting.today);
  if (age.ok()) return Status::Ok();
  // On a missing SELIC month kind 7 is cleared in full, as in DueAndCorrection.
  for (int m = 1; m <= kYearRow; ++m) row.at(kCorrected, m) = Decimal();
  return age.status();
}

void CalcLeaoTotal(core::Variables& vars, std::span<const CarneRow> rows) {
  // SO_REC selects the paid-only rule of the carried tax.
  const CarriedTax t = CalcLeaoTotal(rows, vars.Logical("SO_REC"));
  vars.SetNumber("I13_29", t.titular);
  vars.SetNumber("I13_30", t.dependants);
}

}  // namespace dodu::tax
