#include "platform/power_cut_env.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "platform/fault_env.h"
#include "platform/memory_env.h"
#include "platform/testutil.h"

namespace dodu::platform {
namespace {

using ::dodu::testing::Bytes;
using Files = std::map<std::string, std::string>;

// The files of /d on `mem`, with their bytes.
Files FilesOf(MemoryEnv& mem) {
  Files out;
  auto list = mem.ListDir("/d");
  if (!list.ok()) return out;
  for (const DirEntry& e : *list) out[e.name] = ReadWholeFile(mem, "/d/" + e.name).value_or("?");
  return out;
}

void Write(Env& env, const std::string& path, OpenMode mode, uint64_t at, std::string_view bytes,
           bool sync) {
  auto f = env.Open(path, mode);
  ASSERT_OK(f);
  ASSERT_OK((*f)->WriteAt(at, Bytes(bytes)));
  if (sync) ASSERT_OK((*f)->Sync());
}

struct CutCase {
  const char* name;
  std::function<void(Env&)> steps;  // run over the PowerCutEnv, /d/old holding "old"
  Files durable;                    // after a cut that keeps nothing pending
};

TEST(PowerCutEnvTest, KeepsWhatWasSyncedAndAKillKeepsEverything) {
  const CutCase cases[] = {
      {"a write not synced is lost",
       [](Env& e) { Write(e, "/d/old", OpenMode::kReadWrite, 0, "new", false); },
       {{"old", "old"}}},
      {"a synced write stays",
       [](Env& e) { Write(e, "/d/old", OpenMode::kReadWrite, 0, "new", true); },
       {{"old", "new"}}},
      {"a new file synced without its folder has no name",
       [](Env& e) { Write(e, "/d/new", OpenMode::kCreateNew, 0, "new", true); },
       {{"old", "old"}}},
      {"the folder's sync keeps the name, the file's sync its bytes",
       [](Env& e) {
         Write(e, "/d/new", OpenMode::kCreateNew, 0, "new", false);
         ASSERT_OK(e.SyncDir("/d"));
       },
       {{"new", ""}, {"old", "old"}}},
      {"a rename over the file waits for the folder's sync",
       [](Env& e) {
         Write(e, "/d/tmp", OpenMode::kCreateNew, 0, "new", true);
         ASSERT_OK(e.Rename("/d/tmp", "/d/old"));
       },
       {{"old", "old"}}},
      {"a rename over the file, its folder synced",
       [](Env& e) {
         Write(e, "/d/tmp", OpenMode::kCreateNew, 0, "new", true);
         ASSERT_OK(e.Rename("/d/tmp", "/d/old"));
         ASSERT_OK(e.SyncDir("/d"));
       },
       {{"old", "new"}}},
      {"a removal not synced brings the file back",
       [](Env& e) { ASSERT_OK(e.Remove("/d/old")); },
       {{"old", "old"}}},
      {"a file rewritten in place and synced, then removed",
       [](Env& e) {
         Write(e, "/d/old", OpenMode::kTruncate, 0, "newer", true);
         ASSERT_OK(e.Remove("/d/old"));
       },
       {{"old", "newer"}}},
      {"one sync of the file system keeps everything",
       [](Env& e) {
         Write(e, "/d/old", OpenMode::kReadWrite, 0, "new", false);
         Write(e, "/d/new", OpenMode::kCreateNew, 0, "fresh", false);
         ASSERT_OK(SyncFileSystem(e, "/d"));
       },
       {{"new", "fresh"}, {"old", "new"}}},
  };
  for (const CutCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (const bool kill : {false, true}) {
      MemoryEnv mem;
      ASSERT_OK(mem.PutFile("/d/old", "old"));
      ASSERT_OK(mem.PutFile("/elsewhere/x", "x"));
      PowerCutEnv power(mem, "/d");
      c.steps(power);
      const Files written = FilesOf(mem);
      ASSERT_OK(power.Cut(kill ? PowerCutEnv::KeepAll : PowerCutEnv::KeepNone));
      EXPECT_EQ(FilesOf(mem), kill ? written : c.durable) << (kill ? "kill" : "power cut");
      EXPECT_EQ(power.pending_changes(), 0u);
      // Files outside the folder are not its business.
      EXPECT_EQ(ReadWholeFile(mem, "/elsewhere/x").value_or(""), "x");
    }
  }
}

// The disk wrote back some of a file's pages and none of another's: each file
// keeps a prefix of its own changes, whatever the other files keep.
TEST(PowerCutEnvTest, EachFileKeepsAPrefixOfItsOwnChanges) {
  MemoryEnv mem;
  ASSERT_OK(mem.PutFile("/d/a", "aaaa"));
  ASSERT_OK(mem.PutFile("/d/b", "bbbb"));
  PowerCutEnv power(mem, "/d");
  {
    auto a = power.Open("/d/a", OpenMode::kReadWrite);
    auto b = power.Open("/d/b", OpenMode::kReadWrite);
    ASSERT_OK(a);
    ASSERT_OK(b);
    ASSERT_OK((*a)->Truncate(0));
    ASSERT_OK((*b)->WriteAt(0, Bytes("B")));
    ASSERT_OK((*a)->WriteAt(0, Bytes("AA")));
    ASSERT_OK((*b)->WriteAt(1, Bytes("B")));
  }
  std::map<std::string, size_t> seen;
  ASSERT_OK(power.Cut([&](const PowerCutEnv::Pending& p) {
    seen[p.path] = p.changes;
    return p.path == "/d/a" ? size_t{1} : p.changes;
  }));
  // The truncation of a is kept, not the write that followed it.
  EXPECT_EQ(FilesOf(mem), (Files{{"a", ""}, {"b", "BBbb"}}));
  EXPECT_EQ(seen, (std::map<std::string, size_t>{{"/d", 0}, {"/d/a", 2}, {"/d/b", 2}}));

  // The same seed keeps the same prefixes.
  auto run = [&](uint32_t seed) {
    EXPECT_OK(mem.PutFile("/d/a", "aaaa"));
    PowerCutEnv again(mem, "/d");
    for (int i = 0; i < 8; ++i) {
      auto f = again.Open("/d/a", OpenMode::kReadWrite);
      EXPECT_OK(f);
      EXPECT_OK((*f)->WriteAt(static_cast<uint64_t>(i), Bytes("x")));
    }
    EXPECT_OK(again.Cut(PowerCutEnv::KeepRandomPrefixes(seed)));
    return FilesOf(mem)["a"];
  };
  EXPECT_EQ(run(7), run(7));
}

// On a network share there is no sync of the whole file system: nothing is
// made durable by asking for one.
TEST(PowerCutEnvTest, NoSyncOfTheFileSystemOnANetworkShare) {
  MemoryEnv mem;
  ASSERT_OK(mem.PutFile("/d/old", "old"));
  mem.SetNetwork("/d", true);
  PowerCutEnv power(mem, "/d");
  Write(power, "/d/old", OpenMode::kReadWrite, 0, "new", false);
  EXPECT_TRUE(SyncFileSystem(power, "/d").IsNotFound());
  ASSERT_OK(power.Cut());
  EXPECT_EQ(FilesOf(mem), (Files{{"old", "old"}}));
}

// Under a FaultEnv: the machine stops at a write and the power goes with it;
// the torn write is a pending change like any other.
TEST(PowerCutEnvTest, AStoppedMachineThenTheCut) {
  MemoryEnv mem;
  ASSERT_OK(mem.PutFile("/d/old", "old"));
  PowerCutEnv power(mem, "/d");
  FaultEnv faulty(power);
  faulty.CrashAfterWrites(1, 2);
  {
    auto f = faulty.Open("/d/old", OpenMode::kReadWrite);
    ASSERT_OK(f);
    ASSERT_OK((*f)->WriteAt(0, Bytes("n")));
    EXPECT_FALSE((*f)->WriteAt(1, Bytes("EW")).ok());
    EXPECT_FALSE((*f)->Sync().ok());
  }
  EXPECT_EQ(FilesOf(mem), (Files{{"old", "nEW"}}));
  ASSERT_OK(power.Cut([](const PowerCutEnv::Pending& p) { return p.changes > 0 ? size_t{1} : 0; }));
  EXPECT_EQ(FilesOf(mem), (Files{{"old", "nld"}}));
}

}  // namespace
}  // namespace dodu::platform
