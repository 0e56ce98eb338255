/*
 * Tests the declaration index in three layers. SplitChunks and MergeIndex are checked as pure text
 * functions over fixed strings. UpdateIndex is checked against an in-memory environment, where the
 * seal program, lock file, clock and write faults are scripted through MemorySeal, FaultEnv and
 * spawn handlers. When DODU_SEAL_STUB_DIR is defined, a last test forks two real processes that
 * update one folder at once.
 */
#include "handover/internal/declaration_index.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "handover/testutil.h"
#include "platform/memory_env.h"

namespace dodu::handover {
namespace {

using testing::MemorySeal;
using testing::ScriptedDialog;
using testing::Slurp;

// A fixed time makes FreshIndexHeader(kNow) the same on every run, so the merge cases can be
// compared as exact strings.
const platform::CivilTime kNow{2020, 4, 7, 22, 34, 49};
const std::string kHeader = FreshIndexHeader(kNow);
// Only the attributes and the self-closing end of the new item, as UpdateIndex takes them in
// `identification`; kNewItem adds the "<item" opening to give the element the merge is expected to
// append.
constexpr char kNew[] = " cpf=\"222.222.223-03\" nome=\"NEW\"/>";
const std::string kNewItem = std::string("<item") + kNew;

// Every merge case uses the same CPF and time, so each case differs only in the old text and in
// whether a file existed.
std::string Merge(std::string_view old, bool exists = true) {
  return MergeIndex(old, exists, "222.222.223-03", kNew, kNow);
}

// A chunk ends just after each '>'. Text with no '>' after it becomes a last chunk of its own
// ("tail"). A NUL byte also ends a chunk and is itself dropped. The second string is built with an
// explicit length of 7 so that the NUL stays inside it.
TEST(DeclarationIndexTest, ChunksEndAtEachGreaterThanOrZeroByte) {
  EXPECT_EQ(SplitChunks("<a x=\"1\"><b/>tail"),
            (std::vector<std::string>{"<a x=\"1\">", "<b/>", "tail"}));
  EXPECT_EQ(SplitChunks(std::string("<a>\0<b>", 7)), (std::vector<std::string>{"<a>", "<b>"}));
}

struct MergeCase {
  const char* what;
  std::string old;
  bool exists;
  std::string expected;
};

// In these cases an item with the same CPF is removed and the new item always goes last. A header
// found in the old file is kept as it is. An empty, missing, self-closing or unterminated root
// gets a fresh header instead.
TEST(DeclarationIndexTest, Merges) {
  const std::string other = "<item cpf=\"111.111.111-11\" nome=\"A\"/>";
  const std::string old_item = "<item cpf=\"222.222.223-03\" nome=\"OLD\"/>";
  const std::string recovered_header =
      "<classe xmlns=\"http://www.receita.fazenda.gov.br/declaracao\" "
      "classeJava=\"serpro.ppgd.irpf."
      "ColecaoIdDeclaracao\" tipoItens=\"serpro.ppgd.irpf.IdentificadorDeclaracao\">";
  // In the layout with line breaks, the old item leaves together with the break before it, and the
  // break before and after the closing tag is not kept.
  const MergeCase cases[] = {
      {"no index", "", false, kHeader + kNewItem + "</classe>"},
      {"empty index", "", true, kHeader + kNewItem + "</classe>"},
      {"new declaration goes last", kHeader + other + "</classe>", true,
       kHeader + other + kNewItem + "</classe>"},
      {"replaced declaration", kHeader + old_item + other + "</classe>", true,
       kHeader + other + kNewItem + "</classe>"},
      {"own header kept", recovered_header + other + "</classe>", true,
       recovered_header + other + kNewItem + "</classe>"},
      // Written by the official program: line breaks and indentation.
      {"official layout", recovered_header + "\n  " + old_item + "\n  " + other + "\n</classe>\n",
       true, recovered_header + "\n  " + other + kNewItem + "</classe>"},
      {"empty self-closing root",
       "<?xml version=\"1.0\"?><classe classeJava=\"serpro.ppgd.irpf.ColecaoIdDeclaracao\"/>", true,
       kHeader + kNewItem + "</classe>"},
      // Fault: a truncated index was taken whole, partial item included.
      {"truncated", recovered_header + other + old_item + "<item cpf=\"333.3", true,
       kHeader + other + kNewItem + "</classe>"},
  };
  // `what` labels each case, so a failure names the case instead of an index into the array.
  for (const auto& c : cases) {
    EXPECT_EQ(Merge(c.old, c.exists), c.expected) << c.what;
  }
}

// Each test starts with the seal installed into the memory environment, so a spawned java call is
// answered without a real program. The target folder is created in advance, and its status is
// discarded with (void).
class IndexUpdateTest : public ::testing::Test {
 protected:
  IndexUpdateTest() {
    seal_.Install(env_);
    update_.folder = "/irpf";
    update_.cpf_masked = "222.222.223-03";
    update_.identification = kNew;
    update_.seal.start_folder = "/prog";
    (void)env_.CreateDir("/irpf");
  }
  platform::MemoryEnv env_;
  MemorySeal seal_;
  ScriptedDialog dialog_;
  IndexUpdate update_;
};

// UpdateIndex reads the time from env_.clock(), not kNow, so the expected header is built from the
// same clock. Exactly one process is expected: the seal, run on the index after it was written.
TEST_F(IndexUpdateTest, WritesAndSealsTheIndex) {
  ASSERT_OK(UpdateIndex(env_, dialog_, update_));
  EXPECT_EQ(Slurp(env_, "/irpf/iddeclaracoes.xml"),
            FreshIndexHeader(env_.clock().Now()) + kNewItem + "</classe>");
  ASSERT_EQ(env_.spawned().size(), 1u);
  EXPECT_EQ(env_.spawned()[0].argv, (std::vector<std::string>{"java", "-jar", "/prog/IHash.jar",
                                                              "/irpf/iddeclaracoes.xml"}));
}

// A second handle holds an exclusive lock on the first byte of the .lck file. The elapsed-time
// check asserts that UpdateIndex tried for at least 10000 ms of the environment's monotonic clock
// before it returned a locked status. In that case it writes no index and leaves a message box and
// a status line.
TEST_F(IndexUpdateTest, HeldIndexWaitsTenSecondsThenGivesUp) {
  auto other = env_.Open("/irpf/iddeclaracoes.xml.lck", platform::OpenMode::kCreate);
  ASSERT_OK((*other)->TryLock(0, 1, platform::LockType::kExclusive));
  const int64_t start = env_.clock().MonotonicMillis();
  Status st = UpdateIndex(env_, dialog_, update_);
  EXPECT_TRUE(st.IsLocked()) << st.ToString();
  EXPECT_GE(env_.clock().MonotonicMillis() - start, 10000);
  EXPECT_FALSE(env_.Exists("/irpf/iddeclaracoes.xml"));
  EXPECT_NE(dialog_.AllText().find("Dado n"), std::string::npos);
  ASSERT_FALSE(dialog_.status.empty());
  EXPECT_EQ(dialog_.status.front().substr(0, 10), "Aguardando");
}

// The scripted seal deletes the file named by its last argument, which is the index path, so the
// index is gone when UpdateIndex looks after sealing, and it fails with NotFound.
TEST_F(IndexUpdateTest, IndexGoneAfterTheSealIsAFailure) {
  env_.SetSpawnHandler("java",
                       [](platform::MemoryEnv& e, const std::vector<std::string>& argv,
                          const platform::SpawnOptions&) -> Result<platform::SpawnResult> {
                         (void)e.Remove(argv.back());
                         return platform::SpawnResult{1, 0};
                       });
  EXPECT_TRUE(UpdateIndex(env_, dialog_, update_).IsNotFound());
  EXPECT_NE(dialog_.AllText().find("Confira a instala"), std::string::npos);
}

// FaultEnv makes the first write through it fail. The old index is then read through env_
// directly, to show that it was not truncated or replaced.
TEST_F(IndexUpdateTest, FailedWriteLeavesTheOldIndex) {
  const std::string old = kHeader + "<item cpf=\"111.111.111-11\"/></classe>";
  ASSERT_OK(env_.PutFile("/irpf/iddeclaracoes.xml", old));
  platform::FaultEnv faulty(env_);
  faulty.FailNth(platform::FaultEnv::Op::kWrite, 1);
  EXPECT_FALSE(UpdateIndex(faulty, dialog_, update_).ok());
  EXPECT_EQ(Slurp(env_, "/irpf/iddeclaracoes.xml"), old);
}

#ifdef DODU_SEAL_STUB_DIR
// Two stations handing over into one folder at the same moment keep both items.
TEST(IndexUpdateProcessTest, TwoStationsAtOnceKeepBothItems) {
  // Each child gets its own PosixEnv and writes a different CPF twice. It leaves through _exit, so
  // gtest and exit handlers do not run in the fork. The parent asserts that both CPFs survive, and
  // that the second round did not add a second item for the first CPF (find equals rfind).
  char tmpl[] = "/tmp/dodu_index_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string folder = tmpl;
  pid_t kids[2];
  for (int k = 0; k < 2; ++k) {
    kids[k] = fork();
    ASSERT_GE(kids[k], 0);
    if (kids[k] == 0) {
      auto env = platform::NewPosixEnv();
      ScriptedDialog dialog;
      IndexUpdate u;
      u.folder = folder;
      u.cpf_masked = k == 0 ? "111.111.111-11" : "222.222.222-22";
      u.identification = " cpf=\"" + u.cpf_masked + "\"/>";
      u.seal.start_folder = DODU_SEAL_STUB_DIR;
      for (int round = 0; round < 2; ++round) {
        if (!UpdateIndex(*env, dialog, u).ok()) _exit(1);
      }
      _exit(0);
    }
  }
  for (pid_t kid : kids) {
    int status = 0;
    waitpid(kid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  auto env = platform::NewPosixEnv();
  std::string text = Slurp(*env, folder + "/iddeclaracoes.xml");
  EXPECT_NE(text.find("cpf=\"111.111.111-11\""), std::string::npos) << text;
  EXPECT_NE(text.find("cpf=\"222.222.222-22\""), std::string::npos) << text;
  EXPECT_EQ(text.find("111.111.111-11"), text.rfind("111.111.111-11"))
      << "one item per declaration";
  std::system(("rm -rf " + folder).c_str());
}
#endif

}  // namespace
}  // namespace dodu::handover
