// The real program in a real terminal (tmux): the declaration check of the
// main menu ("Declaração" › "Conferência") on the demonstration taxpayer,
// ending with the list of his warnings. Skipped where tmux or the built
// program is missing.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/env.h"
#include "shell/internal/demo_install.h"
#include "shell/tmux_demo.h"
#include "store/catalogue.h"
#include "store/table.h"

namespace dodu::shell {
namespace {

class TmuxConferenceTest : public testing::TmuxDemoTest {
 protected:
  TmuxConferenceTest() : TmuxDemoTest("dodu_conference") {}
};

TEST_F(TmuxConferenceTest, Option13ChecksTheTaxpayerAndListsHisWarnings) {
  const std::string demo = folder_ + "/demo";
  std::unique_ptr<platform::Env> env = platform::NewPosixEnv();
  ASSERT_TRUE(InstallDemo(*env, demo, ::dodu::testing::SourceDir() + "/data").ok());
  {
    // A dependant typed without a name: an error of the people stage.
    store::NameContext names;
    auto table = store::Table::Open(
        *env, demo + "/" + store::TableFileName(*store::FindTable(3), names) + ".DBF",
        store::Sharing::kExclusive);
    ASSERT_TRUE(table.ok()) << table.status().ToString();
    store::Record r = (*table)->BlankRecord();
    ASSERT_TRUE(r.PutText("CPF", kDemoTaxpayerCpf).ok());
    ASSERT_TRUE(r.PutNumber("CODIDEPEN", core::Decimal::FromInt(21)).ok());
    ASSERT_TRUE(r.PutText("CPFDEPEN", "98765432100").ok());
    ASSERT_TRUE(r.PutDate("DATADEPEN", *core::Date::FromYmd(2010, 4, 1)).ok());
    ASSERT_TRUE((*table)->Append(r).ok());
  }
  ASSERT_NO_FATAL_FAILURE(StartDemo(demo));

  // "Declaração", its third item: "Conferência".
  Keys("C-F10");
  Keys("Down Down Down Enter");
  ASSERT_TRUE(WaitFor("Pasta atual")) << Capture();
  Keys(kDemoTaxpayerCpf);
  ASSERT_TRUE(WaitFor("Pendências do CP", 20)) << Capture();
  EXPECT_NE(Capture().find("Falta o nome do dependente ou alimentando"), std::string::npos)
      << Capture();
}

}  // namespace
}  // namespace dodu::shell
