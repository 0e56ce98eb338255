// The marking and conversion loop every import of the window shares: the
// listed entries written to the selection list (table 70), marked by the
// operator (browse profile 56), `convert` run over them with the counters
// window "CPF's", which stays until a key, and the notes of the imports.
#ifndef DODU_SHELL_INTERNAL_IMPORT_MARKING_H_
#define DODU_SHELL_INTERNAL_IMPORT_MARKING_H_

#include <functional>
#include <string>
#include <vector>

#include "import/conversion_run.h"
#include "import/listing.h"
#include "platform/status.h"
#include "shell/internal/import_screen.h"

namespace dodu::shell {

// `nothing_marked`: the error box when no entry is marked (cp850); empty: the
// conversion's "Nenhum contribuinte foi marcado para a conversão.".
Status MarkAndConvert(
    ImportScreenContext& s, const std::vector<import::ListingEntry>& listed,
    const std::function<void(const std::vector<import::ListingEntry>&, import::RunObserver&)>&
        convert,
    const std::vector<std::string>& nothing_marked = {});

}  // namespace dodu::shell

#endif  // DODU_SHELL_INTERNAL_IMPORT_MARKING_H_
