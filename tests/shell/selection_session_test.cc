// The selection over the real register list and the real declaration
// session: picks from the list on the virtual terminal, loads that mark the
// register, and the recovery of a declaration a station left open.
#include "shell/internal/selection_session.h"

#include <gtest/gtest.h>

#include "shell/internal/selection_windows.h"
#include "shell/internal/station_services.h"
#include "shell/selection_testutil.h"

namespace dodu::shell {
namespace {

using testing::Cpf;
using testing::SelectionFixture;

class SelectionSessionTest : public SelectionFixture {
 protected:
  SelectionSessionTest() {
    UseRegisterList(s);
    s.hooks.load = nullptr;
  }
  std::unique_ptr<declaration::DeclarationSession> NewSession() {
    return std::make_unique<declaration::DeclarationSession>(ctx, areas, declaration::SessionSettings(), hooks, s.frame);
  }
  std::string Nusuat(const std::string& cpf) {
    EXPECT_TRUE(store::MUDADIR(ctx, areas, data, cpf).ok());
    store::WorkArea& reg = *areas.Get(store::kRegisterArea);
    EXPECT_TRUE(reg.SetOrder(1).ok());
    Result<bool> found = reg.Seek(cpf);
    if (!found.ok() || !*found) return "<none>";
    return reg.Current()->GetText("NUSUAT").value_or("");
  }

  const std::string ana = Cpf("123456789");
  const std::string bia = Cpf("987654321");
  const std::string caio = Cpf("111444777");
  declaration::DeclarationHooks hooks;
};

TEST_F(SelectionSessionTest, PartialNameOpensTheListOnTheFirstNameNotSmaller) {
  AddTaxpayers(data, {{ana, "ANA SOUZA", ""}, {bia, "SILVIA MATOS", ""}, {caio, "SILVA", ""}});
  std::vector<declaration::LoadRequest> seen;
  s.hooks.load = [&](const declaration::LoadRequest& r) {
    seen.push_back(r);
    return Status::Ok();
  };
  // The list opens on "SILVA" (the first name not smaller than "SIL"): Enter.
  Result<bool> r = Run(11, "{Enter}sil{Enter}{Enter}");
  ASSERT_OK(r);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].cpf, caio);
  // A Down first picks the next name.
  seen.clear();
  ult_cpf.clear();
  s.state = SelectionState();
  r = Run(11, "{Enter}sil{Enter}{Down}{Enter}");
  ASSERT_OK(r);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].cpf, bia);
}

TEST_F(SelectionSessionTest, LoadMarksTheRegisterAndACrashIsRecovered) {
  AddTaxpayers(data, {{ana, "ANA SOUZA", ""}, {bia, "BIA LIMA", ""}});
  {
    std::unique_ptr<declaration::DeclarationSession> session = NewSession();
    UseDeclarationSession(s, *session);
    // F2: the list in CPF order, Enter picks its first line.
    Result<bool> r = Run(11, "{F2}{Enter}");
    ASSERT_OK(r);
    EXPECT_TRUE(*r);
    EXPECT_TRUE(session->is_open());
    EXPECT_EQ(session->cpf(), ana);
    // The station stops here without saving, as a killed one would.
  }
  areas.CloseAll();
  ASSERT_OK(store::ABERTURA(ctx, areas, 50));
  EXPECT_EQ(Nusuat(ana), "01");

  std::unique_ptr<declaration::DeclarationSession> next = NewSession();
  UseDeclarationSession(s, *next);
  s.state = SelectionState();
  Result<bool> r = Run(11, ana + "S");
  ASSERT_OK(r);
  ASSERT_EQ(BoxFirstLines().size(), 1u);
  EXPECT_EQ(BoxFirstLines()[0], kRecoverLine1);
  EXPECT_TRUE(next->is_open());
  EXPECT_EQ(next->cpf(), ana);
}

TEST_F(SelectionSessionTest, NewTaxpayerIsLoadedEmpty) {
  AddTaxpayers(data, {{ana, "ANA SOUZA", ""}});
  std::unique_ptr<declaration::DeclarationSession> session = NewSession();
  UseDeclarationSession(s, *session);
  Result<bool> r = Run(11, caio + "S");
  ASSERT_OK(r);
  EXPECT_TRUE(session->is_open());
  EXPECT_TRUE(session->is_new());
  EXPECT_EQ(session->cpf(), caio);
}

TEST_F(SelectionSessionTest, UnknownStatusIsPickedFromTheStatusList) {
  WriteStatusTable({{1, "EM ANDAMENTO"}, {7, "TRANSMITIDA"}});
  // The list in code order: Down, Enter picks 7.
  term.Feed("{Down}{Enter}");
  Result<StatusAnswer> a = VE_STAT(s, 4, 1);
  ASSERT_OK(a);
  EXPECT_EQ(a->code, 7);
  EXPECT_EQ(a->description, "TRANSMITIDA  ");
}

// The whole option 11 on a station: the selection loads the taxpayer, the
// declaration runs and is left saving (Alt T), the selection asks for the
// next taxpayer (OPCFIM 0) and Esc ends it; the register is free again.
TEST_F(SelectionSessionTest, Option11OpensTheDeclarationAndComesBack) {
  AddTaxpayers(data, {{ana, "ANA SOUZA", ""}});
  areas.CloseAll();  // the station holds the folder list from here on
  Station station(*env, tk);
  station.ctx.terminal = "01";
  station.ctx.installation_folder = inst;
  station.ctx.data_folder = data;
  station.ctx.work_folder = work;
  station.settings.terminal = "01";
  station.menu.opcfim = 0;
  ASSERT_OK(store::ABERTURA(station.ctx, station.areas, 50));
  SelectionContext sel(tk, station.ctx, station.areas, station.menu, station.settings.ult_cpf);
  declaration::DeclarationSession session(station.ctx, station.areas, declaration::SessionSettings(), hooks, sel.frame);
  UseRegisterList(sel);
  UseDeclarationSession(sel, session);
  UseDeclarationMenu(sel, station, session);
  term.Feed(ana + "{Alt T}{Esc}");
  Result<bool> r = DECLARA(sel, 11);
  ASSERT_OK(r);
  EXPECT_TRUE(*r);
  EXPECT_FALSE(session.is_open());
  EXPECT_EQ(station.settings.ult_cpf, ana);
  ASSERT_OK(store::MUDADIR(station.ctx, station.areas, data, ana).status());
  store::WorkArea& reg = *station.areas.Get(store::kRegisterArea);
  ASSERT_OK(reg.SetOrder(1));
  ASSERT_TRUE(*reg.Seek(ana));
  EXPECT_EQ(reg.Current()->GetText("NUSUAT").value_or("?"), "  ");
  station.areas.CloseAll();
}

// Fault: the declaration session took the main menu's settings once, when the
// station's services were made, so "from now on every declaration is handed
// over on closing" (option 65) chosen afterwards was never done until the
// program started again. Each load now takes the menu's settings of the moment.
TEST_F(SelectionSessionTest, EachLoadTakesTheMenusSettingsOfTheMoment) {
  struct CountingHooks : declaration::DeclarationHooks {
    Status HandOver(declaration::DeclarationSession&) override {
      ++handovers;
      return Status::Ok();
    }
    int handovers = 0;
  };
  AddTaxpayers(data, {{ana, "ANA SOUZA", ""}});
  areas.CloseAll();
  Station station(*env, tk);
  station.ctx.terminal = "01";
  station.ctx.installation_folder = inst;
  station.ctx.data_folder = data;
  station.ctx.work_folder = work;
  station.settings.terminal = "01";
  station.menu.opcfim = 0;
  ASSERT_OK(store::ABERTURA(station.ctx, station.areas, 50));
  SelectionContext sel(tk, station.ctx, station.areas, station.menu, station.settings.ult_cpf);
  CountingHooks counting;
  declaration::DeclarationSession session(station.ctx, station.areas, SessionSettingsOf(station),
                                          counting, sel.frame);
  UseRegisterList(sel);
  UseDeclarationSession(sel, session, [&station] { return SessionSettingsOf(station); });
  UseDeclarationMenu(sel, station, session);
  station.menu.opttran = 1;
  term.Feed(ana + "{Alt T}{Esc}");
  Result<bool> r = DECLARA(sel, 11);
  ASSERT_OK(r);
  EXPECT_FALSE(session.is_open());
  EXPECT_EQ(counting.handovers, 1);
  station.areas.CloseAll();
}

}  // namespace
}  // namespace dodu::shell
