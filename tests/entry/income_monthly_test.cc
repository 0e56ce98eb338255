// The monthly values of an income line (Alt U) on work copies in a real
// temporary folder: the twelve fields and the total written back and read
// again from the file, the columns that have monthly values, and the month
// limit of a final declaration.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>

#include "entry/income_monthly.h"
#include "entry/income_testutil.h"
#include "platform/env.h"
#include "store/table.h"

namespace dodu::entry::testing {
namespace {

using screen::Key;

class IncomeMonthlyTest : public ::testing::Test {
 protected:
  IncomeMonthlyTest() : disk(platform::NewPosixEnv()), ctx(*disk, sink, wait), ec{tk, ctx, areas, state} {
    char tmpl[] = "/tmp/dodu_income_XXXXXX";
    root = mkdtemp(tmpl);
    for (const char* f : {"/inst", "/data", "/work"}) EXPECT_TRUE(disk->CreateDir(root + f).ok());
    ctx.terminal = "01";
    ctx.installation_folder = root + "/inst";
    ctx.data_folder = root + "/data";
    ctx.work_folder = root + "/work";
    state.cpf = kCpf;
    state.declaration_open = true;
    Status st = store::OpenWorkCopy(ctx, areas, 2, false);
    EXPECT_TRUE(st.ok()) << st.ToString();
    income = areas.Get(store::kIncomeArea);
    DeclareIncomeVars(vars);
    env.vars = &vars;
    RegisterIncomeProfiles(registry, env);
  }
  ~IncomeMonthlyTest() override {
    areas.CloseAll();
    std::error_code ec_;
    std::filesystem::remove_all(root, ec_);
  }

  // A company line with 100.00 in each month of the three columns.
  store::RecNo LineWithMonths() {
    store::Record r = income->table().BlankRecord();
    Put(r, {{"CPF", kCpf}, {"I1_1", "J"}, {"I1_11", "S"}, {"I1_2", "EMPRESA ALFA"},
            {"I1_4", "1200.00"}, {"I1_5", "1200.00"}, {"I1_6", "1200.00"}});
    for (const char* f : {"I1_4", "I1_5", "I1_6"}) {
      // Held in a name: a range over *temporary would dangle.
      const std::optional<std::array<std::string, 12>> months = MonthlyFieldsOf(f);
      EXPECT_TRUE(months.has_value()) << f;
      if (!months) continue;
      for (const std::string& m : *months) {
        EXPECT_TRUE(r.PutNumber(m, Dec("100.00")).ok());
      }
    }
    Result<store::RecNo> n = income->table().Append(r);
    EXPECT_TRUE(n.ok()) << n.status().ToString();
    income->table().UnlockRecord(*n);
    return *n;
  }

  // The record as a second station reads it from the file.
  store::Record FromDisk(store::RecNo n) {
    auto t = store::Table::Open(*disk, income->table().path(), store::Sharing::kShared);
    EXPECT_TRUE(t.ok()) << t.status().ToString();
    Result<store::Record> r = (*t)->Read(n);
    EXPECT_TRUE(r.ok());
    return *r;
  }
  static std::string Num(const store::Record& r, const std::string& f) {
    return r.GetNumber(f)->ToString();
  }

  std::unique_ptr<RecordBrowser> Browse(int column_field_index) {
    profile = *registry.Build(ec, 1, 0);
    auto b = std::make_unique<RecordBrowser>(ec, profile, *income, profile.rect);
    EXPECT_TRUE(b->Init().ok());
    b->SetCursor(0, column_field_index);
    return b;
  }
  int ColumnOf(const std::string& field) {
    const std::vector<Column> cols = IncomeColumns(1, 0, false);
    for (size_t i = 0; i < cols.size(); ++i) {
      if (cols[i].field == field) return static_cast<int>(i);
    }
    return -1;
  }

  std::unique_ptr<platform::Env> disk;
  std::string root;
  platform::RecordingSink sink;
  store::RecordingWaitObserver wait;
  store::OpenerContext ctx;
  store::WorkAreas areas;
  screen::ManualClock clock;
  screen::VirtualTerminal term{clock};
  screen::Toolkit tk{term};
  EntryState state;
  EntryContext ec;
  ProfileRegistry registry;
  core::VariableMap vars;
  IncomeEnv env;
  Profile profile;
  store::WorkArea* income = nullptr;
};

TEST_F(IncomeMonthlyTest, EachColumnWritesItsTwelveFieldsAndTotal) {
  for (const char* field : {"I1_4", "I1_6", "I1_5"}) {
    SCOPED_TRACE(field);
    const store::RecNo n = LineWithMonths();
    auto b = Browse(ColumnOf(field));
    // January becomes 5,000.00; Enter goes on to February, Esc closes.
    term.Feed("5000,{Enter}{Esc}");
    ASSERT_TRUE(b->Handle(Key::Alt('U')).ok());
    EXPECT_TRUE(term.script_empty());
    const store::Record r = FromDisk(n);
    const std::array<std::string, 12> months = *MonthlyFieldsOf(field);
    EXPECT_EQ(Num(r, months[0]), "5000");
    EXPECT_EQ(Num(r, months[1]), "100");
    EXPECT_EQ(Num(r, field), "6100");
    for (const char* other : {"I1_4", "I1_6", "I1_5"}) {
      if (std::string(other) != field) {
        EXPECT_EQ(Num(r, (*MonthlyFieldsOf(other))[0]), "100");
      }
    }
    ASSERT_TRUE(income->table().LockRecord(n).ok());
    ASSERT_TRUE(income->table().SetDeleted(n, true).ok());
    income->table().UnlockRecord(n);
  }
}

// Alt S in the monthly grid of a list did nothing: the grid's calculator was
// set by nobody. It opens the open declaration's calculator, whose result goes
// into the month.
TEST_F(IncomeMonthlyTest, AltSInTheMonthlyGridOpensTheDeclarationsCalculator) {
  const store::RecNo n = LineWithMonths();
  FakeCommands commands;
  commands.calculator_result = Dec("5000.00");
  state.commands = &commands;
  auto b = Browse(ColumnOf("I1_4"));
  term.Feed("{Alt S}{Esc}");
  ASSERT_TRUE(b->Handle(Key::Alt('U')).ok());
  state.commands = nullptr;
  EXPECT_TRUE(term.script_empty());
  EXPECT_EQ(commands.calculators, 1);
  const store::Record r = FromDisk(n);
  EXPECT_EQ(Num(r, "I1_401"), "5000");
  EXPECT_EQ(Num(r, "I1_4"), "6100");
}

TEST_F(IncomeMonthlyTest, ColumnWithoutMonthlyValuesOpensNothing) {
  LineWithMonths();
  auto b = Browse(ColumnOf("I1_7"));
  ASSERT_TRUE(b->Handle(Key::Alt('U')).ok());
  EXPECT_TRUE(term.boxes().empty());
  IncomeMonthlySettings s;
  EXPECT_FALSE(*RunIncomeMonthly(*b, s));
}

TEST_F(IncomeMonthlyTest, FinalDeclarationKeepsTheMonthsUpToTheDeed) {
  vars.Set("DECFINAL", std::string("S"));
  vars.Set("DATALAVRA", *core::Date::FromYmd(2019, 8, 15));
  const store::RecNo n = LineWithMonths();
  auto b = Browse(ColumnOf("I1_4"));
  term.Feed("{Enter}{Esc}");  // the warning, then the window is left as it opened
  ASSERT_TRUE(b->Handle(Key::Alt('U')).ok());
  ASSERT_EQ(term.boxes().size(), 1u);
  EXPECT_EQ(core::Cp850ToUtf8(term.boxes()[0].lines[1]), "ou pagamentos é o mês 8");
  const store::Record r = FromDisk(n);
  const std::array<std::string, 12> months = *MonthlyFieldsOf("I1_4");
  for (int m = 0; m < 12; ++m) EXPECT_EQ(Num(r, months[m]), m < 8 ? "100" : "0") << m + 1;
  EXPECT_EQ(Num(r, "I1_4"), "800");
  EXPECT_EQ(Num(r, "I1_501"), "100");  // the other columns are untouched
  EXPECT_EQ(Num(r, "I1_512"), "100");
}

TEST_F(IncomeMonthlyTest, PaymentAmountIsAlwaysTheSumOfItsMonths) {
  ENTRY_ASSERT_OK(store::OpenWorkCopy(ctx, areas, 6, false));
  store::WorkArea& payments = *areas.Get(store::kPaymentsArea);
  store::Record r = payments.table().BlankRecord();
  Put(r, {{"CPF", kCpf}, {"I6_1", "MARIA"}, {"I6_3", "50"}, {"I6_4", "900.00"},
          {"I6_401", "900.00"}});
  Result<store::RecNo> n = payments.table().Append(r);
  ASSERT_TRUE(n.ok());
  payments.table().UnlockRecord(*n);
  IncomeMonthlySettings s;
  s.variant = MonthlyVariant::kESocial;
  // January typed over with 0: the payment is then 0 too.
  term.Feed("0{Enter}{Esc}");
  Result<bool> done = RunRecordMonthly(ec, payments, *n, "I6_4", s);
  ASSERT_TRUE(done.ok()) << done.status().ToString();
  EXPECT_TRUE(*done);
  Result<store::Record> back = payments.table().Read(*n);
  EXPECT_EQ(back->GetNumber("I6_401")->ToString(), "0");
  EXPECT_EQ(back->GetNumber("I6_4")->ToString(), "0");
}

}  // namespace
}  // namespace dodu::entry::testing
