/*
 * Classifies a path with lstat, which reports a symbolic link as itself rather than as its target.
 */
#include "platform/local_file_kind.h"

#include <sys/stat.h>

namespace dodu::platform {

LocalFileKind KindOfLocalFile(const std::string& path) {
  struct stat st {};
  // Any lstat failure, not only a missing name, counts as kMissing.
  if (::lstat(path.c_str(), &st) != 0) return LocalFileKind::kMissing;
  if (S_ISLNK(st.st_mode)) return LocalFileKind::kLink;
  if (S_ISDIR(st.st_mode)) return LocalFileKind::kDirectory;
  if (S_ISREG(st.st_mode)) return LocalFileKind::kRegular;
  return LocalFileKind::kOther;
}

}  // namespace dodu::platform
