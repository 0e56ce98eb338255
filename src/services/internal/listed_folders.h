// The folders of the terminal's folder list, read for the runs over every
// listed folder (the plain copy and the compressed backup and restore).
#ifndef DODU_SERVICES_INTERNAL_LISTED_FOLDERS_H_
#define DODU_SERVICES_INTERNAL_LISTED_FOLDERS_H_

#include <optional>
#include <string>
#include <vector>

#include "store/opener_context.h"
#include "store/workarea.h"

namespace dodu::services::internal {

// The DIRETOR text of every record of the folder list (area 50), without its
// blanks (an empty one included), in the list's order; a read that fails ends
// the list there. The area is opened when it is not and then closed again;
// when it was open its record is sought back. nullopt when the list cannot be
// opened.
std::optional<std::vector<std::string>> ListedFolders(store::OpenerContext& ctx,
                                                      store::WorkAreas& areas);

}  // namespace dodu::services::internal

#endif  // DODU_SERVICES_INTERNAL_LISTED_FOLDERS_H_
