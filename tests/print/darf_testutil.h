// Fixtures of the DARF slip and print-run tests: those of the DARF
// computations (tests/darf/testutil.h) under short names, and the golden slips
// under tests/print/golden.
#ifndef DODU_TESTS_PRINT_DARF_TESTUTIL_H_
#define DODU_TESTS_PRINT_DARF_TESTUTIL_H_

#include <string>

#include "darf/testutil.h"
#include "golden_bytes.h"

namespace dodu::print::darf_test {

using core::Date;
using darf::Darf;
using darf::DarfSources;
using darf::Kind;
using darf::testing::D;
using darf::testing::Dec;
using darf::testing::DeclarationVars;
using darf::testing::HolderDarf;
using darf::testing::Selic2020;
using darf::testing::Sources;
using darf::testing::Today;

// Compares `actual` with tests/print/golden/<name> (DODU_UPDATE_GOLDEN=1 rewrites it).
inline void ExpectGolden(const std::string& name, const std::string& actual) {
  ::dodu::testing::ExpectGoldenBytes("print", name, actual);
}

}  // namespace dodu::print::darf_test

#endif  // DODU_TESTS_PRINT_DARF_TESTUTIL_H_
