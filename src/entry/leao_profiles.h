// The detail lists of the carnê-leão month table: the income lines (work copy
// of table 02, area 22) behind one column of the table, for the titular or one
// dependant.
//
//   17  fill mode 1: income from individuals ("F"), from abroad ("E") and the
//       cash book ("L") with their twelve monthly values; the value cell opens
//       the monthly values window and the line's value becomes their sum;
//   18  fill mode 3: the same kinds as dated ledger lines (`DT_LC`), ordered by
//       Alt O; a date typed with the year 1900 falls into the base year; the
//       list opens on the first line dated in the month asked for;
//   24  both modes: the social security ("P", "INSS - Grps") and the tax paid
//       ("I", "Receita Federal") of the person, one line appended at once when
//       there is none; every cell opens the monthly values.
//
// Which column and whose lines the list shows is the screen's choice, given
// through the append presets of the entry state: `income_kind` (one of F, E,
// L, P, I), `titular` ("S" / "N") and `dependant_cpf`. A line belongs to the
// titular unless its `I1_11` is "N" (the computation reads them the same way).
// Texts shown are code page 850.
#ifndef DODU_ENTRY_LEAO_PROFILES_H_
#define DODU_ENTRY_LEAO_PROFILES_H_

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/decimal.h"
#include "entry/profile.h"

namespace dodu::entry {

inline constexpr int kLeaoMonthlyProfile = 17;
inline constexpr int kLeaoLedgerProfile = 18;
inline constexpr int kLeaoPaidProfile = 24;

// The answer of the type-letter check of a line (`I1_41`).
struct TypeLetterAnswer {
  bool accepted = true;
  std::vector<std::string> message;  // UTF-8; shown when not empty (a warning
                                     // when accepted, the refusal otherwise)
};

struct LeaoListRules {
  // CHECK_LETRA kind 0 over the letter typed and the line's payer (`I1_3`) and
  // beneficiary (`I1_40`) CPFs. Null accepts every letter silently.
  std::function<TypeLetterAnswer(char letter, std::string_view payer,
                                 std::string_view beneficiary)>
      check_type;
  std::array<core::Decimal, 12> dollar_rates{};  // TAB_DOLAR, for the monthly values
  int base_year = 2019;
};

// The names profile 24 gives a person's first line of each kind.
inline constexpr std::string_view kSocialSecurityLineName = "INSS - Grps";
inline constexpr std::string_view kTaxPaidLineName = "Receita Federal";

// Registers 17, 18 and 24. For 18 the option is the month (1..12) whose first
// dated line the list opens on (any other value: the last line).
void RegisterLeaoProfiles(ProfileRegistry& registry, LeaoListRules rules);

// Whether an income line (table 02) is one of the list's: kind `kind` and the
// person of the presets.
bool IsLeaoLineOf(const store::Record& line, const AppendPresets& person, std::string_view kind);

}  // namespace dodu::entry

#endif  // DODU_ENTRY_LEAO_PROFILES_H_
