// The letter of the print run and of an e-mail body: the template found by
// its typed name in the installation folder, merged for the register record.
#include "declaration/letter_page.h"

#include <gtest/gtest.h>

#include "platform/memory_env.h"
#include "platform/testutil.h"

namespace dodu::declaration {
namespace {

// Fixture: an in-memory installation folder holding one template, AVISO.TXT, and a taxpayer name
// padded with trailing blanks.
class LetterPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_OK(env_.CreateDir("/inst"));
    // The span between the 0xAE and 0xAF bytes is merged; the expected texts show it becomes the
    // name without its trailing blanks.
    ASSERT_OK(platform::WriteFileAtomic(env_, "/inst/AVISO.TXT", "Caro \xAENome\xAF\r\n"));
    vars_.Declare("NOMECONTR", core::Value(std::string("ANA SOUZA   ")));
  }
  platform::MemoryEnv env_;
  core::VariableMap vars_;
  print::FeeRates rates_;
};

TEST_F(LetterPageTest, MergedTextByTheTypedName) {
  // The name is found whatever its case, with or without the .TXT extension.
  for (const char* name : {"aviso", "AVISO", "aviso.txt"}) {
    SCOPED_TRACE(name);
    Result<std::string> text = MergedLetterText(env_, "/inst", name, vars_, rates_);
    ASSERT_OK(text.status());
    EXPECT_EQ(*text, "Caro ANA SOUZA\r\n");
  }
}

TEST_F(LetterPageTest, NamesThatAreNoTemplateAreRefused) {
  const struct {
    const char* name;
    StatusCode code;
  } cases[] = {
      {"outra", StatusCode::kNotFound},
      {"", StatusCode::kInvalid},
      {"../inst/aviso", StatusCode::kInvalid},
      {"sub/aviso", StatusCode::kInvalid},
  };
  // An unknown name gives kNotFound, while an empty name or one with a folder part gives kInvalid.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MergedLetterText(env_, "/inst", c.name, vars_, rates_).status().code(), c.code);
  }
}

TEST_F(LetterPageTest, ThePageOfTheRunPrintsTheRunsLetter) {
  ASSERT_OK(env_.CreateDir("/w"));
  print::DeclarationData d;
  d.vars = vars_;
  // The print run picks its letter by the record's NOMCART variable.
  d.vars.Declare("NOMCART", core::Value(std::string("aviso")));
  auto out = print::PrintOutput::Create(env_, "/w/NAO-DOS.TXT");
  ASSERT_OK(out.status());
  ASSERT_OK(PrintLetterPage(env_, "/inst", rates_, **out, d));
  ASSERT_OK((*out)->Close());
  // The printed page holds the merged text without the template's closing line break.
  EXPECT_EQ(*platform::ReadWholeFile(env_, "/w/NAO-DOS.TXT"), "Caro ANA SOUZA");
}

}  // namespace
}  // namespace dodu::declaration
