// BAIXARQ: the download of a newer build's installer over HTTP (libcurl).
//
// The base address is the first 100 bytes of "veskbase.txt" in the program's
// folder, trimmed; the installer is "DODU2020-" + version + ".exe" (the dots of
// the version removed unless it is "Free" or begins with "Lib") and goes into
// the folder "instal" there, checked against the size the update server gave.
// Nothing is started: the operator installs it after leaving the program on
// every station, as the closing box says.
#ifndef DODU_SERVICES_DOWNLOAD_H_
#define DODU_SERVICES_DOWNLOAD_H_

#include <string>

#include "platform/env.h"
#include "services/operator.h"

namespace dodu::services {

struct DownloadSettings {
  std::string dirinst;                  // native: the program's folder
  std::string dirinst_shown;            // the same as the operator knows it (cp850)
  std::string cultimaver = "22/07/21";  // CULTIMAVER
  long timeout_seconds = 120;           // the whole transfer
};

// The installer's file name for a version.
std::string InstallerName(const std::string& version);

// Answers true when the installer was saved whole; every failure has been
// told in a box.
bool DownloadInstaller(platform::Env& env, Operator& op, const DownloadSettings& settings,
                       const std::string& version, long size);

}  // namespace dodu::services

#endif  // DODU_SERVICES_DOWNLOAD_H_
