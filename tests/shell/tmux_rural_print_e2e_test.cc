// The rural-activity annex through the real program in a real terminal
// (tmux): a taxpayer with a property, months, a herd, a rural asset and a
// debt, imported beside the demonstration taxpayer; "O que imprimir" set to
// the rural activity (3), printed for the marked taxpayers to "Arquivo PDF"
// and read back; the demo taxpayer, who has no rural activity, is named as
// not printed. Skipped where tmux, poppler's tools or the built program are
// missing.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "import/gain_records.h"
#include "import/testutil.h"
#include "platform/env.h"
#include "shell/internal/demo_install.h"
#include "shell/tmux_demo.h"

namespace dodu::shell {
namespace rural_print_e2e {
namespace {

using testing::PdfFiles;
using testing::RunCommand;

namespace it = dodu::import::testing;

class TmuxRuralPrintTest : public testing::TmuxDemoTest {
 protected:
  TmuxRuralPrintTest() : TmuxDemoTest("dodu_rural_print_e2e", PdfTools::kUsed) {}

  void ImportRuralTaxpayer(const std::string& demo) {
    auto [init, init_status] =
        RunProgram("batch init --installation '" + demo + "' --data '" + demo + "'");
    ASSERT_EQ(init_status, 0) << init;
    it::Rec header = it::Header(2020);
    header.Text(165, 10, "");
    const std::string dec = folder_ + "/22222222303-IRPF-A-2020-2019-ORIGI.DEC";
    std::ofstream(dec, std::ios::binary)
        << it::File({header, it::Identification(), it::Property('0', "SITIO ALEGRE"),
                     it::RuralMonth(1, 1000000, 5000000),
                     it::Herd('0', 1, 10000, 2000, 500, 300, 1200),
                     it::RuralAsset('0', 1, 8500000), it::RuralDebt('0', 4000000, 2500000),
                     it::End()});
    auto [out, status] = RunProgram("batch import --installation '" + demo + "' --data '" +
                                    demo + "' '" + dec + "'");
    ASSERT_EQ(status, 0) << out;
  }
};

TEST_F(TmuxRuralPrintTest, AnnexForTheMarkedTaxpayers) {
  const std::string demo = folder_ + "/demo";
  std::unique_ptr<platform::Env> env = platform::NewPosixEnv();
  ASSERT_TRUE(InstallDemo(*env, demo, ::dodu::testing::SourceDir() + "/data").ok());
  ASSERT_NO_FATAL_FAILURE(ImportRuralTaxpayer(demo));
  ASSERT_NO_FATAL_FAILURE(StartDemo(demo));
  ASSERT_NO_FATAL_FAILURE(ChoosePdfDestination());
  Keys("C-F10");
  Keys("Right Right Down Down Down Down Right Down Enter");  // 4 - Quem imprimir › Vários
  ASSERT_TRUE(WaitFor(kMenuBar)) << Capture();
  Keys("C-F10");
  Keys("Right Right Down Right Down Down Enter");  // 1 - O que imprimir › report 3
  ASSERT_TRUE(WaitFor(kMenuBar)) << Capture();

  PrintSelectedItems();
  ASSERT_TRUE(WaitFor("Alt + Marca todos")) << Capture();
  Keys("M-+");
  Escape();
  ASSERT_TRUE(WaitFor("Esc sai", 30)) << Capture();
  SaveShownText();
  // The demo taxpayer is named with the reason, after the text was saved.
  EXPECT_TRUE(WaitFor("384.917.562-64")) << Capture();
  EXPECT_NE(Capture().find("Contribuinte sem ativ"), std::string::npos) << Capture();
  Keys("Enter");

  const std::string work = WorkFolder(demo);
  const std::vector<std::string> pdfs = PdfFiles(work);
  ASSERT_EQ(pdfs.size(), 1u);
  const std::string pdf = work + "/" + pdfs.front();
  auto [text, status] = RunCommand("pdftotext -layout '" + pdf + "' - 2>&1");
  ASSERT_EQ(status, 0) << text;
  for (const char* t : {"ATIVIDADE RURAL - BRASIL", "DADOS E IDENTIFICACAO DA ATIVIDADE",
                        "SITIO ALEGRE", "APURACAO DO RESULTADO", "MOVIMENTACAO DO REBANHO",
                        "BENS DA ATIVIDADE RURAL", "DIVIDAS VINCULADAS A ATIVIDADE RURAL"}) {
    EXPECT_NE(text.find(t), std::string::npos) << t << "\n" << text;
  }
  EXPECT_EQ(text.find(kDemoTaxpayerName), std::string::npos) << text;
  Leave();
}

}  // namespace
}  // namespace rural_print_e2e
}  // namespace dodu::shell
