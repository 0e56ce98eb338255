// The calculation screen's ports over work copies on real tables in memory:
// each reading sees what the last write put there.
#include "shell/calculation_screen_ports.h"

#include <gtest/gtest.h>

#include "platform/memory_env.h"
#include "platform/message_sink.h"
#include "store/catalogue.h"
#include "store/table.h"

namespace dodu::shell {
namespace {

using namespace core::literals;

TEST(CalculationScreenPortsTest, ReadAndWriteTheWorkCopies) {
  platform::MemoryEnv env;
  platform::RecordingSink sink;
  store::RecordingWaitObserver wait;
  store::OpenerContext ctx{env, sink, wait};
  store::WorkAreas areas;
  ASSERT_TRUE(env.CreateDir("/work").ok());
  for (int table : {2, 3}) {
    auto t = store::Table::Create(env, "/work/TMP_0" + std::to_string(table) + "01.DBF",
                                  store::FindWorkCopy(table)->layout, store::Sharing::kShared);
    ASSERT_TRUE(t.ok()) << t.status().ToString();
    areas.Place(store::WorkCopyArea(table), "T" + std::to_string(table), std::move(*t), {});
  }
  store::Table& people = areas.Get(store::kPeopleArea)->table();
  store::Record r = people.BlankRecord();
  ASSERT_TRUE(r.PutNumber("CODIDEPEN", "11"_dec).ok());
  ASSERT_TRUE(r.PutNumber("NRODEPEN", "5"_dec).ok());
  ASSERT_TRUE(people.Append(r).ok());

  CalculationScreenPorts ports =
      WorkCopyPorts(ctx, [&areas](int n) { return areas.Get(store::WorkCopyArea(n)); });
  Result<tax::DeclarationRows> rows = ports.rows();
  ASSERT_TRUE(rows.ok());
  ASSERT_EQ(rows->people.size(), 1u);
  ASSERT_TRUE(
      ports.write_changes({{tax::RowTable::kPeople, 0, "NRODEPEN", core::Value("1"_dec)}}).ok());
  rows = ports.rows();
  ASSERT_TRUE(rows.ok());
  EXPECT_EQ(rows->people[0]->Number("NRODEPEN"), "1"_dec);
}

}  // namespace
}  // namespace dodu::shell
