// The spouse's figures on load: a declaration that fetches them from the
// spouse's declaration (I9_4 "S") takes them again each time it is opened,
// as the identification screen fetches them, and never writes to a spouse's
// declaration open on another terminal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "declaration_menu_testutil.h"
#include "shell/internal/balance_screen.h"
#include "shell/internal/calculation_screen_ports.h"
#include "declaration/calc_hooks.h"
#include "shell/internal/station_services.h"

namespace dodu::shell::testing {
namespace {

using namespace core::literals;

const std::string kSpouse = "22222222222";

class SpouseLoadTest : public DeclarationMenuTest {
 protected:
  SpouseLoadTest() : computation_(station_) {}

  // The taxpayer fetches from the spouse, whose register holds the figures
  // of its last save; `spouse` adds to (or overrides) them.
  void Couple(const FieldList& spouse = {}) {
    AddTaxpayer({{"CPFCONJU", kSpouse}, {"I9_4", "S"}, {"I9_6", "S"}});
    FieldList b = {{"NOMECONTR", "BRUNO DOS SANTOS"}, {"USAPADRAO", "N"},
                   {"I13_20", "50000.00"},           {"I13_44", "1000.00"},
                   {"I13_45", "2000.00"},            {"I13_35", "3000.00"},
                   {"EXGSUSP", "400.00"}};
    b.insert(b.end(), spouse.begin(), spouse.end());
    Put(9, kSpouse, b);
    Put(1, kSpouse, {});
  }

  // The spouse's register record as the spouse's save leaves it.
  void SpouseSaved(const FieldList& fields) {
    DM_ASSERT_OK(store::ABERTURA(station_.ctx, station_.areas, 9, true));
    store::WorkArea& reg = *station_.areas.Get(store::kRegisterArea);
    DM_ASSERT_OK(reg.SetOrder(1));
    auto found = reg.Seek(kSpouse);
    ASSERT_TRUE(found.ok() && *found);
    store::Record r = *reg.Current();
    for (const auto& [name, value] : fields) {
      if (r.layout().Find(name)->spec.type == store::FieldType::kNumeric) {
        DM_ASSERT_OK(r.PutNumber(name, *core::Decimal::Parse(value)));
      } else {
        DM_ASSERT_OK(r.PutText(name, value));
      }
    }
    DM_ASSERT_OK(reg.WriteCurrent(r));
    station_.areas.Close(store::kRegisterArea);
  }

  // Opens the taxpayer with the program's own hooks.
  void Load() {
    session_.reset();
    declaration::SessionSettings s;
    s.operator_name = "OPERADOR";
    s.statrava = -1;
    session_ = std::make_unique<declaration::DeclarationSession>(station_.ctx, station_.areas, s,
                                                    computation_, display_);
    declaration::LoadRequest req;
    req.cpf = kCpf;
    req.name = "ANA DOS SANTOS";
    DM_ASSERT_OK(session_->Load(req));
  }

  // Alt F5 on screen 10: the rows of the spouse's detail window.
  std::vector<std::pair<std::string, core::Decimal>> SpouseWindow() {
    BalanceScreenPorts ports;
    ports.calc = WorkCopyPorts(
        session_->ctx(), [this](int n) { return session_->WorkCopy(n); },
        declaration::DeclarationCalcHooks(*session_));
    std::vector<tax::DetailWindow> shown;
    ports.show_detail = [&shown](const tax::DetailWindow& w) {
      shown.push_back(w);
      return Status::Ok();
    };
    BalanceRunState state;
    state.conference = 'S';
    vt_.Feed("{Alt F5}{Esc}");
    Result<BalanceScreenResult> r = RunBalanceScreen(tk_, session_->vars(), ports, state);
    EXPECT_TRUE(r.ok()) << r.status().ToString();
    std::vector<std::pair<std::string, core::Decimal>> rows;
    if (shown.size() != 1) {
      ADD_FAILURE() << shown.size() << " detail windows";
      return rows;
    }
    for (const tax::DetailRow& row : shown[0].rows) {
      if (!row.description.empty()) rows.push_back({row.description, row.value});
    }
    return rows;
  }

  ComputationHooks computation_;
};

// Fault: BUSCA_CONJU did nothing on load, so a declaration kept the spouse's
// figures of its own last save however the spouse's declaration changed.
TEST_F(SpouseLoadTest, OpeningTakesTheFiguresTheSpousesLastSaveLeft) {
  Couple();
  Load();
  EXPECT_EQ(session_->vars().Number("I13_1C"), "50000.00"_dec);
  EXPECT_EQ(session_->vars().Number("I13_5C"), "400.00"_dec);
  const core::Decimal first = session_->vars().Number("I9_2");
  EXPECT_FALSE(first.IsZero());

  SpouseSaved({{"I13_20", "80000.00"}, {"I13_44", "1500.00"}, {"I13_45", "2500.00"},
               {"I13_35", "9000.00"}, {"EXGSUSP", "100.00"}});
  Load();
  core::Variables& v = session_->vars();
  EXPECT_EQ(v.Number("I13_1C"), "80000.00"_dec);
  EXPECT_EQ(v.Number("I13_2C"), "1500.00"_dec);
  EXPECT_EQ(v.Number("I13_3C"), "2500.00"_dec);
  EXPECT_EQ(v.Number("I13_4C"), "9000.00"_dec);
  EXPECT_EQ(v.Number("I13_5C"), "100.00"_dec);
  EXPECT_NE(v.Number("I9_2"), first);
  EXPECT_EQ(v.Number("I13_43"), v.Number("I9_2"));

  // Screen 10's Alt F5 shows them.
  auto rows = SpouseWindow();
  ASSERT_GE(rows.size(), 4u);
  EXPECT_EQ(rows[0].second, "80000.00"_dec);  // + Base de cálculo
  EXPECT_EQ(rows[1].second, "1500.00"_dec);
  EXPECT_EQ(rows[2].second, "2500.00"_dec);
  EXPECT_EQ(rows[3].second, "9000.00"_dec);
  bool official = false;
  for (const auto& [text, value] : rows) {
    if (text == "Total rendimento oficial do conjuge") {
      official = true;
      EXPECT_EQ(value, v.Number("I9_2"));
    }
  }
  EXPECT_TRUE(official);
  EXPECT_TRUE(Boxes().empty()) << ::testing::PrintToString(Boxes());
}

// Both declarations marked to fetch from each other, the spouse's open on
// terminal 03: taking the mark off it is refused and told, the spouse's
// register keeps its mark and figures, and this declaration takes nothing.
TEST_F(SpouseLoadTest, SpouseOpenElsewhereIsNotWrittenTo) {
  Couple({{"I9_4", "S"}, {"CPFCONJU", kCpf}, {"NUSUAT", "03"}});
  vt_.Feed("S{Wait 10}{Enter}");
  Load();
  EXPECT_TRUE(ShowedBox("A declaração do cônjuge está aberta no terminal 03."))
      << ::testing::PrintToString(Boxes());
  EXPECT_EQ(SharedText(9, "I9_4", kSpouse), "S");
  std::optional<store::Record> spouse = SharedRecord(9, kSpouse);
  ASSERT_TRUE(spouse.has_value());
  EXPECT_EQ(spouse->GetNumber("I13_20").value_or(core::Decimal()), "50000.00"_dec);
  EXPECT_TRUE(session_->vars().Number("I13_1C").IsZero());
}

}  // namespace
}  // namespace dodu::shell::testing
