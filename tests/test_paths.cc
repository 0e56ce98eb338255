#include "test_paths.h"

namespace dodu::testing {

const std::string& SourceDir() {
  static const std::string dir = DODU_SOURCE_DIR;
  return dir;
}

const std::string& SharedDir() {
  static const std::string dir = DODU_SHARED_DIR;
  return dir;
}

}  // namespace dodu::testing
