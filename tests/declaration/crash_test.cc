// A declaration's save cut short at every injected point, a station killed
// while a declaration is open, and two stations saving different taxpayers of
// one folder at the same time.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <map>

#include "platform/fault_env.h"
#include "platform/memory_env.h"
#include "declaration/session.h"
#include "declaration/testutil.h"

namespace dodu::declaration {
namespace {

using core::Decimal;
using namespace testing;

const std::vector<int> kSaved = {1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 14, 20};

using Versions = std::map<int, std::vector<std::string>>;

Versions TaxpayerTables(platform::Env& env, const std::string& cpf) {
  Versions v;
  for (int n : kSaved) v[n] = RecordsOf(env, "/data", n, cpf);
  v[9] = RecordsOf(env, "/data", 9, cpf);
  return v;
}

// Loads A, edits an asset, the address and a monthly figure.
void LoadAndEdit(declaration::DeclarationSession& s) {
  ASSERT_TRUE(s.Load({declaration::LoadKind::kExisting, kCpfA, "ANA", 11}).ok());
  store::WorkArea* assets = s.WorkCopy(4);
  ASSERT_TRUE(assets->Top().ok());
  store::Record r = *assets->Current();
  ASSERT_TRUE(r.PutText("I7_2", "EDITADO").ok());
  ASSERT_TRUE(assets->WriteCurrent(r).ok());
  store::WorkArea* debts = s.WorkCopy(5);
  ASSERT_TRUE(debts->Top().ok());
  ASSERT_TRUE(debts->table().SetDeleted(debts->recno(), true).ok());
  s.vars().SetText("ENDERECO", "RUA NOVA");
  s.vars().SetNumber("I2_105", Decimal::FromInt(321));
}

// Fault: the assets renumbered line by line in the work copy, cut short and
// renumbered again by the recovery's save, came out in another order.
// The machine stops after N writes of a final save, for N across the whole
// save: every shared table then holds A's old records or its new ones, B's are
// untouched, and the register still offers the recovery unless the save got
// to its end.
TEST(DeclarationCrashTest, SaveCutShortAnywhereLeavesOldOrNewTables) {
  Versions old_a, new_a, b;
  {
    platform::MemoryEnv mem;
    MakeFolders(mem, "");
    TwoTaxpayers(mem, "");
    old_a = TaxpayerTables(mem, kCpfA);
    b = TaxpayerTables(mem, kCpfB);
    SessionStation st(mem, "");
    auto s = st.Session();
    LoadAndEdit(*s);
    ASSERT_TRUE(s->SaveAll(declaration::SaveMode::kFinal).ok());
    new_a = TaxpayerTables(mem, kCpfA);
  }
  ASSERT_NE(old_a[4], new_a[4]);
  ASSERT_NE(old_a[5], new_a[5]);
  bool finished = false;
  int points = 0;
  for (int n = 0; !finished && n < 5000; n += 1 + n / 8) {
    SCOPED_TRACE("crash after " + std::to_string(n) + " writes");
    ++points;
    platform::MemoryEnv mem;
    MakeFolders(mem, "");
    TwoTaxpayers(mem, "");
    {
      platform::FaultEnv faulty(mem);
      SessionStation st(faulty, "");
      auto s = st.Session();
      LoadAndEdit(*s);
      faulty.CrashAfterWrites(n, n % 3 == 0 ? 0 : 7);
      const bool ok = s->SaveAll(declaration::SaveMode::kFinal).ok();
      finished = !faulty.crashed();
      EXPECT_EQ(ok, finished);
      st.areas.CloseAll();
    }
    Versions after = TaxpayerTables(mem, kCpfA);
    for (int t : kSaved) {
      EXPECT_TRUE(after[t] == old_a[t] || after[t] == new_a[t]) << "table " << t;
    }
    EXPECT_EQ(TaxpayerTables(mem, kCpfB), b);
    ASSERT_EQ(after[9].size(), 1u);
    SessionStation st(mem, "");
    auto reg = store::Table::Open(mem, "/data/IMP0920.DBF", store::Sharing::kShared);
    ASSERT_TRUE(reg.ok());
    store::Record r((*reg)->shared_layout(), after[9][0]);
    if (!finished) {
      // Still marked: the next selection offers the recovery, which works and
      // whose save completes the replacement.
      EXPECT_EQ(*r.GetText("NUSUAT"), "01");
      reg->reset();
      if (declaration::RecoveryFilesExist(st.ctx, kCpfA)) {
        auto s = st.Session();
        ASSERT_TRUE(s->Load({declaration::LoadKind::kRecovery, kCpfA, "ANA", 11}).ok());
        declaration::SaveReport rep = s->SaveAll(declaration::SaveMode::kFinal);
        ASSERT_TRUE(rep.ok()) << rep.status.ToString();
        Versions done = TaxpayerTables(mem, kCpfA);
        for (int t : kSaved) EXPECT_EQ(done[t], new_a[t]) << "table " << t;
      }
    } else {
      EXPECT_EQ(*r.GetText("NUSUAT"), "  ");
    }
  }
  EXPECT_TRUE(finished);
  EXPECT_GT(points, 20);
}

std::string TempRoot() {
  char tmpl[] = "/tmp/dodu_decl_XXXXXX";
  EXPECT_NE(mkdtemp(tmpl), nullptr);
  return tmpl;
}

void RemoveTree(platform::Env& env, const std::string& root) {
  for (const char* f : {"/inst", "/data", "/work01", "/work02"}) {
    auto entries = env.ListDir(root + f);
    if (entries.ok()) {
      for (const auto& e : *entries) (void)env.Remove(root + f + "/" + e.name);
    }
    (void)env.RemoveDir(root + f);
  }
  (void)env.RemoveDir(root);
}

// A station killed (SIGKILL) while a declaration is open, its edits in the
// work copies: the register keeps its terminal and the next load on that
// terminal recovers the edit.
TEST(DeclarationKillTest, KilledDuringAnEditOffersTheRecovery) {
  auto env = platform::NewPosixEnv();
  const std::string root = TempRoot();
  MakeFolders(*env, root, {"01"});
  TwoTaxpayers(*env, root);
  int pipefd[2];
  ASSERT_EQ(pipe(pipefd), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    auto child_env = platform::NewPosixEnv();
    SessionStation st(*child_env, root);
    auto s = st.Session();
    if (!s->Load({declaration::LoadKind::kExisting, kCpfA, "ANA", 11}).ok()) _exit(2);
    store::WorkArea* assets = s->WorkCopy(4);
    if (!assets->Top().ok()) _exit(3);
    store::Record r = *assets->Current();
    if (!r.PutText("I7_2", "ANTES DO KILL").ok() || !assets->WriteCurrent(r).ok()) _exit(4);
    if (write(pipefd[1], "k", 1) != 1) _exit(5);
    for (;;) pause();
  }
  close(pipefd[1]);
  char c = 0;
  ASSERT_EQ(read(pipefd[0], &c, 1), 1);
  close(pipefd[0]);
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));

  SessionStation st(*env, root);
  auto reg = RecordsOf(*env, root + "/data", 9, kCpfA);
  ASSERT_EQ(reg.size(), 1u);
  {
    auto t = store::Table::Open(*env, root + "/data/IMP0920.DBF", store::Sharing::kShared);
    ASSERT_TRUE(t.ok());
    store::Record r((*t)->shared_layout(), reg[0]);
    EXPECT_FALSE(declaration::RecoveryNeedsWarning(*r.GetText("NUSUAT"), "01"));
  }
  EXPECT_TRUE(declaration::RecoveryFilesExist(st.ctx, kCpfA));
  auto s = st.Session();
  ASSERT_TRUE(s->Load({declaration::LoadKind::kRecovery, kCpfA, "ANA", 11}).ok());
  ASSERT_TRUE(s->WorkCopy(4)->Top().ok());
  EXPECT_EQ(*s->WorkCopy(4)->Current()->GetTrimmed("I7_2"), "ANTES DO KILL");
  ASSERT_TRUE(s->SaveAll(declaration::SaveMode::kFinal).ok());
  bool saved = false;
  for (const auto& b : RecordsOf(*env, root + "/data", 4, kCpfA)) {
    saved = saved || b.find("ANTES DO KILL") != std::string::npos;
  }
  EXPECT_TRUE(saved);
  st.areas.CloseAll();
  RemoveTree(*env, root);
}

// Two stations of one folder load and save different taxpayers over and over
// at the same time (each waiting for the other's exclusive opens): at the end
// each taxpayer holds its own last version and nothing of the other is lost.
TEST(DeclarationConcurrencyTest, TwoStationsSavingDifferentTaxpayersLoseNothing) {
  auto env = platform::NewPosixEnv();
  const std::string root = TempRoot();
  MakeFolders(*env, root, {"01", "02"});
  TwoTaxpayers(*env, root);
  constexpr int kRounds = 4;
  auto run = [&](platform::Env& e, const std::string& terminal, const std::string& cpf) {
    SessionStation st(e, root, terminal);
    st.ctx.confirm = [](const std::vector<std::string>&) { return true; };  // keep waiting
    for (int i = 1; i <= kRounds; ++i) {
      auto s = st.Session();
      if (!s->Load({declaration::LoadKind::kExisting, cpf, "", 11}).ok()) return 10 + i;
      store::WorkArea* assets = s->WorkCopy(4);
      store::Record r = assets->table().BlankRecord();
      if (!r.PutText("CPF", cpf).ok() || !r.PutNumber("I7_0", Decimal::FromInt(100 + i)).ok() ||
          !r.PutText("I7_2", terminal + " ROUND " + std::to_string(i)).ok()) {
        return 30;
      }
      auto n = assets->table().Append(r);
      if (!n.ok()) return 31;
      s->vars().SetText("ENDERECO", terminal + " ROUND " + std::to_string(i));
      declaration::SaveReport rep = s->SaveAll(declaration::SaveMode::kFinal);
      if (!rep.ok()) {
        std::fprintf(stderr, "station %s, round %d: %s\n", terminal.c_str(), i,
                     rep.status.ToString().c_str());
        return 20 + i;
      }
    }
    return 0;
  };
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    auto child_env = platform::NewPosixEnv();
    _exit(run(*child_env, "02", kCpfB));
  }
  const int mine = run(*env, "01", kCpfA);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_EQ(mine, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);

  // Each taxpayer has its original lines plus one per round.
  EXPECT_EQ(RecordsOf(*env, root + "/data", 4, kCpfA).size(), 3u + kRounds);
  EXPECT_EQ(RecordsOf(*env, root + "/data", 4, kCpfB).size(), 1u + kRounds);
  auto t = store::Table::Open(*env, root + "/data/IMP0920.DBF", store::Sharing::kShared);
  ASSERT_TRUE(t.ok());
  for (const auto& [cpf, terminal] : {std::pair{kCpfA, "01"}, std::pair{kCpfB, "02"}}) {
    auto reg = RecordsOf(*env, root + "/data", 9, cpf);
    ASSERT_EQ(reg.size(), 1u);
    store::Record r((*t)->shared_layout(), reg[0]);
    EXPECT_EQ(*r.GetTrimmed("ENDERECO"),
              std::string(terminal) + " ROUND " + std::to_string(kRounds));
    EXPECT_EQ(*r.GetText("NUSUAT"), "  ");
  }
  t->reset();
  RemoveTree(*env, root);
}

}  // namespace
}  // namespace dodu::declaration
