#include "handover/handover.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/codepage.h"
#include "handover/internal/declaration_index.h"
#include "handover/official_folder.h"
#include "handover/testutil.h"
#include "platform/fault_env.h"
#include "platform/memory_env.h"

namespace dodu::handover {
namespace {

using testing::MemorySeal;
using testing::ScriptedDialog;
using testing::Slurp;

constexpr char kCpf[] = "22222222303";
constexpr char kXml[] = "/irpf/22222222303/22222222303-0000000000.xml";
constexpr char kConf[] = "/irpf/22222222303/22222222303-0000000000.conf";
constexpr char kIndex[] = "/irpf/iddeclaracoes.xml";

class RecordingRegister final : public RegisterWriter {
 public:
  Status Apply(const std::vector<RegisterChange>& changes) override {
    for (const auto& c : changes) fields.push_back(c.field);
    return Status::Ok();
  }
  std::vector<std::string> fields;
};

class HandoverTest : public ::testing::Test {
 protected:
  HandoverTest() : vars_(testing::BaseVars()), in_(testing::BaseSnapshot(kCpf)) {
    vars_.N("SALDO", "100").T("RECIBOATU", "");
    seal_.Install(env_);
    (void)env_.CreateDir("/irpf");
    (void)env_.CreateDir("/work");
    settings_.official_folder = "/irpf";
    settings_.work_folder = "/work";
    settings_.terminal = "03";
    settings_.set_status = true;
    settings_.transmitted_status = 7;
    settings_.seal.start_folder = "/prog";
  }
  HandoverReport Run(platform::Env& env) {
    return HandOver(env, dialog_, in_, vars_.map, settings_, register_, session_);
  }
  HandoverReport Run() { return Run(env_); }

  platform::MemoryEnv env_;
  MemorySeal seal_;
  testing::Vars vars_;
  Snapshot in_;
  HandoverSettings settings_;
  ScriptedDialog dialog_;
  RecordingRegister register_;
  WriteOptions session_;
};

TEST_F(HandoverTest, SealedDocumentIndexAndDeliveryDate) {
  ASSERT_OK(env_.PutFile("/irpf/22222222303/22222222303-0000000000.BKP", "old"));
  HandoverReport r = Run();
  ASSERT_TRUE(r.transferred) << r.status.ToString();
  EXPECT_EQ(Slurp(env_, kXml), Slurp(env_, "/work/Decla03.xml"));
  EXPECT_TRUE(env_.Exists(kConf));
  EXPECT_FALSE(env_.Exists("/irpf/22222222303/22222222303-0000000000.BKP"));
  EXPECT_NE(Slurp(env_, kIndex).find("<item cpf=\"222.222.223-03\""), std::string::npos);
  EXPECT_EQ(register_.fields, (std::vector<std::string>{"DENTREGA", "ESTATUS"}));
  EXPECT_NE(dialog_.AllText().find("foi transferida"), std::string::npos);
}

// Fault: a failing seal deleted the document (the previous one was already
// overwritten), the index had already been rewritten, and the status and the
// delivery date were stamped as if the declaration had been handed over.
TEST_F(HandoverTest, FailingSealLeavesThePreviousPairIndexAndStatus) {
  ASSERT_OK(env_.PutFile(kXml, "previous document"));
  ASSERT_OK(env_.PutFile(kConf, "previous seal"));
  ASSERT_OK(env_.PutFile(kIndex, "index before"));
  seal_.fail = true;
  HandoverReport r = Run();
  EXPECT_FALSE(r.transferred);
  EXPECT_EQ(Slurp(env_, kXml), "previous document");
  EXPECT_EQ(Slurp(env_, kConf), "previous seal");
  EXPECT_EQ(Slurp(env_, kIndex), "index before");
  EXPECT_TRUE(register_.fields.empty());
  EXPECT_NE(dialog_.AllText().find("transferida"), std::string::npos);
}

// Fault: an old ".conf" left from an earlier hand-over counted as the proof
// that this seal had worked.
TEST_F(HandoverTest, OnlyASealFileMadeNowCounts) {
  ASSERT_OK(env_.PutFile(kConf, "old seal"));
  seal_.fail = true;
  EXPECT_FALSE(Run().transferred);
  EXPECT_FALSE(env_.Exists(kXml));
  EXPECT_EQ(Slurp(env_, kConf), "old seal");
}

TEST_F(HandoverTest, NonZeroSealExitWithASealFileIsReportedNotFailed) {
  seal_.exit_status = 3;
  HandoverReport r = Run();
  EXPECT_TRUE(r.transferred);
  EXPECT_EQ(r.seal_exit_status, 3);
}

TEST_F(HandoverTest, MissingJavaFailsWithThePreviousDocumentBack) {
  ASSERT_OK(env_.PutFile(kXml, "previous document"));
  settings_.seal.java = "no-such-java";
  EXPECT_FALSE(Run().transferred);
  EXPECT_EQ(Slurp(env_, kXml), "previous document");
  EXPECT_FALSE(env_.Exists(kIndex));
}

// Fault: every failure of the seal step said only that the declaration was
// not transferred and to check the official folder, whether Java was missing,
// the seal tool was missing or the tool ran and sealed nothing.
TEST_F(HandoverTest, SealFailuresNameWhatWasMissing) {
  struct Case {
    const char* what;
    const char* java;
    const char* jar;  // where IHash.jar is put, "" for nowhere
    const char* status_has;
    const char* box_has;
  };
  const Case cases[] = {
      {"no java", "no-such-java", "/prog/IHash.jar", "Java (no-such-java) could not be started",
       "O Java não foi encontrado"},
      {"no seal tool", "java", "", "IHash.jar not found in /prog nor in /irpf;",
       "(IHash.jar) não foi encontrado"},
      {"a tool that sealed nothing", "java", "/irpf/IHash.jar", "ended with status 1",
       "(IHash.jar) não gravou"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::MemoryEnv env;
    MemorySeal seal;
    seal.fail = true;
    seal.Install(env);
    ASSERT_OK(env.CreateDir("/irpf"));
    ASSERT_OK(env.CreateDir("/work"));
    if (*c.jar) ASSERT_OK(env.PutFile(c.jar, "jar"));
    settings_.seal.java = c.java;
    settings_.seal.official_folder = "/irpf";
    ScriptedDialog dialog;
    HandoverReport r = HandOver(env, dialog, in_, vars_.map, settings_, register_, session_);
    EXPECT_FALSE(r.transferred);
    EXPECT_NE(r.status.message().find(c.status_has), std::string::npos) << r.status.ToString();
    EXPECT_NE(dialog.AllText().find(core::Cp850(c.box_has)), std::string::npos)
        << dialog.AllText();
  }
}

// Fault: a hand-over to an official folder that did not exist made the whole
// folder tree (under the home folder, by default) without asking.
TEST_F(HandoverTest, AMissingOfficialFolderIsMadeOnlyWhenTheOperatorSaysSo) {
  settings_.official_folder = "/home/ana/ProgramasRFB/IRPF2020/APLICACAO/DADOS";
  dialog_.confirms = {false};
  HandoverReport no = Run();
  EXPECT_FALSE(no.transferred);
  EXPECT_EQ(no.status.code(), StatusCode::kCancelled);
  EXPECT_FALSE(env_.Exists("/home/ana/ProgramasRFB"));
  ASSERT_EQ(dialog_.asked.size(), 1u);
  EXPECT_EQ(dialog_.asked[0],
            (std::vector<std::string>{"Pasta nova para  IRPF?", "Cria a nova pasta?"}));

  dialog_.confirms = {true};
  EXPECT_TRUE(Run().transferred);
  EXPECT_TRUE(env_.Exists(settings_.official_folder + "/22222222303/22222222303-0000000000.xml"));
}

// Fault: in a walk over every declaration of the folder (option 63) a
// failure's box and report did not say whose declaration had failed.
TEST_F(HandoverTest, AWalkNamesTheTaxpayerOfEachFailure) {
  vars_.T("NOMECONTR", "OLZEFU BYAISNO ASRIM");
  settings_.option_code = 63;
  seal_.fail = true;
  HandoverReport r = Run();
  EXPECT_FALSE(r.transferred);
  EXPECT_EQ(r.status.message().rfind("222.222.223-03 OLZEFU BYAISNO ASRIM: ", 0), 0u)
      << r.status.ToString();
  ASSERT_FALSE(dialog_.titles.empty());
  for (const std::string& t : dialog_.titles) {
    EXPECT_EQ(t, "Contribuinte 222.222.223-03 OLZEFU BYAISNO ASRIM");
  }
}

// Fault: writes of the work document were not checked; a document cut short
// was copied and sealed.
TEST_F(HandoverTest, FailedWorkDocumentWriteIsNeverCopied) {
  platform::FaultEnv faulty(env_);
  faulty.FailNth(platform::FaultEnv::Op::kWrite, 2);
  HandoverReport r = Run(faulty);
  EXPECT_FALSE(r.transferred);
  EXPECT_FALSE(env_.Exists(kXml));
  EXPECT_EQ(seal_.calls, 0);
  EXPECT_NE(dialog_.AllText().find("Os dados n"), std::string::npos);
}

// The work document was synced before its copy was made, a sync of every
// hand-over spent on a scratch file. Only what is handed over is synced: the
// sealed document and the index, each with its folder. A batch run makes
// them durable at once, the seal file with them, by one sync of the file
// system (file by file on a network share) before the delivery is stamped.
TEST_F(HandoverTest, SyncsOnlyTheFilesHandedOver) {
  struct Case {
    const char* what;
    bool at_once, network;
    int syncs, dir_syncs;  // file syncs include a sync of the whole file system
  } cases[] = {
      // The document, the seal file (with its folder's names) and the index.
      {"each file as it is written", false, false, 3, 3},
      {"at once", true, false, 1, 0},
      // The document, its seal file and the index after the refused sync.
      {"at once on a network share", true, true, 4, 2},
  };
  ASSERT_OK(env_.PutFile(kXml, "previous document"));
  for (const Case& c : cases) {
    env_.SetNetwork("/irpf", c.network);
    session_.durable_at_once = c.at_once;
    register_.fields.clear();
    platform::FaultEnv counted(env_);
    // What each sync finds: the seal file and the index there, the previous
    // document still aside.
    std::vector<std::pair<bool, bool>> found;
    std::vector<std::string> synced;
    std::function<void(const std::string&)> note = [&](const std::string& path) {
      synced.push_back(path);
      found.emplace_back(env_.Exists(kConf) && env_.Exists(kIndex),
                         env_.Exists(std::string(kXml) + ".prev~"));
      counted.BeforeNth(platform::FaultEnv::Op::kSync, 1, note);
    };
    counted.BeforeNth(platform::FaultEnv::Op::kSync, 1, note);
    HandoverReport r = Run(counted);
    ASSERT_TRUE(r.transferred) << c.what << ": " << r.status.ToString();
    EXPECT_EQ(counted.count(platform::FaultEnv::Op::kSync), c.syncs) << c.what;
    EXPECT_EQ(counted.count(platform::FaultEnv::Op::kSyncDir), c.dir_syncs) << c.what;
    ASSERT_FALSE(found.empty()) << c.what;
    EXPECT_EQ(found.front().first, c.at_once) << c.what << ": sealed before the first sync";
    EXPECT_EQ(found.back().second, c.at_once) << c.what << ": previous document aside at the last";
    // The seal file durable before the delivery is stamped: in the sync of
    // the whole file system, or a sync of its own.
    if (!c.at_once) {
      EXPECT_NE(std::find(synced.begin(), synced.end(), kConf), synced.end()) << c.what;
    }
    EXPECT_FALSE(env_.Exists(std::string(kXml) + ".prev~")) << c.what;
    EXPECT_EQ(Slurp(env_, kXml), Slurp(env_, "/work/Decla03.xml")) << c.what;
    EXPECT_EQ(register_.fields, (std::vector<std::string>{"DENTREGA", "ESTATUS"})) << c.what;
  }
}

// A sync that fails leaves the delivery unstamped and the previous document
// in place, as a failed write of the document does: at once, the one sync of
// the file system; file by file, the seal file's own.
TEST_F(HandoverTest, AFailedSyncStampsNoDelivery) {
  struct Case {
    const char* what;
    bool at_once;
    int failing_sync;
    std::string previous_at;  // where the previous document is found afterwards
  } cases[] = {
      {"at once", true, 1, std::string(kXml) + ".prev~"},  // put back by the next hand-over
      {"the seal file's, file by file", false, 2, kXml},
  };
  for (const Case& c : cases) {
    ASSERT_OK(env_.PutFile(kXml, "previous document"));
    for (const std::string& aside : {std::string(kXml) + ".prev~", std::string(kConf)})
      if (env_.Exists(aside)) ASSERT_OK(env_.Remove(aside));
    session_.durable_at_once = c.at_once;
    register_.fields.clear();
    dialog_ = decltype(dialog_)();
    platform::FaultEnv failing(env_);
    failing.FailNth(platform::FaultEnv::Op::kSync, c.failing_sync);
    HandoverReport r = Run(failing);
    EXPECT_FALSE(r.transferred) << c.what;
    EXPECT_EQ(r.status.code(), StatusCode::kIoError) << c.what << ": " << r.status.ToString();
    EXPECT_TRUE(register_.fields.empty()) << c.what;
    EXPECT_EQ(Slurp(env_, c.previous_at), "previous document") << c.what;
    EXPECT_NE(dialog_.AllText().find("Problemas na grava"), std::string::npos) << c.what;
  }
}

TEST_F(HandoverTest, TruncatedWorkDocumentIsNeverCopied) {
  ASSERT_OK(env_.PutFile("/work/Decla03.xml", "<?xml version=\"1.0\"?><classe><contribuinte"));
  ASSERT_OK(env_.CreateDir("/irpf/22222222303"));
  auto placed = PlaceDocument(env_, dialog_, "/irpf", kCpf, "/work/Decla03.xml", settings_.seal);
  EXPECT_TRUE(placed.status().IsCorrupt());
  EXPECT_FALSE(env_.Exists(kXml));
  EXPECT_EQ(seal_.calls, 0);
}

struct QuestionCase {
  const char* what;
  const char* saldo;
  const char* receipt;
  std::deque<bool> answers;
  bool transferred;
};

TEST_F(HandoverTest, Questions) {
  const QuestionCase cases[] = {
      {"negative balance, stop", "-1", "", {false}, false},
      {"negative balance, go on", "-1", "", {true}, true},
      {"delivered before, stop", "0", "1234567890", {false}, false},
      {"both, go on", "-0.01", "1234567890", {true, true}, true},
  };
  for (const auto& c : cases) {
    testing::Vars v = testing::BaseVars();
    v.N("SALDO", c.saldo).T("RECIBOATU", c.receipt);
    ScriptedDialog dialog;
    dialog.confirms = c.answers;
    RecordingRegister reg;
    HandoverReport r = HandOver(env_, dialog, in_, v.map, settings_, reg, session_);
    EXPECT_EQ(r.transferred, c.transferred) << c.what;
    EXPECT_TRUE(dialog.confirms.empty()) << c.what;
    if (!c.transferred) {
      EXPECT_TRUE(r.status.IsCancelled()) << c.what;
    }
  }
}

TEST_F(HandoverTest, NoOfficialFolderIsRefused) {
  settings_.official_folder = "";
  settings_.option_code = 61;
  EXPECT_FALSE(Run().transferred);
  EXPECT_NE(dialog_.AllText().find("Preencha em Env Receita"), std::string::npos);
}

#ifdef DODU_SEAL_STUB_DIR
// The real seal tool stand-in, through the operating system: the document's
// path travels as one argument whatever it holds.
TEST(HandoverProcessTest, RealSealWithAnAwkwardFolderName) {
  char tmpl[] = "/tmp/dodu_handover_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string root = std::string(tmpl) + "/Meus Documentos \"IRPF\" $(x) & 1";
  auto env = platform::NewPosixEnv();
  ASSERT_OK(env->CreateDir(root));
  ASSERT_OK(env->CreateDir(std::string(tmpl) + "/work"));
  const std::string log = std::string(tmpl) + "/calls.log";
  HandoverSettings settings;
  settings.official_folder = root;
  settings.work_folder = std::string(tmpl) + "/work";
  settings.terminal = "01";
  settings.seal.start_folder = DODU_SEAL_STUB_DIR;
  settings.seal.extra_env = {{"IHASH_STUB_LOG", log}};
  testing::Vars v = testing::BaseVars();
  Snapshot in = testing::BaseSnapshot(kCpf);
  ScriptedDialog dialog;
  RecordingRegister reg;
  WriteOptions session;
  HandoverReport r = HandOver(*env, dialog, in, v.map, settings, reg, session);
  ASSERT_TRUE(r.transferred) << r.status.ToString();
  EXPECT_TRUE(env->Exists(root + "/22222222303/22222222303-0000000000.conf"));
  EXPECT_EQ(Slurp(*env, log),
            root + "/22222222303/22222222303-0000000000.xml\n" + root + "/iddeclaracoes.xml\n");
  std::system(("rm -rf '" + std::string(tmpl) + "'").c_str());
}

// Fault: with a relative installation and official folder the hand-over
// failed ("the seal step made no seal file"): the seal tool starts in the
// installation folder and was given the jar and the document by paths
// relative to ours. They go as whole paths.
TEST(HandoverProcessTest, RealSealWithRelativeFolders) {
  char tmpl[] = "/tmp/dodu_handover_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string root = tmpl;
  auto env = platform::NewPosixEnv();
  for (const char* f : {"/inst", "/irpf", "/work"}) ASSERT_OK(env->CreateDir(root + f));
  ASSERT_EQ(symlink(DODU_SEAL_STUB_DIR "/IHash.jar", (root + "/inst/IHash.jar").c_str()), 0);
  const std::string was = env->CurrentFolder();
  ASSERT_EQ(chdir(root.c_str()), 0);
  HandoverSettings settings;
  settings.official_folder = "irpf";
  settings.work_folder = "work";
  settings.terminal = "01";
  settings.seal.start_folder = "inst";
  settings.seal.official_folder = "irpf";
  testing::Vars v = testing::BaseVars();
  Snapshot in = testing::BaseSnapshot(kCpf);
  ScriptedDialog dialog;
  RecordingRegister reg;
  WriteOptions session;
  HandoverReport r = HandOver(*env, dialog, in, v.map, settings, reg, session);
  ASSERT_EQ(chdir(was.c_str()), 0);
  EXPECT_TRUE(r.transferred) << r.status.ToString();
  EXPECT_TRUE(env->Exists(root + "/irpf/22222222303/22222222303-0000000000.conf"));
  std::system(("rm -rf '" + root + "'").c_str());
}
#endif

struct FolderCase {
  const char* setting;
  std::optional<std::string> transmitted;
};

TEST(OfficialFolderTest, FoldersFromTheSetting) {
  const FolderCase cases[] = {
      {"C:\\Arquivos de Programas RFB\\IRPF2020\\aplicacao\\dados\\",
       "C:\\Arquivos de Programas RFB\\IRPF2020\\TRANSMITIDAS"},
      {"C:\\IRPF2020\\APLICACAO\\", "C:\\IRPF2020\\TRANSMITIDAS"},
      {"C:\\IRPF2020\\", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TransmittedFolder(c.setting), c.transmitted) << c.setting;
    EXPECT_EQ(HasApplicationComponent(c.setting), c.transmitted.has_value()) << c.setting;
  }
}

// Fault: the first "20" of the whole path and the three characters after it
// were replaced, so a folder like "C:\2020 Clientes\IRPF2020\" was broken.
TEST(OfficialFolderTest, OtherExerciseChangesOnlyTheIrpfComponent) {
  EXPECT_EQ(OtherExerciseFolder("C:\\2020 Clientes\\IRPF2020\\TRANSMITIDAS", "2018"),
            "C:\\2020 Clientes\\IRPF2018\\TRANSMITIDAS");
  EXPECT_EQ(OtherExerciseFolder("C:\\IRPF2020", "2018"), "C:\\IRPF2018");
  EXPECT_EQ(OtherExerciseFolder("C:\\ProgramasIRPF2020\\X", "2018"), "C:\\ProgramasIRPF2020\\X");
  // Without the component there is no other exercise to go to.
  EXPECT_EQ(ExerciseFolder("C:\\2020\\IRPF2020\\TRANSMITIDAS", "2019"),
            "C:\\2020\\IRPF2019\\TRANSMITIDAS");
  EXPECT_EQ(ExerciseFolder("/home/escritorio/declaracoes/TRANSMITIDAS", "2019"), std::nullopt);
}

}  // namespace
}  // namespace dodu::handover

namespace dodu::handover {
namespace {

TEST(OfficialFolderTest, FileErrorTexts) {
  struct Case {
    Status status;
    bool folder;
    std::string text;
  } cases[] = {
      {Status::NotFound("x"), true, core::Cp850("Erro! Arquivo Decla01.xml não encontrado")},
      {Status::NotFound("x"), false, core::Cp850("Erro! Caminho não encontrado")},
      {Status::Locked("x"), true, "Erro! Acesso negado. Outro terminal usando? "},
      {Status::IoError("x"), true, "Erro nro:   4"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FileErrorText(c.status, "Decla01.xml", c.folder), c.text) << c.status.ToString();
  }
}

TEST_F(HandoverTest, MissingWorkFolderIsAPathError) {
  settings_.work_folder = "/no/such/work";
  EXPECT_FALSE(Run().transferred);
  EXPECT_NE(dialog_.AllText().find("Caminho n"), std::string::npos);
}

}  // namespace
}  // namespace dodu::handover
