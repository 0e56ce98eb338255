// The letters through the real program in a real terminal (tmux), on the
// demonstration installation: Impressão › Edita Cartas, a letter typed with
// the field Nome from "Insere campos", its page layout set (a page of 100
// lines refused first), a bad name refused, saved, the editor left and the
// template reopened; the file's bytes as expected. Then the letter chosen as
// what to print, with F1 at "Nome da Carta:", for three marked taxpayers to
// "Arquivo PDF": three letters, each on its own sheet; and `batch print
// --report 8 --carta` prints the same text. Skipped where tmux, poppler's
// tools or the built program are missing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "import/testutil.h"
#include "platform/env.h"
#include "shell/internal/demo_install.h"
#include "shell/tmux_demo.h"

namespace dodu::shell {
namespace {

using testing::PdfFiles;
using testing::RunCommand;

namespace it = dodu::import::testing;

class TmuxLettersTest : public testing::TmuxDemoTest {
 protected:
  TmuxLettersTest() : TmuxDemoTest("dodu_letters_e2e", PdfTools::kUsed) {}

  // Impressão › Edita Cartas.
  void OpenEditor() {
    Keys("C-F10");
    Keys("Right Right Right Down Down Down Down Enter");
    ASSERT_TRUE(WaitFor("F10 Menu")) << Capture();
  }

  // Two more taxpayers imported into the demonstration's data folder.
  void ImportTwoTaxpayers(const std::string& demo) {
    const struct {
      const char* cpf;
      const char* name;
    } more[] = {{"11144477735", "ANA MARIA SOUZA"}, {"52998224725", "BRUNO LIMA"}};
    // The batch works on a prepared installation (its settings tables).
    auto [init, init_status] =
        RunProgram("batch init --installation '" + demo + "' --data '" + demo + "'");
    ASSERT_EQ(init_status, 0) << init;
    for (const auto& t : more) {
      it::Rec header = it::Header(2020);
      header.Put(22, t.cpf).Text(40, 53, t.name);
      it::Rec id = it::Identification();
      id.Put(3, t.cpf).Text(14, 53, t.name).Put(389, "N");
      it::Rec end = it::End();
      end.Put(3, t.cpf);
      const std::string dec = folder_ + "/" + t.cpf + "-IRPF-A-2020-2019-ORIGI.DEC";
      std::ofstream(dec, std::ios::binary) << it::File({header, id, end});
      auto [out, status] = RunProgram("batch import --installation '" + demo + "' --data '" +
                                      demo + "' '" + dec + "'");
      ASSERT_EQ(status, 0) << out;
    }
  }

  // The pages of a PDF's text that hold anything.
  static std::vector<std::string> Pages(const std::string& pdf) {
    auto [text, status] = RunCommand("pdftotext -layout '" + pdf + "' - 2>&1");
    std::vector<std::string> pages;
    if (status != 0) return pages;
    std::stringstream in(text);
    for (std::string page; std::getline(in, page, '\f');) {
      if (page.find_first_not_of(" \n") != std::string::npos) pages.push_back(page);
    }
    return pages;
  }
};

TEST_F(TmuxLettersTest, ALetterIsWrittenSavedReopenedAndPrintedForThreeTaxpayers) {
  const std::string demo = folder_ + "/demo";
  std::unique_ptr<platform::Env> env = platform::NewPosixEnv();
  ASSERT_TRUE(InstallDemo(*env, demo, ::dodu::testing::SourceDir() + "/data").ok());
  ASSERT_NO_FATAL_FAILURE(ImportTwoTaxpayers(demo));
  ASSERT_NO_FATAL_FAILURE(StartDemo(demo));

  ASSERT_NO_FATAL_FAILURE(OpenEditor());
  ASSERT_TRUE(WaitFor("Arquivo: SemNome.txt")) << Capture();
  Keys("-l 'Prezado(a)'");
  // Edição › Insere campos, field 2 (Nome).
  Keys("M-e");
  ASSERT_TRUE(WaitFor("busca Novamente")) << Capture();
  Keys("I");
  ASSERT_TRUE(WaitFor("Informe o número")) << Capture();
  EXPECT_NE(Capture().find("43 DebAuto"), std::string::npos) << Capture();
  Keys("2 Enter");
  Keys("-l ','");
  Keys("Enter");
  Keys("-l 'Segue o recibo.'");
  ASSERT_TRUE(WaitFor("Prezado(a) «Nome» ,")) << Capture();

  // Edição › Formata texto: a page of 100 lines would not fit the header.
  Keys("M-e");
  ASSERT_TRUE(WaitFor("Formata texto")) << Capture();
  Keys("F");
  ASSERT_TRUE(WaitFor("Tamanho da Página:")) << Capture();
  Keys("5 Enter 10 Enter 75 Enter 3 Enter 2 Enter 100 Enter");
  ASSERT_TRUE(WaitFor("vão até 99 linhas")) << Capture();
  Keys("Enter Enter Enter Enter Enter 66 Enter");
  ASSERT_TRUE(WaitFor("F10 Menu")) << Capture();

  // Arquivos › salvar Como: a name with ".." refused, then AVISO.
  Keys("M-a");
  ASSERT_TRUE(WaitFor("salvar Como")) << Capture();
  Keys("C");
  ASSERT_TRUE(WaitFor("Nome da Carta:")) << Capture();
  Keys("-l '../X'");
  Keys("Enter");
  ASSERT_TRUE(WaitFor("Nome de carta inválido")) << Capture();
  Keys("M-a");
  ASSERT_TRUE(WaitFor("salvar Como")) << Capture();
  Keys("C");
  ASSERT_TRUE(WaitFor("Nome da Carta:")) << Capture();
  Keys("AVISO Enter");
  ASSERT_TRUE(WaitFor("Gravação OK")) << Capture();
  ASSERT_TRUE(WaitFor("Arquivo: aviso.txt")) << Capture();

  // Arquivos › saiR.
  Keys("M-a");
  ASSERT_TRUE(WaitFor("saiR")) << Capture();
  Keys("R");
  ASSERT_TRUE(WaitFor("Sair do Editor ?")) << Capture();
  Keys("S");
  ASSERT_TRUE(WaitFor(kMenuBar)) << Capture();

  const std::string expected =
      "\xB2\xB3  5 10 6066 3 2\xB3\xB2Prezado(a) \xAENome\xAF ,\r\nSegue o recibo.";
  EXPECT_EQ(ReadText(demo + "/aviso.txt"), expected);
  EXPECT_TRUE(PdfFiles(demo).empty());

  // Reopened from Arquivos › Abrir: the list of the folder's templates.
  ASSERT_NO_FATAL_FAILURE(OpenEditor());
  Keys("M-a");
  ASSERT_TRUE(WaitFor("salvar Como")) << Capture();
  Keys("A");
  ASSERT_TRUE(WaitFor("aviso.txt")) << Capture();
  Keys("Enter");
  ASSERT_TRUE(WaitFor("Arquivo: aviso.txt")) << Capture();
  ASSERT_TRUE(WaitFor("Prezado(a) «Nome» ,")) << Capture();
  Keys("M-a");
  ASSERT_TRUE(WaitFor("saiR")) << Capture();
  Keys("R");
  ASSERT_TRUE(WaitFor("Sair do Editor ?")) << Capture();
  Keys("S");
  ASSERT_TRUE(WaitFor(kMenuBar)) << Capture();
  EXPECT_EQ(ReadText(demo + "/aviso.txt"), expected);

  // Selecão › O que imprimir › carta Personalizada; Quem imprimir › Vários;
  // the PDF destination.
  Keys("C-F10");
  Keys("Right Right Down Right Down Down Down Down Down Down Down Enter");
  ASSERT_TRUE(WaitFor(kMenuBar)) << Capture();
  Keys("C-F10");
  Keys("Right Right Down Down Down Down Right Down Enter");
  ASSERT_TRUE(WaitFor(kMenuBar)) << Capture();
  ASSERT_NO_FATAL_FAILURE(ChoosePdfDestination());

  PrintSelectedItems();
  ASSERT_TRUE(WaitFor("Alt + Marca todos")) << Capture();
  Keys("M-+");
  ASSERT_TRUE(WaitFor("BRUNO LIMA                    │ 1  │S  │")) << Capture();
  Escape();
  ASSERT_TRUE(WaitFor("Nome da Carta:")) << Capture();
  Keys("F1");
  ASSERT_TRUE(WaitFor("aviso.txt")) << Capture();
  Keys("Enter");
  Keys("Enter");
  ASSERT_TRUE(WaitFor("Esc sai", 30)) << Capture();
  ASSERT_NO_FATAL_FAILURE(SaveShownText());

  const std::string work = WorkFolder(demo);
  const std::vector<std::string> pdfs = PdfFiles(work);
  ASSERT_EQ(pdfs.size(), 1u);
  const std::vector<std::string> pages = Pages(work + "/" + pdfs.front());
  ASSERT_EQ(pages.size(), 3u);
  // In CPF order.
  const char* names[] = {"ANA MARIA SOUZA", kDemoTaxpayerName, "BRUNO LIMA"};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_NE(pages[i].find(std::string("Prezado(a) ") + names[i] + " ,"), std::string::npos)
        << pages[i];
    EXPECT_NE(pages[i].find("Segue o recibo."), std::string::npos) << pages[i];
  }
  Leave();

  // The batch prints the same letters.
  const std::string batch_pdf = folder_ + "/cartas.pdf";
  auto [out, status] = RunProgram("batch print --installation '" + demo + "' --data '" + demo +
                                  "' --report 8 --carta aviso --pdf '" + batch_pdf + "' --all");
  ASSERT_EQ(status, 0) << out;
  EXPECT_EQ(Pages(batch_pdf), pages);
}

}  // namespace
}  // namespace dodu::shell
