// The real program in a real terminal (tmux) printing a DARF: on the
// demonstration installation "Darfes" and the destination "Arquivo PDF" are
// chosen from the menu, the print run is started for the demo taxpayer, the
// late-filing fine is chosen from the DARF menu and confirmed, and the PDF left
// in the work folder opens (pdfinfo) and holds the slip (pdftotext). The
// program runs on a fixed day (DODU_TODAY), a weekday after the 2020 deadline
// whose SELIC months the demo's table holds: that day is the payment date.
// Skipped where tmux, poppler's tools or the built program are missing.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "shell/internal/demo_install.h"
#include "shell/tmux_demo.h"

namespace dodu::shell {
namespace {

using testing::PdfFiles;
using testing::RunCommand;

class TmuxDarfTest : public testing::TmuxDemoTest {
 protected:
  TmuxDarfTest() : TmuxDemoTest("dodu_darf_e2e", PdfTools::kUsed) {}
};

TEST_F(TmuxDarfTest, LateFilingFineOfTheDemoTaxpayerIsSavedAsAPdf) {
  const std::string demo = folder_ + "/escritorio demo";
  ASSERT_NO_FATAL_FAILURE(StartDemo(demo, "DODU_TODAY=2020-07-15"));  // a Wednesday

  // Selecão › 1- O que imprimir › "Darfes", the fifth report.
  Keys("C-F10");
  Keys("Right Right Down Right Down Down Down Down Enter");
  ASSERT_TRUE(WaitFor(kMenuBar)) << Capture();
  ASSERT_NO_FATAL_FAILURE(ChoosePdfDestination());

  // Impressão › "Imprime os itens selecionados" for the demo taxpayer: the
  // DARF menu opens on it.
  PrintSelectedItems();
  ASSERT_TRUE(WaitFor("F1=Nome F2=CPF")) << Capture();
  Keys(kDemoTaxpayerCpf);
  ASSERT_TRUE(WaitFor("Impressão de Darfes")) << Capture();
  // "5320 - Multas", the eleventh kind.
  Keys("Down Down Down Down Down Down Down Down Down Down Enter");
  // "5320" is on the menu itself: the slip's own text tells its screen is up.
  ASSERT_TRUE(WaitFor("Multa pelo atraso na entrega")) << Capture();
  EXPECT_NE(Capture().find("5320"), std::string::npos) << Capture();

  Keys("NPage");
  ASSERT_TRUE(WaitFor("Confirma a alteração")) << Capture();
  Keys("S");
  // The text is shown before it is saved (a new terminal's setting).
  ASSERT_TRUE(WaitFor("Esc sai", 30)) << Capture();
  EXPECT_NE(Capture().find("MINISTERIO DA FAZENDA"), std::string::npos) << Capture();
  ASSERT_NO_FATAL_FAILURE(SaveShownText());
  ASSERT_TRUE(WaitFor("Outro tipo de DARF?")) << Capture();
  Keys("N");

  // The file is written whole (under a temporary name, then renamed) before
  // "gravada em" is told; polled all the same, on a loaded machine.
  const std::string work = WorkFolder(demo);
  std::vector<std::string> pdfs = PdfFiles(work);
  for (int i = 0; i < 400 && pdfs.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    pdfs = PdfFiles(work);
  }
  ASSERT_EQ(pdfs.size(), 1u);
  EXPECT_EQ(pdfs.front().substr(0, 23), "Darf Multa - 12-2019 - ");
  const std::string pdf = work + "/" + pdfs.front();
  auto [info, info_status] = RunCommand("pdfinfo '" + pdf + "' 2>&1");
  ASSERT_EQ(info_status, 0) << info;
  const size_t pages = info.find("Pages:");
  ASSERT_NE(pages, std::string::npos) << info;
  EXPECT_EQ(std::atoi(info.c_str() + pages + 6), 1) << info;
  auto [text, text_status] = RunCommand("pdftotext -layout '" + pdf + "' - 2>&1");
  ASSERT_EQ(text_status, 0) << text;
  EXPECT_NE(text.find(kDemoTaxpayerName), std::string::npos) << text;
  EXPECT_NE(text.find("384.917.562-64"), std::string::npos) << text;
  EXPECT_NE(text.find("5320"), std::string::npos) << text;
  EXPECT_NE(text.find("Multa pelo atraso na entrega"), std::string::npos) << text;
  EXPECT_NE(text.find("15/07/2020"), std::string::npos) << text;  // the payment date

  Escape();
  Leave();
}

// The taxpayer's CPF typed with an Enter in one burst: the full field moved
// on by itself and started the DARF menu, which took the Enter and chose its
// first kind ("0211 - Imposto de renda: Só uma Quota") unasked. The Enter
// confirms the CPF; the menu waits.
TEST_F(TmuxDarfTest, EnterTypedWithTheFullCpfDoesNotChooseTheFirstKind) {
  const std::string demo = folder_ + "/demo";
  ASSERT_NO_FATAL_FAILURE(StartDemo(demo, "DODU_TODAY=2020-07-15"));
  Keys("C-F10");
  Keys("Right Right Down Right Down Down Down Down Enter");
  ASSERT_TRUE(WaitFor(kMenuBar)) << Capture();
  ASSERT_NO_FATAL_FAILURE(ChoosePdfDestination());
  PrintSelectedItems();
  ASSERT_TRUE(WaitFor("F1=Nome F2=CPF")) << Capture();
  Keys(std::string(kDemoTaxpayerCpf) + " Enter");
  ASSERT_TRUE(WaitFor("Impressão de Darfes")) << Capture();
  ASSERT_TRUE(WaitUntilRead()) << Capture();
  EXPECT_EQ(tmux_.WaitForAny({"Quota ou mês Inicial", "Essa quota não existe"}, 2), "")
      << Capture();
  EXPECT_NE(Capture().find("Impressão de Darfes"), std::string::npos) << Capture();
  Escape();
  ASSERT_TRUE(WaitForGone("Impressão de Darfes")) << Capture();
}

}  // namespace
}  // namespace dodu::shell
