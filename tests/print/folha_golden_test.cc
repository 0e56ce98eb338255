// Golden work files of the declaration printout: small declarations printed
// page after page as a run prints them, compared byte for byte.
#include <gtest/gtest.h>

#include "golden_bytes.h"
#include "print/folha_testutil.h"

namespace dodu::print::folha_test {
namespace {

void ExpectGolden(const std::string& name, const std::string& bytes) {
  ::dodu::testing::ExpectGoldenBytes("print", name, bytes);
}

TEST(FolhaGolden, SimplifiedOfficialWholeDeclaration) {
  FolhaPrinter p;
  ExpectGolden("folha_simplified.txt",
               p.Print(SimplifiedEmployee(), Options(kReportOfficial, 1), {1, 2, 3, 4, 5}));
}

TEST(FolhaGolden, CompleteFamilyOfficeLayout) {
  FolhaPrinter p;
  ExpectGolden("folha_complete.txt",
               p.Print(CompleteFamily(), Options(kReportOffice, 1), {1, 2, 3, 4, 5}));
}

// Company income, assets and debts longer than a sheet: partial totals, a page
// break and the header with the list's heading again.
TEST(FolhaGolden, ContinuedListsOfficeLayout) {
  FolhaPrinter p;
  ExpectGolden("folha_continued.txt",
               p.Print(LongLists(30, 14, 40), Options(kReportOffice, 3), {1, 2, 3}));
}

TEST(FolhaGolden, FinalEstateOfficial) {
  FolhaPrinter p;
  ExpectGolden("folha_estate.txt",
               p.Print(FinalEstate(), Options(kReportOfficial, 4), {1, 3, 4}));
}

TEST(FolhaGolden, ExitDeclarationOfficial) {
  FolhaPrinter p;
  ExpectGolden("folha_exit.txt", p.Print(ExitDeclaration(), Options(kReportOfficial, 5), {1}));
}

}  // namespace
}  // namespace dodu::print::folha_test
