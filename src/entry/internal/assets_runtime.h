// Shared by the assets profiles' files: the hooks they were registered with,
// the row chosen in the descriptions list, and the actions of their keys.
#ifndef DODU_ENTRY_INTERNAL_ASSETS_RUNTIME_H_
#define DODU_ENTRY_INTERNAL_ASSETS_RUNTIME_H_

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "entry/assets_profiles.h"
#include "entry/record_browser.h"

namespace dodu::entry {

struct AssetsRuntime {
  std::shared_ptr<AssetsHooks> hooks;
  const ProfileRegistry* registry = nullptr;
  // Ctrl Enter in profile 31: the description and code chosen.
  std::optional<std::pair<std::string, int>> chosen_description;

  AssetsDeclaration Declaration() const {
    return hooks && hooks->declaration ? hooks->declaration() : AssetsDeclaration{};
  }
  void TotalsChanged() const {
    if (hooks && hooks->totals_changed) hooks->totals_changed();
  }
};

// Whole number / trimmed text of a field, 0 / "" when absent.
int64_t AssetInt(const store::Record& r, std::string_view field);
std::string AssetText(const store::Record& r, std::string_view field);

// The people of the declaration (area 23): dependants (code below 98) and heirs (100).
struct PeopleRow {
  store::RecNo recno;
  std::string name, cpf, heir_cpf;
  int number = 0, code = 0;
};
Result<std::vector<PeopleRow>> ReadPeople(EntryContext& ec);

// Runs profile `number` nested inside the browser `outer`: the outer
// profile's number and Alt U are given back afterwards.
Result<screen::Key> RunNested(AssetsRuntime& rt, RecordBrowser& outer, int number, int option);

// The keys of the assets and debts lists (Ctrl Enter, Alt F5, Alt F6, Alt P,
// Alt Q, Alt U); `assets` tells which list.
KeyOutcome AssetsListKey(AssetsRuntime& rt, RecordBrowser& b, screen::Key key, bool assets);

// ANEXHER for the asset under the browser's cursor (estate declarations).
Status ANEXHER(AssetsRuntime& rt, RecordBrowser& b);

// Profiles 13, 21, 27 and 31.
void RegisterAssetsListProfiles(ProfileRegistry& registry, std::shared_ptr<AssetsRuntime> rt);

}  // namespace dodu::entry

#endif  // DODU_ENTRY_INTERNAL_ASSETS_RUNTIME_H_
