/*
 * Collects the folder list's DIRETOR texts, opening area 50 only when it is closed and leaving the
 * areas as it found them.
 */
#include "services/internal/listed_folders.h"

#include "services/internal/texts.h"
#include "store/opener.h"
#include "store/work_areas.h"

namespace dodu::services::internal {

std::optional<std::vector<std::string>> ListedFolders(store::OpenerContext& ctx,
                                                      store::WorkAreas& areas) {
  bool opened = false;
  if (areas.Get(store::kFolderListArea) == nullptr) {
    if (!store::ABERTURA(ctx, areas, store::kFolderListArea.number()).ok()) return std::nullopt;
    opened = true;
  }
  store::WorkArea* list = areas.Get(store::kFolderListArea);
  if (list == nullptr) return std::nullopt;
  const store::RecNo was = list->recno();
  std::vector<std::string> folders;
  // The walk ends at a failed move, at end of file or at a failed read, keeping what was read; a
  // missing DIRETOR is kept as an empty text.
  for (Status s = list->Top(); s.ok() && !list->eof(); s = list->Skip()) {
    Result<store::Record> r = list->Current();
    if (!r.ok()) break;
    folders.push_back(Trimmed(r->GetText("DIRETOR").value_or("")));
  }
  if (opened) {
    areas.Close(store::kFolderListArea);
  } else if (was.value != 0) {
    (void)list->GoTo(was);
  }
  return folders;
}

}  // namespace dodu::services::internal
