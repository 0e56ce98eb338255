// Screen 3's capital-gains window on a declaration loaded by the station's own
// hooks: the computed column shows the exempt parts of the taxpayer's gains.
#include <gtest/gtest.h>

#include "entry/entry_context.h"
#include "entry/profile.h"
#include "shell/declaration_menu_testutil.h"
#include "declaration/gains_testutil.h"
#include "shell/internal/income_screen.h"
#include "shell/internal/station_services.h"

namespace dodu::shell::testing {
namespace {

class GainsWindowTest : public DeclarationMenuTest {
 protected:
  GainsWindowTest() { RegisterIncomeScreens(screens_, profiles_, entry_); }

  // Loads the taxpayer through the hooks the running program uses.
  void OpenWithComputations() {
    declaration::SessionSettings s;
    s.operator_name = "OPERADOR";
    session_ = std::make_unique<declaration::DeclarationSession>(station_.ctx, station_.areas, s,
                                                    computations_, display_);
    declaration::LoadRequest req;
    req.cpf = kCpf;
    req.name = "ANA DOS SANTOS";
    DM_ASSERT_OK(session_->Load(req));
  }

  ComputationHooks computations_{station_};
  entry::EntryState entry_state_;
  entry::EntryContext entry_{tk_, station_.ctx, station_.areas, entry_state_};
  entry::ProfileRegistry profiles_;
  DeclarationState state_;
  ScreenAloneControl control_;
};

TEST_F(GainsWindowTest, ComputedColumnShowsTheExemptPartsOfTheGains) {
  AddTaxpayer({}, {{"I3_04GCPV", "5.00"}});
  declaration::testing::PutGains(station_.ctx, station_.areas, kCpf, gains::testing::MakeSixGains());
  OpenWithComputations();

  std::vector<std::string> window;
  tk_.BindKey(screen::Key::F(9), [&] {
    for (int row : {10, 11, 12, 13, 15}) window.push_back(core::Cp850ToUtf8(tk_.RowText(row)));
  });
  // Line 03 unchanged, line 05..08 left with Enter opens the window; Esc closes
  // it and leaves the screen.
  vt_.Feed("{Enter}{Enter}{F9}{Esc}{Esc}");
  state_.pos = {3, 31};
  ScreenContext c{station_, *session_, state_, control_};
  const ScreenRoutine* routine = screens_.FindScreen(3);
  ASSERT_NE(routine, nullptr);
  (void)(*routine)(c);
  EXPECT_TRUE(vt_.script_empty()) << vt_.keys_left();

  ASSERT_EQ(window.size(), 5u);
  EXPECT_NE(window[0].find("05.Bens de pequeno valor"), std::string::npos) << window[0];
  EXPECT_NE(window[0].find("5,00      20.000,00"), std::string::npos) << window[0];
  EXPECT_NE(window[1].find("100.000,00"), std::string::npos) << window[1];
  EXPECT_NE(window[2].find("126.433,94"), std::string::npos) << window[2];
  EXPECT_NE(window[4].find("246.433,94"), std::string::npos) << window[4];
  EXPECT_EQ(session_->vars().Number("I3_04"), *core::Decimal::Parse("246438.94"));
}

}  // namespace
}  // namespace dodu::shell::testing
