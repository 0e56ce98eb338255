// The declaration printout as a print run's page routine: the run's
// selection, answers and the station's settings must reach FOLHA, and a page
// of another report without its routine must not print an empty sheet.
#include "print/run_folha.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "core/codepage.h"
#include "folha_testutil.h"
#include "print/run_output.h"

namespace dodu::print {
namespace {

using folha_test::CompleteFamily;
using folha_test::Day;

// One parameterised case: the request's report and page set, optional edits to the answers and the
// settings, strings that must and must not appear in the work file, and the dash-rule width to
// check.
struct RunCase {
  const char* name;
  int queimp, quepag;
  std::function<void(RunAnswers&)> answers;
  std::function<void(PrintoutSettings&)> settings;
  std::vector<std::string> present, absent;
  int rule = 0;  // the width of the page's "-" rules (79 or 80), 0: not checked
};

// gtest calls this to show a failing case by its name instead of its bytes.
void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

// The lengths of the runs of "-" in `text`.
std::set<size_t> DashRuns(const std::string& text) {
  std::set<size_t> out;
  // Walks each maximal run of dashes; a run ending the text makes find_first_not_of return npos,
  // which min clamps to the text size. For "a--b---" the set is {2, 3}, and runs of equal length
  // collapse into one entry.
  for (size_t at = text.find('-'); at != std::string::npos;) {
    const size_t end = std::min(text.find_first_not_of('-', at), text.size());
    out.insert(end - at);
    at = text.find('-', end);
  }
  return out;
}

PrintoutSettings BaseSettings() {
  // A fixed date and clock keep the printed headers predictable; status code 3 maps to EM REVISAO,
  // any other code to empty text.
  PrintoutSettings s;
  s.today = Day(2020, 4, 15);
  s.time = "10:30:00";
  s.status_text = [](int code) { return code == 3 ? std::string("EM REVISAO") : std::string(); };
  return s;
}

class RunFolhaTest : public ::testing::TestWithParam<RunCase> {
 protected:
  // One taxpayer printed by RunTaxpayers with the printout's hooks; the text
  // of the work file.
  std::string Run(const RunRequest& request, const RunAnswers& answers,
                  const PrintoutSettings& settings, RunSummary* summary = nullptr,
                  const DeclarationData& data = CompleteFamily()) {
    EXPECT_TRUE(env_.CreateDir("/w").ok());
    auto out = PrintOutput::Create(env_, "/w/NAO-DOS.TXT");
    EXPECT_TRUE(out.ok());
    RunHooks hooks;
    // The load ignores taxpayer and range and returns the captured data; data and settings are
    // captured by reference, which holds because RunTaxpayers returns before Run does.
    hooks.load = [&data](const RunTaxpayer&, std::optional<TableRange>) {
      return Result<DeclarationData>(data);
    };
    // The printout's hooks get the station's settings through this getter.
    UseDeclarationPrintout(hooks, [&settings] { return settings; });
    PlainRunOutput output(**out);
    Result<RunSummary> r = RunTaxpayers(output, request, answers, hooks,
                                        {{"12345678909", "MARIA DAS DORES SILVA", ""}});
    EXPECT_TRUE(r.ok()) << r.status().ToString();
    // The summary is copied out only when asked for and the run succeeded.
    if (summary != nullptr && r.ok()) *summary = *r;
    // Closing before the read makes the written text visible; a failed read yields empty text.
    EXPECT_TRUE((*out)->Close().ok());
    auto bytes = platform::ReadWholeFile(env_, "/w/NAO-DOS.TXT");
    return bytes.ok() ? *bytes : std::string();
  }

  platform::MemoryEnv env_;
};

TEST_P(RunFolhaTest, SelectionAnswersAndSettingsReachThePrintout) {
  const RunCase& c = GetParam();
  RunRequest request;
  request.queimp = c.queimp;
  request.quepag = c.quepag;
  RunAnswers answers;
  if (c.answers) c.answers(answers);
  PrintoutSettings settings = BaseSettings();
  if (c.settings) c.settings(settings);
  const std::string text = Run(request, answers, settings);
  for (const std::string& s : c.present) EXPECT_NE(text.find(s), std::string::npos) << s;
  for (const std::string& s : c.absent) EXPECT_EQ(text.find(s), std::string::npos) << s;
  // 80 dashes are expected for NAO DOS and 79 for other destinations, and the other width must not
  // appear anywhere.
  if (c.rule != 0) {
    const std::set<size_t> runs = DashRuns(text);
    EXPECT_TRUE(runs.count(static_cast<size_t>(c.rule)));
    EXPECT_FALSE(runs.count(static_cast<size_t>(c.rule == 80 ? 79 : 80)));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RunFolhaTest,
    ::testing::Values(
        RunCase{"StatusTextOfTheTaxpayersCode", 1, 5, {}, {}, {"EM REVISAO"}, {}},
        RunCase{"OfficialSummaryTitledWithTheClock", 1, 10, {}, {}, {"10:30:00", "15/04/2020"}, {}},
        RunCase{"OfficeLayoutHasNoTaxPaidBlock", 2, 7, {}, {}, {"HOSPITAL EPSILON"},
                {"Imposto Complementar:"}},
        RunCase{"OfficialLayoutHasTheTaxPaidBlock", 1, 7, {}, {}, {"Imposto Complementar:"}, {}},
        RunCase{"PaymentsOfTheCodeRangeOnly", 1, 7,
                [](RunAnswers& a) {
                  // Choice N with codes 10..10 keeps the payment coded 10 and drops the others.
                  a.csopag = "N";
                  a.ndesini = 10;
                  a.ndesfim = 10;
                },
                {}, {"HOSPITAL EPSILON"}, {"COLEGIO DELTA"}},
        RunCase{"AssetsOfTheCodeRangeOnly", 1, 8,
                [](RunAnswers& a) {
                  // Choice 2 with codes 21..21 keeps the asset coded 21, so "Sem Bens" must not
                  // appear.
                  a.csopag = "2";
                  a.ndesini = 21;
                  a.ndesfim = 21;
                },
                {}, {"AUTOMOVEL MARCA X"}, {"APLICACAO EM CDB", "Sem Bens"}},
        RunCase{"NoAssetInTheCodeRange", 1, 8,
                [](RunAnswers& a) {
                  // No asset lies in 90..99, so the printout says so instead of listing any.
                  a.csopag = "2";
                  a.ndesini = 90;
                  a.ndesfim = 99;
                },
                {}, {"Sem Bens na condicao pedida! "}, {"AUTOMOVEL MARCA X"}},
        RunCase{"EveryAssetWhenAllAreAsked", 1, 8,
                [](RunAnswers& a) {
                  // Choice 1 lists every asset even though ndesini 90 matches none.
                  a.csopag = "1";
                  a.ndesini = 90;
                },
                {}, {"AUTOMOVEL MARCA X", "APLICACAO EM CDB"}, {}},
        RunCase{"NaoDosSeparatorsAreEightyWide", 1, 5, {},
                [](PrintoutSettings& s) { s.nao_dos = true; }, {}, {}, 80},
        RunCase{"OtherDestinationsSeventyNine", 1, 5, {}, {}, {}, {}, 79}));

// The line that goes on with an asset's description (no item number) is
// printed with its item and left out with it.
TEST_F(RunFolhaTest, ACodeRangeKeepsAnItemsFollowingLineWithIt) {
  // The continuation lines' own codes, 15 and 25, both lie outside 21..21, yet the first stays
  // with the car while the CDB's is dropped with the CDB.
  DeclarationData d = CompleteFamily();
  d.tables[4].push_back(folha_test::Record({{"I7_0", folha_test::D("15")},
                                            {"I7_2", std::string("SEGUE O AUTOMOVEL")},
                                            {"I7_4", folha_test::D("1")}}));
  d.tables[4].push_back(folha_test::Record({{"I7_0", folha_test::D("25")},
                                            {"I7_2", std::string("SEGUE O CDB")},
                                            {"I7_4", folha_test::D("2")}}));
  RunRequest request;
  request.quepag = 8;
  RunAnswers answers;
  answers.csopag = "2";
  answers.ndesini = answers.ndesfim = 21;
  const std::string text = Run(request, answers, BaseSettings(), nullptr, d);
  EXPECT_NE(text.find("SEGUE O AUTOMOVEL"), std::string::npos);
  EXPECT_EQ(text.find("SEGUE O CDB"), std::string::npos);
}

// Page set 8, choice 3: only the items whose details are pending by their
// marks (with the line that goes on with such an item); none pending is said.
TEST_F(RunFolhaTest, OnlyTheAssetsWithPendingDetails) {
  struct Case {
    const char* car_mark;
    const char* cdb_mark;
    std::vector<std::string> present, absent;
  } cases[] = {
      {"S", "P", {"APLICACAO EM CDB", "SEGUE O CDB"}, {"AUTOMOVEL MARCA X", "Sem Bens"}},
      {"N", "S", {"AUTOMOVEL MARCA X"}, {"APLICACAO EM CDB", "SEGUE O CDB"}},
      // A car without a mark needs its registration; the CDB's blank mark too.
      {"", "", {"AUTOMOVEL MARCA X", "APLICACAO EM CDB"}, {"Sem Bens"}},
      {"S", "S", {"Sem Bens com pendencia!"}, {"AUTOMOVEL MARCA X", "APLICACAO EM CDB"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.car_mark) + "/" + c.cdb_mark);
    DeclarationData d = CompleteFamily();
    // Per the cases, only mark S keeps an item off the list; N, P and blank all leave it pending.
    d.tables[4][0].Declare("JA_FEZ", std::string(c.car_mark));
    d.tables[4][1].Declare("JA_FEZ", std::string(c.cdb_mark));
    d.tables[4].push_back(folha_test::Record({{"I7_0", folha_test::D("25")},
                                              {"I7_2", std::string("SEGUE O CDB")},
                                              {"I7_4", folha_test::D("2")}}));
    RunRequest request;
    request.quepag = 8;
    RunAnswers answers;
    answers.csopag = "3";
    // A fresh environment gives each case an empty /w and work file.
    env_ = platform::MemoryEnv();
    const std::string text = Run(request, answers, BaseSettings(), nullptr, d);
    for (const std::string& p : c.present) EXPECT_NE(text.find(p), std::string::npos) << p;
    for (const std::string& a : c.absent) EXPECT_EQ(text.find(a), std::string::npos) << a;
  }
}

// A page of another report (page set 6 is page 17, the income from
// individuals) without its routine: the taxpayer is reported, nothing printed.
TEST_F(RunFolhaTest, PageOfAnotherReportWithoutItsRoutineSkipsTheTaxpayer) {
  RunRequest request;
  request.queimp = 2;
  // Report 2 with page set 6 asks for page 17; with no later routine in the settings the taxpayer
  // is skipped, and the reason is compared in code page 850.
  request.quepag = 6;
  RunSummary summary;
  const std::string text = Run(request, RunAnswers{}, BaseSettings(), &summary);
  EXPECT_EQ(text, "");
  EXPECT_TRUE(summary.printed.empty());
  ASSERT_EQ(summary.skipped.size(), 1u);
  EXPECT_NE(summary.skipped[0].reason.find(core::Cp850(kNoRoutineReason)), std::string::npos)
      << summary.skipped[0].reason;
}

TEST_F(RunFolhaTest, PageOfAnotherReportGoesToItsRoutine) {
  RunRequest request;
  request.queimp = 2;
  request.quepag = 6;
  PrintoutSettings settings = BaseSettings();
  std::vector<int> asked;
  // The routine gets the page number asked for, here 17, and prints it itself; the taxpayer then
  // counts as printed.
  settings.later = [&asked](PrintOutput& out, const DeclarationData&, int page) {
    asked.push_back(page);
    out.Say(0, 0, "PAGINA DE PESSOA FISICA");
    return Status::Ok();
  };
  RunSummary summary;
  const std::string text = Run(request, RunAnswers{}, settings, &summary);
  EXPECT_EQ(asked, std::vector<int>{17});
  EXPECT_NE(text.find("PAGINA DE PESSOA FISICA"), std::string::npos);
  EXPECT_EQ(summary.printed.size(), 1u);
}

}  // namespace
}  // namespace dodu::print
