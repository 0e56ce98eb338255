/*
 * Tests the DARF slip writer by printing slip sets into an in-memory work file and checking the
 * bytes against golden slips or against expected fragments. Most fixture tests go through Set. Set
 * builds a DarfSlipWriter over a fresh PrintOutput, runs PrintDarfSet with the fixture's sources,
 * the 2020 Selic table and the fixed today, and returns the whole work file. The paper kind, copy
 * count and offset go straight to the writer, so one fixture covers blank sheets, preprinted forms
 * and continuous forms. Free-standing tests check the copy-count rule, the shared-sheet notice,
 * per-taxpayer dispatch and the automatic-debit skip.
 */
#include "print/darf_slip.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/memory_env.h"
#include "print/darf_print_run.h"
#include "print/darf_testutil.h"

namespace dodu::print::darf_test {
namespace {

class DarfSlipTest : public ::testing::Test {
 protected:
  // Members are built in declaration order, and vars_ is declared before src_, so Sources(vars_)
  // reads an already built map.
  DarfSlipTest() : vars_(DeclarationVars()), src_(Sources(vars_)) {}
  // Printed writes its work file under /w, so the directory must exist in the memory env before
  // any test prints.
  void SetUp() override { ASSERT_OK(env_.CreateDir("/w")); }

  // The print work file after `write` ran over a fresh output.
  std::string Printed(const std::function<void(PrintOutput&)>& write) {
    auto out = PrintOutput::Create(env_, "/w/NAO-DOS.TXT");
    EXPECT_TRUE(out.ok());
    write(**out);
    // The output is closed before the file is read back, so the returned bytes include everything
    // the writer put through it.
    EXPECT_OK((*out)->Close());
    return *platform::ReadWholeFile(env_, "/w/NAO-DOS.TXT");
  }
  // The set `d` printed on `paper`; `written` receives the number of slips.
  std::string Set(const Darf& d, DarfPaper paper, int nro_vias, int offset = 0,
                  int* written = nullptr) {
    // An ASSERT inside the lambda only returns from the lambda: the failure is still recorded and
    // the test gets whatever was written up to that point.
    return Printed([&](PrintOutput& out) {
      DarfSlipWriter writer(out, paper, nro_vias, offset);
      auto n = PrintDarfSet(writer, d, src_, Selic2020(), Today());
      ASSERT_OK(n);
      if (written) *written = *n;
    });
  }
  // number starts at first, so the set begins with the first quota of the range first..last.
  Darf Range(Kind kind, int first, int last, const Date& payment) {
    Darf d = HolderDarf(kind, payment);
    d.number = d.first = first;
    d.last = last;
    return d;
  }

  platform::MemoryEnv env_;
  core::VariableMap vars_;
  DarfSources src_;
};

TEST_F(DarfSlipTest, BlankSheetQuotaWithTwoCopies) {
  int written = 0;
  // nro_vias 1 still yields two copies on blank sheets (see DarfCopiesOf below); written counts
  // slips, and the single quota 2 gives one.
  const std::string bytes =
      Set(Range(Kind::kQuota, 2, 2, D(2020, 7, 15)), DarfPaper::kBlankSheet, 1, 0, &written);
  EXPECT_EQ(written, 1);
  ExpectGolden("darf_blank_quota.txt", bytes);
}

TEST_F(DarfSlipTest, BlankSheetRangeOfFutureQuotasLeavesInterestAndTotalBlank) {
  Darf d = Range(Kind::kQuota, 2, 3, D(2020, 7, 15));
  // Clearing same_month is what makes quotas 2 and 3 future ones here; two slips come out, and
  // rows 09 and 10 print with an empty value box.
  d.same_month = false;
  int written = 0;
  const std::string bytes = Set(d, DarfPaper::kBlankSheet, 2, 0, &written);
  EXPECT_EQ(written, 2);
  EXPECT_NE(bytes.find("|09-Valor dos juros    |                  |"), std::string::npos);
  EXPECT_NE(bytes.find("|10-Valor Total        |                  |"), std::string::npos);
  ExpectGolden("darf_blank_quota_range.txt", bytes);
}

// An 8-digit phone went on the slip as "33334-444" (the 9-digit picture laid
// over it from the left) while the printout showed "3333-4444".
TEST_F(DarfSlipTest, PhoneOfEightOrNineDigits) {
  // stored is the phone as kept in the Darf; shown is the fragment expected on the slip, starting
  // at the box's left border.
  struct Case {
    const char* stored;
    const char* shown;
  };
  // Eight digits, with or without a leading blank, split 4-4; nine digits split 5-4.
  for (const Case& c : {Case{"33334444", "|3333-4444 "}, Case{" 33334444", "|3333-4444 "},
                        Case{"987654321", "|98765-4321 "}}) {
    Darf d = Range(Kind::kQuota, 2, 2, D(2020, 7, 15));
    d.phone = c.stored;
    const std::string bytes = Set(d, DarfPaper::kBlankSheet, 1);
    EXPECT_NE(bytes.find(c.shown), std::string::npos) << c.stored;
  }
}

TEST_F(DarfSlipTest, ContinuousFormsCarneLeaoWithOneBelowTheMinimum) {
  tax::CarneRow row;
  row.at(tax::kFromIndividuals, 3) = Dec("6000.00");
  row.at(tax::kDue, 3) = Dec("700.00");
  // Only columns 3 and 4 have tax due, so of the range 2..4 two slips are written, and the 8.00
  // one is among them.
  row.at(tax::kDue, 4) = Dec("8.00");
  src_.carne = {row};
  int written = 0;
  const std::string bytes =
      Set(Range(Kind::kCarneLeao, 2, 4, D(2019, 4, 30)), DarfPaper::kContinuous, 1, 0, &written);
  EXPECT_EQ(written, 2);  // February has nothing due
  ExpectGolden("darf_continuous_carne.txt", bytes);
}

TEST_F(DarfSlipTest, PreprintedDonationMovedDown) {
  // The single payment row is what the children's fund slip is built from. nro_vias 0 on
  // preprinted paper still means two copies, and offset 3 moves the slip down.
  src_.payments = {{"Fundo Nacional da Crianca", "00000000000191", 39, Dec("300.00"), Dec("0")}};
  const std::string bytes =
      Set(Range(Kind::kChildrenFund, 1, 1, D(2020, 6, 10)), DarfPaper::kPreprinted, 0, 3);
  ExpectGolden("darf_preprinted_donation.txt", bytes);
}

TEST_F(DarfSlipTest, SecondSlipStartsAPageOnSheets) {
  // On both kinds of sheet, two slips are separated by exactly one form feed; continuous forms run
  // on without any.
  for (DarfPaper paper : {DarfPaper::kBlankSheet, DarfPaper::kPreprinted}) {
    const std::string bytes = Set(Range(Kind::kQuota, 1, 2, D(2020, 6, 30)), paper, 1);
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), kFormFeed), 1);
  }
  const std::string forms =
      Set(Range(Kind::kQuota, 1, 2, D(2020, 6, 30)), DarfPaper::kContinuous, 1);
  EXPECT_EQ(std::count(forms.begin(), forms.end(), kFormFeed), 0);
}

TEST_F(DarfSlipTest, ZeroPrincipalWritesNothing) {
  const std::string bytes = Printed([](PrintOutput& out) {
    DarfSlipWriter writer(out, DarfPaper::kBlankSheet, 2);
    // A kFree HolderDarf has no principal here, so Write returns false and the work file stays
    // empty.
    Darf d = HolderDarf(Kind::kFree, D(2020, 7, 1));
    EXPECT_FALSE(writer.Write(d));
  });
  EXPECT_EQ(bytes, "");
}

TEST(DarfCopiesTest, AtLeastTwoOnSheetsAndOneOnForms) {
  struct Case {
    DarfPaper paper;
    int nro_vias, copies;
  } cases[] = {{DarfPaper::kBlankSheet, 0, 2}, {DarfPaper::kBlankSheet, 3, 3},
               {DarfPaper::kPreprinted, 1, 2}, {DarfPaper::kContinuous, 1, 1},
               {DarfPaper::kContinuous, 3, 3}, {DarfPaper::kContinuous, 0, 1}};
  // Sheets raise 0 or 1 copies to 2 and keep 3; continuous forms raise 0 to 1 and keep 1 and 3.
  for (const Case& c : cases) EXPECT_EQ(DarfCopiesOf(c.paper, c.nro_vias), c.copies);
}

TEST(DarfBatchTest, NoticeAndDispatchByPrinter) {
  // Of the cases shown, only "Sem Impressora" with two quota slips gets the three-line notice.
  // Only the PDF destinations dispatch each taxpayer. Automatic debit skips quota 2 under "S" but
  // not a late-filing fine.
  EXPECT_TRUE(DarfSharedSheetNotice("NAO DOS", 1, Kind::kQuota).empty());
  EXPECT_TRUE(DarfSharedSheetNotice("NAO DOS", 2, Kind::kCarneLeao).empty());
  EXPECT_TRUE(DarfSharedSheetNotice("HP_LaserJet", 2, Kind::kQuota).empty());
  EXPECT_EQ(DarfSharedSheetNotice("Sem Impressora", 2, Kind::kQuota),
            (std::vector<std::string>{"Usando a impressora \"Sem Impressora\" todos Darfs serão ",
                                      "impressos juntos em uma única folha. Para imprimir ",
                                      "os Darfs individuais troque para uma impressora PDF."}));
  EXPECT_TRUE(DarfDispatchesEachTaxpayer("Arquivo PDF"));
  EXPECT_TRUE(DarfDispatchesEachTaxpayer("cups-pdf"));
  EXPECT_FALSE(DarfDispatchesEachTaxpayer("NAO DOS"));
  EXPECT_FALSE(darf::SkippedByAutomaticDebit(Kind::kLateFilingFine, 1, "S", Date(), Today()));
  EXPECT_TRUE(darf::SkippedByAutomaticDebit(Kind::kQuota, 2, "S", Date(), Today()));
}

}  // namespace
}  // namespace dodu::print::darf_test
