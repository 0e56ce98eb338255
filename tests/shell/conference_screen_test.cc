// The declaration check from the declaration's screens: code 62 (Shift Tab to
// screen 11) runs the check into the work copy, and screen 11 lists its lines.
#include <gtest/gtest.h>

#include "services/reference_tables.h"
#include "entry/entry_context.h"
#include "entry/profile.h"
#include "shell/internal/conference_options.h"
#include "shell/declaration_menu_testutil.h"
#include "shell/internal/ident_screen.h"
#include "shell/internal/station_services.h"

namespace dodu::shell::testing {
namespace {

class ConferenceScreenTest : public DeclarationMenuTest {
 protected:
  ConferenceScreenTest() {
    (void)services::BuildReferenceTables(*env_, root_ + "/inst", "");
    RegisterIdentificationScreens(screens_, profiles_, entry_);
  }

  // The declaration menu with the station's computations, its check among them.
  Result<DeclarationResult> RunChecking(const std::string& keys) {
    vt_.Feed(keys);
    DeclarationRunOptions o;
    o.screens = &screens_;
    o.hooks = &computations_;
    return RunDeclaration(station_, *session_, o);
  }

  entry::EntryState entry_state_;
  entry::EntryContext entry_{tk_, station_.ctx, station_.areas, entry_state_};
  entry::ProfileRegistry profiles_;
  ComputationHooks computations_{station_};
};

std::string ConferenceSkip13() {
  std::string s;
  for (int i = 0; i < 13; ++i) s += "{Enter}";
  return s;
}

TEST_F(ConferenceScreenTest, Code62RefreshesTheWarningsOfScreen11) {
  AddTaxpayer();
  Put(3, kCpf, {{"CODIDEPEN", "21"}, {"CPFDEPEN", "98765432100"}});  // no name, no birth date
  Put(11, kCpf, {{"CODERR", "14"}, {"OBSERV", "ACHADO DE UMA CONFERENCIA ANTIGA"}});
  Put(11, kCpf, {{"CODERR", "0"}, {"NOTAS", "NOTA PESSOAL"}});
  Open();
  // The script runs out on screen 11's warnings list.
  EXPECT_THROW((void)RunChecking("{F1}{Shift Tab}" + ConferenceSkip13() + "{Enter}"), screen::ScriptExhausted);
  const std::string screen11 = vt_.DumpUtf8();
  EXPECT_TRUE(Boxes().empty()) << ::testing::PrintToString(Boxes());
  EXPECT_NE(screen11.find("Falta o nome do dependente ou alimentando"), std::string::npos)
      << screen11;
  EXPECT_NE(screen11.find("Falta a data de nascimento do dependente"), std::string::npos);
  EXPECT_EQ(screen11.find("ACHADO DE UMA CONFERENCIA ANTIGA"), std::string::npos);
}

}  // namespace
}  // namespace dodu::shell::testing
