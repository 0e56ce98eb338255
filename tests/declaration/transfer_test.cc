// Whole declarations copied and moved between two real data folders.
#include "declaration/transfer.h"

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "import/apply.h"
#include "platform/fault_env.h"
#include "store/catalogue.h"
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

class TransferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/dodu_transfer_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root = tmpl;
    testing::MakeFolders(*env, root);
    ASSERT_TRUE(env->CreateDir(dest()).ok());
    origin = std::make_unique<SessionStation>(*env, root);
    destination = std::make_unique<SessionStation>(*env, root);
    destination->ctx.data_folder = dest();
  }
  void TearDown() override {
    origin.reset();
    destination.reset();
    std::filesystem::remove_all(root);
  }

  std::string data() const { return root + "/data"; }
  std::string dest() const { return root + "/dest"; }

  // Taxpayer A in the origin: two assets, a debt, the declaration record,
  // rural activity (tables 15 and 17); B with one asset.
  void OriginTaxpayers() {
    Put(*origin, 9, kCpfA,
        {{"NOMECONTR", "ANA"}, {"ESTATUS", "2"}, {"TEMRURAL", "S"}, {"ATV_BRASIL", "S"},
         {"AAR_EXTER", "N"}});
    Put(*origin, 9, kCpfB, {{"NOMECONTR", "BRUNO"}, {"TEMRURAL", "N"}});
    Put(*origin, 1, kCpfA, {{"I13_27", "100"}});
    Put(*origin, 4, kCpfA, {{"I7_0", "10"}, {"I7_2", "A CASA"}});
    Put(*origin, 4, kCpfA, {{"I7_0", "20"}, {"I7_2", "A CARRO"}});
    Put(*origin, 5, kCpfA, {{"I8_0", "10"}, {"I8_2", "A DIVIDA"}});
    Put(*origin, 15, kCpfA, {{"TIPO_LANCA", "1"}});
    Put(*origin, 17, kCpfA, {});
    Put(*origin, 4, kCpfB, {{"I7_0", "10"}, {"I7_2", "B SITIO"}});
  }

  // A already in the destination with a record of its own in tables 01, 04
  // and 15, under another name and status.
  void ADestinationOwnRecords() {
    Put(*destination, 9, kCpfA, {{"NOMECONTR", "ANA DESTINO"}, {"ESTATUS", "4"}});
    Put(*destination, 1, kCpfA, {{"I13_27", "7"}});
    Put(*destination, 4, kCpfA, {{"I7_0", "10"}, {"I7_2", "A PROPRIO"}});
    Put(*destination, 15, kCpfA, {{"TIPO_LANCA", "2"}});
  }

  // The trimmed `field` of every live record of `cpf` in table n of `folder`.
  std::vector<std::string> Values(const std::string& folder, int n, const std::string& cpf,
                                  const std::string& field) {
    std::vector<std::string> out;
    const std::string path =
        folder + "/" + store::TableFileName(*store::FindTable(n), store::NameContext{}) + ".DBF";
    if (!env->Exists(path)) return out;
    auto t = store::Table::Open(*env, path, store::Sharing::kShared);
    if (!t.ok()) return out;
    for (uint32_t i = 1; i <= (*t)->record_count(); ++i) {
      auto r = (*t)->Read(store::RecNo{i});
      if (!r.ok() || r->deleted() || r->GetTrimmed("CPF").value_or("") != cpf) continue;
      std::string v(r->Raw(field).value_or("?"));
      v.erase(v.find_last_not_of(' ') + 1);
      v.erase(0, v.find_first_not_of(' ') == std::string::npos ? v.size() : v.find_first_not_of(' '));
      out.push_back(v);
    }
    return out;
  }

  std::vector<std::vector<std::string>> Snapshot(const std::string& folder) {
    std::vector<std::vector<std::string>> out;
    for (int n = 1; n <= 21; ++n) out.push_back(AllRecords(*env, folder, n));
    return out;
  }

  // Runs a transfer of `cpfs` and finishes it.
  std::vector<TransferOutcome> Transfer(TransferChoice choice,
                                        const std::vector<std::string>& cpfs) {
    std::vector<TransferOutcome> out;
    DeclarationTransfer t(origin->ctx, data(), dest(), choice);
    for (const std::string& cpf : cpfs) {
      auto r = t.Copy(cpf);
      EXPECT_TRUE(r.ok()) << r.status().ToString();
      if (r.ok()) out.push_back(*r);
    }
    auto f = t.Finish();
    EXPECT_TRUE(f.ok()) << f.status().ToString();
    if (f.ok()) {
      EXPECT_EQ(f->removal, RemovalEnd::kDone);
    }
    return out;
  }

  std::unique_ptr<platform::Env> env = platform::NewPosixEnv();
  std::string root;
  std::unique_ptr<SessionStation> origin, destination;
};

TEST_F(TransferTest, CopyOfEverythingLeavesTheOriginAsItWas) {
  OriginTaxpayers();
  const auto before = Snapshot(data());
  EXPECT_EQ(Transfer({}, {kCpfA, kCpfB}),
            (std::vector<TransferOutcome>{TransferOutcome::kCopied, TransferOutcome::kCopied}));
  EXPECT_EQ(Snapshot(data()), before);
  EXPECT_EQ(Values(dest(), 4, kCpfA, "I7_2"), (std::vector<std::string>{"A CASA", "A CARRO"}));
  EXPECT_EQ(Values(dest(), 4, kCpfB, "I7_2"), std::vector<std::string>{"B SITIO"});
  EXPECT_EQ(Values(dest(), 5, kCpfA, "I8_2"), std::vector<std::string>{"A DIVIDA"});
  EXPECT_EQ(Values(dest(), 1, kCpfA, "I13_27"), std::vector<std::string>{"100.00"});
  EXPECT_EQ(Values(dest(), 17, kCpfA, "CPF").size(), 1u);
  EXPECT_EQ(Values(dest(), 9, kCpfA, "NOMECONTR"), std::vector<std::string>{"ANA"});
  EXPECT_EQ(Values(dest(), 9, kCpfA, "ESTATUS"), std::vector<std::string>{"2"});
}

// The register copy carried NUSUAT along: the copy then said the declaration
// was open at a station that never opened it there.
TEST_F(TransferTest, TheStationThatHasTheDeclarationOpenIsNotCopied) {
  OriginTaxpayers();
  Put(*origin, 9, testing::kCpfNew, {{"NOMECONTR", "CARLA"}, {"NUSUAT", "05"}});
  Transfer({}, {testing::kCpfNew});
  EXPECT_EQ(Values(dest(), 9, testing::kCpfNew, "NOMECONTR"), std::vector<std::string>{"CARLA"});
  EXPECT_EQ(Values(dest(), 9, testing::kCpfNew, "NUSUAT"), std::vector<std::string>{""});
}

// What a taxpayer already in the destination keeps, by the answer to
// "Encontrando CPF iguais". Table 15 used to receive a second rural
// identification beside its own when adding: one per taxpayer, it is replaced.
TEST_F(TransferTest, ATaxpayerAlreadyThereByTheAnswer) {
  struct Case {
    PresentRule rule;
    TransferOutcome outcome;
    std::vector<std::string> assets, declaration, rural_kind, name;
  };
  const Case cases[] = {
      {PresentRule::kAdd, TransferOutcome::kCopied, {"A PROPRIO", "A CASA", "A CARRO"},
       {"100.00"}, {"1"}, {"ANA"}},
      {PresentRule::kReplace, TransferOutcome::kCopied, {"A CASA", "A CARRO"}, {"100.00"}, {"1"},
       {"ANA"}},
      {PresentRule::kSkip, TransferOutcome::kPresentSkipped, {"A PROPRIO"}, {"7.00"}, {"2"},
       {"ANA DESTINO"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("answer " + std::to_string(static_cast<int>(c.rule)));
    TearDown();
    SetUp();
    OriginTaxpayers();
    ADestinationOwnRecords();
    TransferChoice choice;
    choice.present = c.rule;
    EXPECT_EQ(Transfer(choice, {kCpfA}), std::vector<TransferOutcome>{c.outcome});
    EXPECT_EQ(Values(dest(), 4, kCpfA, "I7_2"), c.assets);
    EXPECT_EQ(Values(dest(), 1, kCpfA, "I13_27"), c.declaration);
    EXPECT_EQ(Values(dest(), 15, kCpfA, "TIPO_LANCA"), c.rural_kind);
    EXPECT_EQ(Values(dest(), 9, kCpfA, "NOMECONTR"), c.name);
    EXPECT_EQ(Values(dest(), 9, kCpfA, "CPF").size(), 1u);
  }
}

// Adding the same declaration twice gives its assets twice and its table 01
// record once.
TEST_F(TransferTest, AddingTwiceDoublesTheAssetsNotTheDeclarationRecord) {
  OriginTaxpayers();
  Transfer({}, {kCpfA});
  Transfer({}, {kCpfA});
  EXPECT_EQ(Values(dest(), 4, kCpfA, "I7_2").size(), 4u);
  EXPECT_EQ(Values(dest(), 1, kCpfA, "I13_27").size(), 1u);
}

// "Mover" by part. Moving with "Só Ir" or "Só AAR" deleted the origin's
// register record and orphaned the tables left there: the record goes only
// with "Tudo"; "Só AAR" clears the rural marks instead.
TEST_F(TransferTest, MoveDeletesFromTheOriginOnlyWhatWasCopied) {
  struct Case {
    const char* label;
    TransferParts parts;
    size_t register_left, assets_left, rural_left;
    std::string temrural;
    size_t assets_there, rural_there;
  };
  const Case cases[] = {
      {"Tudo", TransferParts::kAll, 0, 0, 0, "?", 2, 1},
      {"Só Ir", TransferParts::kIncomeTax, 1, 0, 1, "S", 2, 0},
      {"Só AAR", TransferParts::kRural, 1, 2, 0, "N", 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TearDown();
    SetUp();
    OriginTaxpayers();
    TransferChoice choice;
    choice.parts = c.parts;
    choice.move = true;
    Transfer(choice, {kCpfA});
    EXPECT_EQ(RecordsOf(*env, data(), 9, kCpfA).size(), c.register_left);
    EXPECT_EQ(Values(data(), 4, kCpfA, "I7_2").size(), c.assets_left);
    EXPECT_EQ(Values(data(), 17, kCpfA, "CPF").size(), c.rural_left);
    const auto temrural = Values(data(), 9, kCpfA, "TEMRURAL");
    EXPECT_EQ(temrural.empty() ? "?" : temrural[0], c.temrural);
    EXPECT_EQ(Values(dest(), 4, kCpfA, "I7_2").size(), c.assets_there);
    EXPECT_EQ(Values(dest(), 17, kCpfA, "CPF").size(), c.rural_there);
    EXPECT_EQ(Values(dest(), 9, kCpfA, "CPF").size(), 1u);
    // B was not in the run.
    EXPECT_EQ(Values(data(), 4, kCpfB, "I7_2"), std::vector<std::string>{"B SITIO"});
  }
}

// "Só AAR" onto a taxpayer the destination has overwrote his name, status and
// summary with the origin's: only the rural fields are copied.
TEST_F(TransferTest, RuralOnlyOntoAnExistingRecordCopiesOnlyTheRuralFields) {
  OriginTaxpayers();
  ADestinationOwnRecords();
  TransferChoice choice;
  choice.parts = TransferParts::kRural;
  choice.present = PresentRule::kReplace;
  Transfer(choice, {kCpfA});
  EXPECT_EQ(Values(dest(), 9, kCpfA, "NOMECONTR"), std::vector<std::string>{"ANA DESTINO"});
  EXPECT_EQ(Values(dest(), 9, kCpfA, "ESTATUS"), std::vector<std::string>{"4"});
  EXPECT_EQ(Values(dest(), 9, kCpfA, "TEMRURAL"), std::vector<std::string>{"S"});
  EXPECT_EQ(Values(dest(), 4, kCpfA, "I7_2"), std::vector<std::string>{"A PROPRIO"});
}

TEST_F(TransferTest, RuralOnlyListsOnlyTaxpayersWithRuralActivity) {
  OriginTaxpayers();
  DeclarationTransfer t(origin->ctx, data(), dest(), {TransferParts::kRural, PresentRule::kAdd, false});
  auto listed = t.OriginTaxpayers(false);
  ASSERT_TRUE(listed.ok()) << listed.status().ToString();
  ASSERT_EQ(listed->size(), 1u);
  EXPECT_EQ((*listed)[0].cpf, kCpfA);
  EXPECT_EQ((*listed)[0].name, "ANA");
}

// A declaration open at a running station in either folder: that station's
// save would bring back what it loaded. It is passed over, and a move leaves
// it in the origin.
TEST_F(TransferTest, ADeclarationOpenAtARunningStationIsPassedOver) {
  OriginTaxpayers();
  Put(*origin, 9, testing::kCpfNew, {{"NOMECONTR", "CARLA"}, {"NUSUAT", "05"}});
  SessionStation running(*env, root, "05");
  ASSERT_TRUE(store::ABERTURA(running.ctx, running.areas, 0).ok());
  TransferChoice choice;
  choice.move = true;
  EXPECT_EQ(Transfer(choice, {testing::kCpfNew, kCpfB}),
            (std::vector<TransferOutcome>{TransferOutcome::kOpenElsewhere,
                                          TransferOutcome::kCopied}));
  EXPECT_TRUE(Values(dest(), 9, testing::kCpfNew, "CPF").empty());
  EXPECT_EQ(Values(data(), 9, testing::kCpfNew, "CPF").size(), 1u);
  EXPECT_TRUE(Values(data(), 9, kCpfB, "CPF").empty());

  // In the destination, open at any other station.
  running.areas.CloseAll();
  Put(*destination, 9, kCpfA, {{"NOMECONTR", "ANA"}, {"NUSUAT", "06"}});
  EXPECT_EQ(Transfer({}, {kCpfA}), std::vector<TransferOutcome>{TransferOutcome::kOpenElsewhere});
  EXPECT_TRUE(Values(dest(), 4, kCpfA, "I7_2").empty());
}

// Two stations copying the same folder at once into two destinations: each
// destination receives exactly the origin's records (no shared temporary
// table mixes them).
TEST_F(TransferTest, TwoStationsCopyingAtOnceKeepTheirRecordsApart) {
  OriginTaxpayers();
  ASSERT_TRUE(env->CreateDir(root + "/dest2").ok());
  std::vector<pid_t> children;
  for (const char* terminal : {"02", "03"}) {
    ASSERT_TRUE(env->CreateDir(root + "/work" + terminal).ok());
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      SessionStation st(*env, root, terminal);
      const std::string to = std::string(terminal) == "02" ? dest() : root + "/dest2";
      bool ok = true;
      for (int round = 0; round < 5 && ok; ++round) {
        TransferChoice choice;
        choice.present = PresentRule::kReplace;
        DeclarationTransfer t(st.ctx, data(), to, choice);
        ok = t.Copy(kCpfA).ok() && t.Copy(kCpfB).ok() && t.Finish().ok();
      }
      _exit(ok ? 0 : 1);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  for (const std::string& folder : {dest(), root + "/dest2"}) {
    SCOPED_TRACE(folder);
    EXPECT_EQ(Values(folder, 4, kCpfA, "I7_2"), (std::vector<std::string>{"A CASA", "A CARRO"}));
    EXPECT_EQ(Values(folder, 4, kCpfB, "I7_2"), std::vector<std::string>{"B SITIO"});
    EXPECT_EQ(Values(folder, 9, kCpfA, "CPF").size(), 1u);
    EXPECT_EQ(Values(folder, 17, kCpfA, "CPF").size(), 1u);
  }
}

TEST_F(TransferTest, AnOriginCpfNotRegisteredIsRefused) {
  OriginTaxpayers();
  DeclarationTransfer t(origin->ctx, data(), dest(), {});
  EXPECT_TRUE(t.Copy("99999999999").status().IsNotFound());
  ASSERT_TRUE(t.Finish().ok());
  EXPECT_TRUE(Values(dest(), 9, "99999999999", "CPF").empty());
}

// Every write of the run failing in turn: each destination taxpayer is then
// wholly as it was or wholly copied, never part of a declaration, once what
// the failure left is completed.
TEST_F(TransferTest, AFailedWriteLeavesEachTaxpayerWhollyOldOrWhollyNew) {
  OriginTaxpayers();
  ADestinationOwnRecords();
  const auto origin_before = Snapshot(data());
  platform::FaultEnv faults(*env);
  for (int nth : {1, 2, 4, 8, 16, 32, 64, 96, 128, 192, 256, 320}) {
    SCOPED_TRACE("write " + std::to_string(nth));
    std::filesystem::remove_all(dest());
    ASSERT_TRUE(env->CreateDir(dest()).ok());
    ADestinationOwnRecords();
    {
      SessionStation faulty(faults, root);
      faults.FailNth(platform::FaultEnv::Op::kWrite, nth);
      TransferChoice choice;
      choice.present = PresentRule::kReplace;
      DeclarationTransfer t(faulty.ctx, data(), dest(), choice);
      (void)t.Copy(kCpfA);
      (void)t.Copy(kCpfB);
      (void)t.Finish();
      faults.Clear();
    }
    // The next start completes what a log holds.
    SessionStation next(*env, root);
    next.ctx.data_folder = dest();
    ASSERT_TRUE(import::RecoverInterruptedImports(next.ctx, next.areas).ok());
    next.areas.CloseAll();
    const auto assets = Values(dest(), 4, kCpfA, "I7_2");
    const auto decl = Values(dest(), 1, kCpfA, "I13_27");
    const auto rural = Values(dest(), 15, kCpfA, "TIPO_LANCA");
    const bool old_one = assets == std::vector<std::string>{"A PROPRIO"} &&
                         decl == std::vector<std::string>{"7.00"} &&
                         rural == std::vector<std::string>{"2"};
    const bool new_one = assets == std::vector<std::string>{"A CASA", "A CARRO"} &&
                         decl == std::vector<std::string>{"100.00"} &&
                         rural == std::vector<std::string>{"1"};
    EXPECT_TRUE(old_one || new_one) << ::testing::PrintToString(assets) << " "
                                    << ::testing::PrintToString(decl) << " "
                                    << ::testing::PrintToString(rural);
    const auto b_assets = Values(dest(), 4, kCpfB, "I7_2");
    EXPECT_TRUE(b_assets.empty() || b_assets == std::vector<std::string>{"B SITIO"});
    EXPECT_EQ(b_assets.empty(), Values(dest(), 9, kCpfB, "CPF").empty());
  }
  EXPECT_EQ(Snapshot(data()), origin_before);
}

}  // namespace
}  // namespace dodu::declaration
