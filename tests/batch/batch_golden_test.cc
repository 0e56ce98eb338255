// The standard output and standard error of the README's example run of the
// batch command line, on the shared real declaration, byte for byte: init,
// import, calc (plain and --json), print (report 1 to a PDF, report 5
// refused), handover (twice: the document is written again), list and
// reindex. The run's folder is written "$ROOT" and the reference folder
// "$REFERENCE" in the expected files; the PDF is checked by its page count
// only (its pages carry the time of the run).
// DODU_UPDATE_GOLDEN=1 rewrites tests/golden/batch_readme_run/. Skipped when
// the shared declaration or the program is absent.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "golden_bytes.h"
#include "test_paths.h"

namespace dodu::batch::golden {
namespace {

const char kRealCpf[] = "22222222303";

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  if (from.empty()) return text;
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// The pages of a PDF: its page objects ("/Type /Page", not "/Pages").
int PdfPageObjects(const std::string& bytes) {
  static const std::regex page(R"(/Type\s*/Page[^s])");
  return static_cast<int>(std::distance(std::sregex_iterator(bytes.begin(), bytes.end(), page),
                                        std::sregex_iterator()));
}

class BatchGoldenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reference_ = ::dodu::testing::SharedDir() + "/reference";
    dec_ = reference_ + "/" + kRealCpf + "-IRPF-A-2020-2019-ORIGI.DEC";
    program_ = ::dodu::testing::ProgramPath();
    if (access(dec_.c_str(), R_OK) != 0) GTEST_SKIP() << dec_ << " not present";
    if (access(program_.c_str(), X_OK) != 0) GTEST_SKIP() << program_ << " not built";
    char tmpl[] = "/tmp/dodu_batch_golden_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    // The seal tool: a `java` that writes the seal file beside the document.
    ASSERT_EQ(mkdir((root_ + "/bin").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((root_ + "/irpf").c_str(), 0755), 0);
    std::ofstream(root_ + "/bin/java") << "#!/bin/sh\nf=\"$3\"\necho sealed > \"${f%.*}.conf\"\n";
    ASSERT_EQ(chmod((root_ + "/bin/java").c_str(), 0755), 0);
  }
  void TearDown() override {
    if (!root_.empty()) std::system(("rm -rf '" + root_ + "'").c_str());
  }

  // Runs `dodu2020 batch <args>` on a fixed day; its outputs and exit status
  // go to the transcripts, the folders written as placeholders.
  void Run(const std::string& args) {
    const std::string out = root_ + "/out.txt", err = root_ + "/err.txt";
    const std::string cmd = "env -u DIR2020 -u TERMINAL -u DODU_REFDATA DODU_TODAY=2020-06-15 HOME='" +
                            root_ + "' PATH='" + root_ + "/bin:" + getenv("PATH") + "' '" +
                            program_ + "' batch " + args + " >'" + out + "' 2>'" + err + "'";
    const int st = std::system(cmd.c_str());
    const int rc = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    const std::string shown = "$ dodu2020 batch " + Placeholders(args) + "\n";
    stdout_ += shown + Placeholders(FileText(out)) + "exit " + std::to_string(rc) + "\n";
    stderr_ += shown + Placeholders(FileText(err));
  }
  std::string Placeholders(const std::string& text) const {
    return ReplaceAll(ReplaceAll(text, reference_, "$REFERENCE"), root_, "$ROOT");
  }
  std::string Folders() const {
    return "--installation " + root_ + "/inst --data " + root_ + "/data";
  }

  std::string reference_, dec_, program_, root_, stdout_, stderr_;
};

TEST_F(BatchGoldenTest, ReadmeRunOfTheRealDeclaration) {
  const std::string cpf = kRealCpf;
  Run("init " + Folders());
  Run("import " + Folders() + " " + dec_);
  Run("calc " + Folders() + " " + cpf);
  Run("calc " + Folders() + " --json " + cpf);
  Run("print " + Folders() + " --report 1 --pdf " + root_ + "/declaracoes.pdf --all");
  Run("print " + Folders() + " --report 5 --pdf " + root_ + "/darf.pdf --all");
  Run("handover " + Folders() + " --irpf " + root_ + "/irpf --all");
  // Handed over already: the document is written again.
  Run("handover " + Folders() + " --irpf " + root_ + "/irpf --all");
  Run("list " + Folders());
  Run("reindex " + Folders());

  // The declaration's pages; no PDF for the refused report.
  const std::string pdf = FileText(root_ + "/declaracoes.pdf");
  stdout_ += "declaracoes.pdf pages " + std::to_string(PdfPageObjects(pdf)) + "\n";
  stdout_ += std::string("darf.pdf ") +
             (access((root_ + "/darf.pdf").c_str(), F_OK) == 0 ? "written" : "absent") + "\n";
  // The hand-over's document and seal in the official program's folder.
  const std::string handed = root_ + "/irpf/" + cpf + "/" + cpf + "-0000000000";
  stdout_ += std::string("handed over: ") +
             (access((handed + ".xml").c_str(), R_OK) == 0 ? "xml" : "no xml") + ", " +
             (access((handed + ".conf").c_str(), R_OK) == 0 ? "sealed" : "not sealed") + "\n";

  const std::string folder = "golden/batch_readme_run/";
  ::dodu::testing::ExpectGoldenText(::dodu::testing::TestsPath(folder + "stdout.txt"), stdout_);
  ::dodu::testing::ExpectGoldenText(::dodu::testing::TestsPath(folder + "stderr.txt"), stderr_);
}

}  // namespace
}  // namespace dodu::batch::golden
