#include "services/backup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "platform/paths.h"
#include "services/internal/folder_identity.h"
#include "services/testutil.h"
#include "store/maintenance_testutil.h"
#include "store/opener.h"
#include "store/table.h"

namespace dodu::services {
namespace {

using testing::ScriptedOperator;
using testing::StationFolders;

bool Have7z() { return !dodu::testing::CommandOutput("command -v 7z").empty(); }

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// A data folder with the register (two taxpayers) and table 01, their
// index files, and files a backup must leave out.
void MakeDataFolder(platform::Env& env, const std::string& folder) {
  ASSERT_TRUE(env.CreateDir(folder).ok());
  for (int n : {9, 1}) {
    const store::TableDef* def = store::FindTable(n);
    const std::string path = folder + (n == 9 ? "/IMP0920.DBF" : "/imp0120.dbf");
    ASSERT_TRUE(store::Table::Create(env, path, def->layout, store::Sharing::kShared).ok());
  }
  store::testing::AppendTo(env, folder + "/IMP0920.DBF", {{"CPF", "22222222222"}, {"NOMECONTR", "BRUNO"}});
  store::testing::AppendTo(env, folder + "/IMP0920.DBF", {{"CPF", "11111111111"}, {"NOMECONTR", "ANA"}});
  WriteText(folder + "/IMP0920.CDX", "stale index");
  WriteText(folder + "/NOTAS.TXT", "not a table");
  WriteText(folder + "/IMP0919.DBF", "last year's");
}

// A program named like the compressor that only exits with `status`.
std::string StandIn(const std::string& folder, const std::string& name, int status) {
  const std::string path = folder + "/" + name;
  WriteText(path, "#!/bin/sh\nexit " + std::to_string(status) + "\n");
  chmod(path.c_str(), 0755);
  return path;
}

class BackupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Have7z()) GTEST_SKIP() << "7z is not installed";
    bc_ = std::make_unique<BackupContext>(BackupContext{f_.ctx, op_, {}});
    bc_->settings.processa = "S";
  }
  std::string Data(const std::string& name) { return f_.tmp / name; }

  StationFolders f_;
  ScriptedOperator op_;
  std::unique_ptr<BackupContext> bc_;
};

TEST_F(BackupTest, ArchivesExactlyTheTablesOfAFolderWithBlanksInItsPath) {
  const std::string from = Data("escritorio com brancos");
  MakeDataFolder(f_.env, from);
  ASSERT_TRUE(f_.env.CreateDir(Data("pen")).ok());

  EXPECT_EQ(Backup(*bc_, Data("pen"), from, BackupKind::kData), Outcome::kDone);

  const std::string listing = dodu::testing::CommandOutput("7z l -slt '" + Data("pen/IR_ZIP20.zip") +
                                                           "' | sed -n 's/^Path = //p'");
  EXPECT_EQ(listing, Data("pen/IR_ZIP20.zip") + "\nIMP0920.DBF\nPASTA20.ID\nimp0120.dbf\n");
  ASSERT_EQ(op_.questions.size(), 1u);
  EXPECT_EQ(op_.questions[0].lines[0], "Compacta os dados da pasta ");
  // A native folder is shown as typed, with a slash ("…/copia\\" before).
  EXPECT_EQ(op_.questions[0].lines[1], from + "/");
  EXPECT_TRUE(op_.boxes.empty()) << op_.AllBoxes();
}

TEST_F(BackupTest, RestoreGivesTheSameTablesAndDropsTheirOldIndexes) {
  MakeDataFolder(f_.env, Data("a"));
  ASSERT_TRUE(f_.env.CreateDir(Data("pen")).ok());
  ASSERT_EQ(Backup(*bc_, Data("pen"), Data("a"), BackupKind::kData), Outcome::kDone);
  // The destination holds older tables and an index of them.
  ASSERT_TRUE(f_.env.CreateDir(Data("b")).ok());
  ASSERT_TRUE(store::Table::Create(f_.env, Data("b/IMP0920.DBF"), store::FindTable(9)->layout,
                                   store::Sharing::kShared).ok());
  WriteText(Data("b/IMP0920.CDX"), "index of other records");
  WriteText(Data("b/imp0920b.cdx"), "index of other records");

  EXPECT_EQ(Restore(*bc_, Data("b"), Data("pen"), BackupKind::kData, true), Outcome::kDone)
      << op_.AllBoxes();

  EXPECT_EQ(FileBytes(Data("b/IMP0920.DBF")), FileBytes(Data("a/IMP0920.DBF")));
  EXPECT_EQ(FileBytes(Data("b/imp0120.dbf")), FileBytes(Data("a/imp0120.dbf")));
  EXPECT_FALSE(f_.env.Exists(Data("b/IMP0920.CDX")));
  EXPECT_FALSE(f_.env.Exists(Data("b/imp0920b.cdx")));
  EXPECT_EQ(op_.questions.back().lines[0], "Recupera os dados em ");

  // The next open builds the indexes again from the restored records.
  f_.ctx.data_folder = Data("b");
  ASSERT_TRUE(store::ABERTURA(f_.ctx, f_.areas, 9).ok());
  store::WorkArea* reg = f_.areas.Get(store::kRegisterArea);
  ASSERT_NE(reg, nullptr);
  ASSERT_TRUE(reg->Top().ok());
  EXPECT_EQ(reg->Current()->GetText("CPF").value_or(""), "11111111111");
  EXPECT_TRUE(f_.env.Exists(Data("b/IMP0920.CDX")));
}

TEST_F(BackupTest, FolderWithoutRegisterShowsTheBoxAndCountsAsDone) {
  ASSERT_TRUE(f_.env.CreateDir(Data("empty")).ok());
  EXPECT_EQ(Backup(*bc_, Data("work"), Data("empty"), BackupKind::kData), Outcome::kNoData);
  ASSERT_EQ(op_.boxes.size(), 1u);
  EXPECT_EQ(op_.boxes[0].lines, (std::vector<std::string>{"A pasta " + Data("empty") + "/",
                                                          "não tem dados do DODU2020"}));
  EXPECT_TRUE(op_.questions.empty());
  EXPECT_TRUE(f_.env.spawned.empty());
}

TEST_F(BackupTest, AnsweringNoIsNoBackup) {
  MakeDataFolder(f_.env, Data("a"));
  op_.answers = {false};
  EXPECT_EQ(Backup(*bc_, Data("work"), Data("a"), BackupKind::kData), Outcome::kDeclined);
  EXPECT_FALSE(f_.env.Exists(Data("work/IR_ZIP20.zip")));
}

TEST_F(BackupTest, AutomaticBackupCreatesBothLevelsOnTheOtherDrive) {
  ASSERT_TRUE(f_.env.CreateDir(Data("d")).ok());
  ASSERT_TRUE(f_.env.CreateDir(Data("e")).ok());
  ASSERT_TRUE(f_.ctx.paths.SetDrive('D', Data("d")).ok());
  ASSERT_TRUE(f_.ctx.paths.SetDrive('E', Data("e")).ok());
  MakeDataFolder(f_.env, Data("d/ESCRITORIO"));
  ASSERT_TRUE(f_.env.Rename(Data("d/ESCRITORIO"), Data("d/IR")).ok());
  ASSERT_TRUE(f_.env.CreateDir(Data("d/ESCRITORIO")).ok());
  ASSERT_TRUE(f_.env.Rename(Data("d/IR"), Data("d/ESCRITORIO/IR")).ok());
  ASSERT_NO_FATAL_FAILURE(f_.ListFolders({"D:\\ESCRITORIO\\IR"}));

  EXPECT_TRUE(BackupAll(*bc_, f_.areas, *CopiesRootOf(f_.ctx, "E"))) << op_.AllBoxes();
  EXPECT_TRUE(f_.env.Exists(Data("e/ESCRITORIO/IR/IR_ZIP20.zip")));
  EXPECT_EQ(op_.questions.front().lines[1], "D:\\ESCRITORIO\\IR\\");

  // The same drive is the folder itself: refused, not counted as done.
  ScriptedOperator again;
  BackupContext same{f_.ctx, again, bc_->settings};
  EXPECT_FALSE(BackupAll(same, f_.areas, *CopiesRootOf(f_.ctx, "D")));
  EXPECT_NE(again.AllBoxes().find("ATENÇÃO! As Pastas não podem ser iguais"), std::string::npos);
}

// Fault: the list keeps its folders in upper case, and a folder whose name on
// disk is in another case was passed over without a word by the backup and
// the restore of every folder, which then reported success.
TEST_F(BackupTest, AllFoldersFindAFolderListedInUpperCaseInTheCaseOfTheDisk) {
  ASSERT_TRUE(f_.env.CreateDir(Data("d")).ok());
  ASSERT_TRUE(f_.env.CreateDir(Data("e")).ok());
  ASSERT_TRUE(f_.ctx.paths.SetDrive('D', Data("d")).ok());
  ASSERT_TRUE(f_.ctx.paths.SetDrive('E', Data("e")).ok());
  MakeDataFolder(f_.env, Data("d/Escritorio"));
  ASSERT_TRUE(f_.env.Rename(Data("d/Escritorio"), Data("d/ir")).ok());
  ASSERT_TRUE(f_.env.CreateDir(Data("d/Escritorio")).ok());
  ASSERT_TRUE(f_.env.Rename(Data("d/ir"), Data("d/Escritorio/ir")).ok());
  ASSERT_TRUE(store::ABERTURA(f_.ctx, f_.areas, 50).ok());
  store::WorkArea* list = f_.areas.Get(store::kFolderListArea);
  ASSERT_TRUE(list->Top().ok());
  store::Record r = *list->Current();
  ASSERT_TRUE(list->table().LockRecord(list->recno()).ok());
  ASSERT_TRUE(r.PutText("DIRETOR", "D:\\ESCRITORIO\\IR").ok());
  ASSERT_TRUE(list->WriteCurrent(r).ok());
  list->table().UnlockRecord(list->recno());

  EXPECT_TRUE(BackupAll(*bc_, f_.areas, *CopiesRootOf(f_.ctx, "E"))) << op_.AllBoxes();
  EXPECT_TRUE(f_.env.Exists(Data("e/Escritorio/ir/IR_ZIP20.zip"))) << op_.AllBoxes();

  ScriptedOperator back;
  back.answers = {true, true, true};
  BackupContext restore{f_.ctx, back, bc_->settings};
  const size_t spawned = f_.env.spawned.size();
  EXPECT_TRUE(RestoreAll(restore, f_.areas, *CopiesRootOf(f_.ctx, "E"))) << back.AllBoxes();
  EXPECT_EQ(back.AllBoxes().find("não encontrada"), std::string::npos) << back.AllBoxes();
  EXPECT_GT(f_.env.spawned.size(), spawned);
}

TEST_F(BackupTest, AutomaticBackupWithoutTheDriveAsksForThePenDrive) {
  EXPECT_FALSE(BackupAll(*bc_, f_.areas, *CopiesRootOf(f_.ctx, "Q")));
  EXPECT_EQ(op_.AllBoxes(), "Foi colocado o PenDrive?|\n");
}

TEST_F(BackupTest, RestoreWithCopyFirstLeavesNoArchiveBehind) {
  MakeDataFolder(f_.env, Data("a"));
  ASSERT_TRUE(f_.env.CreateDir(Data("pen")).ok());
  ASSERT_EQ(Backup(*bc_, Data("pen"), Data("a"), BackupKind::kData), Outcome::kDone);
  bc_->settings.progcomp = "N";
  ASSERT_TRUE(f_.env.CreateDir(Data("b")).ok());
  EXPECT_EQ(Restore(*bc_, Data("b"), Data("pen"), BackupKind::kData, true), Outcome::kDone);
  EXPECT_TRUE(f_.env.Exists(Data("b/IMP0920.DBF")));
  EXPECT_FALSE(f_.env.Exists(Data("b/IR_ZIP20.zip")));
  EXPECT_TRUE(f_.env.Exists(Data("pen/IR_ZIP20.zip")));
}

// Fault: the restore deleted the file of the archive's name in the
// destination whether or not it had copied it there, so restoring a folder
// onto itself destroyed the only copy. Equal folders are refused; the archive
// of the origin is never removed.
TEST_F(BackupTest, RestoreOntoItsOwnFolderIsRefusedAndTheArchiveKept) {
  MakeDataFolder(f_.env, Data("a"));
  ASSERT_EQ(Backup(*bc_, Data("a"), Data("a"), BackupKind::kData), Outcome::kDone);  // accepted
  EXPECT_EQ(Restore(*bc_, Data("a"), Data("a") + "/", BackupKind::kData, true), Outcome::kFailed);
  EXPECT_NE(op_.AllBoxes().find("ATENÇÃO! As Pastas não podem ser iguais"), std::string::npos);
  EXPECT_TRUE(f_.env.Exists(Data("a/IR_ZIP20.zip")));
}

// Fault: kind 2's folder was fixed below "C:\Arquivos de Programas RFB", so an
// official program installed elsewhere backed up nothing.
TEST_F(BackupTest, OfficialBackupTakesTheTransmittedFolderOfRotajava) {
  const std::string rotajava = Data("Programas RFB/IRPF2020/aplicacao/dados");
  ASSERT_TRUE(f_.env.CreateDir(Data("Programas RFB/IRPF2020/transmitidas")).ok());
  WriteText(Data("Programas RFB/IRPF2020/transmitidas/11111111111-IRPF-A-2020.DEC"), "dec");
  std::optional<std::string> folder = OfficialTransmittedFolder(rotajava);
  ASSERT_TRUE(folder.has_value());
  EXPECT_EQ(Backup(*bc_, Data("work"), *folder, BackupKind::kOfficial), Outcome::kDone)
      << op_.AllBoxes();
  EXPECT_EQ(dodu::testing::CommandOutput("7z l -slt '" + Data("work/RF_ZIP20.zip") +
                                         "' | sed -n 's/^Path = //p' | tail -1"),
            "11111111111-IRPF-A-2020.DEC\n");
}

// Fault: the exit status of 7-Zip was never read, and the date of the last
// backup was set before the space check: a failed run counted as a backup.
TEST_F(BackupTest, FailuresOfTheCompressorAndOfTheSpaceAreNoBackup) {
  MakeDataFolder(f_.env, Data("a"));
  struct Case {
    const char* name;
    int exit_status;             // of the stand-in; -1: the real 7z
    std::optional<uint64_t> free_space;
    const char* box;
  } cases[] = {
      {"exit 2", 2, std::nullopt, "Erro 2 do 7-Zip ao compactar a pasta "},
      {"no space", -1, 10, "Espaço Insuficiente"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedOperator op;
    BackupContext bc{f_.ctx, op, bc_->settings};
    (void)f_.env.Remove(Data("work/IR_ZIP20.zip"));
    f_.env.path.reset();
    if (c.exit_status >= 0) {
      ASSERT_TRUE(f_.env.CreateDir(Data("bin")).ok());
      StandIn(Data("bin"), "7z", c.exit_status);
      f_.env.path = Data("bin");
    }
    f_.env.free_space = c.free_space;
    EXPECT_EQ(Backup(bc, Data("work"), Data("a"), BackupKind::kData), Outcome::kFailed);
    EXPECT_NE(op.AllBoxes().find(c.box), std::string::npos) << op.AllBoxes();
  }
}

TEST_F(BackupTest, WarningExitIsShownAndCountsAsDone) {
  MakeDataFolder(f_.env, Data("a"));
  StandIn(f_.ctx.installation_folder, "7z", 1);
  WriteText(Data("work/IR_ZIP20.zip"), "archive the stand-in left");
  EXPECT_EQ(Backup(*bc_, Data("work"), Data("a"), BackupKind::kData), Outcome::kDone);
  EXPECT_NE(op_.AllBoxes().find("avisos"), std::string::npos);
  EXPECT_EQ(f_.env.spawned.back()[0], f_.ctx.installation_folder + "/7z");
}

TEST_F(BackupTest, MissingCompressorShowsTheSystemErrorBox) {
  MakeDataFolder(f_.env, Data("a"));
  f_.env.path = Data("nowhere");
  EXPECT_EQ(Backup(*bc_, Data("work"), Data("a"), BackupKind::kData), Outcome::kFailed);
  EXPECT_EQ(op_.AllBoxes(),
            "Erro! Arquivo " + f_.ctx.installation_folder + "/7z não encontrado|\n");

  // Fault: a restore whose program could not be started answered false
  // without a word; it shows the same box.
  ScriptedOperator op;
  BackupContext bc{f_.ctx, op, bc_->settings};
  WriteText(Data("work/IR_ZIP20.zip"), "x");
  EXPECT_EQ(Restore(bc, Data("a"), Data("work"), BackupKind::kData, true), Outcome::kFailed);
  EXPECT_NE(op.AllBoxes().find("não encontrado"), std::string::npos);
}

// Fault: a restore overwrote tables other stations had open. Each table the
// archive holds is opened exclusively first; a busy one stops the restore
// before anything is extracted.
TEST_F(BackupTest, RestoreWhileAnotherStationHoldsATableExtractsNothing) {
  MakeDataFolder(f_.env, Data("a"));
  ASSERT_TRUE(f_.env.CreateDir(Data("pen")).ok());
  ASSERT_EQ(Backup(*bc_, Data("pen"), Data("a"), BackupKind::kData), Outcome::kDone);
  ASSERT_TRUE(f_.env.CreateDir(Data("b")).ok());
  ASSERT_TRUE(store::Table::Create(f_.env, Data("b/IMP0920.DBF"), store::FindTable(9)->layout,
                                   store::Sharing::kShared).ok());
  const std::string before = FileBytes(Data("b/IMP0920.DBF"));
  Result<std::unique_ptr<store::Table>> other =
      store::Table::Open(f_.env, Data("b/IMP0920.DBF"), store::Sharing::kShared);
  ASSERT_TRUE(other.ok());

  EXPECT_EQ(Restore(*bc_, Data("b"), Data("pen"), BackupKind::kData, true), Outcome::kFailed);
  EXPECT_NE(op_.AllBoxes().find("IMP0920.DBF"), std::string::npos) << op_.AllBoxes();
  EXPECT_EQ(FileBytes(Data("b/IMP0920.DBF")), before);
  EXPECT_FALSE(f_.env.Exists(Data("b/imp0120.dbf")));
}

TEST_F(BackupTest, RestoreWithoutArchiveNamesIt) {
  ASSERT_TRUE(f_.env.CreateDir(Data("b")).ok());
  EXPECT_EQ(Restore(*bc_, Data("b"), Data("work"), BackupKind::kData, true), Outcome::kFailed);
  EXPECT_EQ(op_.AllBoxes(), "Não encontrado o arquivo compactado " + Data("work") +
                                "/IR_ZIP20.zip|Obs. Uma vez descompactado o arquivo é excluido!|\n");
}

TEST_F(BackupTest, StopBetweenFoldersOnlyAfterEscAndYes) {
  ScriptedOperator op;
  EXPECT_FALSE(StopAsked(op));
  EXPECT_TRUE(op.questions.empty());
  op.esc = true;
  op.answers = {false};
  EXPECT_FALSE(StopAsked(op));
  EXPECT_TRUE(StopAsked(op));
  EXPECT_EQ(op.questions.back().lines[0], "Abandona a cópia?");
}

TEST(FolderBelowTest, SamePathBelowTheRoot) {
  EXPECT_EQ(FolderBelow("/mnt/e", "D:\\ESCRITORIO\\IR"), "/mnt/e/ESCRITORIO/IR");
  EXPECT_EQ(FolderBelow("/mnt/e", "/srv/dados/ir"), "/mnt/e/srv/dados/ir");
  EXPECT_EQ(FolderBelow("/media/pen drive", "/home/op/ir 2020/"),
            "/media/pen drive/home/op/ir 2020");
}

// The answer to "Pasta das cópias": a drive letter of the map, or a folder.
TEST(CopiesRootTest, ALetterIsADriveAndAnythingElseAFolder) {
  StationFolders f;
  ASSERT_TRUE(f.ctx.paths.SetDrive('E', "/mnt/e").ok());
  struct Case {
    const char* typed;
    const char* folder;  // native; "" for a letter not mapped
    char letter;
  };
  const Case cases[] = {
      {"E", "/mnt/e", 'E'},          {"e:", "/mnt/e", 'E'},   {"E:\\", "/mnt/e", 'E'},
      {"Q", "", 'Q'},                {"/media/pen", "/media/pen", 0},
      {"  /media/pen/  ", "/media/pen", 0},
      {"E:\\COPIAS", "/mnt/e/COPIAS", 0},  // a folder on a drive, not the drive
      {"EE", "EE", 0},                // a relative folder name is still a folder
  };
  for (const Case& c : cases) {
    std::optional<CopiesRoot> r = CopiesRootOf(f.ctx, c.typed);
    ASSERT_TRUE(r.has_value()) << c.typed;
    EXPECT_EQ(r->folder, c.folder) << c.typed;
    EXPECT_EQ(r->letter, c.letter) << c.typed;
  }
  EXPECT_FALSE(CopiesRootOf(f.ctx, "   ").has_value());
}


// Every file below `root` (relative path -> bytes, a link as "-> target"),
// the station's work folder left out: the 7-Zip log goes there.
std::map<std::string, std::string> Tree(const std::string& root) {
  namespace fs = std::filesystem;
  std::map<std::string, std::string> out;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    const std::string rel = fs::relative(it->path(), root).string();
    if (rel == "work" || rel.rfind("work/", 0) == 0) continue;
    if (it->is_symlink()) {
      out[rel] = "-> " + fs::read_symlink(it->path()).string();
    } else if (it->is_directory()) {
      out[rel + "/"] = "";
    } else {
      out[rel] = FileBytes(it->path().string());
    }
  }
  return out;
}

void Shell(const std::string& command) {
  ASSERT_EQ(std::system(("(" + command + ") >/dev/null 2>&1").c_str()), 0) << command;
}

// A restore checks what it brought before it touches the folder. The live
// folder "live" holds three declarations and has been backed up (so it has an
// identity); each hostile archive is made by the test with the real 7z (or
// tar, which 7z reads too) from a copy of another folder, and restoring it
// must leave every file under the temporary folder as it was (the live
// folder byte for byte, nothing written anywhere else), with a box or a
// question that says why.
class HostileArchiveTest : public BackupTest {
 protected:
  void SetUp() override {
    BackupTest::SetUp();
    if (IsSkipped()) return;
    MakeDataFolder(f_.env, Data("live"));
    store::testing::AppendTo(f_.env, Data("live/IMP0920.DBF"),
                             {{"CPF", "33333333333"}, {"NOMECONTR", "CARLA"}});
    ASSERT_TRUE(f_.env.CreateDir(Data("mine")).ok());
    ASSERT_EQ(Backup(*bc_, Data("mine"), Data("live"), BackupKind::kData), Outcome::kDone);
    MakeDataFolder(f_.env, Data("other"));
    ASSERT_TRUE(f_.env.CreateDir(Data("pen")).ok());
    op_.boxes.clear();
    op_.questions.clear();
  }
  // The archive of the files of `folder` (relative names, as 7z a gets them).
  void Archive(const std::string& folder, const std::string& names, const std::string& switches = "") {
    Shell("cd '" + folder + "' && 7z a " + switches + " '" + Data("pen/IR_ZIP20.zip") + "' " + names);
  }
  // A folder "src" holding the other folder's tables as it backs them up.
  std::string Source() {
    Shell("mkdir -p '" + Data("src") + "' && cp '" + Data("other/IMP0920.DBF") + "' '" +
        Data("other/imp0120.dbf") + "' '" + Data("src") + "'");
    return Data("src");
  }
};

TEST_F(HostileArchiveTest, EachKindIsRefusedAndTheFolderLeftAsItWas) {
  struct Case {
    const char* name;
    std::function<void()> make;  // writes pen/IR_ZIP20.zip
    std::string says;            // in a box or the question
  } cases[] = {
      {"a table cut short",
       [&] {
         const std::string src = Source();
         std::filesystem::resize_file(src + "/IMP0920.DBF",
                                      std::filesystem::file_size(src + "/IMP0920.DBF") - 40);
         Archive(src, "*");
       },
       "a tabela IMP0920.DBF diz ter 2 registros e o arquivo tem 1"},
      {"a header lying about its record count",
       [&] {
         const std::string src = Source();
         std::string bytes = FileBytes(src + "/IMP0920.DBF");
         bytes[4] = 9;
         WriteText(src + "/IMP0920.DBF", bytes);
         Archive(src, "*");
       },
       "a tabela IMP0920.DBF diz ter 9 registros e o arquivo tem 2"},
      {"a memo file missing",
       [&] {
         const std::string src = Source();
         store::Layout layout = store::FindTable(1)->layout;
         layout.push_back({"NOTA", store::FieldType::kMemo, 10, 0});
         ASSERT_TRUE(f_.env.Remove(src + "/imp0120.dbf").ok());
         ASSERT_TRUE(store::Table::Create(f_.env, src + "/IMP0120.DBF", layout,
                                          store::Sharing::kShared).ok());
         Archive(src, "IMP0920.DBF IMP0120.DBF");  // without IMP0120.DBT
       },
       "falta o arquivo de memorandos da tabela IMP0120.DBF"},
      {"a symbolic link",
       [&] {
         // Table 01 a link to the register: whatever the register's file is,
         // a write to one would reach the other.
         const std::string src = Source();
         Shell("cd '" + src + "' && rm imp0120.dbf && ln -s IMP0920.DBF imp0120.dbf");
         Archive(src, "*", "-snl");
       },
       "a cópia tem um atalho (link): imp0120.dbf"},
      {"a hard link",
       [&] {
         const std::string src = Source();
         Shell("cd '" + src + "' && ln IMP0920.DBF IMP0220.DBF && tar cf '" +
             Data("pen/IR_ZIP20.zip") + "' IMP0920.DBF IMP0220.DBF imp0120.dbf");
       },
       "a cópia tem um arquivo ligado a outro (hard link)"},
      {"two names that differ only in case",
       [&] {
         const std::string src = Source();
         Shell("cd '" + src + "' && cp imp0120.dbf IMP0120.DBF");
         Archive(src, "*");
       },
       "a cópia tem dois arquivos de nomes que só diferem em maiúsculas"},
      {"an intent log inside",
       [&] {
         const std::string src = Source();
         WriteText(src + "/D44444444444.JNL", "DODUDJN1 a foreign taxpayer");
         Archive(src, "*");
       },
       "a cópia traz um registro de alterações interrompidas: D44444444444.JNL"},
      {"a corrupt archive",
       [&] {
         ASSERT_EQ(Backup(*bc_, Data("pen"), Data("other"), BackupKind::kData), Outcome::kDone);
         std::string bytes = FileBytes(Data("pen/IR_ZIP20.zip"));
         for (size_t i = 40; i < 80 && i < bytes.size(); ++i) bytes[i] = static_cast<char>(~bytes[i]);
         WriteText(Data("pen/IR_ZIP20.zip"), bytes);
       },
       "do 7-Zip ao descompactar IR_ZIP20.zip"},
      {"another folder's backup",
       [&] { ASSERT_EQ(Backup(*bc_, Data("pen"), Data("other"), BackupKind::kData), Outcome::kDone); },
       "Atenção! Esta cópia é de outra pasta (nº "},
      {"an older backup of this folder",
       [&] {
         // The live folder's backup in "mine" is its first; a second one is made since.
         ASSERT_EQ(Backup(*bc_, Data("work"), Data("live"), BackupKind::kData), Outcome::kDone);
         Shell("cp '" + Data("mine/IR_ZIP20.zip") + "' '" + Data("pen/IR_ZIP20.zip") + "'");
       },
       "Atenção! Esta cópia (nº 1, de "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Shell("rm -rf '" + Data("src") + "' '" + Data("pen") + "' && mkdir '" + Data("pen") + "'");
    ASSERT_NO_FATAL_FAILURE(c.make());
    const std::map<std::string, std::string> before = Tree(f_.tmp.path());
    ScriptedOperator op;
    op.cautious_answers = {false};  // the question, if asked, is answered "Não"
    BackupContext bc{f_.ctx, op, bc_->settings};

    const Outcome o = Restore(bc, Data("live"), Data("pen"), BackupKind::kData, true);

    EXPECT_NE(o, Outcome::kDone);
    // Every line shown, joined by blanks: a long reason is wrapped in the box.
    std::string said;
    for (const auto* shown : {&op.boxes, &op.cautious}) {
      for (const ScriptedOperator::Shown& b : *shown) {
        for (const std::string& l : b.lines) said += l + " ";
      }
    }
    EXPECT_NE(said.find(c.says), std::string::npos) << said;
    EXPECT_EQ(Tree(f_.tmp.path()), before);
  }
}

// Fault: another folder's backup replaced the declarations of this one
// without a word. The question names both counts; only "Sim" restores, and
// the folder keeps its own identity.
TEST_F(HostileArchiveTest, AnotherFoldersBackupOnlyAfterTheQuestionIsAnsweredSim) {
  ASSERT_EQ(Backup(*bc_, Data("pen"), Data("other"), BackupKind::kData), Outcome::kDone);
  const std::string identity = FileBytes(Data("live/PASTA20.ID"));
  ScriptedOperator op;
  op.cautious_answers = {true};
  BackupContext bc{f_.ctx, op, bc_->settings};

  EXPECT_EQ(Restore(bc, Data("live"), Data("pen"), BackupKind::kData, true), Outcome::kDone)
      << op.AllBoxes();

  ASSERT_EQ(op.cautious.size(), 1u);
  EXPECT_EQ(op.cautious[0].lines[1],
            "Recuperá-la troca as 3 declarações desta pasta pelas 2 da cópia.");
  EXPECT_EQ(op.cautious[0].lines[2], "Recupera assim mesmo?");
  EXPECT_EQ(op.cautious[0].title, "Recupera o Backup");
  EXPECT_EQ(FileBytes(Data("live/IMP0920.DBF")), FileBytes(Data("other/IMP0920.DBF")));
  EXPECT_EQ(FileBytes(Data("live/PASTA20.ID")), identity);
  EXPECT_FALSE(f_.env.Exists(Data("live/RESTAURA.TMP")));
}

// The folder's own latest backup comes back without a question, and a new
// folder takes the identity of the backup it was restored from.
TEST_F(HostileArchiveTest, ItsOwnLatestBackupAsksNothing) {
  ScriptedOperator op;
  op.cautious_answers = {false};
  BackupContext bc{f_.ctx, op, bc_->settings};
  EXPECT_EQ(Restore(bc, Data("live"), Data("mine"), BackupKind::kData, true), Outcome::kDone)
      << op.AllBoxes();
  EXPECT_TRUE(op.cautious.empty());

  ASSERT_TRUE(f_.env.CreateDir(Data("new")).ok());
  EXPECT_EQ(Restore(bc, Data("new"), Data("mine"), BackupKind::kData, true), Outcome::kDone);
  EXPECT_TRUE(op.cautious.empty());
  EXPECT_EQ(ReadIdentity(f_.env, Data("new"), "20")->id, ReadIdentity(f_.env, Data("live"), "20")->id);
}

}  // namespace
}  // namespace dodu::services
