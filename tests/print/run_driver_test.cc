/*
 * Checks RunTaxpayers, which loads each taxpayer through a load hook and prints the chosen pages
 * through a page hook, against an in-memory environment. The fixture's hooks record every page
 * number asked for and every table range passed to the load. The load fails with a Locked status
 * for the CPF held in failing_, so tests can compare what was loaded, printed and skipped. Output
 * goes either through JobFiles, which also leaves a copy per taxpayer, or through a PlainRunOutput
 * over one PrintOutput. Further hooks (abandon, darf, gains, variable income) are set per test and
 * checked through the RunSummary.
 */
#include "print/run_driver.h"

#include <gtest/gtest.h>

#include "platform/memory_env.h"
#include "platform/testutil.h"
#include "print/run_output.h"
#include "print/run_testutil.h"

namespace dodu::print {
namespace {

using testing::PageTexts;

// The printed lists and the page order in the job follow this order. CARLA has a single word, so
// her copy's name carries just that word after the CPF.
const RunTaxpayer kAna{"11144477735", "ANA MARIA SOUZA", ""};
const RunTaxpayer kBruno{"52998224725", "BRUNO LIMA", ""};
const RunTaxpayer kCarla{"39053344705", "CARLA", ""};

class RunDriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The job and the copies are written under /w, so the directory must exist before any
    // PrintOutput or JobFiles is created.
    ASSERT_OK(env_.CreateDir("/w"));
    // A page hook writing one marker line a page: "<CPF> page <n>".
    hooks_.page = [this](PrintOutput& out, const DeclarationData& d, const RunAnswers&, int page) {
      // Recording every page lets tests compare the exact sequence the driver asked for, across
      // copies and taxpayers.
      pages_.push_back(page);
      out.Say(0, 0, d.vars.Text("CPF") + " page " + std::to_string(page));
      out.Eject();
      return Status::Ok();
    };
    hooks_.load = [this](const RunTaxpayer& t, std::optional<TableRange> range) {
      // The recorded range shows what the driver asked the load for; the failing taxpayer's status
      // message is what the skip reason is later expected to contain.
      ranges_.push_back(range);
      if (t.cpf == failing_) return Result<DeclarationData>(Status::Locked("IMP0220.DBF locked"));
      // Only CPF is declared, since it is all the page hook reads.
      DeclarationData d;
      d.vars.Declare("CPF", core::Value(t.cpf));
      return Result<DeclarationData>(d);
    };
  }

  // The dereference expects the file to exist, so call this only after the output was finished or
  // closed.
  std::string Job() { return *platform::ReadWholeFile(env_, "/w/NAO-DOS.TXT"); }

  platform::MemoryEnv env_;
  RunHooks hooks_;
  std::vector<int> pages_;
  std::vector<std::optional<TableRange>> ranges_;
  // Empty by default, so no load fails unless a test sets a CPF here.
  std::string failing_;
};

TEST_F(RunDriverTest, MarkedTaxpayersGoIntoOneJobWithTheirCopies) {
  auto files = JobFiles::Start(env_, "/w", true);
  ASSERT_OK(files.status());
  RunRequest req;
  // Report 2 with page set 3 asks the load for tables 1 to 20 and prints pages 1 to 4 for each
  // taxpayer.
  req.queimp = 2;
  req.quepag = 3;  // pages 1..4
  req.whom = Whom::kMarked;
  Result<RunSummary> s = RunTaxpayers(**files, req, RunAnswers{}, hooks_, {kAna, kBruno, kCarla});
  ASSERT_OK(s.status());
  // The job and copies are read back from /w only after Finish, as they are checked below.
  ASSERT_OK((*files)->Finish());
  EXPECT_EQ(s->printed, (std::vector<std::string>{kAna.cpf, kBruno.cpf, kCarla.cpf}));
  EXPECT_TRUE(s->skipped.empty());
  EXPECT_EQ(ranges_.front(), (TableRange{1, 20}));

  const auto pages = PageTexts(Job());
  // Three taxpayers of four pages: Ana at 0..3, Bruno at 4..7, Carla at 8..11.
  ASSERT_EQ(pages.size(), 12u);
  EXPECT_EQ(pages[0][0], kAna.cpf + " page 1");
  EXPECT_EQ(pages[7][0], kBruno.cpf + " page 4");
  EXPECT_EQ(pages[11][0], kCarla.cpf + " page 4");

  // One copy a taxpayer, named CPF + first word + last word, with its own pages.
  const auto ana = PageTexts(*platform::ReadWholeFile(env_, "/w/11144477735ANA SOUZA.TXT"));
  ASSERT_EQ(ana.size(), 4u);
  EXPECT_EQ(ana[3][0], kAna.cpf + " page 4");
  EXPECT_TRUE(env_.Exists("/w/52998224725BRUNO LIMA.TXT"));
  EXPECT_TRUE(env_.Exists("/w/39053344705CARLA.TXT"));
  EXPECT_FALSE(env_.Exists("/w/PROV-DOS.TXT"));
}

TEST_F(RunDriverTest, ATaxpayerThatFailsToLoadIsSkippedNotPrintedEmpty) {
  // A declaration whose tables could not be read was printed with whatever the
  // variables held (the previous taxpayer's or none). It is reported and skipped.
  failing_ = kBruno.cpf;
  auto files = JobFiles::Start(env_, "/w", true);
  ASSERT_OK(files.status());
  RunRequest req;
  req.quepag = 5;  // page 1
  req.whom = Whom::kAll;
  Result<RunSummary> s = RunTaxpayers(**files, req, RunAnswers{}, hooks_, {kAna, kBruno, kCarla});
  ASSERT_OK(s.status());
  ASSERT_OK((*files)->Finish());
  EXPECT_EQ(s->printed, (std::vector<std::string>{kAna.cpf, kCarla.cpf}));
  ASSERT_EQ(s->skipped.size(), 1u);
  EXPECT_EQ(s->skipped[0].taxpayer.cpf, kBruno.cpf);
  EXPECT_NE(s->skipped[0].reason.find("IMP0220.DBF"), std::string::npos);
  const auto pages = PageTexts(Job());
  // Only Ana's page at 0 and Carla's at 1, with nothing between them for Bruno.
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[1][0], kCarla.cpf + " page 1");
  // A skipped taxpayer gets no copy either.
  EXPECT_FALSE(env_.Exists("/w/52998224725BRUNO LIMA.TXT"));
}

TEST_F(RunDriverTest, CopiesAbandonAndTheEndOfASingleTaxpayer) {
  auto out = PrintOutput::Create(env_, "/w/NAO-DOS.TXT");
  ASSERT_OK(out.status());
  PlainRunOutput output(**out);
  RunRequest req;
  req.queimp = 1;
  req.quepag = 4;
  req.copies = 2;
  ASSERT_OK(RunTaxpayers(output, req, RunAnswers{}, hooks_, {kAna}).status());
  // Two copies repeat the whole four-page set in order rather than each page twice.
  EXPECT_EQ(pages_, (std::vector<int>{1, 2, 3, 4, 1, 2, 3, 4}));

  // Esc between pages: the run stops after that page, what was printed stays.
  pages_.clear();
  int asked = 0;
  // Asked after each page: true on the third ask stops the run after page 3, Ana counts as
  // printed, and Bruno is never reached.
  hooks_.abandon = [&asked] { return ++asked == 3; };
  Result<RunSummary> s = RunTaxpayers(output, req, RunAnswers{}, hooks_, {kAna, kBruno});
  ASSERT_OK(s.status());
  EXPECT_TRUE(s->abandoned);
  EXPECT_EQ(pages_, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(s->printed, (std::vector<std::string>{kAna.cpf}));
}

TEST_F(RunDriverTest, ReportsWithoutTheirRoutineSkipEveryTaxpayer) {
  auto out = PrintOutput::Create(env_, "/w/NAO-DOS.TXT");
  ASSERT_OK(out.status());
  PlainRunOutput output(**out);
  // Neither report has a routine set in these hooks, so both taxpayers are skipped before any load
  // or page.
  for (int queimp : {5, 12}) {
    RunRequest req;
    req.queimp = queimp;
    req.whom = Whom::kAll;
    Result<RunSummary> s = RunTaxpayers(output, req, RunAnswers{}, hooks_, {kAna, kBruno});
    ASSERT_OK(s.status());
    EXPECT_TRUE(s->printed.empty()) << queimp;
    EXPECT_EQ(s->skipped.size(), 2u) << queimp;
  }
  EXPECT_TRUE(ranges_.empty());  // nothing was even loaded
  EXPECT_TRUE(pages_.empty());
  ASSERT_OK((*out)->Close());
  // Nothing was written, so the closed job is empty.
  EXPECT_EQ(Job(), "");

  // With the DARF routine set, report 5 calls it instead of pages.
  int darfs = 0;
  // Once darf is set, report 5 calls it once per taxpayer and never the page hook.
  hooks_.darf = [&darfs](PrintOutput&, const DeclarationData&, const RunAnswers&) {
    ++darfs;
    return Status::Ok();
  };
  RunRequest req;
  req.queimp = 5;
  auto out2 = PrintOutput::Create(env_, "/w/OTHER.TXT");
  ASSERT_OK(out2.status());
  PlainRunOutput output2(**out2);
  ASSERT_OK(RunTaxpayers(output2, req, RunAnswers{}, hooks_, {kAna, kBruno}).status());
  EXPECT_EQ(darfs, 2);
  EXPECT_TRUE(pages_.empty());
}

TEST_F(RunDriverTest, WholeDeclarationEndsWithItsStatements) {
  auto out = PrintOutput::Create(env_, "/w/NAO-DOS.TXT");
  ASSERT_OK(out.status());
  PlainRunOutput output(**out);
  std::vector<std::string> parts;
  hooks_.gains = [&parts](PrintOutput&, const DeclarationData&, const RunAnswers&) {
    parts.push_back("gains");
    return Status::Ok();
  };
  hooks_.variable_income = [&parts](PrintOutput&, const DeclarationData&, const RunAnswers&) {
    parts.push_back("variable income");
    return Status::Ok();
  };
  // TEMRURAL "S" and one row in table 11 give the declaration rural pages and a note, neither of
  // which has a hook.
  hooks_.load = [](const RunTaxpayer& t, std::optional<TableRange>) {
    DeclarationData d;
    d.vars.Declare("CPF", core::Value(t.cpf));
    d.vars.Declare("TEMRURAL", core::Value(std::string("S")));
    d.tables[11].push_back(core::VariableMap{});  // a note
    return Result<DeclarationData>(d);
  };
  RunRequest req;
  req.queimp = 1;
  // Report 1 with page set 1 is the whole declaration: pages 1 to 5, then the gains hook, then the
  // variable-income hook.
  req.quepag = 1;
  Result<RunSummary> s = RunTaxpayers(output, req, RunAnswers{}, hooks_, {kAna});
  ASSERT_OK(s.status());
  // Pages 1..5, then the gains and the statements in place of the gains report.
  EXPECT_EQ(pages_, (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(parts, (std::vector<std::string>{"gains", "variable income"}));
  // No routine for the notes and the rural pages: said, not pretended.
  EXPECT_EQ(s->omitted, (std::vector<std::string>{"notes", "rural"}));
}

// Only what the taxpayer has is named as left out: a gain of kinds 1 to 3
// (a variable-income row, kind 4, is printed by the statements).
TEST_F(RunDriverTest, OmittedPartsAreThoseTheTaxpayerHas) {
  // kinds gives the TIPO_BEM of each table 7 row, note adds one row to table 11, and omitted is
  // the list expected back.
  struct Case {
    std::vector<int> kinds;  // TIPO_BEM of the table 07 rows
    bool note;
    std::vector<std::string> omitted;
  } cases[] = {
      {{}, false, {}},
      {{4}, false, {}},
      {{4, 2}, false, {"gains"}},
      {{}, true, {"notes"}},
  };
  for (const Case& c : cases) {
    auto out = PrintOutput::Create(env_, "/w/NAO-DOS.TXT");
    ASSERT_OK(out.status());
    PlainRunOutput output(**out);
    hooks_.load = [&c](const RunTaxpayer& t, std::optional<TableRange>) {
      DeclarationData d;
      d.vars.Declare("CPF", core::Value(t.cpf));
      for (int kind : c.kinds) {
        core::VariableMap row;
        // TIPO_BEM is stored as a decimal; per the cases only kinds 1 to 3 make "gains" omitted,
        // so {4, 2} names it and {4} does not.
        row.Declare("TIPO_BEM", core::Value(core::Decimal::FromInt(kind)));
        d.tables[7].push_back(std::move(row));
      }
      if (c.note) d.tables[11].push_back(core::VariableMap{});
      return Result<DeclarationData>(d);
    };
    RunRequest req;
    // A default request; only the rows loaded decide the omitted list.
    Result<RunSummary> s = RunTaxpayers(output, req, RunAnswers{}, hooks_, {kAna});
    ASSERT_OK(s.status());
    EXPECT_EQ(s->omitted, c.omitted) << c.kinds.size() << " rows, note " << c.note;
  }
}

TEST_F(RunDriverTest, RunVariablesForThePages) {
  core::VariableMap vars;
  RunRequest req;
  req.queimp = 2;
  req.quepag = 7;
  RunAnswers answers;
  answers.csopag = "N";
  answers.ndesini = 10;
  answers.separators = SeparatorsFor("NAO DOS");
  // Separators for "NAO DOS" give an 80-wide underscore line in LIN_DIV1; QUEPAG comes from the
  // request and CSOPAG and NDESINI from the answers.
  DeclareRunVariables(vars, req, answers);
  EXPECT_EQ(vars.Text("CSOPAG"), "N");
  EXPECT_EQ(vars.Number("NDESINI"), core::Decimal::FromInt(10));
  EXPECT_EQ(vars.Text("LIN_DIV1"), std::string(80, '_'));
  EXPECT_EQ(vars.Number("QUEPAG"), core::Decimal::FromInt(7));
  // CANOAN is 2019 though nothing in the request or answers sets it.
  EXPECT_EQ(vars.Text("CANOAN"), "2019");
}

}  // namespace
}  // namespace dodu::print
