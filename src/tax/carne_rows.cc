/*
 * Converts between the stored variable rows and the plain structs that the carnê-leão and other
 * computations take. Each ...Of function reads a row's named variables into a struct, and each
 * Store... function writes a struct back under the same names. The plural ...Of functions map a
 * list of row pointers in order. A CarneRow is read and stored under the same grid names, so a row
 * read, changed and stored keeps its layout. A LineUpdate writes only the twelve monthly values
 * and leaves the line's other fields as they were.
 */
#include "tax/carne_rows.h"

#include "tax/internal/annual_vars.h"
#include "tax/internal/figures.h"

namespace dodu::tax {
namespace {

using internal::DateOf;
using internal::Int;
using internal::Num;
using internal::Text;

// An empty text gives a blank, so a missing letter compares like the ' ' default of CarneLine.
char Letter(const core::Variables& row, const char* name) {
  const std::string t = Text(row, name);
  return t.empty() ? ' ' : t[0];
}

// Keeps the input order, so element i of the result comes from rows[i]; every pointer is
// dereferenced, so none may be null.
template <typename T, typename F>
std::vector<T> Each(const std::vector<const core::Variables*>& rows, F of) {
  std::vector<T> out;
  out.reserve(rows.size());
  for (const core::Variables* r : rows) out.push_back(of(*r));
  return out;
}

}  // namespace

CarneRow CarneRowOf(const core::Variables& row) {
  CarneRow r;
  r.cpfdepen = Text(row, "CPFDEPEN");
  // The month loop runs up to and including kYearRow, so the year row of every kind is read along
  // with the months.
  for (int k = 1; k <= kCarneKinds; ++k) {
    for (int m = 1; m <= kYearRow; ++m) r.at(k, m) = Num(row, CarneFieldName(k, m));
  }
  return r;
}

void StoreCarneRow(const CarneRow& r, core::Variables& row) {
  internal::SetText(row, "CPFDEPEN", r.cpfdepen);
  for (int k = 1; k <= kCarneKinds; ++k) {
    for (int m = 1; m <= kYearRow; ++m) internal::SetNum(row, CarneFieldName(k, m), r.at(k, m));
  }
}

CarneLine CarneLineOf(const core::Variables& row) {
  CarneLine l;
  l.kind = Letter(row, "I1_1");
  // Only the exact text "N" makes the line a dependant's; blank or any other text counts as the
  // titular's.
  l.titular = Text(row, "I1_11") != "N";
  l.dependant_cpf = Text(row, "I1_8");
  l.value = Num(row, "I1_4");
  for (int m = 1; m <= 12; ++m) l.monthly[m - 1] = Num(row, "I1_4" + Mm(m));
  l.payer_cpf = Text(row, "I1_3");
  l.beneficiary_cpf = Text(row, "I1_40");
  l.type = Letter(row, "I1_41");
  l.date = DateOf(row, "DT_LC");
  return l;
}

// Only the monthly values are written; the line's total I1_4 and its other fields are left as
// stored.
void StoreLineUpdate(const LineUpdate& u, core::Variables& row) {
  for (int m = 1; m <= 12; ++m) internal::SetNum(row, "I1_4" + Mm(m), u.monthly[m - 1]);
}

CarnePayment CarnePaymentOf(const core::Variables& row) {
  CarnePayment p;
  p.code = Int(row, "I6_3");
  for (int m = 1; m <= 12; ++m) p.monthly[m - 1] = Num(row, "I6_4" + Mm(m));
  return p;
}

PaymentLine PaymentLineOf(const core::Variables& row) {
  // Takes the code and the single total I6_4, not the monthly values that CarnePaymentOf reads.
  return {Int(row, "I6_3"), Num(row, "I6_4")};
}

AssetLine AssetLineOf(const core::Variables& row) {
  AssetLine a;
  a.item = Int(row, "I7_1");
  a.description = Text(row, "I7_2");
  a.code = Int(row, "I7_5");
  a.current = Num(row, "I7_4");
  return a;
}

std::vector<CarneRow> CarneRowsOf(const std::vector<const core::Variables*>& rows) {
  return Each<CarneRow>(rows, CarneRowOf);
}
std::vector<CarneLine> CarneLinesOf(const std::vector<const core::Variables*>& rows) {
  return Each<CarneLine>(rows, CarneLineOf);
}
std::vector<CarnePayment> CarnePaymentsOf(const std::vector<const core::Variables*>& rows) {
  return Each<CarnePayment>(rows, CarnePaymentOf);
}

}  // namespace dodu::tax
