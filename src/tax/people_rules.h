// The rules of the people and payments lists of screen 4 that decide
// something: the age warnings of a dependant's code, the alimony codes, who a
// payment may be made for, how a payee's number is punctuated, and the row a
// direct donation to a fund becomes. The screens ask, show and write; these
// functions only answer. Messages are UTF-8 (the screen converts them).
#ifndef DODU_TAX_PEOPLE_RULES_H_
#define DODU_TAX_PEOPLE_RULES_H_

#include <string>
#include <string_view>
#include <vector>

#include "core/date.h"
#include "tax/annual_incentives.h"

namespace dodu::tax {

// One person of table 03 as the payments list sees it.
struct Person {
  int number = 0;    // NRODEPEN
  int code = 0;      // CODIDEPEN
  std::string name;  // NOMEDEPEN, trimmed
  std::string cpf;   // CPFDEPEN, digits
};

inline constexpr int kAlimonyAbroadCode = 98;
inline constexpr int kAlimonyBrazilCode = 99;

// ---- dependants and alimony recipients

// The warning of the "Nascim." column (and of a code change) for a dependant
// of relationship `code` born on `birth`, in base year `base_year`; empty when
// there is none or the date is blank. Codes 21 and 24: born before
// base_year - 22. Codes 22 and 25: base_year - birth year below 21, or born
// before base_year - 25.
std::vector<std::string> DependantAgeWarning(int code, const core::Date& birth, int base_year);

// The alimony list's code: below 98 becomes 99.
int AlimonyCode(int typed);
// What the alimony list shows on its code column.
std::vector<std::string> AlimonyCodeHint();

// ---- payments

// Codes 30 .. 34: alimony, which needs a recipient in the declaration.
bool IsAlimonyPayment(int code);
// Codes 31 and 34: alimony paid abroad (recipient code 98); the other
// alimony codes are paid in Brazil (99).
bool IsAlimonyAbroad(int code);

struct PaymentCodeCheck {
  int code = 0;                      // what the column keeps
  std::vector<std::string> message;  // empty when accepted as typed
};
// The "Cod" column: an alimony code without any alimony recipient becomes 0
// with "Para lançar a pensão precisa antes cadastrar o alimentando".
PaymentCodeCheck CheckPaymentCode(int code, int alimony_count);

// May the "Nr" column be edited: there are dependants or recipients and the
// code is at most 38.
bool PersonColumnEditable(int code, int people_count);
// After a code above 35 the cursor goes past the "Nr" column.
bool SkipsPersonColumn(int code);

// The list shown before the "Nr" column is edited: the heading, then one line
// per eligible person ("number - name"): for codes 30 and 33 the recipients in
// Brazil, 31 and 34 those abroad, any other code " 0 - Titular " and every
// dependant and recipient (never the heirs).
std::vector<std::string> PersonChoiceLines(int code, const std::vector<Person>& people);

struct PersonCheck {
  bool accepted = false;
  // Codes 30 .. 34 accepted: the recipient's name and punctuated CPF, written
  // into the payee columns.
  bool fill_payee = false;
  std::string payee_name, payee_id;
  std::vector<std::string> message;  // the refusal
};
// The "Nr" column after editing: an alimony code needs a recipient of the
// code's place ("Não existe alimentando no Brasil/no exterior com esse
// número." / "ou o código nn não está correto!"); any other code 0 or the
// number of a dependant or recipient ("Não existe dependente ou alimentando
// com esse número.").
PersonCheck CheckPaymentPerson(int code, int number, const std::vector<Person>& people);

// Expenses abroad (codes 2, 15 .. 20, 22) take no CPF or CNPJ.
bool IsExpenseAbroad(int code);

struct PayeeIdCheck {
  std::string value;                 // what the column keeps
  bool check = false;                // the value must pass the CPF / CNPJ check
  std::vector<std::string> message;  // shown before (the abroad refusal)
};
// The " CPF/CNPJ/NIT" column: emptied for an expense abroad ("Nao colocar CPF
// ou CNPJ em despesa no exterior"); otherwise punctuated by the code (as a
// CNPJ, a CPF, a NIT for code 50, or by its digits) and then checked.
PayeeIdCheck CheckPayeeId(int code, std::string_view typed);

// ---- direct donations in the declaration

// The funds' national CNPJs.
inline constexpr char kChildrenNationalFundCnpj[] = "19.091.798/0001-52";
inline constexpr char kElderlyNationalFundCnpj[] = "19.091.758/0001-00";

enum class DonationScope { kNational, kState, kMunicipal };

struct DirectDonationRow {
  int code = 0;      // I6_3: 39 children's fund, 49 elderly fund
  std::string name;  // I6_1
  std::string cnpj;  // I6_2
};
// The payment row of a direct donation: name "ECA " / "Idoso " + "Nacional ",
// "Estadual - " + state, or city + " - " + state; a national donation gets
// its fund's fixed CNPJ, the others `fund_cnpj` (from the table of funds).
DirectDonationRow MakeDirectDonationRow(DirectFund fund, DonationScope scope,
                                        std::string_view state, std::string_view city,
                                        std::string_view fund_cnpj);

}  // namespace dodu::tax

#endif  // DODU_TAX_PEOPLE_RULES_H_
