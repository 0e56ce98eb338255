// The rural activity over an open declaration: the monthly totals from the
// cash book on load, the two activities combined into the declaration's
// figures by the recalculation and the save, and the switch of activity.
#include "declaration/rural.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "declaration/computation_hooks.h"
#include "declaration/recalculate.h"
#include "declaration/station.h"
#include "declaration/testutil.h"
#include "platform/memory_env.h"

namespace dodu::declaration {
namespace {

using core::Decimal;
using namespace testing;

Decimal RuralDec(const char* text) { return *Decimal::Parse(text); }

class RuralSessionTest : public ComputingStationTest {
 protected:
  // A number of the live record of `cpf` (and `activity` for the rural
  // tables) in shared table n, as saved.
  std::string Saved(int n, const char* field, const char* activity = nullptr) {
    SessionStation reader(mem, "");
    if (Status s = store::ABERTURA(reader.ctx, reader.areas, n, true); !s.ok()) return s.ToString();
    store::Table& t = reader.areas.Get(store::WorkAreaId::OfTable(n))->table();
    const uint32_t count = t.RefreshCount().value_or(0);
    for (uint32_t i = 1; i <= count; ++i) {
      Result<store::Record> r = t.Read(store::RecNo{i});
      if (!r.ok() || r->deleted() || r->GetText("CPF").value_or("") != kCpfA) continue;
      if (activity != nullptr && r->GetTrimmed("ATV_BRASIL").value_or("") != activity) continue;
      return r->GetNumber(field)->ToString();
    }
    return "missing";
  }

  // Brazil: taxable 30,000.00, non-taxable 13,000.00, debts 30,000.00 ->
  // 20,000.00. Abroad: taxable 16,120.40.
  void TwoActivities() {
    Put(seed, 9, kCpfA, {{"NOMECONTR", "ANA"}, {"TEMRURAL", "S"}, {"AAR_EXTER", "S"}});
    Put(seed, 1, kCpfA, {});
    Put(seed, 15, kCpfA,
        {{"ATV_BRASIL", "S"}, {"TIPO_LANCA", "1"}, {"I4R_01", "100000"}, {"I4R_02", "60000"},
         {"I4R_03", "40000"}, {"I4R_04", "10000"}, {"I4R_05", "10000"}, {"I4R_07", "30000"},
         {"I5_09", "5000"}, {"I5_10", "2000"}, {"I6_10", "13000"}, {"OPT_20", "N"}});
    Put(seed, 15, kCpfA,
        {{"ATV_BRASIL", "N"}, {"I4R_01", "4000"}, {"I4R_03", "16120.40"}, {"I4R_07", "16120.40"},
         {"OPT_20E", "N"}});
    Put(seed, 18, kCpfA, {{"ATV_BRASIL", "S"}, {"I9R_0", "1"}, {"I9R_2", "30000"}, {"I9R_3", "20000"}});
  }
};

TEST_F(RuralSessionTest, BothActivitiesMakeLineSevenAndExemptLineElevenOnLoadAndSave) {
  TwoActivities();
  auto s = Open(kCpfA);
  // The load's recalculation ran before the rural variables were filled: the
  // figures come from the stored records all the same.
  EXPECT_EQ(s->vars().Number("I13_07"), RuralDec("46120.40"));
  EXPECT_EQ(s->vars().Number("I3_11"), RuralDec("13000"));
  EXPECT_EQ(s->vars().Number("AMORUR"), RuralDec("10000"));
  EXPECT_EQ(s->vars().Number("EMPRUR"), Decimal());
  // Loss of the year: none.
  EXPECT_EQ(s->vars().Number("PREJRUR"), Decimal());

  // The activity abroad on screen with a result typed anew; the save combines
  // the globals of the current one with the other's record.
  D_ASSERT_OK(s->MUDA_ATV("N"));
  s->vars().SetNumber("I4R_07", RuralDec("1000"));
  SaveReport saved = s->SaveAll(SaveMode::kFinal);
  ASSERT_TRUE(saved.ok()) << saved.status.ToString();
  EXPECT_EQ(Saved(1, "I13_07"), "31000");
  EXPECT_EQ(Saved(1, "I3_11"), "13000");
  EXPECT_EQ(Saved(1, "AMORUR"), "10000");
  EXPECT_EQ(Saved(9, "TRIB_EX"), "1000");
  EXPECT_EQ(Saved(15, "I4R_07", "N"), "1000");
  EXPECT_EQ(Saved(15, "I4R_07", "S"), "30000");
}

TEST_F(RuralSessionTest, CashBookReceiptCountsTheShareInModeZeroAndInFullInModeTwo) {
  for (const auto& [mode, expected] : {std::pair{"0", "500"}, std::pair{"2", "1000"}}) {
    SCOPED_TRACE(mode);
    mem = platform::MemoryEnv();
    SetUp();
    Put(seed, 9, kCpfA, {{"NOMECONTR", "ANA"}, {"TEMRURAL", "S"}});
    Put(seed, 1, kCpfA, {});
    Put(seed, 15, kCpfA, {{"ATV_BRASIL", "S"}, {"TIPO_LANCA", mode}});
    Put(seed, 16, kCpfA, {{"ATV_BRASIL", "S"}, {"I2R_01", "SITIO"}, {"I2R_04", "50"}});
    Put(seed, 19, kCpfA,
        {{"ATV_BRASIL", "S"}, {"DT_LC", "20190310"}, {"VALOR", "1000"}, {"NROIMO", "1"},
         {"TIPOCR", "C"}});
    // An entry without a date counts in no month.
    Put(seed, 19, kCpfA, {{"ATV_BRASIL", "S"}, {"VALOR", "999"}, {"TIPOCR", "C"}});
    auto s = Open(kCpfA);
    if (std::string(mode) == "0") {
      // Summed on load in the cash-book mode.
      EXPECT_EQ(s->vars().Number("I3_03OR"), RuralDec(expected));
    }
    D_ASSERT_OK(SumRuralLedgerOfSession(*s));
    EXPECT_EQ(s->vars().Number("I3_03OR"), RuralDec(expected));
    EXPECT_EQ(s->vars().Number("I3_01OR"), Decimal());
    D_ASSERT_OK(s->Discard());
  }
}

TEST_F(RuralSessionTest, ResultOfTheActivityOnScreenReachesTheDeclaration) {
  Put(seed, 9, kCpfA, {{"NOMECONTR", "ANA"}, {"TEMRURAL", "S"}});
  Put(seed, 1, kCpfA, {});
  auto s = Open(kCpfA);
  D_ASSERT_OK(s->MUDA_ATV("S"));
  s->vars().SetNumber("I3_01OR", RuralDec("50000"));
  s->vars().SetNumber("I3_01OD", RuralDec("80000"));
  s->vars().SetNumber("I4R_01", RuralDec("50000"));
  s->vars().SetNumber("I4R_02", RuralDec("80000"));
  s->vars().SetNumber("I4R_04", RuralDec("10000"));
  D_ASSERT_OK(RuralResultOfSession(*s, RuralDec("4.0301")));
  EXPECT_EQ(s->vars().Number("I5_08"), RuralDec("40000"));
  EXPECT_EQ(s->vars().Number("I13_07"), Decimal());
  EXPECT_EQ(s->vars().Number("PREJRUR"), RuralDec("30000"));
  s->vars().SetText("OPT_20", "S");
  D_ASSERT_OK(RuralResultOfSession(*s, RuralDec("4.0301")));
  EXPECT_EQ(s->vars().Number("I13_07"), RuralDec("10000"));
  EXPECT_EQ(s->vars().Number("I5_08"), Decimal());
  EXPECT_EQ(s->vars().Number("PREJRUR"), RuralDec("30000"));
  D_ASSERT_OK(Recalculate(*s, RecalcScope::kWhole));
  EXPECT_EQ(s->vars().Number("I13_07"), RuralDec("10000"));
  EXPECT_EQ(s->vars().Number("PREJRUR"), RuralDec("30000"));
}

// Fault: switching activity loaded the other activity's record over the
// variables without writing the current one, so monthly totals typed for
// Brazil were lost on a visit to the screens of the activity abroad.
TEST_F(RuralSessionTest, MonthlyTotalsSurviveAVisitToTheActivityAbroad) {
  TwoActivities();
  auto s = Open(kCpfA);
  D_ASSERT_OK(s->MUDA_ATV("S"));
  s->vars().SetNumber("I3_01OR", RuralDec("700"));
  s->vars().SetNumber("I4R_04", RuralDec("1234"));
  D_ASSERT_OK(s->MUDA_ATV("N"));
  EXPECT_EQ(s->CATVATUAL(), "N");
  EXPECT_EQ(s->vars().Number("I4R_04"), Decimal());
  D_ASSERT_OK(s->MUDA_ATV("S"));
  EXPECT_EQ(s->vars().Number("I3_01OR"), RuralDec("700"));
  EXPECT_EQ(s->vars().Number("I4R_04"), RuralDec("1234"));
}

// Fault: a declaration loaded without rural activity whose rural record was
// kept (a carried-over year) had that record blanked by the save once the
// activity was marked, because the save wrote rural variables that had never
// been filled.
TEST_F(RuralSessionTest, MarkingTheActivityKeepsTheStoredRecordOnSave) {
  Put(seed, 9, kCpfA, {{"NOMECONTR", "ANA"}, {"TEMRURAL", "N"}});
  Put(seed, 1, kCpfA, {});
  Put(seed, 15, kCpfA, {{"ATV_BRASIL", "S"}, {"I4R_04", "5000"}, {"I3_02OD", "321"}});
  auto s = Open(kCpfA);
  s->vars().SetText("TEMRURAL", "S");
  SaveReport saved = s->SaveAll(SaveMode::kFinal);
  ASSERT_TRUE(saved.ok()) << saved.status.ToString();
  EXPECT_EQ(Saved(15, "I4R_04", "S"), "5000");
  EXPECT_EQ(Saved(15, "I3_02OD", "S"), "321");
}

}  // namespace
}  // namespace dodu::declaration
