// The checks a restore makes on what it brought into its staging folder
// (folder_swap.h) before any file of the data folder changes, and the
// questions a copy of another folder, or an older copy, calls for.
#ifndef DODU_SERVICES_INTERNAL_STAGED_CHECK_H_
#define DODU_SERVICES_INTERNAL_STAGED_CHECK_H_

#include <optional>
#include <string>
#include <vector>

#include "platform/env.h"
#include "platform/status.h"
#include "services/folder_swap.h"
#include "services/internal/folder_identity.h"
#include "services/operator.h"
#include "store/catalogue.h"

namespace dodu::services {

// What the staged files of a sound copy of a data folder are.
struct StagedCopy {
  std::vector<SwapEntry> entries;          // the tables (and their memo files), in table order
  std::optional<FolderIdentity> identity;  // the copy's, when it carries one
  int declarations = 0;                    // live records of the copy's register
};

// Checks every file below `staged` (the staged files' folder):
//   - no symbolic link, no file with a second name (hard link), no two names
//     that differ only in case, no intent log ("*.JNL");
//   - the register is there; each declaration table (1..21 of the catalogue)
//     opens, its record count agrees with its size, every record carries a
//     deletion flag, the fields its orders are built on are as the catalogue
//     has them and hold no control bytes (the register's CPFs eleven digits),
//     and its memo file, when the header says it has memos, is there with
//     every memo a record points at.
// Other files (an index, a note) are left out of the entries. kCorrupt with
// the reason for the operator (UTF-8) when the copy is refused; kIoError.
Result<StagedCopy> CheckStagedCopy(platform::Env& env, const std::string& staged,
                                   const store::NameContext& names);

// Checks the staged files of a copy of the official program's folder: the
// same rules on links, case and intent logs; answers every plain file at the
// top as an entry of the same name.
Result<std::vector<SwapEntry>> CheckStagedFiles(platform::Env& env, const std::string& staged);

// Live records of the register in `folder` (0 without one).
int LiveDeclarations(platform::Env& env, const std::string& folder,
                     const store::NameContext& names);

// The question a copy calls for before it replaces the tables of `folder`
// (UTF-8 lines; empty: none). None while the folder holds no declaration.
// Otherwise: a copy without identity, or of another folder (the folder has no
// identity or another one), or older than the folder's last copy.
std::vector<std::string> IdentityQuestion(const std::optional<FolderIdentity>& folder_identity,
                                          int folder_declarations, const StagedCopy& copy);

// The refusal box of a restore stopped before it touched the folder.
std::vector<std::string> RefusalLines(const std::string& reason_utf8);

}  // namespace dodu::services

#endif  // DODU_SERVICES_INTERNAL_STAGED_CHECK_H_
