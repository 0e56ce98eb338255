// Browse profiles 1, 2 and 20: the income lines of screen 1 (table 02, work
// area 22). Profile 1 the titular's income from companies (kind "J"), 2 the
// dependants' (kind "D", the dependant's CPF first), 20 the income received
// cumulatively (kind "A"; option 0 the titular's lines, 1 the dependants').
//
// The columns are data (IncomeColumns); the rules of the columns are hooks
// that find their column by the field it edits, so the dependants' lists,
// one column further right, share them:
//   I1_8   a CPF of the dependants list ("CPF digitado não consta na relação
//          dos dependentes", then the list of dependants opens);
//   I1_4   refused on a line with a serious-illness pension, I1_18 on a line
//          with taxable income (profiles 1 and 2: the thirteenth salary of such
//          a line is exempt, so the two never share a line);
//   I1_3   punctuated as a CPF or CNPJ and checked;
//   I1_17  the exemption at 65 (tax/annual_pension65.h): of an income line
//          (profiles 1, 2) or of a cumulative line in the adjustment (20);
//   I1_12  (20) only with alimony recipients in the declaration; I1_22 a CPF of
//          that list; I1_36 the month 01..12 ("01" when empty or out of range,
//          with the message); TIPOCR "S" or "N"; I1_20 is never typed.
// After every write the income figures are recomputed (the open declaration's
// RecalcScope::kIncomeLine) and the screen told (IncomeEnv::changed). Keys of the lists: Alt U the
// monthly values of "Rendimentos", "Previdência" and "Imposto Fonte"; Alt +
// the form of the whole line (income_forms.h), refused without a payer name;
// Ctrl Enter sends the payer to the shared payers list (income_payers.h);
// Alt F1 opens that list, whose choice becomes a new line (on the CNPJ
// column: the banks); Alt B (profiles 1 and 2) the banks by the payer's name,
// or by the CNPJ on its column. Ins
// inserts an empty line before the current one, keeping its kind and holder.
#ifndef DODU_ENTRY_INCOME_PROFILES_H_
#define DODU_ENTRY_INCOME_PROFILES_H_

#include <array>
#include <functional>
#include <vector>

#include "core/decimal.h"
#include "core/variables.h"
#include "entry/income_monthly.h"
#include "entry/lookup_fields.h"
#include "entry/monthly_values.h"
#include "entry/profile.h"
#include "platform/status.h"

namespace dodu::entry {

inline constexpr int kIncomeProfile = 1;
inline constexpr int kDependantIncomeProfile = 2;
inline constexpr int kCumulativeProfile = 20;
// Profile 20's options.
inline constexpr int kTitularLines = 0;
inline constexpr int kDependantLines = 1;

// What the income profiles work with besides the entry context. One lives as
// long as the screens that use it; `vars` is set while a declaration is open.
struct IncomeEnv {
  core::Variables* vars = nullptr;      // the open declaration (NASCIMENTO, CODAT, DECFINAL ...)
  std::array<core::Decimal, 12> rates;  // TAB_DOLAR
  int base_year = 2019;
  // After a recomputation: the screen redraws its totals block.
  std::function<void()> changed;
  // The lists of the fields (the dependants' list of I1_8). Null: none opens.
  FieldLookups* lookups = nullptr;
  MonthlyWindowOptions window;  // the copy buffer of Alt U

  IncomeEnv();
  // Recomputes the income figures of the open declaration (the tax of the
  // cumulative lines written into the work copies, the lines of income, the
  // exempt and exclusive totals: RecalcScope::kIncomeLine; nothing outside a
  // declaration), then runs changed. The recomputation's error is shown in a
  // box.
  void Refresh(EntryContext& ec) const;
};

// The columns of profile 1, 2 or 20 (option as above); an exit declaration
// adds "Data Saida" to profiles 1 and 2. Code page 850.
std::vector<Column> IncomeColumns(int profile, int option, bool exit_declaration);
// MATINDI of profiles 1 and 2: "Coluna 01" .. "Coluna 30" under the columns
// of profile 1, "Coluna 00" under the dependant's CPF, "Coluna 31" under the
// exit date.
std::vector<std::string> IncomeFootings(int profile, bool exit_declaration);

// The monthly-values settings of the open declaration: its dollar rates and
// the last month of receipts of a final declaration.
IncomeMonthlySettings MonthlySettingsOf(const IncomeEnv& env);

// Registers profiles 1, 2 and 20; `env` must outlive the registry's use.
void RegisterIncomeProfiles(ProfileRegistry& registry, IncomeEnv& env);

// The serious-illness warnings of "Rendimentos" and "I11-Apos. Moléstia"
// (UTF-8).
std::vector<std::string> IllnessOnLineWarning();
std::vector<std::string> TaxableOnLineWarning();

}  // namespace dodu::entry

#endif  // DODU_ENTRY_INCOME_PROFILES_H_
