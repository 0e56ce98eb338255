// A declaration's save cut short at every injected point, a station killed
// while a declaration is open, and two stations saving different taxpayers of
// one folder at the same time; the deletion and the recall of declarations
// killed or failing at every write.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <map>

#include "core/codepage.h"
#include "declaration/removal.h"
#include "declaration/session.h"
#include "declaration/testutil.h"
#include "import/apply.h"
#include "platform/fault_env.h"
#include "platform/memory_env.h"
#include "platform/power_cut_env.h"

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

// What the start of any station runs first: the changes cut short completed,
// here at terminal 02 (not the terminal that was saving).
void NextStart(platform::Env& env) {
  SessionStation other(env, "", "02");
  Result<std::vector<std::string>> done = import::RecoverInterruptedImports(other.ctx, other.areas);
  other.areas.CloseAll();
  EXPECT_TRUE(done.ok()) << done.status().ToString();
}

// A failed change's message says what became of it.
enum class Told { kUndone, kLater, kNothing };
Told WhatWasTold(const Status& st) {
  const std::string m = core::Cp850ToUtf8(st.message());
  if (m.find("desfeito: nada foi gravado") != std::string::npos) return Told::kUndone;
  if (m.find("será completada no próximo início") != std::string::npos) return Told::kLater;
  return Told::kNothing;
}

enum class Fault { kCrash, kFailedWrite, kFailedSync };
const char* FaultName(Fault f) {
  return f == Fault::kCrash ? "crash after write " : f == Fault::kFailedWrite ? "failed write " : "failed sync ";
}

void Inject(platform::FaultEnv& faulty, Fault f, int n) {
  switch (f) {
    case Fault::kCrash:
      faulty.CrashAfterWrites(n, n % 3 == 0 ? 0 : 7);
      break;
    case Fault::kFailedWrite:
      faulty.FailNth(platform::FaultEnv::Op::kWrite, n + 1);
      break;
    case Fault::kFailedSync:
      faulty.FailNth(platform::FaultEnv::Op::kSync, n + 1);
      break;
  }
}

bool Injected(const platform::FaultEnv& faulty, Fault f) {
  return f == Fault::kCrash ? faulty.crashed() : faulty.failures() > 0;
}

// A's tables before and after a save of the edit, and B's, in a folder of
// the two taxpayers.
struct SaveVersions {
  Versions old_a, new_a, b;
};
SaveVersions VersionsAroundASave() {
  SaveVersions v;
  platform::MemoryEnv mem;
  MakeFolders(mem, "");
  TwoTaxpayers(mem, "");
  v.old_a = TaxpayerTables(mem, kCpfA);
  v.b = TaxpayerTables(mem, kCpfB);
  SessionStation st(mem, "");
  auto s = st.Session();
  LoadAndEdit(*s);
  EXPECT_TRUE(s->SaveAll(declaration::SaveMode::kFinal).ok());
  v.new_a = TaxpayerTables(mem, kCpfA);
  return v;
}

// Fault: the assets renumbered line by line in the work copy, cut short and
// renumbered again by the recovery's save, came out in another order.
// Fault: a save killed between two tables left some tables with the old
// declaration and others with the new one until the same terminal reopened
// the taxpayer; a write that failed half-way left them so too, and the report
// listed as saved the tables written before it.
// The machine stops after N writes of a final save, or its Nth write or sync
// fails, for N across the whole save: once any other station has started,
// every shared table holds A's old records or every one its new ones, B's are
// untouched, the register offers the recovery exactly when the old ones
// stayed, and a failure says whether it was undone or will be completed.
TEST(DeclarationCrashTest, SaveCutShortAnywhereLeavesOldOrNewTables) {
  SaveVersions versions = VersionsAroundASave();
  ASSERT_FALSE(HasFailure());
  Versions& old_a = versions.old_a;
  Versions& new_a = versions.new_a;
  Versions& b = versions.b;
  ASSERT_NE(old_a[4], new_a[4]);
  ASSERT_NE(old_a[5], new_a[5]);
  // The register as loaded (NUSUAT "01") and as saved, for the comparison.
  auto without_register = [](Versions v) {
    v.erase(9);
    return v;
  };
  for (Fault fault : {Fault::kCrash, Fault::kFailedWrite, Fault::kFailedSync}) {
    bool finished = false;
    int points = 0;
    for (int n = 0; !finished && n < 5000; n += fault == Fault::kCrash ? 1 + n / 8 : 1 + n / 4) {
      SCOPED_TRACE(FaultName(fault) + std::to_string(n));
      ++points;
      platform::MemoryEnv mem;
      MakeFolders(mem, "");
      TwoTaxpayers(mem, "");
      declaration::SaveReport rep;
      {
        platform::FaultEnv faulty(mem);
        SessionStation st(faulty, "");
        auto s = st.Session();
        LoadAndEdit(*s);
        Inject(faulty, fault, n);
        rep = s->SaveAll(declaration::SaveMode::kFinal);
        finished = !Injected(faulty, fault);
        if (finished) {
          EXPECT_TRUE(rep.ok()) << rep.status.ToString();
        }
        st.areas.CloseAll();
      }
      NextStart(mem);
      Versions after = TaxpayerTables(mem, kCpfA);
      const bool is_old = without_register(after) == without_register(old_a);
      const bool is_new = without_register(after) == without_register(new_a);
      EXPECT_TRUE(is_old || is_new);
      EXPECT_EQ(TaxpayerTables(mem, kCpfB), b);
      if (!rep.ok() && fault != Fault::kCrash) {
        const Told told = WhatWasTold(rep.status);
        if (told == Told::kUndone) {
          EXPECT_TRUE(is_old);
        }
        if (told == Told::kLater) {
          EXPECT_TRUE(is_new);
        }
        if (told == Told::kNothing) {
          EXPECT_TRUE(is_old) << rep.status.ToString();
        }
      }
      if (rep.ok()) {
        EXPECT_TRUE(is_new);
      }
      // Nothing is listed as saved that the disk did not take (a failure
      // after the tables, of the usage log, lists them all).
      if (!rep.saved.empty() || rep.register_saved) {
        EXPECT_TRUE(is_new) << rep.status.ToString();
      }
      ASSERT_EQ(after[9].size(), 1u);
      SessionStation st(mem, "");
      auto reg = store::Table::Open(mem, "/data/IMP0920.DBF", store::Sharing::kShared);
      ASSERT_TRUE(reg.ok());
      store::Record r((*reg)->shared_layout(), after[9][0]);
      reg->reset();
      if (is_new) {
        EXPECT_EQ(*r.GetText("NUSUAT"), "  ");
        continue;
      }
      // Still marked: the next selection offers the recovery, which works and
      // whose save saves the edit.
      EXPECT_EQ(*r.GetText("NUSUAT"), "01");
      if (declaration::RecoveryFilesExist(st.ctx, kCpfA)) {
        auto s = st.Session();
        ASSERT_TRUE(s->Load({declaration::LoadKind::kRecovery, kCpfA, "ANA", 11}).ok());
        declaration::SaveReport again = s->SaveAll(declaration::SaveMode::kFinal);
        ASSERT_TRUE(again.ok()) << again.status.ToString();
        Versions done = TaxpayerTables(mem, kCpfA);
        for (int t : kSaved) EXPECT_EQ(done[t], new_a[t]) << "table " << t;
      }
    }
    EXPECT_TRUE(finished);
    if (fault == Fault::kCrash) {
      EXPECT_GT(points, 20);
    }
  }
}

// A save cut by a loss of power after any write: each file keeps what was
// synced and a prefix of the rest (platform/power_cut_env.h). Once another
// station has started, A's tables are all old or all new (new when the save
// had reported success) and B's untouched. On a network share, where no sync
// of the whole file system is had, each file and the folder are synced.
TEST(DeclarationCrashTest, SaveCutByAPowerLossLeavesOldOrNewTables) {
  for (const bool network : {false, true}) {
    SCOPED_TRACE(network ? "network share" : "local disk");
    SaveVersions versions = VersionsAroundASave();
    ASSERT_FALSE(HasFailure());
    Versions& old_a = versions.old_a;
    Versions& new_a = versions.new_a;
    Versions& b = versions.b;
    auto without_register = [](Versions v) {
      v.erase(9);
      return v;
    };
    bool finished = false;
    for (int n = 0; !finished && n < 5000; n += 1 + n / 8) {
      for (uint32_t seed = 0; seed < 3; ++seed) {
        SCOPED_TRACE("power cut at write " + std::to_string(n) + ", disk choice " +
                     std::to_string(seed));
        platform::MemoryEnv mem;
        MakeFolders(mem, "");
        TwoTaxpayers(mem, "");
        mem.SetNetwork("/data", network);
        bool saved = false;
        {
          platform::PowerCutEnv power(mem, "/data");
          {
            platform::FaultEnv faulty(power);
            SessionStation st(faulty, "");
            auto s = st.Session();
            LoadAndEdit(*s);
            faulty.CrashAfterWrites(n, n % 3 == 0 ? 0 : 7);
            saved = s->SaveAll(declaration::SaveMode::kFinal).ok();
            finished = !faulty.crashed();
            st.areas.CloseAll();
          }
          ASSERT_TRUE(power
                          .Cut(seed == 0
                                   ? platform::PowerCutEnv::Keep(platform::PowerCutEnv::KeepNone)
                                   : platform::PowerCutEnv::KeepRandomPrefixes(seed * 31 + n))
                          .ok());
        }
        NextStart(mem);
        const Versions after = TaxpayerTables(mem, kCpfA);
        const bool is_old = without_register(after) == without_register(old_a);
        const bool is_new = without_register(after) == without_register(new_a);
        EXPECT_TRUE(saved ? is_new : is_old || is_new);
        EXPECT_EQ(TaxpayerTables(mem, kCpfB), b);
      }
    }
    EXPECT_TRUE(finished);
  }
}

// A save synced each table it changed on its own: its rollback journal (the
// file and the folder), the table and each index, the journal's removal, and
// then the table and its indexes again before the intent log went; a
// re-import recalculating fifty taxpayers took some 1,900 syncs. Now the
// journals of all the tables are made durable by one sync, the tables by one
// and the journals' removal by one folder sync: a save syncs as often whatever
// the number of tables it changes.
TEST(DeclarationSaveSyncsTest, ASaveSyncsAsOftenWhateverTheTablesItChanges) {
  std::vector<int> syncs;
  for (const bool debts_too : {false, true}) {
    SCOPED_TRACE(debts_too ? "assets and debts" : "assets");
    platform::MemoryEnv mem;
    MakeFolders(mem, "");
    TwoTaxpayers(mem, "");
    {
      // A first save numbers the lines as every save leaves them.
      SessionStation st(mem, "");
      auto s = st.Session();
      ASSERT_TRUE(s->Load({declaration::LoadKind::kExisting, kCpfA, "ANA", 11}).ok());
      ASSERT_TRUE(s->SaveAll(declaration::SaveMode::kFinal).ok());
    }
    const Versions before = TaxpayerTables(mem, kCpfA);
    platform::FaultEnv counted(mem);
    SessionStation st(counted, "");
    auto s = st.Session();
    ASSERT_TRUE(s->Load({declaration::LoadKind::kExisting, kCpfA, "ANA", 11}).ok());
    for (const auto& [n, field] : {std::pair{4, "I7_2"}, std::pair{5, "I8_2"}}) {
      if (n == 5 && !debts_too) continue;
      store::WorkArea* copy = s->WorkCopy(n);
      ASSERT_TRUE(copy->Top().ok());
      store::Record r = *copy->Current();
      ASSERT_TRUE(r.PutText(field, "EDITADO").ok());
      ASSERT_TRUE(copy->WriteCurrent(r).ok());
    }
    counted.ResetCounts();
    ASSERT_TRUE(s->SaveAll(declaration::SaveMode::kFinal).ok());
    syncs.push_back(counted.count(platform::FaultEnv::Op::kSync) +
                    counted.count(platform::FaultEnv::Op::kSyncDir));
    const Versions after = TaxpayerTables(mem, kCpfA);
    EXPECT_NE(after.at(4), before.at(4));
    EXPECT_EQ(after.at(5) != before.at(5), debts_too);
  }
  EXPECT_EQ(syncs[0], syncs[1]);
}

// Every record of `cpf` in tables 01 to 21, deleted ones too (their flag shows).
Versions WholeDeclaration(platform::Env& env, const std::string& cpf) {
  Versions v;
  for (int n = 1; n <= 21; ++n) v[n] = RecordsOf(env, "/data", n, cpf, true);
  return v;
}

// Taxpayers A and B with rural activity and a record in every table.
void RuralTaxpayers(platform::Env& env) {
  SessionStation s(env, "");
  for (const auto& [cpf, name] : {std::pair{kCpfA, "ANA"}, std::pair{kCpfB, "BRUNO"}}) {
    Put(s, 9, cpf, {{"NOMECONTR", name}, {"TEMRURAL", "S"}, {"ATV_BRASIL", "S"}});
    for (int n = 1; n <= 21; ++n) {
      if (n != 9) Put(s, n, cpf, {});
    }
  }
}

struct RemovalCase {
  const char* what;
  bool deleted_first;  // A and B deleted before the run (the recall's start)
  std::function<Status(SessionStation&)> run;
};

// Fault: deleting several declarations, or recalling them, killed between
// two tables or failing on a write, left taxpayers with some tables deleted
// and others live; nothing repaired them. Each run is now one change: after
// the next start of any station A and B are both as they were or both
// changed, and a failure says whether it was undone or will be completed.
TEST(DeclarationCrashTest, DeletionAndRecallCutShortAnywhereLeaveEveryTaxpayerWhole) {
  auto remove = [](std::vector<std::string> cpfs, RemovalScope scope) {
    return [cpfs, scope](SessionStation& st) {
      return RemoveTaxpayers(st.ctx, st.areas, cpfs, scope).status();
    };
  };
  const std::vector<RemovalCase> cases = {
      {"several deleted", false, remove({kCpfA, kCpfB}, RemovalScope::kDeclaration)},
      {"one deleted", false, remove({kCpfA}, RemovalScope::kDeclaration)},
      {"rural data of both deleted", false, remove({kCpfA, kCpfB}, RemovalScope::kRuralData)},
      {"both recalled", true, [](SessionStation& st) {
         testing::AnsweringPrompts yes;
         yes.answers = {true};
         return RecoverDeclarations(st.ctx, st.areas, yes, "").status();
       }},
  };
  for (const RemovalCase& c : cases) {
    SCOPED_TRACE(c.what);
    auto seed = [&](platform::MemoryEnv& mem) {
      MakeFolders(mem, "");
      RuralTaxpayers(mem);
      if (c.deleted_first) {
        SessionStation st(mem, "");
        ASSERT_TRUE(RemoveTaxpayers(st.ctx, st.areas, {kCpfA, kCpfB}, RemovalScope::kDeclaration).ok());
        st.areas.CloseAll();
      }
    };
    Versions old_a, old_b, new_a, new_b;
    {
      platform::MemoryEnv mem;
      seed(mem);
      old_a = WholeDeclaration(mem, kCpfA);
      old_b = WholeDeclaration(mem, kCpfB);
      SessionStation st(mem, "");
      ASSERT_TRUE(c.run(st).ok());
      st.areas.CloseAll();
      new_a = WholeDeclaration(mem, kCpfA);
      new_b = WholeDeclaration(mem, kCpfB);
    }
    ASSERT_NE(old_a, new_a);
    for (Fault fault : {Fault::kCrash, Fault::kFailedWrite}) {
      bool finished = false;
      for (int n = 0; !finished && n < 2000; n += fault == Fault::kCrash ? 1 : 1 + n / 4) {
        SCOPED_TRACE(FaultName(fault) + std::to_string(n));
        platform::MemoryEnv mem;
        seed(mem);
        Status result;
        {
          platform::FaultEnv faulty(mem);
          SessionStation st(faulty, "");
          Inject(faulty, fault, n);
          result = c.run(st);
          finished = !Injected(faulty, fault);
          st.areas.CloseAll();
        }
        if (finished) {
          EXPECT_TRUE(result.ok()) << result.ToString();
        }
        NextStart(mem);
        const Versions a = WholeDeclaration(mem, kCpfA), b = WholeDeclaration(mem, kCpfB);
        const bool is_old = a == old_a && b == old_b;
        const bool is_new = a == new_a && b == new_b;
        ASSERT_TRUE(is_old || is_new) << result.ToString();
        if (result.ok()) {
          EXPECT_TRUE(is_new);
        }
        if (!result.ok() && fault != Fault::kCrash) {
          const Told told = WhatWasTold(result);
          if (told == Told::kLater) {
            EXPECT_TRUE(is_new);
          }
          if (told != Told::kLater) {
            EXPECT_TRUE(is_old) << result.ToString();
          }
        }
      }
      EXPECT_TRUE(finished);
    }
  }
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
