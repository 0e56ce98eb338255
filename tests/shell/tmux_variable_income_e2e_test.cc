// The variable-income statements in the real program in a real terminal
// (tmux), on the demonstration installation with a dependant added: a month of
// common operations typed for the holder (F9) and one for the dependant (the
// capital-gains menu), the declaration saved and reopened, the statements and
// the exclusive line of the net gains shown again, the whole declaration
// printed with both statements, and the batch's calculation giving the same
// tax on variable income. Skipped where tmux or the built program is missing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "core/decimal.h"
#include "platform/env.h"
#include "platform/message_sink.h"
#include "shell/internal/demo_install.h"
#include "shell/tmux_demo.h"
#include "store/opener.h"
#include "store/opener_context.h"
#include "store/table.h"

namespace dodu::shell {
namespace {

using testing::RunCommand;

constexpr char kVarDependantCpf[] = "52998224725";

class TmuxVariableIncomeTest : public testing::TmuxDemoTest {
 protected:
  TmuxVariableIncomeTest() : TmuxDemoTest("dodu_varincome_e2e") {}

  // A dependant of the demo taxpayer in table 03 of the demo folder, written
  // as the dependants' screen writes it (with its index).
  void AddDependant(const std::string& demo) {
    auto env = platform::NewPosixEnv();
    platform::RecordingSink sink;
    store::RecordingWaitObserver wait;
    store::OpenerContext ctx(*env, sink, wait);
    ctx.installation_folder = demo;
    ctx.data_folder = demo;
    ctx.work_folder = demo;
    store::WorkAreas areas;
    ASSERT_TRUE(store::ABERTURA(ctx, areas, 3, true).ok());
    store::Table& t = areas.Get(store::WorkAreaId::OfTable(3))->table();
    store::Record r = t.BlankRecord();
    ASSERT_TRUE(r.PutText("CPF", kDemoTaxpayerCpf).ok());
    ASSERT_TRUE(r.PutText("NOMEDEPEN", "PEDRO FILHO").ok());
    ASSERT_TRUE(r.PutNumber("CODIDEPEN", core::Decimal::FromInt(21)).ok());
    ASSERT_TRUE(r.PutText("CPFDEPEN", kVarDependantCpf).ok());
    ASSERT_TRUE(r.PutNumber("NRODEPEN", core::Decimal::FromInt(1)).ok());
    auto n = t.Append(r);
    ASSERT_TRUE(n.ok()) << n.status().ToString();
    t.UnlockRecord(*n);
    areas.CloseAll();
  }

};

TEST_F(TmuxVariableIncomeTest, StatementsOfHolderAndDependantSurviveTheSaveAndReachPrintAndBatch) {
  const std::string demo = folder_ + "/demo";
  ASSERT_NO_FATAL_FAILURE(StartDemo(demo));
  ASSERT_NO_FATAL_FAILURE(AddDependant(demo));
  ASSERT_NO_FATAL_FAILURE(OpenDemoTaxpayer());

  // F9: the holder's common operations. January: 1.000,00 on the spot
  // market; the tax of 150,00 paid on line 28.
  Keys("F9");
  ASSERT_TRUE(WaitFor("Mercado/Ativo em Operacao Comum")) << Capture();
  ASSERT_TRUE(WaitFor("ENTER no mês calcula o custo | ESC - Sai")) << Capture();
  Keys("'1000,' Enter");
  ASSERT_TRUE(WaitFor("150,00")) << Capture();  // line 18, the common tax
  Keys("Left");
  for (int i = 0; i < 27; ++i) Keys("Down");
  Keys("'150,' Enter");
  Escape();
  ASSERT_TRUE(WaitFor("Alt T sai")) << Capture();

  // Ganhos de Capital › Ganhos do dependente › Renda Variável Op.Comum: the
  // list offers the dependant; 500,00 in January.
  Keys("C-F10");
  Keys("Right Right Right Right Right Right Right Right Down Down Right Down Down Down Down Enter");
  ASSERT_TRUE(WaitFor("529.982.247-25")) << Capture();
  Keys("Enter");
  ASSERT_TRUE(WaitFor("CPF Dependente 529.982.247-25 PEDRO FILHO")) << Capture();
  Keys("'500,' Enter");
  ASSERT_TRUE(WaitFor("75,00")) << Capture();
  Escape();
  ASSERT_TRUE(WaitFor("Alt T sai")) << Capture();

  // Saved and opened again: the statements are back.
  Keys("M-t");
  ASSERT_TRUE(WaitFor("F1=Nome F2=CPF")) << Capture();
  Keys(std::string(kDemoTaxpayerCpf) + " Enter");
  ASSERT_TRUE(WaitFor("Alt T sai")) << Capture();
  Keys("F9");
  ASSERT_TRUE(WaitFor("1.000,00")) << Capture();
  Escape();
  ASSERT_TRUE(WaitFor("Alt T sai")) << Capture();
  // The exclusive lines: the net gains 1.500,00 less the 150,00 paid.
  Keys("C-F10");
  Keys("Right Right Down Down Enter");
  ASSERT_TRUE(WaitFor("Ganhos líquidos em Renda variável")) << Capture();
  ASSERT_TRUE(WaitFor("1.350,00")) << Capture();
  Escape();
  Keys("M-t");
  ASSERT_TRUE(WaitFor("F1=Nome F2=CPF")) << Capture();
  Escape();
  ASSERT_TRUE(WaitFor(kMenuBar)) << Capture();

  // The whole declaration printed: both statements are in the print work file.
  ASSERT_NO_FATAL_FAILURE(ChoosePdfDestination());
  PrintSelectedItems();
  ASSERT_TRUE(WaitFor("F1=Nome F2=CPF")) << Capture();
  Keys(std::string(kDemoTaxpayerCpf) + " Enter");
  ASSERT_TRUE(WaitFor("Esc sai", 30)) << Capture();
  ASSERT_NO_FATAL_FAILURE(SaveShownText());
  const std::string printed = ReadText(WorkFolder(demo) + "/NAO-DOS.TXT");
  EXPECT_NE(printed.find("APURACAO DE GANHOS OU PERDAS E DO IMPOSTO NA RENDA VARIAVEL"),
            std::string::npos);
  EXPECT_NE(printed.find("GANHOS LIQUIDOS OU PERDAS EM JANEIRO do Titular"), std::string::npos);
  EXPECT_NE(printed.find("GANHOS LIQUIDOS OU PERDAS EM JANEIRO do Dependente CPF 529.982.247-25"),
            std::string::npos);
  Escape();
  ASSERT_NO_FATAL_FAILURE(Leave());

  // The batch's calculation of the saved declaration: the same tax.
  auto [out, status] = RunCommand("'" + program_ + "' batch calc --installation '" + demo +
                                  "' --data '" + demo + "' " + kDemoTaxpayerCpf + " 2>&1");
  ASSERT_EQ(status, 0) << out;
  EXPECT_NE(out.find("I13_47=150.00"), std::string::npos) << out;
}

}  // namespace
}  // namespace dodu::shell
