// The cash-balance screen (screen 10 of a declaration, option 72): the year's
// receipts against its expenses in two columns, the result line with the
// spending index, the fee the office computes, and the few values the
// operator types there (other receipts, taxes of earlier years, the yearly
// cost of keeping the assets, losses, personal spending, the alert
// percentage, the fee to charge, the conference flag). Alt F1 .. Alt F9 open
// the detail window of a line (the rows of the detail table 68, browse
// profile 32); Ctrl Enter on the cost of keeping the assets opens the
// wealth-sign expenses (table 10, browse profile 15), which Alt B rebuilds
// from the assets.
//
// The figures are declaration::ApplyCashBalance (tax::VeSaldo) and the detail
// rows tax/balance_detail.h; the screen only gathers their inputs, shows them
// and asks. Texts on the screen
// and in message boxes are code page 850.
#ifndef DODU_SHELL_INTERNAL_BALANCE_SCREEN_H_
#define DODU_SHELL_INTERNAL_BALANCE_SCREEN_H_

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "core/decimal.h"
#include "core/variables.h"
#include "declaration/cash_balance.h"
#include "entry/entry_context.h"
#include "entry/profile.h"
#include "platform/status.h"
#include "screen/keys.h"
#include "screen/toolkit.h"
#include "shell/internal/calculation_screen.h"
#include "shell/internal/declaration_screen.h"
#include "store/work_areas.h"
#include "tax/annual_rows.h"
#include "tax/balance.h"
#include "tax/balance_detail.h"

namespace dodu::shell {

inline constexpr int kUpkeepProfile = 15;  // wealth-sign expenses, table 10 (area 30)
inline constexpr int kDetailProfile = 32;  // detail rows, table 68
inline constexpr int kDetailTable = 68;

// The conference flag of screen 10: it belongs to the program run and starts
// as "A" (the declaration check runs on every entry into the screen).
struct BalanceRunState {
  char conference = 'A';
};

// The fee rates of the installation (VAL_BYTE, VAL_SEG, VAL_MIN).
struct FeeRates {
  core::Decimal per_kilobyte, per_minute, minimum;
};

struct BalanceScreenPorts {
  // The work-copy rows, their write-back and the hooks of the whole
  // calculation run on entry (the carnê-leão figures and the payment totals
  // fresh, line 08 current).
  CalculationScreenPorts calc;
  // The monthly amounts `REC_MES01` .. `REC_MES12` of the variable-income rows
  // of line 14 (Alt F4). Null: none.
  std::function<Result<std::vector<std::array<core::Decimal, 12>>>()> variable_income;
  // Ctrl Enter on the cost of keeping the assets: runs the wealth-sign list and
  // answers the new yearly cost (nullopt leaves it as it is). Null: the key
  // does nothing.
  std::function<Result<std::optional<core::Decimal>>()> upkeep;
  // Shows the rows of a detail window read-only (table 68, profile 32).
  std::function<Status(const tax::DetailWindow&)> show_detail;
  // The declaration check of the housekeeping (flag "S", or "A" on entry).
  std::function<void()> check_declaration;
  // The working seconds so far (the data size is `TAM_USO`).
  std::function<int64_t()> working_seconds;
  FeeRates fees;
};

enum class BalanceScreenEnd {
  kExitKey,  // Tab, Shift Tab or a screen-change key: `key` says which
  kEscaped,  // Esc (the typed values put back)
  kSaved,    // past the last field, PgDn
  kMenu,     // a menu choice is pending
};

struct BalanceScreenResult {
  BalanceScreenEnd end = BalanceScreenEnd::kEscaped;
  screen::Key key;
};

// Runs the screen until Esc, an exit key or past its last field. `hot_keys`
// are added to every field (the declaration's own, Alt F1 .. Alt F9 and Ctrl
// Enter excepted: they are the screen's). Errors: a failed row read or write,
// ScriptExhausted on the virtual terminal.
Result<BalanceScreenResult> RunBalanceScreen(screen::Toolkit& tk, core::Variables& vars,
                                             BalanceScreenPorts& ports, BalanceRunState& state,
                                             std::vector<screen::HotKey> hot_keys = {});

// Draws the screen from the figures (no fields).
void DrawBalanceScreen(screen::Toolkit& tk, const core::Variables& vars,
                       const declaration::BalanceFigures& f, const std::string& elapsed,
                       const core::Decimal& fee);

// Profiles 15 (the wealth-sign expenses of work area 30, Alt B rebuilding them
// from the assets) and 32 (the detail rows of table 68; option 1 without the
// "% DESP" column).
void RegisterBalanceProfiles(entry::ProfileRegistry& profiles);

// BUSCA_DESP over the work copies: the rows of work area 30 deleted and
// rebuilt from the asset rows of work area 24 and the expense descriptions of
// the asset-code table 46. Errors of the store.
Status RebuildUpkeep(entry::EntryContext& ec);

// TOTALDESP over work area 30: the sum of `VALODESP` x 12.
Result<core::Decimal> UpkeepTotal(store::WorkArea& area);

// Table 68 emptied and filled with the rows of `window` (opened exclusively in
// its area when it is not open); the UTF-8 descriptions are stored in code
// page 850.
Status FillDetailTable(entry::EntryContext& ec, const tax::DetailWindow& window);

// Screen 10 on the open declaration: the ports over its work copies and the
// station's settings, the run's conference flag, profiles 15 and 32.
// `check_declaration` is the declaration check (empty until the housekeeping
// gives one). `profiles` and `entry` must outlive the registry.
void RegisterBalanceScreen(ScreenRegistry& screens, entry::ProfileRegistry& profiles,
                           entry::EntryContext& entry,
                           std::function<void()> check_declaration = nullptr);

}  // namespace dodu::shell

#endif  // DODU_SHELL_INTERNAL_BALANCE_SCREEN_H_
