// The real program in a real terminal (tmux): the plain copy of the data folder
// from the main menu ("Cópia de Segurança" › "Fazer a cópia" › "Do Vesk 2020" ›
// "Só uma pasta") into a folder chosen in the dialog, and that copy brought
// back ("Recuperar a cópia" › "Do Vesk 2020") after a taxpayer was added to
// it: the data folder then holds the copy's register, with its three index
// files built again by the main menu; the copy of every listed folder onto a
// drive ("Todas Pastas"); and the official program's files copied out ("Da
// Receita 2020") and brought back. Skipped where tmux or the built program is
// missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/env.h"
#include "platform/testutil.h"
#include "shell/tmux_demo.h"
#include "store/catalogue.h"
#include "store/maintenance_testutil.h"

namespace dodu::shell {
namespace {

class TmuxCopyTest : public testing::TmuxDemoTest {
 protected:
  TmuxCopyTest() : TmuxDemoTest("dodu_copy") {}

  // "Cópia de Segurança", open, then `path` inside it.
  void BackupMenu(const std::string& path) {
    Keys("C-F10");
    Keys("Right Right Right Right Right Down " + path);
  }

  // The folder dialog's field: emptied, `folder` typed, Enter.
  void TypeFolder(const std::string& folder) {
    Keys("C-y");
    Keys("-l '" + folder + "'");
    Keys("Enter");
  }

  std::unique_ptr<platform::Env> env_ = platform::NewPosixEnv();
};

TEST_F(TmuxCopyTest, CopyOfTheDataFolderAndItsRestoreFromTheMenu) {
  const std::string demo = folder_ + "/demo";
  const std::string pen = folder_ + "/pen drive";
  std::unique_ptr<platform::Env> env = platform::NewPosixEnv();
  ASSERT_NO_FATAL_FAILURE(StartDemoWithPenDrive(*env, demo, pen));

  // 71 (1, 1): "Cópia de Segurança" › "Fazer a cópia" › "Do Vesk 2020" › "Só uma pasta".
  Keys("C-F10");
  Keys("Right Right Right Right Right Down Right Right Enter");
  ASSERT_TRUE(WaitFor("Essa opção faz uma cópia direta dos dados")) << Capture();
  Keys("Enter");
  ASSERT_TRUE(WaitFor("Faz o Backup")) << Capture();
  TypeSecondFolder(pen);
  ASSERT_TRUE(WaitFor("Arquivos copiados para a pasta")) << Capture();
  Keys("Enter");
  ASSERT_TRUE(WaitFor(kMenuBar)) << Capture();
  EXPECT_TRUE(env->Exists(pen + "/IMP0920.DBF"));
  EXPECT_TRUE(env->Exists(pen + "/IMP0120.DBF"));
  EXPECT_FALSE(env->Exists(pen + "/IMP0920.CDX"));

  // The copy gets a taxpayer the data folder does not have.
  store::testing::AppendTo(*env, pen + "/IMP0920.DBF",
                           {{"CPF", "11144477735"}, {"NOMECONTR", "TAXPAYER OF THE COPY"}});

  // 74 (1): "Recuperar a cópia" › "Do Vesk 2020"; the warning, then the
  // dialog proposes the copy's folder and the data folder.
  Keys("C-F10");
  Keys("Right Right Right Right Right Down Down Down Down Right Enter");
  ASSERT_TRUE(WaitFor("Recuperar uma cópia significa copiar TODOS")) << Capture();
  Keys("S");
  ASSERT_TRUE(WaitFor("Recupera o Backup")) << Capture();
  Keys("Enter Enter");
  // The restore says what it did (it ended without a word).
  ASSERT_TRUE(WaitFor("Cópia recuperada em ")) << Capture();
  EXPECT_NE(Capture().find("21 arquivos copiados de"), std::string::npos) << Capture();
  Keys("Enter");
  ASSERT_TRUE(WaitFor(kMenuBar)) << Capture();
  ASSERT_NO_FATAL_FAILURE(Leave());

  const std::string reg = demo + "/IMP0920.DBF";
  std::vector<std::string> cpfs;
  for (const std::string& image : store::testing::RecordImages(*env, reg)) {
    cpfs.push_back(image.substr(1, 11));
  }
  EXPECT_NE(std::find(cpfs.begin(), cpfs.end(), "11144477735"), cpfs.end());
  const store::TableDef& def = *store::FindTable(9);
  const std::vector<std::string> indexes = store::IndexFileNames(def, {});
  ASSERT_EQ(indexes.size(), 3u);
  for (size_t i = 0; i < indexes.size(); ++i) {
    store::testing::ExpectIndexFresh(*env, reg, demo + "/" + indexes[i] + ".CDX",
                                     def.keys[i].expression);
  }
}

// The declaration tables and the identity of a data folder, by name.
std::map<std::string, std::string> FolderFiles(platform::Env& env, const std::string& folder) {
  std::map<std::string, std::string> out;
  for (const char* pattern : {"IMP??20.DBF", "PASTA20.ID"}) {
    Result<std::vector<platform::DirEntry>> files = platform::Glob(env, folder, pattern);
    if (!files.ok()) continue;
    for (const platform::DirEntry& e : *files) {
      out[e.name] = platform::ReadWholeFile(env, folder + "/" + e.name).value_or("?");
    }
  }
  return out;
}

// A copy of another folder brought back from the menu: the question says so
// and names both counts; Enter (its "Não") leaves the data folder as it was,
// "Sim" brings the copy in.
TEST_F(TmuxCopyTest, AnotherFoldersCopyIsBroughtBackOnlyAfterSim) {
  const std::string demo = folder_ + "/demo";
  const std::string pen = folder_ + "/pen drive";
  ASSERT_NO_FATAL_FAILURE(StartDemoWithPenDrive(*env_, demo, pen));
  // The copy of another office: the demo's tables under another identity,
  // with one taxpayer more.
  ASSERT_TRUE(env_->CreateDir(pen).ok());
  for (const char* name : {"IMP0920.DBF", "IMP0120.DBF"}) {
    ASSERT_TRUE(platform::CopyFile(*env_, demo + "/" + name, pen + "/" + name).ok()) << name;
  }
  store::testing::AppendTo(*env_, pen + "/IMP0920.DBF",
                           {{"CPF", "11144477735"}, {"NOMECONTR", "OUTRO ESCRITORIO"}});
  ASSERT_TRUE(platform::WriteFileAtomic(*env_, pen + "/PASTA20.ID",
                                        "DODU2020 PASTA\r\nID 0123456789abcdef0123456789abcdef\r\n"
                                        "COPIA 4 02/03/2020 10:11:12\r\n")
                  .ok());
  const std::map<std::string, std::string> before = FolderFiles(*env_, demo);

  auto restore_up_to_the_question = [&] {
    BackupMenu("Down Down Down Right Enter");
    ASSERT_TRUE(WaitFor("Recuperar uma cópia significa copiar TODOS")) << Capture();
    Keys("S");
    ASSERT_TRUE(WaitFor("Recupera o Backup")) << Capture();
    TypeFolder(pen);
    Keys("Enter");
    ASSERT_TRUE(WaitFor("Esta cópia é de outra pasta (nº 4, de 02/03/2020 10:11:12).")) << Capture();
    EXPECT_NE(Capture().find("declarações desta pasta pelas"), std::string::npos) << Capture();
  };

  ASSERT_NO_FATAL_FAILURE(restore_up_to_the_question());
  Keys("Enter");  // "Não", the button Enter presses
  ASSERT_TRUE(WaitFor(kMenuBar)) << Capture();
  EXPECT_EQ(FolderFiles(*env_, demo), before);

  ASSERT_NO_FATAL_FAILURE(restore_up_to_the_question());
  Keys("S");
  ASSERT_TRUE(WaitFor("Cópia recuperada em " + demo)) << Capture();
  Keys("Enter");
  ASSERT_TRUE(WaitFor(kMenuBar)) << Capture();
  ASSERT_NO_FATAL_FAILURE(Leave());
  // The copy's records (the reopening stamps the header anew).
  EXPECT_EQ(store::testing::RecordImages(*env_, demo + "/IMP0920.DBF"),
            store::testing::RecordImages(*env_, pen + "/IMP0920.DBF"));
  EXPECT_FALSE(env_->Exists(demo + "/RESTAURA.TMP"));
}

TEST_F(TmuxCopyTest, EveryListedFolderCopiedOntoTheChosenDrive) {
  const std::string demo = folder_ + "/demo";
  const std::string drive = folder_ + "/drive_d";
  ASSERT_TRUE(env_->CreateDir(drive).ok());
  ASSERT_NO_FATAL_FAILURE(StartDemo(demo, "DODU_DRIVES=D=" + drive));

  // 71 (1, 2): "Fazer a cópia" › "Do Vesk 2020" › "Todas Pastas".
  BackupMenu("Right Right Down Enter");
  ASSERT_TRUE(WaitFor("Pasta das cópias")) << Capture();
  EXPECT_NE(Capture().find("Copia de todas Pastas"), std::string::npos) << Capture();
  // A drive letter of the drive map names its mount point.
  Keys("C-y D Enter");
  // The folder's own box, then the run's summary.
  ASSERT_TRUE(WaitFor("Arquivos copiados para a pasta D:\\tmp\\dodu_copy_")) << Capture();
  Keys("Enter");
  ASSERT_TRUE(WaitFor("Feita a cópia de uma unica pasta")) << Capture();
  Keys("Enter");
  ASSERT_TRUE(WaitFor(kMenuBar)) << Capture();
  ASSERT_NO_FATAL_FAILURE(Leave());

  // The data folder under its own path on the drive, its deleted records left out.
  const std::string copy = drive + demo;
  ASSERT_TRUE(env_->Exists(copy + "/IMP0920.DBF")) << copy;
  EXPECT_TRUE(env_->Exists(copy + "/IMP0120.DBF"));
  EXPECT_FALSE(env_->Exists(copy + "/IMP0920.CDX"));
  EXPECT_EQ(store::testing::RecordImages(*env_, copy + "/IMP0920.DBF"),
            store::testing::RecordImages(*env_, demo + "/IMP0920.DBF"));
}

// Without a drive map there was no letter to answer ("Informe a letra do
// Drive" took only a letter, and C: is the whole disk), so neither the copy,
// the compressed backup nor its restore of every folder could be made on Linux. The folder of
// the copies is asked instead (F1 lists the terminal's folders); each folder
// goes below it under its own whole path, and the folder named is proposed
// next time.
TEST_F(TmuxCopyTest, EveryListedFolderCopiedCompressedAndRestoredBelowAFolderTyped) {
  const std::string demo = folder_ + "/demo";
  const std::string pen = folder_ + "/pen drive";
  ASSERT_NO_FATAL_FAILURE(StartDemoWithPenDrive(*env_, demo, pen));

  // 71 (1, 2): "Fazer a cópia" › "Do Vesk 2020" › "Todas Pastas".
  BackupMenu("Right Right Down Enter");
  ASSERT_TRUE(WaitFor("Pasta das cópias (F1 lista as pastas)")) << Capture();
  EXPECT_EQ(Capture().find("letra do Drive"), std::string::npos) << Capture();
  Keys("C-y");
  Keys("-l '" + pen + "'");
  Keys("Enter");
  // (The box is as wide as the screen allows: the path below the pen drive is cut.)
  ASSERT_TRUE(WaitFor("Arquivos copiados para a pasta " + pen + "/tmp/")) << Capture();
  Keys("Enter");
  ASSERT_TRUE(WaitFor("Feita a cópia de uma unica pasta")) << Capture();
  Keys("Enter");
  ASSERT_TRUE(WaitFor(kMenuBar)) << Capture();
  ASSERT_TRUE(env_->Exists(pen + demo + "/IMP0920.DBF")) << pen + demo;
  EXPECT_EQ(store::testing::RecordImages(*env_, pen + demo + "/IMP0920.DBF"),
            store::testing::RecordImages(*env_, demo + "/IMP0920.DBF"));

  // 72, "Compacta todos no ...": the folder named is proposed.
  if (::dodu::testing::CommandOutput("command -v 7z").empty()) {
    ASSERT_NO_FATAL_FAILURE(Leave());
    return;
  }
  BackupMenu("Down");
  ASSERT_TRUE(WaitFor("Compacta todos no ...")) << Capture();
  Keys("Enter");
  ASSERT_TRUE(WaitFor("Backup Compactado das pastas")) << Capture();
  ASSERT_TRUE(WaitFor(pen)) << Capture();
  Keys("Enter");
  ASSERT_TRUE(WaitFor("Compacta os dados da pasta")) << Capture();
  Keys("S");
  ASSERT_TRUE(WaitFor("Cópia feita de todas as pastas da lista em")) << Capture();
  EXPECT_NE(Capture().find(pen), std::string::npos) << Capture();
  Keys("Enter");
  ASSERT_TRUE(WaitForGone("Cópia feita de todas as pastas da lista em")) << Capture();
  EXPECT_TRUE(env_->Exists(pen + demo + "/IR_ZIP20.zip"));

  // 75, "Descompacta todos do ...": brought back from below the same folder.
  BackupMenu("Down Down Down Down");
  ASSERT_TRUE(WaitFor("Descompacta todos do ...")) << Capture();
  Keys("Enter");
  ASSERT_TRUE(WaitFor("Pasta das cópias")) << Capture();
  ASSERT_TRUE(WaitFor(pen)) << Capture();
  Keys("Enter");
  ASSERT_TRUE(WaitFor("Recupera os dados em")) << Capture();
  Keys("S");
  ASSERT_TRUE(WaitFor("Cópias recuperadas em todas as pastas da lista", 30)) << Capture();
  Keys("Enter");
  ASSERT_TRUE(WaitForGone("Cópias recuperadas em todas as pastas da lista")) << Capture();
  ASSERT_NO_FATAL_FAILURE(Leave());
  EXPECT_FALSE(env_->Exists(demo + "/RESTAURA.TMP"));
  EXPECT_EQ(store::testing::RecordImages(*env_, demo + "/IMP0920.DBF"),
            store::testing::RecordImages(*env_, pen + demo + "/IMP0920.DBF"));
}

TEST_F(TmuxCopyTest, OfficialProgramFilesCopiedOutAndBroughtBack) {
  const std::string demo = folder_ + "/demo";
  const std::string official = folder_ + "/receita";
  const std::string pen = folder_ + "/pen drive";
  ASSERT_TRUE(env_->CreateDir(official).ok());
  ASSERT_TRUE(env_->CreateDir(pen).ok());
  // Two declarations, a receipt, a copy of each kind, and a file of another program.
  const std::vector<std::pair<std::string, std::string>> files = {
      {"38491756264-IRPF-A-2020-2019-ORIGI.DEC", "declaracao"},
      {"11144477735-IRPF-A-2020-2019-ORIGI.DEC", "outra declaracao"},
      {"38491756264-IRPF-A-2020-2019-ORIGI.REC", "recibo"},
      {"38491756264-IRPF-2020-2019-ORIGI.DBK", "copia"},
      {"38491756264.BAK", "copia antiga"},
  };
  for (const auto& [name, text] : files) {
    ASSERT_TRUE(platform::WriteFileAtomic(*env_, official + "/" + name, text).ok()) << name;
  }
  ASSERT_TRUE(platform::WriteFileAtomic(*env_, official + "/LEIAME.TXT", "outro").ok());
  ASSERT_NO_FATAL_FAILURE(StartDemo(demo));

  // 71 (2, 1): "Fazer a cópia" › "Da Receita 2020"; origin, then destination.
  BackupMenu("Right Down Enter");
  ASSERT_TRUE(WaitFor("Faz o Backup")) << Capture();
  TypeFolder(official);
  TypeFolder(pen);
  ASSERT_TRUE(WaitFor("Copiados   5 arquivos")) << Capture();
  EXPECT_NE(Capture().find("  2 declarações,   1 Recibos e   2 cópias"), std::string::npos)
      << Capture();
  Keys("Enter");
  ASSERT_TRUE(WaitFor(kMenuBar)) << Capture();
  for (const auto& [name, text] : files) {
    EXPECT_EQ(platform::ReadWholeFile(*env_, pen + "/" + name).value_or(""), text) << name;
    ASSERT_TRUE(env_->Remove(official + "/" + name).ok()) << name;
  }
  EXPECT_FALSE(env_->Exists(pen + "/LEIAME.TXT"));

  // 74 (2): "Recuperar a cópia" › "Da Receita 2020": from the pen drive the
  // copy went to, back into the official program's folder.
  BackupMenu("Down Down Down Right Down Enter");
  ASSERT_TRUE(WaitFor("Recupera o Backup")) << Capture();
  TypeFolder(pen);
  TypeFolder(official);
  ASSERT_TRUE(WaitFor("Copiados   5 arquivos")) << Capture();
  Keys("Enter");
  ASSERT_TRUE(WaitFor(kMenuBar)) << Capture();
  ASSERT_NO_FATAL_FAILURE(Leave());
  for (const auto& [name, text] : files) {
    EXPECT_EQ(platform::ReadWholeFile(*env_, official + "/" + name).value_or(""), text) << name;
  }
}

}  // namespace
}  // namespace dodu::shell
