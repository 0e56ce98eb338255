// The batch policy as the operator of a station without a screen, and the
// start-up below the screens run with it: the answers it gives, the lines it
// writes, the limit on the questions one taxpayer may be asked, and a start
// whose questions and failures reach the error stream.
#include "declaration/station_start.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/codepage.h"
#include "batch/internal/batch_policy.h"
#include "declaration/record_fields.h"
#include "declaration/station.h"
#include "platform/memory_env.h"
#include "store/cpf_change.h"
#include "store/table.h"
#include "store/work_areas.h"

namespace dodu::declaration {
namespace {

using batch::BatchPolicy;
using core::Cp850;

// Each line carries the title its box shows on a screen, "Aviso" or "ERRO" for
// a box without one: the batch's error stream once lost it, and the README's
// "dodu2020: Aviso: A declaração foi transferida ..." read differently.
TEST(BatchPolicyTest, AnswersNoAndTellsEachQuestionOnOneLine) {
  struct Case {
    const char* what;
    std::function<bool(BatchPolicy&)> ask;  // true when the answer is the batch one
    std::string line;
  } cases[] = {
      {"yes/no", [](BatchPolicy& p) { return p.YesNo({Cp850(" Grava?  "), ""}, "") == false; },
       "dodu2020: Aviso: Grava?\n"},
      {"number", [](BatchPolicy& p) { return !p.Number(Cp850("Quantas cópias"), "Imprime", 2, 1); },
       "dodu2020: Imprime: Quantas cópias\n"},
      {"choice",
       [](BatchPolicy& p) { return !p.Choose({Cp850("Qual relatório")}, {"1", "2"}, "Menu"); },
       "dodu2020: Menu: Qual relatório\n"},
      {"message",
       [](BatchPolicy& p) {
         p.Tell(MessageKind::kError, {Cp850("Não gravado"), Cp850("tente de novo")}, "Erro");
         return true;
       },
       "dodu2020: Erro: Não gravado tente de novo\n"},
      {"box", [](BatchPolicy& p) { p.Box(0, {Cp850("Arquivo gravado")}, ""); return true; },
       "dodu2020: Aviso: Arquivo gravado\n"},
      {"error box", [](BatchPolicy& p) { p.Box(8, {Cp850("Falhou")}, ""); return true; },
       "dodu2020: ERRO: Falhou\n"},
      {"wait", [](BatchPolicy& p) { p.WaitStatus("Aguardando"); return !p.WaitGivenUp(); }, ""},
  };
  for (const Case& c : cases) {
    std::ostringstream err;
    BatchPolicy policy(err, /*import_yes=*/true);
    EXPECT_TRUE(c.ask(policy)) << c.what;
    EXPECT_EQ(err.str(), c.line) << c.what;
    EXPECT_TRUE(policy.Stuck().ok()) << c.what;
  }
}

TEST(BatchPolicyTest, TheImportsQuestionsFollowYes) {
  for (bool yes : {false, true}) {
    std::ostringstream err;
    BatchPolicy policy(err, yes);
    EXPECT_EQ(policy.ImportQuestion({Cp850("Converte em retificadora?")}), yes);
    EXPECT_EQ(err.str(), std::string("dodu2020: Converte em retificadora?") +
                             (yes ? " -> S\n" : " -> N\n"));
    // The other questions stay "no".
    EXPECT_EQ(policy.YesNo({"Grava?"}, ""), false);
  }
}

// A code path that keeps asking has no batch answer: past the limit the
// taxpayer fails with the last message, and nothing more is written.
TEST(BatchPolicyTest, AskedPastTheLimitTheTaxpayerIsStuck) {
  std::ostringstream err;
  BatchPolicy policy(err, false);
  for (int i = 0; i < BatchPolicy::kAnswerLimit; ++i) policy.Tell(MessageKind::kInfo, {"Aviso"}, "");
  EXPECT_TRUE(policy.Stuck().ok());
  policy.YesNo({"Tenta de novo?"}, "");
  const Status stuck = policy.Stuck();
  EXPECT_FALSE(stuck.ok());
  EXPECT_EQ(stuck.message(), "a question without a batch answer: Aviso: Tenta de novo?");
  const std::string written = err.str();
  policy.YesNo({"De novo?"}, "");
  EXPECT_EQ(err.str(), written);
  EXPECT_EQ(policy.messages().back(), "Aviso: Tenta de novo?");

  policy.NextTaxpayer();
  EXPECT_TRUE(policy.Stuck().ok());
  EXPECT_TRUE(policy.messages().empty());
}

// A station without a screen: the start-up's questions and failures reach
// the error stream through the policy.
class BatchStartTest : public ::testing::Test {
 protected:
  BatchStartTest() {
    EXPECT_TRUE(env.CreateDir("/inst").ok());
    env.SetEnv("DIR2020", "/inst");
    env.fake_clock().Set({2020, 3, 2, 9, 0, 0});
  }

  struct BatchContext {
    BatchContext(platform::Env& env, std::ostream& err)
        : policy(err, false), wait(policy), st(env, policy, wait, policy) {}
    ~BatchContext() { st.areas.CloseAll(); }
    BatchPolicy policy;
    PromptsWaitObserver wait;
    StationContext st;
  };

  Status Start(BatchContext& c, std::optional<std::string> data = std::nullopt) {
    StartOptions o;
    o.terminal_arg = "99";
    o.current_folder = "/";
    o.home_folder = "/inst";
    o.data_folder = std::move(data);
    StartFrontEnd none;
    return StartStation(c.st, o, none);
  }

  platform::MemoryEnv env;
};

TEST_F(BatchStartTest, StartsWithoutAScreenAndKeepsASecondStationOut) {
  std::ostringstream err;
  BatchContext first(env, err);
  ASSERT_TRUE(Start(first).ok()) << err.str();
  EXPECT_EQ(err.str(), "");
  EXPECT_EQ(first.st.ctx.terminal, "99");
  EXPECT_EQ(first.st.ctx.data_folder, "/inst");
  EXPECT_EQ(first.st.ctx.work_folder, "/inst/TRAB99");

  std::ostringstream err2;
  BatchContext second(env, err2);
  const Status s = Start(second);
  EXPECT_TRUE(s.IsLocked()) << s.ToString();
  // The opener's own box about the folder list, then the start-up's.
  EXPECT_EQ(err2.str(),
            "dodu2020: ERRO: DIRET99.DBF em uso: o terminal 99 já está aberto em outra estação\n"
            "dodu2020: ERRO: " + TerminalInUseText("99") + "\n");
}

TEST_F(BatchStartTest, TheMissingDataFolderQuestionIsAnsweredNo) {
  {
    std::ostringstream err;
    BatchContext c(env, err);
    ASSERT_TRUE(Start(c).ok()) << err.str();
  }
  {
    auto table = store::Table::Open(env, "/inst/CONFIG.DBF", store::Sharing::kExclusive);
    ASSERT_TRUE(table.ok()) << table.status().ToString();
    auto r = (*table)->Read(store::RecNo{1});
    ASSERT_TRUE(r.ok());
    ASSERT_TRUE(PutFields(*r, {CharField("ROTADOANO", "/sumiu")}).ok());
    ASSERT_TRUE((*table)->Write(store::RecNo{1}, *r).ok());
  }
  std::ostringstream err;
  BatchContext c(env, err);
  const Status s = Start(c);
  EXPECT_TRUE(s.IsCancelled()) << s.ToString();
  EXPECT_EQ(err.str(),
            "dodu2020: Aviso: A Pasta /sumiu não foi encontrada! Sim - Assume: /inst Não - Sai "
            "do programa!\n");

  // A data folder named by the options asks nothing; one that is missing is told.
  std::ostringstream err2;
  BatchContext named(env, err2);
  EXPECT_TRUE(Start(named, "/inst").ok()) << err2.str();
  EXPECT_EQ(err2.str(), "");
}

TEST_F(BatchStartTest, AMissingDataFolderOfTheOptionsIsTold) {
  std::ostringstream err;
  BatchContext c(env, err);
  const Status s = Start(c, "/nada");
  EXPECT_TRUE(s.IsNotFound()) << s.ToString();
  EXPECT_EQ(err.str(), "dodu2020: ERRO: A Pasta /nada não foi encontrada!\n");
}

// A CPF change that a crash cut short is completed when a station starts, and
// the operator is told.
TEST_F(BatchStartTest, ACpfChangeCutShortIsCompletedAtStart) {
  const std::string old_cpf = "11144477735", new_cpf = "52998224725";
  {
    std::ostringstream err;
    BatchContext c(env, err);
    ASSERT_TRUE(Start(c).ok()) << err.str();
    store::WorkArea* reg = c.st.areas.Get(store::kRegisterArea);
    ASSERT_NE(reg, nullptr);
    ASSERT_TRUE(AppendFields(c.st.ctx, *reg, {CharField("CPF", old_cpf)}).ok());
  }
  const std::string intent = store::CpfChangeIntentPath("/inst", old_cpf);
  ASSERT_TRUE(platform::WriteFileAtomic(env, intent, old_cpf + " " + new_cpf + "\n").ok());

  std::ostringstream err;
  BatchContext c(env, err);
  ASSERT_TRUE(Start(c).ok()) << err.str();
  EXPECT_NE(err.str().find("A troca do CPF 11144477735, interrompida, foi completada."),
            std::string::npos)
      << err.str();
  EXPECT_FALSE(env.Exists(intent));
  store::WorkArea* reg = c.st.areas.Get(store::kRegisterArea);
  ASSERT_NE(reg, nullptr);
  ASSERT_TRUE(reg->SetOrder(1).ok());
  EXPECT_TRUE(reg->Seek(new_cpf).value_or(false));
  EXPECT_FALSE(reg->Seek(old_cpf).value_or(true));
}

}  // namespace
}  // namespace dodu::declaration
