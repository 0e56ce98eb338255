// BAIXARQ: the download of a newer build's installer over HTTP (libcurl).
//
// The base address is the first 100 bytes of "veskbase.txt" in the program's
// folder, trimmed; the installer is "DODU2020-" + version + ".exe" (the dots of
// the version removed unless it is "Free" or begins with "Lib") and goes into
// the folder "instal" there. It takes the installer's name only when its size
// and SHA-256 are those the update server gave; without a digest from the
// server nothing is downloaded, and the box gives the operator the address to
// fetch and check it by hand. Nothing is started: the operator installs it
// after leaving the program on every station, as the closing box says.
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

// Answers true when the installer was saved whole and checked; every failure
// has been told in a box. `sha256`: lower-case hexadecimal, empty when the
// server gave none.
bool DownloadInstaller(platform::Env& env, Operator& op, const DownloadSettings& settings,
                       const std::string& version, long size, const std::string& sha256);

}  // namespace dodu::services

#endif  // DODU_SERVICES_DOWNLOAD_H_
