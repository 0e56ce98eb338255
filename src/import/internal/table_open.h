// How the import has a declaration table of the destination: in its own area,
// with its index keys, without the opener's box (a refusal is the caller's to
// tell); exclusively with the wait of a save.
#ifndef DODU_IMPORT_INTERNAL_TABLE_OPEN_H_
#define DODU_IMPORT_INTERNAL_TABLE_OPEN_H_

#include <optional>

#include "platform/status.h"
#include "store/dbf_record.h"
#include "store/opener_context.h"
#include "store/workarea.h"

namespace dodu::import::internal {

Status OpenQuiet(store::OpenerContext& ctx, store::WorkAreas& areas, int number, bool exclusive);
Status OpenExclusiveWaiting(store::OpenerContext& ctx, store::WorkAreas& areas, int number);
Status OpenSharedWaiting(store::OpenerContext& ctx, store::WorkAreas& areas, int number);

// A record of a one-record-per-taxpayer table written whole: over record `at`
// (which the caller has locked and keeps locked) or appended, waiting as
// ADD_REC waits, its lock let go.
Status WriteWholeRecord(store::OpenerContext& ctx, store::WorkArea& area,
                        std::optional<store::RecNo> at, const store::Record& record);

}  // namespace dodu::import::internal

#endif  // DODU_IMPORT_INTERNAL_TABLE_OPEN_H_
