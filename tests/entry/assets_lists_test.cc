// The lists the assets list opens: heirs' shares, instalments, the
// descriptions list and the losses.
#include <gtest/gtest.h>

#include "entry/assets_testutil.h"
#include "entry/edita.h"
#include "entry/record_browser.h"
#include "entry/record_write.h"
#include "store/opener.h"

namespace dodu::entry::testing {
namespace {

class AssetsListsTest : public AssetsTest {
 protected:
  void Heirs() {
    Put(people, {{"NOMEDEPEN", "Ana Herdeira"}, {"CODIDEPEN", "100"}, {"NRODEPEN", "1"},
                 {"CPFHERDE", "111.444.777-35"}});
    Put(people, {{"NOMEDEPEN", "Bruno Herdeiro"}, {"CODIDEPEN", "100"}, {"NRODEPEN", "2"},
                 {"CPFHERDE", "11.222.333/0001-81"}});
  }
  std::vector<store::Record> LiveRows(store::WorkArea& area) {
    std::vector<store::Record> out;
    Result<uint32_t> count = area.table().RefreshCount();
    for (uint32_t i = 1; count.ok() && i <= *count; ++i) {
      store::Record r = Read(area, store::RecNo{i});
      if (!r.deleted()) out.push_back(r);
    }
    return out;
  }
};

TEST_F(AssetsListsTest, ShareAppendedInTheHeirsListKeepsItsAsset) {
  // A share row appended in the heirs' shares list had no REFEREN: it was
  // written, then fell out of the list it was typed into.
  Put(assets, {{"I7_0", "10"}, {"I7_2", "Casa"}, {"I7_5", "11"}, {"I7_6", "5"}});
  Put(shares, {{"REFEREN", "5"}, {"NOMEDEPEN", "Ana"}, {"CODIGBEM", "11"}, {"PERCENT", "50"}});
  state.presets.asset_line = 5;
  Result<Profile> p = registry.Build(ec, 21, 2);
  ASSERT_TRUE(p.ok());
  RecordBrowser b(ec, *p, shares, p->rect);
  ENTRY_ASSERT_OK(b.Init());
  // The name column is frozen: a new row starts with its percentage.
  term.Feed("25{Enter}");
  ASSERT_TRUE(b.Handle(screen::Key(screen::KeyType::kDown)).ok());
  ASSERT_TRUE(b.Handle(term.ReadKey(0).value()).ok());
  ASSERT_EQ(b.rows().size(), 2u);
  const store::Record added = Read(shares, b.rows()[1]);
  EXPECT_EQ(added.GetNumber("PERCENT")->ToString(), "25");
  EXPECT_EQ(added.GetNumber("REFEREN")->ToString(), "5");
  EXPECT_EQ(*added.GetTrimmed("DESCRBEM"), "Casa");
}

TEST_F(AssetsListsTest, EstatePropertyGetsOneShareRowPerHeir) {
  CodeTables();
  Heirs();
  declaration.final_declaration = true;
  declaration.partition_date = *core::Date::FromDtos("20190815");
  store::RecNo house = Put(assets, {{"I7_0", "10"}, {"I7_1", "1"}, {"I7_2", "Casa"},
                                    {"I7_4", "300000"}, {"I7_5", "11"}, {"ENDEIMO", "Rua A"}});
  // The code column: the shares question (yes), the shares list (Esc), the
  // property window (Esc), the code edit (Esc), the list (Esc).
  term.Feed("{Right}{Right}{Right}{Right}{Enter}S{Esc}{Esc}{Esc}{Esc}");
  ASSERT_TRUE(EDITA(ec, registry, 5).ok());
  EXPECT_EQ(ScreenBoxes().front(),
            "Será informado nesse bem o percentual / de participação herdeiros?");
  EXPECT_EQ(Number(assets, house.value, "I7_6"), "1");
  const std::vector<store::Record> rows = LiveRows(shares);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(*rows[0].GetTrimmed("NOMEDEPEN"), "Ana Herdeira");
  EXPECT_EQ(*rows[1].GetTrimmed("CPFHERDE"), "11.222.333/0001-81");
  for (const store::Record& r : rows) {
    EXPECT_EQ(r.GetNumber("REFEREN")->ToString(), "1");
    EXPECT_EQ(*r.GetTrimmed("DESCRBEM"), "Casa");
    EXPECT_EQ(r.GetNumber("VALORBEM")->ToString(), "300000");
    EXPECT_EQ(*r.GetTrimmed("ENDEIMO"), "Rua A");
    EXPECT_EQ(r.GetDate("DATA_IMO")->Dtos(), "20190815");
  }

  // The second time the copies are refreshed, no rows are added.
  ENTRY_ASSERT_OK(WriteField(ec, assets, house, "I7_4", core::Decimal::FromInt(310000)));
  term.Feed("{Right}{Right}{Right}{Right}{Enter}S{Esc}{Esc}{Esc}{Esc}");
  ASSERT_TRUE(EDITA(ec, registry, 5).ok());
  EXPECT_EQ(ScreenBoxes()[ScreenBoxes().size() - 1],
            "Será alterado  nesse bem o percentual / de participação herdeiros?");
  ASSERT_EQ(LiveRows(shares).size(), 2u);
  EXPECT_EQ(LiveRows(shares)[0].GetNumber("VALORBEM")->ToString(), "310000");
}

TEST_F(AssetsListsTest, SharesNeedTheHeirsFirst) {
  CodeTables();
  declaration.final_declaration = true;
  Put(assets, {{"I7_0", "10"}, {"I7_1", "1"}, {"I7_5", "11"}});
  term.Feed("{Right}{Right}{Right}{Right}{Enter}S{Enter}{Esc}{Esc}{Esc}");
  ASSERT_TRUE(EDITA(ec, registry, 5).ok());
  ASSERT_GE(ScreenBoxes().size(), 2u);
  EXPECT_EQ(ScreenBoxes()[1], "Cadastre antes os nomes e CPF/CNPJ dos herdeiros");
  EXPECT_TRUE(LiveRows(shares).empty());
}

TEST_F(AssetsListsTest, InstalmentsOfAPropertyInDateOrder) {
  Put(assets, {{"I7_0", "10"}, {"I7_2", "Terreno"}, {"I7_5", "13"}, {"I7_6", "3"}});
  Put(shares, {{"REFEREN", "3"}, {"DATPARCE", "20190510"}, {"VALPARCE", "500"}});
  Put(shares, {{"REFEREN", "3"}, {"DATPARCE", "20190210"}, {"VALPARCE", "400"}});
  Put(shares, {{"REFEREN", "3"}, {"NOMEDEPEN", "Herdeiro"}, {"CODIGBEM", "13"}});  // a share
  Put(shares, {{"REFEREN", "4"}, {"DATPARCE", "20190110"}, {"VALPARCE", "1"}});  // another asset
  std::vector<std::string> shown;
  term.Feed("{Alt P}S");
  Result<Profile> p = registry.Build(ec, 5, 0);
  ASSERT_TRUE(p.ok());
  RecordBrowser b(ec, *p, assets, p->rect);
  ENTRY_ASSERT_OK(b.Init());
  // Inside the instalments: a new one typed on the append row (the full date
  // waits for Enter), then Esc.
  term.Feed("{Ctrl PgDn}{Down}01032019{Enter}{Esc}");
  ASSERT_TRUE(b.Handle(term.ReadKey(0).value()).ok());
  EXPECT_EQ(ScreenBoxes().front(), "Deseja lançar parcelas nesse imóvel?");
  std::vector<std::string> dates;
  for (const store::Record& r : LiveRows(shares)) {
    if (r.GetNumber("REFEREN")->ToString() == "3" && !r.GetDate("DATPARCE")->IsBlank()) {
      dates.push_back(r.GetDate("DATPARCE")->Dtos());
    }
  }
  EXPECT_EQ(dates, (std::vector<std::string>{"20190510", "20190210", "20190301"}));
  EXPECT_EQ(state.OPC, 5);
}

TEST_F(AssetsListsTest, DescriptionsListTakesAndGivesRows) {
  store::RecNo house =
      Put(assets, {{"I7_0", "10"}, {"I7_1", "1"}, {"I7_2", "Casa na praia"}, {"I7_5", "11"}});
  Put(assets, {{"I7_0", "20"}, {"I7_1", "2"}, {"I7_2", "Carro"}, {"I7_5", "21"}});
  // Ctrl Enter twice on the house: it goes into the list once.
  term.Feed("{Ctrl Enter}{Ctrl Enter}{Esc}");
  ASSERT_TRUE(EDITA(ec, registry, 5).ok());
  ENTRY_ASSERT_OK(store::ABERTURA(ctx, areas, 52));
  EXPECT_EQ(Live(*areas.Get(store::kAssetTextsArea), "DESCRICAO"),
            (std::vector<std::string>{"Casa na praia"}));
  areas.Close(store::kAssetTextsArea);
  // Alt F5, Ctrl Enter on the list's row: a new asset after the first line.
  term.Feed("{Alt F5}{Ctrl Enter}{Esc}");
  ASSERT_TRUE(EDITA(ec, registry, 5).ok());
  const std::vector<std::string> descriptions = Live(assets, "I7_2");
  ASSERT_EQ(descriptions.size(), 3u);
  EXPECT_EQ(descriptions[2], "Casa na praia");
  EXPECT_EQ(Number(assets, 3, "I7_5"), "11");
  EXPECT_EQ(Number(assets, 3, "I7_0"), "11");
  EXPECT_EQ(Number(assets, house.value, "I7_0"), "10");
}

TEST_F(AssetsListsTest, LossesListAfterItsCheck) {
  Put(losses, {{"DESCRICAO", "Ações 2017"}, {"PREJUIZO", "1500.50"}});
  Put(assets, {{"I7_0", "10"}, {"I7_2", "Casa"}});
  int checked = 0, changed = 0;
  bool allow = false;
  hooks->losses_check = [&](EntryContext&) { return ++checked, allow; };
  hooks->losses_changed = [&] { ++changed; };
  // Refused by the check: no list, nothing to leave.
  term.Feed("{Alt F6}{Esc}");
  ASSERT_TRUE(EDITA(ec, registry, 5).ok());
  EXPECT_EQ(checked, 1);
  // Allowed: the list runs (Esc leaves it), then the losses total is asked for.
  allow = true;
  term.Feed("{Alt F6}{Esc}{Esc}");
  ASSERT_TRUE(EDITA(ec, registry, 5).ok());
  EXPECT_EQ(checked, 2);
  EXPECT_EQ(changed, 2);
}

}  // namespace
}  // namespace dodu::entry::testing
