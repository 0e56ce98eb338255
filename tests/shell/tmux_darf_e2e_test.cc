// The real program in a real terminal (tmux) printing a DARF: on the
// demonstration installation "Darfes" and the destination "Arquivo PDF" are
// chosen from the menu, the print run is started for the demo taxpayer, the
// late-filing fine is chosen from the DARF menu and confirmed, and the PDF left
// in the work folder opens (pdfinfo) and holds the slip (pdftotext). The
// payment date is the real today: a weekend date is moved on with its message.
// Skipped where tmux, poppler's tools or the built program are missing.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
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

// <build>/src/shell/dodu2020, beside this test binary's build folder.
std::string ProgramPath() {
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return "";
  std::string path(self, static_cast<size_t>(n));
  for (int up = 0; up < 3; ++up) path = path.substr(0, path.rfind('/'));
  return path + "/src/shell/dodu2020";
}

bool Have(const char* tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// The standard output of `command` and its exit status.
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

class TmuxDarfTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::HaveTmux()) GTEST_SKIP() << "tmux not installed";
    if (!Have("pdfinfo") || !Have("pdftotext")) GTEST_SKIP() << "poppler-utils not installed";
    program_ = ProgramPath();
    if (access(program_.c_str(), X_OK) != 0) GTEST_SKIP() << program_ << " not built";
    char tmpl[] = "/tmp/dodu_darf_e2e_XXXXXX";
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

  testing::TmuxSession tmux_{"dodu_darf_e2e"};
  std::string program_, folder_;
};

TEST_F(TmuxDarfTest, LateFilingFineOfTheDemoTaxpayerIsSavedAsAPdf) {
  const std::string demo = folder_ + "/escritorio demo";
  ASSERT_TRUE(tmux_.Start("'env -u DIR2020 -u TERMINAL -u PRINTER HOME=" + folder_ +
                              " DODU_REFDATA=" DODU_SHARED_DIR "/data " + program_ + " --demo \"" +
                              demo + "\" 2>/dev/null; echo EXIT=$?; sleep 30'",
                          80, 28));
  ASSERT_TRUE(WaitFor("Declaração  Opções  Selecão", 20)) << Capture();

  // Selecão › 1- O que imprimir › "Darfes", the fifth report.
  Keys("C-F10");
  Keys("Right Right Down Right Down Down Down Down Enter");
  ASSERT_TRUE(WaitFor("Declaração  Opções  Selecão")) << Capture();
  // Selecão › 5 - Qual Impressora › "Arquivo PDF", the last destination.
  Keys("C-F10");
  Keys("Right Right Down Down Down Down Down Right Enter");
  const std::string shown = WaitForAny({"Seleção da impressora", "Não há impressora"});
  ASSERT_NE(shown, "") << Capture();
  if (shown == "Não há impressora") {
    Keys("Enter");
    ASSERT_TRUE(WaitFor("Seleção da impressora")) << Capture();
  }
  Keys("End Enter");
  ASSERT_TRUE(WaitFor("Declaração  Opções  Selecão")) << Capture();

  // Impressão › "Imprime os itens selecionados" for the demo taxpayer: the
  // DARF menu opens on it.
  Keys("C-F10");
  Keys("Right Right Right Down Enter");
  ASSERT_TRUE(WaitFor("F1=Nome F2=CPF")) << Capture();
  Keys(kDemoTaxpayerCpf);
  ASSERT_TRUE(WaitFor("Impressão de Darfes")) << Capture();
  // "5320 - Multas", the eleventh kind.
  Keys("Down Down Down Down Down Down Down Down Down Down Enter");
  ASSERT_TRUE(WaitFor("5320")) << Capture();
  EXPECT_NE(Capture().find("Multa pelo atraso na entrega"), std::string::npos) << Capture();

  Keys("NPage");
  std::string asked = WaitForAny({"Confirma a alteração", "será alterado"});
  if (asked == "será alterado") {  // today is a Saturday or a Sunday
    Keys("Enter");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Keys("NPage");
    asked = WaitForAny({"Confirma a alteração"});
  }
  ASSERT_EQ(asked, "Confirma a alteração") << Capture();
  Keys("S");
  // The text is shown before it is saved (a new terminal's setting).
  ASSERT_TRUE(WaitFor("Esc sai", 30)) << Capture();
  EXPECT_NE(Capture().find("MINISTERIO DA FAZENDA"), std::string::npos) << Capture();
  Escape();
  ASSERT_TRUE(WaitFor("gravada em")) << Capture();
  Keys("Enter");
  ASSERT_TRUE(WaitFor("Outro tipo de DARF?")) << Capture();
  Keys("N");
  std::this_thread::sleep_for(std::chrono::milliseconds(500));

  const std::vector<std::string> pdfs = PdfFiles(demo);
  ASSERT_EQ(pdfs.size(), 1u);
  EXPECT_EQ(pdfs.front().substr(0, 23), "Darf Multa - 12-2019 - ");
  const std::string pdf = demo + "/" + pdfs.front();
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

  Escape();
  Keys("M-t");
  ASSERT_TRUE(WaitFor("Confirma saída do programa?")) << Capture();
  Keys("S");
  ASSERT_TRUE(WaitFor("EXIT=0")) << Capture();
}

}  // namespace
}  // namespace dodu::shell
