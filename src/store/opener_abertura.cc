// ABERTURA: catalogue number -> file, folder, mode and keys, and the start-up set.
#include <optional>
#include <string>

#include "core/codepage.h"
#include "platform/paths.h"
#include "store/folder_list.h"
#include "store/key_expr.h"
#include "store/opener.h"
#include "store/rec_lock.h"
#include "store/table_request.h"

namespace dodu::store {
namespace {

// A kExclusive catalogue mode always asks for an exclusive open, and kCaller follows the caller's
// `exclusive` flag. The flag is false for any other mode. The folder comes from the entry's
// catalogue folder and the area from its number.
OpenRequest CatalogueRequest(OpenerContext& ctx, const TableDef& def, bool exclusive) {
  return TableRequest(
      ctx, def, FolderPath(ctx, def.folder), WorkAreaId::OfTable(def.number),
      def.mode == ShareMode::kExclusive || (def.mode == ShareMode::kCaller && exclusive));
}

bool InstallationFileExists(OpenerContext& ctx, const std::string& name) {
  return platform::ResolveExisting(ctx.env, platform::JoinPath(ctx.installation_folder, name)).ok();
}

// A new folder list starts with the installation folder, selected.
Status SeedFolderList(OpenerContext& ctx, WorkArea& list) {
  DODU_ASSIGN_OR_RETURN(uint32_t count, list.table().RefreshCount());
  if (count > 0) return Status::Ok();
  // Seeding happens only when the list has no records; a list with any record count above zero is
  // left alone.
  DODU_RETURN_IF_ERROR(ADD_REC(ctx, list, 5));
  DODU_ASSIGN_OR_RETURN(Record r, list.Current());
  DODU_RETURN_IF_ERROR(r.PutText("SELEC", "S"));
  DODU_RETURN_IF_ERROR(r.PutText("DIRETOR", FolderListName(ctx, ctx.installation_folder)));
  Status st = list.WriteCurrent(r);
  // The record lock left on the appended record is released whether or not the write succeeded,
  // and the write's status is what comes back.
  list.table().UnlockRecord(list.recno());
  return st;
}

// These numbers finish through SAI_ABRE, which also turns on the hiding of deleted records. All
// others finish through RET_FECHAJAN, so 60 takes the first path and 58 the second.
bool EndsWithSaiAbre(int n) {
  return n == 42 || n == 43 || (n >= 55 && n <= 57) || (n >= 59 && n <= 67) || n == 94;
}

Status StartUpSet(OpenerContext& ctx, WorkAreas& areas) {
  areas.CloseAll();
  // The folder list must open first: its failure ends the start-up set before anything else is
  // opened or cleaned.
  DODU_RETURN_IF_ERROR(ABERTURA(ctx, areas, 50));
  if (WorkArea* list = areas.Get(kFolderListArea))
    DODU_RETURN_IF_ERROR(CleanFolderList(ctx, *list));
  (void)ABERTURA(ctx, areas, 45);  // help texts are optional
  // The first failure stops the loop, so the tables after it stay unopened.
  for (int n : {46, 47, 48, 49, 51, 52, 53, 54, 58}) {
    DODU_RETURN_IF_ERROR(ABERTURA(ctx, areas, n));
  }
  (void)ABERTURA(ctx, areas, 66);
  return Status::Ok();
}

}  // namespace

Status ABERTURA(OpenerContext& ctx, WorkAreas& areas, int number, bool exclusive,
                const std::string& file) {
  if (number == 0) return StartUpSet(ctx, areas);
  // Number 41 reuses table 21's catalogue entry. Explicit keys are set only when a file is named;
  // otherwise the request keeps what TableRequest built.
  if (number == 41) {
    const TableDef* t21 = FindTable(21);
    OpenRequest req = CatalogueRequest(ctx, *t21, exclusive);
    req.area = DeclarationTableArea(21);
    if (!file.empty()) {
      req.file = file;
      req.keys = {{"", "CPF"}, {"", "COD_CONTA"}};
    }
    return RET_FECHAJAN(ctx, ABREARQ(ctx, areas, req));
  }
  const TableDef* def = FindTable(number);
  if (def == nullptr) return Status::NotFound("no table " + std::to_string(number));
  // Both help files must exist in the installation folder. Otherwise nothing is opened and the
  // answer is OK.
  if (number == 45 && !(InstallationFileExists(ctx, "HELPTXT.DBF") &&
                        InstallationFileExists(ctx, "HELPTXT.DBT"))) {
    return Status::Ok();
  }
  Status st = ABREARQ(ctx, areas, CatalogueRequest(ctx, *def, exclusive));
  // Seeding runs only after a successful open, and its status replaces the open's.
  if (st.ok() && number == 50) {
    if (WorkArea* list = areas.Get(kFolderListArea)) st = SeedFolderList(ctx, *list);
  }
  // This path returns without RET_FECHAJAN, since SAI_ABRE already closes the message window.
  if (EndsWithSaiAbre(number)) {
    SAI_ABRE(ctx, areas, number);
    return st;
  }
  return RET_FECHAJAN(ctx, st);
}

Status OpenWorkCopy(OpenerContext& ctx, WorkAreas& areas, int table_number, bool exclusive) {
  const TableDef* w = FindWorkCopy(table_number);
  if (w == nullptr) return Status::NotFound("no work copy of table " + std::to_string(table_number));
  return RET_FECHAJAN(ctx, ABREARQ(ctx, areas, CatalogueRequest(ctx, *w, exclusive)));
}

}  // namespace dodu::store
