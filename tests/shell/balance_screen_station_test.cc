// Screen 10's tables on an open declaration: the wealth-sign expenses rebuilt
// from the assets and the asset-code table, their yearly total, and the
// detail table emptied before each window.
#include <gtest/gtest.h>

#include "core/codepage.h"
#include "entry/record_browser.h"
#include "platform/memory_env.h"
#include "screen/virtual_terminal.h"
#include "shell/internal/balance_screen.h"
#include "declaration/testutil.h"
#include "store/catalogue.h"
#include "store/table.h"
#include "store/work_areas.h"

namespace dodu::shell {
namespace {

using namespace testing;
using namespace declaration::testing;
using namespace core::literals;

class BalanceStationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mem.fake_clock().Set({2020, 5, 10, 10, 0, 0});
    MakeFolders(mem, "");
    Put(st, 9, kCpfA, {{"NOMECONTR", "ANA"}});
    // A house worth 120,000.00 (code 11, which has an upkeep description) on
    // two rows, the code on the second; a car whose code has none.
    Put(st, 4, kCpfA, {{"I7_0", "10"}, {"I7_1", "1"}, {"I7_2", "CASA NA PRAIA"},
                       {"I7_4", "120000.00"}});
    Put(st, 4, kCpfA, {{"I7_0", "20"}, {"I7_1", "0"}, {"I7_2", "CONTINUACAO"}, {"I7_5", "11"}});
    Put(st, 4, kCpfA, {{"I7_0", "30"}, {"I7_1", "2"}, {"I7_2", "CARRO"}, {"I7_4", "60000.00"},
                       {"I7_5", "21"}});
    auto codes = store::Table::Create(mem, "/inst/CODBENS.DBF", store::FindTable(46)->layout,
                                      store::Sharing::kExclusive);
    ASSERT_TRUE(codes.ok()) << codes.status().ToString();
    for (auto [code, expense] : {std::pair{11, "IPTU E CONDOMINIO"}, std::pair{21, ""}}) {
      store::Record r = (*codes)->BlankRecord();
      D_ASSERT_OK(r.PutNumber("CODBEM", core::Decimal::FromInt(code)));
      D_ASSERT_OK(r.PutText("DESPBEM", expense));
      ASSERT_TRUE((*codes)->Append(r).ok());
    }
    codes->reset();
    session = st.Session();
    D_ASSERT_OK(session->Load({declaration::LoadKind::kExisting, kCpfA, "ANA", 11}));
    state.cpf = kCpfA;
  }

  std::vector<store::Record> Live(store::WorkAreaId area) {
    std::vector<store::Record> out;
    store::Table& t = st.areas.Get(area)->table();
    for (uint32_t i = 1; i <= *t.RefreshCount(); ++i) {
      store::Record r = *t.Read(store::RecNo{i});
      if (!r.deleted()) out.push_back(r);
    }
    return out;
  }

  platform::MemoryEnv mem;
  SessionStation st{mem, ""};
  std::unique_ptr<declaration::DeclarationSession> session;
  screen::ManualClock clock;
  screen::VirtualTerminal term{clock};
  screen::Toolkit tk{term};
  entry::EntryState state;
  entry::EntryContext ec{tk, st.ctx, st.areas, state};
};

TEST_F(BalanceStationTest, UpkeepRowsComeFromTheAssetsAndRebuildingReplacesThem) {
  D_ASSERT_OK(RebuildUpkeep(ec));
  D_ASSERT_OK(RebuildUpkeep(ec));  // Alt B again: the same single row
  std::vector<store::Record> rows = Live(store::kUpkeepArea);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(*rows[0].GetTrimmed("DESCRITEM"), "CASA NA PRAIA");
  EXPECT_EQ(*rows[0].GetTrimmed("DESCDESP"), "IPTU E CONDOMINIO");
  EXPECT_EQ(*rows[0].GetTrimmed("CPF"), kCpfA);
  EXPECT_EQ(*rows[0].GetNumber("VALODESP"), "1000.00"_dec);
  Result<core::Decimal> total = UpkeepTotal(*st.areas.Get(store::kUpkeepArea));
  ASSERT_TRUE(total.ok());
  EXPECT_EQ(*total, "12000.00"_dec);
}

TEST_F(BalanceStationTest, DetailTableHoldsOnlyTheLastWindowsRows) {
  tax::DetailWindow first, second;
  first.rows = {{"A", "1.00"_dec, {}, {}}, {"B", "2.00"_dec, {}, {}}};
  second.rows = {{"Total", "3.00"_dec, "10.00"_dec, "20.00"_dec}};
  D_ASSERT_OK(FillDetailTable(ec, first));
  D_ASSERT_OK(FillDetailTable(ec, second));
  std::vector<store::Record> rows = Live(store::kUpkeepDetailArea);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(*rows[0].GetTrimmed("DESCRICAO"), "Total");
  EXPECT_EQ(*rows[0].GetNumber("VALORDOC"), "3.00"_dec);
  EXPECT_EQ(*rows[0].GetNumber("PERCDESP"), "10.00"_dec);
  EXPECT_EQ(*rows[0].GetNumber("PERCRECE"), "20.00"_dec);
}

// Faults: the window's labels went into the detail table as UTF-8 bytes and
// showed as "Varia├º├úo nos Bens"; and the window was too narrow for the
// "% REC." column, so an expense window never showed the receipts' share.
TEST_F(BalanceStationTest, DetailWindowShowsItsAccentsAndBothShares) {
  tax::DetailWindow w;
  w.expense_window = true;
  w.rows = {{" Variação nos Bens ", "50000.00"_dec, "71.43"_dec, "12.50"_dec}};
  D_ASSERT_OK(FillDetailTable(ec, w));
  EXPECT_EQ(*Live(store::kUpkeepDetailArea)[0].GetTrimmed("DESCRICAO"),
            core::Cp850(" Variação nos Bens"));
  entry::ProfileRegistry profiles;
  RegisterBalanceProfiles(profiles);
  Result<entry::Profile> p = profiles.Build(ec, kDetailProfile, 0);  // an expense window
  ASSERT_TRUE(p.ok()) << p.status().ToString();
  entry::RecordBrowser b(ec, *p, *st.areas.Get(store::WorkAreaId::OfTable(kDetailTable)), p->rect);
  D_ASSERT_OK(b.Init());
  b.Draw();
  const int top = p->rect.top;
  const std::string heading = term.RowUtf8(top + 1), row = term.RowUtf8(top + 3);
  EXPECT_NE(heading.find("% DESP"), std::string::npos) << term.DumpUtf8();
  EXPECT_NE(heading.find("% REC."), std::string::npos) << heading;
  EXPECT_NE(row.find(" Variação nos Bens"), std::string::npos) << row;
  EXPECT_NE(row.find("71,43"), std::string::npos) << row;
  EXPECT_NE(row.find("12,50"), std::string::npos) << row;
}

}  // namespace
}  // namespace dodu::shell
