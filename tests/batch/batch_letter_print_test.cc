// A letter template of the installation folder merged and printed by
// `batch print --report 8 --carta` for several taxpayers: each letter on a
// sheet of its own with the taxpayer's fields, and the template's name
// refused when it is missing, unsafe or not given.
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "import/testutil.h"
#include "test_paths.h"

namespace dodu::batch::letter_print_test {
namespace {

namespace it = dodu::import::testing;

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct Taxpayer {
  const char* cpf;
  const char* name;
};
const Taxpayer kTaxpayers[] = {
    {"11144477735", "ANA MARIA SOUZA"},
    {"52998224725", "BRUNO LIMA"},
    {"12345678909", "CARLA DIAS"},
};

class BatchLetterPrintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    program_ = ::dodu::testing::ProgramPath();
    if (access(program_.c_str(), X_OK) != 0) GTEST_SKIP() << program_ << " not built";
    char tmpl[] = "/tmp/dodu_letter_print_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    folder_ = tmpl;
    std::string out, err;
    ASSERT_EQ(Run("init " + Folders(), out, err), 0) << err;
    for (const Taxpayer& t : kTaxpayers) {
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
  std::optional<std::string> PdfText(const std::string& pdf) {
    if (std::system("command -v pdftotext >/dev/null 2>&1") != 0) return std::nullopt;
    const std::string txt = pdf + ".txt";
    if (std::system(("pdftotext -layout '" + pdf + "' '" + txt + "'").c_str()) != 0) return "";
    return FileText(txt);
  }

  std::string program_, folder_;
};

TEST_F(BatchLetterPrintTest, EachTaxpayerGetsTheMergedLetterOnItsOwnSheet) {
  // Margins 5 and 10, width 60, page 66, top 3, bottom 2; the fields between
  // the code-page-850 marks.
  std::ofstream(folder_ + "/inst/AVISO.TXT", std::ios::binary)
      << "\xB2\xB3  5 10 6066 3 2\xB3\xB2"
      << "Prezado(a) \xAENome\xAF,\r\nCPF \xAE" "CPF\xAF\r\n\xAESituacao\xAF\r\n";
  const std::string pdf = folder_ + "/cartas.pdf";
  std::string out, err;
  ASSERT_EQ(Run("print " + Folders() + " --report 8 --carta aviso --pdf '" + pdf + "' " +
                    kTaxpayers[0].cpf + " " + kTaxpayers[1].cpf + " " + kTaxpayers[2].cpf,
                out, err),
            0)
      << err;
  EXPECT_EQ(out, std::string(kTaxpayers[0].cpf) + "\timpresso\n" + kTaxpayers[1].cpf +
                     "\timpresso\n" + kTaxpayers[2].cpf + "\timpresso\n");
  std::optional<std::string> text = PdfText(pdf);
  if (!text) GTEST_SKIP() << "no pdftotext";
  std::vector<std::string> pages;
  std::stringstream in(*text);
  for (std::string page; std::getline(in, page, '\f');) {
    if (page.find_first_not_of(" \n") != std::string::npos) pages.push_back(page);
  }
  ASSERT_EQ(pages.size(), 3u) << *text;
  const char* cpfs[] = {"111.444.777-35", "529.982.247-25", "123.456.789-09"};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(kTaxpayers[i].name);
    EXPECT_NE(pages[i].find(std::string("Prezado(a) ") + kTaxpayers[i].name + ","),
              std::string::npos)
        << pages[i];
    EXPECT_NE(pages[i].find(std::string("CPF ") + cpfs[i]), std::string::npos) << pages[i];
    // A name that is no field stays as written.
    EXPECT_NE(pages[i].find("«Situacao»"), std::string::npos) << pages[i];
  }
}

TEST_F(BatchLetterPrintTest, TheTemplateNameIsRefused) {
  std::ofstream(folder_ + "/secret.txt") << "nada";
  const std::string pdf = folder_ + "/cartas.pdf";
  const struct {
    const char* args;
    int code;
    const char* message;
  } cases[] = {
      {"--carta nenhuma", 1, "Carta não encontrada!"},
      {"--carta ../secret", 1, "nome de carta inválido"},
      {"--carta a/b", 1, "nome de carta inválido"},
      {"", 2, "print --report 8 precisa de --carta"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    std::string out, err;
    EXPECT_EQ(Run("print " + Folders() + " --report 8 " + c.args + " --pdf '" + pdf + "' " +
                      kTaxpayers[0].cpf,
                  out, err),
              c.code);
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    EXPECT_NE(access(pdf.c_str(), F_OK), 0);
  }
}

}  // namespace
}  // namespace dodu::batch::letter_print_test
