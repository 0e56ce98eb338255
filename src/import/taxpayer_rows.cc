/*
 * Reads one taxpayer's current rows from a table of the destination, either through an open work
 * area or from the table file opened read-only. Slots seeks the CPF in the area's first order and
 * collects consecutive matching records with their record numbers. TaxpayerRecords keeps them in
 * index order, while CurrentRows sorts them by record number. When no run holds the table,
 * CurrentRows scans the file in record order instead.
 */
#include "import/internal/taxpayer_rows.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "import/carry_over.h"
#include "import/held_tables.h"
#include "platform/paths.h"
#include "store/catalogue.h"
#include "store/record_values.h"
#include "store/table.h"

namespace dodu::import::internal {
namespace {

// The taxpayer's live records in `area` by its first order, each with its
// record number.
Result<std::vector<std::pair<store::RecNo, store::Record>>> Slots(store::WorkArea& area,
                                                                  const std::string& cpf) {
  std::vector<std::pair<store::RecNo, store::Record>> out;
  // This leaves the area on its first order with deleted records hidden, which later users of the
  // area will see.
  area.hide_deleted = true;
  DODU_RETURN_IF_ERROR(area.SetOrder(1));
  DODU_ASSIGN_OR_RETURN(bool hit, area.Seek(cpf));
  if (!hit) return out;
  while (!area.eof()) {
    DODU_ASSIGN_OR_RETURN(store::Record r, area.Current());
    DODU_ASSIGN_OR_RETURN(std::string c, r.GetTrimmed("CPF"));
    // The walk stops at the first record of another CPF; a failed seek returns no rows.
    if (c != cpf) break;
    out.emplace_back(area.recno(), std::move(r));
    DODU_RETURN_IF_ERROR(area.Skip(1));
  }
  return out;
}

}  // namespace

Result<std::vector<store::Record>> TaxpayerRecords(store::WorkArea& area, const std::string& cpf) {
  DODU_ASSIGN_OR_RETURN(auto slots, Slots(area, cpf));
  std::vector<store::Record> out;
  out.reserve(slots.size());
  for (auto& [recno, r] : slots) out.push_back(std::move(r));
  return out;
}

Result<std::vector<Row>> CurrentRows(store::OpenerContext& ctx, store::WorkAreas& areas,
                                     const HeldTables* run, int n, const std::string& cpf) {
  store::WorkArea* area = areas.Get(store::WorkAreaId::OfTable(n));
  // The file is read directly when there is no run, when the run does not hold table `n`, or when
  // no area is open for it.
  if (run == nullptr || !run->holds(n) || area == nullptr) return CurrentRows(ctx, n, cpf);
  DODU_ASSIGN_OR_RETURN(auto slots, Slots(*area, cpf));
  // Sorting by record number makes this path give the same order as the file scan below.
  std::sort(slots.begin(), slots.end(),
            [](const auto& a, const auto& b) { return a.first.value < b.first.value; });
  std::vector<Row> out;
  out.reserve(slots.size());
  for (const auto& [recno, r] : slots) out.push_back(RowFromRecord(r));
  return out;
}

Result<std::vector<Row>> CurrentRows(store::OpenerContext& ctx, int n, const std::string& cpf) {
  std::vector<Row> out;
  const std::string path = platform::JoinPath(
      ctx.data_folder, store::TableFileName(*store::FindTable(n), ctx.names()) + ".DBF");
  Result<std::string> resolved = platform::ResolveExisting(ctx.env, path);
  // A table file that does not exist gives no rows rather than an error.
  if (!resolved.ok()) return out;
  store::TableOptions options;
  options.read_only = true;
  DODU_ASSIGN_OR_RETURN(std::unique_ptr<store::Table> table,
                        store::Table::Open(ctx.env, *resolved, store::Sharing::kShared, options));
  for (uint32_t i = 1; i <= table->record_count(); ++i) {
    DODU_ASSIGN_OR_RETURN(store::Record r, table->Read(store::RecNo{i}));
    // Deleted records and records of other CPFs are passed over, so every record is read once.
    if (r.deleted() || store::TrimmedOr(r, "CPF") != cpf) continue;
    out.push_back(RowFromRecord(r));
  }
  return out;
}

}  // namespace dodu::import::internal
