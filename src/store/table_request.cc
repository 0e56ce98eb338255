/*
 * Builds the open request of a catalogue table: its .DBF in the folder, plus one index entry per
 * key in catalogue order.
 */
#include "store/table_request.h"

#include "platform/paths.h"

namespace dodu::store {

OpenRequest TableRequest(const OpenerContext& ctx, const TableDef& def, const std::string& folder,
                         WorkAreaId area, bool exclusive) {
  const std::string base = TableFileName(def, ctx.names());
  OpenRequest req;
  req.area = area;
  req.number = def.number;
  req.table = &def;
  req.file = platform::JoinPath(folder, base + ".DBF");
  req.exclusive = exclusive;
  // Each index file name is derived from the table's base name.
  for (const IndexDef& k : def.keys) {
    req.keys.push_back({platform::JoinPath(folder, IndexFileName(k, base)), k.expression});
  }
  return req;
}

}  // namespace dodu::store
