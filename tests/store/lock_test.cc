// Sharing between stations on the real filesystem: two Table objects of this
// process are two stations (open-file-description locks), and forked children
// show that a dead station's locks vanish.
#include "store/lock_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>

#include "dbf_testutil.h"
#include "platform/fault_env.h"
#include "platform/memory_env.h"
#include "store/table.h"
#include "store/workarea_index.h"

namespace dodu::store {
namespace {

using testing::C;
using testing::Dec;
using testing::N;

// The three orders of the fixture's table, as its stations keep them.
const std::vector<std::string> kThreeKeys = {"CPF", "STR(V,5,2)", "CPF+STR(V,5,2)"};

std::string OrderPath(const std::string& table_path, size_t i) {
  return table_path.substr(0, table_path.size() - 4) + std::string(1, static_cast<char>('A' + i)) + ".CDX";
}

// Builds the three orders of `table` (when `build`) and opens them attached
// to it, as the opener does.
Result<std::vector<std::unique_ptr<OrderIndex>>> AttachThreeOrders(platform::Env& env, Table& table,
                                                                   bool build) {
  std::vector<IndexBuild> files;
  for (size_t i = 0; i < kThreeKeys.size(); ++i) files.push_back({OrderPath(table.path(), i), kThreeKeys[i]});
  if (build) {
    DODU_ASSIGN_OR_RETURN(TableStamp stamp, table.Stamp());
    DODU_RETURN_IF_ERROR(BuildIndexFiles(env, table.file(), files, stamp).status());
  }
  std::vector<std::unique_ptr<OrderIndex>> orders;
  for (const IndexBuild& f : files) {
    DODU_ASSIGN_OR_RETURN(CdxIndex idx,
                          CdxIndex::Open(env, f.path, table.layout().fields(), true, &table.index_lock()));
    orders.push_back(std::make_unique<OrderIndex>(env, f.path, std::move(idx)));
    table.AttachIndex(*orders.back());
  }
  return orders;
}

// Every record of `table` once in each of its three orders, under its key.
void ExpectEveryRecordOnceInEachOrder(platform::Env& env, Table& table) {
  for (size_t i = 0; i < kThreeKeys.size(); ++i) {
    SCOPED_TRACE(kThreeKeys[i]);
    auto idx = CdxIndex::Open(env, OrderPath(table.path(), i), table.layout().fields(), false);
    ASSERT_OK(idx);
    ASSERT_OK(idx->Check());
    EXPECT_FALSE(idx->stamp().interrupted);
    EXPECT_EQ(idx->stamp().record_count, table.record_count());
    auto all = idx->ReadAll();
    ASSERT_OK(all);
    std::map<uint32_t, std::string> seen;
    for (const CdxEntry& e : *all) EXPECT_TRUE(seen.emplace(e.recno, e.key).second) << "record " << e.recno << " twice";
    ASSERT_EQ(seen.size(), table.record_count());
    for (const auto& [n, key] : seen) {
      auto image = table.file().ReadRecord(RecNo{n});
      ASSERT_OK(image);
      EXPECT_EQ(key, idx->expr().EvaluateImage(*image)) << "record " << n;
    }
  }
}

// Waits for each forked station; each must have exited with 0 (any other
// status is the step of its loop that failed).
void ExpectEveryChildDoneWell(const std::vector<pid_t>& kids) {
  for (pid_t pid : kids) {
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
}

class LockTest : public ::testing::Test {
 protected:
  LockTest() : env(platform::NewPosixEnv()), path(dir / "IMP0920.DBF") {}
  void SetUp() override {
    auto t = Table::Create(*env, path, {C("CPF", 3), N("V", 5, 2)}, Sharing::kExclusive);
    ASSERT_OK(t);
    for (const char* c : {"AAA", "BBB", "CCC"}) {
      Record r = (*t)->BlankRecord();
      ASSERT_OK(r.PutText("CPF", c));
      ASSERT_OK((*t)->Append(r));
    }
  }
  std::unique_ptr<Table> Open(Sharing s) {
    auto t = Table::Open(*env, path, s);
    EXPECT_TRUE(t.ok()) << t.status().ToString();
    return t.ok() ? std::move(t).value() : nullptr;
  }
  StatusCode OpenCode(Sharing s) { return Table::Open(*env, path, s).status().code(); }

  dodu::testing::TempDir dir;
  std::unique_ptr<platform::Env> env;
  std::string path;
};

TEST_F(LockTest, ExclusiveAndSharedOpensRefuseEachOtherAtOnce) {
  {
    auto a = Open(Sharing::kExclusive);
    EXPECT_EQ(OpenCode(Sharing::kShared), StatusCode::kLocked);
    EXPECT_EQ(OpenCode(Sharing::kExclusive), StatusCode::kLocked);
    EXPECT_EQ(*ProbeTableUse(*env, path), TableUse::kExclusive);
  }
  EXPECT_EQ(*ProbeTableUse(*env, path), TableUse::kFree);
  auto b = Open(Sharing::kShared);
  auto c = Open(Sharing::kShared);
  EXPECT_EQ(OpenCode(Sharing::kExclusive), StatusCode::kLocked);
  EXPECT_EQ(*ProbeTableUse(*env, path), TableUse::kShared);
  EXPECT_TRUE(env->Exists(path + ".LCK"));
}

TEST_F(LockTest, RecordAndTableLocksConflictBetweenStations) {
  auto a = Open(Sharing::kShared);
  auto b = Open(Sharing::kShared);
  ASSERT_OK(a->LockRecord(RecNo{1}));
  EXPECT_EQ(b->LockRecord(RecNo{1}).code(), StatusCode::kLocked);
  ASSERT_OK(b->LockRecord(RecNo{2}));
  EXPECT_EQ(b->LockTable().code(), StatusCode::kLocked);
  EXPECT_EQ(a->LockTable().code(), StatusCode::kLocked);
  a->UnlockRecord(RecNo{1});
  // b's own record lock does not stand in its way.
  ASSERT_OK(b->LockTable());
  EXPECT_EQ(a->LockRecord(RecNo{3}).code(), StatusCode::kLocked);
  // Appending needs the header, which the table lock covers.
  EXPECT_EQ(a->AppendBlank().status().code(), StatusCode::kLocked);
  b->UnlockTable();
  ASSERT_OK(a->LockRecord(RecNo{3}));
  EXPECT_FALSE(b->HoldsRecordLock(RecNo{2}));
}

TEST_F(LockTest, AppendIsSeenByTheOtherStationAfterItsNextLock) {
  auto a = Open(Sharing::kShared);
  auto b = Open(Sharing::kShared);
  Record r = a->BlankRecord();
  ASSERT_OK(r.PutText("CPF", "DDD"));
  auto n = a->Append(r);
  ASSERT_OK(n);
  EXPECT_EQ(n->value, 4u);
  EXPECT_TRUE(a->HoldsRecordLock(*n));
  EXPECT_EQ(b->LockRecord(*n).code(), StatusCode::kLocked);
  EXPECT_EQ(b->record_count(), 3u);
  a->UnlockRecord(*n);
  ASSERT_OK(b->LockRecord(RecNo{1}));
  EXPECT_EQ(b->record_count(), 4u);
  // Reading past the known end re-reads the count too.
  ASSERT_OK(a->Append(r));
  EXPECT_EQ(*b->Read(RecNo{5})->GetText("CPF"), "DDD");
}

TEST_F(LockTest, ATableReplacedByARewriteIsSeenAfterTheNextLock) {
  auto a = Open(Sharing::kShared);
  auto b = Open(Sharing::kShared);
  ASSERT_OK(b->LockTable());
  ASSERT_OK(b->SetDeleted(RecNo{1}, true));
  ASSERT_OK(b->Pack());
  b->UnlockTable();
  ASSERT_EQ(b->record_count(), 2u);
  ASSERT_OK(a->LockRecord(RecNo{1}));
  EXPECT_EQ(a->record_count(), 2u);
  EXPECT_EQ(*a->Read(RecNo{1})->GetText("CPF"), "BBB");
  EXPECT_EQ(a->file().generation(), b->file().generation());
  // The lock file was kept through the rename: the locks still conflict.
  EXPECT_EQ(b->LockRecord(RecNo{1}).code(), StatusCode::kLocked);
}

TEST_F(LockTest, FolderCheckPassesOnALocalDisk) { EXPECT_OK(CheckFolderLocks(*env, dir.path())); }

// An Env whose locks are all granted: what some network mounts do.
class LocksDoNothingEnv : public platform::Env {
 public:
  class NoLockFile : public platform::File {
   public:
    explicit NoLockFile(std::unique_ptr<platform::File> f) : f_(std::move(f)) {}
    Result<size_t> ReadAt(uint64_t o, std::span<std::byte> out) override { return f_->ReadAt(o, out); }
    Status WriteAt(uint64_t o, std::span<const std::byte> d) override { return f_->WriteAt(o, d); }
    Result<uint64_t> Size() override { return f_->Size(); }
    Status Truncate(uint64_t s) override { return f_->Truncate(s); }
    Status Sync() override { return f_->Sync(); }
    Status TryLock(uint64_t, uint64_t, platform::LockType) override { return Status::Ok(); }
    Status Unlock(uint64_t, uint64_t) override { return Status::Ok(); }
    const std::string& path() const override { return f_->path(); }

   private:
    std::unique_ptr<platform::File> f_;
  };
  Result<std::unique_ptr<platform::File>> Open(const std::string& p, platform::OpenMode m) override {
    DODU_ASSIGN_OR_RETURN(std::unique_ptr<platform::File> f, base.Open(p, m));
    return std::unique_ptr<platform::File>(new NoLockFile(std::move(f)));
  }
  bool Exists(const std::string& p) override { return base.Exists(p); }
  bool IsDirectory(const std::string& p) override { return base.IsDirectory(p); }
  Status Remove(const std::string& p) override { return base.Remove(p); }
  Status Rename(const std::string& a, const std::string& b) override { return base.Rename(a, b); }
  Status CreateDir(const std::string& p) override { return base.CreateDir(p); }
  Status RemoveDir(const std::string& p) override { return base.RemoveDir(p); }
  Result<std::vector<platform::DirEntry>> ListDir(const std::string& p) override { return base.ListDir(p); }
  Result<uint64_t> FreeSpace(const std::string& p) override { return base.FreeSpace(p); }
  Result<bool> IsNetworkFilesystem(const std::string& p) override { return base.IsNetworkFilesystem(p); }
  Result<platform::SpawnResult> Spawn(const std::vector<std::string>& a,
                                      const platform::SpawnOptions& o) override {
    return base.Spawn(a, o);
  }
  std::optional<std::string> GetEnv(const std::string& n) override { return base.GetEnv(n); }
  platform::Clock& clock() override { return base.clock(); }
  int ProcessId() override { return base.ProcessId(); }
  platform::MemoryEnv base;
};

TEST(LockCheckTest, RefusesAFolderWhereLocksDoNothing) {
  LocksDoNothingEnv env;
  ASSERT_OK(env.CreateDir("/share"));
  Status st = CheckFolderLocks(env, "/share");
  EXPECT_EQ(st.code(), StatusCode::kIoError);
  EXPECT_NE(st.message().find("/share"), std::string::npos) << st.message();
  ASSERT_OK(platform::WriteFileAtomic(env.base, "/share/T.DBF", "x"));
  EXPECT_EQ(Table::Open(env, "/share/T.DBF", Sharing::kShared).status().code(), StatusCode::kIoError);
}

// Every open of a table probed its folder's locks with a second open of the
// lock file and three lock calls. A folder is probed at its first table now,
// once per Env: a folder of another Env (another mount) is probed anew.
TEST(LockCheckTest, EachFolderIsProbedOnceByEachEnv) {
  platform::MemoryEnv mem;
  ASSERT_OK(mem.CreateDir("/share"));
  for (const char* t : {"/share/A.DBF", "/share/B.DBF"}) {
    ASSERT_OK(Table::Create(mem, t, {testing::C("CPF", 11)}, Sharing::kExclusive).status());
  }
  platform::FaultEnv env(mem);
  auto opens = [&](const char* table) {
    env.ResetCounts();
    EXPECT_OK(Table::Open(env, table, Sharing::kShared).status());
    return env.count(platform::FaultEnv::Op::kOpen);
  };
  const int first = opens("/share/A.DBF");
  EXPECT_EQ(opens("/share/B.DBF"), first - 1);
  EXPECT_EQ(opens("/share/A.DBF"), first - 1);

  LocksDoNothingEnv nothing;
  ASSERT_OK(nothing.CreateDir("/share"));
  ASSERT_OK(platform::WriteFileAtomic(nothing.base, "/share/A.DBF", "x"));
  EXPECT_EQ(Table::Open(nothing, "/share/A.DBF", Sharing::kShared).status().code(),
            StatusCode::kIoError);
}

// Runs `body` in a child process that reports "ready" through a pipe and then
// waits to be killed. Answers the child's pid once it is ready.
template <typename F>
pid_t ForkHolder(F body) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    char ok = body() ? 'y' : 'n';
    if (write(fds[1], &ok, 1) != 1) _exit(2);
    for (;;) pause();
  }
  close(fds[1]);
  char c = 0;
  ssize_t got = read(fds[0], &c, 1);
  close(fds[0]);
  if (got != 1 || c != 'y') {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
  }
  return pid;
}

TEST_F(LockTest, KillingTheHolderFreesItsLocks) {
  std::string p = path;
  pid_t excl = ForkHolder([p] {
    auto env = platform::NewPosixEnv();
    static std::unique_ptr<Table> t;  // kept until the process dies
    auto r = Table::Open(*env, p, Sharing::kExclusive);
    if (!r.ok()) return false;
    t = std::move(r).value();
    return true;
  });
  ASSERT_GT(excl, 0);
  EXPECT_EQ(OpenCode(Sharing::kShared), StatusCode::kLocked);
  kill(excl, SIGKILL);
  waitpid(excl, nullptr, 0);

  auto a = Open(Sharing::kShared);
  pid_t rec = ForkHolder([p] {
    auto env = platform::NewPosixEnv();
    static std::unique_ptr<Table> t;
    auto r = Table::Open(*env, p, Sharing::kShared);
    if (!r.ok()) return false;
    t = std::move(r).value();
    return t->LockRecord(RecNo{2}).ok() && t->AppendBlank().ok();
  });
  ASSERT_GT(rec, 0);
  EXPECT_EQ(a->LockRecord(RecNo{2}).code(), StatusCode::kLocked);
  EXPECT_EQ(a->LockRecord(RecNo{4}).code(), StatusCode::kLocked);
  EXPECT_EQ(*a->RefreshCount(), 4u);
  kill(rec, SIGKILL);
  waitpid(rec, nullptr, 0);
  EXPECT_OK(a->LockRecord(RecNo{2}));
  EXPECT_OK(a->LockRecord(RecNo{4}));
  a.reset();
  EXPECT_NE(Open(Sharing::kExclusive), nullptr);
}

// Two stations appending at the same moment: the header lock serialises them,
// so no record overwrites another and the count holds them all.
TEST_F(LockTest, ConcurrentAppendsFromTwoProcessesLoseNothing) {
  constexpr int kEach = 300;
  std::vector<pid_t> kids;
  for (char tag : {'X', 'Y'}) {
    pid_t pid = fork();
    if (pid == 0) {
      auto cenv = platform::NewPosixEnv();
      auto t = Table::Open(*cenv, path, Sharing::kShared);
      if (!t.ok()) _exit(3);
      for (int i = 0; i < kEach; ++i) {
        Record r = (*t)->BlankRecord();
        char cpf[4];
        snprintf(cpf, sizeof cpf, "%c%02d", tag, i % 100);
        if (!r.PutText("CPF", cpf).ok() || !r.PutNumber("V", core::Decimal::FromScaled(i, 2)).ok()) _exit(4);
        Result<RecNo> n = (*t)->Append(r);
        while (n.status().IsLocked()) n = (*t)->Append(r);
        if (!n.ok()) _exit(5);
        (*t)->UnlockRecord(*n);
      }
      _exit(0);
    }
    kids.push_back(pid);
  }
  ExpectEveryChildDoneWell(kids);
  auto t = Open(Sharing::kExclusive);
  ASSERT_EQ(t->record_count(), 3u + 2 * kEach);
  int next[2] = {0, 0};
  for (uint32_t n = 4; n <= t->record_count(); ++n) {
    Record r = *t->Read(RecNo{n});
    int who = (*r.GetText("CPF"))[0] == 'X' ? 0 : 1;
    EXPECT_EQ(*r.GetNumber("V"), core::Decimal::FromScaled(next[who]++, 2)) << "record " << n;
  }
  EXPECT_EQ(next[0], kEach);
  EXPECT_EQ(next[1], kEach);
}

// Two stations appending at the same moment to a table with three orders, one
// of them changing the keys of half its records right after: each append and
// each write changes the three index files under the one lock of the table's
// indexes, so no station's node overwrites another's, nobody works from nodes
// another changed since, and every order ends holding every record exactly
// once, under its key.
TEST_F(LockTest, AppendsOfTwoProcessesLeaveEveryRecordOnceInEachOfThreeOrders) {
  constexpr int kEach = 400;
  {
    auto t = Open(Sharing::kExclusive);
    ASSERT_OK(AttachThreeOrders(*env, *t, true));
  }
  std::vector<pid_t> kids;
  for (char tag : {'X', 'Y'}) {
    pid_t pid = fork();
    if (pid == 0) {
      auto cenv = platform::NewPosixEnv();
      auto t = Table::Open(*cenv, path, Sharing::kShared);
      if (!t.ok()) _exit(3);
      auto orders = AttachThreeOrders(*cenv, **t, false);
      if (!orders.ok()) _exit(4);
      for (int i = 0; i < kEach; ++i) {
        Record r = (*t)->BlankRecord();
        char cpf[4];
        snprintf(cpf, sizeof cpf, "%c%02d", tag, (i * 37) % 100);
        if (!r.PutText("CPF", cpf).ok() || !r.PutNumber("V", core::Decimal::FromScaled(i, 2)).ok()) _exit(5);
        Result<RecNo> n = (*t)->Append(r);
        while (n.status().IsLocked()) n = (*t)->Append(r);
        if (!n.ok()) _exit(6);
        if (tag == 'Y' && i % 2 == 1) {
          // Its keys change while the other station appends: the record
          // moves in each order under the lock the appends take.
          snprintf(cpf, sizeof cpf, "Z%02d", (i * 53) % 100);
          if (!r.PutText("CPF", cpf).ok() || !r.PutNumber("V", core::Decimal::FromScaled(999 - i, 2)).ok()) {
            _exit(7);
          }
          Status w = (*t)->Write(*n, r);
          while (w.IsLocked()) w = (*t)->Write(*n, r);
          if (!w.ok()) _exit(8);
        }
        (*t)->UnlockRecord(*n);
      }
      for (auto& o : *orders) (*t)->DetachIndex(*o);
      _exit(0);
    }
    kids.push_back(pid);
  }
  ExpectEveryChildDoneWell(kids);
  auto t = Open(Sharing::kExclusive);
  ASSERT_EQ(t->record_count(), 3u + 2 * kEach);
  ExpectEveryRecordOnceInEachOrder(*env, *t);
}

// An append takes the lock of the table's indexes once for all of them: as
// many locks with three orders as with one. A station holding that lock holds
// off the other's appends (nothing written) and, held for a change, its
// reads of any order of the table (on a network share, where every read of
// an order takes the lock).
TEST(TableIndexLockTest, OneLockForAllOrdersHoldsOffAppendsAndReads) {
  platform::MemoryEnv mem;  // its clock advances when waited on
  ASSERT_OK(mem.CreateDir("/share"));
  mem.SetNetwork("/share", true);
  platform::FaultEnv env(mem);
  auto open_with_orders = [&](const std::string& path, size_t attached)
      -> std::pair<std::unique_ptr<Table>, std::vector<std::unique_ptr<OrderIndex>>> {
    EXPECT_OK(Table::Create(env, path, {C("CPF", 3), N("V", 5, 2)}, Sharing::kExclusive).status());
    auto t = Table::Open(env, path, Sharing::kShared);
    EXPECT_OK(t);
    auto orders = AttachThreeOrders(env, **t, true);
    EXPECT_OK(orders);
    for (size_t i = attached; i < orders->size(); ++i) (*t)->DetachIndex(*(*orders)[i]);
    return {std::move(t).value(), std::move(orders).value()};
  };
  auto [one, one_orders] = open_with_orders("/share/ONE.DBF", 1);
  auto [t, orders] = open_with_orders("/share/IMP0920.DBF", 3);
  Record r = t->BlankRecord();
  ASSERT_OK(r.PutText("CPF", "AAA"));
  int locks[2] = {0, 0};
  for (Table* table : {one.get(), t.get()}) {
    env.ResetCounts();
    ASSERT_OK(table->Append(r));
    locks[table == t.get()] = env.count(platform::FaultEnv::Op::kLock);
  }
  EXPECT_EQ(locks[1], locks[0]);
  EXPECT_EQ(locks[1], 2);  // header and indexes in one, record

  auto other = env.Open(LockFilePath(t->path()), platform::OpenMode::kReadWrite);  // another station
  ASSERT_OK(other);
  ASSERT_OK((*other)->TryLock(LockFile::kIndexByte, 1, platform::LockType::kExclusive));
  EXPECT_EQ(t->Append(r).status().code(), StatusCode::kLocked);
  EXPECT_EQ(*t->RefreshCount(), 1u);
  auto cur = orders[2]->index().NewCursor();
  EXPECT_EQ(cur.Seek("AAA").status().code(), StatusCode::kLocked);
  ASSERT_OK((*other)->Unlock(LockFile::kIndexByte, 1));
  ASSERT_OK((*other)->TryLock(LockFile::kIndexByte, 1, platform::LockType::kShared));  // a reader
  EXPECT_TRUE(*cur.Seek("AAA"));
  EXPECT_EQ(t->Append(r).status().code(), StatusCode::kLocked);
  ASSERT_OK((*other)->Unlock(LockFile::kIndexByte, 1));
  ASSERT_OK(t->Append(r));
  for (auto& o : orders) t->DetachIndex(*o);
  ExpectEveryRecordOnceInEachOrder(env, *t);
}

}  // namespace
}  // namespace dodu::store
