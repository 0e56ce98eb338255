// The named work areas: no two parts of the program claim one area (a
// declaration loaded for printing and a spouse's register were once both
// opened in area 98, and a recovery's table 01 in the area of table 11).
#include "store/work_areas.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace dodu::store {
namespace {

TEST(WorkAreasTest, EveryNamedAreaIsClaimedOnce) {
  const std::map<std::string, int> named = {
      {"register", kRegisterArea},
      {"warnings", kWarningsArea},
      {"folder list", kFolderListArea},
      {"SELIC", kSelicArea},
      {"status", kStatusArea},
      {"selection list", kSelectionListArea},
      {"income copy", kIncomeArea},
      {"people copy", kPeopleArea},
      {"assets copy", kAssetsArea},
      {"debts copy", kDebtsArea},
      {"payments copy", kPaymentsArea},
      {"gains copy", kGainsArea},
      {"cost items copy", kCostItemsArea},
      {"register copy", kRegisterCopyArea},
      {"upkeep copy", kUpkeepArea},
      {"warnings copy", kWarningsCopyArea},
      {"carne copy", kCarneArea},
      {"losses copy", kLossesArea},
      {"rural copy", kRuralArea},
      {"rural properties copy", kRuralPropertiesArea},
      {"rural assets copy", kRuralAssetsArea},
      {"rural debts copy", kRuralDebtsArea},
      {"rural ledger copy", kRuralLedgerArea},
      {"rural banks copy", kRuralBanksArea},
      {"heir shares copy", kHeirSharesArea},
      {"recovery", kRecoveryDeclarationArea},
      {"print load", kPrintLoadArea},
      {"spouse register", kSpouseRegisterArea},
      {"save scratch", kSaveScratchArea},
  };
  std::map<int, std::string> owner;
  for (const auto& [name, area] : named) {
    auto [it, fresh] = owner.emplace(area, name);
    EXPECT_TRUE(fresh) << "area " << area << " claimed by " << it->second << " and " << name;
  }
  // The areas opened beside an open declaration are none of its work copies
  // (21..41) nor of the shared declaration tables (1..21).
  for (int area : {kRecoveryDeclarationArea, kPrintLoadArea, kSpouseRegisterArea,
                   kSaveScratchArea}) {
    EXPECT_GT(area, WorkCopyArea(21)) << area;
  }
  // The tables a deletion holds alone claim none of the named areas.
  for (int n = 1; n <= 21; ++n) {
    EXPECT_EQ(owner.count(kRemovalFirstArea + n), 0u) << "table " << n;
  }
}

}  // namespace
}  // namespace dodu::store
