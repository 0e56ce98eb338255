/*
 * Tests that saving the DARF dates stores them both in the run's installation settings and in the
 * defaults record of table 43. The record is read back to check the stored dates, and a write
 * refused as locked still leaves the dates in the run's settings. The quota labels of the dates
 * window are also checked.
 */
#include "declaration/record_fields.h"
#include "shell/internal/darf_screen_dates.h"

#include <gtest/gtest.h>

#include "platform/memory_env.h"
#include "platform/message_sink.h"
#include "platform/testutil.h"
#include "shell/station.h"
#include "shell/testutil.h"
#include "store/opener.h"

namespace dodu::shell {
namespace {

core::Date DueYmd(int y, int m, int d) { return *core::Date::FromYmd(y, m, d); }

DarfDates NewDates() {
  DarfDates d;
  // Eight due dates 30 days apart from 15/07/2020, so due[1] is 14/08/2020.
  for (int i = 0; i < 8; ++i) d.due[i] = DueYmd(2020, 7, 15).AddDays(30 * i);
  d.dollar = *core::Decimal::Parse("5.1234");
  return d;
}

TEST(DarfDatesTest, WrittenToTheInstallationRecordAndKeptForTheRun) {
  platform::MemoryEnv env;
  ASSERT_OK(env.CreateDir("/inst"));
  platform::RecordingSink sink;
  store::RecordingWaitObserver wait;
  store::OpenerContext ctx(env, sink, wait);
  ctx.installation_folder = ctx.data_folder = ctx.work_folder = "/inst";
  store::WorkAreas areas;
  ASSERT_OK(store::ABERTURA(ctx, areas, 43));
  ASSERT_OK(declaration::AppendFields(ctx, *areas.Get(store::kDefaultsArea),
                                      declaration::DefineDefaults()));
  areas.Close(store::kDefaultsArea);

  declaration::InstallationSettings run;
  declaration::StationTables tables(ctx, areas);
  ASSERT_OK(SaveDarfDates(tables, run, NewDates()));
  EXPECT_EQ(DarfDatesOf(run), NewDates());
  EXPECT_EQ(run.cvaldolar, "5.1234");

  // Reopening table 43 reads the dates back from the stored record rather than from `run`.
  ASSERT_OK(store::ABERTURA(ctx, areas, 43));
  ASSERT_OK(areas.Get(store::kDefaultsArea)->Top());
  auto record = areas.Get(store::kDefaultsArea)->Current();
  ASSERT_OK(record);
  EXPECT_EQ(DarfDatesOf(declaration::ReadInstallationSettings(declaration::RecordFields(*record))), NewDates());
}

class RefusingTables : public testing::RecordingTables {
 public:
  // Every defaults write fails as locked, so only the in-memory settings can carry the dates.
  Status WriteDefine(const declaration::FieldValues&) override { return Status::Locked("DEFINE record 1"); }
};

TEST(DarfDatesTest, RefusedLockKeepsTheDatesForThisRunOnly) {
  RefusingTables tables;
  declaration::InstallationSettings run;
  EXPECT_EQ(SaveDarfDates(tables, run, NewDates()).code(), StatusCode::kLocked);
  EXPECT_EQ(DarfDatesOf(run), NewDates());
}

TEST(DarfDatesTest, WindowLabels) {
  EXPECT_EQ(QuotaDateLabel(1), "1a quota");
  EXPECT_EQ(QuotaDateLabel(8), "8a quota");
}

}  // namespace
}  // namespace dodu::shell
