// The real program in a real terminal (tmux) walking the "Opções" menu to its
// short actions over the demonstration folder. Skipped where tmux or the built
// program is missing.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/decimal.h"
#include "platform/env.h"
#include "shell/internal/demo_install.h"
#include "shell/tmux_demo.h"
#include "store/catalogue.h"
#include "store/table.h"

namespace dodu::shell {
namespace {

class TmuxMenuActionsTest : public testing::TmuxDemoTest {
 protected:
  TmuxMenuActionsTest() : TmuxDemoTest("dodu_menu_actions") {}

  // The demo's table 02 (income from legal entities), opened as asked.
  Result<std::unique_ptr<store::Table>> IncomeTable(platform::Env& env, const std::string& demo,
                                                    store::Sharing sharing) {
    store::NameContext names;
    return store::Table::Open(
        env, demo + "/" + store::TableFileName(*store::FindTable(2), names) + ".DBF", sharing);
  }
};

TEST_F(TmuxMenuActionsTest, OneCentMarkersRemovedFromTheOptionsMenu) {
  const std::string demo = folder_ + "/demo";
  std::unique_ptr<platform::Env> env = platform::NewPosixEnv();
  ASSERT_TRUE(InstallDemo(*env, demo, ::dodu::testing::SourceDir() + "/data").ok());
  uint32_t added = 0;
  {
    auto table = IncomeTable(*env, demo, store::Sharing::kExclusive);
    ASSERT_TRUE(table.ok()) << table.status().ToString();
    store::Record r = (*table)->BlankRecord();
    ASSERT_TRUE(r.PutText("CPF", kDemoTaxpayerCpf).ok());
    ASSERT_TRUE(r.PutText("I1_2", "FONTE COM CENTAVO DE AVISO").ok());
    ASSERT_TRUE(r.PutNumber("I1_33", core::Decimal::FromScaled(1, 2)).ok());
    ASSERT_TRUE(r.PutNumber("I1_32", core::Decimal::FromScaled(500, 2)).ok());
    auto n = (*table)->Append(r);
    ASSERT_TRUE(n.ok()) << n.status().ToString();
    added = n->value;
  }
  ASSERT_NO_FATAL_FAILURE(StartDemo(demo));

  // "Opções", its last item ("Preencher Cidades"), three up: "Retira R$0,01 tela F1".
  Keys("C-F10");
  Keys("Right Down End Up Up Up Enter");
  ASSERT_TRUE(WaitFor("Retira os centavos de aviso")) << Capture();
  EXPECT_NE(Capture().find("das declarações na pasta"), std::string::npos) << Capture();
  Keys("S");
  ASSERT_TRUE(WaitFor("Pronto!")) << Capture();
  EXPECT_NE(Capture().find("Centavos Retirados"), std::string::npos) << Capture();
  Keys("Enter");
  ASSERT_NO_FATAL_FAILURE(Leave());

  auto table = IncomeTable(*env, demo, store::Sharing::kShared);
  ASSERT_TRUE(table.ok()) << table.status().ToString();
  auto r = (*table)->Read(store::RecNo{added});
  ASSERT_TRUE(r.ok()) << r.status().ToString();
  EXPECT_EQ(r->GetNumber("I1_33")->ToFixed(2), "0.00");
  EXPECT_EQ(r->GetNumber("I1_32")->ToFixed(2), "5.00");
}

}  // namespace
}  // namespace dodu::shell
