// The rules of the taxpayer's own data (the identification screen, the
// spouse, estate and exit sub-screens), as pure functions over values: the
// age and birthday notice, the receipt check digits (VENROREC), the
// rectification decision (VE_RETIF), the bank purpose and marks (QUALBAN),
// the yes/no answers, state codes, the spouse's net figure and the date
// checks of the estate and exit declarations. The screens call them and show
// the texts; nothing here reads a clock, a table or the screen.
//
// Texts are UTF-8; the screens convert them to code page 850.
#ifndef DODU_ENTRY_IDENT_RULES_H_
#define DODU_ENTRY_IDENT_RULES_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/date.h"
#include "core/decimal.h"

namespace dodu::entry {

// ---- age and birthday -------------------------------------------------------

// The age shown beside the birth date, counted at 31/12 of the base year:
// years = base year - birth year, months = 12 - birth month. nullopt when the
// birth date is blank or after that day.
struct Age {
  int years = 0;
  int months = 0;
};
std::optional<Age> AgeAt(const core::Date& birth, int base_year);

// The birthday notice for `today`: "Faz Aniversário Hoje  ", "Faz Aniversário
// Amanha", or within five days "Aniversário n" + the weekday ("o Domingo",
// "a Segunda", "a Terça  ", "a Quarta ", "a Quinta ", "a Sexta  ", "o Sábado ");
// "" otherwise or without a birth date. A birthday on 29/02 falls on 28/02 in
// a year without that day.
std::string BirthdayNotice(const core::Date& birth, const core::Date& today);

// ---- receipts (VENROREC) ----------------------------------------------------

enum class ReceiptVerdict {
  kEmpty,      // nothing typed: accepted as it is
  kValid,      // ten digits and the right pair
  kCompleted,  // ten digits, blank check digits: `value` has them filled in
  kInvalid,    // "Número do recibo inválido"
};
struct ReceiptCheck {
  ReceiptVerdict verdict = ReceiptVerdict::kEmpty;
  std::string value;  // the 12 characters the field holds afterwards
};
// `typed` is the field's text (12 characters, digits and blanks). The first
// check digit is MODULO_11 of the ten digits (0 above 9), the second that of
// the eleven.
ReceiptCheck CheckReceipt(std::string_view typed);
inline constexpr char kReceiptInvalid[] = "Número do recibo inválido";

// ---- rectification (VE_RETIF) ----------------------------------------------

enum class RetifDecision {
  kRefused,       // not blank, "S" or "N": the yes/no message
  kAccepted,      // nothing else to do
  kMoveReceipt,   // the current receipt becomes the one rectified; it and the
                  // delivery date are cleared
  kAskNew,        // "Uma nova retificadora?": yes moves the receipt, no keeps all
  kNeedsReceipt,  // refused: the current receipt must be filled first
};
// `answer` the typed letter; the receipts as the fields hold them.
RetifDecision DecideRectification(std::string_view answer, std::string_view nrorecibo,
                                  std::string_view reciboatu);
// The refusal of kNeedsReceipt for exercise year `exercise` ("20").
std::vector<std::string> NeedsReceiptLines(std::string_view exercise);
inline constexpr char kNewRectification[] = "Uma nova retificadora?";

// ---- bank (QUALBAN) --------------------------------------------------------

enum class BankPurpose { kDebit, kDeposit };
// Automatic debit when there is tax to pay (`IMPPGRE` above 0) and `DEBITAUT`
// is "S"; refund deposit otherwise.
BankPurpose BankPurposeOf(const core::Decimal& tax_to_pay, std::string_view debitaut);
// The banks table's marks `DEBAUTO` / `DEPOSITO` ("S" allowed).
bool BankAllowed(BankPurpose purpose, std::string_view debauto, std::string_view deposito);
std::vector<std::string> BankRefusalLines(BankPurpose purpose);

// The account picture: bank 104 keeps its operation apart.
std::string AccountPicture(std::string_view bank);

// ---- letters, states, occupations -------------------------------------------

// "S" or "N" (and blank when `blank_ok`), after trimming.
bool IsYesNo(std::string_view answer, bool blank_ok);
// MENSSIMNAO: "Informe com 'S'(Sim) ou 'N'(Não) " + context.
std::string YesNoMessage(std::string_view context);
inline constexpr char kLetterSN[] = "Digite S de sim ou N de não";

// One of the 27 state codes, or "EX".
bool IsStateCode(std::string_view uf);

// Occupations whose professional registration is asked.
bool NeedsProfessionalRegistration(std::string_view cdpro);

// The nature of occupation without a main occupation.
inline constexpr char kNatureWithoutOccupation[] = "81";
std::string NatureWithoutOccupationText(std::string_view codat);

// ---- rural activity --------------------------------------------------------

// The rural figures of the register, in Brazil and abroad.
struct RuralFigures {
  core::Decimal trib_br, ntrib_br, preju_br, divad_br, divpg_br;
  core::Decimal trib_ex, ntrib_ex, preju_ex, divad_ex, divpg_ex;
};
// Whether the activity may be removed (`TEMRURAL` "N"), or only the activity
// abroad (`AAR_EXTER` "N"): refused while a figure concerned is not zero.
bool RuralRemovable(const RuralFigures& f, bool abroad_only);
std::vector<std::string> RuralRefusalLines(bool abroad_only);

// ---- spouse ---------------------------------------------------------------

// `I9_2`: base + exempt + exclusive + suspended - paid.
core::Decimal SpouseNet(const core::Decimal& base, const core::Decimal& exempt,
                        const core::Decimal& exclusive, const core::Decimal& suspended,
                        const core::Decimal& paid);

// ---- estate and exit declarations -------------------------------------------

// The final decision may not come before the partition (blank dates pass).
bool DecisionAfterPartition(const core::Date& partition, const core::Date& decision);
inline constexpr char kDecisionBeforePartition1[] = "A data da decisão em julgado deve";
inline constexpr char kDecisionBeforePartition2[] = "ser superior a data da partilha.";

// The dates of an exit declaration: each in the base year (blank passes) and
// the date of residence not after the exit. Empty when they pass, else the
// refusal's lines.
std::vector<std::string> ExitDateRefusal(const core::Date& exit, const core::Date& resident,
                                         int base_year);

// An administrator's CPF of all zeros asks to cancel the final declaration.
bool AllZeros(std::string_view cpf);

}  // namespace dodu::entry

#endif  // DODU_ENTRY_IDENT_RULES_H_
