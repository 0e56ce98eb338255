// Whole sales typed in GANHO3, figures worked by hand: a sale of an earlier
// year receiving its deferred value, a dependant's asset sold abroad and a
// foreign currency sale.
#include <gtest/gtest.h>

#include "shell/gain_screen_testutil.h"

namespace dodu::shell::testing {
namespace {

using GainScenarioTest = GainScreenTest;

// A car sold on 10/06/2018 for 100.000,00 with 2.000,00 of brokerage, bought
// for 58.800,00: gain 39.200,00 of the net 98.000,00, 40 % taxable (typed, as
// the earlier year's declaration worked it out). 40.000,00 were received in
// 2018 and 60.000,00 deferred; 800,00 of the brokerage was deducted in 2018.
// The window refuses 2.500,00 of earlier brokerage (above the 2.000,00
// declared) and takes 800,00. By hand:
//   earlier gain GANHOAN = (40.000,00 - 800,00) x 40 % = 15.680,00
//   taxable gain (100.000,00 - 2.000,00) x 40 % = 39.200,00, tax 15 % 5.880,00
//   March 30.000,00 less 600,00 of brokerage: x 40 % = 11.760,00, tax 1.764,00
//   August the same: 11.760,00 and 1.764,00; the year 23.520,00 and 3.528,00
//   the 60.000,00 deferred are all received: the last instalment 20/08/2019
//   tax on the deferred value (60.000,00 - (2.000,00 - 800,00)) x 40 % = 23.520,00
//   x 15 % = 3.528,00
TEST_F(GainScenarioTest, EarlierYearSaleReceivesItsDeferredValue) {
  AddTaxpayer();
  Open();
  RunScreen8(2,
             "{Enter}N529.982.247-25{Enter}COMPRADOR{Enter}"  // one buyer
             "{Enter}{Enter}"                   // item 0, and its note
             "Carro sedan{Enter}{Enter}"        // description, nature 1
             "N"                                // not subject to registry
             "0103201510062018"                 // bought, sold in 2018
             "S"                                // instalments received this year
             "100000{Enter}2000{Enter}"         // sale value, brokerage
             "N58800{Enter}"                    // one parcel, its cost
             "S"                                // an instalment sale
             "40{Enter}N{Enter}"                // 40 % taxable, not in the assets, no gain typed
             "100000{Enter}60000{Enter}"        // earlier sale and deferred value: the window
             "2500{Enter}{Enter}"               // refused, its box closed
             "{Ctrl Y}800{Enter}"               // accepted: the pass opens the grid
             "{Down}{Down}15{Enter}30000{Enter}600{Enter}"                    // March
             "{Down}{Down}{Down}{Down}{Down}{Ctrl Home}20{Enter}30000{Enter}600{Enter}"  // August
             "{Esc}"                            // the grid left: the gain computed
             "{Esc}{Esc}");                     // the gain and the list left
  EXPECT_TRUE(ShowedBox("O valor da corretagem anterior não pode ser maior que o valor da "
                        "corretagem de R$ 2.000,00"))
      << ::testing::PrintToString(Boxes());
  const std::vector<store::Record> gains = Live(7);
  ASSERT_EQ(gains.size(), 1u);
  const store::Record& g = gains[0];
  const std::pair<const char*, const char*> fields[] = {
      {"CORR_ANTE", "800"},      {"GANHOAN", "15680"},     {"GAN_TRIV", "39200"},
      {"VAL_IMPOSV", "5880"},    {"VAL_TRI03", "11760"},   {"IMP_DEV03", "1764"},
      {"VAL_TRI08", "11760"},    {"IMP_DEV08", "1764"},    {"VAL_TRIBU", "23520"},
      {"VAL_IMPOSP", "3528"},    {"VAL_RECOL", "60000"},   {"IMP_DIFE", "3528"},
      {"PER_TRI", "40"},         {"VAL_DIFE", "60000"},    {"VAL_ANTE", "100000"},
  };
  for (const auto& [name, value] : fields) EXPECT_EQ(N(g, name), Num(value)) << name;
  EXPECT_EQ(T(g, "VENDAANT"), "S");
  EXPECT_EQ(T(g, "VEN_PRAZO"), "S");
  EXPECT_EQ(g.GetDate("DATA_PAR").value_or(core::Date()), *core::Date::FromYmd(2019, 8, 20));
  // Everything deferred came in: nothing left for later years.
  EXPECT_EQ(session_->vars().Number("VALFUTUR"), Num("0"));
  EXPECT_EQ(session_->vars().Number("ENTRADGP"), Num("60000"));
}


// A dependant's apartment abroad: US$ 20.000,00 paid with reais at 3,0000 and
// US$ 20.000,00 with dollars, sold on 10/04/2019 for US$ 50.000,00 at 5,0000
// with US$ 1.000,00 of brokerage; 1.500,00 of tax paid abroad. By hand:
//   half of the cost in each money: each part of the net US$ 49.000,00 is
//   US$ 24.500,00
//   foreign part: (24.500,00 - 20.000,00) x 5 = 22.500,00
//   Brazilian part: 24.500,00 x 5 - 20.000,00 x 3 = 122.500,00 - 60.000,00
//   = 62.500,00
//   taxable 85.000,00, tax 15 % 12.750,00, 11.250,00 left after the tax
//   paid abroad; cost shown 60.000,00 + 20.000,00 x 3 = 120.000,00
// The sale is the dependant's: the seller is asked first and kept.
TEST_F(GainScenarioTest, DependantsAssetSoldAbroad) {
  AddTaxpayer();
  Put(3, kCpf, {{"CODIDEPEN", "21"}, {"CPFDEPEN", "44444444444"}});
  Open();
  state_.bembrasil = "N";
  RunScreen8(2,
             "{Enter}44444444444"               // a new gain: the dependant who sold
             "N529.982.247-25{Enter}COMPRADOR{Enter}"
             "{Enter}{Enter}"                   // item 0, and its note
             "Apartamento{Enter}{Enter}"        // description, nature 1
             "0102201510042019"                 // bought, sold
             "3{Enter}5{Enter}"                 // the dollar at acquisition and at sale
             "20000{Enter}20000{Enter}"         // cost in US$ paid with reais, with dollars
             "249"                              // the country
             "50000{Enter}250000{Enter}"        // sale in US$ and in reais
             "1000{Enter}"                      // brokerage in US$
             "N{Enter}1500{Enter}"              // cash sale, no tax paid, tax paid abroad
             "{Esc}{Esc}",                      // the gain and the list left
             true);
  const std::vector<store::Record> gains = Live(7);
  ASSERT_EQ(gains.size(), 1u);
  const store::Record& g = gains[0];
  EXPECT_EQ(T(g, "CPFALIEN"), "44444444444");
  EXPECT_EQ(T(g, "BEMBRASIL"), "N");
  const std::pair<const char*, const char*> fields[] = {
      {"ALIE_BR", "24500"},   {"ALIE_US", "24500"},     {"GCAP_US", "22500"},
      {"GCAP_BR", "62500"},   {"GAN_TRIV", "85000"},    {"VAL_IMPOSV", "12750"},
      {"VAL_IMPOSP", "11250"}, {"CUS_ATUAL", "120000"}, {"IMP_PAGEX", "1500"},
      {"VAL_TRI04", "85000"}, {"IMP_LEI04", "1500"},    {"REC_MES04", "250000"},
  };
  for (const auto& [name, value] : fields) EXPECT_EQ(N(g, name), Num(value)) << name;
  // Abroad: the taxable gain less the tax paid abroad.
  EXPECT_EQ(session_->vars().Number("I4_11"), Num("83500"));
}

}  // namespace
}  // namespace dodu::shell::testing
