// The real program in a real terminal (tmux) printing: on the demonstration
// installation the destination "Arquivo PDF" is chosen from the menu, the
// demo taxpayer's declaration is printed, and the PDF left in the work folder
// opens (pdfinfo) and holds the taxpayer's name and the declaration's pages
// (pdftotext). Skipped where tmux, poppler's tools or the built program are
// missing.
#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "shell/demo_install.h"
#include "tmux_session.h"

namespace dodu::shell {
namespace {

// The program beside this test binary's build folder: <build>/src/shell/dodu2020.
std::string ProgramPath() {
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return "";
  std::string path(self, static_cast<size_t>(n));
  for (int up = 0; up < 3; ++up) path = path.substr(0, path.rfind('/'));  // <build>
  return path + "/src/shell/dodu2020";
}

bool Have(const char* tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// The standard output of `command` (run by the shell) and its exit status.
std::pair<std::string, int> RunCommand(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return {out, -1};
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  const int status = pclose(p);
  return {out, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

std::vector<std::string> PdfFiles(const std::string& folder) {
  std::vector<std::string> out;
  DIR* d = opendir(folder.c_str());
  if (d == nullptr) return out;
  while (dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".pdf") == 0) out.push_back(name);
  }
  closedir(d);
  return out;
}

class TmuxPrintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::HaveTmux()) GTEST_SKIP() << "tmux not installed";
    if (!Have("pdfinfo") || !Have("pdftotext")) GTEST_SKIP() << "poppler-utils not installed";
    program_ = ProgramPath();
    if (access(program_.c_str(), X_OK) != 0) GTEST_SKIP() << program_ << " not built";
    char tmpl[] = "/tmp/dodu_print_e2e_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    folder_ = tmpl;
  }
  void TearDown() override {
    if (!folder_.empty()) std::system(("rm -rf '" + folder_ + "'").c_str());
  }
  std::string Capture() const { return tmux_.Capture(); }
  bool WaitFor(const std::string& text, int seconds = 10) const {
    return tmux_.WaitFor(text, seconds);
  }
  void Keys(const std::string& keys) { tmux_.Keys(keys); }
  // The first of `texts` the screen shows within ten seconds; "" for none.
  std::string WaitForAny(const std::vector<std::string>& texts) const {
    for (int i = 0; i < 200; ++i) {
      const std::string screen = Capture();
      for (const std::string& t : texts) {
        if (screen.find(t) != std::string::npos) return t;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return "";
  }
  // A lone Esc is told from Alt by the pause after it.
  void Escape() {
    Keys("Escape");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  // The program on a demonstration installed into `demo` (a folder with a blank
  // in its name, as offices' folders often have), in an 80 x 28 window. No
  // printer queue is named, so the station works without one.
  bool StartDemo(const std::string& demo, const std::string& env = "") {
    return tmux_.Start("'env -u DIR2020 -u TERMINAL -u PRINTER " + env + " HOME=" + folder_ +
                           " DODU_REFDATA=" DODU_SHARED_DIR "/data " + program_ + " --demo \"" +
                           demo + "\" 2>/dev/null; echo EXIT=$?; sleep 30'",
                       80, 28);
  }

  // Selecão › 5 - Qual Impressora › the destination: "Arquivo PDF", the last
  // entry of the list.
  void ChoosePdfDestination() {
    Keys("C-F10");
    Keys("Right Right Down Down Down Down Down Right Enter");
    // Without a printer queue on the machine that is said first.
    const std::string shown = WaitForAny({"Seleção da impressora", "Não há impressora"});
    ASSERT_NE(shown, "") << Capture();
    if (shown == "Não há impressora") {
      Keys("Enter");
      ASSERT_TRUE(WaitFor("Seleção da impressora")) << Capture();
    }
    Keys("End Enter");
    ASSERT_TRUE(WaitFor("Declaração  Opções  Selecão")) << Capture();
  }
  void Leave() {
    Keys("M-t");
    ASSERT_TRUE(WaitFor("Confirma saída do programa?")) << Capture();
    Keys("S");
    ASSERT_TRUE(WaitFor("EXIT=0")) << Capture();
  }

  testing::TmuxSession tmux_{"dodu_print_e2e"};
  std::string program_, folder_;
};

TEST_F(TmuxPrintTest, DemoTaxpayersDeclarationIsSavedAsAPdfThatOpens) {
  const std::string demo = folder_ + "/escritorio demo";
  ASSERT_TRUE(StartDemo(demo));
  ASSERT_TRUE(WaitFor("Declaração  Opções  Selecão", 20)) << Capture();

  ChoosePdfDestination();

  // Impressão › "Imprime os itens selecionados": the whole declaration of one
  // taxpayer in the official layout (the selection of a new terminal).
  Keys("C-F10");
  Keys("Right Right Right Down Enter");
  ASSERT_TRUE(WaitFor("F1=Nome F2=CPF")) << Capture();
  Keys(std::string(kDemoTaxpayerCpf) + " Enter");
  // The text is shown before it is saved (a new terminal's setting).
  ASSERT_TRUE(WaitFor("Esc sai", 30)) << Capture();
  EXPECT_NE(Capture().find("384.917.562-64"), std::string::npos) << Capture();
  Escape();
  ASSERT_TRUE(WaitFor("gravada em")) << Capture();
  Keys("Enter");

  const std::vector<std::string> pdfs = PdfFiles(demo);
  ASSERT_EQ(pdfs.size(), 1u);
  const std::string pdf = demo + "/" + pdfs.front();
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
  EXPECT_EQ(access((demo + "/NAO-DOS.TXT").c_str(), R_OK), 0);

  // The chooser stays for the next taxpayer; Esc leaves it.
  Escape();
  Leave();
}

// "Quem imprimir › Vários": the marking list, every taxpayer marked with Alt +
// typed on the real terminal (ESC +), the run printed when it is left.
TEST_F(TmuxPrintTest, MarkedTaxpayersAreMarkedWithAltPlusAndPrinted) {
  const std::string demo = folder_ + "/demo";
  ASSERT_TRUE(StartDemo(demo));
  ASSERT_TRUE(WaitFor("Declaração  Opções  Selecão", 20)) << Capture();
  ChoosePdfDestination();
  Keys("C-F10");
  Keys("Right Right Down Down Down Down Right Down Enter");  // 4 - Quem imprimir › Vários
  ASSERT_TRUE(WaitFor("Declaração  Opções  Selecão")) << Capture();

  Keys("C-F10");
  Keys("Right Right Right Down Enter");
  ASSERT_TRUE(WaitFor("Alt + Marca todos")) << Capture();
  Keys("M-+");
  ASSERT_TRUE(WaitFor("│ 1  │S  │")) << Capture();
  Escape();
  ASSERT_TRUE(WaitFor("Esc sai", 30)) << Capture();
  Escape();
  ASSERT_TRUE(WaitFor("gravada em")) << Capture();
  Keys("Enter");
  const std::vector<std::string> pdfs = PdfFiles(demo);
  ASSERT_EQ(pdfs.size(), 1u);
  auto [text, status] = RunCommand("pdftotext -layout '" + demo + "/" + pdfs.front() + "' - 2>&1");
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
  ASSERT_TRUE(StartDemo(demo, "-u NODOSIMP_QUEUE -u NODOSIMP_RAW PAGER=cat"));
  ASSERT_TRUE(WaitFor("Declaração  Opções  Selecão", 20)) << Capture();
  Keys("C-F10");
  Keys("Right Right Right Down Enter");
  ASSERT_TRUE(WaitFor("F1=Nome F2=CPF")) << Capture();
  Keys(std::string(kDemoTaxpayerCpf) + " Enter");
  ASSERT_TRUE(WaitFor("Imprime? (S/N)", 30)) << Capture();
  EXPECT_NE(Capture().find("CPF: 384.917.562-64"), std::string::npos) << Capture();  // the text, by the pager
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
