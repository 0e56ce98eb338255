/*
 * Works out the age a person reaches by the end of the base year and the yearly limit of the
 * over-65 pension exemption, then checks a typed exempt amount against that limit.
 * CheckPensionExempt gives an outcome, the amount that may stay exempt, any excess and the
 * operator's message lines in Portuguese. CheckRraPensionExempt checks the same exemption on a
 * cumulative-income amount, against the company lines already declared. The check is read only;
 * the caller acts on the outcome.
 */
#include "tax/annual_pension65.h"

#include <algorithm>

#include "core/picture.h"
#include "tax/exercise.h"
#include "tax/internal/figures.h"

namespace dodu::tax {
// Answers -1 for a blank date, which puts a titular with no birth date below the age limit in
// CheckPensionExempt.
int AgeAtEndOfBaseYear(const core::Date& birth) {
  if (birth.IsBlank()) return -1;
  // On 31 December every birthday of the year has passed.
  return kBaseYear - birth.year();
}

bool Turned65InBaseYear(const core::Date& birth) {
  return !birth.IsBlank() && AgeAtEndOfBaseYear(birth) == kPensionExemptAge;
}

// In the year the person turns 65, the limit counts only the months from the birth month onward.
// For birth in March this is kPensionExemptMonth times (kPensionExemptMonths - 2).
Decimal PensionExemptLimit(const core::Date& birth) {
  if (!Turned65InBaseYear(birth)) return kPensionExemptYear;
  return kPensionExemptMonth * Decimal::FromInt(kPensionExemptMonths + 1 - birth.month());
}

PensionExemptCheck CheckPensionExempt(const PensionExemptInput& in) {
  PensionExemptCheck c;
  const std::string person = in.dependant ? "dependente" : "contribuinte";
  // A dependant's missing birth date is reported first. A titular's missing date falls through to
  // the age check as age -1.
  if (in.dependant && in.birth.IsBlank()) {
    c.outcome = PensionExemptOutcome::kNoBirthDate;
    c.message = {"Falta data do nascimento do dependente."};
    return c;
  }
  if (AgeAtEndOfBaseYear(in.birth) < kPensionExemptAge) {
    c.outcome = PensionExemptOutcome::kUnder65;
    c.message = {"O " + person + " tem menos de 65 anos", "e não pode usar desse benefício!"};
    return c;
  }
  // The occupation question is only flagged for the caller to ask. The check goes on and still
  // computes the limit and the excess.
  if (!in.dependant && in.occupation != "61") {
    c.ask_occupation = true;
    c.occupation_question = {"ATENÇÃO! Esse campo só pode ser usado por",
                             " aposentados, reformados ou pensionistas.",
                             "A situação é essa mesmo com o código errado? "};
  }
  c.limit = PensionExemptLimit(in.birth);
  c.allowed = in.value;
  const Decimal total = in.value + in.other_lines;
  // Other exempt lines count against the same limit. A total at or under the limit returns with
  // the whole typed value allowed and no message.
  if (total <= c.limit) return c;
  // A dependant of this relationship code whose total passes the limit is refused outright.
  // Nothing is allowed, and the limit shown is capped to kDependantIncomeLimit.
  if (in.dependant && in.relationship == kDependantIncomeLimitCode) {
    c.limit = std::min(c.limit, kDependantIncomeLimit);
    c.outcome = PensionExemptOutcome::kDependantRefused;
    c.allowed = Decimal();
    c.message = {"O dependente " + in.cpf + " tem o rendimento maior que",
                 "o limite R$ " + MoneyText(c.limit) + " permitido para ser dependente.",
                 "Ele não pode ser dependente e deve ser retirado dessa declaração"};
    return c;
  }
  c.outcome = PensionExemptOutcome::kExcess;
  c.excess = total - c.limit;
  c.allowed = std::max(c.limit - in.other_lines, Decimal());
  c.message = {"O limite para esse ano é de R$ " + MoneyText(c.limit) + " e o excedente",
               "de R$ " + MoneyText(c.excess) + " deve ser " +
                   (in.taxable.Sign() > 0 ? "somado ao" : "lançado no") + " rendimento tributável",
               "Deseja que o programa faça isso?"};
  if (Turned65InBaseYear(in.birth)) {
    c.message.push_back("Obs. O limite é menor pois o " + person + " fez 65 anos no mês " +
                        std::to_string(in.birth.month()));
  }
  return c;
}

// A zero or negative amount returns the default result without a message.
RraPensionCheck CheckRraPensionExempt(const Decimal& amount, const Decimal& company_lines) {
  RraPensionCheck c;
  if (amount.Sign() <= 0) return c;
  // If this amount plus the company lines passes the yearly limit, the amount must move to the
  // exclusive option.
  if (amount + company_lines > kPensionExemptYear) {
    c.outcome = RraPensionOutcome::kSwitchToExclusive;
    c.message = {"Já existe nos Ren. P.Jurídica Isento ¨65 anos lançado!",
                 "O valor só pode ser lançado na opção rendimento isento.",
                 "O programa vai trocar a opção Ajuste anual escolhida."};
    return c;
  }
  if (amount <= kPensionExemptMonth) return c;
  c.outcome = RraPensionOutcome::kAsk;
  c.kept = kPensionExemptMonth;
  c.excess = amount - kPensionExemptMonth;
  // This is how many monthly limits the amount covers, to one decimal and at most
  // kPensionExemptMonths. An amount of 2.5 monthly limits gives 2.5.
  Decimal times = std::min(amount.Div(kPensionExemptMonth, 1, core::Rounding::kHalfAwayFromZero),
                           Decimal::FromInt(kPensionExemptMonths));
  c.message = {"O limite isento 65 anos de R$ " + MoneyText(kPensionExemptMonth) + " foi ultrapassado.",
               "Mantendo a opção pelo Ajuste Anual o valor " + MoneyText(c.excess) +
                   " será somada ao tributado.",
               "Pode-se porém repetir " + times.ToFixed(1) + " x " + MoneyText(kPensionExemptMonth) +
                   " como A.Anual.",
               "Mantém a opção Ajuste Anual ?"};
  return c;
}

}  // namespace dodu::tax
