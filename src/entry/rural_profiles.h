// Profiles 34, 35, 36, 38 and 39: the lists of the rural activity, each over
// the rows of the current activity (`presets.rural_activity`, "S" Brazil or
// "N" abroad) of its work copy:
//
//   34  the properties (table 16): activity code 10 .. 17 or 99, participation
//       at most 100 %, exploration condition 1 .. 6, the NIRF (Brazil) or the
//       country and the results of a property abroad (CALUCRO), which are
//       computed and never typed;
//   35  the rural assets (table 17): asset code, situation 0 .. 4 (Brazil) or
//       country (abroad); an acquisition or sale is offered to the cash book;
//   36  the rural debts (table 18);
//   38  the cash book (table 19), the receipts or the expenses
//       (`presets.credit_debit` "C" / "D"): date (a year 1900 is the base
//       year), description, value, property number, and in the digital cash
//       book the other party's CPF/CNPJ, document kind 1 .. 6, document and
//       bank account;
//   39  the bank accounts of the digital cash book (table 21), starting with
//       the "Dinheiro" row.
//
// The screen that runs them hands its state over in RuralListRules.
#ifndef DODU_ENTRY_RURAL_PROFILES_H_
#define DODU_ENTRY_RURAL_PROFILES_H_

#include <functional>
#include <memory>
#include <string>

#include "core/decimal.h"
#include "entry/profile.h"
#include "screen/keys.h"

namespace dodu::entry {

inline constexpr int kRuralPropertiesProfile = 34;
inline constexpr int kRuralAssetsProfile = 35;
inline constexpr int kRuralDebtsProfile = 36;
inline constexpr int kRuralLedgerProfile = 38;
inline constexpr int kRuralBanksProfile = 39;

// What the lists read from the open declaration while they run.
struct RuralListRules {
  int ledger_mode = 0;        // TIPO_LANCA
  int base_year = 2019;       // a date typed with the year 1900 goes here
  core::Decimal dollar_rate;  // NVALDOLAR, for the 20 % of a property abroad in reais
  std::string debt_previous_heading = "Em 31/12/2018";
  std::string debt_current_heading = "Em 31/12/2019";
  // After a value of a list changed (the totals under the debts, the
  // properties abroad).
  std::function<void()> totals_changed;
  // A rural asset acquired or sold was put into the cash book (its record
  // number): the screen opens the cash book on it.
  std::function<void(store::RecNo entry, bool receipt)> ledger_entry_added;
  // A key of the properties list the screen acts on (Alt A and a click on the
  // ledger mode): true when it was the screen's.
  std::function<bool(screen::Key)> screen_key;
  // Asks a date ("Informe a data: "); nullopt when given up.
  std::function<std::optional<core::Date>(const std::string& prompt)> ask_date;
};

// The meaning of an activity code ("10 = Agricultura - Cultivo do solo"),
// of a condition 1 .. 6, of an asset situation 0 .. 4 and of a document kind
// 1 .. 6 (UTF-8); "" for another value.
std::string RuralActivityText(int code);
std::string RuralConditionText(int condition);
std::string RuralSituationText(int situation);
std::string RuralDocumentText(int kind);

// Registers the five profiles; `rules` is read each time a list runs.
void RegisterRuralProfiles(ProfileRegistry& registry, std::shared_ptr<RuralListRules> rules);

// The first row of the bank accounts when the activity has none: code 0, bank
// "000", "Dinheiro", branch 0, account 0, country "BR". Answers whether it was
// appended.
Result<bool> EnsureCashAccount(EntryContext& ec);

}  // namespace dodu::entry

#endif  // DODU_ENTRY_RURAL_PROFILES_H_
