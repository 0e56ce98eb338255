/*
 * Gives tests the source and shared folders fixed at compile time, and finds the build folder from
 * the running binary's own path.
 */
#include "test_paths.h"

#include <unistd.h>

namespace dodu::testing {

const std::string& SourceDir() {
  static const std::string dir = DODU_SOURCE_DIR;
  return dir;
}

const std::string& SharedDir() {
  static const std::string dir = DODU_SHARED_DIR;
  return dir;
}

std::string BuildDir() {
  char self[4096];
  // readlink writes no terminating NUL, so the returned length bounds the string.
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return "";
  std::string path(self, static_cast<size_t>(n));
  // Drops three path components, so /b/tests/ui/t becomes /b.
  for (int up = 0; up < 3; ++up) path = path.substr(0, path.rfind('/'));
  return path;
}

std::string ProgramPath() { return BuildDir() + "/src/shell/dodu2020"; }

}  // namespace dodu::testing
