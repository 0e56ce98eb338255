// Golden files compared with what a test produced: screens and listings as
// text, work files and documents byte for byte. DODU_UPDATE_GOLDEN=1 in the
// environment rewrites the expected file instead, for a reviewed diff.
#ifndef DODU_TESTS_GOLDEN_BYTES_H_
#define DODU_TESTS_GOLDEN_BYTES_H_

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include "test_paths.h"

namespace dodu::testing {

// `relative` under the source tree's tests/ folder.
inline std::string TestsPath(const std::string& relative) {
  return SourceDir() + "/tests/" + relative;
}

// The contents of the golden file at `path`, to compare with `actual`. With
// DODU_UPDATE_GOLDEN=1 the file is written with `actual` and nothing is given;
// a file missing is a test failure and gives nothing.
inline std::optional<std::string> ExpectedGolden(const std::string& path,
                                                 const std::string& actual) {
  if (const char* u = std::getenv("DODU_UPDATE_GOLDEN"); u && std::string(u) == "1") {
    std::ofstream out(path, std::ios::binary);
    out << actual;
    EXPECT_TRUE(out.good()) << "could not write " << path;
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in.good()) {
    ADD_FAILURE() << "missing golden file " << path << " (DODU_UPDATE_GOLDEN=1 writes it)";
    return std::nullopt;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// A text golden file (a screen, a listing): a difference shows both texts.
inline void ExpectGoldenText(const std::string& path, const std::string& actual) {
  if (std::optional<std::string> expected = ExpectedGolden(path, actual)) {
    EXPECT_EQ(*expected, actual) << "golden file " << path << " differs";
  }
}

// A binary golden file under tests/<folder>/golden/: a difference is reported
// at its first byte, with context.
inline void ExpectGoldenBytes(const std::string& folder, const std::string& name,
                              const std::string& actual) {
  const std::optional<std::string> golden =
      ExpectedGolden(TestsPath(folder + "/golden/" + name), actual);
  if (!golden || *golden == actual) return;
  const std::string& expected = *golden;
  size_t i = 0;
  while (i < expected.size() && i < actual.size() && expected[i] == actual[i]) ++i;
  const size_t from = i > 80 ? i - 80 : 0;
  ADD_FAILURE() << name << " differs at byte " << i << "\nexpected: ..."
                << expected.substr(from, 200) << "\nactual:   ..." << actual.substr(from, 200);
}

}  // namespace dodu::testing

#endif  // DODU_TESTS_GOLDEN_BYTES_H_
