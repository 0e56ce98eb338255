// A stored declaration calculated again without anybody opening it.
//
// An import over a taxpayer already in the register replaces the declaration's
// tables, while the register's balance (`IMPPGRE`, the figures the lists and
// `batch list` show) and the summary of the declaration record are still the
// ones the last calculation left: the old file's refund beside the new file's
// debt. Loading the declaration, recalculating it and saving it for good, as
// opening it on a screen, calculating and leaving would, brings them in line.
// The save hands nothing over and writes no working time to the usage log.
#ifndef DODU_DECLARATION_RECALCULATE_STORED_H_
#define DODU_DECLARATION_RECALCULATE_STORED_H_

#include <string>

#include "declaration/computation_hooks.h"
#include "declaration/session.h"
#include "declaration/station.h"
#include "platform/status.h"

namespace dodu::declaration {

// Recalculates and saves the declaration of `cpf` (registered as `name`) of
// the station's data folder, with the station's work copies (no declaration
// may be open at the station). kInvalid when it has the protected status (it
// is then not saved); the load's and the save's failures otherwise (a save
// that stops midway is completed by the next one, as any save).
Status RecalculateStored(StationContext& station, DeclarationHooks& hooks, SessionDisplay& display,
                         const std::string& cpf, const std::string& name);

}  // namespace dodu::declaration

#endif  // DODU_DECLARATION_RECALCULATE_STORED_H_
