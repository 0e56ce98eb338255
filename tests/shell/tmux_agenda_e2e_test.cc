// The real program in a real terminal (tmux) on the demonstration: Declaração
// › Agenda, an operator chosen, an event with an alarm registered and listed,
// the calendar moving the working date, the past events deleted with their
// count, the birthdays of the month; and an alarm shown with no key pressed, the program started a few
// seconds before it. Skipped where tmux or the built program is missing.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/env.h"
#include "shell/internal/demo_install.h"
#include "shell/tmux_demo.h"
#include "store/catalogue.h"
#include "store/table.h"

namespace dodu::shell {
namespace {

class TmuxAgendaTest : public testing::TmuxDemoTest {
 protected:
  TmuxAgendaTest() : TmuxDemoTest("dodu_agenda") {}

  // Declaração › Agenda from the main menu.
  void OpenAgenda() {
    Keys("C-F10 Enter Down Down Down Down Enter");
    ASSERT_TRUE(WaitFor("Operador: ")) << Capture();
  }

  // The agenda window's menu: the item `down` places under the caption
  // `right` places from the first.
  void AgendaMenu(int right, int down) {
    std::string keys = "C-F10";
    for (int i = 0; i < right; ++i) keys += " Right";
    keys += " Enter";
    for (int i = 0; i < down; ++i) keys += " Down";
    Keys(keys + " Enter");
  }

  // The live events of table 72 in `installation`, as "operator hhmm note dd/mm/yyyy".
  std::vector<std::string> Events(const std::string& installation) {
    std::vector<std::string> out;
    auto t = store::Table::Open(*env_, installation + "/AGENDA.DBF", store::Sharing::kShared);
    if (!t.ok()) return out;
    for (uint32_t i = 1; i <= (*t)->record_count(); ++i) {
      auto r = (*t)->Read(store::RecNo{i});
      if (!r.ok() || r->deleted()) continue;
      out.push_back(r->GetTrimmed("NOMEAG").value_or("") + " " + r->GetTrimmed("HORAG").value_or("") + " " +
                    r->GetTrimmed("ANOTAG").value_or("") + " " + r->GetDate("DATAG")->ToDmy());
    }
    return out;
  }

  std::unique_ptr<platform::Env> env_ = platform::NewPosixEnv();
};

TEST_F(TmuxAgendaTest, OperatorEventCalendarAndDeletion) {
  const std::string demo = folder_ + "/demo";
  ASSERT_NO_FATAL_FAILURE(StartDemo(demo, "DODU_TODAY=2020-07-15T08:00:00"));
  ASSERT_NO_FATAL_FAILURE(OpenAgenda());

  // Usuário › Cria ou escolhe usuário: a blank name is refused, then ANA.
  AgendaMenu(1, 0);
  ASSERT_TRUE(WaitFor("Informe o nome do Usuario")) << Capture();
  Keys("C-y Enter");
  ASSERT_TRUE(WaitFor("Não deixe o nome em Branco!")) << Capture();
  Keys("Enter");
  AgendaMenu(1, 0);
  ASSERT_TRUE(WaitFor("Informe o nome do Usuario")) << Capture();
  Keys("C-y ana Enter");
  ASSERT_TRUE(WaitFor("Operador: ANA")) << Capture();

  // Agenda › Aniversarios no mês: the demonstration's folder walked, the count told.
  AgendaMenu(0, 1);
  ASSERT_TRUE(WaitFor("aniversário nesse mês")) << Capture();
  Keys("Enter");
  ASSERT_TRUE(WaitForGone("aniversário nesse mês")) << Capture();

  // Agenda › Agenda com horário: an event at 09:30 with its alarm.
  AgendaMenu(0, 3);
  ASSERT_TRUE(WaitFor("Agenda com horário - 15/07/2020")) << Capture();
  Keys("0930 Enter");
  Keys("-l 'Ligar ao contador'");
  Keys("Enter");
  ASSERT_TRUE(WaitFor("Ligar ao contador")) << Capture();
  Escape();
  ASSERT_TRUE(WaitFor("Avisos pendentes hoje: 1")) << Capture();

  // Eventos › Lista todos eventos.
  AgendaMenu(2, 0);
  ASSERT_TRUE(WaitFor("Todos os eventos de ANA")) << Capture();
  ASSERT_TRUE(WaitFor("09:30")) << Capture();
  Escape();
  ASSERT_TRUE(WaitFor("Operador: ANA")) << Capture();

  // Agenda › Ajusta calendário: a day later, End sets the working date.
  AgendaMenu(0, 2);
  ASSERT_TRUE(WaitFor("15 de Julho")) << Capture();
  Keys("Right");
  ASSERT_TRUE(WaitFor("diferença de     1 dia")) << Capture();
  Keys("End");
  Escape();
  ASSERT_TRUE(WaitFor("Data de trabalho:  16/07/2020")) << Capture();

  // Eventos › Exclui eventos: the event of the 15th is before the 16th.
  AgendaMenu(2, 1);
  ASSERT_TRUE(WaitFor("Exclui compromissos anteriores ao dia 16/07/2020?")) << Capture();
  Keys("S");
  ASSERT_TRUE(WaitFor("Excluido   1 compromisso")) << Capture();
  Keys("Enter");
  ASSERT_TRUE(WaitFor("Avisos pendentes hoje: 0")) << Capture();

  // Terminar › Sair: back in the main menu.
  AgendaMenu(3, 0);
  ASSERT_TRUE(WaitForGone("Operador: ANA")) << Capture();
  // Only the birthdays of July entered above may be left (the demonstration's
  // taxpayer may be born in another month).
  for (const std::string& e : Events(demo)) EXPECT_NE(e.find("Aniversario de"), std::string::npos) << e;
}

TEST_F(TmuxAgendaTest, AnAlarmShowsWithNoKeyPressed) {
  const std::string demo = folder_ + "/demo";
  Result<DemoInstallation> installed = InstallDemo(*env_, demo, ::dodu::testing::SourceDir() + "/data");
  ASSERT_TRUE(installed.ok()) << installed.status().ToString();
  {
    auto t = store::Table::Create(*env_, installed->installation_folder + "/AGENDA.DBF",
                                  store::FindTable(72)->layout, store::Sharing::kExclusive);
    ASSERT_TRUE(t.ok()) << t.status().ToString();
    store::Record r = (*t)->BlankRecord();
    ASSERT_TRUE(r.PutText("NOMEAG", "USUARIO DO TERMINAL 00").ok());
    ASSERT_TRUE(r.PutText("HORAG", "0930").ok());
    ASSERT_TRUE(r.PutText("ANOTAG", "Reuniao com o cliente").ok());
    ASSERT_TRUE(r.PutDate("DATAG", *core::Date::FromYmd(2020, 7, 15)).ok());
    ASSERT_TRUE(r.PutLogical("AVISAG", true).ok());
    ASSERT_TRUE((*t)->Append(r).ok());
  }
  ASSERT_NO_FATAL_FAILURE(StartDemo(demo, "DODU_TODAY=2020-07-15T09:29:50"));
  ASSERT_TRUE(WaitFor("ATENÇÃO - 09:30 Reuniao com o cliente", 40)) << Capture();
  Keys("Enter");
  ASSERT_TRUE(WaitForGone("ATENÇÃO - 09:30")) << Capture();
}

}  // namespace
}  // namespace dodu::shell
