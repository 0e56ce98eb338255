// F5 in the taxpayer selection of the real program (tmux, demonstration
// installation): the corrected tax list shows the demo taxpayer's refund with
// the SELIC interest of the demo's register up to the day the program is
// told is today. Skipped where tmux or the built program is missing.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/env.h"
#include "shell/tmux_demo.h"

namespace dodu::shell {
namespace {

class TmuxCorrectedListTest : public testing::TmuxDemoTest {
 protected:
  TmuxCorrectedListTest() : TmuxDemoTest("dodu_corrected_list") {}
};

TEST_F(TmuxCorrectedListTest, F5InTheSelectionShowsTheRefundCorrectedToToday) {
  const std::string demo = folder_ + "/demo";
  std::unique_ptr<platform::Env> env = platform::NewPosixEnv();
  ASSERT_TRUE(InstallDemo(*env, demo, ::dodu::testing::SourceDir() + "/data").ok());
  {
    // The demo taxpayer with a refund of 1.000,00 in the register.
    auto table = store::Table::Open(
        *env, demo + "/" + store::TableFileName(*store::FindTable(9), store::NameContext{}) + ".DBF",
        store::Sharing::kExclusive);
    ASSERT_TRUE(table.ok()) << table.status().ToString();
    bool found = false;
    for (uint32_t i = 1; i <= (*table)->record_count(); ++i) {
      auto r = (*table)->Read(store::RecNo{i});
      ASSERT_TRUE(r.ok());
      if (r->GetTrimmed("CPF").value_or("") != kDemoTaxpayerCpf) continue;
      ASSERT_TRUE(r->PutNumber("IMPPGRE", *core::Decimal::Parse("-1000")).ok());
      ASSERT_TRUE((*table)->Write(store::RecNo{i}, *r).ok());
      found = true;
    }
    ASSERT_TRUE(found);
  }
  // On 15/12/2020 the interest from the deadline is 1 % and the rates of July
  // to November 2020 in the demo's register (0,19 + 0,16 + 0,16 + 0,16 +
  // 0,15): 1,82 %.
  ASSERT_NO_FATAL_FAILURE(StartDemo(demo, "DODU_TODAY=2020-12-15"));
  Keys("M-i");
  ASSERT_TRUE(WaitFor("F1=Nome F2=CPF")) << Capture();
  Keys("F5");
  ASSERT_TRUE(WaitFor("Imposto ou devolução atualizado")) << Capture();
  ASSERT_TRUE(WaitFor("1.018,20")) << Capture();
  EXPECT_NE(Capture().find("MARIA JOS"), std::string::npos) << Capture();
  Escape();
  ASSERT_TRUE(WaitForGone("Imposto ou devolução atualizado")) << Capture();
  Escape();
  ASSERT_TRUE(WaitFor(kMenuBar)) << Capture();
  ASSERT_NO_FATAL_FAILURE(Leave());
}

}  // namespace
}  // namespace dodu::shell
