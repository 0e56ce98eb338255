// Plain copies, without compression: the declaration tables of one data folder
// or of every listed folder copied to another folder or drive, such a copy
// brought back over a data folder, and the official program's files copied
// either way.
//
// Every file reaches its destination under a temporary name in the destination
// folder and is renamed over the old one when it is whole, so a copy that stops
// halfway (a full disk, a killed process, a pulled pen drive) leaves each
// destination table as it was or as the new copy, never a part of either. The
// index files of a destination table are removed before its new file is
// renamed in: an index left from the old file would describe other records
// (and may carry a matching stamp), while a missing one is rebuilt by the next
// open. Index files are never copied.
//
// Folders are native paths; the texts shown with them (`*_shown`) are the
// system form the operator typed, code page 850.
#ifndef DODU_SERVICES_PLAIN_COPY_H_
#define DODU_SERVICES_PLAIN_COPY_H_

#include <cstdint>
#include <string>
#include <vector>

#include "services/backup.h"
#include "services/operator.h"
#include "store/opener_context.h"
#include "store/workarea.h"

namespace dodu::services {

// What the copy steps work with. Both references outlive the call.
struct CopyContext {
  store::OpenerContext& ctx;  // env, PathMap, year
  Operator& op;
};

// How the copy of one folder's tables ended.
struct TableCopyResult {
  bool finished = false;             // false: stopped ("Cópia encerrada sem terminar.", or
                                     // abandoned for want of space, or a file failed)
  int copied = 0;                    // tables written to the destination
  std::vector<std::string> no_room;  // tables passed over after "(T)roque": still no room
  // The whole folder is in the destination.
  bool complete() const { return finished && no_room.empty(); }
};

// The copy of the declaration tables 01..21 of `origin` to `destination`
// (both existing folders), in table order:
//   1. every table but the register is opened alone; while another station
//      holds it, "O arquivo <file> está sendo usado em algum terminal.
//      Aguarde?" (No: "Cópia encerrada sem terminar." and the copy stops). The
//      register is opened shared. A table the origin lacks is passed over.
//   2. the space needed grows by record length × records + header + 1; while
//      it stays within `free_space` the table's live records (deleted ones left
//      out) are written to the destination file of the same name, with the
//      progress line "Copiando para <destination> o arquivo <file>". Otherwise
//      "Espaço insuficente na Mídia. (T)roque ou (A)bandona" ("Erro na mídia"):
//      A stops the copy; T measures the destination's free space again and
//      starts the count anew with this table, which is copied when it fits and
//      otherwise passed over and named in `no_room`.
// A table that cannot be written stops the copy with an error box naming it
// (the destination keeps its old file). At the end "Arquivos copiados para a
// pasta <destination>" (with the tables passed over named below it).
// `free_space` is left with what the tables written took taken off.
TableCopyResult CopyFolderTables(CopyContext& cc, const std::string& origin,
                                 const std::string& destination,
                                 const std::string& destination_shown, uint64_t& free_space);

// The copy of one folder: the destination's free space measured, then
// CopyFolderTables.
TableCopyResult CopyOneFolder(CopyContext& cc, const std::string& origin,
                              const std::string& destination, const std::string& destination_shown);

// How the copy of every listed folder ended.
struct AllFoldersResult {
  int copied = 0;
  int skipped = 0;
  bool stopped = false;  // the operator stopped the run
  // Every folder of the list is in the copy.
  bool complete() const { return copied > 0 && skipped == 0 && !stopped; }
};

// The summary box of the copy of every folder: "Feita a cópia de uma unica
// pasta" / "Foram copiadas nn pastas", and with skipped folders a second line
// "Saltado 1 pasta" / "Saltadas nn pastas" (UTF-8).
std::vector<std::string> AllFoldersSummary(int copied, int skipped);

// The copy of every folder of the terminal's list (area 50, opened when it is
// not) below `root` (a drive letter's mount point or a folder named; not there:
// "Foi colocado o PenDrive?" and the run stops): its free space is measured
// once; each folder (found in whatever case the disk spells the list's
// upper-case name) goes to its own path below the root (FolderBelow), under the
// names it has on the disk, with every missing level created ("Problemas na
// criação da pasta " + path: skipped). A folder that cannot be reached now is
// kept in the list and counted as skipped; one that would be copied onto itself
// (on the chosen drive) asks whether to go on with the next (No stops the run,
// Yes skips it); a copy that did not complete counts as skipped. The summary
// box ends the run. Work areas other than the folder list are not touched;
// the caller closes the tables first.
AllFoldersResult CopyAllFolders(CopyContext& cc, store::WorkAreas& areas, const CopiesRoot& root);

// TRAZ_COPIA(1) after its warning and the folder dialog: the declaration
// tables "imp??" + year + ".dbf" of `origin` copied over those of
// `destination`. None: "O <origin> não contém dados do KEVA20" + year. Each
// destination table must be free (opened alone, with the waiting question of
// CopyFolderTables); it is held alone while its index files are removed and
// the origin's file is renamed in. The caller reopens the tables afterwards,
// which rebuilds their indexes. True when every table was brought back.
bool RestoreFolderTables(CopyContext& cc, const std::string& origin, const std::string& destination,
                         const std::string& origin_shown, const std::string& destination_shown);

// What the official program's files of a folder are.
struct OfficialFiles {
  std::vector<std::string> names;  // as on disk, in folded-name order
  int declarations = 0;            // ".DEC"
  int receipts = 0;                // ".REC"
  int copies = 0;                  // ".DBK" and ".BAK"
};
OfficialFiles ListOfficialFiles(platform::Env& env, const std::string& folder);

// The summary box of COPI_RECEITA (UTF-8), counts right-aligned in three
// places: "Copiado   1 arquivo" / "Copiados  12 arquivos", then
// "  3 declarações,   2 Recibos e   7 cópias".
std::vector<std::string> OfficialCopySummary(const OfficialFiles& files);

// COPI_RECEITA: the official program's files of `origin` copied to
// `destination`. None: "O local escolhido não contém dados do Programa da
// Receita" and false. A file that cannot be copied stops with an error box
// naming it (files copied before stay). True when all were copied.
bool CopyOfficialFiles(CopyContext& cc, const std::string& origin, const std::string& destination);

}  // namespace dodu::services

#endif  // DODU_SERVICES_PLAIN_COPY_H_
