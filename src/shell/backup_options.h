// The main-menu options that reach outside the program, over the services
// library (services/backup.h, update_check.h, download.h):
//   35       the update check from the menu, then whether to keep checking at start;
//   72, 75   the compressed backup / restore of every listed folder onto / from
//            the drive asked for (XDRIVE);
//   73 (n)   the compressed backup of one folder chosen in TRANOME: 1 a data
//            folder (mode 2), 2 the official program's transmitted folder (mode 4);
//   76 (n)   its restore (modes 3 and 5).
// The register (area 9) is closed while a backup or restore runs and opened
// again afterwards. 73 answers true only when the folder was backed up (the
// dispatcher then records the date of the last backup); a restore never does.
//
// And the start-up's silent update check (StartupHooks::update_check).
#ifndef DODU_SHELL_BACKUP_OPTIONS_H_
#define DODU_SHELL_BACKUP_OPTIONS_H_

#include "services/operator.h"
#include "services/update_check.h"
#include "shell/dispatcher.h"
#include "shell/startup.h"
#include "shell/station.h"

namespace dodu::shell {

// The services' operator over the station's screen: AVISOSN boxes and
// questions, text lines in the main screen's colours, Esc typed ahead.
class ToolkitOperator : public services::Operator {
 public:
  explicit ToolkitOperator(screen::Toolkit& tk) : tk_(tk) {}
  void Box(int style, const std::vector<std::string>& lines, const std::string& title) override;
  bool YesNo(const std::vector<std::string>& lines, const std::string& title) override;
  void Line(int row, int col, const std::string& text) override;
  bool EscPending() override;
  void Redraw() override {}

 private:
  screen::Toolkit& tk_;
  int last_row_ = -1, last_col_ = 0;
  size_t last_width_ = 0;
};

// The update check's settings of a station: the server of DODU_UPDATE_SERVER,
// this build, VER_ATUAL, and the download into the program's folder.
services::UpdateSettings UpdateSettingsOf(Station& st, services::Operator& op);

// Registers 35, 72, 73, 75 and 76. `st` must outlive the registry.
void RegisterBackupOptions(ActionRegistry& registry, Station& st);

// `hooks` with the silent update check at start.
StartupHooks WithUpdateCheck(StartupHooks hooks);

}  // namespace dodu::shell

#endif  // DODU_SHELL_BACKUP_OPTIONS_H_
