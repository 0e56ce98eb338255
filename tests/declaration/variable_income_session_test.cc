// The variable-income statements of an open declaration: the figures the
// library's hooks compute on loading, a statement read and written back for
// one person without touching another person's rows under the same key, and
// the rows of the older fund layout removed at the next save.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "declaration/computation_hooks.h"
#include "declaration/station.h"
#include "declaration/testutil.h"
#include "declaration/variable_income.h"
#include "platform/memory_env.h"

namespace dodu::declaration {
namespace {

using core::Decimal;
using namespace testing;

const std::string kVarCpf = "55555555555";
const std::string kVarDependant = "12345678909";

// A statement row as the tests compare them: person, column, line, months.
using RowKey = std::tuple<std::string, std::string, int, std::vector<std::string>>;

class VariableIncomeSessionTest : public ComputingStationTest {
 protected:
  void SetUp() override {
    ComputingStationTest::SetUp();
    Put(seed, 9, kVarCpf, {{"NOMECONTR", "VERA"}, {"ESTATUS", "1"}});
    Put(seed, 1, kVarCpf, {});
  }

  void Row(int line, const char* column, const std::string& person,
           std::vector<std::pair<int, const char*>> months) {
    Fields f = {{"TIPO_BEM", "4"},
                {"RVAR_NRO", std::to_string(line)},
                {"DAY_TRADE", column},
                {"CPF_DEPE", person}};
    for (const auto& [m, v] : months) {
      f.push_back({std::string("REC_MES") + (m < 10 ? "0" : "") + std::to_string(m), v});
    }
    Put(seed, 7, kVarCpf, f);
  }

  std::unique_ptr<DeclarationSession> Open() { return ComputingStationTest::Open(kVarCpf); }

  static std::vector<RowKey> Rows(DeclarationSession& s) {
    Result<std::vector<tax::VariableIncomeRow>> rows = ReadVariableIncomeRows(s.WorkCopy(7));
    EXPECT_TRUE(rows.ok()) << rows.status().ToString();
    std::vector<RowKey> out;
    if (!rows.ok()) return out;
    for (const tax::VariableIncomeRow& r : *rows) {
      std::vector<std::string> months;
      for (const Decimal& v : r.months) months.push_back(v.ToString());
      out.emplace_back(r.person, r.column, r.line, months);
    }
    std::sort(out.begin(), out.end());
    return out;
  }

  static std::vector<RowKey> RowsOfPerson(DeclarationSession& s, const std::string& person) {
    std::vector<RowKey> all = Rows(s), out;
    for (const RowKey& r : all) {
      if (std::get<0>(r) == person) out.push_back(r);
    }
    return out;
  }
};

TEST_F(VariableIncomeSessionTest, LoadingComputesTheFiguresOfEveryPerson) {
  Row(14, "1", "", {{1, "1000.00"}, {2, "-300.00"}});
  Row(16, "1", "", {{1, "1000.00"}});
  Row(28, "1", "", {{2, "150.00"}});
  Row(14, "1", kVarDependant, {{3, "-200.00"}});
  Row(15, "1", kVarDependant, {{1, "-5000.00"}});
  Row(17, "1", kVarDependant, {{12, "-2000.00"}});
  Row(3, "3", "", {{1, "500.00"}});
  Row(6, "3", "", {{2, "50.00"}, {3, "50.00"}});  // a carried balance, counted nowhere
  Row(7, "3", "", {{1, "150.00"}});
  Put(seed, 7, kVarCpf, {{"TIPO_BEM", "1"}, {"VAL_ALI", "100"}, {"CUS_ATUAL", "50"}});
  auto s = Open();
  ASSERT_TRUE(s->is_open());
  const core::Variables& v = s->vars();
  EXPECT_EQ(v.Number("LUCRRVA").ToString(), "1500");
  EXPECT_EQ(v.Number("PREJRVA").ToString(), "500");
  EXPECT_EQ(v.Number("I13_47").ToString(), "300");
  EXPECT_EQ(v.Number("I4_03").ToString(), "1200");
  EXPECT_EQ(v.Number("I3_20").ToString(), "3000");
}

TEST_F(VariableIncomeSessionTest, StatementsReadAndWrittenBackLeaveEveryRowUnchanged) {
  // Statements as the screen leaves them: computed, then stored.
  auto s = Open();
  ASSERT_TRUE(s->is_open());
  for (const std::string& person : {std::string(), kVarDependant}) {
    tax::Statement common = tax::EmptyStatement('1');
    common.At(1, 1) = *Decimal::Parse(person.empty() ? "1000.05" : "77.00");
    common.At(15, 1) = *Decimal::Parse("-100.00");
    common.At(24, 2) = *Decimal::Parse("3.00");
    common.At(28, 1) = *Decimal::Parse("10.00");
    tax::RecomputeStatement(common);
    D_ASSERT_OK(WriteStatement(*s, common, person));
    tax::Statement day = *ReadStatement(*s, '2', person);
    day.At(2, 4) = *Decimal::Parse("500.00");
    day.At(21, 4) = *Decimal::Parse("1.00");
    tax::RecomputeStatement(day);
    D_ASSERT_OK(WriteStatement(*s, day, person));
    tax::Statement fund = tax::EmptyStatement('3');
    fund.At(1, 1) = *Decimal::Parse("500.00");
    fund.At(7, 1) = *Decimal::Parse("150.00");
    tax::RecomputeStatement(fund);
    D_ASSERT_OK(WriteStatement(*s, fund, person));
  }
  auto open_and_save_all = [&s] {
    for (const std::string& person : {std::string(), kVarDependant}) {
      for (char column : {'1', '2', '3'}) {
        Result<tax::Statement> st = ReadStatement(*s, column, person);
        ASSERT_TRUE(st.ok()) << st.status().ToString();
        D_ASSERT_OK(WriteStatement(*s, *st, person));
      }
    }
  };
  // Every save derives both stock statements again: opening and saving
  // them changes no row.
  open_and_save_all();
  const std::vector<RowKey> before = Rows(*s);
  ASSERT_FALSE(before.empty());
  open_and_save_all();
  EXPECT_EQ(Rows(*s), before);
  // The day-trade statement stored neither line 27 nor 28.
  for (const RowKey& r : before) {
    if (std::get<1>(r) == "2") {
      EXPECT_LE(std::get<2>(r), 26);
    }
  }
}

// Fault: the month's tax to pay (line 27) is kept in the common statement's
// rows, which were written only when that statement was saved; day trade
// typed after it reached neither the DARF nor the document until the common
// statement was opened again. Saving either statement derives both.
TEST_F(VariableIncomeSessionTest, DayTradeTaxReachesTheCommonRowsWhicheverIsSavedLast) {
  auto s = Open();
  ASSERT_TRUE(s->is_open());
  tax::Statement common = tax::EmptyStatement('1');
  common.At(1, 3) = *Decimal::Parse("10000.00");
  tax::RecomputeStatement(common);
  D_ASSERT_OK(WriteStatement(*s, common, ""));
  tax::Statement day = *ReadStatement(*s, '2', "");
  day.At(1, 5) = *Decimal::Parse("2000.00");
  day.At(21, 5) = *Decimal::Parse("20.00");
  tax::RecomputeStatement(day);
  D_ASSERT_OK(WriteStatement(*s, day, ""));

  auto month = [&](const char* column, int line, int m) -> std::string {
    for (const RowKey& r : Rows(*s)) {
      if (std::get<1>(r) == column && std::get<2>(r) == line) return std::get<3>(r)[m - 1];
    }
    return "no row";
  };
  EXPECT_EQ(month("1", 18, 3), "1500");
  EXPECT_EQ(month("1", 19, 5), "400");
  EXPECT_EQ(month("1", 20, 5), "400");
  EXPECT_EQ(month("1", 27, 3), "1500");
  EXPECT_EQ(month("1", 27, 5), "380");
  // The day-trade rows keep the common tax of March in its total.
  EXPECT_EQ(month("2", 20, 3), "1500");
}

// Neither the work copy's key nor its area tells the persons apart: a save of
// the holder's statements must match CPF_DEPE on every row it overwrites or
// deletes.
TEST_F(VariableIncomeSessionTest, SavingOnePersonLeavesAnotherPersonsRowsOfTheSameKey) {
  Row(1, "1", kVarDependant, {{1, "900.00"}});
  Row(1, "1", "", {{1, "100.00"}});
  Row(1, "3", kVarDependant, {{1, "40.00"}});
  Row(1, "3", "", {{1, "60.00"}});
  Row(7, "3", "", {{1, "5.00"}});
  Row(15, "3", kVarDependant, {{1, "-10.00"}});  // older layout
  Row(15, "3", "", {{1, "-20.00"}});
  auto s = Open();
  ASSERT_TRUE(s->is_open());
  const std::vector<RowKey> dependant = RowsOfPerson(*s, kVarDependant);
  ASSERT_EQ(dependant.size(), 3u);

  tax::Statement common = *ReadStatement(*s, '1', "");
  EXPECT_EQ(common.At(1, 1).ToString(), "100");
  common.At(1, 1) = *Decimal::Parse("250.00");
  tax::RecomputeStatement(common);
  D_ASSERT_OK(WriteStatement(*s, common, ""));
  tax::Statement fund = *ReadStatement(*s, '3', "");
  EXPECT_EQ(fund.At(1, 1).ToString(), "60");
  EXPECT_EQ(fund.At(2, 1).ToString(), "-20");  // line 15 of the older layout
  fund.At(1, 1) = *Decimal::Parse("70.00");
  fund.At(7, 1) = Decimal();
  tax::RecomputeStatement(fund);
  D_ASSERT_OK(WriteStatement(*s, fund, ""));

  EXPECT_EQ(RowsOfPerson(*s, kVarDependant), dependant);
  const std::vector<RowKey> holder = RowsOfPerson(*s, "");
  bool line1 = false, line7 = false, older = false;
  for (const RowKey& r : holder) {
    if (std::get<1>(r) == "1" && std::get<2>(r) == 1) {
      line1 = true;
      EXPECT_EQ(std::get<3>(r)[0], "250");
    }
    if (std::get<1>(r) == "3" && std::get<2>(r) == 7) line7 = true;
    if (std::get<1>(r) == "3" && std::get<2>(r) > 10) older = true;
  }
  EXPECT_TRUE(line1);
  EXPECT_FALSE(line7) << "a line now all zero keeps no row";
  EXPECT_FALSE(older) << "the older layout's rows are removed at the save";

  // A statement all zero deletes the person's rows of its column, only theirs.
  D_ASSERT_OK(WriteStatement(*s, tax::EmptyStatement('1'), ""));
  for (const RowKey& r : RowsOfPerson(*s, "")) EXPECT_NE(std::get<1>(r), "1");
  EXPECT_EQ(RowsOfPerson(*s, kVarDependant), dependant);
}

}  // namespace
}  // namespace dodu::declaration
