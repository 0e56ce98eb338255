// The loop over the marked entries of the selection list that the conversions
// share, whatever kind of file each entry names.
#ifndef DODU_IMPORT_INTERNAL_MARKED_RUN_H_
#define DODU_IMPORT_INTERNAL_MARKED_RUN_H_

#include <functional>
#include <string>
#include <vector>

#include "import/conversion_run.h"
#include "import/listing.h"

namespace dodu::import {
class HeldTables;
class DurableOutcomes;
}  // namespace dodu::import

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

// The end of a run over the marked entries whose writes are decided in groups
// (held_tables.h): `run` committed, which makes its last group durable (the
// caller's `outcomes` count those entries into `counters`); each entry written
// whose group never became durable counted by `lost` and refused (its entry
// from `entry_of`); a failed commit told; the counters shown again when they
// changed.
void EndGroupedRun(HeldTables& run, DurableOutcomes& outcomes, RunObserver& observer,
                   Counters& counters, int Counters::*lost,
                   const std::function<ListingEntry(const std::string& cpf)>& entry_of);

}  // namespace dodu::import::internal

#endif  // DODU_IMPORT_INTERNAL_MARKED_RUN_H_
