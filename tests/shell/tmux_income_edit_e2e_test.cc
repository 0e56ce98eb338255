// One income line typed on screen 1 of the real program in a real terminal
// (tmux), on the demonstration installation, followed to where the operator
// sees it: the balance of screen 10 while the declaration is still open and
// unsaved, then the figures stored on closing, which must be those the
// batch's calculation of the same declaration prints. Skipped where tmux or
// the built program is missing.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/decimal.h"
#include "platform/env.h"
#include "shell/internal/demo_install.h"
#include "shell/tmux_demo.h"
#include "store/catalogue.h"
#include "store/table.h"

namespace dodu::shell {
namespace {

using core::Decimal;
using namespace core::literals;

class TmuxIncomeEditTest : public testing::TmuxDemoTest {
 protected:
  TmuxIncomeEditTest() : TmuxDemoTest("dodu_income_edit") {}

  // The amount shown after `label` on its row of `screen` ("1.234,56"; blank
  // is zero). nullopt when the label is not on the screen.
  static std::optional<Decimal> AmountAfter(const std::string& screen, const std::string& label) {
    const size_t at = screen.find(label);
    if (at == std::string::npos) return std::nullopt;
    const size_t end = screen.find('\n', at);
    std::string rest = screen.substr(at + label.size(), end == std::string::npos
                                                             ? std::string::npos
                                                             : end - at - label.size());
    std::string digits;
    size_t i = rest.find_first_not_of(' ');
    for (; i < rest.size(); ++i) {
      const char c = rest[i];
      if (c >= '0' && c <= '9') {
        digits += c;
      } else if (c == ',') {
        digits += '.';
      } else if (c != '.') {
        break;  // the end of the amount, or the next column's label when blank
      }
    }
    if (digits.empty()) return Decimal();
    return Decimal::Parse(digits);
  }

  // The demo taxpayer's live records of declaration table `number` in `demo`.
  std::vector<store::Record> StoredRows(const std::string& demo, int number) {
    return DemoTaxpayerRows(*env_, demo, number);
  }

  // Screen 10 opened from the declaration window: the taxable income and the
  // receipts it shows; back in the window after Esc.
  void ReadBalance(Decimal& taxable, Decimal& receipts) {
    Keys("F10");
    ASSERT_TRUE(WaitFor("Total das RECEITAS")) << Capture();
    const std::string screen = Capture();
    const std::optional<Decimal> t = AmountAfter(screen, "Rend. tributável - AltF1");
    const std::optional<Decimal> r = AmountAfter(screen, "Total das RECEITAS.....");
    ASSERT_TRUE(t.has_value() && r.has_value()) << screen;
    taxable = *t;
    receipts = *r;
    Escape();
    ASSERT_TRUE(WaitFor("Alt T sai")) << Capture();
  }

  std::unique_ptr<platform::Env> env_ = platform::NewPosixEnv();
};

TEST_F(TmuxIncomeEditTest, IncomeLineReachesTheBalanceUnsavedAndIsStoredAsTheBatchComputesIt) {
  const std::string demo = folder_ + "/demo";
  ASSERT_NO_FATAL_FAILURE(StartDemo(demo));
  ASSERT_NO_FATAL_FAILURE(OpenDemoTaxpayer());
  Decimal taxable_before, receipts_before;
  ASSERT_NO_FATAL_FAILURE(ReadBalance(taxable_before, receipts_before));
  const size_t lines_before = StoredRows(demo, 2).size();

  ASSERT_NO_FATAL_FAILURE(TypeIncomeLineOfAlfa());

  // Nothing saved yet: the shared table has the lines it had.
  EXPECT_EQ(StoredRows(demo, 2).size(), lines_before);
  Decimal taxable_after, receipts_after;
  ASSERT_NO_FATAL_FAILURE(ReadBalance(taxable_after, receipts_after));
  EXPECT_EQ(taxable_after, taxable_before + "60000"_dec);
  EXPECT_EQ(receipts_after, receipts_before + "60000"_dec);

  ASSERT_NO_FATAL_FAILURE(CloseDeclarationToMainMenu());
  ASSERT_NO_FATAL_FAILURE(Leave());
  EXPECT_EQ(StoredRows(demo, 2).size(), lines_before + 1);

  // Every summary line the batch computes from the saved declaration is the
  // one the program stored on closing.
  const auto [out, status] = RunProgram("batch calc --installation '" + demo + "' --data '" +
                                        demo + "' " + kDemoTaxpayerCpf);
  ASSERT_EQ(status, 0) << out;
  const std::vector<store::Record> stored = StoredRows(demo, 1);
  ASSERT_EQ(stored.size(), 1u);
  std::istringstream lines(out);
  std::string line;
  int compared = 0;
  while (std::getline(lines, line)) {
    const size_t eq = line.find('=');
    if (eq == std::string::npos || line.rfind("I13_", 0) != 0) continue;
    const std::string field = line.substr(0, eq);
    const std::optional<Decimal> batch = Decimal::Parse(line.substr(eq + 1));
    Result<Decimal> saved = stored[0].GetNumber(field);
    if (!batch || !saved.ok()) continue;
    EXPECT_EQ(*saved, *batch) << field;
    ++compared;
  }
  EXPECT_GT(compared, 20) << out;
  Result<Decimal> line01 = stored[0].GetNumber("I13_01");
  ASSERT_TRUE(line01.ok());
  EXPECT_EQ(*line01, taxable_after) << out;
}

}  // namespace
}  // namespace dodu::shell
