// The carnê-leão passes of loading (CALC 1 and 2) on a real declaration: the
// month table rebuilt from the income lines, the totals-only pass, the ledger
// mode re-dating its lines, and the row of table 12 made only when it holds
// something.
#include <gtest/gtest.h>

#include "platform/memory_env.h"
#include "declaration/carne_leao_pass.h"
#include "declaration/testutil.h"
#include "declaration/work_copy_rows.h"
#include "store/catalogue.h"
#include "store/selic_register.h"
#include "store/table.h"

namespace dodu::declaration {
namespace {

using namespace testing;

// Loading runs the carnê-leão as the station does.
class LeaoHooks : public DeclarationHooks {
 public:
  Status CALC(DeclarationSession& s, int what, int arg) override {
    ++calls;
    return run ? CarneLeaoPass(s, what, arg) : Status::Ok();
  }
  bool run = true;
  int calls = 0;
};

class LeaoPassTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mem.fake_clock().Set({2020, 5, 10, 10, 0, 0});
    MakeFolders(mem, "");
    Put(st, 9, kCpfA, {{"NOMECONTR", "ANA"}});
  }

  void Declaration(int cal_auto) { Put(st, 1, kCpfA, {{"CAL_AUTO", std::to_string(cal_auto)}}); }
  void Line(const Fields& fields) {
    Fields f = {{"I1_11", "S"}};
    f.insert(f.end(), fields.begin(), fields.end());
    Put(st, 2, kCpfA, f);
  }

  void Load() {
    session = std::make_unique<DeclarationSession>(st.ctx, st.areas, SessionSettings{"OPERADOR"},
                                                   hooks, st.display);
    D_ASSERT_OK(session->Load({LoadKind::kExisting, kCpfA, "ANA", 11}));
  }

  // A field of table 12's work copy, row `i`.
  std::string Carne(const char* field, size_t i = 0) {
    auto t = ReadCarneTable(*session->WorkCopy(12));
    if (!t.ok() || i >= t->rows.size()) return "<none>";
    return session->WorkCopy(12)->table().Read(t->recnos[i])->GetNumber(field)->ToString();
  }
  size_t CarneRows() { return ReadCarneTable(*session->WorkCopy(12))->rows.size(); }
  std::string Income(const char* field, uint32_t n = 1) {
    return session->WorkCopy(2)->table().Read(store::RecNo{n})->GetNumber(field)->ToString();
  }
  std::string Var(const char* name) { return session->vars().Number(name).ToString(); }

  platform::MemoryEnv mem;
  SessionStation st{mem, ""};
  LeaoHooks hooks;
  std::unique_ptr<DeclarationSession> session;
};

TEST_F(LeaoPassTest, LoadingRebuildsTheMonthTableFromTheLines) {
  Declaration(1);
  Line({{"I1_1", "F"}, {"I1_4", "3000"}, {"I1_401", "3000"}});
  Line({{"I1_1", "I"}, {"I1_4", "100"}, {"I1_401", "100"}});
  Line({{"I1_1", "F"}, {"I1_11", "N"}, {"I1_8", "98765432100"}, {"I1_4", "7"}, {"I1_401", "7"}});
  Put(st, 12, kCpfA, {{"I2_101", "50"}, {"I2_113", "50"}});  // stale figures
  Load();
  EXPECT_EQ(hooks.calls, 2);
  EXPECT_EQ(Carne("I2_101"), "3000");
  EXPECT_EQ(Carne("I2_113"), "3000");
  EXPECT_EQ(Carne("I2_601"), "95.2");  // 3,000 x 15 % - 354.80
  EXPECT_EQ(Var("I2_101"), "3000");
  EXPECT_EQ(Var("I13_03"), "3000");
  // SO_REC false (as the declaration record holds it): the larger of paid and due.
  EXPECT_EQ(Var("I13_29"), "100");
  EXPECT_EQ(CarneRows(), 1u) << "a CPF that is no dependant gets no table";
}

// Fault: only the table of the person the grid holds (the titular, after
// loading) was recomputed, so a dependant's lines that no screen had opened
// (an import's) never reached lines 04, 50 and 30, while his social security
// was deducted. Every person with lines gets his table; one left with no
// lines behind it goes.
TEST_F(LeaoPassTest, EveryPersonWithLinesGetsHisTable) {
  const std::string dependant = "98765432100";
  Declaration(1);
  Put(st, 3, kCpfA, {{"NOMEDEPEN", "BIA"}, {"CODIDEPEN", "11"}, {"CPFDEPEN", dependant}});
  auto dep_line = [&](const char* kind, const char* march) {
    Line({{"I1_1", kind}, {"I1_11", "N"}, {"I1_8", dependant}, {"I1_4", march}, {"I1_403", march}});
  };
  dep_line("F", "5000");
  dep_line("E", "1000");
  dep_line("P", "200");
  dep_line("I", "400");
  Put(st, 12, kCpfA, {{"I2_101", "50"}, {"I2_113", "50"}});  // the titular's, no lines behind it
  Load();
  ASSERT_EQ(CarneRows(), 1u) << "the titular's row went, the dependant's came";
  auto t = ReadCarneTable(*session->WorkCopy(12));
  ASSERT_TRUE(t.ok());
  EXPECT_EQ(t->rows[0].cpfdepen, dependant);
  EXPECT_EQ(Carne("I2_103"), "5000");
  EXPECT_EQ(Carne("I2_203"), "1000");
  EXPECT_EQ(Carne("I2_403"), "200");
  // Base 5,800.00: 27.5 % less 869.36.
  EXPECT_EQ(Carne("I2_603"), "725.64");
  EXPECT_EQ(Var("I13_03"), "0");
  EXPECT_EQ(Var("I13_04"), "5000");
  EXPECT_EQ(Var("I13_50"), "1000");
  EXPECT_EQ(Var("CARNEDEPEN"), "200");
  // SO_REC false (as the declaration record holds it): the larger of paid and due.
  EXPECT_EQ(Var("I13_30"), "725.64");
}

TEST_F(LeaoPassTest, TotalsPassRebuildsOnlyTheYearRow) {
  Declaration(1);
  Line({{"I1_1", "F"}, {"I1_4", "3000"}, {"I1_401", "3000"}});
  Put(st, 12, kCpfA, {{"I2_101", "50"}, {"I2_113", "50"}});
  hooks.run = false;
  Load();
  struct Step {
    int what;
    std::string month, year;
  } steps[] = {{2, "50", "3000"}, {7, "50", "3000"}, {1, "3000", "3000"}};
  for (const Step& s : steps) {
    D_ASSERT_OK(CarneLeaoPass(*session, s.what, 0));
    EXPECT_EQ(Carne("I2_101"), s.month) << s.what;
    EXPECT_EQ(Carne("I2_113"), s.year) << s.what;
  }
}

TEST_F(LeaoPassTest, LedgerModePutsADatedLineInItsMonthOnly) {
  // A line left with a January value by mode 1, now dated 15/03: it counts in
  // March only, and its own months say so.
  Declaration(3);
  Line({{"I1_1", "F"}, {"I1_4", "1000"}, {"I1_401", "1000"}});
  D_ASSERT_OK(store::ABERTURA(st.ctx, st.areas, 2, true));
  store::Table& lines = st.areas.Get(store::WorkAreaId::OfTable(2))->table();
  store::Record r = *lines.Read(store::RecNo{1});
  D_ASSERT_OK(r.PutDate("DT_LC", *core::Date::FromYmd(2019, 3, 15)));
  D_ASSERT_OK(lines.Write(store::RecNo{1}, r));
  st.areas.Close(store::WorkAreaId::OfTable(2));
  Load();
  EXPECT_EQ(Carne("I2_103"), "1000");
  EXPECT_EQ(Carne("I2_101"), "0");
  EXPECT_EQ(Income("I1_403"), "1000");
  EXPECT_EQ(Income("I1_401"), "0");
}

TEST_F(LeaoPassTest, TitularRowIsMadeOnlyWhenItHoldsSomething) {
  Declaration(1);
  Load();
  EXPECT_EQ(CarneRows(), 0u);
  session.reset();
  st.areas.CloseAll();

  Line({{"I1_1", "F"}, {"I1_4", "2000"}, {"I1_402", "2000"}});
  Load();
  ASSERT_EQ(CarneRows(), 1u);
  EXPECT_EQ(Carne("I2_102"), "2000");
  EXPECT_EQ(Carne("I2_602"), "7.2");
}

TEST_F(LeaoPassTest, WholeCalculationTakesTheCarneLeaoThroughItsHook) {
  Declaration(1);
  Line({{"I1_1", "F"}, {"I1_4", "3000"}, {"I1_401", "3000"}});
  hooks.run = false;  // only the calculation's own step computes it
  Load();
  auto last = std::make_shared<Status>(Status::NotFound("not run"));
  tax::CalcHooks calc;
  calc.carne_leao = CarneLeaoCalcHook(*session, last);
  D_ASSERT_OK(AnnualCalc(session->vars(), session->ctx(),
                         [this](int n) { return session->WorkCopy(n); }, 7, 0, calc));
  D_ASSERT_OK(*last);
  EXPECT_EQ(Var("I13_03"), "3000");
  EXPECT_EQ(Var("I13_08"), "3000");
  EXPECT_EQ(Var("I13_29"), "95.2");  // nothing paid: the due is carried (SO_REC false)
  EXPECT_EQ(Carne("I2_601"), "95.2");
}

// The SELIC rates as the table holds them now: a rate another station changed
// between two calculations of one run is read anew.
TEST_F(LeaoPassTest, SelicRatesFollowTheTable) {
  {
    auto t = store::Table::Create(mem, "/inst/UFIRM.DBF", store::FindTable(51)->layout,
                                  store::Sharing::kExclusive);
    D_ASSERT_OK(t.status());
    for (int m = 1; m <= 3; ++m) {
      store::Record r = (*t)->BlankRecord();
      D_ASSERT_OK(r.PutText("ANOMES", *store::AnoMes(2020, m)));
      D_ASSERT_OK(r.PutNumber("TJM", *core::Decimal::Parse("0.30")));
      D_ASSERT_OK((*t)->Append(r).status());
    }
  }
  auto rates = [&] {
    std::string out;
    auto rows = ReadSelicRows(st.ctx, st.areas);
    EXPECT_TRUE(rows.ok()) << rows.status().ToString();
    if (rows.ok()) {
      for (const tax::SelicRow& r : *rows) out += r.rate.ToString() + " ";
    }
    return out;
  };
  EXPECT_EQ(rates(), "0.3 0.3 0.3 ");
  EXPECT_EQ(rates(), "0.3 0.3 0.3 ");
  // Another station's change, through a table of its own.
  auto other = store::Table::Open(mem, "/inst/UFIRM.DBF", store::Sharing::kShared);
  D_ASSERT_OK(other.status());
  D_ASSERT_OK((*other)->LockRecord(store::RecNo{2}));
  store::Record second = *(*other)->Read(store::RecNo{2});
  D_ASSERT_OK(second.PutNumber("TJM", *core::Decimal::Parse("0.45")));
  D_ASSERT_OK((*other)->Write(store::RecNo{2}, second));
  (*other)->UnlockRecord(store::RecNo{2});
  EXPECT_EQ(rates(), "0.3 0.45 0.3 ");
}

}  // namespace
}  // namespace dodu::declaration
