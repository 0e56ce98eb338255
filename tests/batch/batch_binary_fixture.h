// The real program's `batch` verbs run in a folder of their own: the command
// with the station's variables unset, its output and errors read back, and a
// printed PDF read as text.
#ifndef DODU_TESTS_BATCH_BATCH_BINARY_FIXTURE_H_
#define DODU_TESTS_BATCH_BATCH_BINARY_FIXTURE_H_

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "import/testutil.h"
#include "test_paths.h"

namespace dodu::batch::binary_test {

inline std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class BatchBinaryTest : public ::testing::Test {
 protected:
  // Skipped when the program is not built; a derived SetUp returns when
  // IsSkipped().
  void SetUp() override {
    program_ = ::dodu::testing::ProgramPath();
    if (access(program_.c_str(), X_OK) != 0) GTEST_SKIP() << program_ << " not built";
    char tmpl[] = "/tmp/dodu_batch_print_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    folder_ = tmpl;
  }
  void TearDown() override {
    if (!folder_.empty()) std::system(("rm -rf '" + folder_ + "'").c_str());
  }

  int Run(const std::string& args, std::string& out, std::string& err) {
    const std::string cmd = "env -u DIR2020 -u TERMINAL -u DODU_REFDATA HOME='" + folder_ + "' '" +
                            program_ + "' batch " + args + " >'" + folder_ + "/out.txt' 2>'" +
                            folder_ + "/err.txt'";
    const int st = std::system(cmd.c_str());
    out = FileText(folder_ + "/out.txt");
    err = FileText(folder_ + "/err.txt");
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  }
  std::string Folders() const {
    return "--installation '" + folder_ + "/inst' --data '" + folder_ + "/data'";
  }

  // Initialises the folders and imports, for each taxpayer of `taxpayers`
  // (each with `cpf` and `name`), a bare official file: header,
  // identification and end. Call from SetUp.
  template <class Taxpayers>
  void InitWithTaxpayers(const Taxpayers& taxpayers) {
    namespace it = ::dodu::import::testing;
    std::string out, err;
    ASSERT_EQ(Run("init " + Folders(), out, err), 0) << err;
    for (const auto& t : taxpayers) {
      it::Rec header = it::Header(2020);
      header.Put(22, t.cpf).Text(40, 53, t.name);
      it::Rec id = it::Identification();
      id.Put(3, t.cpf).Text(14, 53, t.name).Put(389, "N");
      it::Rec end = it::End();
      end.Put(3, t.cpf);
      const std::string dec = folder_ + "/" + t.cpf + "-IRPF-A-2020-2019-ORIGI.DEC";
      std::ofstream(dec, std::ios::binary) << it::File({header, id, end});
      ASSERT_EQ(Run("import " + Folders() + " '" + dec + "'", out, err), 0) << err;
    }
  }

  // The text of a PDF as pdftotext lays it out; nullopt without the tool.
  std::optional<std::string> PdfLayoutText(const std::string& pdf) {
    if (std::system("command -v pdftotext >/dev/null 2>&1") != 0) return std::nullopt;
    const std::string txt = pdf + ".txt";
    if (std::system(("pdftotext -layout '" + pdf + "' '" + txt + "'").c_str()) != 0) return "";
    return FileText(txt);
  }

  std::string program_, folder_;
};

}  // namespace dodu::batch::binary_test

#endif  // DODU_TESTS_BATCH_BATCH_BINARY_FIXTURE_H_
