// The main-menu options of the plain copies (services/plain_copy.h):
//   71 (1, 1)  one data folder chosen in TRANOME mode 2 copied as it is;
//   71 (1, 2)  every listed folder onto the drive asked for ("Copia de todas
//              Pastas"); the start-up backup reminder's "Sim" runs this one;
//   71 (2, 1)  the official program's files (TRANOME mode 4);
//   74 (1)     a copy brought back over a data folder, after its warning box
//              (TRANOME mode 3);
//   74 (2)     the official program's files brought back (TRANOME mode 5).
// The register (area 9) and the declaration tables are closed while they run;
// the register is opened again afterwards. 71 answers true only when
// everything asked for reached the destination (the dispatcher then records
// the date of the last backup).
#ifndef DODU_SHELL_INTERNAL_COPY_OPTIONS_H_
#define DODU_SHELL_INTERNAL_COPY_OPTIONS_H_

#include "shell/dispatcher.h"
#include "shell/station.h"

namespace dodu::shell {

// Registers 71 and 74. `st` must outlive the registry.
void RegisterCopyOptions(ActionRegistry& registry, Station& st);

}  // namespace dodu::shell

#endif  // DODU_SHELL_INTERNAL_COPY_OPTIONS_H_
