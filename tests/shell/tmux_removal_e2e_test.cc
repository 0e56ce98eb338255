// The real program in a real terminal (tmux) deleting the demonstration
// taxpayer from the main menu ("e&Xclusão" › "Exclui Declaração" ›
// "Individual") and bringing it back ("Recupera declaração Excluida
// recentemente"), and marking it in the list of several ("Vários"). Skipped where tmux or the built program is missing.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/env.h"
#include "shell/demo_install.h"
#include "shell/tmux_demo.h"
#include "store/catalogue.h"
#include "store/table.h"

namespace dodu::shell {
namespace {

class TmuxRemovalTest : public testing::TmuxDemoTest {
 protected:
  TmuxRemovalTest() : TmuxDemoTest("dodu_removal") {}

  // The demo taxpayer's live and deleted records of table n.
  std::pair<int, int> TaxpayerRecords(const std::string& demo, int n) {
    const std::string path =
        demo + "/" + store::TableFileName(*store::FindTable(n), store::NameContext{}) + ".DBF";
    auto table = store::Table::Open(*env_, path, store::Sharing::kShared);
    if (!table.ok()) return {-1, -1};
    std::pair<int, int> out{0, 0};
    for (uint32_t i = 1; i <= (*table)->record_count(); ++i) {
      auto r = (*table)->Read(store::RecNo{i});
      if (!r.ok() || r->GetTrimmed("CPF").value_or("") != kDemoTaxpayerCpf) continue;
      (r->deleted() ? out.second : out.first)++;
    }
    return out;
  }

  // "Declaração", its seventh item "e&Xclusão", then `path` inside it.
  void ExclusionMenu(const std::string& path) {
    Keys("C-F10");
    Keys("Down Down Down Down Down Down Down Right " + path);
  }

  std::unique_ptr<platform::Env> env_ = platform::NewPosixEnv();
};

TEST_F(TmuxRemovalTest, OneTaxpayerDeletedFromTheMenuAndRecovered) {
  const std::string demo = folder_ + "/demo";
  ASSERT_NO_FATAL_FAILURE(StartDemo(demo));
  const std::pair<int, int> register_before = TaxpayerRecords(demo, 9);
  ASSERT_EQ(register_before.first, 1);

  ExclusionMenu("Right Down Enter");  // "Exclui Declaração" › "Individual"
  ASSERT_TRUE(WaitFor("Pasta atual")) << Capture();
  Keys(std::string("'") + kDemoTaxpayerCpf + "'");
  ASSERT_TRUE(WaitFor("Confirma exclusao do CPF 384.917.562-64")) << Capture();
  EXPECT_NE(Capture().find("Nome:MARIA JOS"), std::string::npos) << Capture();
  Keys("S");
  ASSERT_TRUE(WaitFor("Excluida a declaração de MARIA")) << Capture();
  Keys("Enter");
  ASSERT_TRUE(WaitFor(kMenuBar)) << Capture();
  EXPECT_EQ(TaxpayerRecords(demo, 9), std::make_pair(0, 1));
  EXPECT_EQ(TaxpayerRecords(demo, 4).first, 0);

  ExclusionMenu("Down Down Enter");  // "Recupera declaração Excluida recentemente"
  ASSERT_TRUE(WaitFor("Confirme! 1 contribuinte pode ser recuperado")) << Capture();
  Keys("S");
  ASSERT_TRUE(WaitFor(kMenuBar)) << Capture();
  ASSERT_NO_FATAL_FAILURE(Leave());
  EXPECT_EQ(TaxpayerRecords(demo, 9), std::make_pair(1, 0));
  EXPECT_EQ(TaxpayerRecords(demo, 4).second, 0);
}

TEST_F(TmuxRemovalTest, SeveralDeclarationsMarkedInTheRegisterList) {
  const std::string demo = folder_ + "/demo";
  ASSERT_NO_FATAL_FAILURE(StartDemo(demo));

  ExclusionMenu("Right Enter");  // "Exclui Declaração" › "Vários"
  ASSERT_TRUE(WaitFor("Exclusão de toda a declaração")) << Capture();
  ASSERT_TRUE(WaitFor("Nro. de Contribuintes.")) << Capture();
  Keys("M-+");  // marks every row
  ASSERT_TRUE(WaitFor("│S  │")) << Capture();
  Escape();
  ASSERT_TRUE(WaitFor("Confirma a Exclusão de 1 contribuinte?")) << Capture();
  Keys("S");
  ASSERT_TRUE(WaitFor(kMenuBar)) << Capture();
  ASSERT_NO_FATAL_FAILURE(Leave());
  EXPECT_EQ(TaxpayerRecords(demo, 9), std::make_pair(0, 1));
}

}  // namespace
}  // namespace dodu::shell
