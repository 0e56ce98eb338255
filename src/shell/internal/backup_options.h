// The main-menu options that reach outside the program, over the services
// library (services/backup.h, update_check.h, download.h):
//   35       the update check from the menu, then whether to keep checking at start;
//   72, 75   the compressed backup / restore of every listed folder below / from
//            below the folder asked for (a folder, or a drive letter of the
//            drive map);
//   73 (n)   the compressed backup of one folder chosen in TRANOME: 1 a data
//            folder (mode 2), 2 the official program's transmitted folder (mode 4);
//   76 (n)   its restore (modes 3 and 5).
// The register (area 9) is closed while a backup or restore runs and opened
// again afterwards. 73 answers true only when the folder was backed up (the
// dispatcher then records the date of the last backup); a restore never does.
//
// And the start-up's silent update check (StartupHooks::update_check).
#ifndef DODU_SHELL_INTERNAL_BACKUP_OPTIONS_H_
#define DODU_SHELL_INTERNAL_BACKUP_OPTIONS_H_

#include <optional>
#include <string>
#include <vector>

#include "services/backup.h"
#include "services/operator.h"
#include "services/update_check.h"
#include "shell/dispatcher.h"
#include "shell/internal/folder_dialog.h"
#include "shell/internal/startup.h"
#include "shell/station.h"

namespace dodu::shell {

// The services' operator over the station's screen: AVISOSN boxes and
// questions, text lines in the main screen's colours, Esc typed ahead.
class ToolkitOperator : public services::Operator {
 public:
  explicit ToolkitOperator(screen::Toolkit& tk) : tk_(tk) {}
  void Box(int style, const std::vector<std::string>& lines, const std::string& title) override;
  bool YesNo(const std::vector<std::string>& lines, const std::string& title) override;
  // "Não" and "Sim" as buttons, "Não" the one Enter presses.
  bool YesNoDefaultNo(const std::vector<std::string>& lines, const std::string& title) override;
  void Line(int row, int col, const std::string& text) override;
  bool EscPending() override;
  void Redraw() override {}
  // An alert box with the choices as buttons (AVISOSN style 6).
  int Choose(const std::vector<std::string>& lines, const std::vector<std::string>& choices,
             const std::string& title) override;

 private:
  screen::Toolkit& tk_;
  int last_row_ = -1, last_col_ = 0;
  size_t last_width_ = 0;
};

// The register (area 9) closed for the length of a backup, copy or restore
// and opened again afterwards (MUDADIR on the data folder, ULT_CPF sought),
// which rebuilds the indexes a restore removed.
class RegisterClosed {
 public:
  explicit RegisterClosed(Station& st);
  ~RegisterClosed();
  RegisterClosed(const RegisterClosed&) = delete;
  RegisterClosed& operator=(const RegisterClosed&) = delete;

 private:
  Station& st_;
};

// The settings' drive letter (XDRIVE) as "E:" when the drive map of this
// machine names it; "" otherwise (C: alone stands for "/" without a map).
std::string MappedDrive(const Station& st);

// The folder of the copies of every listed folder, asked with MENS ("Pasta
// das cópias", `title`; F1 lists the terminal's folders): the last one named
// (ROTABACK) is proposed, or the settings' drive letter (XDRIVE) when the
// drive map has it. A drive letter answered ("E", "E:") becomes XDRIVE, a
// folder ROTABACK. nullopt when nothing was given or the prompt was left.
std::optional<services::CopiesRoot> AskCopiesRoot(Station& st, ActionContext& c,
                                                  const std::string& title);

// The folder dialog's start values: the data folder in use, ROTABACK and the
// official program's transmitted folder.
FolderDialogStart BackupDialogStart(const Station& st);

// ROTABACK becomes `folder`, in the station and in the settings record.
void StoreRotaback(Station& st, ActionContext& c, const std::string& folder);

// The update check's settings of a station: the server of DODU_UPDATE_SERVER,
// this build, VER_ATUAL, and the download into the program's folder.
services::UpdateSettings UpdateSettingsOf(Station& st, services::Operator& op);

// Registers 35, 72, 73, 75 and 76. `st` must outlive the registry.
void RegisterBackupOptions(ActionRegistry& registry, Station& st);

// `hooks` with the silent update check at start.
StartupHooks WithUpdateCheck(StartupHooks hooks);

}  // namespace dodu::shell

#endif  // DODU_SHELL_INTERNAL_BACKUP_OPTIONS_H_
