// The DARF slip as a PDF: the blank-sheet slip rendered, compared with the
// reviewed golden PDF, and its box borders read back (pdftotext -bbox) at the
// columns the slip draws them in.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "core/codepage.h"
#include "platform/env.h"
#include "platform/testutil.h"
#include "print/darf_slip.h"
#include "print/darf_testutil.h"
#include "print/pdf_renderer.h"
#include "print/print_output.h"

namespace dodu::print::darf_test {
namespace {

// Left edge of the text and the width of a normal-pitch column, in points (an
// A4 page, 80 columns over 560 points).
constexpr double kMargin = (595.276 - 560.0) / 2, kColumn = 7.0;

using ::dodu::testing::CommandOutput;

class DarfSlipPdfTest : public ::testing::Test {
 protected:
  DarfSlipPdfTest() : vars_(DeclarationVars()), src_(Sources(vars_)) {}
  void SetUp() override { env_ = platform::NewPosixEnv(); }

  // The slips of `d` on blank sheets, rendered to a PDF file; its bytes.
  std::string Pdf(const Darf& d) {
    const std::string work = dir_.path() + "/NAO-DOS.TXT";
    {
      auto out = PrintOutput::Create(*env_, work);
      EXPECT_TRUE(out.ok());
      DarfSlipWriter writer(**out, DarfPaper::kBlankSheet, 1, 0);
      EXPECT_TRUE(PrintDarfSet(writer, d, src_, Selic2020(), Today()).ok());
      EXPECT_TRUE((*out)->Close().ok());
    }
    pdf_ = dir_.path() + "/darf.pdf";
    EXPECT_TRUE(RenderPrintFile(*env_, work, pdf_, {}).ok());
    return *platform::ReadWholeFile(*env_, pdf_);
  }

  core::VariableMap vars_;
  DarfSources src_;
  std::unique_ptr<platform::Env> env_;
  ::dodu::testing::TempDir dir_;
  std::string pdf_;
};

// Quota 2 of a taxpayer whose name has accents and whose phone has 8 digits.
Darf AccentedQuota() {
  Darf d = HolderDarf(Kind::kQuota, D(2020, 7, 15));
  d.number = d.first = d.last = 2;
  d.name = core::Cp850("MARIA JOSÉ DA CONCEIÇÃO");
  d.phone = " 33334444";
  return d;
}

TEST_F(DarfSlipPdfTest, BlankSheetSlipMatchesTheReviewedPdf) {
  const std::string pdf = Pdf(AccentedQuota());
  ExpectGolden("darf_blank_quota.pdf", pdf);
}

// Box borders of the PDF stood a column off the slip's: every border word
// ("|..." or "+---...") must begin at one of the slip's border columns.
TEST_F(DarfSlipPdfTest, BordersStandAtTheSlipsColumns) {
  if (std::system("command -v pdftotext >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "poppler-utils not installed";
  }
  (void)Pdf(AccentedQuota());
  const std::string bbox = CommandOutput("pdftotext -bbox '" + pdf_ + "' -");
  ASSERT_FALSE(bbox.empty());
  const std::set<int> borders = {1, 37, 60, 79};
  int words = 0;
  for (size_t at = bbox.find("<word "); at != std::string::npos; at = bbox.find("<word ", at + 1)) {
    const size_t text = bbox.find('>', at) + 1;
    const char first = bbox[text];
    if (first != '|' && first != '+') continue;
    const size_t x = bbox.find("xMin=\"", at);
    const double col = (std::atof(bbox.c_str() + x + 6) - kMargin) / kColumn;
    const std::string word = bbox.substr(text, bbox.find('<', text) - text);
    ++words;
    EXPECT_TRUE(borders.count(static_cast<int>(std::lround(col))) == 1)
        << word << " at column " << col;
    EXPECT_NEAR(col, std::lround(col), 0.2) << word;
  }
  EXPECT_GT(words, 40);
}

}  // namespace
}  // namespace dodu::print::darf_test
