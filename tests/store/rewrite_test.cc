// Whole-table rewrites that fail or die part way: a failing write, sync, open or
// rename (through the fault-injecting Env), a machine that stops after the Nth
// write, and a process killed with SIGKILL. Each must leave the old table or the
// new one, and an index that agrees with its table by its stamp must be the
// index of that table.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <iostream>
#include <ostream>

#include "dbf_testutil.h"
#include "platform/fault_env.h"
#include "platform/memory_env.h"
#include "store/table.h"

namespace dodu::platform {
// The cases are named after the operation that fails.
void PrintTo(FaultEnv::Op op, std::ostream* os) { *os << FaultOpName(op); }
}  // namespace dodu::platform

namespace dodu::store {
namespace {

using platform::FaultEnv;
using testing::C;
using testing::N;

// A stand-in index: its file holds "<generation> <count> <keys...>".
class KeyListIndex : public IndexHook {
 public:
  KeyListIndex(platform::Env& env, std::string path) : env_(env), path_(std::move(path)) {}
  static Result<std::string> Contents(DbfFile& table, const TableStamp& stamp) {
    std::string out = std::to_string(stamp.generation) + " " + std::to_string(stamp.record_count);
    for (uint32_t i = 1; i <= table.record_count(); ++i) {
      DODU_ASSIGN_OR_RETURN(std::string r, table.ReadRecord(RecNo{i}));
      out += " " + r.substr(1, 4);
    }
    return out;
  }
  Status OnAppend(RecNo, std::string_view) override { return Status::Ok(); }
  Status OnChange(RecNo, std::string_view, std::string_view) override { return Status::Ok(); }
  Result<ReplacementFile> BuildForRewrite(DbfFile& table, const TableStamp& stamp) override {
    DODU_ASSIGN_OR_RETURN(std::string text, Contents(table, stamp));
    std::string temp = path_ + ".NEW";
    DODU_ASSIGN_OR_RETURN(auto f, env_.Open(temp, platform::OpenMode::kTruncate));
    DODU_RETURN_IF_ERROR(f->WriteAt(0, std::as_bytes(std::span(text.data(), text.size()))));
    DODU_RETURN_IF_ERROR(f->Sync());
    return ReplacementFile{temp, path_};
  }
  Status OnReplaced(DbfFile&) override { return Status::Ok(); }

 private:
  platform::Env& env_;
  std::string path_;
};

// Builds "T.DBF" in `folder` with records keyed 0001..n, every third one deleted,
// and its index.
void BuildTable(platform::Env& env, const std::string& folder, int n) {
  (void)env.Remove(folder + "/T.DBF");
  auto t = Table::Create(env, folder + "/T.DBF", {C("K", 4), N("V", 6)}, Sharing::kExclusive);
  ASSERT_OK(t);
  std::string chunk;
  for (int i = 1; i <= n; ++i) {
    Record r = (*t)->BlankRecord();
    char key[16];
    snprintf(key, sizeof key, "%04d", i);
    ASSERT_OK(r.PutText("K", key));
    r.set_deleted(i % 3 == 0);
    chunk += r.bytes();
  }
  ASSERT_OK((*t)->file().AppendBulk(chunk, {2020, 1, 1}));
  auto stamp = (*t)->Stamp();
  ASSERT_OK(stamp);
  auto text = KeyListIndex::Contents((*t)->file(), *stamp);
  ASSERT_OK(text);
  ASSERT_OK(platform::WriteFileAtomic(env, folder + "/T.CDX", *text));
}

std::vector<std::string> Keys(int n, bool packed) {
  std::vector<std::string> out;
  for (int i = 1; i <= n; ++i) {
    if (packed && i % 3 == 0) continue;
    char key[16];
    snprintf(key, sizeof key, "%c%04d", !packed && i % 3 == 0 ? '*' : ' ', i);
    out.push_back(key);
  }
  return out;
}

// The table in `folder` is the old one or the packed one; an index that agrees
// with it lists exactly its records. Answers true for the packed one.
bool CheckOldOrNew(platform::Env& env, const std::string& folder, int n) {
  auto t = Table::Open(env, folder + "/T.DBF", Sharing::kExclusive);
  EXPECT_TRUE(t.ok()) << t.status().ToString();
  if (!t.ok()) return false;
  std::vector<std::string> keys;
  for (const std::string& r : testing::AllRecords(**t)) keys.push_back(r.substr(0, 5));
  bool packed = keys == Keys(n, true);
  EXPECT_TRUE(packed || keys == Keys(n, false)) << "neither the old nor the new table";
  auto stamp = (*t)->Stamp();
  EXPECT_TRUE(stamp.ok());
  auto index = platform::ReadWholeFile(env, folder + "/T.CDX");
  EXPECT_TRUE(index.ok());
  if (stamp.ok() && index.ok()) {
    unsigned gen = 0, count = 0;
    sscanf(index->c_str(), "%u %u", &gen, &count);
    if (IndexAgreesWithTable(*stamp, TableStamp{gen, count})) {
      auto expect = KeyListIndex::Contents((*t)->file(), *stamp);
      EXPECT_EQ(*index, *expect) << "an index that agrees with its table must be its index";
    }
  }
  return packed;
}

class RewriteFaultTest : public ::testing::TestWithParam<FaultEnv::Op> {};

// Fault mended: a pack that rewrites the table in place loses records (and
// leaves indexes pointing at the wrong ones) when it stops half way. Here the
// new table is built beside the old one and renamed in.
TEST_P(RewriteFaultTest, FailingCallLeavesOldOrNewTable) {
  constexpr int kRecords = 12;
  for (int nth = 1;; ++nth) {
    SCOPED_TRACE("call " + std::to_string(nth) + " of " + platform::FaultOpName(GetParam()));
    platform::MemoryEnv mem;
    BuildTable(mem, "", kRecords);
    FaultEnv env(mem);
    Status st;
    {
      auto t = Table::Open(env, "/T.DBF", Sharing::kExclusive);
      ASSERT_OK(t);
      KeyListIndex index(env, "/T.CDX");
      (*t)->AttachIndex(index);
      env.FailNth(GetParam(), nth);
      st = (*t)->Pack();
      env.Clear();
      (*t)->DetachIndex(index);
    }
    bool packed = CheckOldOrNew(mem, "", kRecords);
    if (env.failures() == 0) {
      EXPECT_OK(st);
      EXPECT_TRUE(packed);
      break;
    }
    // A failure reported means the table stayed as it was, unless it came past
    // the table's rename, and then the message says so.
    if (!st.ok() && packed) {
      EXPECT_NE(st.message().find("rewritten, but"), std::string::npos) << st.ToString();
    }
    ASSERT_LT(nth, 200);
  }
}

INSTANTIATE_TEST_SUITE_P(Ops, RewriteFaultTest,
                         ::testing::Values(FaultEnv::Op::kWrite, FaultEnv::Op::kSync,
                                           FaultEnv::Op::kOpen, FaultEnv::Op::kRename,
                                           FaultEnv::Op::kRead, FaultEnv::Op::kSize));

// Fault mended: a pack in place interrupted by a power cut leaves a table that
// is neither the old one nor the new one.
TEST(RewriteCrashTest, MachineStoppingAfterAnyWriteLeavesOldOrNewTable) {
  constexpr int kRecords = 12;
  for (int writes = 0;; ++writes) {
    SCOPED_TRACE("stopped after " + std::to_string(writes) + " writes");
    platform::MemoryEnv mem;
    BuildTable(mem, "", kRecords);
    FaultEnv env(mem);
    {
      auto t = Table::Open(env, "/T.DBF", Sharing::kExclusive);
      ASSERT_OK(t);
      KeyListIndex index(env, "/T.CDX");
      (*t)->AttachIndex(index);
      env.CrashAfterWrites(writes, 3);
      (void)(*t)->Pack();
      (*t)->DetachIndex(index);
    }
    bool crashed = env.crashed();
    EXPECT_TRUE(crashed || writes > 0);
    bool packed = CheckOldOrNew(mem, "", kRecords);
    if (!crashed) {
      EXPECT_TRUE(packed);
      break;
    }
    ASSERT_LT(writes, 200);
  }
}

// A station killed (SIGKILL) at some moment of a pack, many times over.
TEST(RewriteCrashTest, KilledDuringPackLeavesOldOrNewTable) {
  constexpr int kRecords = 3000;
  dodu::testing::TempDir dir;
  auto env = platform::NewPosixEnv();
  int packed_count = 0, old_count = 0;
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    BuildTable(*env, dir.path(), kRecords);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    std::string folder = dir.path();
    pid_t pid = fork();
    if (pid == 0) {
      close(fds[0]);
      auto cenv = platform::NewPosixEnv();
      auto t = Table::Open(*cenv, folder + "/T.DBF", Sharing::kExclusive);
      if (!t.ok()) _exit(3);
      KeyListIndex index(*cenv, folder + "/T.CDX");
      (*t)->AttachIndex(index);
      char c = 'y';
      if (write(fds[1], &c, 1) != 1) _exit(2);
      Status st = (*t)->Rewrite([](RecNo n, const Record& r) -> Result<bool> {
        if (n.value % 100 == 0) usleep(200);
        return !r.deleted();
      });
      _exit(st.ok() ? 0 : 1);
    }
    close(fds[1]);
    char c = 0;
    ASSERT_EQ(read(fds[0], &c, 1), 1);
    close(fds[0]);
    usleep(static_cast<useconds_t>(round * round * 400));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    (CheckOldOrNew(*env, dir.path(), kRecords) ? packed_count : old_count)++;
  }
  // Both outcomes happen over the rounds (the first round kills at once).
  EXPECT_GT(old_count, 0);
  std::cerr << "killed packs: " << old_count << " left the old table, " << packed_count << " the new one\n";
}

}  // namespace
}  // namespace dodu::store
