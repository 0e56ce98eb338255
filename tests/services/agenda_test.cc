// The agenda below the screens: when an alarm is due, the deletion of an
// operator's past events and the birthdays of a month over every listed folder.
#include "services/agenda.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/codepage.h"
#include "services/testutil.h"
#include "store/catalogue.h"
#include "store/folder_list.h"
#include "store/maintenance_testutil.h"
#include "store/table.h"

namespace dodu::services {
namespace {

using store::testing::AppendTo;
using testing::StationFolders;

// Takes day, month, year and dereferences FromYmd's result, so only valid dates may be passed.
core::Date D(int d, int m, int y) { return *core::Date::FromYmd(y, m, d); }

TEST(AlarmTimeTest, OnlyARealTimeOfFourDigits) {
  const struct {
    const char* horag;
    std::optional<int> value;
  } cases[] = {{"0930 ", 930}, {"0000", 0}, {"2359", 2359}, {"2570", std::nullopt},
               {"2400", std::nullopt}, {"0960", std::nullopt}, {"09 30", std::nullopt},
               {"     ", std::nullopt}, {"093", std::nullopt}, {"0930x", std::nullopt}};
  // Accepted: four digits forming hour 00..23 and minute 00..59, with a trailing blank allowed as
  // in "0930 ". Any other trailing character, an inner blank, three digits or an out-of-range part
  // gives nullopt.
  for (const auto& c : cases) EXPECT_EQ(AlarmTime(c.horag), c.value) << c.horag;
}

// The list was built on 15/07/2020 (alarms after that moment only).
TEST(AlarmDueTest, DueFromItsMinuteOnAndOnLaterDays) {
  const core::Date built = D(15, 7, 2020);
  const struct {
    const char* horag;
    platform::CivilTime now;
    bool due;
  } cases[] = {
      {"1000", {2020, 7, 15, 9, 59, 59}, false},
      {"1000", {2020, 7, 15, 10, 0, 0}, true},
      // A station busy through the minute still shows it afterwards.
      {"1000", {2020, 7, 15, 10, 7, 0}, true},
      {"2359", {2020, 7, 16, 0, 1, 0}, true},
      {"2570", {2020, 7, 15, 23, 0, 0}, false},
  };
  // An alarm is due from its minute onward on the build day and at any time on a later day, e.g.
  // "2359" at 00:01 the next day. A time AlarmTime rejects is never due.
  for (const auto& c : cases) {
    EXPECT_EQ(AlarmDue(c.horag, built, c.now), c.due)
        << c.horag << " at " << c.now.hour << ":" << c.now.minute << " day " << c.now.day;
  }
}

class AgendaTablesTest : public ::testing::Test {
 protected:
  std::string AgendaPath() const { return f_.ctx.installation_folder + "/AGENDA.DBF"; }

  // The first event creates AGENDA.DBF by opening the agenda area through ABERTURA, then closes
  // the area before records are appended. Every event gets HORAG "0900".
  void AddEvent(const std::string& who, const core::Date& day, const std::string& note) {
    if (!f_.env.Exists(AgendaPath())) {
      ASSERT_TRUE(store::ABERTURA(f_.ctx, f_.areas, store::kAgendaArea.number()).ok());
      f_.areas.Close(store::kAgendaArea);
    }
    AppendTo(f_.env, AgendaPath(),
             {{"NOMEAG", who}, {"HORAG", "0900"}, {"ANOTAG", note}, {"DATAG", day.Dtos()}});
  }

  struct Event {
    std::string who, horag, note;
    core::Date day;
    bool alarm;
    bool operator==(const Event&) const = default;
  };
  // Reads records 1..record_count by record number, skipping deleted ones. If the table won't
  // open, it flags the test and returns an empty list.
  std::vector<Event> LiveEvents() {
    std::vector<Event> out;
    auto t = store::Table::Open(f_.env, AgendaPath(), store::Sharing::kShared);
    EXPECT_TRUE(t.ok()) << t.status().ToString();
    if (!t.ok()) return out;
    for (uint32_t i = 1; i <= (*t)->record_count(); ++i) {
      store::Record r = *(*t)->Read(store::RecNo{i});
      if (r.deleted()) continue;
      out.push_back({*r.GetTrimmed("NOMEAG"), *r.GetTrimmed("HORAG"), *r.GetTrimmed("ANOTAG"),
                     *r.GetDate("DATAG"), *r.GetLogical("AVISAG")});
    }
    return out;
  }

  // A data folder `name` with a register of `people` (name, birth "yyyymmdd").
  std::string DataFolder(const std::string& name,
                         const std::vector<std::pair<std::string, std::string>>& people) {
    const std::string folder = f_.tmp / name;
    EXPECT_TRUE(f_.env.CreateDir(folder).ok());
    store::WorkAreas areas;
    // MUDADIR on the new folder must succeed, and its register area is closed before IMP0920.DBF
    // is appended to. CPFs count up from "10000000000", one per person, so no two are equal.
    EXPECT_TRUE(store::MUDADIR(f_.ctx, areas, folder, "").ok());
    areas.Close(store::kRegisterArea);
    int cpf = 10;
    for (const auto& [who, birth] : people) {
      AppendTo(f_.env, folder + "/IMP0920.DBF",
               {{"CPF", std::to_string(cpf++) + "000000000"}, {"NOMECONTR", who}, {"NASCIMENTO", birth}});
    }
    return folder;
  }

  StationFolders f_;
};

// Of ANA's four events only 10/07 and 14/07 fall before 15/07, so two are deleted. The event on
// the day stays, and BRUNO's earlier one stays because it belongs to another operator.
TEST_F(AgendaTablesTest, DeletesOnlyTheOperatorsEventsBeforeTheDay) {
  AddEvent("ANA", D(10, 7, 2020), "antes");
  AddEvent("ANA", D(14, 7, 2020), "véspera");
  AddEvent("ANA", D(15, 7, 2020), "no dia");
  AddEvent("BRUNO", D(1, 7, 2020), "de outro");
  Result<int> n = DeletePastEvents(f_.ctx, f_.areas, "ANA", D(15, 7, 2020));
  ASSERT_TRUE(n.ok()) << n.status().ToString();
  EXPECT_EQ(*n, 2);
  std::vector<std::string> left;
  for (const Event& e : LiveEvents()) left.push_back(e.who + " " + e.note);
  EXPECT_EQ(left, (std::vector<std::string>{"ANA no dia", "BRUNO de outro"}));
  // Nothing more before that day; the area was closed again.
  EXPECT_EQ(*DeletePastEvents(f_.ctx, f_.areas, "ANA", D(15, 7, 2020)), 0);
  EXPECT_EQ(f_.areas.Get(store::kAgendaArea), nullptr);
}

// A second handle holding the table lock makes DeletePastEvents fail, and after unlocking the one
// event is still live.
TEST_F(AgendaTablesTest, AnotherStationsTableLockRefusesTheDeletion) {
  AddEvent("ANA", D(10, 7, 2020), "antes");
  auto other = store::Table::Open(f_.env, AgendaPath(), store::Sharing::kShared);
  ASSERT_TRUE(other.ok());
  ASSERT_TRUE((*other)->LockTable().ok());
  Result<int> n = DeletePastEvents(f_.ctx, f_.areas, "ANA", D(15, 7, 2020));
  EXPECT_FALSE(n.ok());
  (*other)->UnlockTable();
  EXPECT_EQ(LiveEvents().size(), 1u);
}

TEST(AgendaTextsTest, CountsAsTheBoxesSayThem) {
  EXPECT_EQ(DeletedText(0), "Sem compromissos anteriores a essa data");
  // DeletedText marks plurals with a capital S on both words.
  EXPECT_EQ(DeletedText(1), "Excluido   1 compromisso");
  EXPECT_EQ(DeletedText(12), "ExcluidoS  12 compromissoS");
  // The birthday texts are CP850, so they are converted before being compared with UTF-8 literals.
  // The count is padded to three columns ("  1").
  EXPECT_EQ(core::Cp850ToUtf8(BirthdayCountText(0)), "Nenhum contribuinte faz aniversário nesse mês");
  EXPECT_EQ(core::Cp850ToUtf8(BirthdayCountText(1)), "  1 contribuinte faz aniversário nesse mês");
  EXPECT_EQ(core::Cp850ToUtf8(BirthdayCountText(3)), "  3 contribuintes fazem aniversário nesse mês");
}

TEST(BirthdayInTest, TheTwentyNinthOfFebruaryInAYearWithoutIt) {
  // February 29 falls back to February 28 in a year without it. 2100 is such a year, since a
  // century year is leap only when divisible by 400.
  EXPECT_EQ(BirthdayIn(D(29, 2, 1980), 2021), D(28, 2, 2021));
  EXPECT_EQ(BirthdayIn(D(29, 2, 1980), 2024), D(29, 2, 2024));
  EXPECT_EQ(BirthdayIn(D(29, 2, 1980), 2100), D(28, 2, 2100));
  EXPECT_EQ(BirthdayIn(D(10, 3, 1970), 2021), D(10, 3, 2021));
}

TEST_F(AgendaTablesTest, BirthdaysOfEveryListedFolderEnteredEachRun) {
  const std::string one = DataFolder("um", {{"MARIA", "19800229"}, {"JOAO", "19700310"}});
  const std::string two = DataFolder("dois", {{"PEDRO", "19900201"}});
  const std::string held = DataFolder("tres", {{"LUCIA", "19850214"}});
  // Although "um" is listed twice, folders_read comes out as 2 (um and dois), and the exclusively
  // held "tres" is passed over.
  f_.ListFolders({one, two, held, one});  // the first folder listed twice
  // Another station holds the third register (a declaration being saved).
  auto other = store::Table::Open(f_.env, held + "/IMP0920.DBF", store::Sharing::kExclusive);
  ASSERT_TRUE(other.ok()) << other.status().ToString();

  Result<BirthdayRun> run = EnterBirthdays(f_.ctx, f_.areas, "ANA", 2021, 2);
  ASSERT_TRUE(run.ok()) << run.status().ToString();
  EXPECT_EQ(run->entered, 2);
  EXPECT_EQ(run->folders_read, 2);
  EXPECT_EQ(run->folders_passed_over, 1);
  // In the folder list's order.
  std::vector<std::string> entered;
  for (const Event& e : LiveEvents()) {
    entered.push_back(e.who + " " + e.horag + " " + e.note + " " + e.day.ToDmy() + (e.alarm ? " aviso" : ""));
  }
  // In February 2021 PEDRO falls on 01/02 and MARIA's 29/02 on 28/02. That gives two events at
  // 0000 without an alarm, expected with PEDRO's first.
  EXPECT_EQ(entered, (std::vector<std::string>{"ANA 0000 Aniversario de PEDRO 01/02/2021",
                                               "ANA 0000 Aniversario de MARIA 28/02/2021"}));
  // Run again: entered again.
  ASSERT_EQ(EnterBirthdays(f_.ctx, f_.areas, "ANA", 2021, 2)->entered, 2);
  // The events already entered don't stop a second run: it adds the same two again, making four.
  EXPECT_EQ(LiveEvents().size(), 4u);
  // The register let go, its taxpayer is counted too.
  other->reset();
  // With the exclusive handle released, LUCIA's 14/02 is read too, so three are entered.
  EXPECT_EQ(EnterBirthdays(f_.ctx, f_.areas, "ANA", 2021, 2)->entered, 3);
}

TEST_F(AgendaTablesTest, NoBirthdayInTheMonthEntersNothing) {
  const std::string one = DataFolder("um", {{"JOAO", "19700310"}});
  f_.ListFolders({one});
  // JOAO's birthday is in March, so July enters nothing and the agenda has no live records.
  Result<BirthdayRun> run = EnterBirthdays(f_.ctx, f_.areas, "ANA", 2020, 7);
  ASSERT_TRUE(run.ok());
  EXPECT_EQ(run->entered, 0);
  EXPECT_TRUE(LiveEvents().empty());
}

}  // namespace
}  // namespace dodu::services
