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

#include "batch/batch_binary_fixture.h"
#include "test_paths.h"

namespace dodu::batch::letter_print_test {
namespace {

struct Taxpayer {
  const char* cpf;
  const char* name;
};
const Taxpayer kTaxpayers[] = {
    {"11144477735", "ANA MARIA SOUZA"},
    {"52998224725", "BRUNO LIMA"},
    {"12345678909", "CARLA DIAS"},
};

class BatchLetterPrintTest : public binary_test::BatchBinaryTest {
 protected:
  void SetUp() override {
    BatchBinaryTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    InitWithTaxpayers(kTaxpayers);
  }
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
  std::optional<std::string> text = PdfLayoutText(pdf);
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
