// The named work areas: no two parts of the program claim one area (a
// declaration loaded for printing and a spouse's register were once both
// opened in area 98, and a recovery's table 01 in the area of table 11).
#include "store/work_areas.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <type_traits>

#include "store/workarea.h"

namespace dodu::store {
namespace {

// An area is never a bare number: WorkAreas takes no int, and no int turns
// into an area by itself.
static_assert(!std::is_convertible_v<int, WorkAreaId>);
static_assert(!std::is_constructible_v<WorkAreaId, int>);
static_assert(!std::is_invocable_v<decltype(&WorkAreas::Get), WorkAreas&, int>);
static_assert(!std::is_invocable_v<decltype(&WorkAreas::Select), WorkAreas&, int>);
static_assert(!std::is_invocable_v<decltype(&WorkAreas::Close), WorkAreas&, int>);

TEST(WorkAreasTest, EveryNamedAreaIsClaimedOnce) {
  const std::map<std::string, WorkAreaId> named = {
      {"declaration", kDeclarationArea},
      {"register", kRegisterArea},
      {"warnings", kWarningsArea},
      {"settings", kSettingsArea},
      {"defaults", kDefaultsArea},
      {"asset codes", kAssetCodesArea},
      {"folder list", kFolderListArea},
      {"SELIC", kSelicArea},
      {"asset texts", kAssetTextsArea},
      {"payees", kPayeesArea},
      {"error list", kErrorListArea},
      {"colours", kColoursArea},
      {"printers", kPrintersArea},
      {"municipalities", kMunicipalitiesArea},
      {"status", kStatusArea},
      {"upkeep detail", kUpkeepDetailArea},
      {"selection list", kSelectionListArea},
      {"agenda", kAgendaArea},
      {"usage log", kUsageLogArea},
      {"payers", kPayersArea},
      {"funds", kFundsArea},
      {"banks", kBanksArea},
      {"other municipalities", kOtherMunicipalitiesArea},
      {"declaration copy", kDeclarationCopyArea},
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
  std::map<WorkAreaId, std::string> owner;
  for (const auto& [name, area] : named) {
    EXPECT_TRUE(area.named()) << name;
    auto [it, fresh] = owner.emplace(area, name);
    EXPECT_TRUE(fresh) << "area " << area.number() << " claimed by " << it->second << " and "
                       << name;
  }
  // The areas opened beside an open declaration are none of its work copies
  // (21..41) nor of the shared declaration tables (1..21).
  for (WorkAreaId area :
       {kRecoveryDeclarationArea, kPrintLoadArea, kSpouseRegisterArea, kSaveScratchArea}) {
    EXPECT_GT(area, WorkCopyArea(21)) << area.number();
  }
  // The tables a deletion holds alone claim none of the named areas.
  for (int n = 1; n <= 21; ++n) {
    EXPECT_EQ(owner.count(WorkAreaId::HeldAlone(n)), 0u) << "table " << n;
  }
}

}  // namespace
}  // namespace dodu::store
