// The assets and debts lists on real work copies: their column rules, the
// complementary details and their mark, the delete cascade, the heirs'
// shares, the instalments and the descriptions list.
#include <gtest/gtest.h>

#include "core/ids.h"
#include "entry/assets_details.h"
#include "entry/assets_testutil.h"
#include "entry/edita.h"
#include "entry/record_browser.h"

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

}  // namespace
}  // namespace dodu::entry::testing
