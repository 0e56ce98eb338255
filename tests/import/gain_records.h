// Fixture records of the variable income (40, 42), the rural activity (50 to
// 56) and the capital gains (61 to 74), written at their positions field by
// field. Positions the tests do not give are blank: a field read one place off
// takes a neighbour's digits or a blank and shows in the figures.
#ifndef DODU_TESTS_IMPORT_GAIN_RECORDS_H_
#define DODU_TESTS_IMPORT_GAIN_RECORDS_H_

#include <string>
#include <string_view>

#include "import/testutil.h"

namespace dodu::import::testing {

inline constexpr char kDependantCpf[] = "33333333377";

// Record 40 of `month` with the common-operations result of line 1 and the
// tax paid; `dependant` gives the dependant's CPF.
inline Rec Stock(int month, int64_t common_line1, std::string_view dependant = "") {
  Rec r = Body("40", 650);
  r.Num(14, 2, month).Cents(16, common_line1);
  if (!dependant.empty()) r.Put(620, "S").Put(621, dependant);
  return r;
}
// The carried values of a January (current) or December (previous) record 40.
inline Rec& StockCarried(Rec& r, int64_t loss_common, int64_t loss_day_trade,
                         int64_t dt_earlier = 0, int64_t law_earlier = 0) {
  return r.Cents(393, loss_common)
      .Cents(406, loss_day_trade)
      .Cents(419, dt_earlier)
      .Cents(594, law_earlier);
}

inline Rec Fund(int month, int64_t net, int64_t loss = 0, int64_t line6 = 0) {
  Rec r = Body("42", 130);
  r.Num(14, 2, month).Cents(16, net).Cents(29, loss).Cents(84, line6);
  return r;
}

// Record 50: a property in Brazil (flag "0") or abroad ("1").
inline Rec Property(char flag, std::string_view name, std::string_view nirf = "12345678") {
  Rec r = Body("50", 170);
  r.Put(14, std::string(1, flag)).Put(15, nirf).Text(23, 60, name).Text(83, 55, "ESTRADA");
  r.Num(138, 10, 1234).Num(148, 5, 10000).Put(153, "1").Num(154, 2, 1);
  return r;
}
inline Rec RuralMonth(int month, int64_t expense, int64_t revenue) {
  Rec r = Body("51", 60);
  r.Put(14, "0").Num(15, 2, month).Cents(17, expense).Cents(30, revenue);
  return r;
}
// Record 53: herd of `kind` with the five counts (hundredths).
inline Rec Herd(char flag, int kind, int64_t initial, int64_t bought, int64_t born,
                int64_t consumed, int64_t sold) {
  Rec r = Body("53", 80);
  r.Put(14, std::string(1, flag)).Num(15, 1, kind).Num(16, 10, initial).Num(26, 10, bought);
  r.Num(36, 10, born).Num(46, 10, consumed).Num(56, 10, sold);
  return r;
}
inline Rec RuralAsset(char flag, int code, int64_t value) {
  Rec r = Body("54", 560);
  r.Put(14, std::string(1, flag)).Put(15, "105").Num(18, 2, code).Text(20, 512, "TRATOR");
  r.Cents(532, value);
  return r;
}
inline Rec RuralDebt(char flag, int64_t before, int64_t after) {
  Rec r = Body("55", 570);
  r.Put(14, std::string(1, flag))
      .Text(15, 512, "FINANCIAMENTO")
      .Cents(527, before)
      .Cents(540, after);
  return r;
}
inline Rec RuralAbroad(std::string_view country, int64_t receipts, int64_t expenses, int64_t result,
                       int64_t result_us) {
  Rec r = Body("56", 80);
  r.Put(14, country).Cents(17, receipts).Cents(30, expenses).Cents(43, result).Cents(56, result_us);
  return r;
}

// Record 61: a property sold on `sold` (ddmmyyyy) with operation code `code`.
inline Rec PropertySale(std::string_view ref, int code, int64_t sale, int64_t taxable,
                        std::string_view sold = "15032019") {
  Rec r = Body("61", 900);
  r.Put(14, "22222222303").Put(34, ref).Put(37, "1").Text(38, 152, "APARTAMENTO");
  r.Put(410, "10012000").Cents(418, sale / 2).Num(450, 2, code).Put(523, sold);
  r.Put(555, "0").Cents(556, sale).Cents(648, taxable).Cents(774, taxable * 15 / 100);
  return r;
}
// Record 62: movable goods with operation code `code` and description `what`.
inline Rec MovableSale(std::string_view ref, int code, std::string_view what,
                       std::string_view sold = "20062019") {
  Rec r = Body("62", 650);
  r.Put(14, "22222222303").Put(34, ref).Put(37, "1").Text(38, 152, what).Put(191, "01012010");
  r.Cents(199, 100000).Num(213, 2, code).Put(286, sold).Put(318, "0").Cents(319, 150000);
  r.Cents(398, 50000).Cents(420, 7500);
  return r;
}
// Record 63: shares of `kind` (A, Q, F ...).
inline Rec ShareSale(std::string_view ref, char kind, int64_t sale, int64_t cost) {
  Rec r = Body("63", 880);
  r.Put(34, ref).Text(37, 152, "ACOES DA EMPRESA").Put(189, "11222333000181");
  r.Num(249, 2, 11).Put(321, std::string(1, kind)).Put(413, "10102019").Put(445, "0");
  r.Cents(446, sale).Cents(526, cost).Cents(539, sale - cost);
  return r;
}
// Record 64: the foreign-currency data of a gain, kept only when 37 is "2".
inline Rec ForeignData(std::string_view ref, char status, int64_t sale_us) {
  Rec r = Body("64", 370);
  r.Put(34, ref).Put(37, std::string(1, status)).Num(44, 7, 52000).Cents(51, sale_us);
  r.Num(222, 7, 38000).Cents(242, 400000).Cents(260, 100000).Put(278, "249").Cents(341, 1234);
  return r;
}
// Records 70 (abroad), 71 (Brazil) and 72 (movable goods, of `kind`): an
// instalment of `month` received on `day`.
inline Rec InstalmentAbroad(std::string_view ref, int day, int month, int64_t received_us) {
  Rec r = Body("70", 175);
  r.Put(34, ref).Put(37, "2").Num(38, 2, day).Num(40, 2, month).Cents(46, received_us);
  r.Cents(111, 2500).Cents(150, 2000);
  return r;
}
inline Rec InstalmentBrazil(std::string_view ref, int day, int month, int64_t received) {
  Rec r = Body("71", 435);
  r.Put(34, ref).Num(39, 2, day).Num(41, 2, month).Cents(60, received).Cents(370, 1500);
  r.Cents(409, 1500);
  return r;
}
inline Rec InstalmentMovable(std::string_view ref, int kind, int day, int month, int64_t received) {
  Rec r = Body("72", 250);
  r.Put(34, ref).Num(38, 1, kind).Num(40, 2, day).Num(42, 2, month).Cents(61, received);
  r.Num(213, 13, 52000).Cents(200, 700);
  return r;
}
inline Rec Buyer(std::string_view ref, std::string_view number, std::string_view name) {
  Rec r = Body("65", 120);
  r.Put(34, ref).Text(38, 14, number).Text(52, 53, name);
  return r;
}
inline Rec CostItem(std::string_view ref, std::string_view date, int64_t value) {
  Rec r = Body("66", 120);
  r.Put(34, ref).Put(37, date).Cents(45, value);
  return r;
}
inline Rec ShareMove(std::string_view ref, int kind, int64_t quantity, int64_t cost) {
  Rec r = Body("73", 160);
  r.Put(34, ref).Num(41, 1, kind).Num(102, 13, quantity).Num(115, 15, 12500000).Cents(130, cost);
  return r;
}
// Record 74: an operation on `currency` (1 purchase, 3 sale).
inline Rec CurrencyMove(std::string_view currency, int operation, int64_t value, int64_t balance) {
  Rec r = Body("74", 290);
  r.Put(14, "22222222303").Text(44, 40, currency).Num(84, 1, operation).Put(174, "05052019");
  r.Cents(182, value).Cents(195, value).Num(210, 15, 5000000).Cents(225, value / 2);
  r.Cents(251, value).Cents(264, balance);
  return r;
}

}  // namespace dodu::import::testing

#endif  // DODU_TESTS_IMPORT_GAIN_RECORDS_H_
