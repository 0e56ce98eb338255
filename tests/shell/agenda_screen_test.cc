// The agenda on the virtual terminal: alarms fired from the toolkit's timer
// with no key pressed, the calendar's screen and keys, and the agenda
// window's cells refusing what is no date or no time.
#include "shell/internal/agenda_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "core/codepage.h"
#include "declaration/record_fields.h"
#include "screen/colour.h"
#include "screen/message_box.h"
#include "shell/internal/calendar_screen.h"
#include "shell/internal/startup.h"
#include "startup_testutil.h"
#include "store/catalogue.h"
#include "store/table.h"

namespace dodu::shell {
namespace {

using testing::Dmy;
using testing::StartupFixture;

constexpr char kOperator[] = "USUARIO DO TERMINAL 01";

class AgendaScreenTest : public StartupFixture {
 protected:
  static constexpr char kAgenda[] = "/inst/AGENDA.DBF";

  // Table 72 with one event of `who` today (02/03/2020) at `horag`.
  void AgendaWith(const char* who, const char* horag, bool alarm) {
    const store::TableDef* def = store::FindTable(72);
    auto t = env.Exists(kAgenda)
                 ? store::Table::Open(env, kAgenda, store::Sharing::kExclusive)
                 : store::Table::Create(env, kAgenda, def->layout, store::Sharing::kExclusive);
    ASSERT_TRUE(t.ok()) << t.status().ToString();
    store::Record rec = (*t)->BlankRecord();
    ASSERT_TRUE(declaration::PutFields(rec, {declaration::CharField("NOMEAG", who),
                                             declaration::CharField("HORAG", horag),
                                             declaration::CharField("ANOTAG", std::string("Ligar ") + horag),
                                             declaration::DateField("DATAG", Dmy(2, 3, 2020)),
                                             declaration::LogicalField("AVISAG", alarm)})
                    .ok());
    ASSERT_TRUE((*t)->Append(rec).ok());
  }

  int AlarmBoxes() {
    int n = 0;
    for (const std::string& b : station().Boxes()) n += b.rfind("ATENÇÃO - ", 0) == 0;
    return n;
  }

  // Waits for keys until the script's "x".
  void IdleUntilX() {
    screen::Key k;
    do {
      k = station().tk.WaitKey();
    } while (k != screen::Key::Char('x'));
  }

  std::vector<store::Record> AgendaRows() {
    std::vector<store::Record> out;
    auto t = store::Table::Open(env, kAgenda, store::Sharing::kShared);
    if (!t.ok()) return out;
    for (uint32_t i = 1; i <= (*t)->record_count(); ++i) {
      store::Record r = *(*t)->Read(store::RecNo{i});
      if (!r.deleted()) out.push_back(r);
    }
    return out;
  }
};

// Fault: the alarms were looked at only after a key, and only in their exact
// minute: an idle station, or one busy through that minute, never showed them.
TEST_F(AgendaScreenTest, AnAlarmFiresOnceWhenItsMinuteComesWithNoKeyPressed) {
  AgendaWith(kOperator, "0901", true);
  ASSERT_TRUE(Start().ok());
  ASSERT_EQ(station().station.aagen.size(), 1u);
  WatchAlarms(station().station);
  // 09:00:00; seventy seconds with no key, the box acknowledged, two more
  // minutes with no key.
  station().vt.Feed("{Wait 70000}{Enter}{Wait 120000}x");
  IdleUntilX();
  EXPECT_EQ(AlarmBoxes(), 1) << ::testing::PrintToString(station().Boxes());
  EXPECT_TRUE(station().ShowedBox("ATENÇÃO - 09:01 Ligar 0901"));
  EXPECT_TRUE(station().station.aagen.empty());
}

// Fault: HORAG's trailing blank made "0900 " later than the "0900" of the
// list's building, so an alarm of that very minute entered the list.
TEST_F(AgendaScreenTest, AnAlarmWhoseTimeHadPassedWhenTheListWasBuiltNeverFires) {
  AgendaWith(kOperator, "0859", true);
  AgendaWith(kOperator, "0900", true);  // this very minute: passed too
  AgendaWith("OUTRA PESSOA", "0901", true);
  ASSERT_TRUE(Start().ok());
  EXPECT_TRUE(station().station.aagen.empty());
  WatchAlarms(station().station);
  station().vt.Feed("{Wait 180000}x");
  IdleUntilX();
  EXPECT_EQ(AlarmBoxes(), 0) << ::testing::PrintToString(station().Boxes());
}

// An alarm due while another box waits for its answer shows over it, once,
// and the box underneath then takes its own answer.
TEST_F(AgendaScreenTest, AnAlarmDueWhileABoxWaitsShowsOverItOnce) {
  AgendaWith(kOperator, "0901", true);
  ASSERT_TRUE(Start().ok());
  WatchAlarms(station().station);
  station().vt.Feed("{Wait 70000}{Enter}S{Wait 70000}x");
  EXPECT_EQ(screen::AVISOSN(station().tk, std::vector<std::string>{"Continua?"}, 2), "S");
  IdleUntilX();
  EXPECT_EQ(AlarmBoxes(), 1) << ::testing::PrintToString(station().Boxes());
}

// The calendar on 30/06/2020 moved two days back to the 28th, as F2 (the
// birthdays of the month shown) sees it: the day, its month and the
// difference, the working date, the grid with the 28th marked and Sundays in
// their colour.
TEST_F(AgendaScreenTest, CalendarOfJuneWithTheTwentyEighthChosen) {
  ASSERT_TRUE(Start().ok());
  screen::Toolkit& tk = station().tk;
  screen::VirtualTerminal& vt = station().vt;
  std::vector<std::string> shown;
  int asked_month = 0;
  screen::Attr marked_28 = 0, sunday_21 = 0, monday_29 = 0;
  vt.Feed("{Left}{Left}{F2}{Esc}");
  const core::Date june30 = Dmy(30, 6, 2020);
  CalendarRun run = FOLHINHA(tk, june30, june30, june30, [&](int year, int month) {
    asked_month = year * 100 + month;
    marked_28 = vt.At(16, 19).attr;
    sunday_21 = vt.At(15, 19).attr;
    monday_29 = vt.At(16, 26).attr;
    for (int row = 4; row <= 21; ++row) {
      std::string line = core::Cp850ToUtf8(vt.Text(row, 16, 50));
      while (!line.empty() && line.back() == ' ') line.pop_back();
      shown.push_back(line);
    }
  });
  EXPECT_EQ(asked_month, 202006);
  // The dialog's frame and title belong to the window, not to the cells.
  const std::vector<std::string> expected = {
      "",
      "",
      "    28 de Junho     de 2020",
      "    diferença de    -2 dias",
      "",
      "    Data de Hoje 30/06/2020",
      "",
      "  Dom.   Seg.   Ter.   Qua.   Qui.   Sex.   Sab.",
      "           1      2      3      4      5      6",
      "    7      8      9     10     11     12     13",
      "   14     15     16     17     18     19     20",
      "   21     22     23     24     25     26     27",
      "   28     29     30",
      "",
      "",
      "",
      "",
      "",
  };
  ASSERT_EQ(shown.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(shown[i], expected[i]) << "row " << i + 4;
  const screen::ColourSettings& c = tk.colours();
  EXPECT_EQ(marked_28, screen::ColourOr(c.COR_2_CLI, 0));
  EXPECT_EQ(sunday_21, screen::ColourOr(c.CORATEN, 0));
  EXPECT_EQ(monday_29, static_cast<screen::Attr>(c.COR_TEL1));
  EXPECT_EQ(run.chosen, Dmy(28, 6, 2020));
  EXPECT_EQ(run.working, Dmy(28, 6, 2020));
  EXPECT_FALSE(run.to_events);
}

TEST_F(AgendaScreenTest, CalendarKeysMoveTheDayAndEndSetsTheWorkingDate) {
  ASSERT_TRUE(Start().ok());
  screen::Toolkit& tk = station().tk;
  const struct {
    const char* keys;
    core::Date chosen;
    bool to_events;
  } cases[] = {
      {"{Down}{Esc}", Dmy(5, 7, 2020), false},          // from 28/06
      {"{Up}{Up}{Enter}", Dmy(14, 6, 2020), true},
      {"{PgDn}{PgUp}{PgUp} ", Dmy(28, 5, 2020), false},
      {"{Right}{Right}{Right}{Right}{Home}{Esc}", Dmy(2, 3, 2020), false},
  };
  for (const auto& c : cases) {
    station().vt.Feed(c.keys);
    CalendarRun run = FOLHINHA(tk, Dmy(28, 6, 2020), Dmy(28, 6, 2020), Dmy(2, 3, 2020), nullptr);
    EXPECT_EQ(run.chosen, c.chosen) << c.keys;
    EXPECT_EQ(run.to_events, c.to_events) << c.keys;
  }
}

class AgendaWindowTest : public AgendaScreenTest {
 protected:
  void RunAgenda(const std::string& keys) {
    station().vt.Feed(keys);
    entry::EntryContext ec{station().tk, station().station.ctx, station().station.areas, entry_state};
    ASSERT_TRUE(AGENDE(station().station, ec, agenda).ok());
  }
  entry::EntryState entry_state;
  AgendaState agenda;
};

// The menu of the agenda window as the toolkit numbers it.
constexpr char kDayEvents[] = "{Menu 1002}";
constexpr char kAlarmEvents[] = "{Menu 1005}";
constexpr char kChooseOperator[] = "{Menu 1007}";
constexpr char kAllEvents[] = "{Menu 1009}";
constexpr char kDeletePast[] = "{Menu 1010}";
constexpr char kLeave[] = "{Menu 1012}";

TEST_F(AgendaWindowTest, AnEventWithAnAlarmIsRegisteredAndFires) {
  ASSERT_TRUE(Start().ok());
  RunAgenda(std::string(kAlarmEvents) + "0905{Enter}Ligar ao contador{Enter}{Esc}{Esc}");
  const std::vector<store::Record> rows = AgendaRows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(*rows[0].GetTrimmed("NOMEAG"), kOperator);
  EXPECT_EQ(*rows[0].GetTrimmed("HORAG"), "0905");
  EXPECT_EQ(*rows[0].GetTrimmed("ANOTAG"), "Ligar ao contador");
  EXPECT_EQ(*rows[0].GetDate("DATAG"), Dmy(2, 3, 2020));
  EXPECT_TRUE(*rows[0].GetLogical("AVISAG"));
  // The list was rebuilt after the action.
  ASSERT_EQ(station().station.aagen.size(), 1u);
  WatchAlarms(station().station);
  station().vt.Feed("{Wait 330000}{Enter}x");
  IdleUntilX();
  EXPECT_TRUE(station().ShowedBox("ATENÇÃO - 09:05 Ligar ao contador"))
      << ::testing::PrintToString(station().Boxes());
}

TEST_F(AgendaWindowTest, BadInputIsRefusedInItsFieldAndNothingIsWritten) {
  AgendaWith("OUTRA PESSOA", "1000", false);
  ASSERT_TRUE(Start().ok());
  RunAgenda(std::string(kChooseOperator) + "{Ctrl Y}{Enter}{Enter}" +  // a blank name
            kAllEvents + "31022020{Enter}{Enter}{Esc}{Esc}" +         // 31/02
            kAllEvents + "{Enter}{Enter}{Enter}{Esc}{Esc}" +          // no date
            kDayEvents + "2570{Enter}{Enter}{Esc}{Esc}" +             // 25:70
            "{Esc}");
  EXPECT_TRUE(station().ShowedBox("Não deixe o nome em Branco!"))
      << ::testing::PrintToString(station().Boxes());
  EXPECT_EQ(station().station.settings.nomeag, kOperator);
  EXPECT_TRUE(station().ShowedBox("Informe a data do evento"));
  EXPECT_TRUE(station().ShowedBox("Hora inválida"));
  EXPECT_EQ(AgendaRows().size(), 1u);
}

TEST_F(AgendaWindowTest, PastEventsOfTheOperatorAreDeletedWithTheirCount) {
  AgendaWith(kOperator, "0800", false);
  AgendaWith("OUTRA PESSOA", "0800", false);
  ASSERT_TRUE(Start().ok());
  agenda.datcalen = Dmy(3, 3, 2020);
  RunAgenda(std::string(kDeletePast) + "S{Enter}" + kDeletePast + "S{Enter}{Esc}");
  EXPECT_TRUE(station().ShowedBox("Exclui compromissos anteriores ao dia 03/03/2020?"));
  EXPECT_TRUE(station().ShowedBox("Excluido   1 compromisso"));
  EXPECT_TRUE(station().ShowedBox("Sem compromissos anteriores a essa data"));
  ASSERT_EQ(AgendaRows().size(), 1u);
  EXPECT_EQ(*AgendaRows()[0].GetTrimmed("NOMEAG"), "OUTRA PESSOA");
}

TEST_F(AgendaWindowTest, AnotherOperatorIsChosenAndStoredOnLeaving) {
  ASSERT_TRUE(Start().ok());
  RunAgenda(std::string(kChooseOperator) + "{Ctrl Y}carla{Enter}" + kLeave);
  EXPECT_EQ(station().station.settings.nomeag, "CARLA");
  EXPECT_EQ(declaration::CharOf(ReadRecord("CONFIG.DBF"), "NOMEAG"), "CARLA");
}

}  // namespace
}  // namespace dodu::shell
