// How the import has a declaration table of the destination: in its own area,
// with its index keys, without the opener's box (a refusal is the caller's to
// tell); exclusively with the wait of a save.
#ifndef DODU_IMPORT_INTERNAL_TABLE_OPEN_H_
#define DODU_IMPORT_INTERNAL_TABLE_OPEN_H_

#include <cstdint>
#include <string>

#include "platform/status.h"
#include "store/opener_context.h"
#include "store/workarea.h"

namespace dodu::import::internal {

Status OpenQuiet(store::OpenerContext& ctx, store::WorkAreas& areas, int number, bool exclusive);
Status OpenExclusiveWaiting(store::OpenerContext& ctx, store::WorkAreas& areas, int number);
Status OpenSharedWaiting(store::OpenerContext& ctx, store::WorkAreas& areas, int number);

// A held run's register or declaration record of taxpayer `cpf`, written once
// its group is durable (held_tables.h): over record `at` as the import found
// it, or appended whole when `at` is 0; found again by the CPF order when
// record `at` no longer carries the taxpayer. Locks what it writes (5 seconds)
// and lets it go. Not synced.
struct HeldRecord {
  int number = 0;
  std::string bytes;
  uint32_t at = 0;
};
Status WriteHeldRecord(store::OpenerContext& ctx, store::WorkArea& area, const std::string& cpf,
                       const HeldRecord& record);

}  // namespace dodu::import::internal

#endif  // DODU_IMPORT_INTERNAL_TABLE_OPEN_H_
