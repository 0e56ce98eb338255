// The real program in a real terminal (tmux) printing: on the demonstration
// installation the destination "Arquivo PDF" is chosen from the menu, the
// demo taxpayer's declaration is printed, and the PDF left in the work folder
// opens (pdfinfo) and holds the taxpayer's name and the declaration's pages
// (pdftotext). Skipped where tmux, poppler's tools or the built program are
// missing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "shell/internal/demo_install.h"
#include "shell/tmux_demo.h"

namespace dodu::shell {
namespace {

using testing::PdfFiles;
using testing::RunCommand;

// The demo installations of these tests have no printer queue named, so the
// station works without one.
class TmuxPrintTest : public testing::TmuxDemoTest {
 protected:
  TmuxPrintTest() : TmuxDemoTest("dodu_print_e2e", PdfTools::kUsed) {}
};

TEST_F(TmuxPrintTest, DemoTaxpayersDeclarationIsSavedAsAPdfThatOpens) {
  // A folder with a blank in its name, as offices' folders often have.
  const std::string demo = folder_ + "/escritorio demo";
  ASSERT_NO_FATAL_FAILURE(StartDemo(demo));
  ASSERT_NO_FATAL_FAILURE(ChoosePdfDestination());

  // Impressão › "Imprime os itens selecionados": the whole declaration of one
  // taxpayer in the official layout (the selection of a new terminal).
  PrintSelectedItems();
  ASSERT_TRUE(WaitFor("F1=Nome F2=CPF")) << Capture();
  Keys(std::string(kDemoTaxpayerCpf) + " Enter");
  // The text is shown before it is saved (a new terminal's setting).
  ASSERT_TRUE(WaitFor("Esc sai", 30)) << Capture();
  EXPECT_NE(Capture().find("384.917.562-64"), std::string::npos) << Capture();
  ASSERT_NO_FATAL_FAILURE(SaveShownText());

  const std::string work = WorkFolder(demo);
  const std::vector<std::string> pdfs = PdfFiles(work);
  ASSERT_EQ(pdfs.size(), 1u);
  const std::string pdf = work + "/" + pdfs.front();
  EXPECT_EQ(pdfs.front().substr(0, 11), kDemoTaxpayerCpf);

  auto [info, info_status] = RunCommand("pdfinfo '" + pdf + "' 2>&1");
  ASSERT_EQ(info_status, 0) << info;
  EXPECT_NE(info.find("Pages:"), std::string::npos) << info;
  EXPECT_NE(info.find("595.276 x 841.89"), std::string::npos) << info;  // A4
  const int pages = std::atoi(info.substr(info.find("Pages:") + 6).c_str());
  EXPECT_GE(pages, 3) << info;

  auto [text, text_status] = RunCommand("pdftotext -layout '" + pdf + "' - 2>&1");
  ASSERT_EQ(text_status, 0) << text;
  EXPECT_NE(text.find(kDemoTaxpayerName), std::string::npos) << text;
  EXPECT_NE(text.find("384.917.562-64"), std::string::npos) << text;
  EXPECT_NE(text.find("DECLARACAO DE BENS E DIREITOS"), std::string::npos) << text;
  EXPECT_NE(text.find("CALCULO DA MALHA FINA"), std::string::npos) << text;

  // The work file the PDF came from stays for a reprint.
  EXPECT_EQ(access((work + "/NAO-DOS.TXT").c_str(), R_OK), 0);

  // The chooser stays for the next taxpayer; Esc leaves it.
  Escape();
  Leave();
}

// "Quem imprimir › Vários": the marking list, every taxpayer marked with Alt +
// typed on the real terminal (ESC +), the run printed when it is left.
TEST_F(TmuxPrintTest, MarkedTaxpayersAreMarkedWithAltPlusAndPrinted) {
  const std::string demo = folder_ + "/demo";
  ASSERT_NO_FATAL_FAILURE(StartDemo(demo));
  ASSERT_NO_FATAL_FAILURE(ChoosePdfDestination());
  Keys("C-F10");
  Keys("Right Right Down Down Down Down Right Down Enter");  // 4 - Quem imprimir › Vários
  ASSERT_TRUE(WaitFor(kMenuBar)) << Capture();

  PrintSelectedItems();
  ASSERT_TRUE(WaitFor("Alt + Marca todos")) << Capture();
  Keys("M-+");
  ASSERT_TRUE(WaitFor("│ 1  │S  │")) << Capture();
  Escape();
  ASSERT_TRUE(WaitFor("Esc sai", 30)) << Capture();
  ASSERT_NO_FATAL_FAILURE(SaveShownText());
  const std::string work = WorkFolder(demo);
  const std::vector<std::string> pdfs = PdfFiles(work);
  ASSERT_EQ(pdfs.size(), 1u);
  auto [text, status] = RunCommand("pdftotext -layout '" + work + "/" + pdfs.front() + "' - 2>&1");
  ASSERT_EQ(status, 0) << text;
  EXPECT_NE(text.find(kDemoTaxpayerName), std::string::npos) << text;
  Leave();
}

// "NAO DOS" (a new terminal's destination, with the text shown first and the
// printer asked): nodosimp gets the terminal for its preview and questions,
// and its failure (no printer chosen) is told on the screen.
TEST_F(TmuxPrintTest, NaoDosPreviewsOnTheTerminalAndItsFailureIsTold) {
  const std::string nodosimp = program_.substr(0, program_.rfind('/')) + "/nodosimp";
  if (access(nodosimp.c_str(), X_OK) != 0) GTEST_SKIP() << nodosimp << " not built";
  const std::string demo = folder_ + "/demo";
  ASSERT_NO_FATAL_FAILURE(StartDemo(demo, "-u NODOSIMP_QUEUE -u NODOSIMP_RAW PAGER=cat"));
  PrintSelectedItems();
  ASSERT_TRUE(WaitFor("F1=Nome F2=CPF")) << Capture();
  Keys(std::string(kDemoTaxpayerCpf) + " Enter");
  ASSERT_TRUE(WaitFor("Imprime? (S/N)", 30)) << Capture();
  // The text, by the pager: its last rows stand above the question (the
  // page header with the CPF has scrolled off the 28 rows).
  EXPECT_NE(Capture().find("TOTAL DOS GASTOS"), std::string::npos) << Capture();
  Keys("S Enter");
  ASSERT_TRUE(WaitFor("Impressora:")) << Capture();
  Keys("Enter");  // no printer chosen
  ASSERT_TRUE(WaitFor("A impressão não foi feita")) << Capture();
  EXPECT_NE(Capture().find("nodosimp: nenhuma impressora"), std::string::npos) << Capture();
  Keys("Enter");
  Escape();
  Leave();
}

}  // namespace
}  // namespace dodu::shell
