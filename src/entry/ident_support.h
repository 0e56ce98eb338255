// What the screens of the taxpayer's own data share: the variables a form
// edits (the declaration's, plus the few a screen keeps for itself), the
// message boxes in the system's texts, and the look-up of a typed code or name
// in a reference table, which opens the field's list when nothing matches.
#ifndef DODU_ENTRY_IDENT_SUPPORT_H_
#define DODU_ENTRY_IDENT_SUPPORT_H_

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/variables.h"
#include "entry/entry_context.h"
#include "entry/lookup_fields.h"
#include "platform/status.h"
#include "screen/form.h"
#include "screen/form_variables.h"
#include "store/dbf_record.h"

namespace dodu::entry {

// The declaration variables as the identification's forms edit them, with
// typed reads and padded text writes.
class IdentVariables final : public screen::DeclarationVariables {
 public:
  explicit IdentVariables(core::Variables& vars) : DeclarationVariables(vars) {}

  // The text of a variable without trailing blanks ("" for another kind).
  std::string Text(std::string_view name) const;
  // Stores text padded (or cut) to the width the variable has now.
  void SetText(std::string_view name, std::string_view text);
  core::Decimal Number(std::string_view name) const;
  core::Date DateOf(std::string_view name) const;
};

// The error box (style 8) and the question (style 2, true for "Sim") with
// UTF-8 lines.
void IdentError(screen::Toolkit& tk, const std::vector<std::string>& lines);
bool IdentAsk(screen::Toolkit& tk, const std::vector<std::string>& lines);
void IdentInfo(screen::Toolkit& tk, const std::vector<std::string>& lines);

// The first record of reference table `table` (opened in its area when it is
// closed, and closed again) for which `match` is true. nullopt when none
// matches; kNotFound when the table is not installed (the caller accepts the
// value as typed).
Result<std::optional<store::Record>> FindReference(
    EntryContext& ec, int table, const std::function<bool(const store::Record&)>& match);

// Trimmed, upper-cased text of a record field ("" when absent).
std::string RecordText(const store::Record& r, const char* field);
std::string UpperAscii(std::string_view s);

// A field check that looks the typed value up: `match` over the table's
// records; found, `found` fills the field and the related variables; not
// found, the field's list opens (`lookups.GERAL`) and leaving it without a
// choice keeps what was typed (blanks it with `blank_unchosen`). An empty
// value, or a table that is not installed, passes untouched. Always true: the
// value is never refused.
bool LookupCheck(EntryContext& ec, FieldLookups& lookups, IdentVariables& vars,
                 screen::ActiveField& field, int table,
                 const std::function<bool(const store::Record&)>& match,
                 const std::function<void(const store::Record&)>& found,
                 LookupList* prepared = nullptr, bool blank_unchosen = false);

// The F1 of these screens: on a field with a list it opens the list; on any
// other field it leaves the form like the screen key F1.
screen::HotKey IdentLookupKey(FieldLookups& lookups);

}  // namespace dodu::entry

#endif  // DODU_ENTRY_IDENT_SUPPORT_H_
