// The letter editor on the virtual terminal: a save that fails leaves the
// template as it was, says so and keeps the text changed; "Texto" prints the
// template with its layout into the terminal's work file.
#include "shell/internal/letter_editor.h"

#include <gtest/gtest.h>

#include "platform/fault_env.h"
#include "platform/memory_env.h"
#include "platform/testutil.h"
#include "print/letter_template.h"
#include "screen/virtual_terminal.h"

namespace dodu::shell {
namespace {

const char kTemplate[] = "\xB2\xB3  5 10 6066 3 2\xB3\xB2velho";

class LetterEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_OK(mem_.CreateDir("/inst"));
    ASSERT_OK(mem_.CreateDir("/work"));
    ASSERT_OK(platform::WriteFileAtomic(mem_, "/inst/aviso.txt", kTemplate));
  }
  // Runs the editor on aviso over `script`; the screen as the script left it
  // (the script runs out inside the editor).
  std::string Run(const std::string& script) {
    vt_.Feed(script);
    try {
      EDITEXT(tk_, ports_, "aviso");
    } catch (const screen::ScriptExhausted&) {
    }
    return vt_.DumpUtf8();
  }

  platform::MemoryEnv mem_;
  platform::FaultEnv env_{mem_};
  LetterEditorPorts ports_{env_, "/inst", "/work", {}, {}};
  screen::VirtualTerminal vt_;
  screen::Toolkit tk_{vt_};
};

TEST_F(LetterEditorTest, AFailedSaveLeavesTheTemplateWhole) {
  for (platform::FaultEnv::Op op : {platform::FaultEnv::Op::kWrite, platform::FaultEnv::Op::kRename}) {
    SCOPED_TRACE(static_cast<int>(op));
    env_.FailNth(op, 1);
    const std::string screen = Run("{End}novo{Alt A}S");
    env_.Clear();
    EXPECT_NE(screen.find("Erro na gravação"), std::string::npos) << screen;
    EXPECT_EQ(*platform::ReadWholeFile(mem_, "/inst/aviso.txt"), kTemplate);
    EXPECT_EQ(print::FilesWithExtension(mem_, "/inst", "", false),
              std::vector<std::string>{"aviso.txt"});
    // Still changed: leaving asks to save.
    env_.FailNth(op, 1);
    EXPECT_NE(Run("{End}novo{Alt A}S{Alt A}RS").find("foi modificado. Gravar?"),
              std::string::npos);
    env_.Clear();
    EXPECT_EQ(*platform::ReadWholeFile(mem_, "/inst/aviso.txt"), kTemplate);
  }
  // Saved when the file can be written.
  Run("{End}!{Alt A}S");
  EXPECT_EQ(*platform::ReadWholeFile(mem_, "/inst/aviso.txt"),
            "\xB2\xB3  5 10 6066 3 2\xB3\xB2velho!");
}

TEST_F(LetterEditorTest, OverwriteShowsABlockCursor) {
  Run("{Ins}V");
  EXPECT_TRUE(vt_.block_cursor());
  Run("{Alt I}");
  EXPECT_TRUE(vt_.block_cursor());
  Run("{Alt I}{Alt I}");
  EXPECT_FALSE(vt_.block_cursor());
}

TEST_F(LetterEditorTest, TextPrintsWithItsLayoutIntoTheWorkFile) {
  const std::string screen = Run("{F10}{Right}{Right}{Right}{Enter}T");
  EXPECT_NE(screen.find("Impresso em NAO-DOS.TXT"), std::string::npos) << screen;
  EXPECT_EQ(*platform::ReadWholeFile(mem_, "/work/NAO-DOS.TXT"), "\r\n\r\n\r\n     velho");
}

TEST_F(LetterEditorTest, MalaPrintsTheTextMergedForTheFirstTaxpayer) {
  ASSERT_OK(platform::WriteFileAtomic(mem_, "/inst/aviso.txt", "Caro \xAENome\xAF"));
  ports_.first_taxpayer = [] {
    print::DeclarationData d;
    d.vars.Declare("NOMECONTR", core::Value(std::string("ANA SOUZA  ")));
    return Result<print::DeclarationData>(std::move(d));
  };
  Run("{F10}{End}{Enter}M");
  EXPECT_EQ(*platform::ReadWholeFile(mem_, "/work/NAO-DOS.TXT"), "Caro ANA SOUZA");
  // No taxpayer in the register: said so, nothing printed.
  ASSERT_OK(mem_.Remove("/work/NAO-DOS.TXT"));
  ports_.first_taxpayer = [] {
    return Result<print::DeclarationData>(Status::NotFound("cadastro vazio"));
  };
  EXPECT_NE(Run("{F10}{End}{Enter}M").find("Nenhum contribuinte"), std::string::npos);
  EXPECT_FALSE(mem_.Exists("/work/NAO-DOS.TXT"));
}

}  // namespace
}  // namespace dodu::shell
