// Deleting declarations (all of one, or only the rural data) and bringing them
// back, on real folders; the two-station cases run the other station in a
// child process.
#include "declaration/removal.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/codepage.h"
#include "store/catalogue.h"
#include "store/folder_list.h"
#include "store/opener.h"
#include "store/table.h"
#include "testutil.h"

namespace dodu::declaration {
namespace {

using testing::AllRecords;
using testing::kCpfA;
using testing::kCpfB;
using testing::Put;
using testing::RecordsOf;
using testing::SessionStation;

// Answers the questions from a script and keeps what it was told.
class RemovalPrompts : public testing::AnsweringPrompts {
 public:
  void Tell(MessageKind, const std::vector<std::string>& lines, const std::string&) override {
    for (const std::string& l : lines) told.push_back(core::Cp850ToUtf8(l));
  }
  std::vector<std::string> told;
};

// Another station, in a child process: `hold` opens what it keeps open until
// the child is killed (when the holder goes).
class OtherStation {
 public:
  explicit OtherStation(const std::function<bool()>& hold) {
    int ready[2];
    EXPECT_EQ(pipe(ready), 0);
    EXPECT_EQ(pipe(go_), 0);
    pid_ = fork();
    if (pid_ == 0) {
      const char answer = hold() ? '1' : '0';
      if (write(ready[1], &answer, 1) != 1) _exit(2);
      char c;
      if (read(go_[0], &c, 1) < 0) _exit(3);
      _exit(0);
    }
    char answer = 0;
    EXPECT_EQ(read(ready[0], &answer, 1), 1);
    held_ = answer == '1';
    close(ready[0]);
    close(ready[1]);
  }
  ~OtherStation() {
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    close(go_[0]);
    close(go_[1]);
  }
  bool held() const { return held_; }

 private:
  pid_t pid_ = -1;
  int go_[2] = {-1, -1};
  bool held_ = false;
};

class RemovalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/dodu_removal_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root = tmpl;
    testing::MakeFolders(*env, root);
    station = std::make_unique<SessionStation>(*env, root);
  }
  void TearDown() override {
    station.reset();
    std::filesystem::remove_all(root);
  }

  // Taxpayers A and B, each with a record in every declaration table and rural activity.
  void TwoRuralTaxpayers() {
    Put(*station, 9, kCpfA, {{"NOMECONTR", "ANA"}, {"TEMRURAL", "S"}, {"ATV_BRASIL", "S"}});
    Put(*station, 9, kCpfB, {{"NOMECONTR", "BRUNO"}, {"TEMRURAL", "S"}, {"ATV_BRASIL", "S"}});
    for (int n = 1; n <= 21; ++n) {
      if (n == 9) continue;
      Put(*station, n, kCpfA, {});
      Put(*station, n, kCpfB, {});
    }
  }

  std::vector<std::vector<std::string>> Snapshot() {
    std::vector<std::vector<std::string>> out;
    for (int n = 1; n <= 21; ++n) out.push_back(AllRecords(*env, data(), n));
    return out;
  }

  // Taxpayer A's whole declaration deleted, the operator answering `yes` to
  // the confirmation.
  Result<bool> RemoveDeclarationOfA(bool yes) {
    prompts.answers = {yes};
    return RemoveOneTaxpayer(station->ctx, station->areas, prompts, kCpfA,
                             RemovalScope::kDeclaration, "");
  }

  std::string data() const { return root + "/data"; }
  std::string TablePath(int n) const {
    store::NameContext names;
    return data() + "/" + store::TableFileName(*store::FindTable(n), names) + ".DBF";
  }
  std::string RegisterField(const std::string& cpf, const char* field) {
    std::vector<std::string> recs = RecordsOf(*env, data(), 9, cpf);
    if (recs.size() != 1) return "?";
    auto t = store::Table::Open(*env, TablePath(9), store::Sharing::kShared);
    if (!t.ok()) return "?";
    for (uint32_t i = 1; i <= (*t)->record_count(); ++i) {
      auto r = (*t)->Read(store::RecNo{i});
      if (r.ok() && !r->deleted() && r->bytes() == recs[0]) return r->GetTrimmed(field).value_or("?");
    }
    return "?";
  }

  std::unique_ptr<platform::Env> env = platform::NewPosixEnv();
  std::string root;
  std::unique_ptr<SessionStation> station;
  RemovalPrompts prompts;
};

TEST_F(RemovalTest, RuralDataLeaveTheOtherTablesAndClearTheRuralMarks) {
  TwoRuralTaxpayers();
  const auto before = Snapshot();
  auto report = RemoveTaxpayers(station->ctx, station->areas, {kCpfA}, RemovalScope::kRuralData);
  ASSERT_TRUE(report.ok()) << report.status().ToString();
  EXPECT_EQ(report->end, RemovalEnd::kDone);
  station->areas.CloseAll();

  const auto after = Snapshot();
  for (int n = 1; n <= 21; ++n) {
    if (n == 9) continue;
    SCOPED_TRACE("table " + std::to_string(n));
    if (n >= 15 && n <= 19) {
      EXPECT_TRUE(RecordsOf(*env, data(), n, kCpfA).empty());
      EXPECT_EQ(RecordsOf(*env, data(), n, kCpfA, true).size(), 1u);
      EXPECT_EQ(RecordsOf(*env, data(), n, kCpfB).size(), 1u);
    } else {
      EXPECT_EQ(after[n - 1], before[n - 1]);
    }
  }
  EXPECT_EQ(RegisterField(kCpfA, "TEMRURAL"), "N");
  EXPECT_EQ(RegisterField(kCpfA, "ATV_BRASIL"), "");
  EXPECT_EQ(RegisterField(kCpfB, "TEMRURAL"), "S");
  EXPECT_EQ(RegisterField(kCpfB, "ATV_BRASIL"), "S");
}

TEST_F(RemovalTest, OneTaxpayerIsDeletedOnlyWhenConfirmed) {
  struct Case {
    bool yes;
    bool removed;
  };
  for (const Case& c : {Case{false, false}, Case{true, true}}) {
    SCOPED_TRACE(c.yes ? "yes" : "no");
    TearDown();
    SetUp();
    TwoRuralTaxpayers();
    prompts = RemovalPrompts();
    auto r = RemoveDeclarationOfA(c.yes);
    ASSERT_TRUE(r.ok()) << r.status().ToString();
    EXPECT_EQ(*r, c.removed);
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(core::Cp850ToUtf8(prompts.asked[0][0]), "Confirma exclusao do CPF 111.111.111-11");
    EXPECT_EQ(core::Cp850ToUtf8(prompts.asked[0][1]), "Nome:ANA");
    station->areas.CloseAll();
    for (int n = 1; n <= 21; ++n) {
      SCOPED_TRACE("table " + std::to_string(n));
      EXPECT_EQ(RecordsOf(*env, data(), n, kCpfA).size(), c.removed ? 0u : 1u);
      EXPECT_EQ(RecordsOf(*env, data(), n, kCpfB).size(), 1u);
    }
    EXPECT_EQ(prompts.told, c.removed ? std::vector<std::string>{"Excluida a declaração de ANA"}
                                      : std::vector<std::string>{});
  }
}

TEST_F(RemovalTest, RecoveryBringsBackTheDeletedAndKeepsOneRegisterRecordOfACpf) {
  // A deleted twice (created anew in between): two deleted register records.
  Put(*station, 9, kCpfA, {{"NOMECONTR", "ANA"}}, true);
  Put(*station, 9, kCpfA, {{"NOMECONTR", "ANA"}}, true);
  Put(*station, 9, kCpfB, {{"NOMECONTR", "BRUNO"}});
  Put(*station, 4, kCpfA, {{"I7_2", "CASA"}}, true);
  Put(*station, 4, kCpfB, {{"I7_2", "APAGADO"}}, true);
  prompts.answers = {true};
  auto r = RecoverDeclarations(station->ctx, station->areas, prompts, "");
  ASSERT_TRUE(r.ok()) << r.status().ToString();
  EXPECT_EQ(core::Cp850ToUtf8(prompts.asked.at(0).at(0)),
            "Confirme! 2 contribuintes podem ser recuperados");
  EXPECT_EQ(r->recovered, 1);
  EXPECT_EQ(r->duplicates, 1);
  EXPECT_TRUE(r->packed);
  station->areas.CloseAll();
  EXPECT_EQ(RecordsOf(*env, data(), 9, kCpfA, true).size(), 1u);
  EXPECT_EQ(RecordsOf(*env, data(), 9, kCpfA).size(), 1u);
  EXPECT_EQ(RecordsOf(*env, data(), 4, kCpfA).size(), 1u);
  // B's deleted asset belongs to a live declaration: it stays deleted.
  EXPECT_TRUE(RecordsOf(*env, data(), 4, kCpfB).empty());
  // What was done is said (the recovery ended without a word).
  EXPECT_EQ(prompts.told, std::vector<std::string>{"1 declaração recuperada"});
}

// Fault: the marking list of "Vários" borrows the register's IMPRE (the print
// run's marks): every taxpayer was left "N" but the ones deleted, and those
// came back "S" from a recall. The marks are now given back as they were.
TEST_F(RemovalTest, DeletingSeveralAndRecallingKeepThePrintMarks) {
  Put(*station, 9, kCpfA, {{"NOMECONTR", "ANA"}, {"IMPRE", "S"}});
  Put(*station, 9, kCpfB, {{"NOMECONTR", "BRUNO"}, {"IMPRE", "N"}});
  Put(*station, 4, kCpfB, {{"I7_2", "CASA"}});
  auto start = StartRemovalMarking(station->ctx, station->areas, prompts, RemovalScope::kDeclaration);
  ASSERT_TRUE(start.ok()) << start.status().ToString();
  ASSERT_TRUE(start->go);
  // The list: the operator marks B alone.
  {
    store::WorkArea* reg = station->areas.Get(store::kRegisterArea);
    ASSERT_NE(reg, nullptr);
    ASSERT_TRUE(reg->table().LockTable().ok());
    for (uint32_t n = 1; n <= 2; ++n) {
      store::Record r = *reg->table().Read(store::RecNo{n});
      ASSERT_TRUE(r.PutText("IMPRE", r.GetTrimmed("CPF").value_or("") == kCpfB ? "S" : "N").ok());
      ASSERT_TRUE(reg->table().Write(store::RecNo{n}, r).ok());
    }
    reg->table().UnlockTable();
  }
  prompts.answers = {true};
  auto removed = RemoveMarkedTaxpayers(station->ctx, station->areas, prompts,
                                       RemovalScope::kDeclaration, false, "", start->impre_before);
  ASSERT_TRUE(removed.ok()) << removed.status().ToString();
  ASSERT_TRUE(*removed);
  EXPECT_EQ(RegisterField(kCpfA, "IMPRE"), "S");
  EXPECT_TRUE(RecordsOf(*env, data(), 9, kCpfB).empty());
  EXPECT_TRUE(RecordsOf(*env, data(), 4, kCpfB).empty());

  prompts.answers = {true};
  auto recalled = RecoverDeclarations(station->ctx, station->areas, prompts, "");
  ASSERT_TRUE(recalled.ok()) << recalled.status().ToString();
  station->areas.CloseAll();
  EXPECT_EQ(RegisterField(kCpfA, "IMPRE"), "S");
  EXPECT_EQ(RegisterField(kCpfB, "IMPRE"), "N");
  EXPECT_EQ(RecordsOf(*env, data(), 4, kCpfB).size(), 1u);
}

TEST_F(RemovalTest, RecoveryWithNothingDeletedSaysSo) {
  Put(*station, 9, kCpfA, {{"NOMECONTR", "ANA"}});
  auto r = RecoverDeclarations(station->ctx, station->areas, prompts, "");
  ASSERT_TRUE(r.ok()) << r.status().ToString();
  EXPECT_TRUE(prompts.asked.empty());
  EXPECT_EQ(prompts.told, std::vector<std::string>{"Não há contribuinte para ser recuperado."});
}

// Fault: the recovery recalled every deleted record of a CPF even when that
// CPF had a live register record again (deleted, then created anew), so the
// old records joined the live declaration (two table-01 records, doubled
// assets). Such a CPF is now passed over and named in the final box.
TEST_F(RemovalTest, RecoveryPassesOverACpfWithALiveDeclaration) {
  Put(*station, 9, kCpfA, {{"NOMECONTR", "ANA VELHA"}}, true);
  Put(*station, 1, kCpfA, {}, true);
  Put(*station, 4, kCpfA, {{"I7_2", "CASA VELHA"}}, true);
  Put(*station, 9, kCpfA, {{"NOMECONTR", "ANA NOVA"}});
  Put(*station, 1, kCpfA, {});
  Put(*station, 4, kCpfA, {{"I7_2", "CASA NOVA"}});
  prompts.answers = {true};
  auto r = RecoverDeclarations(station->ctx, station->areas, prompts, "");
  ASSERT_TRUE(r.ok()) << r.status().ToString();
  EXPECT_EQ(r->recovered, 0);
  EXPECT_EQ(r->skipped, std::vector<std::string>{kCpfA});
  station->areas.CloseAll();
  for (int n : {1, 4, 9}) {
    SCOPED_TRACE("table " + std::to_string(n));
    EXPECT_EQ(RecordsOf(*env, data(), n, kCpfA).size(), 1u);
  }
  EXPECT_EQ(prompts.told,
            (std::vector<std::string>{"0 declarações recuperadas",
                                      "CPF 111.111.111-11 não recuperado: já existe uma "
                                      "declaração ativa com esse CPF"}));
}

// Fault: a table in use stopped a deletion halfway, with the tables before it
// marked deleted and the register records of the taxpayers still live, which
// no recovery (it starts from deleted register records) brings back. Every
// table is now had alone before anything is marked.
TEST_F(RemovalTest, ATableHeldByAnotherStationMarksNothing) {
  TwoRuralTaxpayers();
  const auto before = Snapshot();
  const std::string debts = TablePath(5);
  OtherStation other([&] {
    static std::unique_ptr<store::Table> kept;
    auto t = store::Table::Open(*env, debts, store::Sharing::kShared);
    if (!t.ok()) return false;
    kept = std::move(*t);
    return true;
  });
  ASSERT_TRUE(other.held());
  auto r = RemoveDeclarationOfA(true);
  ASSERT_TRUE(r.ok()) << r.status().ToString();
  EXPECT_FALSE(*r);
  EXPECT_EQ(prompts.told, std::vector<std::string>{"Arquivos para exclusão em uso no Momento"});
  station->areas.CloseAll();
  EXPECT_EQ(Snapshot(), before);

  auto several =
      RemoveTaxpayers(station->ctx, station->areas, {kCpfA, kCpfB}, RemovalScope::kDeclaration);
  ASSERT_TRUE(several.ok()) << several.status().ToString();
  EXPECT_EQ(several->end, RemovalEnd::kBusy);
  EXPECT_EQ(several->busy_table, "IMP0520.DBF");
  station->areas.CloseAll();
  EXPECT_EQ(Snapshot(), before);
}

// Fault: deleting one taxpayer opened the register alone, which failed
// whenever another station was at the main menu (it keeps the register open).
// The register now stays shared, locked while its records are marked.
TEST_F(RemovalTest, OneTaxpayerIsDeletedWhileAnotherStationIsAtTheMainMenu) {
  TwoRuralTaxpayers();
  OtherStation other([&] {
    static SessionStation* at_menu = nullptr;
    at_menu = new SessionStation(*env, root, "02");
    return store::ABERTURA(at_menu->ctx, at_menu->areas, 9).ok();
  });
  ASSERT_TRUE(other.held());
  auto r = RemoveDeclarationOfA(true);
  ASSERT_TRUE(r.ok()) << r.status().ToString();
  EXPECT_TRUE(*r);
  station->areas.CloseAll();
  for (int n = 1; n <= 21; ++n) {
    SCOPED_TRACE("table " + std::to_string(n));
    EXPECT_TRUE(RecordsOf(*env, data(), n, kCpfA).empty());
    EXPECT_EQ(RecordsOf(*env, data(), n, kCpfB).size(), 1u);
  }
}

TEST_F(RemovalTest, ADeclarationOpenOnARunningStationIsNotDeleted) {
  Put(*station, 9, kCpfA, {{"NOMECONTR", "ANA"}, {"NUSUAT", "07"}});
  Put(*station, 4, kCpfA, {{"I7_2", "CASA"}});
  OtherStation other([&] {
    static SessionStation* running = nullptr;
    running = new SessionStation(*env, root, "07");
    running->ctx.installation_folder = root + "/inst";
    return store::ABERTURA(running->ctx, running->areas, 0).ok();
  });
  ASSERT_TRUE(other.held());
  auto r = RemoveDeclarationOfA(true);
  ASSERT_TRUE(r.ok()) << r.status().ToString();
  EXPECT_FALSE(*r);
  EXPECT_EQ(prompts.told, std::vector<std::string>{"Declaração aberta no terminal 07"});
  station->areas.CloseAll();
  EXPECT_EQ(RecordsOf(*env, data(), 4, kCpfA).size(), 1u);
  EXPECT_EQ(RecordsOf(*env, data(), 9, kCpfA).size(), 1u);
}

}  // namespace
}  // namespace dodu::declaration
