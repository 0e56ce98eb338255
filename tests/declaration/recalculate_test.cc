// The declaration library on its own, on the in-memory Env: a declaration
// loaded with the library's computations, an income line changed in its work
// copy, the recalculation, the save, and the shared tables read back; and the
// one question of loading (the spouse's fetch) answered by a scripted policy.
#include "declaration/recalculate.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/codepage.h"
#include "declaration/computation_hooks.h"
#include "declaration/record_fields.h"
#include "declaration/station.h"
#include "declaration/testutil.h"
#include "platform/memory_env.h"

namespace dodu::declaration {
namespace {

using core::Decimal;
using namespace testing;

class RecalculateTest : public ComputingStationTest {
 protected:
  // A field of the live record of `cpf` in shared table n, as saved.
  Result<store::Record> Saved(int n, const std::string& cpf) {
    SessionStation reader(mem, "");
    reader.ctx.data_folder = station.ctx.data_folder;
    DODU_RETURN_IF_ERROR(store::ABERTURA(reader.ctx, reader.areas, n, true));
    store::Table& t = reader.areas.Get(store::WorkAreaId::OfTable(n))->table();
    DODU_ASSIGN_OR_RETURN(uint32_t count, t.RefreshCount());
    for (uint32_t i = 1; i <= count; ++i) {
      DODU_ASSIGN_OR_RETURN(store::Record r, t.Read(store::RecNo{i}));
      if (!r.deleted() && r.GetText("CPF").value_or("") == cpf) return r;
    }
    return Status::NotFound("no record of " + cpf + " in table " + std::to_string(n));
  }
  std::string SavedNumber(int n, const std::string& cpf, const char* field) {
    Result<store::Record> r = Saved(n, cpf);
    if (!r.ok()) return r.status().ToString();
    return r->GetNumber(field)->ToString();
  }
  std::string SavedText(int n, const std::string& cpf, const char* field) {
    Result<store::Record> r = Saved(n, cpf);
    if (!r.ok()) return r.status().ToString();
    return r->GetTrimmed(field).value_or("?");
  }
};

TEST_F(RecalculateTest, RaisedIncomeLineRaisesTheTaxDueInTheSavedDeclaration) {
  Put(seed, 9, kCpfA, {{"NOMECONTR", "ANA"}, {"USAPADRAO", "S"}, {"SO_SIMPLES", "S"}});
  Put(seed, 1, kCpfA, {});
  Put(seed, 2, kCpfA, {{"I1_1", "J"}, {"I1_11", "S"}, {"I1_4", "80000"}});
  auto s = Open(kCpfA);
  ASSERT_TRUE(s->is_open());
  // 80,000.00 less the simplified discount of 16,000.00: 64,000.00 taxed at
  // 27.5 % less 10,432.32.
  EXPECT_EQ(s->vars().Number("I13_36").ToString(), "7167.68");

  // The company line raised to 100,000.00 in the work copy of table 02.
  store::WorkArea& income = *s->WorkCopy(2);
  D_ASSERT_OK(income.GoTo(store::RecNo{1}));
  D_ASSERT_OK(WriteCurrentFields(s->ctx(), income,
                                 {NumericField("I1_4", *Decimal::Parse("100000"))}));
  EXPECT_EQ(s->vars().Number("I13_36").ToString(), "7167.68");  // not yet recalculated

  D_ASSERT_OK(Recalculate(*s, RecalcScope::kWhole));
  // The discount stops at its ceiling of 16,754.34: 83,245.66 taxed.
  EXPECT_EQ(s->vars().Number("I13_36").ToString(), "12460.23");
  EXPECT_EQ(s->vars().Number("SALDO").ToString(), "83245.66");

  SaveReport saved = s->SaveAll(SaveMode::kFinal);
  ASSERT_TRUE(saved.ok()) << saved.status.ToString();
  EXPECT_FALSE(s->is_open());
  EXPECT_EQ(SavedNumber(2, kCpfA, "I1_4"), "100000");
  EXPECT_EQ(SavedNumber(1, kCpfA, "I13_36"), "12460.23");
  EXPECT_EQ(SavedNumber(9, kCpfA, "SALDO"), "83245.66");
}

TEST_F(RecalculateTest, SpouseFetchAsksThroughThePromptsOnLoad) {
  // The spouse's declaration also fetches from this one: whether to take its
  // mark off is asked; only a "yes" writes to the spouse's register.
  struct Case {
    const char* name;
    bool write_spouse_register;
    std::deque<bool> answers;
    size_t asked;
    const char* spouse_mark;  // I9_4 of the spouse's register afterwards
    const char* figure;       // I13_1C taken from the spouse's I13_20
  };
  const Case cases[] = {
      {"yes", true, {true}, 1, "N", "50000"},
      {"no", true, {false}, 1, "S", "0"},
      {"esc", true, {}, 1, "S", "0"},  // Esc counts as "no"
      {"batch", false, {true}, 0, "S", "0"},  // the register is never written: not asked
  };
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case in a data folder of its own.
    const std::string data = "/data" + std::to_string(++round);
    ASSERT_TRUE(mem.CreateDir(data).ok());
    seed.ctx.data_folder = station.ctx.data_folder = data;
    Put(seed, 9, kCpfA, {{"NOMECONTR", "ANA"}, {"CPFCONJU", kCpfB}, {"I9_4", "S"}});
    Put(seed, 1, kCpfA, {});
    Put(seed, 9, kCpfB,
        {{"NOMECONTR", "BRUNO"}, {"USAPADRAO", "N"}, {"CPFCONJU", kCpfA}, {"I9_4", "S"},
         {"I13_20", "50000"}});
    Put(seed, 1, kCpfB, {});
    prompts.answers = c.answers;
    prompts.asked.clear();

    auto s = Open(kCpfA, {.write_spouse_register = c.write_spouse_register});
    ASSERT_TRUE(s->is_open());
    EXPECT_EQ(prompts.asked.size(), c.asked);
    EXPECT_EQ(s->vars().Number("I13_1C").ToString(), c.figure);
    D_ASSERT_OK(s->Discard());
    EXPECT_EQ(SavedText(9, kCpfB, "I9_4"), c.spouse_mark);
  }
}

TEST_F(RecalculateTest, SpouseNotFoundIsToldAndTheLoadGoesOn) {
  Put(seed, 9, kCpfA, {{"NOMECONTR", "ANA"}, {"CPFCONJU", kCpfNew}, {"I9_4", "S"}});
  Put(seed, 1, kCpfA, {});
  auto s = Open(kCpfA);
  ASSERT_TRUE(s->is_open());
  ASSERT_EQ(sink.boxes.size(), 1u);
  EXPECT_EQ(sink.boxes[0].style, 8);
  EXPECT_EQ(sink.boxes[0].lines,
            std::vector<std::string>{
                core::Cp850("ATENÇÃO!CPF do conjuge não foi localizado nenhuma pasta.")});
  EXPECT_TRUE(prompts.asked.empty());
}

}  // namespace
}  // namespace dodu::declaration
