// The totals block under the income lists and the month limit of a final
// declaration's monthly values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/variables.h"
#include "tax/income_block.h"
#include "tax/income_exempt.h"
#include "tax/income_months.h"

namespace dodu::tax {
namespace {

using core::Decimal;

Decimal D(const char* s) { return *Decimal::Parse(s); }

struct LineSpec {
  const char* kind;
  const char* holder;  // I1_11
  std::vector<std::pair<const char*, const char*>> numbers;
  const char* taxation = "S";  // TIPOCR
};

core::VariableMap LineOf(const LineSpec& s) {
  core::VariableMap v;
  v.Declare("I1_1", std::string(s.kind));
  v.Declare("I1_11", std::string(s.holder));
  v.Declare("TIPOCR", std::string(s.taxation));
  v.Declare("I1_36", std::string("03"));
  for (const auto& [field, value] : s.numbers) v.Declare(field, D(value));
  return v;
}

struct Fixture {
  explicit Fixture(const std::vector<LineSpec>& specs) {
    for (const LineSpec& s : specs) maps.push_back(LineOf(s));
    for (const core::VariableMap& m : maps) rows.push_back(&m);
  }
  std::vector<core::VariableMap> maps;
  std::vector<const core::Variables*> rows;
};

TEST(IncomeBlock, SidesAndTheirLines) {
  Fixture f({{"J", "S", {{"I1_4", "50000.00"}, {"I1_5", "4000.00"}, {"I1_6", "5500.00"},
                         {"I1_7", "4000.00"}, {"I1_15", "1000.00"}, {"I1_38", "300.00"}}},
             {"D", "N", {{"I1_4", "20000.00"}, {"I1_5", "100.00"}, {"I1_6", "2200.00"},
                         {"I1_7", "1500.00"}, {"I1_29", "700.00"}, {"I1_32", "50.00"}}},
             {"A", "S", {{"I1_4", "10000.00"}, {"I1_5", "300.00"}, {"I1_6", "800.00"}}},
             // The carnê-leão kinds never count here.
             {"F", "S", {{"I1_4", "999.00"}}}});
  core::VariableMap vars;
  vars.Declare("I13_03", D("1000.00"));
  vars.Declare("I13_49", D("200.00"));
  vars.Declare("I13_04", D("30.00"));
  vars.Declare("CARNEINSS", D("11.00"));
  vars.Declare("CARNEDEPEN", D("22.00"));
  vars.Declare("I13_29", D("33.00"));
  vars.Declare("I13_32", D("44.00"));
  vars.Declare("I13_44", D("1700.00"));  // 1,000 titular + 700 dependants
  vars.Declare("I13_45", D("5850.00"));  // 4,000 + 1,500 thirteenths, 300 + 50

  const IncomeBlock b = IncomeBlockOf(f.rows, vars);
  EXPECT_EQ(b.titular.company, D("50000.00"));
  EXPECT_EQ(b.dependants.company, D("20000.00"));
  EXPECT_EQ(b.titular.thirteenth, D("4000.00"));
  EXPECT_EQ(b.dependants.thirteenth, D("1500.00"));
  EXPECT_EQ(b.titular.individuals, D("1200.00"));
  EXPECT_EQ(b.dependants.individuals, D("30.00"));
  EXPECT_EQ(b.titular.cumulative, D("10000.00"));
  EXPECT_EQ(b.titular.withheld, D("4300.00"));  // company and cumulative line
  EXPECT_EQ(b.dependants.withheld, D("100.00"));
  EXPECT_EQ(b.titular.social_security, D("6311.00"));  // 5,500 + 800 RRA + 11 carnê-leão
  EXPECT_EQ(b.dependants.social_security, D("2222.00"));
  EXPECT_EQ(b.titular.carne_leao, D("33.00"));
  EXPECT_EQ(b.abroad, D("44.00"));
  EXPECT_EQ(b.dependants.exempt, D("700.00"));
  EXPECT_EQ(b.titular.exempt, D("1000.00"));
  EXPECT_EQ(b.titular.exclusive, D("300.00"));
}

// Fault: the dependants' "Trib. Fonte" also counted their thirteenth salary,
// which the block shows on its own row, so the dependants' column added it
// twice while the titular's did not.
TEST(IncomeBlock, DependantsThirteenthCountedOnce) {
  Fixture f({{"D", "N", {{"I1_4", "20000.00"}, {"I1_7", "1500.00"}, {"I1_33", "400.00"}}},
             {"A", "N", {{"I1_4", "30000.00"}, {"I1_21", "10.0"}}, "N"}});
  core::VariableMap vars;
  vars.Declare("I13_45", D("31900.00"));
  const IncomeBlock b = IncomeBlockOf(f.rows, vars);
  EXPECT_EQ(b.dependants.thirteenth, D("1500.00"));
  EXPECT_EQ(b.dependants.exclusive, D("30400.00"));  // profit sharing + their exclusive RRA
  EXPECT_EQ(b.titular.exclusive, Decimal());
  EXPECT_GT(b.dependants.rra_due, Decimal());
  EXPECT_EQ(b.titular.rra_due, Decimal());
}

// Fault: an exclusively taxed line without months (an imported declaration
// carries the official program's tax, not always the months) showed no
// "Devido RRA": the tax it carried was recomputed to zero.
TEST(IncomeBlock, DevidoRraKeepsTheLinesOwnTaxWithoutMonths) {
  Fixture f({{"A", "S", {{"I1_4", "60000.00"}, {"I1_20", "1234.56"}}, "N"}});
  core::VariableMap vars;
  const IncomeBlock b = IncomeBlockOf(f.rows, vars);
  EXPECT_EQ(b.titular.rra_due, D("1234.56"));
  EXPECT_EQ(b.dependants.rra_due, Decimal());
}

TEST(IncomeBlock, TitularFiguresNeverBelowZero) {
  // I13_44 and I13_45 not yet recomputed (0) while the dependants have amounts.
  Fixture f({{"D", "N", {{"I1_4", "100.00"}, {"I1_29", "50.00"}, {"I1_32", "60.00"}}}});
  core::VariableMap vars;
  const IncomeBlock b = IncomeBlockOf(f.rows, vars);
  EXPECT_EQ(b.titular.exempt, Decimal());
  EXPECT_EQ(b.titular.exclusive, Decimal());
}

TEST(IncomeBlock, SeriousIllnessThirteenthIsExemptAndItsTaxCredited) {
  Fixture f({{"J", "S", {{"I1_18", "30000.00"}, {"I1_7", "2500.00"}, {"I1_39", "120.00"}}},
             {"J", "S", {{"I1_4", "1000.00"}, {"I1_7", "900.00"}, {"I1_39", "10.00"}}}});
  core::VariableMap vars;
  const IncomeBlock b = IncomeBlockOf(f.rows, vars);
  EXPECT_EQ(b.titular.thirteenth, D("900.00"));  // only the ordinary line's
  EXPECT_EQ(b.titular.withheld, D("120.00"));    // the illness line's thirteenth tax
}

struct MonthCase {
  const char* name;
  const char* final_declaration;
  const char* judicial;
  const char* decision;  // dd/mm/yyyy or ""
  const char* deed;
  int expected;
};

core::Date DateOf(const char* dmy) {
  if (dmy[0] == '\0') return core::Date();
  return *core::Date::ParseDmy(dmy);
}

TEST(LastMonthOfReceipts, Cases) {
  const MonthCase cases[] = {
      {"not final", "N", "S", "15/08/2019", "15/03/2019", 12},
      {"judicial decision in August", "S", "S", "15/08/2019", "15/03/2019", 8},
      {"deed in March", "S", "N", "15/08/2019", "15/03/2019", 3},
      {"deed in December", "S", "N", "", "02/12/2019", 12},
      // Fault: a final declaration whose date is not typed yet gave month 0
      // and wiped every month of the values the operator opened.
      {"deed not typed yet", "S", "N", "15/08/2019", "", 12},
      {"decision of the next year", "S", "S", "10/02/2020", "", 12},
  };
  for (const MonthCase& c : cases) {
    core::VariableMap v;
    v.Declare("DECFINAL", std::string(c.final_declaration));
    v.Declare("DECJUDI", std::string(c.judicial));
    v.Declare("DATADECIS", DateOf(c.decision));
    v.Declare("DATALAVRA", DateOf(c.deed));
    EXPECT_EQ(LastMonthOfReceipts(v, 2019), c.expected) << c.name;
  }
}

TEST(KeepMonthsUpTo, ZeroesTheLaterMonths) {
  std::array<Decimal, 12> values;
  for (int m = 0; m < 12; ++m) values[m] = Decimal::FromInt(m + 1);
  const std::array<Decimal, 12> kept = KeepMonthsUpTo(values, 8);
  for (int m = 0; m < 12; ++m) EXPECT_EQ(kept[m], m < 8 ? values[m] : Decimal()) << m;
}

TEST(ExemptSums, GainsPartsAndTotals) {
  core::VariableMap v;
  for (const char* n : {"I3_04GCPV", "I3_04UNIC", "I3_04REDU", "I3_04EXTR", "I3_04GCPVC",
                        "I3_04UNICC", "I3_04REDUC", "I3_04EXTRC", "I3_04", "I13_44", "I13_45"}) {
    v.Declare(n, Decimal());
  }
  v.Set("I3_04GCPV", D("100.00"));
  v.Set("I3_04EXTR", D("5.50"));
  v.Set("I3_04UNICC", D("1000.00"));
  v.Declare("I3_02", D("20.00"));
  v.Declare("I4_01", D("7.00"));
  GainsExemptSums(v);
  EXPECT_EQ(v.Number("I3_04"), D("1105.50"));
  ExemptAndExclusiveTotals(v);
  EXPECT_EQ(v.Number("I13_44"), D("1125.50"));
  EXPECT_EQ(v.Number("I13_45"), D("7.00"));
}

}  // namespace
}  // namespace dodu::tax
