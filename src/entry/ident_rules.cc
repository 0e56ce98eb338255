/*
 * Pure checks behind the identification screens, working over dates, decimals and field text and
 * returning verdicts, completed values or message lines. Most functions trim spaces at both ends
 * first with TrimmedView, so blank-padded field text compares by its content. Nothing here keeps
 * state between calls.
 */
#include "entry/ident_rules.h"

#include <algorithm>
#include <array>

#include "core/ids.h"

namespace dodu::entry {
namespace {

// Returns a view into `s`, so the caller's string must outlive it. Only spaces are cut, not tabs.
std::string_view TrimmedView(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

bool AllDigits(std::string_view s) {
  // An empty view counts as not digits.
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The birthday in `year`; 29/02 becomes 28/02 when the year has no such day.
core::Date BirthdayIn(const core::Date& birth, int year) {
  // Clamps the day to the month's length. For example, a birth on 29/02/2000 gives 28/02/2023 for
  // 2023, which keeps the dereference below on an existing date.
  const int day = std::min(birth.day(), core::Date::DaysInMonth(year, birth.month()));
  return *core::Date::FromYmd(year, birth.month(), day);
}

}  // namespace

std::optional<Age> AgeAt(const core::Date& birth, int base_year) {
  if (birth.IsBlank()) return std::nullopt;
  // The day of birth is ignored. For example, a birth on 15/03/1980 with base year 2023 gives 43
  // years and 9 months.
  if (birth > *core::Date::FromYmd(base_year, 12, 31)) return std::nullopt;
  return Age{base_year - birth.year(), 12 - birth.month()};
}

std::string BirthdayNotice(const core::Date& birth, const core::Date& today) {
  if (birth.IsBlank() || today.IsBlank()) return "";
  core::Date next = BirthdayIn(birth, today.year());
  // Takes this year's birthday, or next year's once it has passed. A birthday falling today gives
  // 0 days.
  if (next < today) next = BirthdayIn(birth, today.year() + 1);
  const int64_t days = next.DaysSince(today);
  if (days == 0) return "Faz Aniversário Hoje  ";
  if (days == 1) return "Faz Aniversário Amanha";
  // For example, a birth on 12/05 with today 10/05 gives 2 days, so the weekday notice is shown; 6
  // days or more gives "".
  if (days > 5) return "";
  static constexpr std::array<const char*, 7> kDays = {
      "o Domingo", "a Segunda", "a Terça  ", "a Quarta ", "a Quinta ", "a Sexta  ", "o Sábado "};
  return std::string("Aniversário n") + kDays[static_cast<size_t>(next.Weekday())];
}

ReceiptCheck CheckReceipt(std::string_view typed) {
  std::string value(typed);
  // Typed text is padded or cut to 12 characters before any check, so longer input loses its tail.
  value.resize(12, ' ');
  if (TrimmedView(value).empty()) return {ReceiptVerdict::kEmpty, value};
  const std::string_view ten = std::string_view(value).substr(0, 10);
  const std::string_view pair = std::string_view(value).substr(10, 2);
  if (!AllDigits(ten)) return {ReceiptVerdict::kInvalid, value};
  const std::string first = core::Modulo11(ten, '0');
  // The second check digit is taken over the ten digits followed by the first check digit.
  const std::string second = core::Modulo11(std::string(ten) + first, '0');
  const std::string digits = first + second;
  // A pair typed only in part, such as "5 ", is not blank, so it is compared as it stands and
  // refused.
  if (TrimmedView(pair).empty()) return {ReceiptVerdict::kCompleted, std::string(ten) + digits};
  if (pair != digits) return {ReceiptVerdict::kInvalid, value};
  return {ReceiptVerdict::kValid, value};
}

RetifDecision DecideRectification(std::string_view answer, std::string_view nrorecibo,
                                  std::string_view reciboatu) {
  const std::string_view a = TrimmedView(answer);
  // A blank answer passes like "N". Only "S" looks at the receipts.
  if (!a.empty() && a != "S" && a != "N") return RetifDecision::kRefused;
  if (a != "S") return RetifDecision::kAccepted;
  const bool current = !TrimmedView(reciboatu).empty();
  const bool rectified = !TrimmedView(nrorecibo).empty();
  // Current and rectified receipts filled: kAskNew. Only the current one filled: kMoveReceipt.
  // Only the rectified one filled: kAccepted. Neither filled: kNeedsReceipt.
  if (current) return rectified ? RetifDecision::kAskNew : RetifDecision::kMoveReceipt;
  return rectified ? RetifDecision::kAccepted : RetifDecision::kNeedsReceipt;
}

std::vector<std::string> NeedsReceiptLines(std::string_view exercise) {
  return {"Para ser uma retificadora é necessário ter o campo",
          "Último recibo de 20" + std::string(exercise) + " preenchido"};
}

BankPurpose BankPurposeOf(const core::Decimal& tax_to_pay, std::string_view debitaut) {
  // Zero or negative tax always gives a deposit, whatever the flag says.
  return tax_to_pay.Sign() > 0 && TrimmedView(debitaut) == "S" ? BankPurpose::kDebit
                                                               : BankPurpose::kDeposit;
}

bool BankAllowed(BankPurpose purpose, std::string_view debauto, std::string_view deposito) {
  // Only the mark for the given purpose is read; the other is ignored.
  return TrimmedView(purpose == BankPurpose::kDebit ? debauto : deposito) == "S";
}

std::vector<std::string> BankRefusalLines(BankPurpose purpose) {
  return {purpose == BankPurpose::kDebit ? "Atenção! Para débito automático somente  os bancos"
                                         : "Atenção! Para depósito em conta somente  os bancos",
          "na lista apresentada a seguir estão autorizados."};
}

std::string AccountPicture(std::string_view bank) {
  // Bank "104" gets its own picture; every other code, blank included, gets the second.
  return TrimmedView(bank) == "104" ? "@r !!!--!!!!!!!!-!" : "@r !!!!!!!!!!!!!-!!";
}

bool IsYesNo(std::string_view answer, bool blank_ok) {
  const std::string_view a = TrimmedView(answer);
  // Only the upper-case letters are accepted, so "s" is refused.
  return a == "S" || a == "N" || (blank_ok && a.empty());
}

std::string YesNoMessage(std::string_view context) {
  return "Informe com 'S'(Sim) ou 'N'(Não) " + std::string(context);
}

bool IsStateCode(std::string_view uf) {
  static constexpr std::array<const char*, 28> kStates = {
      "AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO", "MA", "MT", "MS", "MG", "PA",
      "PB", "PR", "PE", "PI", "RJ", "RN", "RS", "RO", "RR", "SC", "SP", "SE", "TO", "EX"};
  const std::string_view u = TrimmedView(uf);
  // Matches the trimmed text exactly, so lower case or extra characters are refused.
  return std::any_of(kStates.begin(), kStates.end(), [&](const char* s) { return u == s; });
}

bool NeedsProfessionalRegistration(std::string_view cdpro) {
  static constexpr std::array<const char*, 6> kCodes = {"225", "226", "229", "241", "254", "255"};
  const std::string_view c = TrimmedView(cdpro);
  return std::any_of(kCodes.begin(), kCodes.end(), [&](const char* s) { return c == s; });
}

std::string NatureWithoutOccupationText(std::string_view codat) {
  return "O código " + std::string(TrimmedView(codat)) + " não tem a ocupação principal";
}

bool RuralRemovable(const RuralFigures& f, bool abroad_only) {
  const std::array<const core::Decimal*, 5> abroad = {&f.trib_ex, &f.ntrib_ex, &f.preju_ex,
                                                      &f.divad_ex, &f.divpg_ex};
  const std::array<const core::Decimal*, 5> brazil = {&f.trib_br, &f.ntrib_br, &f.preju_br,
                                                      &f.divad_br, &f.divpg_br};
  auto zero = [](const core::Decimal* d) { return d->IsZero(); };
  // Any non-zero figure abroad refuses both kinds of removal. The figures in Brazil are checked
  // only when the whole activity is removed.
  if (!std::all_of(abroad.begin(), abroad.end(), zero)) return false;
  return abroad_only || std::all_of(brazil.begin(), brazil.end(), zero);
}

std::vector<std::string> RuralRefusalLines(bool abroad_only) {
  return {"Existem lançamentos na Atividade que devem ser retirados",
          abroad_only ? "antes da retirada da Atividade Rural no exterior!"
                      : "antes da retirada da Atividade Rural!"};
}

core::Decimal SpouseNet(const core::Decimal& base, const core::Decimal& exempt,
                        const core::Decimal& exclusive, const core::Decimal& suspended,
                        const core::Decimal& paid) {
  return base + exempt + exclusive + suspended - paid;
}

bool DecisionAfterPartition(const core::Date& partition, const core::Date& decision) {
  // Either date blank passes, and equal dates pass too.
  if (partition.IsBlank() || decision.IsBlank()) return true;
  return decision >= partition;
}

std::vector<std::string> ExitDateRefusal(const core::Date& exit, const core::Date& resident,
                                         int base_year) {
  auto outside = [base_year](const core::Date& d) { return !d.IsBlank() && d.year() != base_year; };
  // The year check comes before the order check. For example, with base year 2023, an exit on
  // 10/06/2023 and residence from 01/07/2023 pass the year check but fail the order check.
  if (outside(exit) || outside(resident)) {
    return {"O programa destina-se apenas a saída Definitiva ocorrida em " +
            std::to_string(base_year)};
  }
  if (!exit.IsBlank() && !resident.IsBlank() && resident > exit) {
    return {"A data de residente deve ser anterior a de saída"};
  }
  return {};
}

bool AllZeros(std::string_view cpf) {
  const std::string_view c = TrimmedView(cpf);
  // A blank CPF gives false, and so does a formatted one such as "000.000.000-00", because its
  // punctuation is not '0'.
  return !c.empty() && std::all_of(c.begin(), c.end(), [](char ch) { return ch == '0'; });
}

}  // namespace dodu::entry
