// The gains report on a station: page 6 asks the operator through the
// station's prompts (or, in the batch, prints every gain), with the country
// names of the installation's table 60; the later pages without a routine are
// refused as before.
#include "declaration/gains_report.h"

#include <gtest/gtest.h>

#include <deque>

#include "declaration/rural_reports.h"
#include "declaration/station.h"
#include "declaration/testutil.h"
#include "gains/gains_fixture.h"
#include "platform/memory_env.h"
#include "print/gain_statement_testutil.h"
#include "print/run_driver.h"
#include "print/run_testutil.h"

namespace dodu::declaration {
namespace gains_report_test {

// The operator of page 6: the kind, the numbers and the answers in order.
class GainsReportOperator final : public Prompts {
 public:
  std::optional<bool> YesNo(const std::vector<std::string>& lines, const std::string&) override {
    asked.push_back(lines.front());
    return false;
  }
  std::optional<int> Number(const std::string& prompt, const std::string&, int digits,
                            int) override {
    asked.push_back(prompt);
    EXPECT_EQ(digits, 2);
    if (numbers.empty()) return std::nullopt;
    const int n = numbers.front();
    numbers.pop_front();
    return n;
  }
  int ChooseNumbered(const std::vector<std::string>& lines) override {
    choices = lines;
    return kind;
  }
  int kind = 0;
  std::deque<int> numbers;
  std::vector<std::string> choices, asked;
};

class GainsReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::MakeFolders(mem_, "/r");
    station_.ctx.installation_folder = "/r/inst";
    station_.ctx.data_folder = "/r/data";
    station_.ctx.work_folder = "/r/work01";
    const gains::testing::SixGains six = gains::testing::MakeSixGains();
    data_ = print::gain_testing::GainsDeclaration();
    for (const gains::Gain& g : six.gains) print::gain_testing::AddGain(data_, g, six.costs);
  }

  // The titles of the statements page `page` prints with `choice`.
  std::vector<std::string> Page(GainsChoice choice, int page, Status& status) {
    print::PrintoutSettings s;
    UseGainsReport(s, station_, choice);
    const std::string bytes = print::gain_testing::PrintedBytes(
        [&](print::PrintOutput& out) { status = s.later(out, data_, page); });
    std::vector<std::string> titles;
    for (const auto& p : print::testing::PageTexts(bytes)) {
      if (p.size() > 2 && p[2].find("N. ") != std::string::npos) {
        titles.push_back(p[2].substr(p[2].find("N. ")));
      }
    }
    return titles;
  }

  platform::MemoryEnv mem_;
  platform::RecordingSink sink_;
  store::RecordingWaitObserver wait_;
  GainsReportOperator operator_;
  StationContext station_{mem_, sink_, wait_, operator_};
  print::DeclarationData data_;
};

TEST_F(GainsReportTest, TheOperatorChoosesTheGainOnAStation) {
  operator_.kind = 2;
  operator_.numbers = {5};
  Status status;
  EXPECT_EQ(Page(GainsChoice::kAsk, 6, status),
            (std::vector<std::string>{"N. 05  BENS MOVEIS", "N. 05  BENS MOVEIS"}));
  EXPECT_TRUE(status.ok()) << status.ToString();
  EXPECT_EQ(operator_.choices, print::GainKindItems());
  EXPECT_EQ(operator_.asked.back(), "Imprime outro ganho?");
}

TEST_F(GainsReportTest, TheBatchPrintsEveryGainAskingNothing) {
  Status status;
  const std::vector<std::string> titles = Page(GainsChoice::kEvery, 6, status);
  EXPECT_TRUE(status.ok());
  EXPECT_NE(std::find(titles.begin(), titles.end(), "N. 06  MOEDA EM ESPECIE"), titles.end());
  EXPECT_TRUE(operator_.choices.empty());
  EXPECT_TRUE(operator_.asked.empty());
}

TEST_F(GainsReportTest, OtherLaterPagesHaveNoRoutine) {
  Status status;
  EXPECT_TRUE(Page(GainsChoice::kEvery, 13, status).empty());
  EXPECT_EQ(status.code(), StatusCode::kInvalid);
  EXPECT_EQ(status.message(), print::kNoRoutineReason);
  // The rural annex has its routine: a taxpayer without rural activity gets
  // its reason and no page.
  EXPECT_TRUE(Page(GainsChoice::kEvery, 14, status).empty());
  EXPECT_EQ(status.code(), StatusCode::kNotFound);
  EXPECT_EQ(status.message(), kNoRural);
}

}  // namespace gains_report_test
}  // namespace dodu::declaration
