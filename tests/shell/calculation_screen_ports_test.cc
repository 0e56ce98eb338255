// The calculation screen's ports over work copies on real tables in memory:
// the calculation writes what it changes into the records, each reading sees
// what the last write put there, and a total past the range of the numbers is
// refused as a message instead of ending the program.
#include "shell/internal/calculation_screen_ports.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/memory_env.h"
#include "platform/message_sink.h"
#include "screen/virtual_terminal.h"
#include "store/catalogue.h"
#include "store/table.h"
#include "tax/annual_fixture.h"

namespace dodu::shell {
namespace {

using namespace core::literals;

class CalculationScreenPortsTest : public ::testing::Test {
 protected:
  CalculationScreenPortsTest() {
    EXPECT_TRUE(env.CreateDir("/work").ok());
    for (int table : {2, 3, 4, 5, 6}) {
      auto t = store::Table::Create(env, "/work/TMP_0" + std::to_string(table) + "01.DBF",
                                    store::FindWorkCopy(table)->layout, store::Sharing::kShared);
      EXPECT_TRUE(t.ok()) << t.status().ToString();
      areas.Place(store::WorkCopyArea(table), "T" + std::to_string(table), std::move(*t), {});
    }
  }
  void Append(int table, const std::function<void(store::Record&)>& fill) {
    store::Table& t = areas.Get(store::WorkCopyArea(table))->table();
    store::Record r = t.BlankRecord();
    fill(r);
    ASSERT_TRUE(t.Append(r).ok());
  }
  CalculationScreenPorts Ports() {
    return WorkCopyPorts(ctx, [this](int n) { return areas.Get(store::WorkCopyArea(n)); });
  }

  platform::MemoryEnv env;
  platform::RecordingSink sink;
  store::RecordingWaitObserver wait;
  store::OpenerContext ctx{env, sink, wait};
  store::WorkAreas areas;
  core::VariableMap vars = tax::testing::DeclarationVariables();
};

TEST_F(CalculationScreenPortsTest, TheCalculationsChangesReachTheWorkCopies) {
  // Income received cumulatively, taxed with the rest (TIPOCR "N").
  Append(2, [](store::Record& r) {
    ASSERT_TRUE(r.PutText("I1_1", "A").ok());
    ASSERT_TRUE(r.PutText("I1_11", "S").ok());
    ASSERT_TRUE(r.PutText("TIPOCR", "N").ok());
    ASSERT_TRUE(r.PutNumber("I1_4", "50000.00"_dec).ok());
  });
  CalculationScreenPorts ports = Ports();
  Result<tax::DeclarationRows> rows = ports.rows();
  ASSERT_TRUE(rows.ok());
  ASSERT_EQ(rows->income.size(), 1u);
  EXPECT_EQ(rows->income[0]->Number("I1_25"), "0"_dec);
  // The line's taxable amount is written into its record by the calculation.
  Result<tax::AnnualOutcome> out = ports.calculate(vars, 0);
  ASSERT_TRUE(out.ok()) << out.status().ToString();
  rows = ports.rows();
  ASSERT_TRUE(rows.ok());
  EXPECT_EQ(rows->income[0]->Number("I1_25"), "50000.00"_dec);
}

TEST_F(CalculationScreenPortsTest, ATotalPastTheRangeIsRefusedNamingIt) {
  for (int i = 0; i < 100; ++i) {
    Append(2, [](store::Record& r) {
      ASSERT_TRUE(r.PutText("I1_1", "J").ok());
      ASSERT_TRUE(r.PutText("I1_11", "S").ok());
      ASSERT_TRUE(r.PutNumber("I1_4", "999999999.99"_dec).ok());
    });
  }
  CalculationScreenPorts ports = Ports();
  Result<tax::AnnualOutcome> out = ports.calculate(vars, 0);
  ASSERT_FALSE(out.ok());
  EXPECT_EQ(out.status().code(), StatusCode::kInvalid);
  EXPECT_NE(out.status().message().find("Valor grande demais"), std::string::npos)
      << out.status().message();

  // The screen shows it and ends with it (it used to end the program).
  screen::ManualClock clock;
  screen::VirtualTerminal term{clock};
  screen::Toolkit tk{term};
  tk.Start("DODU2020");
  term.Feed("{Enter}{Esc}");
  Result<CalculationScreenResult> r = RunCalculationScreen(tk, vars, ports);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.status().code(), StatusCode::kInvalid);
  ASSERT_FALSE(term.boxes().empty());
  EXPECT_NE(term.boxes()[0].lines[0].find("Valor grande demais"), std::string::npos);
}

}  // namespace
}  // namespace dodu::shell
