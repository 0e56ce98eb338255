// A reference-table code typed in a column of a browser (an asset's kind, a
// country, a rural activity): its text for the table lookup, and the pick from
// the field's lookup list when the code is not in the table.
#ifndef DODU_ENTRY_INTERNAL_REFERENCE_CODE_H_
#define DODU_ENTRY_INTERNAL_REFERENCE_CODE_H_

#include <string>

#include "entry/entry_context.h"
#include "entry/record_browser.h"
#include "screen/edit_value.h"

namespace dodu::entry::internal {

// The code as the reference table keeps it: a number without decimals, or the
// text without the blanks at either end ("" for another type).
std::string ReferenceCodeText(const screen::EditValue& value);

// Runs the lookup list of `lookup_field` over the browser's current line; the
// choice, read back from the line, becomes `value`. False when the list was
// left without a choice or failed: the edit is kept.
bool PickReferenceCode(EntryContext& ec, RecordBrowser& b, const char* lookup_field,
                       screen::EditValue& value);

}  // namespace dodu::entry::internal

#endif  // DODU_ENTRY_INTERNAL_REFERENCE_CODE_H_
