// The assets and debts lists on real work copies: their column rules, the
// complementary details and their mark, the delete cascade, the heirs'
// shares, the instalments and the descriptions list.
#include <gtest/gtest.h>

#include "core/ids.h"
#include "entry/assets_testutil.h"
#include "entry/edita.h"
#include "entry/internal/assets_details.h"
#include "entry/record_browser.h"
#include "store/opener.h"

namespace dodu::entry::testing {
namespace {

// ---- the mark of the complementary details ----

TEST_F(AssetsTest, DetailsMarkByKind) {
  struct Case {
    const char* name;
    AssetKind kind;
    int code;
    Fields fields;
    const char* mark;
    const char* message;
  };
  const Fields address = {{"ENDEIMO", "Rua A"}, {"NUMIMO", "10"},    {"BAIRIMO", "Centro"},
                          {"MUNICIMO", "Santos"}, {"AREAIMO", "80"}, {"UNIDADE", "S"}};
  auto with = [&](Fields extra) {
    Fields f = address;
    f.insert(f.end(), extra.begin(), extra.end());
    return f;
  };
  const Case cases[] = {
      {"property 11 complete", AssetKind::kProperty, 11,
       with({{"DATA_IMO", "20100301"}, {"REG_IPTU", "123"}}), "S", ""},
      {"property 11 without IPTU stays partial", AssetKind::kProperty, 11,
       with({{"DATA_IMO", "20100301"}}), "P", ""},
      {"property 11 with nothing", AssetKind::kProperty, 11, {}, "P", ""},
      {"property 17: the address is enough", AssetKind::kProperty, 17, address, "S", ""},
      {"property 14 needs the NIRF", AssetKind::kProperty, 14,
       with({{"DATA_IMO", "20100301"}}), "P", ""},
      {"property 14 complete", AssetKind::kProperty, 14,
       with({{"DATA_IMO", "20100301"}, {"REG_NIRF", "12345679"}}), "S", ""},
      {"property 16 address and date", AssetKind::kProperty, 16,
       with({{"DATA_IMO", "20100301"}}), "S", ""},
      {"property abroad needs the registry book", AssetKind::kProperty, 11,
       with({{"I7_7", "S"}, {"DATA_IMO", "20100301"}}), "P", ""},
      {"property abroad complete", AssetKind::kProperty, 11,
       with({{"I7_7", "S"}, {"DATA_IMO", "20100301"}, {"LIVRORG", "L-2"}}), "S", ""},
      {"no details needed", AssetKind::kNone, 99, {}, "S", ""},
      {"vehicle with a Renavam", AssetKind::kVehicle, 21, {{"RENAVAM", "00123456789"}}, "S",
       ""},
      {"vehicle without", AssetKind::kVehicle, 21, {}, "N", ""},
      {"vehicle abroad by its registration", AssetKind::kVehicle, 21,
       {{"I7_7", "S"}, {"REG_AVI", "ABC-123"}}, "S", ""},
      {"boat", AssetKind::kBoat, 31, {{"REG_BAR", "B-1"}}, "S", ""},
      {"bank account complete", AssetKind::kBankAccount, 61,
       {{"NROBANCO", "341"}, {"AGENCBAN", "1234"}, {"CONTABAN", "98765"}}, "S", ""},
      {"bank account without the bank", AssetKind::kBankAccount, 61,
       {{"AGENCBAN", "1234"}, {"CONTABAN", "98765"}}, "P",
       "Preencha corretamente as Informações Bancarias"},
      {"company without its CNPJ", AssetKind::kCompany, 31, {}, "N",
       "Preencher o CNPJ é obrigatório!"},
      {"person with a CPF", AssetKind::kPersonOrCompany, 51, {{"CPF_CNPJ", "123.456.789-09"}},
       "S", ""},
      {"person without", AssetKind::kPersonOrCompany, 51, {}, "N",
       "Preencher o CPF ou CNPJ é obrigatório!"},
  };
  for (const Case& c : cases) {
    store::Record r = assets.table().BlankRecord();
    Fill(r, c.fields);
    const DetailsMark m = MarkOfDetails(c.kind, c.code, r);
    EXPECT_EQ(m.mark, c.mark) << c.name;
    EXPECT_EQ(m.message.empty() ? "" : core::Cp850ToUtf8(m.message[0]), c.message) << c.name;
  }
}

TEST(AssetKindTest, PropertiesByCodeOthersByTheTable) {
  EXPECT_EQ(KindOfAsset(1, 0), AssetKind::kProperty);
  EXPECT_EQ(KindOfAsset(19, 5), AssetKind::kProperty);
  EXPECT_EQ(KindOfAsset(21, 2), AssetKind::kVehicle);
  EXPECT_EQ(KindOfAsset(61, 5), AssetKind::kBankAccount);
  EXPECT_EQ(KindOfAsset(99, 0), AssetKind::kNone);
  EXPECT_EQ(KindOfAsset(99, 9), AssetKind::kNone);
}

TEST_F(AssetsTest, PropertyNumbersContinueFromTheLargest) {
  Put(assets, {{"I7_0", "10"}, {"I7_6", "4"}});
  Put(assets, {{"I7_0", "20"}});
  Put(assets, {{"I7_0", "30"}, {"I7_6", "2"}});
  Put(assets, {{"I7_0", "40"}});
  ENTRY_ASSERT_OK(NumberProperties(ec, assets));
  EXPECT_EQ(Number(assets, 2, "I7_6"), "5");
  EXPECT_EQ(Number(assets, 4, "I7_6"), "6");
  EXPECT_EQ(Number(assets, 1, "I7_6"), "4");
}

// ---- column rules ----

TEST_F(AssetsTest, MarkAndAbroadColumnsTakeOnlyTheirLetters) {
  struct Case {
    const char* keys;  // from the first column of the only row
    const char* field;
    const char* stored;
    const char* box;  // "" for none
  } cases[] = {
      {"{Right}{Right}{Right}{Right}{Right}P", "JA_FEZ", "P", ""},
      {"{Right}{Right}{Right}{Right}{Right}X{Enter}", "JA_FEZ", "",
       "Marque nessa coluna com: / Letra S dados totalmente preenchidos  / "
       "Letra P dados parcialmente preenchidos  / Letra N nada foi preenchido"},
      {"{Right}{Right}{Right}{Right}{Right}{Right}S{Enter}", "I7_7", "S",
       "Informe no Campo ao lado o Código do País"},
      {"{Right}{Right}{Right}{Right}{Right}{Right}N{Enter}", "I7_7", "",
       "Marque com a letra S(sim) se o bem está no exterior / "
       "ou deixe em branco se está no Brasil.             "},
  };
  for (const Case& c : cases) {
    store::RecNo n = Put(assets, {{"I7_0", "10"}, {"I7_1", "1"}, {"I7_2", "Casa"}});
    term.Feed(std::string(c.keys) + "{Esc}");
    const size_t boxes = ScreenBoxes().size();
    ASSERT_TRUE(EDITA(ec, registry, 5).ok()) << c.keys;
    EXPECT_EQ(Text(assets, n.value, c.field), c.stored) << c.keys;
    const std::vector<std::string> shown = ScreenBoxes();
    EXPECT_EQ(shown.size() > boxes ? shown.back() : "", c.box) << c.keys;
    ENTRY_ASSERT_OK(DeleteUnderLock(ec, assets, n));
  }
}

TEST_F(AssetsTest, CodeColumnsLookTheCodeUpOrOpenTheList) {
  CodeTables();
  store::RecNo n = Put(debts, {{"I8_0", "10"}, {"I8_1", "1"}, {"I8_2", "Financiamento"}});
  // Found: written, its description on the status line.
  term.Feed("{Right}{Right}{Right}{Right}{Right}11{Enter}{Esc}");
  ASSERT_TRUE(EDITA(ec, registry, 6).ok());
  EXPECT_EQ(Number(debts, n.value, "I8_5"), "11");
  EXPECT_EQ(term.status_part(0), core::Cp850("Estabelecimento bancário"));
  // Not found: the list opens; leaving it without a choice keeps the edit
  // open, and Esc leaves the code as it was.
  term.Feed("{Right}{Right}{Right}{Right}{Right}77{Enter}{Esc}{Esc}{Esc}");
  ASSERT_TRUE(EDITA(ec, registry, 6).ok());
  EXPECT_EQ(Number(debts, n.value, "I8_5"), "11");
  // Chosen from the list: the list's code goes in.
  term.Feed("{Right}{Right}{Right}{Right}{Right}77{Enter}{Enter}{Esc}");
  ASSERT_TRUE(EDITA(ec, registry, 6).ok());
  EXPECT_EQ(Number(debts, n.value, "I8_5"), "11");
}

TEST_F(AssetsTest, ValueEditsRefreshTheTotals) {
  store::RecNo n = Put(assets, {{"I7_0", "10"}, {"I7_1", "1"}, {"I7_2", "Casa"}});
  term.Feed("{Right}{Right}{Right}150000{Enter}{Esc}");
  ASSERT_TRUE(EDITA(ec, registry, 5).ok());
  EXPECT_EQ(Number(assets, n.value, "I7_4"), "150000");
  EXPECT_EQ(totals_changed, 1);
}

TEST_F(AssetsTest, PastedLinesBecomeAssetsAndALineNumberMovesItsRow) {
  term.set_clipboard_text("Casa\r\nCarro\r\nTerreno\r\n");
  term.Feed("{Alt Down}{Esc}");
  ASSERT_TRUE(EDITA(ec, registry, 5).ok());
  EXPECT_EQ(Live(assets, "I7_2"), (std::vector<std::string>{"Casa", "Carro", "Terreno"}));
  EXPECT_EQ(Number(assets, 1, "I7_0") + Number(assets, 2, "I7_0") + Number(assets, 3, "I7_0"),
            "102030");

  // The house's line becomes 25: it moves between the car and the land, and
  // the highlight goes with it.
  Result<Profile> p = registry.Build(ec, 5, 0);
  ASSERT_TRUE(p.ok());
  RecordBrowser b(ec, *p, assets, p->rect);
  ENTRY_ASSERT_OK(b.Init());
  b.SetCursor(0, 8);
  ASSERT_EQ(b.compiled(8).column().field, "I7_0");
  term.Feed("25{Enter}");
  ASSERT_TRUE(b.Handle(term.ReadKey(0).value()).ok());
  ASSERT_EQ(b.rows().size(), 3u);
  EXPECT_EQ(b.rows()[1].value, 1u);
  EXPECT_EQ(b.current_recno()->value, 1u);
}

// ---- complementary details ----

TEST_F(AssetsTest, VehicleDetailsEarnTheMarkWithTheRenavam) {
  CodeTables();
  const std::string base = "0012345678";
  const std::string renavam = base + *core::RenavamDigit(base);
  store::RecNo with = Put(assets, {{"I7_0", "10"}, {"I7_1", "1"}, {"I7_5", "21"}});
  store::RecNo without = Put(assets, {{"I7_0", "20"}, {"I7_1", "2"}, {"I7_5", "21"}});
  // Entering the code column asks the details first; Esc then leaves the
  // code as it is.
  term.Feed("{Right}{Right}{Right}{Right}{Enter}" + renavam + "{Enter}{Esc}" +
            "{Down}{Enter}{Enter}{Enter}{Esc}{Esc}");
  ASSERT_TRUE(EDITA(ec, registry, 5).ok());
  EXPECT_EQ(Text(assets, with.value, "RENAVAM"), renavam);
  EXPECT_EQ(Text(assets, with.value, "JA_FEZ"), "S");
  EXPECT_EQ(Text(assets, without.value, "JA_FEZ"), "N");
  EXPECT_EQ(Number(assets, with.value, "I7_6"), "1");
}

// Fault: a property's window comes back until Esc, and Esc put back everything
// typed in it since it was last drawn, so an address typed and left with Esc
// was lost (the mark still said "P").
TEST_F(AssetsTest, PropertyDetailsKeepWhatWasTypedWhenEscClosesTheWindow) {
  CodeTables();
  store::RecNo n = Put(assets, {{"I7_0", "10"}, {"I7_1", "1"}, {"I7_5", "11"}});
  // Over the postcode to the street, the number, then Esc in the complement;
  // Esc leaves the code as it is, and the list.
  term.Feed("{Right}{Right}{Right}{Right}{Enter}{Enter}RUA DAS FLORES{Enter}120{Enter}AP{Esc}"
            "{Esc}{Esc}");
  ASSERT_TRUE(EDITA(ec, registry, 5).ok());
  EXPECT_EQ(Text(assets, n.value, "ENDEIMO"), "RUA DAS FLORES");
  EXPECT_EQ(Text(assets, n.value, "NUMIMO"), "120");
  EXPECT_EQ(Text(assets, n.value, "COMPIMO"), "");  // still being typed
  EXPECT_EQ(Text(assets, n.value, "JA_FEZ"), "P");
}

TEST_F(AssetsTest, BankAccountDetailsTakeTheBankFromItsTableAndRememberIt) {
  CodeTables();
  Reference(55, {{{"NUMBAN", "341"}, {"NOMEBAN", "BANCO EXEMPLO"}, {"CNPJBAN", "60.701.190/0001-04"}}});
  store::RecNo n = Put(assets, {{"I7_0", "10"}, {"I7_1", "1"}, {"I7_5", "61"}});
  // Number (found: name and CNPJ filled), agency, account, digits, then
  // Enter over the CNPJ and the name; Esc leaves the code as it is.
  term.Feed("{Right}{Right}{Right}{Right}{Enter}341123498765{Enter}12{Enter}{Enter}{Esc}{Esc}");
  ASSERT_TRUE(EDITA(ec, registry, 5).ok());
  EXPECT_EQ(Text(assets, n.value, "REG_AVI"), "BANCO EXEMPLO");
  EXPECT_EQ(Text(assets, n.value, "CPF_CNPJ"), "60701190000104");
  EXPECT_EQ(Text(assets, n.value, "CONTABAN"), "98765");
  EXPECT_EQ(Text(assets, n.value, "JA_FEZ"), "S");
  ENTRY_ASSERT_OK(store::ABERTURA(ctx, areas, 77));
  EXPECT_EQ(Live(*areas.Get(store::kBanksArea), "CNPJ"),
            (std::vector<std::string>{"60.701.190/0001-04"}));
  areas.Close(store::kBanksArea);
}

// ---- delete ----

TEST_F(AssetsTest, DeletingAnAssetTakesItsGainsAndOnlyTheirCostItems) {
  // Cost items were removed by gain number alone: the cost items of
  // variable income (gain number 0) and of other gains went with any gain
  // of that number. Only the deleted gains' own cost items may go.
  store::RecNo house =
      Put(assets, {{"I7_0", "10"}, {"I7_1", "1"}, {"I7_2", "Casa"}, {"I7_6", "5"}});
  store::RecNo car = Put(assets, {{"I7_0", "20"}, {"I7_1", "2"}, {"I7_2", "Carro"}});
  store::RecNo sold = Put(gains, {{"BEM_NRO", "1"}, {"TIPO_BEM", "1"}, {"NRO_ITEM", "1"}});
  store::RecNo other = Put(gains, {{"BEM_NRO", "2"}, {"TIPO_BEM", "2"}, {"NRO_ITEM", "2"}});
  store::RecNo variable =
      Put(gains, {{"BEM_NRO", "0"}, {"RVAR_NRO", "3"}, {"TIPO_BEM", "4"}, {"DAY_TRADE", "1"}});
  store::RecNo cost_sold = Put(costs, {{"BEM_NRO", "1"}, {"VALOR_CUST", "100"}});
  store::RecNo cost_other = Put(costs, {{"BEM_NRO", "2"}, {"VALOR_CUST", "200"}});
  store::RecNo cost_variable = Put(costs, {{"BEM_NRO", "0"}, {"RVAR_NRO", "3"}});
  store::RecNo share = Put(shares, {{"REFEREN", "5"}, {"NOMEDEPEN", "Filho"}});
  store::RecNo other_share = Put(shares, {{"REFEREN", "7"}, {"NOMEDEPEN", "Filha"}});

  // Refused: everything stays.
  term.Feed("{Del}N{Esc}");
  ASSERT_TRUE(EDITA(ec, registry, 5).ok());
  EXPECT_EQ(Live(assets, "I7_2"), (std::vector<std::string>{"Casa", "Carro"}));
  EXPECT_EQ(ScreenBoxes().back(),
            "Esse bem tem Ganho Capital, Parcelas/Herdeiros  / "
            "que também serão retirados. Exclui mesmo assim? ");

  term.Feed("{Del}S{Esc}");
  ASSERT_TRUE(EDITA(ec, registry, 5).ok());
  EXPECT_TRUE(Read(assets, house).deleted());
  EXPECT_TRUE(Read(gains, sold).deleted());
  EXPECT_TRUE(Read(costs, cost_sold).deleted());
  EXPECT_TRUE(Read(shares, share).deleted());
  for (auto [area, n] : {std::pair{&gains, other}, {&gains, variable}, {&costs, cost_other},
                         {&costs, cost_variable}, {&shares, other_share}}) {
    EXPECT_FALSE(Read(*area, n).deleted()) << n.value;
  }
  // The lines start again at 10.
  EXPECT_EQ(Number(assets, car.value, "I7_0"), "10");
  EXPECT_GE(totals_changed, 1);
}

TEST_F(AssetsTest, DeletingADebtRenumbersTheLines) {
  Put(debts, {{"I8_0", "10"}, {"I8_2", "A"}});
  Put(debts, {{"I8_0", "20"}, {"I8_2", "B"}});
  store::RecNo c = Put(debts, {{"I8_0", "35"}, {"I8_2", "C"}});
  term.Feed("{Del}S{Esc}");
  ASSERT_TRUE(EDITA(ec, registry, 6).ok());
  EXPECT_EQ(ScreenBoxes().back(), "Confirma a Exclusão dessa linha?");
  EXPECT_EQ(Live(debts, "I8_2"), (std::vector<std::string>{"B", "C"}));
  EXPECT_EQ(Number(debts, 2, "I8_0"), "10");
  EXPECT_EQ(Number(debts, c.value, "I8_0"), "20");
}

}  // namespace
}  // namespace dodu::entry::testing
