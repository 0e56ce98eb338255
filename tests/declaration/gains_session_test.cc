// The capital-gain totals of an open declaration: loading a taxpayer with six
// gains and two variable-income rows fills the declaration's gain figures from
// the work copies of tables 07 and 08, and the calculation's screen 5 writes
// the four computed exempt parts.
#include <gtest/gtest.h>

#include "gains/totals.h"
#include "platform/memory_env.h"
#include "declaration/calc_hooks.h"
#include "declaration/gains_testutil.h"
#include "tax/annual_calc.h"

namespace dodu::declaration {
namespace {

using core::Decimal;
using namespace testing;

Decimal GainsDec(const char* s) { return *Decimal::Parse(s); }

const std::string kCpfGains = "44444444444";

// What loading calls: the gain totals of the station's hooks.
class GainHooks : public DeclarationHooks {
 public:
  Status SOMA_NTRIB(DeclarationSession& s, int mode) override {
    ++calls;
    return GainTotalsOfSession(s, mode);
  }
  int calls = 0;
};

class GainSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mem.fake_clock().Set({2020, 5, 10, 10, 0, 0});
    MakeFolders(mem, "");
    SessionStation s(mem, "");
    Put(s, 9, kCpfGains, {{"NOMECONTR", "GIL"}, {"ESTATUS", "1"}});
    Put(s, 1, kCpfGains, {{"I3_04GCPV", "5"}, {"I3_01", "1000"}, {"I4_01", "700"}});
    PutGains(s, kCpfGains, gains::testing::MakeSixGains());
  }
  std::unique_ptr<DeclarationSession> Open() {
    auto s = std::make_unique<DeclarationSession>(st.ctx, st.areas, SessionSettings{}, hooks,
                                                  st.display);
    EXPECT_TRUE(s->Load({LoadKind::kExisting, kCpfGains, "GIL", 11}).ok());
    return s;
  }

  platform::MemoryEnv mem;
  SessionStation st{mem, ""};
  GainHooks hooks;
};

TEST_F(GainSessionTest, LoadRebuildsTheGainFiguresFromTheWorkCopies) {
  auto s = Open();
  ASSERT_TRUE(s->is_open());
  EXPECT_EQ(hooks.calls, 1);
  const core::Variables& v = s->vars();
  // The hand-computed figures of the six gains (tests/gains/totals_test.cc).
  const std::pair<const char*, const char*> figures[] = {
      {"I3_04GCPVC", "20000"},     {"I3_04UNICC", "100000"},  {"I3_04REDUC", "126433.94"},
      {"I3_04EXTRC", "0"},         {"I4_02", "81231.16"},     {"I4_11", "85000"},
      {"I4_12", "2720"},           {"I13_46", "29814.90"},    {"I13_48", "0"},
      {"ENTRADGP", "1257000"},     {"VALFUTUR", "20000"},     {"CUSTOANO", "63800"},
      {"CUSTOANT", "690000"},      {"ISENTNAO", "416393.10"},
      // The exempt part: the typed 5.00 plus the computed 246,433.94.
      {"I3_04", "246438.94"},
      // Exempt and exclusive totals follow.
      {"I13_44", "247438.94"},     {"I13_45", "169651.16"},
  };
  for (const auto& [name, value] : figures) EXPECT_EQ(v.Number(name), GainsDec(value)) << name;
}

TEST_F(GainSessionTest, CalculationScreenFiveWritesTheComputedExemptParts) {
  auto s = Open();
  ASSERT_TRUE(s->is_open());
  core::Variables& v = s->vars();
  for (const char* n : {"I3_04GCPVC", "I3_04UNICC", "I3_04REDUC"}) v.SetNumber(n, Decimal());
  auto last = std::make_shared<Status>();
  tax::CalcHooks h = DeclarationCalcHooks(*s, last);
  ASSERT_TRUE(static_cast<bool>(h.gains_exempt));
  h.gains_exempt(v);
  EXPECT_TRUE(last->ok()) << last->ToString();
  EXPECT_EQ(v.Number("I3_04GCPVC"), GainsDec("20000"));
  EXPECT_EQ(v.Number("I3_04UNICC"), GainsDec("100000"));
  EXPECT_EQ(v.Number("I3_04REDUC"), GainsDec("126433.94"));
}

TEST_F(GainSessionTest, DeletingTheGainOfTheReinvestmentDateClearsIt) {
  auto s = Open();
  ASSERT_TRUE(s->is_open());
  // Gain 3 (the reinvestment) just edited records its sale date.
  ASSERT_TRUE(GainTotalsOfSession(*s, 3).ok());
  EXPECT_EQ(s->vars().DateOf("ULTRESI"), *core::Date::FromYmd(2019, 9, 10));

  Result<GainTables> tables = ReadGainTables(s->WorkCopy(7), s->WorkCopy(8));
  ASSERT_TRUE(tables.ok());
  const gains::Deletion d = gains::DEL_GP(tables->gains, 3, FactsOf(s->vars()));
  EXPECT_TRUE(d.found);
  EXPECT_TRUE(d.ultresi.IsBlank());
}

// The brokerage total was computed into a variable that table 01 had no field
// for: the save dropped it.
TEST_F(GainSessionTest, TheBrokerageTotalIsSavedWithTheDeclaration) {
  auto s = Open();
  ASSERT_TRUE(s->is_open());
  EXPECT_EQ(s->vars().Number("TOTCORRET"), GainsDec("10000"));
  ASSERT_TRUE(s->SaveAll(SaveMode::kFinal).ok());
  s.reset();
  store::NameContext names;
  const std::string path = "/data/" + store::TableFileName(*store::FindTable(1), names) + ".DBF";
  auto t = store::Table::Open(mem, path, store::Sharing::kShared);
  ASSERT_TRUE(t.ok()) << path << ": " << t.status().ToString();
  Result<store::Record> r = (*t)->Read(store::RecNo{1});
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->GetNumber("TOTCORRET")->ToString(), "10000");
}

}  // namespace
}  // namespace dodu::declaration
