/*
 * Wraps a MemoryEnv in a FaultEnv that counts every call by Op kind and makes chosen calls fail.
 * FailNth fails one numbered call, FailFrom fails every call from a number on, and
 * CrashAfterWrites stops all later changes after a set number of writes. Clear and ResetCounts
 * undo the plan and the counters. Each test keeps the MemoryEnv below in reach so it can check
 * what actually reached storage. The replace test fails every call of each helper in turn and
 * checks that the old file stays whole and no temporary is left.
 */
#include "platform/fault_env.h"

#include <gtest/gtest.h>

#include "platform/memory_env.h"
#include "platform/replace_file.h"
#include "platform/testutil.h"

namespace dodu::platform {
namespace {

using Op = FaultEnv::Op;

using ::dodu::testing::Bytes;

TEST(FaultEnvTest, FailsOnlyTheNthCallAndCountsEveryOne) {
  MemoryEnv mem;
  FaultEnv env(mem);
  auto f = env.Open("/t", OpenMode::kCreate);
  ASSERT_OK(f);
  // Counting starts at one, so only the third write fails, and the loop's offsets 0 to 4 give
  // true, true, false, true, true. The failed call still counts, so there are 5 writes and 1 open.
  env.FailNth(Op::kWrite, 3);
  std::vector<bool> ok;
  for (int i = 0; i < 5; ++i) ok.push_back((*f)->WriteAt(i, Bytes("x")).ok());
  EXPECT_EQ(ok, (std::vector<bool>{true, true, false, true, true}));
  EXPECT_EQ(env.count(Op::kWrite), 5);
  EXPECT_EQ(env.count(Op::kOpen), 1);
  EXPECT_EQ(env.failures(), 1);
  // The failed write never reached the Env below: offset 2 is a hole.
  EXPECT_EQ(*ReadWholeFile(mem, "/t"), std::string("xx\0xx", 5));
}

TEST(FaultEnvTest, FailFromIsStickyAndCodesAreChosen) {
  MemoryEnv mem;
  FaultEnv env(mem);
  ASSERT_OK(mem.PutFile("/a", "1"));
  // From the second rename on, every rename fails with kIoError unless a code is given. The failed
  // renames never reach mem, so /b stays.
  env.FailFrom(Op::kRename, 2);
  EXPECT_OK(env.Rename("/a", "/b"));
  EXPECT_EQ(env.Rename("/b", "/c").code(), StatusCode::kIoError);
  EXPECT_EQ(env.Rename("/b", "/c").code(), StatusCode::kIoError);
  EXPECT_TRUE(mem.Exists("/b"));

  auto f = env.Open("/b", OpenMode::kReadWrite);
  ASSERT_OK(f);
  // The third argument picks the returned code. The next TryLock is lock call 2, so it succeeds
  // because FailNth fails just once.
  env.FailNth(Op::kLock, 1, StatusCode::kLocked);  // another station holds it
  EXPECT_TRUE((*f)->TryLock(0, 1, LockType::kExclusive).IsLocked());
  EXPECT_OK((*f)->TryLock(0, 1, LockType::kExclusive));

  // Clear drops the failure plan but keeps the counters. ResetCounts is what zeroes them, as the
  // assertion below checks.
  env.Clear();
  EXPECT_OK(env.Rename("/b", "/c"));
  env.ResetCounts();
  EXPECT_EQ(env.count(Op::kRename), 0);
}

TEST(FaultEnvTest, EveryKindOfCallCanFail) {
  MemoryEnv mem;
  ASSERT_OK(mem.PutFile("/d/f", "data"));
  mem.SetSpawnExitStatus("prog", 0);
  FaultEnv env(mem);
  auto f = env.Open("/d/f", OpenMode::kReadWrite);
  ASSERT_OK(f);
  File& file = **f;
  std::byte buf[4];
  struct Case {
    Op op;
    std::function<Status()> call;
  };
  const Case cases[] = {
      {Op::kOpen, [&] { return env.Open("/d/f", OpenMode::kRead).status(); }},
      {Op::kRead, [&] { return file.ReadAt(0, buf).status(); }},
      {Op::kWrite, [&] { return file.WriteAt(0, Bytes("x")); }},
      {Op::kTruncate, [&] { return file.Truncate(1); }},
      {Op::kSync, [&] { return file.Sync(); }},
      {Op::kLock, [&] { return file.TryLock(0, 1, LockType::kShared); }},
      {Op::kUnlock, [&] { return file.Unlock(0, 1); }},
      {Op::kSize, [&] { return file.Size().status(); }},
      {Op::kRename, [&] { return env.Rename("/d/f", "/d/f"); }},
      {Op::kRemove, [&] { return env.Remove("/d/none"); }},
      {Op::kCreateDir, [&] { return env.CreateDir("/d/sub"); }},
      {Op::kRemoveDir, [&] { return env.RemoveDir("/d/none"); }},
      {Op::kListDir, [&] { return env.ListDir("/d").status(); }},
      {Op::kFreeSpace, [&] { return env.FreeSpace("/d").status(); }},
      {Op::kSpawn, [&] { return env.Spawn({"prog"}, {}).status(); }},
      {Op::kSyncDir, [&] { return env.SyncDir("/d"); }},
  };
  // One case per Op kind: adding an Op to FaultEnv without a case here fails this assertion.
  ASSERT_EQ(std::size(cases), FaultEnv::kOpCount);
  // The open above already counted one kOpen. Resetting makes FailNth(c.op, 1) aim at the call
  // made inside the loop, and a count of 1 afterwards shows that only that call was made.
  env.ResetCounts();
  for (const auto& c : cases) {
    env.FailNth(c.op, 1);
    // Calls on missing targets such as /d/none still give kIoError rather than NotFound, so the
    // fault is returned before the call reaches mem.
    Status st = c.call();
    EXPECT_EQ(st.code(), StatusCode::kIoError) << FaultOpName(c.op) << ": " << st.ToString();
    EXPECT_EQ(env.count(c.op), 1) << FaultOpName(c.op);
  }
}

// Fail each call of an atomic replace in turn: the operation must report the
// failure, the old contents must stay whole and no temporary may be left over.
TEST(FaultEnvTest, AtomicWriteAndCopySurviveEveryFailedCall) {
  // The crash test below shows a copy writes 1 << 20 bytes per call. So this copy takes four
  // writes, the last of 17 bytes.
  const std::string big(3 * (1 << 20) + 17, 'n');  // more than one copy chunk
  struct Job {
    const char* name;
    std::function<Status(Env&)> run;
    std::string wanted;
  };
  const Job jobs[] = {
      {"write", [](Env& e) { return WriteFileAtomic(e, "/d/T.DBF", "new contents"); },
       "new contents"},
      {"copy", [](Env& e) { return CopyFile(e, "/src/BIG.DBF", "/d/T.DBF"); }, big},
      {"replace", [](Env& e) { return WriteFileReplacing(e, "/d/T.DBF", "new contents"); },
       "new contents"},
  };
  for (const auto& job : jobs) {
    for (Op op : {Op::kOpen, Op::kRead, Op::kWrite, Op::kSync, Op::kRename, Op::kSize}) {
      // n has no upper bound. The loop ends only at the break below, once the job makes fewer than
      // n calls of this kind and nothing fails.
      for (int n = 1;; ++n) {
        // A fresh MemoryEnv for each run, so leftovers from one run cannot mask another.
        MemoryEnv mem;
        ASSERT_OK(mem.PutFile("/d/T.DBF", "old"));
        ASSERT_OK(mem.PutFile("/src/BIG.DBF", big));
        FaultEnv env(mem);
        env.FailNth(op, n);
        Status st = job.run(env);
        std::string where =
            std::string(job.name) + ", " + FaultOpName(op) + " #" + std::to_string(n);
        auto list = mem.ListDir("/d");
        ASSERT_OK(list);
        // /d starts with T.DBF alone, so any second entry is a temporary the job did not remove.
        EXPECT_EQ(list->size(), 1u) << where << ": a temporary was left";
        std::string now = *ReadWholeFile(mem, "/d/T.DBF");
        if (env.failures() == 0) {
          ASSERT_OK(st);
          EXPECT_EQ(now, job.wanted) << where;
          break;  // no call of this kind left to fail
        }
        EXPECT_FALSE(st.ok()) << where << ": failure reported as success";
        // The old contents must survive a failure at any step, the final rename included.
        EXPECT_EQ(now, "old") << where;
      }
    }
  }
}

TEST(FaultEnvTest, CrashKeepsTheOldFileAndStopsAllChanges) {
  // torn is how many bytes of the interrupted write still land before the stop.
  for (size_t torn : {size_t{0}, size_t{5}}) {
    MemoryEnv mem;
    ASSERT_OK(mem.PutFile("/d/T.DBF", "old"));
    ASSERT_OK(mem.PutFile("/src/BIG.DBF", std::string(2 * (1 << 20) + 1, 'n')));
    FaultEnv env(mem);
    // The first write lands whole and the second is cut to `torn` bytes. From then on the env
    // reports crashed() and refuses changes.
    env.CrashAfterWrites(1, torn);  // the second chunk never lands
    EXPECT_FALSE(CopyFile(env, "/src/BIG.DBF", "/d/T.DBF").ok());
    EXPECT_TRUE(env.crashed());
    EXPECT_EQ(*ReadWholeFile(mem, "/d/T.DBF"), "old");
    // The stopped machine changes nothing more; reading goes on.
    EXPECT_FALSE(env.Remove("/d/T.DBF").ok());
    EXPECT_FALSE(env.Open("/d/NEW", OpenMode::kCreate).ok());
    EXPECT_FALSE(env.CreateDir("/e").ok());
    // Reads go on after the crash; only calls that change storage are refused.
    EXPECT_OK(env.Open("/d/T.DBF", OpenMode::kRead).status());
    EXPECT_TRUE(mem.Exists("/d/T.DBF"));
    // What a torn write left in the temporary: the first chunk and `torn` bytes.
    auto list = mem.ListDir("/d");
    ASSERT_OK(list);
    ASSERT_EQ(list->size(), 2u);
    // ListDir order is not relied on: whichever entry is not T.DBF is the temporary.
    const DirEntry& tmp = (*list)[0].name == "T.DBF" ? (*list)[1] : (*list)[0];
    // With torn 5 the temporary holds 1048576 + 5 = 1048581 bytes.
    EXPECT_EQ(tmp.size, (1u << 20) + torn) << tmp.name;
    // Clear lifts the crash as well, so creating a folder works again.
    env.Clear();
    EXPECT_FALSE(env.crashed());
    EXPECT_OK(env.CreateDir("/e"));
  }
}

}  // namespace
}  // namespace dodu::platform
