// The start-up of a station with a screen: the start-up below the screens
// (declaration/station_start.h) with the screen's side of it: the main window's
// caption and status bar first; the terminal-number window on a network drive;
// the status-line notes; the colours applied to the toolkit; the main screen with
// its banner once the settings are read; the main menu's state and its
// dispatcher once the printer record is read; the update check and the
// operator's alarms once the folder list is held; the backup the reminder may
// start. The answer is StartStation's.
#ifndef DODU_SHELL_INTERNAL_STARTUP_H_
#define DODU_SHELL_INTERNAL_STARTUP_H_

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/status.h"
#include "declaration/station_start.h"
#include "screen/toolkit.h"
#include "shell/station.h"

namespace dodu::shell {

// What later parts of the system fill in; the defaults do what the start-up
// needs until then.
struct StartupHooks {
  // The silent update check, run unless VER_ATUAL is "N". Default: nothing.
  std::function<void(Station&)> update_check;
  // The upgrade check of the declaration tables (declaration::UpgradeCheck).
  // Default: creates a missing table; true for a table of an older layout.
  declaration::UpgradeCheck upgrade_check;
  // The main menu's actions, registered as soon as the dispatcher is made:
  // the backup reminder runs one of them (71) before the main loop starts.
  // Default: nothing.
  std::function<void(Station&)> register_actions;
};
StartupHooks DefaultStartupHooks();

Status StartUp(Station& station, const declaration::StartOptions& options,
               const StartupHooks& hooks = DefaultStartupHooks());

// Pieces of the start-up that other parts run again.

// CRIACOR: reads the terminal's colour record (creating it with the defaults)
// into the toolkit's colour settings and the station.
Status LoadColours(Station& station);
// The colour record's fields of the toolkit's colour settings.
declaration::FieldValues ColourFields(const screen::ColourSettings& colours);
void ApplyColours(const declaration::FieldValues& record, screen::ColourSettings& colours);
// ENCHEAG: the operator's alarms of today still to come (table 72, when it
// exists): AVISAG set, NOMEAG the operator, DATAG today, HORAG after the
// current "hhmm". An alarm whose time has passed never enters the list. The
// area of table 72 is left as it was (closed again when this opened it).
Status LoadAlarms(Station& station);
// VE_AGEN: each alarm whose time has come (services::AlarmDue: at or before
// now, so a minute spent busy or idle does not lose it) is shown in the error
// box "ATENÇÃO - " + "HH:MM" + " " + ANOTAG and dropped from the list: each
// fires once. Run from the toolkit's one-second timer (WatchAlarms) and by the
// main loop.
void VE_AGEN(Station& station);
// Hooks VE_AGEN on the toolkit's one-second timer, so the alarms show while
// any screen waits for a key.
void WatchAlarms(Station& station);
// The banner line under the emblem of the main screen (code page 850).
std::string BannerLine(const Station& station);

}  // namespace dodu::shell

#endif  // DODU_SHELL_INTERNAL_STARTUP_H_
