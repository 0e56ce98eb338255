// Profile 10: the cost rows of the capital gain being edited (work copy of
// table 08, area 28), the rows whose `BEM_NRO` is the gain's
// (`presets.asset_number`, which a new row takes). The option is the gain's
// `TIPO_BEM`: a property or a movable asset lists its purchase parcels (date
// and value typed, the reductions computed beside them); participations and
// currency list their movements (kind, date, quantity, value and lot typed,
// the running balance and average cost computed). The gain screen recomputes
// the computed columns after the editor; a row's computed columns show what
// the last pass left.
#ifndef DODU_ENTRY_GAIN_PROFILES_H_
#define DODU_ENTRY_GAIN_PROFILES_H_

#include "entry/profile.h"

namespace dodu::entry {

inline constexpr int kGainCostProfile = 10;

// The movement kind's check (`TIPO_OPER` 1 to 3): any other number shows the
// three lines that say what each means, for shares or (`currency`) for
// currency. Code page 850.
std::vector<std::string> MovementKindHelp(bool currency);

void RegisterGainProfiles(ProfileRegistry& registry);

}  // namespace dodu::entry

#endif  // DODU_ENTRY_GAIN_PROFILES_H_
