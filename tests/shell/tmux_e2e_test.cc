// The real program in a real terminal (tmux): the demonstration installed and
// started, the menu opened with the menu key and walked to a short action,
// Alt T and "S" leave, and the settings record holds what leaving wrote.
// Skipped where tmux or the built program is missing.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "declaration/record_fields.h"
#include "platform/env.h"
#include "shell/internal/demo_install.h"
#include "declaration/settings_defaults.h"
#include "shell/station.h"
#include "shell/tmux_demo.h"
#include "store/table.h"

namespace dodu::shell {
namespace {

class TmuxEndToEndTest : public testing::TmuxDemoTest {
 protected:
  TmuxEndToEndTest() : TmuxDemoTest("dodu_e2e") {}
};

TEST_F(TmuxEndToEndTest, DemoReachesTheMenuRunsAShortActionAndLeavesWritingTheSettings) {
  const std::string demo = folder_ + "/demo";
  ASSERT_NO_FATAL_FAILURE(StartDemo(demo));
  EXPECT_NE(Capture().find("Terminal 00 IR Versão"), std::string::npos) << Capture();

  // Ctrl F10, two to the right ("Selecão"), open it, its last item "Mostra a Selecao".
  Keys("C-F10");
  Keys("Right Right Down End Enter");
  ASSERT_TRUE(WaitFor("Seleçao para impressão")) << Capture();
  EXPECT_NE(Capture().find("DArevu modo Receita"), std::string::npos) << Capture();
  Keys("Enter");
  ASSERT_NO_FATAL_FAILURE(Leave());

  // Leaving wrote the settings back: the operator name a new record leaves blank.
  std::unique_ptr<platform::Env> env = platform::NewPosixEnv();
  auto table = store::Table::Open(*env, demo + "/CONFIG.DBF", store::Sharing::kShared);
  ASSERT_TRUE(table.ok()) << table.status().ToString();
  ASSERT_EQ((*table)->record_count(), 1u);
  auto record = (*table)->Read(store::RecNo{1});
  ASSERT_TRUE(record.ok());
  declaration::FieldValues config = declaration::RecordFields(*record);
  EXPECT_EQ(declaration::CharOf(config, "NRO_TERM"), "00");
  EXPECT_EQ(declaration::CharOf(config, "NOMEAG"), "USUARIO DO TERMINAL 00");
  EXPECT_EQ(declaration::CharOf(config, "ROTADOANO"), demo);
  EXPECT_EQ(declaration::CharOf(config, "ROTAJAVA"), folder_ + "/ProgramasRFB/IRPF2020/APLICACAO/DADOS");
}

TEST_F(TmuxEndToEndTest, DemoTaxpayerIsOpenedCalculatedAndClosedAgain) {
  const std::string demo = folder_ + "/demo";
  ASSERT_NO_FATAL_FAILURE(StartDemo(demo));

  // Alt I: the selection; the demo taxpayer's CPF opens the declaration.
  Keys("M-i");
  ASSERT_TRUE(WaitFor("F1=Nome F2=CPF")) << Capture();
  Keys(std::string(kDemoTaxpayerCpf) + " Enter");
  ASSERT_TRUE(WaitFor("Alt T sai")) << Capture();
  // No screen open yet: the window names the taxpayer and the screens' keys.
  ASSERT_TRUE(WaitFor("F7      Cálculo")) << Capture();
  EXPECT_NE(Capture().find("CPF: 384.917.562-64"), std::string::npos) << Capture();
  // While it is open the register names this terminal.
  std::unique_ptr<platform::Env> env = platform::NewPosixEnv();
  auto nusuat = [&] {
    auto table = store::Table::Open(*env, demo + "/IMP0920.DBF", store::Sharing::kShared);
    if (!table.ok() || (*table)->record_count() < 1) return std::string("<none>");
    auto record = (*table)->Read(store::RecNo{1});
    return record.ok() ? declaration::CharOf(declaration::RecordFields(*record), "NUSUAT") : std::string("<unread>");
  };
  EXPECT_EQ(nusuat(), "00");

  // F7: the calculation screen; Esc back to the menu, Alt T leaves saving.
  Keys("F7");
  ASSERT_TRUE(WaitFor("TOTAL IMPOSTO DEVIDO")) << Capture();
  Escape();
  Keys("M-t");
  ASSERT_TRUE(WaitFor("F1=Nome F2=CPF")) << Capture();  // back in the selection
  ASSERT_TRUE(WaitFor("384.917.562-64")) << Capture();
  EXPECT_EQ(nusuat(), "");

  Escape();
  Leave();
}

// Keys typed while the window was too small were acted on although the
// screen showed only the notice: Alt I opened the selection unseen. They are
// dropped until the window is large enough again.
TEST_F(TmuxEndToEndTest, KeysTypedWhileTheWindowIsTooSmallAreDropped) {
  const std::string demo = folder_ + "/demo";
  ASSERT_NO_FATAL_FAILURE(StartDemo(demo));
  ASSERT_TRUE(tmux_.Resize(60, 20));
  ASSERT_TRUE(WaitFor("Terminal pequeno demais")) << Capture();
  Keys("M-i");
  // Read (and dropped) while still too small, however slow the machine.
  ASSERT_TRUE(WaitUntilRead()) << Capture();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_TRUE(tmux_.Resize(80, 28));
  ASSERT_TRUE(WaitFor(kMenuBar)) << Capture();
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  EXPECT_EQ(Capture().find("F1=Nome F2=CPF"), std::string::npos) << Capture();
  // At full size the same key works.
  Keys("M-i");
  ASSERT_TRUE(WaitFor("F1=Nome F2=CPF")) << Capture();
}

}  // namespace
}  // namespace dodu::shell
