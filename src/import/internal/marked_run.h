// The loop over the marked entries of the selection list that the conversions
// share, whatever kind of file each entry names.
#ifndef DODU_IMPORT_INTERNAL_MARKED_RUN_H_
#define DODU_IMPORT_INTERNAL_MARKED_RUN_H_

#include <functional>
#include <string>
#include <vector>

#include "import/conversion_run.h"
#include "import/listing.h"

namespace dodu::import::internal {

// Counts the marked entries and shows the counters; then, in order, an entry
// not marked counts as not converted and a marked one goes to `one`, which
// counts its own outcome (converted, existing or not converted) and tells the
// observer; the counters are shown after each. Between two marked entries a
// pending Esc asks `abandon` (cp850 line): yes ends the loop. The answer is
// the final counters.
Counters RunMarked(const std::vector<ListingEntry>& entries, RunObserver& observer,
                   const std::string& abandon,
                   const std::function<void(const ListingEntry&, Counters&)>& one);

}  // namespace dodu::import::internal

#endif  // DODU_IMPORT_INTERNAL_MARKED_RUN_H_
