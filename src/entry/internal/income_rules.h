// The rules of the income-line fields, shared by the lists (income_profiles.h)
// and the forms of a whole line (income_forms.h). Each rule takes the line as
// it stands and the value typed, asks the operator what the rule asks, and
// answers what to write. Boxes are code page 850.
#ifndef DODU_ENTRY_INTERNAL_INCOME_RULES_H_
#define DODU_ENTRY_INTERNAL_INCOME_RULES_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/decimal.h"
#include "core/variables.h"
#include "entry/entry_context.h"
#include "entry/income_profiles.h"
#include "store/dbf_record.h"

namespace dodu::entry {

// Whether the people of table 03 (area 23) have `cpf` (digits) among the
// dependants (code below 98) or among the alimony recipients (98, 99).
bool IsListedDependant(EntryContext& ec, std::string_view cpf);
bool IsListedAlimony(EntryContext& ec, std::string_view cpf);
// Whether the declaration has any alimony recipient.
bool HasAlimonyRecipients(EntryContext& ec);

// What a rule lets through.
struct FieldVerdict {
  bool accept = true;              // false: the field stays in edit
  std::optional<core::Decimal> add_to_taxable;  // added to the line's I1_4
  std::optional<std::string> taxation;          // TIPOCR to write ("N")
};

// CPF or CNPJ of the paying source: punctuated (POEPONTO) and checked
// (CPFCGC); `value` comes back punctuated. Empty passes.
bool CheckPayerId(EntryContext& ec, std::string& value);

// A CPF that must be in a list of the people: checked (VAL_CPF) and looked up;
// "CPF digitado não consta na relação dos " + "dependentes" / "alimentandos".
// `value` digits only. Empty: false for a dependant, true for alimony.
bool CheckListedCpf(EntryContext& ec, const std::string& value, bool alimony);

// LIMIT3 on the 65+ column of a company line (`line` as stored, `recno` the
// line itself or nullopt on a new line). `value` is changed to the part that
// stays exempt; a yes to the excess question adds the excess to I1_4.
FieldVerdict CheckLinePension65(EntryContext& ec, const IncomeEnv& env, const store::Record& line,
                                std::optional<store::RecNo> recno, core::Decimal& value);

// The 65+ column of a cumulative line: the notice about the adjustment, then,
// for a line in the adjustment, the limits of CheckRraPensionExempt (switch to
// the exclusive taxation, or move the excess into I1_4).
FieldVerdict CheckRraPension65(EntryContext& ec, const store::Record& line,
                               std::optional<store::RecNo> recno, core::Decimal& value);

// The month of receipt of a cumulative line: "01" with its message when empty
// or outside 01..12; otherwise the month in two digits.
std::string CheckReceiptMonth(EntryContext& ec, std::string_view value);

// "S" or "N" (upper-cased into `value`), else the message and false.
bool CheckTaxationChoice(EntryContext& ec, std::string& value);

// Shows UTF-8 lines in the message box.
void ShowBox(screen::Toolkit& tk, const std::vector<std::string>& utf8_lines, int style = 0);
// Asks a yes/no question of UTF-8 lines: true for yes.
bool AskYes(screen::Toolkit& tk, const std::vector<std::string>& utf8_lines);

}  // namespace dodu::entry

#endif  // DODU_ENTRY_INTERNAL_INCOME_RULES_H_
