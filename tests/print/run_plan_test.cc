/*
 * Checks the pure planning functions of a print run, each test a table of inputs and the expected
 * result. PlanFor turns a report choice (QUEIMP) and a page-set choice (QUEPAG) into a ReportPlan,
 * and PagesInOrder expands that plan into pages for a number of copies. LoadRangeFor and
 * RecomputesAssetTotals give the tables each report loads, and SeparatorsFor gives the rule lines
 * for a destination. EndsWithFormFeed and TakesPart decide the form feed after a single taxpayer
 * and who is included in a run.
 */
#include "print/run_plan.h"

#include <gtest/gtest.h>

namespace dodu::print {
namespace {

// The expected plan for one (queimp, quepag) pair; first and last stay 0 for the kinds that print
// no page range (kDarf, kRegisterListing).
struct PlanCase {
  int queimp, quepag;
  ReportWork work;
  int first, last;
  bool whole;
};

// The last four cases clamp: QUEIMP 0 with QUEPAG 0 plans as 1 with 1 (pages 1..6, whole), QUEPAG
// 40 on report 1 as QUEPAG 11 (page 5), QUEPAG 9 on report 3 as QUEPAG 3 (page 15), and QUEIMP 17
// as 16 (page 18).
TEST(RunPlanTest, PageRangeOfEachReportAndPageSet) {
  const PlanCase cases[] = {
      {1, 1, ReportWork::kPages, 1, 6, true},   {2, 2, ReportWork::kPages, 1, 6, true},
      {1, 3, ReportWork::kPages, 1, 4, false},  {2, 4, ReportWork::kPages, 1, 4, false},
      {1, 5, ReportWork::kPages, 1, 1, false},  {2, 6, ReportWork::kPages, 17, 17, false},
      {1, 7, ReportWork::kPages, 2, 2, false},  {1, 8, ReportWork::kPages, 3, 3, false},
      {2, 9, ReportWork::kPages, 4, 4, false},  {1, 10, ReportWork::kPages, 4, 4, false},
      {2, 11, ReportWork::kPages, 5, 5, false}, {3, 1, ReportWork::kPages, 14, 15, false},
      {3, 2, ReportWork::kPages, 14, 14, false}, {3, 3, ReportWork::kPages, 15, 15, false},
      {4, 1, ReportWork::kPages, 10, 10, false}, {5, 1, ReportWork::kDarf, 0, 0, false},
      {6, 1, ReportWork::kPages, 6, 6, false},  {7, 1, ReportWork::kPages, 7, 7, false},
      {8, 1, ReportWork::kPages, 8, 8, false},  {9, 1, ReportWork::kPages, 9, 9, false},
      {10, 1, ReportWork::kPages, 10, 10, false}, {11, 1, ReportWork::kPages, 11, 11, false},
      {12, 1, ReportWork::kRegisterListing, 0, 0, false},
      {13, 1, ReportWork::kPages, 12, 12, false}, {14, 1, ReportWork::kPages, 13, 13, false},
      {15, 1, ReportWork::kPages, 16, 16, false}, {16, 1, ReportWork::kPages, 18, 18, false},
      // Values a damaged settings record may hold go to the nearest end of their list.
      {0, 0, ReportWork::kPages, 1, 6, true},   {1, 40, ReportWork::kPages, 5, 5, false},
      {3, 9, ReportWork::kPages, 15, 15, false}, {17, 1, ReportWork::kPages, 18, 18, false},
  };
  for (const PlanCase& c : cases) {
    // The trace names the failing pair, since a bare plan mismatch would not show which row of the
    // table failed.
    SCOPED_TRACE(::testing::Message() << "QUEIMP " << c.queimp << " QUEPAG " << c.quepag);
    // The plan is compared as a whole, so the work kind, both page bounds and the whole flag must
    // all match.
    EXPECT_EQ(PlanFor(c.queimp, c.quepag), (ReportPlan{c.work, c.first, c.last, c.whole}));
  }
}

// Copies repeat the range as a block, giving 1..4 then 1..4 again, not 1,1,2,2,...
TEST(RunPlanTest, CopiesRepeatTheWholeRange) {
  // Two copies of "Só IR Sem a Malha".
  EXPECT_EQ(PagesInOrder(PlanFor(2, 4), 2), (std::vector<int>{1, 2, 3, 4, 1, 2, 3, 4}));
  // Zero copies still gives one pass over the range.
  EXPECT_EQ(PagesInOrder(PlanFor(3, 1), 0), (std::vector<int>{14, 15}));
  // A DARF plan has no page range, so no number of copies yields pages.
  EXPECT_TRUE(PagesInOrder(PlanFor(5, 1), 3).empty());
}

// Reports 1 to 5 load tables 1..20; reports 6 and 7 load 3..8, 9 loads only 11 and 10 only 2;
// nullopt means the report loads no tables.
TEST(RunPlanTest, TablesLoadedForEachReport) {
  for (int r = 1; r <= 5; ++r) EXPECT_EQ(LoadRangeFor(r), (TableRange{1, 20})) << r;
  EXPECT_EQ(LoadRangeFor(6), (TableRange{3, 8}));
  EXPECT_EQ(LoadRangeFor(7), (TableRange{3, 8}));
  EXPECT_EQ(LoadRangeFor(9), (TableRange{11, 11}));
  EXPECT_EQ(LoadRangeFor(10), (TableRange{2, 2}));
  for (int r : {8, 11, 12, 13, 14, 15, 16}) EXPECT_EQ(LoadRangeFor(r), std::nullopt) << r;

  // Of the ranges tried, only the full 1..20 recomputes asset totals.
  EXPECT_TRUE(RecomputesAssetTotals({1, 20}));
  EXPECT_FALSE(RecomputesAssetTotals({3, 8}));
  EXPECT_FALSE(RecomputesAssetTotals({11, 11}));
  EXPECT_FALSE(RecomputesAssetTotals({2, 2}));
}

// "NAO DOS" gets underscore rules 80, 135 and 105 wide; any other destination, here a PDF file,
// gets dot rules 79, 132 and 105 wide.
TEST(RunPlanTest, SeparatorsDependOnTheDestination) {
  const Separators nao_dos = SeparatorsFor("NAO DOS");
  EXPECT_EQ(nao_dos.lin_div1, std::string(80, '_'));
  EXPECT_EQ(nao_dos.lin_div2, std::string(135, '_'));
  EXPECT_EQ(nao_dos.lin_div3, std::string(105, '_'));
  const Separators other = SeparatorsFor("Arquivo PDF");
  EXPECT_EQ(other.lin_div1, std::string(79, '.'));
  EXPECT_EQ(other.lin_div2, std::string(132, '.'));
  EXPECT_EQ(other.lin_div3, std::string(105, '.'));
}

TEST(RunPlanTest, FormFeedAtTheEndOfASingleTaxpayer) {
  struct Case {
    int queimp, quemod;
    bool single, empty, feed;
  } cases[] = {
      {1, 1, true, false, true},   {1, 1, false, false, false}, {1, 1, true, true, false},
      {9, 1, true, false, false},  {12, 2, true, false, false}, {12, 1, true, false, true},
      {14, 1, true, false, false}, {14, 2, true, false, false}, {14, 3, true, false, true},
  };
  // With QUEIMP 1, a single non-empty taxpayer ends with a feed, but a run of several or an empty
  // one does not; QUEIMP 9 never feeds here, QUEIMP 12 feeds only for QUEMOD 1, and QUEIMP 14 only
  // for QUEMOD 3.
  for (const Case& c : cases) {
    EXPECT_EQ(EndsWithFormFeed(c.queimp, c.quemod, c.single, c.empty), c.feed)
        << c.queimp << "/" << c.quemod << " single " << c.single << " empty " << c.empty;
  }
}

TEST(RunPlanTest, WhoTakesPartInARun) {
  // Arguments: whom, QUEIMP, QUEMOD, the taxpayer's mark and a status code; kMarked needs the mark
  // "S", and kGroup rejects "N".
  EXPECT_TRUE(TakesPart(Whom::kMarked, 1, 1, "S", 2));
  EXPECT_FALSE(TakesPart(Whom::kMarked, 1, 1, "", 2));
  EXPECT_FALSE(TakesPart(Whom::kGroup, 1, 1, "N", 2));
  EXPECT_TRUE(TakesPart(Whom::kAll, 1, 1, "", 2));
  // Warnings only: status codes 1..99.
  EXPECT_FALSE(TakesPart(Whom::kAll, 9, 2, "", 0));
  // Status 99 is the top of the warning range, so it takes part under QUEIMP 9 with QUEMOD 2.
  EXPECT_TRUE(TakesPart(Whom::kAll, 9, 2, "", 99));
  // With QUEMOD 1 the status filter does not apply, so status 0 still takes part.
  EXPECT_TRUE(TakesPart(Whom::kAll, 9, 1, "", 0));
}

}  // namespace
}  // namespace dodu::print
