/*
 * Helpers for writing records from the entry screens. ChangeRecord and WriteField apply a change
 * to one record under the browser's lock timeout. IsOwnWorkCopy tells whether a table is one of
 * the work copies in this context's work folder.
 */
#include "entry/record_write.h"

#include "entry/profile_column.h"
#include "platform/paths.h"
#include "store/catalogue.h"
#include "store/rec_lock.h"
#include "store/record_values.h"

namespace dodu::entry {

Status ChangeRecord(EntryContext& ec, store::WorkArea& area, store::RecNo n,
                    const std::function<Status(store::Record&)>& change) {
  // The change function gets the record and returns a Status, so it can report failure.
  return store::ChangeRecord(ec.store, area, n, change, kBrowserLockSeconds);
}

Status WriteField(EntryContext& ec, store::WorkArea& area, store::RecNo n, std::string_view field,
                  const screen::EditValue& value) {
  // Puts a single field value, whatever its kind, by way of store::PutValue.
  return ChangeRecord(ec, area, n,
                      [&](store::Record& rec) { return store::PutValue(rec, field, value); });
}

bool IsOwnWorkCopy(const store::OpenerContext& ctx, const store::Table& table) {
  const std::string& path = table.path();
  // A table outside the work folder is never a work copy, whatever its name.
  if (!platform::SameFolder(platform::ParentPath(path), ctx.work_folder)) return false;
  std::string base = platform::BaseName(path);
  // The extension is cut before comparing, so "c:/work/abc.dbf" is compared as "abc".
  size_t dot = base.rfind('.');
  if (dot != std::string::npos) base.resize(dot);
  const store::NameContext names = ctx.names();
  // Work-copy numbers 1 through 21 are tried; numbers without a definition are skipped, and the
  // name match ignores case.
  for (int n = 1; n <= 21; ++n) {
    const store::TableDef* def = store::FindWorkCopy(n);
    if (def == nullptr) continue;
    if (platform::EqualsIgnoreCase(base, store::TableFileName(*def, names))) return true;
  }
  return false;
}

}  // namespace dodu::entry
