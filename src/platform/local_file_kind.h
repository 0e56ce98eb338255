// What a name on the machine's own filesystem is, a symbolic link taken as
// itself (not followed). For the output files a command line names (a PDF),
// which the program replaces through a rename: a device, a folder or a link
// there must be refused, not replaced. The Envs of the data folders do not
// need it.
#ifndef DODU_PLATFORM_LOCAL_FILE_KIND_H_
#define DODU_PLATFORM_LOCAL_FILE_KIND_H_

#include <string>

namespace dodu::platform {

enum class LocalFileKind {
  kMissing,
  kRegular,
  kDirectory,
  kLink,   // a symbolic link, wherever it points
  kOther,  // a device, a FIFO, a socket
};

LocalFileKind KindOfLocalFile(const std::string& path);

}  // namespace dodu::platform

#endif  // DODU_PLATFORM_LOCAL_FILE_KIND_H_
