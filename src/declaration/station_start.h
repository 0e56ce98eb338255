// The start-up of a station below its screens: what a station with a screen
// and a batch run both do before any work, in this order:
//
//   the terminal number (command line, TERMINAL over it, the operator's answer
//   on a network drive, "00" otherwise); the drive map (DODU_DRIVES); the
//   installation folder (DIR2020; missing: a status note and the current
//   folder); the colours (table 56, created with their defaults); the
//   terminal's settings record (table 42 shared, created with its defaults);
//   the days since the last full backup; table 43 read with the due-date
//   refresh; the data folder (the settings' one, or the installation folder
//   when the operator takes it, or the one the options name); the work folder
//   (the one the settings name; when it cannot be reached, the terminal's own
//   "TRAB" + terminal under the installation folder, created when missing, for
//   the run only); the printer record (table 57); the start-up set of tables
//   with the folder list held exclusively; the data folder registered in the
//   folder list; the register of the data folder (MUDADIR); the upgrade check;
//   the backup reminder.
//
// The operator is reached through the context's Prompts (error boxes, the
// data-folder question, the upgrade notice, the backup reminder) and through
// a StartFrontEnd for what only a screen has (the terminal-number window, the
// status line, the main screen and its colours). The operator has been told
// about every failure before StartStation returns; the answer then says why
// the station does not start:
//   OK          started
//   kInvalid    the terminal number or the drive map (DODU_DRIVES) is not valid
//   kLocked     the settings table could not be opened, or a station with this
//               terminal number is running ("... está em uso")
//   kCancelled  the operator would not use the installation folder as data folder
//   others      a table could not be read or written
//
// Every folder kept in the context's OpenerContext is a native path; the
// settings record keeps folders as written there (code page 850).
#ifndef DODU_DECLARATION_STATION_START_H_
#define DODU_DECLARATION_STATION_START_H_

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/date.h"
#include "declaration/settings_defaults.h"
#include "platform/status.h"

namespace dodu::declaration {

struct StationContext;
struct TerminalQuestion;

struct StartOptions {
  std::optional<std::string> terminal_arg;  // the command-line terminal number
  std::string current_folder;               // native; the process's folder at start
  // Base of the native defaults of the folders outside the installation (the
  // previous year's program, the official program's folders); empty: the
  // installation folder.
  std::string home_folder;
  // Name of the system's default printer, kept in a new printer record.
  std::string default_printer;
  // The data folder to work in instead of the one the terminal's settings
  // name (native; it must exist): no question is asked and the settings
  // record is left as it is. The command line's batch runs use it.
  std::optional<std::string> data_folder;
  // The installation folder (native) the caller chose: a batch run's, a
  // demonstration's. Unset: the installation variable as the operator set it,
  // else the defaults (declaration/startup_args.h).
  std::optional<std::string> installation_folder;
  // The changes of declarations cut short (their intent logs) completed at
  // the start, told through the prompts; false: the caller completes them
  // (a batch run, which reports them on its own stream).
  bool complete_interrupted_changes = true;
};

// What only a screen does at start; every step has a default that does
// nothing (a batch run has no screen). Texts are code page 850.
class StartFrontEnd {
 public:
  virtual ~StartFrontEnd() = default;
  // Before anything is read: the main window and its status bar.
  virtual void Opening() {}
  // A note on the status line.
  virtual void Note(const std::string& text);
  // The terminal number asked on a network drive; the answer as typed ("" for
  // none).
  virtual std::string AskTerminal(const TerminalQuestion& question);
  // The terminal's colours (table 56) are in the context.
  virtual void ColoursRead() {}
  // The terminal's settings are in the context: the main screen.
  virtual void SettingsRead() {}
  // The data and work folders are set.
  virtual void FoldersSet() {}
  // The printer record is in the context.
  virtual void PrinterRead() {}
  // The start-up set of tables was refused; the start-up ends.
  virtual void StartRefused() {}
  // The data folder is registered in the held folder list: the update check
  // and the operator's alarms.
  virtual void FolderRegistered() {}
  // The backup reminder was answered: a backup now (true), or later.
  virtual void BackupReminderAnswered(bool /*backup_now*/) {}
};

// The upgrade check of declaration table `number` (1..21): creates the table
// when it is missing and answers true when its layout is older than the
// current one.
using UpgradeCheck = std::function<Result<bool>(StationContext&, int number)>;
// Creates a missing table; true when its layout is older than the current one.
UpgradeCheck DefaultUpgradeCheck();

Status StartStation(StationContext& st, const StartOptions& options, StartFrontEnd& front,
                    const UpgradeCheck& upgrade_check = DefaultUpgradeCheck());

// Pieces of the start-up that other parts run again.

// Opens per-terminal table `number` and puts it on the terminal's record,
// appending `defaults` when there is none. Leaves the area open.
Result<FieldValues> ReadTerminalRecord(StationContext& st, int number, const FieldValues& defaults);
// The terminal's colour record (table 56, created with the defaults), closed again.
Result<FieldValues> ReadColourRecord(StationContext& st);
// The printer record of a new terminal: "NAO DOS", the default printer, and the
// pitch codes as the characters 18 and 15 (written <018> and <015>).
FieldValues NewPrinterRecord(const std::string& terminal, const std::string& default_printer);
// The existing native folder a folder name of the settings record stands for
// (code page 850, system or native form, any case), or nullopt.
std::optional<std::string> ExistingFolder(StationContext& st, const std::string& cp850_name);
// The backup reminder's question, or nothing when no reminder is due today.
std::optional<std::vector<std::string>> BackupReminder(const core::Date& today, int ndiasem);

// Texts (UTF-8).
inline constexpr char kConfigBusy[] = "Arquivo de configuração sendo usado no momento";
inline constexpr char kUpgradeTitle[] = "ATUALIZAÇÃO NECESSÁRIA";
inline constexpr char kUpgrade1[] = "ATENÇÃ0!!! Antes de usar o programa em qualquer";
inline constexpr char kUpgrade2[] = "função é preciso atualizar a base de dados.";
inline constexpr char kUpgrade3[] = "Vá no item Declaração/Atualiza base de dados.";
// "O programa DODU2020 no terminal " + number + " está em uso"
std::string TerminalInUseText(const std::string& terminal);

}  // namespace dodu::declaration

#endif  // DODU_DECLARATION_STATION_START_H_
