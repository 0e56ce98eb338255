// F5 of the selection: the corrected tax list over the register of the data
// folder, table 44 held while it runs.
#include "shell/internal/corrected_list.h"

#include <gtest/gtest.h>

#include <map>

#include "selection_testutil.h"
#include "store/selic_register.h"
#include "store/work_areas.h"

namespace dodu::shell {
namespace {

using core::Decimal;

class CorrectedListTest : public testing::SelectionFixture {
 protected:
  void SetUp() override {
    UseCorrectedList(s, [this] { return december_; });
  }

  // Table 51 with every month of 2020 up to `last` at 0.30 %: from the
  // deadline (30/06/2020) to a payment in December the interest is 1 % plus
  // July to November, 2.5 %.
  void Selic(int last) {
    auto t = store::Table::Create(*env, platform::JoinPath(inst, "UFIRM.DBF"),
                                  store::FindTable(51)->layout, store::Sharing::kShared);
    ASSERT_TRUE(t.ok());
    for (int m = 1; m <= last; ++m) {
      store::Record r = (*t)->BlankRecord();
      ASSERT_TRUE(r.PutText("ANOMES", *store::AnoMes(2020, m)).ok());
      ASSERT_TRUE(r.PutNumber("TJM", *Decimal::Parse("0.30")).ok());
      auto n = (*t)->Append(r);
      ASSERT_TRUE(n.ok());
      (*t)->UnlockRecord(*n);
    }
  }

  // The register of the data folder, open as the selection holds it.
  void Register(const std::vector<std::tuple<std::string, std::string, const char*, int>>& rows) {
    ASSERT_TRUE(store::MUDADIR(ctx, areas, data, "").ok());
    for (const auto& [cpf, name, balance, quotas] : rows) {
      ASSERT_TRUE(declaration::AppendFields(
                      ctx, *areas.Get(store::kRegisterArea),
                      {declaration::CharField("CPF", cpf), declaration::CharField("NOMECONTR", name),
                       declaration::NumericField("IMPPGRE", *Decimal::Parse(balance)),
                       declaration::NumericField("QTD_QUOTA", quotas)})
                      .ok());
    }
  }

  // CPF -> {IMPOSTO, RESTITU, CORRIGI} of table 44 as the list left it.
  std::map<std::string, std::vector<std::string>> Lines() {
    std::map<std::string, std::vector<std::string>> out;
    store::WorkAreas other;
    EXPECT_TRUE(store::ABERTURA(ctx, other, 44).ok());
    store::WorkArea* list = other.Get(store::kCorrectedTaxArea);
    if (list == nullptr) return out;
    for (uint32_t i = 1; i <= *list->table().RefreshCount(); ++i) {
      store::Record r = *list->table().Read(store::RecNo{i});
      if (r.deleted()) continue;
      out[*r.GetTrimmed("CPF")] = {r.GetNumber("IMPOSTO")->ToFixed(2),
                                   r.GetNumber("RESTITU")->ToFixed(2),
                                   r.GetNumber("CORRIGI")->ToFixed(2)};
    }
    return out;
  }

  const core::Date december_ = *core::Date::FromYmd(2020, 12, 15);
};

TEST_F(CorrectedListTest, EachBalanceCorrectedToToday) {
  Selic(11);
  const std::string refund = testing::Cpf("111444777"), quotas = testing::Cpf("529982247"),
                    none = testing::Cpf("123456789"), even = testing::Cpf("987654321");
  Register({{refund, "ANA", "-1000.00", 0},
            {quotas, "BRUNO", "900.00", 3},
            {none, "CARLA", "500.00", 0},  // a tax to pay with no quotas: one quota
            {even, "DANIEL", "0", 1}});
  // The list as shown: the script runs out while it waits in the browse.
  EXPECT_THROW((void)IMPCORRIG(s, december_), screen::ScriptExhausted);
  const std::string screen = term.DumpUtf8();
  EXPECT_NE(screen.find("Imposto ou devolução atualizado"), std::string::npos) << screen;
  EXPECT_NE(screen.find("1.025,00"), std::string::npos) << screen;
  areas.Close(store::kCorrectedTaxArea);
  // Run again and left with Esc.
  term.Feed("{Esc}");
  ASSERT_TRUE(IMPCORRIG(s, december_).ok());
  EXPECT_EQ(areas.Get(store::kCorrectedTaxArea), nullptr);  // closed again
  const auto lines = Lines();
  EXPECT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines.at(refund), (std::vector<std::string>{"0.00", "1000.00", "1025.00"}));
  EXPECT_EQ(lines.at(quotas), (std::vector<std::string>{"300.00", "0.00", "307.50"}));
  EXPECT_EQ(lines.at(none), (std::vector<std::string>{"500.00", "0.00", "512.50"}));
}

TEST_F(CorrectedListTest, CtrlEnterOpensTheRefundPageOfTheLine) {
  std::vector<std::pair<std::string, std::string>> opened;
  UseCorrectedList(s, [this] { return december_; },
                   [&](const std::string& cpf, const core::Date& birth) {
                     opened.emplace_back(cpf, birth.ToDmy());
                   });
  Selic(11);
  const std::string cpf = testing::Cpf("111444777");
  Register({{cpf, "ANA", "-1000.00", 0}});
  term.Feed("{Ctrl Enter}{Esc}");
  ASSERT_TRUE(IMPCORRIG(s, december_).ok());
  // The register line had no birth date.
  EXPECT_EQ(opened, (std::vector<std::pair<std::string, std::string>>{{cpf, "  /  /    "}}));
}

TEST_F(CorrectedListTest, NeedsThePreviousMonthsRate) {
  Selic(10);  // November missing in December
  Register({{testing::Cpf("111444777"), "ANA", "-1000.00", 0}});
  term.Feed("{Enter}");
  Status st = IMPCORRIG(s, december_);
  EXPECT_TRUE(st.IsCancelled()) << st.ToString();
  EXPECT_EQ(BoxFirstLines(),
            std::vector<std::string>{"Atenção! A tabela da Selic não está atualizada."});
  EXPECT_TRUE(Lines().empty());
}

TEST_F(CorrectedListTest, ASecondStationIsTurnedAway) {
  Selic(11);
  Register({{testing::Cpf("111444777"), "ANA", "-1000.00", 0}});
  store::WorkAreas first_station;
  ASSERT_TRUE(store::ABERTURA(ctx, first_station, 44).ok());
  // One box says why the list stops: the opener used to name the held table
  // in a box of its own first.
  term.Feed("{Enter}");
  Status st = IMPCORRIG(s, december_);
  EXPECT_TRUE(st.IsLocked()) << st.ToString();
  EXPECT_EQ(BoxFirstLines(), std::vector<std::string>{"Opção sendo usada em outro terminal"});
}

}  // namespace
}  // namespace dodu::shell
