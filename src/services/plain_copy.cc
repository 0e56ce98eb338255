/*
 * Copies a data folder's tables to another folder, copies every listed folder below a removable
 * root, restores a copy into a folder, and copies the tax program's official files. Table copies
 * and restores write into a staging folder of the destination, then hold every target table alone
 * and swap the staged files in, so a copy stopped partway leaves the destination as it was. A
 * table in use at another station is retried for as long as the operator agrees, with a waiting
 * mark held meanwhile. Every end is reported in a box, and the single progress line is erased
 * before it.
 */
#include "services/plain_copy.h"

#include <limits>
#include <memory>
#include <optional>
#include <utility>

#include "core/codepage.h"
#include "platform/paths.h"
#include "services/backup.h"
#include "services/folder_swap.h"
#include "services/folder_text.h"
#include "services/internal/declaration_tables.h"
#include "services/internal/folder_identity.h"
#include "services/internal/listed_folders.h"
#include "services/internal/staged_check.h"
#include "services/internal/staged_restore.h"
#include "services/internal/texts.h"
#include "store/catalogue.h"
#include "store/dbt_file.h"
#include "store/folder_list.h"
#include "store/lock_file.h"
#include "store/opener.h"
#include "store/table.h"
#include "store/table_copy.h"
#include "store/work_areas.h"

namespace dodu::services {
namespace {

using internal::kFirstTable;
using internal::kLastTable;
using internal::kRegisterTable;

using core::Cp850;
using internal::Error;

// Where the progress line goes.
constexpr int kProgressRow = 12;
constexpr int kProgressCol = 4;

// STR(n, width): right-aligned.
std::string Str(int n, size_t width) {
  // Pads on the left up to width and keeps a longer number whole: Str(7, 3) gives "  7" and
  // Str(1234, 2) gives "1234".
  std::string s = std::to_string(n);
  if (s.size() < width) s.insert(0, width - s.size(), ' ');
  return s;
}

void Stopped(Operator& op) { Error(op, {Cp850("Cópia encerrada sem terminar.")}); }

// The file of `name` in `folder` as the disk spells it, or spelled as given
// when it is not there.
std::string PathIn(platform::Env& env, const std::string& folder, const std::string& name) {
  const std::string path = platform::JoinPath(folder, name);
  // When the name cannot be resolved on disk, the plain joined path is used and the file is
  // created under the spelling given.
  Result<std::string> on_disk = platform::ResolveExisting(env, path);
  return on_disk.ok() ? *on_disk : path;
}

// Tries `attempt` until it is not refused for another station's use, asking
// the operator between tries. nullopt when the operator gave up (the stop box
// has been shown); otherwise the last attempt's result.
// While the operator is asked, the table's waiting mark is held (`table_path`):
// a batch import holding the table lets it go after its declaration.
template <typename T, typename Fn>
std::optional<Result<T>> WaitWhileInUse(Operator& op, platform::Env& env, const std::string& table_path,
                                        const std::string& file, Fn attempt) {
  std::unique_ptr<store::LockFile> mark;
  for (;;) {
    Result<T> r = attempt();
    // Success, or any failure other than a lock refusal, returns at once for the caller to report.
    if (r.ok() || !r.status().IsLocked()) return r;
    // The mark is taken only at the first refusal and is held until the function returns and the
    // unique_ptr lets it go.
    if (mark == nullptr) mark = store::MarkWaitingFor(env, table_path);
    // A "Sim" loops straight back to a new attempt; the question itself is the only pause between
    // tries.
    if (!op.YesNo(
            {Cp850("O arquivo ") + file + Cp850(" está sendo usado em algum terminal. Aguarde?")},
            "")) {
      Stopped(op);
      return std::nullopt;
    }
  }
}

// Every table of `paths` held alone for the swap, asking while one is in
// use; nullopt when the operator gave up (the stop box has been shown).
std::optional<std::vector<std::unique_ptr<store::LockFile>>> HoldAll(
    Operator& op, platform::Env& env, const std::vector<std::string>& paths) {
  std::vector<std::unique_ptr<store::LockFile>> held;
  for (const std::string& path : paths) {
    // The text after the last '/', in code page 850 for the boxes; a path with no '/' is kept
    // whole, since npos + 1 is 0.
    const std::string file = core::Utf8ToCp850(path.substr(path.find_last_of('/') + 1));
    std::optional<Result<std::unique_ptr<store::LockFile>>> lock =
        WaitWhileInUse<std::unique_ptr<store::LockFile>>(op, env, path, file,
                                                         [&] { return HoldTableAlone(env, path); });
    if (!lock) return std::nullopt;
    if (!lock->ok()) {
      Error(op, {Cp850("O arquivo ") + file + Cp850(" não pôde ser reservado:"),
                 core::Utf8ToCp850(lock->status().message()), Cp850("Cópia encerrada sem terminar.")});
      return std::nullopt;
    }
    // When a later table cannot be held, the locks already collected are released as the vector is
    // destroyed on return.
    held.push_back(std::move(**lock));
  }
  return held;
}

// The staging of `folder`, or the box of why not.
std::unique_ptr<Staging> BeginStaging(CopyContext& cc, const std::string& folder) {
  Result<std::unique_ptr<Staging>> staging = Staging::Begin(cc.ctx.env, folder, cc.ctx.names());
  if (staging.ok()) return std::move(*staging);
  // A lock refusal means another copy is already staging into this folder, so the box names the
  // folder instead of the error text.
  Error(cc.op, {Cp850(staging.status().IsLocked() ? "Outra cópia está em andamento na pasta"
                                                  : "A pasta não pôde ser preparada para a cópia:"),
                core::Utf8ToCp850(staging.status().IsLocked() ? folder : staging.status().message()),
                Cp850("Cópia encerrada sem terminar.")});
  return nullptr;
}

}  // namespace

TableCopyResult CopyFolderTables(CopyContext& cc, const std::string& origin,
                                 const std::string& destination,
                                 const std::string& destination_shown, uint64_t& free_space) {
  platform::Env& env = cc.ctx.env;
  Operator& op = cc.op;
  TableCopyResult result;
  // Room is counted against this working copy; free_space is written back only by finish, so the
  // next folder copied in CopyAllFolders starts from what this one left.
  uint64_t free = free_space;
  uint64_t needed = 0;
  // Every return goes through finish: the progress line is erased, the room left is reported
  // (never below zero) and a stopped copy reports nothing copied.
  auto finish = [&](bool finished) {
    op.Line(kProgressRow, kProgressCol, "");
    free_space = free > needed ? free - needed : 0;
    result.finished = finished;
    if (!finished) result.copied = 0;  // nothing of a stopped copy reached the destination
    return result;
  };

  // Every table goes into the staging folder of the destination first and the
  // lot is swapped in at the end: a copy stopped anywhere leaves the
  // destination wholly the older copy or wholly this one.
  std::unique_ptr<Staging> staging = BeginStaging(cc, destination);
  if (staging == nullptr) return finish(false);
  std::optional<CopyStamp> stamp;
  // When the stamp cannot be made, the copy goes on and no identity file is staged.
  if (Result<CopyStamp> s = StampNewCopy(env, origin, cc.ctx.year); s.ok()) stamp = *s;
  struct StampGuard {
    CopyContext& cc;
    const std::string& folder;
    std::optional<CopyStamp>& stamp;
    bool done = false;
    // Unless done is set after a successful swap, every return puts the origin's previous identity
    // back, undoing StampNewCopy.
    ~StampGuard() {
      if (!done && stamp) PutBackIdentity(cc.ctx.env, folder, cc.ctx.year, *stamp);
    }
  } stamp_guard{cc, origin, stamp};
  std::vector<SwapEntry> entries;
  std::vector<std::string> targets;

  for (int n = kFirstTable; n <= kLastTable; ++n) {
    const store::TableDef* def = store::FindTable(n);
    if (def == nullptr) continue;
    const std::string file = store::TableFileName(*def, cc.ctx.names()) + ".DBF";
    Result<std::string> source_path =
        platform::ResolveExisting(env, platform::JoinPath(origin, file));
    // Tables with no definition, or with no file in the origin, are skipped without a word.
    if (!source_path.ok()) continue;  // nothing of it to copy

    // 1. The register stays shared: the stations at the main menu hold it.
    const store::Sharing sharing =
        n == kRegisterTable ? store::Sharing::kShared : store::Sharing::kExclusive;
    std::optional<Result<std::unique_ptr<store::Table>>> opened =
        WaitWhileInUse<std::unique_ptr<store::Table>>(
            op, env, *source_path, file, [&] { return store::Table::Open(env, *source_path, sharing); });
    if (!opened) return finish(false);
    if (!opened->ok()) {
      Error(op, {Cp850("O arquivo ") + file + Cp850(" não pôde ser lido:"),
                 core::Utf8ToCp850(opened->status().message()),
                 Cp850("Cópia encerrada sem terminar.")});
      return finish(false);
    }
    std::unique_ptr<store::Table> table = std::move(**opened);

    // 2. The room the table takes, counted as the file would be.
    const store::DbfHeader& h = table->file().header();
    // The size counts deleted records although they are not copied: 100 records of 50 bytes under
    // a 322-byte header count 5323 bytes.
    const uint64_t size = uint64_t{h.record_length} * table->record_count() + h.header_length + 1;
    needed += size;
    // After "Troque" the free room of the new medium is read again and only this table is counted
    // against it; when even that does not fit, the table is listed in no_room and skipped, and the
    // count starts again from zero.
    if (needed >= free) {
      const int answer = op.Choose({Cp850("Espaço insuficente na Mídia. (T)roque ou (A)bandona")},
                                   {Cp850("&Troque"), Cp850("&Abandona")}, Cp850("Erro na mídia"));
      if (answer != 1) return finish(false);
      // Room that cannot be read counts as none, so the table goes to no_room.
      free = env.FreeSpace(destination).value_or(0);
      needed = size;
      if (needed >= free) {
        needed = 0;
        result.no_room.push_back(file);
        continue;
      }
    }

    op.Line(kProgressRow, kProgressCol,
            Cp850("Copiando para ") + destination_shown + Cp850(" o arquivo ") + file);
    Result<uint32_t> written = store::CopyToNewTable(
        env, *table, platform::JoinPath(staging->files(), file),
        [](store::RecNo, const store::Record& r) -> Result<bool> { return !r.deleted(); });
    const Status status = written.status();
    if (!status.ok()) {
      Error(op, {Cp850("Erro ao gravar o arquivo ") + file + Cp850(" em ") + destination_shown,
                 core::Utf8ToCp850(status.message()), Cp850("Cópia encerrada sem terminar.")});
      return finish(false);
    }
    entries.push_back({file, file});
    // Each target is the destination's existing file where there is one; all of them are held
    // alone just before the swap.
    targets.push_back(PathIn(env, destination, file));
    ++result.copied;
    // 3. Closed after its copy (the unique_ptr goes here).
  }

  if (stamp) {
    const std::string id = IdentityFileName(cc.ctx.year);
    if (WriteIdentity(env, staging->files(), cc.ctx.year, stamp->copy).ok()) {
      // The identity joins the swap only when it was written to the staging folder; a failed write
      // leaves it out without a box.
      entries.push_back({id, id});
    }
  }
  // The targets are held only once every table is staged, so the stations lose the destination
  // just for the swap itself.
  std::optional<std::vector<std::unique_ptr<store::LockFile>>> held = HoldAll(op, env, targets);
  if (!held) {
    result.copied = 0;
    return finish(false);
  }
  if (Status s = staging->SwapIn(entries); !s.ok()) {
    Error(op, {Cp850("Erro ao gravar a cópia em ") + destination_shown,
               core::Utf8ToCp850(s.message()), Cp850("Cópia encerrada sem terminar.")});
    result.copied = 0;
    return finish(false);
  }
  // The locks go as soon as the swap is over.
  held->clear();
  // The new identity now stands, so the guard no longer puts the old one back.
  stamp_guard.done = true;

  std::vector<std::string> lines = {Cp850("Arquivos copiados para a pasta ") + destination_shown};
  if (!result.no_room.empty()) {
    std::string names;
    for (const std::string& f : result.no_room) names += (names.empty() ? "" : ", ") + f;
    lines.push_back(Cp850("Sem espaço na mídia, não copiado: ") + names);
  }
  // finish runs before the box so the progress line is already erased when the box appears.
  TableCopyResult done = finish(true);
  // An error box when any table was left out for want of room.
  op.Box(result.no_room.empty() ? kInfoBox : kErrorBox, lines, "");
  return done;
}

TableCopyResult CopyOneFolder(CopyContext& cc, const std::string& origin,
                              const std::string& destination,
                              const std::string& destination_shown) {
  // Room that cannot be read is taken as unlimited, so the copy is never stopped for room it
  // cannot measure.
  uint64_t free_space =
      cc.ctx.env.FreeSpace(destination).value_or(std::numeric_limits<uint64_t>::max());
  return CopyFolderTables(cc, origin, destination, destination_shown, free_space);
}

std::vector<std::string> AllFoldersSummary(int copied, int skipped) {
  // copied 1 and skipped 0 give "Feita a cópia de uma unica pasta"; copied 3 and skipped 2 give
  // "Foram copiadas  3 pastas" and "Saltadas 2 pastas".
  const std::string first = copied == 1 ? (skipped == 0 ? "Feita a cópia de uma unica pasta"
                                                        : "Feita a cópia de uma pasta")
                                        : "Foram copiadas " + Str(copied, 2) + " pastas";
  if (skipped == 0) return {first};
  return {first, std::string(skipped == 1 ? "Saltado" : "Saltadas") + Str(skipped, 2) + " pasta" +
                     (skipped > 1 ? "s" : "")};
}

AllFoldersResult CopyAllFolders(CopyContext& cc, store::WorkAreas& areas, const CopiesRoot& root) {
  platform::Env& env = cc.ctx.env;
  Operator& op = cc.op;
  AllFoldersResult result;
  // A missing root stops the whole run before any folder is listed.
  if (root.folder.empty() || !env.IsDirectory(root.folder)) {
    Error(op, {Cp850("Foi colocado o PenDrive?")});
    result.stopped = true;
    return result;
  }

  // The list as it is now; nothing is removed from it here.
  std::optional<std::vector<std::string>> folders = internal::ListedFolders(cc.ctx, areas);
  // Without a list nothing is copied, and no summary box is shown.
  if (!folders) {
    result.stopped = true;
    return result;
  }

  uint64_t free_space = env.FreeSpace(root.folder).value_or(std::numeric_limits<uint64_t>::max());
  const char drive = root.letter;
  for (const std::string& diretor : *folders) {
    if (diretor.empty()) continue;
    // A folder out of reach now (a share that is down) stays listed: the store
    // removes a folder only when the operator says so.
    Result<std::string> folder = ListedFolderOnDisk(cc.ctx, diretor);
    // A folder not found on disk counts as skipped, with no box of its own.
    if (!folder.ok()) {
      ++result.skipped;
      continue;
    }
    // The copy keeps the folder's names as they are on the disk.
    const std::string mapped =
        FolderBelow(root.folder, core::Utf8ToCp850(cc.ctx.paths.ToSystem(*folder)));
    // A folder is refused when the listed name begins with the root's drive letter in either case,
    // or when it is the same folder as its own copy below the root: the copy would write over its
    // origin.
    const bool on_drive = (drive != 0 && diretor.size() >= 2 && diretor[1] == ':' &&
                           (diretor[0] == drive || diretor[0] == drive - 'A' + 'a')) ||
                          cc.ctx.paths.SameFolder(*folder, mapped);
    if (on_drive) {
      const std::string change =
          drive != 0 ? Cp850("ou troque o Drive:") + std::string(1, drive)
                     : Cp850("ou troque a pasta ") + root.shown;
      if (!op.YesNo({Cp850("Arquivo de origem igual ao destino não será copiado"),
                     Cp850("Retire da lista ") + diretor, change + Cp850(" para a gravação"),
                     Cp850("Continua na próxima pasta?")},
                    "")) {
        // "Não" ends the loop; the summary box below is still shown for the folders handled so
        // far.
        result.stopped = true;
        break;
      }
      ++result.skipped;
      continue;
    }
    const std::string shown = core::Utf8ToCp850(cc.ctx.paths.ToShown(mapped));
    // A folder that cannot be created is reported and skipped, and the next one is tried.
    if (!env.IsDirectory(mapped) && !env.CreateDir(mapped).ok()) {
      Error(op, {Cp850("Problemas na criação da pasta ") + shown});
      ++result.skipped;
      continue;
    }
    // free_space is shared by all the folders, so each copy uses up what the earlier ones left.
    if (CopyFolderTables(cc, *folder, mapped, WithFinalSeparator(shown), free_space).complete()) {
      ++result.copied;
    } else {
      ++result.skipped;
    }
  }

  std::vector<std::string> lines;
  for (const std::string& l : AllFoldersSummary(result.copied, result.skipped)) {
    lines.push_back(Cp850(l));
  }
  op.Box(kInfoBox, lines, "");
  return result;
}

bool RestoreFolderTables(CopyContext& cc, const std::string& origin, const std::string& destination,
                         const std::string& origin_shown, const std::string& destination_shown) {
  platform::Env& env = cc.ctx.env;
  Operator& op = cc.op;
  const store::NameContext names = cc.ctx.names();
  struct Found {
    std::string name;
    const store::TableDef* def;
  };
  std::vector<Found> found;
  // Only files named after the pattern and defined as tables within the declaration range are
  // restored; when the listing fails, found stays empty.
  if (Result<std::vector<platform::DirEntry>> listed =
          platform::Glob(env, origin, "imp??" + cc.ctx.year + ".dbf");
      listed.ok()) {
    for (const platform::DirEntry& e : *listed) {
      if (e.is_dir) continue;
      const store::TableDef* def = store::FindTableByFileName(e.name, names);
      if (def == nullptr || def->number < kFirstTable || def->number > kLastTable) continue;
      found.push_back({e.name, def});
    }
  }
  if (found.empty()) {
    Error(op, {Cp850("O ") + origin_shown + Cp850(" não contém dados do KEVA20") + cc.ctx.year});
    return false;
  }

  // The copy is read where it is and nothing is written there: a copy whose
  // swap stopped halfway is not brought back.
  if (HasUnfinishedSwap(env, origin)) {
    Error(op, {Cp850("A cópia em ") + origin_shown + Cp850(" não terminou de ser gravada."),
               Cp850("Faça a cópia de novo antes de recuperá-la."),
               Cp850("Nada foi alterado na pasta.")});
    return false;
  }
  std::unique_ptr<Staging> staging = BeginStaging(cc, destination);
  if (staging == nullptr) return false;
  // Each refusal erases the progress line, shows the reason's lines in code page 850 and answers
  // false.
  auto refuse = [&](const std::string& reason) {
    op.Line(kProgressRow, kProgressCol, "");
    std::vector<std::string> lines;
    for (const std::string& l : RefusalLines(reason)) lines.push_back(core::Utf8ToCp850(l));
    Error(op, lines);
    return false;
  };
  // What is brought: the tables, their memo files and the copy's identity,
  // each a plain file of one name (a link would bring another file in).
  std::vector<std::string> wanted;
  for (const Found& f : found) {
    wanted.push_back(f.name);
    // A table's memo file comes along under its name as found on disk, when it exists.
    if (Result<std::string> memo =
            platform::ResolveExisting(env, store::MemoPathFor(platform::JoinPath(origin, f.name)));
        memo.ok()) {
      wanted.push_back(memo->substr(memo->find_last_of('/') + 1));
    }
  }
  if (Result<std::string> id = platform::ResolveExisting(
          env, platform::JoinPath(origin, IdentityFileName(cc.ctx.year)));
      id.ok()) {
    wanted.push_back(id->substr(id->find_last_of('/') + 1));
  }
  // Any file ending in ".JNL", in any case, refuses the restore before a single file is copied.
  if (Result<std::vector<platform::DirEntry>> all = env.ListDir(origin); all.ok()) {
    for (const platform::DirEntry& e : *all) {
      if (e.name.size() > 4 && platform::EqualsIgnoreCase(e.name.substr(e.name.size() - 4), ".JNL")) {
        return refuse("a cópia traz um registro de alterações interrompidas: " + e.name);
      }
    }
  }
  for (const std::string& name : wanted) {
    const std::string from = platform::JoinPath(origin, name);
    Result<platform::PathInfo> info = env.Inspect(from);
    // A file that cannot be inspected is not refused here; the copy below then reports its
    // failure.
    if (info.ok() && info->is_link) return refuse("a cópia tem um atalho (link): " + name);
    if (info.ok() && info->hard_links > 1) {
      return refuse("a cópia tem um arquivo ligado a outro (hard link): " + name);
    }
    op.Line(kProgressRow, kProgressCol,
            Cp850("Copiando para ") + destination_shown + Cp850(" o arquivo ") + name);
    if (Status s = platform::CopyFile(env, from, platform::JoinPath(staging->files(), name));
        !s.ok()) {
      op.Line(kProgressRow, kProgressCol, "");
      Error(op, {Cp850("Erro ao copiar o arquivo ") + name + Cp850(" para ") + destination_shown,
                 core::Utf8ToCp850(s.message()), Cp850("Cópia encerrada sem terminar."),
                 Cp850("Nada foi alterado na pasta.")});
      return false;
    }
  }
  op.Line(kProgressRow, kProgressCol, "");
  const HoldTables hold = [&](const std::vector<std::string>& paths) {
    return HoldAll(op, env, paths);
  };
  // FinishStagedRestore holds the tables through HoldAll and swaps; any other outcome answers
  // false without a further box here.
  if (FinishStagedRestore(env, op, *staging, names, hold) != StagedOutcome::kDone) return false;
  // Said, as the copies say where they went: a restore that ended without a
  // word left the operator guessing whether anything was written.
  op.Box(kInfoBox,
         {Cp850("Cópia recuperada em ") + destination_shown,
          std::to_string(found.size()) + Cp850(found.size() == 1 ? " arquivo copiado de "
                                                                 : " arquivos copiados de ") +
              origin_shown},
         "");
  return true;
}

OfficialFiles ListOfficialFiles(platform::Env& env, const std::string& folder) {
  OfficialFiles out;
  Result<std::vector<platform::DirEntry>> all = platform::Glob(env, folder, "*.*");
  if (!all.ok()) return out;
  for (const platform::DirEntry& e : *all) {
    if (e.is_dir) continue;
    if (platform::GlobMatch("*.DEC", e.name)) {
      ++out.declarations;
    } else if (platform::GlobMatch("*.REC", e.name)) {
      ++out.receipts;
    } else if (platform::GlobMatch("*.DBK", e.name) || platform::GlobMatch("*.BAK", e.name)) {
      ++out.copies;
    } else {
      // Any other file is neither counted nor copied.
      continue;
    }
    out.names.push_back(e.name);
  }
  return out;
}

std::vector<std::string> OfficialCopySummary(const OfficialFiles& files) {
  const int n = static_cast<int>(files.names.size());
  // The plural follows the total: one file gives "Copiado   1 arquivo".
  const std::string p = n > 1 ? "s" : "";
  return {"Copiado" + p + " " + Str(n, 3) + " arquivo" + p,
          Str(files.declarations, 3) + " declarações, " + Str(files.receipts, 3) + " Recibos e " +
              Str(files.copies, 3) + " cópias"};
}

bool CopyOfficialFiles(CopyContext& cc, const std::string& origin, const std::string& destination) {
  platform::Env& env = cc.ctx.env;
  const OfficialFiles files = ListOfficialFiles(env, origin);
  if (files.names.empty()) {
    Error(cc.op, {Cp850("O local escolhido não contém dados do Programa da Receita")});
    return false;
  }
  for (const std::string& name : files.names) {
    // There is no staging here: the files copied before a failure stay in the destination.
    Status s =
        platform::CopyFile(env, platform::JoinPath(origin, name), PathIn(env, destination, name));
    if (!s.ok()) {
      Error(cc.op, {Cp850("Erro ao copiar o arquivo ") + name, core::Utf8ToCp850(s.message()),
                    Cp850("Cópia encerrada sem terminar.")});
      return false;
    }
  }
  std::vector<std::string> lines;
  for (const std::string& l : OfficialCopySummary(files)) lines.push_back(Cp850(l));
  cc.op.Box(kInfoBox, lines, "");
  return true;
}

}  // namespace dodu::services
