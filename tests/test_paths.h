// Where the tests find the source tree (golden files, fuzz seeds) and the
// shared folder beside it (the official program's sample files, the public
// lists). Kept out of the compile line of every test so that a test object
// does not depend on where the checkout lies.
#ifndef DODU_TESTS_TEST_PATHS_H_
#define DODU_TESTS_TEST_PATHS_H_

#include <string>

namespace dodu::testing {

// The checkout's top folder, without a trailing slash.
const std::string& SourceDir();
// The shared folder beside the checkout ("<source>/../shared").
const std::string& SharedDir();
// The build folder of the running test binary (<build>/tests/<folder>/<binary>
// -> <build>); empty when it cannot be told.
std::string BuildDir();
// The program built beside the tests: <build>/src/shell/dodu2020.
std::string ProgramPath();

}  // namespace dodu::testing

#endif  // DODU_TESTS_TEST_PATHS_H_
