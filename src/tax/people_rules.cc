/*
 * Answers the people and payments screens with plain values: age warnings, checked codes, the
 * person choice list, the punctuated payee number and the donation row. The payment checks match
 * the caller's Person records by number and code. Nothing here reads or writes declaration
 * variables.
 */
#include "tax/people_rules.h"

#include "core/id_format.h"
#include "tax/annual_rows.h"
#include "tax/internal/figures.h"

namespace dodu::tax {
namespace {

// Any code below kFirstAlimonyCode counts as a dependant; only 98 and 99 count as recipients, so
// any other code is neither and never appears in the lists below.
bool IsDependant(const Person& p) { return p.code < kFirstAlimonyCode; }
bool IsRecipient(const Person& p) {
  return p.code == kAlimonyAbroadCode || p.code == kAlimonyBrazilCode;
}

std::string ChoiceLine(const Person& p) { return std::to_string(p.number) + " - " + p.name; }

}  // namespace

std::vector<std::string> DependantAgeWarning(int code, const core::Date& birth, int base_year) {
  if (birth.IsBlank()) return {};
  const int year = birth.year();
  // With base year Y, codes 21 and 24 warn for a birth year of Y-23 or earlier; Y-22 still passes.
  if (code == 21 || code == 24) {
    if (year < base_year - 22) {
      return {"ATENÇÃO! Ou o código está  errado ou essa pessoa ",
              "não pode mais ser dependente. Se for estudante  ",
              "universitário ou escola técnica mude para código",
              "22 ou 25. Se for incapaz troque código para 23 "};
    }
    return {};
  }
  if (code == 22 || code == 25) {
    // Age is taken as the difference of years only: born in Y-20 gives 20, below 21, so the code
    // should be 21; born in Y-26 or earlier is too old; Y-21 to Y-25 passes.
    if (base_year - year < 21) {
      return {"ATENÇÃO! O código para essa idade mesmo sendo",
              "universitário ou escola técnica deve ser  21"};
    }
    if (year < base_year - 25) return {"ATENÇÃO! Utrapassou a idade de ser dependente."};
  }
  return {};
}

// 98, 99 and anything above stay as typed; every lower value becomes 99.
int AlimonyCode(int typed) { return typed < kAlimonyAbroadCode ? kAlimonyBrazilCode : typed; }

std::vector<std::string> AlimonyCodeHint() {
  return {"Informe com 99 se alimentando no Brasil ", "ou com 98 se alimentando  no Exterior"};
}

bool IsAlimonyPayment(int code) {
  return code >= payment::kCourtAlimony && code <= payment::kDeedAlimonyAbroad;
}

bool IsAlimonyAbroad(int code) {
  return code == payment::kCourtAlimonyAbroad || code == payment::kDeedAlimonyAbroad;
}

// Only an alimony code with no alimony recipient is changed (to 0); every other code is kept as
// typed.
PaymentCodeCheck CheckPaymentCode(int code, int alimony_count) {
  if (IsAlimonyPayment(code) && alimony_count == 0) {
    return {0, {"Para lançar a pensão precisa antes cadastrar o alimentando"}};
  }
  return {code, {}};
}

bool PersonColumnEditable(int code, int people_count) { return people_count > 0 && code <= 38; }

bool SkipsPersonColumn(int code) { return code > 35; }

std::vector<std::string> PersonChoiceLines(int code, const std::vector<Person>& people) {
  std::vector<std::string> out;
  // These four alimony codes list only the recipients of their place, with no titular line.
  if (code == 30 || code == 33 || code == 31 || code == 34) {
    const int wanted = IsAlimonyAbroad(code) ? kAlimonyAbroadCode : kAlimonyBrazilCode;
    out.push_back("Informe o número do Alimentando conforme a relação.");
    for (const Person& p : people)
      if (p.code == wanted) out.push_back(ChoiceLine(p));
    return out;
  }
  out.push_back("Informe o número do Dependente ou Alimentando conforme a relação.");
  out.push_back(" 0 - Titular ");
  for (const Person& p : people)
    if (IsDependant(p) || IsRecipient(p)) out.push_back(ChoiceLine(p));
  return out;
}

PersonCheck CheckPaymentPerson(int code, int number, const std::vector<Person>& people) {
  PersonCheck c;
  if (IsAlimonyPayment(code)) {
    const int wanted = IsAlimonyAbroad(code) ? kAlimonyAbroadCode : kAlimonyBrazilCode;
    for (const Person& p : people) {
      // number != 0 keeps a person stored with number 0 from matching; the first matching
      // recipient fills the payee name and CPF punctuated by PoePonto.
      if (p.number == number && number != 0 && p.code == wanted) {
        c.accepted = true;
        c.fill_payee = true;
        c.payee_name = p.name;
        c.payee_id = core::PoePonto(p.cpf);
        return c;
      }
    }
    c.message = {std::string("Não existe alimentando ") +
                     (IsAlimonyAbroad(code) ? "no exterior" : "no Brasil") + " com esse número.",
                 "ou o código " + std::to_string(code) + " não está correto!"};
    return c;
  }
  // For a non-alimony code 0 is the titular and is accepted without looking at the people.
  if (number == 0) {
    c.accepted = true;
    return c;
  }
  for (const Person& p : people) {
    if (p.number == number && (IsDependant(p) || IsRecipient(p))) {
      c.accepted = true;
      return c;
    }
  }
  c.message = {"Não existe dependente ou alimentando com esse número."};
  return c;
}

bool IsExpenseAbroad(int code) {
  return code == payment::kEducationAbroad || (code >= 15 && code <= 20) || code == 22;
}

PayeeIdCheck CheckPayeeId(int code, std::string_view typed) {
  PayeeIdCheck c;
  const std::string value = TrimmedText(typed);
  // For an expense abroad the kept value stays empty whatever was typed; the message appears only
  // when something was typed.
  if (IsExpenseAbroad(code)) {
    if (!value.empty()) c.message = {"Nao colocar CPF ou CNPJ em despesa no exterior"};
    return c;
  }
  // An empty value outside the abroad codes is kept empty and needs no check.
  if (value.empty()) return c;
  // The payment code decides how the digits are punctuated before the CPF/CNPJ check runs.
  c.value = core::PoePonto(value, 1, code);
  c.check = true;
  return c;
}

DirectDonationRow MakeDirectDonationRow(DirectFund fund, DonationScope scope,
                                        std::string_view state, std::string_view city,
                                        std::string_view fund_cnpj) {
  const bool children = fund == DirectFund::kChildren;
  DirectDonationRow row;
  row.code = children ? payment::kChildrenFundDirect : payment::kElderlyFundDirect;
  const std::string prefix = children ? "ECA " : "Idoso ";
  const std::string uf = TrimmedText(state);
  // A national donation returns at once with the fund's fixed CNPJ, and its name ends in a blank;
  // state and municipal scopes fall through to the trimmed `fund_cnpj`, e.g. kState with state "
  // MG " gives "ECA Estadual - MG".
  switch (scope) {
    case DonationScope::kNational:
      row.name = prefix + "Nacional ";
      row.cnpj = children ? kChildrenNationalFundCnpj : kElderlyNationalFundCnpj;
      return row;
    case DonationScope::kState:
      row.name = prefix + "Estadual - " + uf;
      break;
    case DonationScope::kMunicipal:
      row.name = prefix + TrimmedText(city) + " - " + uf;
      break;
  }
  row.cnpj = TrimmedText(fund_cnpj);
  return row;
}

}  // namespace dodu::tax
