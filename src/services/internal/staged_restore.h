// The end of every restore of a data folder, compressed or plain, once the
// copy's files are in the staging folder (folder_swap.h): the checks
// (staged_check.h), the question a foreign or older copy calls for, the
// tables held alone and the swap under its log. Before the swap nothing of
// the folder has changed; a refusal leaves it byte for byte as it was.
#ifndef DODU_SERVICES_INTERNAL_STAGED_RESTORE_H_
#define DODU_SERVICES_INTERNAL_STAGED_RESTORE_H_

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/env.h"
#include "services/folder_swap.h"
#include "services/operator.h"
#include "store/catalogue.h"
#include "store/lock_file.h"

namespace dodu::services {

enum class StagedOutcome {
  kDone,      // the folder holds the copy's tables
  kRefused,   // the copy failed a check (the box said which)
  kDeclined,  // the operator kept the folder at the question
  kFailed,    // a table in use, or the disk failed (the box said so)
};

// Holds the given tables of the folder alone for the length of the swap;
// nullopt when it could not (the box has been shown).
using HoldTables = std::function<std::optional<std::vector<std::unique_ptr<store::LockFile>>>(
    const std::vector<std::string>& table_paths)>;

// Checks the staged copy; gives every table 1..21 the folder has and the copy
// lacks an empty one (the folder is then wholly the copy's); asks the
// identity question; holds the tables; swaps. A folder without an identity
// takes the copy's.
StagedOutcome FinishStagedRestore(platform::Env& env, Operator& op, Staging& staging,
                                  const store::NameContext& names, const HoldTables& hold);

}  // namespace dodu::services

#endif  // DODU_SERVICES_INTERNAL_STAGED_RESTORE_H_
