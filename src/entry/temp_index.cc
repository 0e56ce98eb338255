/*
 * Builds a key-ordered CDX file over a table in this terminal's work folder, attaches it so the
 * table keeps it current, and hands out the record order it holds. Destruction detaches it and
 * deletes the file. The object holds references to the table and the Env, so it must not outlive
 * either.
 */
#include "entry/temp_index.h"

#include "platform/paths.h"

namespace dodu::entry {

std::string TempIndex::PathFor(const store::OpenerContext& ctx, const std::string& name) {
  // The terminal string goes between the name and the extension: name "TMPIND" and terminal "03"
  // give "TMPIND03.CDX" inside ctx.work_folder.
  return platform::JoinPath(ctx.work_folder, name + ctx.terminal + ".CDX");
}

Result<std::unique_ptr<TempIndex>> TempIndex::Build(const store::OpenerContext& ctx,
                                                    store::Table& table,
                                                    const std::string& expression,
                                                    const std::string& name) {
  const std::string path = PathFor(ctx, name);
  // A failed removal ends the build with that error, so no index is ever built over a leftover
  // file of the same name.
  if (ctx.env.Exists(path)) DODU_RETURN_IF_ERROR(ctx.env.Remove(path));
  DODU_ASSIGN_OR_RETURN(store::TableStamp stamp, table.Stamp());
  DODU_ASSIGN_OR_RETURN(store::CdxIndex index,
                        store::BuildIndexFile(ctx.env, table.file(), path, expression, stamp));
  auto order = std::make_unique<store::OrderIndex>(ctx.env, path, std::move(index));
  // It is attached before being handed out, so the table updates it like its own orders while the
  // profile runs.
  table.AttachIndex(*order);
  return std::unique_ptr<TempIndex>(
      new TempIndex(ctx.env, table, path, expression, std::move(order)));
}

TempIndex::~TempIndex() {
  // Detach runs before the reset, so the table lets go of the order while the order still exists.
  // The file is removed last, after its order is freed, and a failed removal is ignored.
  table_.DetachIndex(*order_);
  order_.reset();
  (void)env_.Remove(path_);
}

Result<std::vector<store::RecNo>> TempIndex::Order() {
  DODU_ASSIGN_OR_RETURN(std::vector<store::CdxEntry> entries, order_->index().ReadAll());
  std::vector<store::RecNo> out;
  out.reserve(entries.size());
  for (const store::CdxEntry& e : entries) out.push_back(store::RecNo{e.recno});
  return out;
}

}  // namespace dodu::entry
