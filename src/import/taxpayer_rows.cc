#include "import/internal/taxpayer_rows.h"

#include <memory>

#include "import/carry_over.h"
#include "platform/paths.h"
#include "store/catalogue.h"
#include "store/record_values.h"
#include "store/table.h"

namespace dodu::import::internal {

Result<std::vector<Row>> CurrentRows(store::OpenerContext& ctx, int n, const std::string& cpf) {
  std::vector<Row> out;
  const std::string path = platform::JoinPath(
      ctx.data_folder, store::TableFileName(*store::FindTable(n), ctx.names()) + ".DBF");
  Result<std::string> resolved = platform::ResolveExisting(ctx.env, path);
  if (!resolved.ok()) return out;
  store::TableOptions options;
  options.read_only = true;
  DODU_ASSIGN_OR_RETURN(std::unique_ptr<store::Table> table,
                        store::Table::Open(ctx.env, *resolved, store::Sharing::kShared, options));
  for (uint32_t i = 1; i <= table->record_count(); ++i) {
    DODU_ASSIGN_OR_RETURN(store::Record r, table->Read(store::RecNo{i}));
    if (r.deleted() || store::TrimmedOr(r, "CPF") != cpf) continue;
    out.push_back(RowFromRecord(r));
  }
  return out;
}

}  // namespace dodu::import::internal
