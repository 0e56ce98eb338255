// The folder dialog TRANOME on the virtual terminal: its titles and start
// values in each mode, F1 on the terminal's folders, and its checks.
#include "shell/internal/folder_dialog.h"

#include <gtest/gtest.h>

#include "core/codepage.h"
#include "platform/memory_env.h"
#include "screen/toolkit_sink.h"
#include "screen/virtual_terminal.h"
#include "store/folder_list.h"
#include "store/opener.h"

namespace dodu::shell {
namespace {

class FolderDialogTest : public ::testing::Test {
 protected:
  FolderDialogTest() : sink(tk), ctx(env, sink, wait) {
    ctx.terminal = "01";
    ctx.installation_folder = "/inst";
    ctx.data_folder = "/data";
    ctx.work_folder = "/work";
    for (const char* f : {"/inst", "/data", "/work", "/pen", "/mnt/e"}) {
      EXPECT_TRUE(env.CreateDir(f).ok());
    }
    EXPECT_TRUE(ctx.paths.SetDrive('E', "/mnt/e").ok());
    ctx.confirm = [this](const std::vector<std::string>&) { return create_answer; };
    tk.Start("DODU2020");
    tk.BindKey(screen::Key::F(9), [this] {
      snapshot.clear();
      for (int r = 0; r < 25; ++r) snapshot += core::Cp850ToUtf8(tk.RowText(r)) + "\n";
    });
  }
  // Runs the dialog on the keys; the pair chosen, or "<esc>".
  std::string Run(int mode, int check, const std::string& keys) {
    term.Feed(keys);
    Result<std::optional<FolderPair>> r = TRANOME(tk, ctx, areas, mode, check, start);
    EXPECT_TRUE(r.ok()) << r.status().ToString();
    if (!r.ok()) return "<error>";
    if (!r->has_value()) return "<esc>";
    return (*r)->origin + " -> " + (*r)->destination;
  }
  std::vector<std::string> BoxLines() {
    std::vector<std::string> out;
    for (const auto& b : term.boxes()) {
      for (const auto& l : b.lines) out.push_back(core::Cp850ToUtf8(l));
    }
    return out;
  }

  screen::ManualClock clock;
  screen::VirtualTerminal term{clock};
  screen::Toolkit tk{term};
  screen::ToolkitMessageSink sink;
  platform::MemoryEnv env;
  store::RecordingWaitObserver wait;
  store::OpenerContext ctx;
  store::WorkAreas areas;
  FolderDialogStart start{"/data", "/pen", "/rfb/transmitidas"};
  bool create_answer = true;
  std::string snapshot;
};

TEST_F(FolderDialogTest, TitlesAndStartValuesOfEachMode) {
  struct Case {
    int mode;
    const char* title;
    const char* chosen;
  } cases[] = {
      {1, "Transfere Declaração", "/data -> "},
      {2, "Faz o Backup", "/data -> /pen"},
      {3, "Recupera o Backup", "/pen -> /data"},
      {4, "Faz o Backup", "/rfb/transmitidas -> /pen"},
      {5, "Recupera o Backup", "/pen -> /rfb/transmitidas"},
      {6, "Exporta Declaração de Bens", "/data -> "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    EXPECT_EQ(core::Cp850ToUtf8(FolderDialogTitle(c.mode)), c.title);
    // The first Esc leaves the dialog after the screen's picture.
    EXPECT_EQ(Run(c.mode, 2, "{F9}{Esc}"), "<esc>");
    EXPECT_NE(snapshot.find(c.title), std::string::npos) << snapshot;
    const std::string origin = std::string(c.chosen).substr(0, std::string(c.chosen).find(" ->"));
    EXPECT_NE(snapshot.find("\u2502 " + origin + " "), std::string::npos) << snapshot;
  }
  // Enter on both fields takes the start values (the data folder as it is on
  // the disk: it was proposed in upper case, "/DATA", which is no name here).
  env.CreateDir("/rfb/transmitidas").ok();
  EXPECT_EQ(Run(2, 2, "{Enter}{Enter}"), "/data -> /pen");
  EXPECT_EQ(Run(5, 1, "{Enter}{Enter}"), "/pen -> /rfb/transmitidas");
  EXPECT_TRUE(BoxLines().empty());
}

TEST_F(FolderDialogTest, F1PutsTheChosenFolderOfTheListIntoTheField) {
  ASSERT_TRUE(store::ABERTURA(ctx, areas, 50).ok());  // seeded with the installation folder
  EXPECT_EQ(Run(2, 2, "{Enter}{Ctrl Y}{F1}{Enter}{Enter}"), "/data -> C:\\inst");
}

TEST_F(FolderDialogTest, EachCheckWithItsMessageAndBackToTheFields) {
  struct Case {
    const char* name;
    int mode, check;
    std::string keys;  // typed after the dialog opens; Enter acknowledges the box, Esc leaves
    const char* box;
  } cases[] = {
      {"same folders", 3, 1, "{Ctrl Y}/data{Enter}{Enter}{Enter}{Esc}",
       "ATENÇÃO! As Pastas não podem ser iguais"},
      {"missing origin", 2, 2, "{Ctrl Y}/nada{Enter}{Enter}{Enter}{Esc}",
       "Pasta de  origem /nada inexistente !!"},
      {"no pen drive", 2, 2, "{Enter}{Ctrl Y}F:\\BACKUP{Enter}{Enter}{Esc}", "Foi colocado o PenDrive?"},
      // A blank field was taken for a missing pen drive (or origin).
      {"blank destination", 1, 1, "{Enter}{Enter}{Enter}{Esc}", "Informe a pasta solicitada!"},
      {"blank origin", 6, 1, "{Ctrl Y}{Enter}/pen{Enter}{Enter}{Esc}", "Informe a pasta solicitada!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t before = term.boxes().size();
    EXPECT_EQ(Run(c.mode, c.check, c.keys), "<esc>");
    ASSERT_EQ(term.boxes().size(), before + 1);
    EXPECT_EQ(core::Cp850ToUtf8(term.boxes().back().lines[0]), c.box);
  }
  // The same folders are accepted for a backup (check 2).
  EXPECT_EQ(Run(2, 2, "{Enter}{Ctrl Y}/data{Enter}"), "/data -> /data");
}

TEST_F(FolderDialogTest, ANewDestinationIsCreatedOnlyWithConsent) {
  create_answer = false;
  EXPECT_EQ(Run(2, 2, "{Enter}{Ctrl Y}E:\\COPIAS\\IR{Enter}{Esc}"), "<esc>");
  EXPECT_FALSE(env.IsDirectory("/mnt/e/COPIAS/IR"));
  create_answer = true;
  EXPECT_EQ(Run(2, 2, "{Enter}{Ctrl Y}E:\\COPIAS\\IR{Enter}"), "/data -> E:\\COPIAS\\IR");
  EXPECT_TRUE(env.IsDirectory("/mnt/e/COPIAS/IR"));
}

}  // namespace
}  // namespace dodu::shell
