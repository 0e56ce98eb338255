// The copy of last year's auxiliary tables ("aux*.DBF") into this year's
// folder. The names copied are those of the tables the program runs with (the
// installation folder's); each comes from the origin folder.
//
// A destination table other stations may hold is had alone before it is
// replaced: its index files are removed (an index of the old file would
// describe other records; a missing one is rebuilt by the next open) and the
// origin's file is renamed in whole. A table another station holds is named
// and left as it was; the others are copied.
#ifndef DODU_IMPORT_AUX_TABLES_H_
#define DODU_IMPORT_AUX_TABLES_H_

#include <string>
#include <vector>

#include "platform/env.h"
#include "platform/status.h"

namespace dodu::import {

struct AuxCopy {
  std::vector<std::string> copied;   // names as in the listed folder
  std::vector<std::string> held;     // held by another station: left as they were
  std::vector<std::string> missing;  // not in the origin
};

// Copies the "aux*.DBF" tables listed in `listed_folder` (names in any case)
// from `origin` to `destination`. kInvalid "A pasta de origem é a mesma do
// destino. Nada foi copiado." when both folders are one (copying a file over
// itself destroyed it); kNotFound "Não há arquivos auxiliares (aux*.DBF) em
// <folder>" when none is listed; kIoError names the file that failed.
Result<AuxCopy> CopyAuxiliaryTables(platform::Env& env, const std::string& listed_folder,
                                    const std::string& origin, const std::string& destination);

}  // namespace dodu::import

#endif  // DODU_IMPORT_AUX_TABLES_H_
