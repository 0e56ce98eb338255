/*
 * Helpers for reference-code columns: they turn an edited value into code text and, when the code
 * is not accepted, run the field's lookup list and take the chosen value from the current record.
 */
#include "entry/internal/reference_code.h"

#include <variant>

#include "core/decimal.h"
#include "entry/internal/shared.h"
#include "entry/lookup_fields.h"
#include "entry/profile_column.h"

namespace dodu::entry::internal {

std::string ReferenceCodeText(const screen::EditValue& value) {
  // A number becomes its whole-number digits, so 46.0 gives "46"; any other value is trimmed text.
  if (const auto* d = std::get_if<core::Decimal>(&value)) return std::to_string(d->ToScaled(0));
  return TrimmedValueText(value);
}

bool PickReferenceCode(EntryContext& ec, RecordBrowser& b, const char* lookup_field,
                       screen::EditValue& value) {
  FieldLookups lookups(ec);
  LookupTarget target;
  target.field = lookup_field;
  target.line = &b;
  Result<bool> picked = lookups.GERAL(target);
  // A failed or abandoned lookup returns false and leaves `value` unchanged.
  if (!picked.ok() || !*picked) return false;
  // The choice is read back from the browser's current record after the lookup.
  Result<store::Record> now = b.CurrentRecord();
  if (!now.ok()) return false;
  Result<screen::EditValue> chosen = FieldValue(*now, lookup_field);
  if (!chosen.ok()) return false;
  value = *chosen;
  return true;
}

}  // namespace dodu::entry::internal
