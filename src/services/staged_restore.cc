/*
 * Completes a restore whose files were unpacked into a staging folder. The copy is checked, given
 * empty tables for the live tables it lacks, and compared with the folder's identity. Only then is
 * it swapped in while the live tables are held. Each exit maps to a StagedOutcome: a corrupt copy
 * is refused, read or write errors fail, and a declined question leaves the folder as it was.
 */
#include "services/internal/staged_restore.h"

#include "core/codepage.h"
#include "platform/paths.h"
#include "services/internal/declaration_tables.h"
#include "services/internal/folder_identity.h"
#include "services/internal/staged_check.h"
#include "services/internal/texts.h"
#include "store/table.h"

namespace dodu::services {
namespace {

using internal::kFirstTable;
using internal::kLastTable;

using core::Cp850;

// Converts each UTF-8 line to code page 850, keeping their order and count, for the operator boxes
// below.
std::vector<std::string> ToCp850(const std::vector<std::string>& utf8) {
  std::vector<std::string> out;
  for (const std::string& l : utf8) out.push_back(core::Utf8ToCp850(l));
  return out;
}

// An empty table in the staging for each table of the folder the copy lacks.
Status AddEmptyTables(platform::Env& env, const std::string& folder, const std::string& staged,
                      const store::NameContext& names, std::vector<SwapEntry>& entries) {
  // Only a live table gets an empty twin in the staging; a table the live folder lacks stays
  // absent, and one the copy already carries is left as it is.
  for (int n = kFirstTable; n <= kLastTable; ++n) {
    const store::TableDef* def = store::FindTable(n);
    if (def == nullptr) continue;
    const std::string file = store::TableFileName(*def, names) + ".DBF";
    bool staged_already = false;
    for (const SwapEntry& e : entries) {
      // The match ignores case, so a copy holding "abc.dbf" counts as staging "ABC.DBF".
      if (platform::EqualsIgnoreCase(e.target, file)) staged_already = true;
    }
    if (staged_already) continue;
    Result<std::string> live = platform::ResolveExisting(env, platform::JoinPath(folder, file));
    if (!live.ok()) continue;
    // The first creation error stops the loop; tables created before it stay in the staging and
    // their entries stay appended.
    DODU_RETURN_IF_ERROR(
        store::Table::Create(env, platform::JoinPath(staged, file), def->layout,
                             store::Sharing::kExclusive)
            .status());
    // The entry names the same file on both sides, so the swap replaces the live table with the
    // empty one.
    entries.push_back({file, file});
  }
  return Status::Ok();
}

}  // namespace

StagedOutcome FinishStagedRestore(platform::Env& env, Operator& op, Staging& staging,
                                  const store::NameContext& names, const HoldTables& hold) {
  const std::string& folder = staging.folder();
  Result<StagedCopy> copy = CheckStagedCopy(env, staging.files(), names);
  if (!copy.ok()) {
    // Only a corrupt copy counts as refused; any other read error is a failure.
    if (copy.status().IsCorrupt()) {
      internal::Error(op, ToCp850(RefusalLines(copy.status().message())));
      return StagedOutcome::kRefused;
    }
    internal::Error(op, ToCp850(RefusalLines("erro ao ler a cópia: " + copy.status().message())));
    return StagedOutcome::kFailed;
  }
  if (Status s = AddEmptyTables(env, folder, staging.files(), names, copy->entries); !s.ok()) {
    internal::Error(op, ToCp850(RefusalLines("erro ao preparar a cópia: " + s.message())));
    return StagedOutcome::kFailed;
  }

  const std::optional<FolderIdentity> own = ReadIdentity(env, folder, names.year);
  const std::vector<std::string> question =
      IdentityQuestion(own, LiveDeclarations(env, folder, names), *copy);
  // An empty question means nothing needs asking and the restore goes on; when asked, the default
  // answer is No.
  if (!question.empty() && !op.YesNoDefaultNo(ToCp850(question), Cp850("Recupera o Backup"))) {
    return StagedOutcome::kDeclined;
  }

  std::vector<std::string> tables;
  for (const SwapEntry& e : copy->entries) {
    // Entries that are not tables are swapped but not held.
    if (store::FindTableByFileName(e.target, names) == nullptr) continue;
    const std::string path = platform::JoinPath(folder, e.target);
    Result<std::string> on_disk = platform::ResolveExisting(env, path);
    // The name as found on disk is held when there is one, otherwise the joined path.
    tables.push_back(on_disk.ok() ? *on_disk : path);
  }
  // The lock objects in held live until the function returns, through the swap and the identity
  // write; nullopt fails without a box here.
  std::optional<std::vector<std::unique_ptr<store::LockFile>>> held = hold(tables);
  if (!held) return StagedOutcome::kFailed;

  if (Status s = staging.SwapIn(copy->entries); !s.ok()) {
    // Once the swap has committed, the operator is told it will complete at the next login instead
    // of getting a refusal.
    if (staging.committed()) {
      internal::Error(op, {Cp850("A recuperação parou por um erro do disco:"),
                           core::Utf8ToCp850(s.message()),
                           Cp850("Ela será completada na próxima entrada no sistema.")});
    } else {
      internal::Error(op, ToCp850(RefusalLines("erro ao gravar: " + s.message())));
    }
    return StagedOutcome::kFailed;
  }
  // The identity is written only when the folder had none and the copy carries one; its status is
  // not checked.
  if (!own && copy->identity) (void)WriteIdentity(env, folder, names.year, *copy->identity);
  return StagedOutcome::kDone;
}

}  // namespace dodu::services
