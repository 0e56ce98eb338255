/*
 * Backs up folders to archives and restores them from archives by running 7-Zip. Backup gathers a
 * folder's tables into a named archive in a destination, and Restore extracts an archive into a
 * staging folder and swaps the files in only after checks. BackupAll and RestoreAll repeat these
 * for each folder of the folder list, under a copies root. Every failing step shows its box
 * through the operator and answers an Outcome or false, so callers only branch on the result.
 * Local guards undo partial work on every return: a new copy stamp is put back, and an archive
 * copy placed beside the destination is removed.
 */
#include "services/backup.h"

#include <memory>
#include <utility>

#include "core/codepage.h"
#include "handover/official_folder.h"
#include "platform/paths.h"
#include "services/folder_swap.h"
#include "services/folder_text.h"
#include "services/internal/folder_identity.h"
#include "services/internal/listed_folders.h"
#include "services/internal/staged_check.h"
#include "services/internal/staged_restore.h"
#include "services/internal/texts.h"
#include "store/catalogue.h"
#include "store/folder_list.h"
#include "store/opener.h"
#include "store/opener_messages.h"
#include "store/table.h"
#include "store/work_areas.h"

namespace dodu::services {
namespace {

using core::Cp850;

using internal::Error;
using internal::Trimmed;

// A folder as typed (trailing blanks of its field included) as it is shown.
std::string WithBackslash(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  // Only trailing blanks are removed; leading blanks stay in the shown text.
  return WithFinalSeparator(std::move(s));
}

std::string RegisterFileName(const std::string& year) { return "IMP09" + year + ".DBF"; }
std::string TablePattern(const std::string& year) { return "IMP??" + year + ".DBF"; }

// Where 7-Zip's own output goes instead of the screen.
std::string LogPath(const store::OpenerContext& ctx) {
  // The log uses the work folder when one is set, otherwise the installation folder. The terminal
  // name is part of the file name, so stations that share a folder each keep their own log.
  const std::string folder = ctx.work_folder.empty() ? ctx.installation_folder : ctx.work_folder;
  return platform::JoinPath(folder, "7ZIP" + ctx.terminal + ".LOG");
}

// Input comes from /dev/null, so the program cannot wait for an answer on the terminal. When
// stdout already goes to the log, the stderr path is left empty instead of naming the same file
// twice.
platform::SpawnOptions QuietSpawn(const store::OpenerContext& ctx, std::string stdout_path = "") {
  platform::SpawnOptions o;
  o.stdin_path = "/dev/null";
  o.stdout_path = stdout_path.empty() ? LogPath(ctx) : std::move(stdout_path);
  o.stderr_path = LogPath(ctx);
  if (o.stdout_path == o.stderr_path) o.stderr_path.clear();
  return o;
}

// The program started and finished: its exit status judged. Answers true
// when the work was done (a warning has been shown).
bool JudgeExit(Operator& op, int exit_status, const std::string& what) {
  // Exit 0 means done. Exit 1 means done with warnings, and the warning box is shown. Any other
  // status shows an error box and counts as nothing copied.
  if (exit_status == 0) return true;
  if (exit_status == 1) {
    op.Box(kInfoBox,
           {Cp850("O 7-Zip terminou com avisos ao ") + what + ".",
            Cp850("Confira o arquivo compactado.")},
           "");
    return true;
  }
  Error(op, {Cp850("Erro ") + std::to_string(exit_status) + Cp850(" do 7-Zip ao ") + what + ".",
             Cp850("Nada foi considerado copiado.")});
  return false;
}

// Starts the program; on a failed start the system-error box.
std::optional<int> RunCompressor(BackupContext& bc, const std::vector<std::string>& argv,
                                 const platform::SpawnOptions& options) {
  // nullopt means the start failed and its box has been shown. A program that started reports its
  // exit status whatever its value, and judging that status is left to the caller.
  Result<platform::SpawnResult> r = bc.ctx.env.Spawn(argv, options);
  if (!r.ok()) {
    Error(bc.op, SpawnErrorLines(r.status(), core::Utf8ToCp850(argv[0])));
    return std::nullopt;
  }
  return r->exit_status;
}

// The compressor, or the box of a program not found.
std::optional<std::string> CompressorOrBox(BackupContext& bc) {
  // FindCompressor's NotFound message is the path looked for, so the box names the preferred
  // program in the installation folder.
  Result<std::string> program = FindCompressor(bc.ctx, bc.settings.processa);
  if (!program.ok()) {
    Error(bc.op, SpawnErrorLines(program.status(), core::Utf8ToCp850(program.status().message())));
    return std::nullopt;
  }
  return *program;
}

// Only entries that are not folders count. A folder that cannot be listed counts as having no
// files.
bool HasAnyFile(platform::Env& env, const std::string& folder) {
  Result<std::vector<platform::DirEntry>> list = env.ListDir(folder);
  if (!list.ok()) return false;
  for (const platform::DirEntry& e : *list) {
    if (!e.is_dir) return true;
  }
  return false;
}

// The declaration tables `folder` holds now (1..21), each held alone; empty
// optional when one is in use (its box shown). A table the folder does not
// have yet is held only at the swap, so a refused restore leaves no lock file.
std::optional<std::vector<std::unique_ptr<store::LockFile>>> HoldLiveTables(
    BackupContext& bc, const std::string& folder) {
  // Looks at tables 1..21 that the catalogue defines and skips any file the folder lacks. On the
  // first lock that fails, the box says whether the table is held elsewhere or unavailable, and
  // the locks taken so far are released as `held` is destroyed.
  std::vector<std::unique_ptr<store::LockFile>> held;
  const store::NameContext names = bc.ctx.names();
  for (int n = 1; n <= 21; ++n) {
    const store::TableDef* def = store::FindTable(n);
    if (def == nullptr) continue;
    const std::string base = store::TableFileName(*def, names);
    Result<std::string> path =
        platform::ResolveExisting(bc.ctx.env, platform::JoinPath(folder, base + ".DBF"));
    if (!path.ok()) continue;
    Result<std::unique_ptr<store::LockFile>> lock = HoldTableAlone(bc.ctx.env, *path);
    if (!lock.ok()) {
      const std::string shown = core::Utf8ToCp850(base);
      Error(bc.op, {lock.status().IsLocked() ? store::msg::HeldElsewhere(shown)
                                             : store::msg::NotAvailable(shown)});
      return std::nullopt;
    }
    held.push_back(std::move(*lock));
  }
  return held;
}

// The staging of `folder`, or the box of why not.
std::unique_ptr<Staging> BeginStaging(BackupContext& bc, const std::string& folder) {
  // A locked status means another staging is already under way in this folder; any other failure
  // shows its message.
  Result<std::unique_ptr<Staging>> staging = Staging::Begin(bc.ctx.env, folder, bc.ctx.names());
  if (staging.ok()) return std::move(*staging);
  if (staging.status().IsLocked()) {
    Error(bc.op, {Cp850("Outra recuperação está em andamento nesta pasta."),
                  Cp850("Nada foi alterado na pasta.")});
  } else {
    Error(bc.op, {Cp850("Não foi possível preparar a recuperação:"),
                  core::Utf8ToCp850(staging.status().message()), Cp850("Nada foi alterado na pasta.")});
  }
  return nullptr;
}

}  // namespace

// kData with "2020" gives "IR_ZIP2020.zip"; any other kind gives "RF_ZIP2020.zip".
std::string ArchiveName(BackupKind kind, const std::string& year) {
  return (kind == BackupKind::kData ? "IR_ZIP" : "RF_ZIP") + year + ".zip";
}

std::optional<std::string> OfficialTransmittedFolder(const std::string& rotajava) {
  return handover::TransmittedFolder(rotajava);
}

// The typed name is trimmed and converted from code page 850 to UTF-8 before ToNative, and an
// error from ToNative is returned. When no folder exists under any spelling, the native path is
// still returned, so callers test IsDirectory themselves.
Result<std::string> NativeFolder(const store::OpenerContext& ctx, const std::string& name) {
  DODU_ASSIGN_OR_RETURN(std::string native, ctx.paths.ToNative(core::Cp850ToUtf8(Trimmed(name))));
  // An existing folder spelled in another case ("TRANSMITIDAS") is the one meant.
  if (Result<std::string> on_disk = platform::ResolveExisting(ctx.env, native); on_disk.ok()) {
    return *on_disk;
  }
  return native;
}

// A blank name gives nullopt. "e", "E:" and "e:\" all give letter 'E' and that drive's root; other
// text goes through ToNative. A failed lookup or conversion leaves folder empty, which
// DriveMissing later reports.
std::optional<CopiesRoot> CopiesRootOf(const store::OpenerContext& ctx,
                                       const std::string& typed) {
  const std::string name = Trimmed(typed);
  if (name.empty()) return std::nullopt;
  CopiesRoot root;
  root.shown = name;
  const char first = name[0];
  const bool letter = (first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z');
  if (letter && (name.size() == 1 || name.substr(1) == ":" || name.substr(1) == ":\\")) {
    root.letter = static_cast<char>(first >= 'a' ? first - 'a' + 'A' : first);
    root.folder = ctx.paths.DriveRoot(root.letter).value_or("");
    return root;
  }
  root.folder = ctx.paths.ToNative(core::Cp850ToUtf8(name)).value_or("");
  return root;
}

// Drops a leading drive letter, splits on either slash, skips empty and "." parts, and joins each
// remaining part below root. For example root "/mnt/e" and "C:\DODU\\EMP1\" give
// "/mnt/e/DODU/EMP1".
std::string FolderBelow(const std::string& root, const std::string& name) {
  std::string rest = core::Cp850ToUtf8(Trimmed(name));
  if (rest.size() >= 2 && rest[1] == ':' &&
      ((rest[0] >= 'A' && rest[0] <= 'Z') || (rest[0] >= 'a' && rest[0] <= 'z'))) {
    rest = rest.substr(2);
  }
  std::string path = root;
  std::string part;
  for (size_t i = 0; i <= rest.size(); ++i) {
    if (i == rest.size() || rest[i] == '\\' || rest[i] == '/') {
      if (!part.empty() && part != ".") path = platform::JoinPath(path, part);
      part.clear();
    } else {
      part += rest[i];
    }
  }
  return path;
}

// Fails when the listed folder cannot be resolved on disk or resolves to something that is not a
// folder.
Result<std::string> ListedFolderOnDisk(const store::OpenerContext& ctx, const std::string& diretor) {
  DODU_ASSIGN_OR_RETURN(std::string listed, store::FolderFromList(ctx, diretor));
  DODU_ASSIGN_OR_RETURN(std::string on_disk, platform::ResolveExisting(ctx.env, listed));
  if (!ctx.env.IsDirectory(on_disk)) return Status::NotFound(on_disk + ": not a folder");
  return on_disk;
}

// processa "S" prefers "7z" and otherwise "7z64". Both names are tried in the installation folder
// first, then each ':'-separated PATH folder, skipping empty entries. The preferred name is tried
// in all of PATH before the other: with PATH "/usr/bin:/bin" and processa "S", the order is
// /usr/bin/7z, /bin/7z, /usr/bin/7z64, /bin/7z64.
Result<std::string> FindCompressor(const store::OpenerContext& ctx, const std::string& processa) {
  const std::string preferred = processa == "S" ? "7z" : "7z64";
  const std::string other = processa == "S" ? "7z64" : "7z";
  platform::Env& env = ctx.env;
  for (const std::string& name : {preferred, other}) {
    Result<std::string> here =
        platform::ResolveExisting(env, platform::JoinPath(ctx.installation_folder, name));
    if (here.ok() && !env.IsDirectory(*here)) return *here;
  }
  const std::string path = env.GetEnv("PATH").value_or("");
  for (const std::string& name : {preferred, other}) {
    size_t start = 0;
    while (start <= path.size()) {
      size_t end = path.find(':', start);
      if (end == std::string::npos) end = path.size();
      const std::string dir = path.substr(start, end - start);
      start = end + 1;
      if (dir.empty()) continue;
      const std::string candidate = platform::JoinPath(dir, name);
      if (env.Exists(candidate) && !env.IsDirectory(candidate)) return candidate;
    }
  }
  return Status::NotFound(platform::JoinPath(ctx.installation_folder, preferred));
}

// Other codes are right-aligned in three columns: code 5 gives "Erro nro:   5", followed by the
// status message.
std::vector<std::string> SpawnErrorLines(const Status& status, const std::string& program) {
  switch (status.code()) {
    case StatusCode::kNotFound:
      return {Cp850("Erro! Arquivo ") + program + Cp850(" não encontrado")};
    case StatusCode::kLocked:
      return {Cp850("Erro! Acesso negado. Outro terminal usando? ")};
    default: {
      std::string code = std::to_string(static_cast<int>(status.code()));
      code.insert(0, code.size() < 3 ? 3 - code.size() : 0, ' ');
      return {Cp850("Erro nro: ") + code, core::Utf8ToCp850(status.message())};
    }
  }
}

// Destination is checked before anything else. For kData, tables are taken only when the year's
// register exists in the folder, and then every file matching the year's table pattern. For the
// other kind, every entry of a folder with at least one file is taken, subfolders included.
Outcome Backup(BackupContext& bc, const std::string& destination, const std::string& origin,
               BackupKind kind) {
  platform::Env& env = bc.ctx.env;
  const std::string shown_origin = WithBackslash(origin);
  Result<std::string> from = NativeFolder(bc.ctx, origin);
  Result<std::string> to = NativeFolder(bc.ctx, destination);
  if (!to.ok() || !env.IsDirectory(*to)) {
    Error(bc.op, {Cp850("Foi colocado o PenDrive?")});
    return Outcome::kFailed;
  }
  // 2. The space there before the archive is written.
  Result<uint64_t> free_space = env.FreeSpace(*to);

  // 3. Something to back up.
  std::vector<std::string> sources;
  if (from.ok() && env.IsDirectory(*from)) {
    if (kind == BackupKind::kData) {
      if (platform::ResolveExisting(env, platform::JoinPath(*from, RegisterFileName(bc.ctx.year)))
              .ok()) {
        Result<std::vector<platform::DirEntry>> tables =
            platform::Glob(env, *from, TablePattern(bc.ctx.year));
        if (tables.ok()) {
          for (const platform::DirEntry& e : *tables) {
            if (!e.is_dir) sources.push_back(platform::JoinPath(*from, e.name));
          }
        }
      }
    } else if (HasAnyFile(env, *from)) {
      Result<std::vector<platform::DirEntry>> all = env.ListDir(*from);
      if (all.ok()) {
        for (const platform::DirEntry& e : *all) sources.push_back(platform::JoinPath(*from, e.name));
      }
    }
  }
  // The screen is redrawn before the box, as it is before the space box further on.
  if (sources.empty()) {
    bc.op.Redraw();
    Error(bc.op, {Cp850("A pasta ") + shown_origin,
                  Cp850(kind == BackupKind::kData ? "não tem dados do DODU2020"
                                                  : "não tem dados da Receita")});
    return Outcome::kNoData;
  }

  // 4.
  if (!bc.op.YesNo({Cp850("Compacta os dados da pasta "), shown_origin}, "")) {
    return Outcome::kDeclined;
  }

  // 5. 7-Zip with the archive and every source as arguments of their own.
  std::optional<std::string> program = CompressorOrBox(bc);
  if (!program) return Outcome::kFailed;
  // 7-Zip's "a" command adds the sources to the archive named here.
  const std::string archive = platform::JoinPath(*to, ArchiveName(kind, bc.ctx.year));
  std::vector<std::string> argv = {*program, "a", archive};
  argv.insert(argv.end(), sources.begin(), sources.end());
  // The folder's identity, numbered for this copy, goes in with the tables; a
  // backup that fails gives the folder its identity back. A folder where it
  // cannot be written is backed up without one (a restore then asks).
  std::optional<CopyStamp> stamp;
  if (kind == BackupKind::kData) {
    // When no stamp can be written, the folder is archived without an identity file. The identity
    // path is replaced by its on-disk spelling when one exists.
    if (Result<CopyStamp> s = StampNewCopy(env, *from, bc.ctx.year); s.ok()) {
      stamp = *s;
      const std::string id_path = platform::JoinPath(*from, IdentityFileName(bc.ctx.year));
      argv.push_back(platform::ResolveExisting(env, id_path).value_or(id_path));
    }
  }
  // Puts the folder's identity back on every return until done is set, including a failed start, a
  // bad exit, a missing archive and too little space. `from` is always ok once this point is
  // reached, because sources stay empty otherwise.
  struct StampGuard {
    BackupContext& bc;
    const std::string& folder;
    std::optional<CopyStamp>& stamp;
    bool done = false;
    ~StampGuard() {
      if (!done && stamp) PutBackIdentity(bc.ctx.env, folder, bc.ctx.year, *stamp);
    }
  } stamp_guard{bc, *from, stamp};
  std::optional<int> rc = RunCompressor(bc, argv, QuietSpawn(bc.ctx));
  if (!rc) return Outcome::kFailed;
  if (!JudgeExit(bc.op, *rc, Cp850("compactar a pasta ") + shown_origin)) return Outcome::kFailed;

  // 6. The archive must be there.
  Result<std::string> written = platform::ResolveExisting(env, archive);
  // Reached after exit 0 or 1. The box points at the 32- or 64-bit setting taken from processa.
  if (!written.ok()) {
    Error(bc.op, {Cp850("Erro ao criar o arquivo ") + core::Utf8ToCp850(archive),
                  Cp850("Confira se o processador ") +
                      (bc.settings.processa == "S" ? "32" : "64") + Cp850(" bits usado é o correto!")});
    return Outcome::kFailed;
  }

  // 7. Larger than the space there was: the copy cannot be trusted.
  if (free_space.ok()) {
    uint64_t size = 0;
    if (Result<std::unique_ptr<platform::File>> f = env.Open(*written, platform::OpenMode::kRead);
        f.ok()) {
      size = (*f)->Size().value_or(0);
    }
    if (size > *free_space) {
      bc.op.Redraw();
      Error(bc.op, {Cp850("Espaço Insuficiente")});
      return Outcome::kFailed;
    }
  }
  // Only a backup that passed every check keeps the new stamp.
  stamp_guard.done = true;
  return Outcome::kDone;
}

// Origin holds the archive and destination receives the files. With refuse_same, two paths naming
// one folder are refused. A destination that does not exist is created before anything is
// extracted.
Outcome Restore(BackupContext& bc, const std::string& destination, const std::string& origin,
                BackupKind kind, bool refuse_same) {
  platform::Env& env = bc.ctx.env;
  const std::string shown_destination = WithBackslash(destination);
  Result<std::string> from = NativeFolder(bc.ctx, origin);
  Result<std::string> to = NativeFolder(bc.ctx, destination);
  if (!from.ok() || !to.ok()) {
    Error(bc.op, {Cp850("Foi colocado o PenDrive?")});
    return Outcome::kFailed;
  }
  if (refuse_same && bc.ctx.paths.SameFolder(*from, *to)) {
    Error(bc.op, {Cp850("ATENÇÃO! As Pastas não podem ser iguais")});
    return Outcome::kFailed;
  }

  // 2.
  const std::string name = ArchiveName(kind, bc.ctx.year);
  Result<std::string> archive = platform::ResolveExisting(env, platform::JoinPath(*from, name));
  if (!archive.ok()) {
    Error(bc.op, {Cp850("Não encontrado o arquivo compactado ") + WithBackslash(origin) + name,
                  Cp850("Obs. Uma vez descompactado o arquivo é excluido!")});
    return Outcome::kFailed;
  }
  if (!env.IsDirectory(*to)) {
    if (!env.CreateDir(*to).ok()) {
      Error(bc.op, {Cp850("Problemas na criação da pasta "), shown_destination});
      return Outcome::kFailed;
    }
  }

  // 3. A copy beside the destination, removed again whatever happens next;
  // only a copy made here is ever removed.
  std::string source = *archive;
  std::string copy;
  // Removes `copy` on every return once it is set. It stays empty until the copy below has
  // succeeded, so a failed copy is left where it is.
  struct CopyGuard {
    platform::Env& env;
    std::string& path;
    ~CopyGuard() {
      if (!path.empty()) (void)env.Remove(path);
    }
  } guard{env, copy};
  // With progcomp "N", the archive is copied into the destination and extracted from that copy.
  if (bc.settings.progcomp == "N") {
    const std::string target = platform::JoinPath(*to, name);
    if (!platform::CopyFile(env, *archive, target).ok() || !env.Exists(target)) {
      Error(bc.op, {Cp850("Problemas na cópia do Arquivo compactado.")});
      return Outcome::kFailed;
    }
    copy = target;
    source = target;
  }

  // 5. (Step 4, the change of the process's folder, is not needed: -o names
  // the destination.)
  if (!bc.op.YesNo({Cp850("Recupera os dados em "), shown_destination}, "")) {
    return Outcome::kDeclined;
  }

  std::optional<std::string> program = CompressorOrBox(bc);
  if (!program) return Outcome::kFailed;
  // The locks live until Restore returns, so the existing tables stay held through the extraction
  // and the swap. Official restores take none.
  std::optional<std::vector<std::unique_ptr<store::LockFile>>> held;
  if (kind == BackupKind::kData) {
    held = HoldLiveTables(bc, *to);
    if (!held) return Outcome::kFailed;
  }

  // 6. Into the staging folder inside the destination; the destination's own
  // files change only at the swap, after every check.
  std::unique_ptr<Staging> staging = BeginStaging(bc, *to);
  if (staging == nullptr) return Outcome::kFailed;
  // "-aoa" tells 7-Zip to overwrite files without prompting. Unlike JudgeExit, any status other
  // than 0, warnings included, refuses the restore.
  std::optional<int> rc = RunCompressor(
      bc, {*program, "x", source, "-o" + staging->files(), "-aoa"}, QuietSpawn(bc.ctx));
  if (!rc) return Outcome::kFailed;
  if (*rc != 0) {
    Error(bc.op, {Cp850("Erro ") + std::to_string(*rc) + Cp850(" do 7-Zip ao descompactar ") +
                      core::Utf8ToCp850(name) + ".",
                  Cp850("A cópia não foi recuperada. Nada foi alterado na pasta.")});
    return Outcome::kFailed;
  }

  // For official files, the staged files are checked and then swapped in, with no table locks.
  if (kind == BackupKind::kOfficial) {
    Result<std::vector<SwapEntry>> files = CheckStagedFiles(env, staging->files());
    if (!files.ok()) {
      std::vector<std::string> lines;
      for (const std::string& l : RefusalLines(files.status().message())) {
        lines.push_back(core::Utf8ToCp850(l));
      }
      Error(bc.op, lines);
      return Outcome::kFailed;
    }
    if (Status s = staging->SwapIn(*files); !s.ok()) {
      Error(bc.op, {Cp850("Erro ao recuperar em ") + shown_destination,
                    core::Utf8ToCp850(s.message())});
      return Outcome::kFailed;
    }
    return Outcome::kDone;
  }

  // Locks only the paths that do not exist in the destination yet; existing ones are already held
  // by HoldLiveTables. The box's name is the part after the last '/' with its last four characters
  // dropped.
  const HoldTables hold_new = [&](const std::vector<std::string>& paths)
      -> std::optional<std::vector<std::unique_ptr<store::LockFile>>> {
    std::vector<std::unique_ptr<store::LockFile>> more;
    for (const std::string& path : paths) {
      if (env.Exists(path)) continue;  // held since before the extraction
      Result<std::unique_ptr<store::LockFile>> lock = HoldTableAlone(env, path);
      if (!lock.ok()) {
        std::string base = path.substr(path.rfind('/') + 1);
        base.resize(base.size() - 4);  // a table's ".DBF"
        Error(bc.op, {store::msg::HeldElsewhere(core::Utf8ToCp850(base))});
        return std::nullopt;
      }
      more.push_back(std::move(*lock));
    }
    return more;
  };
  // Every staged result other than done or declined counts as a failure.
  switch (FinishStagedRestore(env, bc.op, *staging, bc.ctx.names(), hold_new)) {
    case StagedOutcome::kDone:
      return Outcome::kDone;
    case StagedOutcome::kDeclined:
      return Outcome::kDeclined;
    default:
      return Outcome::kFailed;
  }
}

// Asks only when Esc is pending, and answers true when the operator confirms stopping.
bool StopAsked(Operator& op) {
  if (!op.EscPending()) return false;
  return op.YesNo({Cp850("Abandona a cópia?")}, "");
}

namespace {

// Every record of the folder list in turn: `each` gets the DIRETOR text and
// answers false to stop.
template <typename Fn>
bool ForEachListed(BackupContext& bc, store::WorkAreas& areas, Fn each) {
  // With no list the answer is false, and empty entries are skipped. The callback gets `all` by
  // reference, so it can mark a folder as failed and let the walk go on, or return false to end it
  // with false. When Esc stops the walk, the answer is true only if all went well and that was the
  // last folder: with 3 folders, stopping after the second answers false.
  std::optional<std::vector<std::string>> listed = internal::ListedFolders(bc.ctx, areas);
  if (!listed) return false;
  const std::vector<std::string>& folders = *listed;
  bool all = true;
  for (size_t i = 0; i < folders.size(); ++i) {
    if (folders[i].empty()) continue;
    if (!each(folders[i], all)) return false;
    if (StopAsked(bc.op)) return all && i + 1 == folders.size();
  }
  return all;
}

// The system form of a native folder, code page 850: the copy on another drive
// keeps the folder's names as they are on the disk.
std::string SystemName(const store::OpenerContext& ctx, const std::string& native) {
  return core::Utf8ToCp850(ctx.paths.ToSystem(native));
}

// An empty root folder, from an unknown drive or a failed conversion, counts as a missing drive.
bool DriveMissing(BackupContext& bc, const CopiesRoot& root) {
  if (!root.folder.empty() && bc.ctx.env.IsDirectory(root.folder)) return false;
  Error(bc.op, {Cp850("Foi colocado o PenDrive?")});
  return true;
}

}  // namespace

// Folders that cannot be resolved are skipped without a box. Each remaining folder's system name
// is mapped below the root. A mapping onto the folder itself is refused and marks a failure, but
// the walk goes on. A destination that cannot be created ends the whole run. The destination goes
// to Backup in code page 850 because Backup runs NativeFolder on it again.
bool BackupAll(BackupContext& bc, store::WorkAreas& areas, const CopiesRoot& root) {
  if (DriveMissing(bc, root)) return false;
  bool created_failed = false;
  const bool all = ForEachListed(bc, areas, [&](const std::string& diretor, bool& ok) {
    Result<std::string> folder = ListedFolderOnDisk(bc.ctx, diretor);
    if (!folder.ok()) return true;
    const std::string mapped = FolderBelow(root.folder, SystemName(bc.ctx, *folder));
    if (bc.ctx.paths.SameFolder(*folder, mapped)) {
      Error(bc.op, {Cp850("ATENÇÃO! As Pastas não podem ser iguais")});
      ok = false;
      return true;
    }
    if (!bc.ctx.env.IsDirectory(mapped) && !bc.ctx.env.CreateDir(mapped).ok()) {
      Error(bc.op, {Cp850("Problemas na criação da pasta "),
                    core::Utf8ToCp850(bc.ctx.paths.ToShown(mapped))});
      created_failed = true;
      return false;
    }
    if (!Succeeded(Backup(bc, core::Utf8ToCp850(mapped), diretor, BackupKind::kData))) ok = false;
    return true;
  });
  bc.op.Redraw();
  return all && !created_failed;
}

// Each folder's copy is looked for below the root under its on-disk spelling. A missing copy shows
// a box and marks a failure, but the walk goes on. Restore then runs from that copy into the
// listed folder, refusing identical folders.
bool RestoreAll(BackupContext& bc, store::WorkAreas& areas, const CopiesRoot& root) {
  if (DriveMissing(bc, root)) return false;
  const bool all = ForEachListed(bc, areas, [&](const std::string& diretor, bool& ok) {
    Result<std::string> folder = ListedFolderOnDisk(bc.ctx, diretor);
    if (!folder.ok()) return true;
    std::string mapped = FolderBelow(root.folder, SystemName(bc.ctx, *folder));
    // A copy made before under the list's upper-case names is found too.
    if (Result<std::string> on_disk = platform::ResolveExisting(bc.ctx.env, mapped);
        on_disk.ok()) {
      mapped = *on_disk;
    }
    if (!bc.ctx.env.IsDirectory(mapped)) {
      const std::string shown = core::Utf8ToCp850(bc.ctx.paths.ToShown(mapped));
      Error(bc.op, {Cp850("Pasta ") + shown + Cp850(" não encontrada."),
                    Cp850("Cópia dessa pasta cancelada")});
      ok = false;
      return true;
    }
    if (!Succeeded(Restore(bc, diretor, core::Utf8ToCp850(mapped), BackupKind::kData, true))) {
      ok = false;
    }
    return true;
  });
  bc.op.Redraw();
  return all;
}

}  // namespace dodu::services
