// Compressed backups of the data folders and of the official program's
// folder of transmitted declarations, and their restore, with the external
// 7-Zip program:
//
//   kind 1  the declaration tables "IMP??" + year + ".DBF" of a data folder
//           into "IR_ZIP" + year + ".zip" (their index files are left out: the
//           opener rebuilds a missing index);
//   kind 2  every file of the transmitted folder (derived from ROTAJAVA) into
//           "RF_ZIP" + year + ".zip".
//
// Folders are given as the operator or the folder list writes them (code page
// 850, "D:\ESCRITORIO\IR" or a native path) and reach the disk through the
// station's PathMap. The program is looked for in the installation folder and
// then on PATH; it is started with an argument vector and its exit status is
// read: 0 done, 1 done with a warning (shown), 2 or more failed.
//
// A backup counts as done only when the archive was written and fits the free
// space measured before; the caller records the date of the last backup only
// then. A restore opens every table of the archive that the destination holds
// exclusively first (a table in use elsewhere refuses the restore before
// anything is extracted) and removes the restored tables' index files after
// the extraction, so the next open rebuilds them from the restored records.
#ifndef DODU_SERVICES_BACKUP_H_
#define DODU_SERVICES_BACKUP_H_

#include <optional>
#include <string>
#include <vector>

#include "platform/status.h"
#include "services/operator.h"
#include "store/opener_context.h"
#include "store/workarea.h"

namespace dodu::services {

enum class BackupKind { kData = 1, kOfficial = 2 };

struct BackupSettings {
  std::string processa = "N";  // "S": the 32-bit program ("7z") first, otherwise "7z64"
  std::string progcomp = "S";  // "N": the archive is copied into the destination first
  std::string rotajava;        // the official program's folder setting (kind 2)
};

// What the backup steps work with. All references outlive the call.
struct BackupContext {
  store::OpenerContext& ctx;  // env, PathMap, year, terminal, installation and work folders
  Operator& op;
  BackupSettings settings;
};

// How one backup or restore ended.
enum class Outcome {
  kDone,      // archive written / tables restored
  kNoData,    // the folder holds nothing to back up (the box was shown); counts as done
  kDeclined,  // the operator answered "Não" to the step's question
  kFailed,    // a box told why
};
inline bool Succeeded(Outcome o) { return o == Outcome::kDone || o == Outcome::kNoData; }

// "IR_ZIP20.zip" / "RF_ZIP20.zip".
std::string ArchiveName(BackupKind kind, const std::string& year);

// Kind 2's folder: the transmitted folder of the ROTAJAVA setting; nullopt
// when the setting has no "APLICACAO" component.
std::optional<std::string> OfficialTransmittedFolder(const std::string& rotajava);

// The native path of a folder name (an existing folder in whatever case the
// disk spells it); kNotFound for an unmapped drive letter.
Result<std::string> NativeFolder(const store::OpenerContext& ctx, const std::string& name);

// The folder of a folder-list entry (DIRETOR) as the disk spells it: the list
// keeps its folders in upper case, the disk may not. kNotFound when it is not
// there now (or its drive is not mapped).
Result<std::string> ListedFolderOnDisk(const store::OpenerContext& ctx, const std::string& diretor);

// Where the copies of every listed folder go, or come back from: a folder of
// this machine below which each listed folder keeps its own path. The
// operator names it by a folder ("/media/pen") or by a drive letter of the
// drive map ("E", "E:").
struct CopiesRoot {
  std::string folder;  // native; "" when a letter is not mapped
  std::string shown;   // as the operator named it, code page 850
  char letter = 0;     // the drive letter named, upper case; 0 for a folder
};

// The root an operator's answer names: one letter, alone or with ":" or
// ":\", is a drive of the drive map; anything else a folder (a system or a
// native name). An empty answer names nothing (nullopt).
std::optional<CopiesRoot> CopiesRootOf(const store::OpenerContext& ctx, const std::string& typed);

// The same path below `root` (native): "D:\ESCRITORIO\IR" below "/mnt/e" is
// "/mnt/e/ESCRITORIO/IR" (the drive letter dropped); a native path goes whole
// below it ("/srv/ir" is "/mnt/e/srv/ir").
std::string FolderBelow(const std::string& root, const std::string& name);

// The 7-Zip program to start (native path): the name `processa` prefers, then
// the other, in the installation folder and then on PATH. kNotFound names the
// preferred program in the installation folder.
Result<std::string> FindCompressor(const store::OpenerContext& ctx, const std::string& processa);

// The box of a program that could not be started (backup step 5).
std::vector<std::string> SpawnErrorLines(const Status& status, const std::string& program);

// BKMANUAL with both folders given: the free space of the destination, the
// presence test, the question "Compacta os dados da pasta ", 7-Zip, the
// archive's existence and its size against the space measured before.
Outcome Backup(BackupContext& bc, const std::string& destination, const std::string& origin,
               BackupKind kind);

// VOMANUAL with both folders given: the archive found in `origin`, the copy
// into `destination` (PROGCOMP "N"), the question "Recupera os dados em ",
// the exclusive opens, 7-Zip, the index files removed, the copy removed.
// `refuse_same`: origin and destination may not be the same folder.
Outcome Restore(BackupContext& bc, const std::string& destination, const std::string& origin,
                BackupKind kind, bool refuse_same);

// PAREBAK: true when the operator, having pressed Esc, chose to stop.
bool StopAsked(Operator& op);

// BKAUTOMA and VOAUTOMA over the terminal's folder list (area 50, opened
// when it is not). Each existing folder is backed up onto / restored from its
// own path below `root` (FolderBelow). A root that is not there (a letter not
// mapped, a pen drive not mounted) asks "Foi colocado o PenDrive?" and does
// nothing. The backup answers true only when every existing folder of the list
// was backed up (or had nothing to back up); the restore when every one was
// restored.
bool BackupAll(BackupContext& bc, store::WorkAreas& areas, const CopiesRoot& root);
bool RestoreAll(BackupContext& bc, store::WorkAreas& areas, const CopiesRoot& root);

}  // namespace dodu::services

#endif  // DODU_SERVICES_BACKUP_H_
