/*
 * Collects, as import rows, the records of table n that hold the CPF given. If the table's area is
 * closed, the table is opened from the data folder. A table without a file gives no rows, and the
 * table is not created.
 */
#include "declaration/internal/taxpayer_rows.h"

#include "import/carry_over.h"
#include "platform/paths.h"
#include "store/catalogue.h"
#include "store/opener.h"
#include "store/record_values.h"

namespace dodu::declaration::internal {

Result<std::vector<import::Row>> TaxpayerRows(store::OpenerContext& ctx, store::WorkAreas& areas,
                                              int n, const std::string& cpf) {
  std::vector<import::Row> out;
  store::WorkArea* area = areas.Get(store::WorkAreaId::OfTable(n));
  if (area == nullptr) {
    const std::string file = platform::JoinPath(
        ctx.data_folder, store::TableFileName(*store::FindTable(n), ctx.names()) + ".DBF");
    if (!platform::ResolveExisting(ctx.env, file).ok()) return out;
    DODU_RETURN_IF_ERROR(store::ABERTURA(ctx, areas, n));
    area = areas.Get(store::WorkAreaId::OfTable(n));
    if (area == nullptr) return Status::NotFound(file);
  }
  area->hide_deleted = true;
  // Order 1 is always set, replacing any order the area had, so the seek is made by CPF.
  DODU_RETURN_IF_ERROR(area->SetOrder(1));
  DODU_ASSIGN_OR_RETURN(bool hit, area->Seek(cpf));
  while (hit && !area->eof()) {
    DODU_ASSIGN_OR_RETURN(store::Record r, area->Current());
    // The walk stops at the first record whose trimmed CPF differs, so cpf must be passed already
    // trimmed to match anything.
    if (store::TrimmedOr(r, "CPF") != cpf) break;
    out.push_back(import::RowFromRecord(r));
    DODU_RETURN_IF_ERROR(area->Skip(1));
  }
  return out;
}

}  // namespace dodu::declaration::internal
