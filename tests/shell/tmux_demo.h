// The real program on a demonstration installation in a real terminal (tmux),
// for the end-to-end tests of the shell: the program beside this test binary,
// started with --demo in a folder of the test's own, the menu ways shared by
// the tests (the PDF destination, printing the selected items, the folder
// dialog of the copies), and what the tests read back (the PDF files left in a
// folder, a command's output).
#ifndef DODU_TESTS_SHELL_TMUX_DEMO_H_
#define DODU_TESTS_SHELL_TMUX_DEMO_H_

#include <dirent.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "platform/env.h"
#include "shell/internal/demo_install.h"
#include "store/catalogue.h"
#include "store/table.h"
#include "test_paths.h"
#include "tmux_session.h"

namespace dodu::shell::testing {

// True when `tool` is found on PATH.
inline bool Have(const char* tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// The standard output of `command` (run by the shell) and its exit status.
inline std::pair<std::string, int> RunCommand(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return {out, -1};
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  const int status = pclose(p);
  return {out, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

// The names of the .pdf files in `folder`.
inline std::vector<std::string> PdfFiles(const std::string& folder) {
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

// The fixture: `prefix` names the tmux session and the test's folder. A test
// that reads back PDF files is skipped where poppler's tools are missing.
class TmuxDemoTest : public ::dodu::testing::TmuxProgramTest {
 protected:
  enum class PdfTools { kNotUsed, kUsed };
  explicit TmuxDemoTest(const std::string& prefix, PdfTools pdf_tools = PdfTools::kNotUsed)
      : TmuxProgramTest(prefix, ::dodu::testing::ProgramPath()), pdf_tools_(pdf_tools) {}

  void SetUp() override {
    TmuxProgramTest::SetUp();
    if (IsSkipped() || HasFatalFailure() || pdf_tools_ == PdfTools::kNotUsed) return;
    if (!Have("pdfinfo") || !Have("pdftotext")) GTEST_SKIP() << "poppler-utils not installed";
  }

  // The program on a demonstration installed into `demo` (any name, blanks
  // included), in an 80 x 28 window (or `rows` rows), waiting until its main
  // loop is up (keys typed before it starts may be dropped): the menu bar, or
  // on fewer than 28 rows, where the bar shows only while it is open, the
  // status line. The station's own variables and the default printer are
  // unset, HOME is the test's folder; `env` adds variables of the test's
  // ("-u NAME", "NAME=value").
  void StartDemo(const std::string& demo, const std::string& env = "", int rows = 28) {
    ASSERT_TRUE(Run("env -u DIR2020 -u TERMINAL -u PRINTER -u DODU_REFDATA " + env + " HOME=" + folder_ +
                        " " + program_ + " --demo \"" + demo +
                        "\" 2>/dev/null",
                    80, rows));
    ASSERT_TRUE(WaitFor(rows >= 28 ? kMenuBar : "Terminal 00 IR Vers", 20)) << Capture();
  }

  // The demonstration installed into `demo` through `env`, an empty folder
  // `pen` made for the copies (a pen drive), and the program started on it.
  void StartDemoWithPenDrive(platform::Env& env, const std::string& demo,
                             const std::string& pen) {
    ASSERT_TRUE(InstallDemo(env, demo, ::dodu::testing::SourceDir() + "/data").ok());
    ASSERT_TRUE(env.CreateDir(pen).ok());
    ASSERT_NO_FATAL_FAILURE(StartDemo(demo));
  }

  // In the two-folder dialog: the first folder kept, the second one's text
  // replaced by `folder` and the dialog confirmed.
  void TypeSecondFolder(const std::string& folder) {
    Keys("Enter C-y");
    Keys("-l '" + folder + "'");
    Keys("Enter");
  }

  // Selecão › 5 - Qual Impressora › the destination "Arquivo PDF", the last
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
    ASSERT_TRUE(WaitFor(kMenuBar)) << Capture();
  }

  // Screen 1 (F1) of the open declaration: one line of income from EMPRESA
  // ALFA, 60.000,00, then the screen left with Esc.
  void TypeIncomeLineOfAlfa() {
    Keys("F1");
    ASSERT_TRUE(WaitFor("RECEBIDOS DE PESSOAS JURÍDICAS")) << Capture();
    Keys("'EMPRESA ALFA' Enter");
    Keys("60000, Enter");
    ASSERT_TRUE(WaitFor("60.000,00")) << Capture();
    Escape();
    ASSERT_TRUE(WaitFor("Alt T sai")) << Capture();
  }

  // The demo taxpayer's live records of declaration table `number` in `demo`.
  std::vector<store::Record> DemoTaxpayerRows(platform::Env& env, const std::string& demo,
                                              int number) {
    std::vector<store::Record> out;
    const store::TableDef* def = store::FindTable(number);
    if (def == nullptr) return out;
    const std::string path =
        demo + "/" + store::TableFileName(*def, store::NameContext{}) + ".DBF";
    auto table = store::Table::Open(env, path, store::Sharing::kShared);
    if (!table.ok()) {
      ADD_FAILURE() << table.status().ToString();
      return out;
    }
    for (uint32_t i = 1; i <= (*table)->record_count(); ++i) {
      auto r = (*table)->Read(store::RecNo{i});
      if (!r.ok() || r->deleted()) continue;
      if (r->GetTrimmed("CPF").value_or("") != kDemoTaxpayerCpf) continue;
      out.push_back(*r);
    }
    return out;
  }

  // Impressão › "Imprime os itens selecionados".
  void PrintSelectedItems() {
    Keys("C-F10");
    Keys("Right Right Right Down Enter");
  }

  // The print text on the screen (a new terminal shows it before saving it)
  // left with Esc, and the message naming the saved file closed.
  void SaveShownText() {
    Escape();
    ASSERT_TRUE(WaitFor("gravada em")) << Capture();
    Keys("Enter");
  }

  // The demonstration taxpayer opened from the selection (Alt I, its CPF);
  // the declaration window with no screen open yet. On fewer than 28 rows the
  // start is told by the banner, which shows a moment before the main loop
  // reads keys: Alt I is repeated until taken.
  void OpenDemoTaxpayer() {
    bool selection = false;
    for (int i = 0; i < 5 && !selection; ++i) {
      Keys("M-i");
      selection = WaitFor("F1=Nome F2=CPF", 4);
    }
    ASSERT_TRUE(selection) << Capture();
    Keys(std::string(kDemoTaxpayerCpf) + " Enter");
    ASSERT_TRUE(WaitFor("Alt T sai")) << Capture();
    ASSERT_TRUE(WaitFor("F7      Cálculo")) << Capture();
  }

  // Alt T in the declaration window: saved and closed, back in the
  // selection; Esc there returns to the main menu.
  void CloseDeclarationToMainMenu() {
    Keys("M-t");
    ASSERT_TRUE(WaitFor("F1=Nome F2=CPF")) << Capture();
    Escape();
    ASSERT_TRUE(WaitFor(kMenuBar)) << Capture();
  }

  // The seal tool the build makes for the tests (a JDK is needed for it).
  static std::string SealToolForTests() {
    return ::dodu::testing::BuildDir() + "/tests/handover/seal_stub/IHash.jar";
  }

  // From the main menu: the official program's folder `official` (made
  // here, with the tests' seal tool copied into it) set through Envia p/
  // Receita › Local do programa da Receita, then "Somente um contribuinte
  // selecionado" for `cpf` (past the warning before it), a negative cash
  // balance let through and no automatic debit marked. The program's
  // last words: "" when it said the declaration was handed over. The document
  // is then `official`/cpf/cpf-0000000000.xml.
  std::string HandOverFromTheMenu(const std::string& official, const std::string& cpf) {
    if (RunCommand("mkdir -p '" + official + "' && cp '" + SealToolForTests() + "' '" +
                   official + "/'").second != 0) {
      return "the seal tool could not be copied";
    }
    Keys("C-F10");
    if (!WaitFor("Declaração Opções")) return "step 1\n" + Capture();
    Keys("E");
    if (!WaitFor("Local do programa da Receita")) return "step 2\n" + Capture();
    Keys("End Up Enter");
    if (!WaitFor("ALT P preenche com o Padrão")) return "step 3\n" + Capture();
    Keys("C-y");
    Keys("-l '" + official + "'");
    Keys("Enter");
    if (!WaitForGone("ALT P preenche com o Padrão") || !WaitFor(kMenuBar)) {
      return "step 4\n" + Capture();
    }
    Keys("C-F10");
    if (!WaitFor("Declaração Opções")) return "step 5\n" + Capture();
    Keys("E");
    if (!WaitFor("Somente um contribuinte selecionado")) return "step 6\n" + Capture();
    Keys("Home Enter");
    // A warning to keep the official program closed comes over the selection.
    if (WaitFor("Evite enviar")) {
      Keys("Enter");
      if (!WaitForGone("Evite enviar")) return "step 7\n" + Capture();
    }
    // The selection (its status line may come late, with the last CPF).
    if (!WaitFor("Pasta atual")) return "step 8\n" + Capture();
    Keys(cpf + " Enter");
    for (int i = 0; i < 6; ++i) {
      const std::string shown = tmux_.WaitForAny(
          {"foi transferida para o programa", "NÃO foi transferida", "não foi transferida",
           "Continua assim mesmo", "debito automatico"},
          20);
      // On a loaded machine the Enter typed with the CPF may be taken before
      // the selection reads it: typed again while nothing else shows.
      if (shown.empty()) {
        Keys("Enter");
        continue;
      }
      if (shown == "Continua assim mesmo") {
        Keys("S");
        (void)WaitForGone("Continua assim mesmo");
        continue;
      }
      if (shown == "debito automatico") {
        Keys("2");
        (void)WaitForGone("debito automatico");
        continue;
      }
      if (shown != "foi transferida para o programa") return "step 9: " + shown + "\n" + Capture();
      Keys("Enter");
      return WaitForGone("foi transferida para o programa") ? "" : "not closed\n" + Capture();
    }
    return "step 10\n" + Capture();
  }

  // The program itself run with `arguments` (the shell reads them): its
  // standard output and error together, and its exit status.
  // `environment`: assignments put before the command ("PATH=... ").
  std::pair<std::string, int> RunProgram(const std::string& arguments,
                                         const std::string& environment = "") const {
    return RunCommand(environment + "'" + program_ + "' " + arguments + " 2>&1");
  }

  // A whole file's bytes; "" when it cannot be read.
  static std::string ReadText(const std::string& path) {
    std::string out;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    std::fclose(f);
    return out;
  }

  // Terminal 00's own work folder in the demo installation `demo`: where its
  // print files and saved PDFs go.
  static std::string WorkFolder(const std::string& demo) { return demo + "/TRAB00"; }

  static constexpr char kMenuBar[] = "Declaração Opções Selecão";

 private:
  const PdfTools pdf_tools_;
};

}  // namespace dodu::shell::testing

#endif  // DODU_TESTS_SHELL_TMUX_DEMO_H_
