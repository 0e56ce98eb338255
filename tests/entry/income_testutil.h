// Fixture of the income screens' tests: the work copies of the income lines
// (table 02) and the people (table 03), the declaration variables the rules
// read, profiles 1, 2 and 20 registered over them, and a recomputation that
// runs the annual calculation's income pass over the work copy and writes
// the cumulative lines' tax back, as the program does.
#ifndef DODU_TESTS_ENTRY_INCOME_TESTUTIL_H_
#define DODU_TESTS_ENTRY_INCOME_TESTUTIL_H_

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/variables.h"
#include "entry/income_profiles.h"
#include "entry/internal/income_rows.h"
#include "entry/record_browser.h"
#include "entry/testutil.h"
#include "tax/annual_calc.h"

namespace dodu::entry::testing {

using Fields = std::vector<std::pair<const char*, const char*>>;  // name, value as text

inline core::Decimal Dec(const char* s) { return *core::Decimal::Parse(s); }

// Variables of table 01 and the register the income rules read.
inline void DeclareIncomeVars(core::VariableMap& v) {
  v.Declare("NASCIMENTO", *core::Date::FromYmd(1970, 5, 10));
  v.Declare("CODAT", std::string("11"));
  v.Declare("DECFINAL", std::string("N"));
  v.Declare("DECJUDI", std::string("N"));
  v.Declare("DECSAIDA", std::string("N"));
  v.Declare("DATADECIS", core::Date());
  v.Declare("DATALAVRA", core::Date());
  for (int n = 1; n <= 51; ++n) {
    v.Declare(std::string("I13_") + (n < 10 ? "0" : "") + std::to_string(n), core::Decimal());
  }
  for (int n = 1; n <= 24; ++n) {
    v.Declare(std::string("I3_") + (n < 10 ? "0" : "") + std::to_string(n), core::Decimal());
    if (n <= 12) {
      v.Declare(std::string("I4_") + (n < 10 ? "0" : "") + std::to_string(n), core::Decimal());
    }
  }
  for (const char* n : {"I3_04GCPV", "I3_04UNIC", "I3_04REDU", "I3_04EXTR", "I3_04GCPVC",
                        "I3_04UNICC", "I3_04REDUC", "I3_04EXTRC", "CARNEINSS", "CARNEDEPEN"}) {
    v.Declare(n, core::Decimal());
  }
}

// Writes `f` (numbers, dates dd/mm/yyyy, texts by the field's type) into `r`.
inline void Put(store::Record& r, const Fields& f) {
  for (const auto& [name, value] : f) {
    const store::FieldSpec& spec = r.layout().Find(name)->spec;
    Status st;
    if (spec.type == store::FieldType::kNumeric) {
      st = r.PutNumber(name, Dec(value));
    } else if (spec.type == store::FieldType::kDate) {
      st = r.PutDate(name, *core::Date::ParseDmy(value));
    } else {
      st = r.PutText(name, value);
    }
    EXPECT_TRUE(st.ok()) << name << ": " << st.ToString();
  }
}

// The income pass of the annual calculation over the income work copy.
inline Status RecomputeIncome(core::Variables& vars, store::WorkArea& income) {
  DODU_ASSIGN_OR_RETURN(WorkRows rows, WorkRows::Read(income));
  tax::DeclarationRows view;
  view.income = rows.rows();
  tax::AnnualCalculation calc(vars, view);
  tax::AnnualOutcome out = calc.Calc(tax::kCalcExemptTotals, 0);
  for (const tax::RowChange& c : out.changes) {
    const store::RecNo n = rows.recnos()[c.row];
    DODU_ASSIGN_OR_RETURN(store::Record r, income.table().Read(n));
    DODU_RETURN_IF_ERROR(r.PutNumber(c.field, std::get<core::Decimal>(c.value)));
    DODU_RETURN_IF_ERROR(income.table().LockRecord(n));
    Status written = income.table().Write(n, r);
    income.table().UnlockRecord(n);
    DODU_RETURN_IF_ERROR(written);
  }
  return Status::Ok();
}

class IncomeTest : public EntryTest {
 protected:
  IncomeTest() {
    DeclareIncomeVars(vars);
    env.vars = &vars;
    commands.recalculate = [this](declaration::RecalcScope scope) {
      EXPECT_EQ(scope, declaration::RecalcScope::kIncomeLine);
      ++recomputed;
      return RecomputeIncome(vars, income);
    };
    state.commands = &commands;
    RegisterIncomeProfiles(registry, env);
  }

  store::RecNo Line(const char* kind, const char* holder, const Fields& f) {
    return Add(income, [&](store::Record& r) {
      Put(r, {{"CPF", kCpf}, {"I1_1", kind}, {"I1_11", holder}});
      Put(r, f);
    });
  }
  store::RecNo Person(const char* name, int code, const char* cpf, const char* birth) {
    return Add(people, [&](store::Record& r) {
      Put(r, {{"CPF", kCpf}, {"NOMEDEPEN", name}, {"CPFDEPEN", cpf}, {"DATADEPEN", birth}});
      ASSERT_TRUE(r.PutNumber("CODIDEPEN", core::Decimal::FromInt(code)).ok());
    });
  }

  // The 0-based column of profile `p` that edits `field`.
  static int ColumnOf(const Profile& p, const std::string& field) {
    for (size_t i = 0; i < p.columns.size(); ++i) {
      if (p.columns[i].field == field) return static_cast<int>(i);
    }
    ADD_FAILURE() << "no column " << field;
    return 0;
  }

  store::WorkArea& income = WorkCopy(2);
  store::WorkArea& people = WorkCopy(3);
  core::VariableMap vars;
  IncomeEnv env;
  FakeCommands commands;
  int recomputed = 0;
};

// Compares `actual` with tests/entry/golden/<name>.txt; DODU_UPDATE_GOLDEN=1
// rewrites the file instead (for a reviewed diff).
inline void ExpectIncomeGolden(const std::string& name, const std::string& actual) {
  ::dodu::testing::ExpectGoldenText(::dodu::testing::TestsPath("entry/golden/" + name + ".txt"),
                                    actual);
}

}  // namespace dodu::entry::testing

#endif  // DODU_TESTS_ENTRY_INCOME_TESTUTIL_H_
