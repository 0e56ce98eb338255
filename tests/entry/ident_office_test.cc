// The office screen on the virtual terminal.
#include "entry/ident_office.h"

#include <gtest/gtest.h>

#include <string>

#include "core/variables.h"
#include "testutil.h"

namespace dodu::entry {
namespace {

using screen::Key;

class OfficeScreenTest : public testing::EntryTest {
 protected:
  OfficeScreenTest() {
    vars.Declare("CPF", core::Value(std::string(testing::kCpf)));
    vars.Declare("NOMECONTR", core::Value(std::string(60, ' ')));
    vars.Declare("NASCIMENTO", core::Value(core::Date()));
    vars.Declare("ESTATUS", core::Value(core::Decimal()));
    for (const char* name : {"EMPRESA", "ULTRESI", "ULTIMOV", "SENACESSO", "VALIDSENA"}) {
      vars.Declare(name, core::Value(std::string(20, ' ')));
    }
    vars.Declare("DDDFAX", core::Value(std::string(4, ' ')));
    for (const char* name : {"TELCELU", "TELESCR", "TELSECR"}) {
      vars.Declare(name, core::Value(std::string(9, ' ')));
    }
    vars.Declare("CODACESSO", core::Value(std::string(12, ' ')));
    vars.Declare("NROBEN1", core::Value(std::string(11, ' ')));
    vars.Declare("NROBEN2", core::Value(std::string(11, ' ')));
    vars.SetText("DDDFAX", "0011");
  }

  Result<Key> Run() {
    options.lists = false;
    return RunOfficeScreen(ec, registry, vars, ports, options);
  }

  core::VariableMap vars;
  OfficePorts ports;
  OfficeOptions options;
};

// Fault: Esc put back every value typed on the screen, also those already
// confirmed with Enter, so a company typed before leaving with Esc was lost.
TEST_F(OfficeScreenTest, EscKeepsTheFieldsLeftAndPutsBackTheOneBeingTyped) {
  term.Feed("{Enter}ACME LTDA{Enter}21{Esc}");
  Result<Key> k = Run();
  ASSERT_TRUE(k.ok()) << k.status().ToString();
  EXPECT_EQ(*k, Key::Esc());
  EXPECT_EQ(vars.Text("EMPRESA").substr(0, 9), "ACME LTDA");
  EXPECT_EQ(vars.Text("DDDFAX"), "0011");
}

}  // namespace
}  // namespace dodu::entry
