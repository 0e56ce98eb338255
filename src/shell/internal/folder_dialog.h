// TRANOME: the dialog of two folders, origin and destination, that the
// compressed and plain backups, their restores, the transfer of declarations
// and the asset export start with.
//
//   mode 1  "Transfere Declaração"        origin the data folder, destination typed
//   mode 2  "Faz o Backup"                origin the data folder, destination ROTABACK
//   mode 3  "Recupera o Backup"           origin ROTABACK, destination the data folder
//   mode 4  "Faz o Backup"                origin the transmitted folder, destination ROTABACK
//   mode 5  "Recupera o Backup"           origin ROTABACK, destination the transmitted folder
//   mode 6  "Exporta Declaração de Bens"  origin the data folder, destination typed
//
// The dialog covers rows 1-5, columns 1-78; each field holds 80 characters and
// shows 76. F1 in either field lists this terminal's folders (area 50) and puts
// the one chosen into the field. On confirmation, in this order: each field
// through the folder-field check (core::Espcif), a blank one asked for again
// ("Informe a pasta solicitada!"); with `check` 1
// the two may not be the same folder ("ATENÇÃO! As Pastas não podem ser
// iguais"); the origin must exist ("Pasta de  origem " + origin + " inexistente
// !!"); the destination's drive must be there ("Foi colocado o PenDrive?"); a
// destination longer than three characters must exist or be created with the
// operator's consent (CRI_NDIR, " DODU2020"). A refusal goes back to the fields.
//
// Folders are code page 850 text as the settings and the folder list hold them.
#ifndef DODU_SHELL_INTERNAL_FOLDER_DIALOG_H_
#define DODU_SHELL_INTERNAL_FOLDER_DIALOG_H_

#include <optional>
#include <string>

#include "platform/status.h"
#include "screen/form.h"
#include "screen/toolkit.h"
#include "store/opener_context.h"
#include "store/workarea.h"

namespace dodu::shell {

struct FolderDialogStart {
  std::string data_folder;  // ROTADOANO
  std::string rotaback;     // the last backup folder
  std::string transmitted;  // the official program's transmitted folder
};

struct FolderPair {
  std::string origin;       // trimmed, as typed
  std::string destination;
};

// The dialog's title for a mode ("" for a mode it does not know).
std::string FolderDialogTitle(int mode);

// F1 in a folder field: the terminal's folders (area 50, opened for the while
// when it is not) in a list; the one picked goes into the field, padded to 80.
screen::HotKey FolderListKey(store::OpenerContext& ctx, store::WorkAreas& areas);

// TRANOME(mode, check). nullopt when the operator left with Esc.
// ScriptExhausted of the virtual terminal passes through.
Result<std::optional<FolderPair>> TRANOME(screen::Toolkit& tk, store::OpenerContext& ctx,
                                          store::WorkAreas& areas, int mode, int check,
                                          const FolderDialogStart& start);

}  // namespace dodu::shell

#endif  // DODU_SHELL_INTERNAL_FOLDER_DIALOG_H_
