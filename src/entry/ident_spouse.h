// The identification screen's side of the spouse's figures: the fetch of
// declaration/spouse_fetch.h with its notices and its question as the
// toolkit's message boxes (AVISOSN styles 8 and 2).
#ifndef DODU_ENTRY_IDENT_SPOUSE_H_
#define DODU_ENTRY_IDENT_SPOUSE_H_

#include "core/variables.h"
#include "declaration/spouse_fetch.h"
#include "entry/entry_context.h"
#include "platform/status.h"

namespace dodu::entry {

// declaration::InfoConju over the entry context's tables, asking and telling
// through its toolkit. Answers and errors as there.
Result<declaration::SpouseFetch> InfoConju(EntryContext& ec, core::Variables& vars,
                                           const declaration::SpouseFetchOptions& options = {});

}  // namespace dodu::entry

#endif  // DODU_ENTRY_IDENT_SPOUSE_H_
