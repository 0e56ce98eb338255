// Screen 8 on real work copies: the gain lists of one kind and seller, a gain
// typed in GANHO3 and what tables 07 and 08 keep of it, the deletion of a gain
// with its cost rows, the 100th gain and the buyers list that does not fit.
#include <gtest/gtest.h>

#include "declaration/gain_records.h"
#include "gains/gain_chain.h"
#include "shell/gain_screen_testutil.h"
#include "shell/internal/declaration_menu_window.h"
#include "store/work_areas.h"

namespace dodu::shell::testing {
namespace {

// A property bought in 1980 for 100,000.00 and sold in June 2019 for
// 500,000.00 in cash to one buyer: one gain, its single cost row, and the
// declaration's taxable gains.
TEST_F(GainScreenTest, RealEstateCashSaleIsStored) {
  AddTaxpayer();
  Open();
  const std::string keys =
      "{Enter}"                    // the empty list asks for a new gain
      "N"                          // one buyer
      "111.444.777-35{Enter}"      // the buyer's CPF
      "FULANO DE TAL{Enter}"       // and name
      "{Enter}{Enter}"             // item 0, and its box
      "Casa, na praia!{Enter}{Enter}"  // the description cleaned, and its box
      "{Enter}"                    // nature 1
      "N"                          // not the only property
      "01011980"                   // bought
      "15062019"                   // sold
      "500000{Enter}"              // sale value
      "{Enter}"                    // no brokerage
      "N"                          // one parcel
      "100000{Enter}"              // its cost
      "N"                          // cash sale
      "{Enter}"                    // no tax paid
      "N"                          // not small
      "N"                          // no reinvestment
      "{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}"  // no address
      "{Esc}"                      // the next pass: leaves the gain
      "{Esc}";                     // and the list
  RunScreen8(1, keys);

  const std::vector<store::Record> gains = Live(7);
  ASSERT_EQ(gains.size(), 1u);
  const store::Record& g = gains[0];
  EXPECT_EQ(N(g, "BEM_NRO"), Num("1"));
  EXPECT_EQ(N(g, "TIPO_BEM"), Num("1"));
  EXPECT_EQ(T(g, "CPFALIEN"), kCpf);
  EXPECT_EQ(T(g, "CPFADQ"), "111.444.777-35");
  EXPECT_EQ(T(g, "NOME_ADQ"), "FULANO DE TAL");
  EXPECT_EQ(T(g, "ESPC_BEM"), "Casa na praia");
  EXPECT_EQ(T(g, "NATUOPER"), "Venda");
  EXPECT_EQ(N(g, "VAL_ALI"), Num("500000"));
  EXPECT_EQ(N(g, "CUS_ATUAL"), Num("100000"));
  EXPECT_EQ(N(g, "REDUCAO"), Num("180000"));  // 45 % of the gain, bought in 1980
  EXPECT_EQ(N(g, "VAL_TRI06"), N(g, "GAN_TRIV"));  // the sale month carries the gain

  // What the gains library makes of the stored gain is what was stored.
  auto gain = declaration::GainOf(g);
  ASSERT_TRUE(gain.ok());
  gains::Gain again = *gain;
  std::vector<gains::CostRow> rows;
  (void)gains::CALC_LUCRO(again, rows, {});
  EXPECT_EQ(again.gan_triv, gain->gan_triv);
  EXPECT_GT(gain->gan_triv, core::Decimal());
  EXPECT_EQ(again.val_imposv, gain->val_imposv);

  const std::vector<store::Record> costs = Live(8);
  ASSERT_EQ(costs.size(), 1u);
  EXPECT_EQ(N(costs[0], "BEM_NRO"), Num("1"));
  EXPECT_EQ(N(costs[0], "VALOR_CUST"), Num("100000"));
  EXPECT_EQ(N(costs[0], "PER_RED"), Num("45"));

  // The declaration's taxable gains follow.
  EXPECT_EQ(session_->vars().Number("I4_02"), gain->gan_triv - gain->imppago);
  EXPECT_TRUE(ShowedBox("Texto editado para tirar os caracteres especiais"));
}


// The capital-gain items of the declaration menu (both styles pass 821/822
// and 861/862 as 82 and 86 with the variant): kind, place, whose gains, and
// screen 8. Code 88 is the dependants' foreign currency, kind 5 (code - 84
// would make it the variable-income kind 4).
TEST_F(GainScreenTest, MenuCodesReachScreen8) {
  AddTaxpayer();
  Put(3, kCpf, {{"CODIDEPEN", "21"}, {"CPFDEPEN", "44444444444"}});
  Open();
  DeclarationRunOptions o;
  DeclarationWindow w(station_, *session_, o);
  struct Row {
    int code;
    const char* variant;
    int kind;
    const char* place;  // BEMBRASIL (movable assets only)
    bool dependants;
  };
  const Row rows[] = {{81, "", 1, "S", false},  {82, "S", 2, "S", false}, {82, "N", 2, "N", false},
                      {83, "", 3, "N", false},  {84, "", 5, "N", false},  {85, "", 1, "N", true},
                      {86, "S", 2, "S", true},  {86, "N", 2, "N", true},  {87, "", 3, "N", true},
                      {88, "", 5, "N", true}};
  for (const Row& r : rows) {
    w.state().pos = {0, 11};
    w.Menucomum(r.code, r.variant);
    EXPECT_EQ(w.state().pos.tela, 8) << r.code << r.variant;
    EXPECT_EQ(w.state().tipo_bem, r.kind) << r.code << r.variant;
    if (r.kind == 2) {
      EXPECT_EQ(w.state().bembrasil, r.place) << r.code << r.variant;
    }
    EXPECT_EQ(w.state().dependants_gain, r.dependants) << r.code << r.variant;
  }
}

// The currency list has four columns; its footers were those of the six
// columns of the other kinds, so the taxed total stood under "Imposto" (and
// the name's 40 characters pushed "Imposto" out of the window).
TEST_F(GainScreenTest, CurrencyListFootersStandUnderTheirColumns) {
  AddTaxpayer();
  Put(7, kCpf, {{"CPFALIEN", kCpf}, {"BEM_NRO", "1"}, {"TIPO_BEM", "5"}, {"VAL_TRIBU", "100"},
                {"VAL_IMPOSV", "15"}, {"ESPC_BEM", "Euro"}});
  Open();
  // The keys run out while the list waits: the screen is the list's.
  vt_.Feed("");
  state_.tipo_bem = 5;
  ScreenContext c{station_, *session_, state_, control_};
  EXPECT_THROW((void)(*screens_.FindScreen(8))(c), screen::ScriptExhausted);
  std::vector<std::string> rows;
  for (int r = 0; r < 25; ++r) rows.push_back(core::Cp850ToUtf8(tk_.RowText(r)));
  std::string footer;
  for (const std::string& r : rows) {
    if (r.find("100,00") != std::string::npos && r.find("Euro") == std::string::npos) footer = r;
  }
  ASSERT_FALSE(footer.empty()) << ::testing::PrintToString(rows);
  EXPECT_NE(footer.find("15,00"), std::string::npos) << footer;
  EXPECT_LT(footer.find("100,00"), footer.find("15,00")) << footer;
}

// The lists of kinds 1 to 3 have six columns (75 characters with their
// separators) in a window 63 wide: the tax column stood past the window's
// edge and no key brought it into view. Every column shows, the tax with its
// footer.
TEST_F(GainScreenTest, PropertyListShowsTheTaxColumn) {
  AddTaxpayer();
  Put(7, kCpf, {{"CPFALIEN", kCpf}, {"BEM_NRO", "1"}, {"TIPO_BEM", "1"}, {"VAL_TRIBU", "47947.05"},
                {"VAL_NAOTRI", "2052.95"}, {"VAL_IMPOSV", "7192.05"},
                {"ESPC_BEM", "Casa de praia com varanda e quintal"}});
  Open();
  vt_.Feed("");
  state_.tipo_bem = 1;
  ScreenContext c{station_, *session_, state_, control_};
  EXPECT_THROW((void)(*screens_.FindScreen(8))(c), screen::ScriptExhausted);
  // The rows as the screen holds them, one byte a column.
  std::vector<std::string> rows;
  for (int r = 0; r < 25; ++r) rows.push_back(tk_.RowText(r));
  std::string heading, line, footer;
  for (const std::string& r : rows) {
    if (r.find("Tributado") != std::string::npos) heading = r;
    if (r.find("Casa de praia") != std::string::npos) line = r;
    else if (r.find("47.947,05") != std::string::npos) footer = r;
  }
  EXPECT_NE(heading.find("Imposto"), std::string::npos) << ::testing::PrintToString(rows);
  EXPECT_NE(line.find("Casa de praia com varanda e qu"), std::string::npos) << line;
  EXPECT_NE(line.find("7.192,05"), std::string::npos) << line;
  EXPECT_NE(footer.find("7.192,05"), std::string::npos) << footer;
  // The tax under its heading, past the untaxed part's column.
  EXPECT_GT(line.find("7.192,05"), heading.find("Imposto")) << heading << "\n" << line;
  EXPECT_GT(heading.find("Imposto"), line.find("2.052,95")) << heading << "\n" << line;
}

// The holder's list shows the holder's gains only and the dependants' list
// the dependants' (both lists once showed every gain of the kind); Ctrl G
// deletes the gain under the cursor with its cost rows.
TEST_F(GainScreenTest, ListsFollowTheSellerAndCtrlGDeletesWithTheCostRows) {
  AddTaxpayer();
  Put(3, kCpf, {{"CODIDEPEN", "21"}, {"CPFDEPEN", "44444444444"}});
  Put(7, kCpf, {{"CPFALIEN", kCpf}, {"BEM_NRO", "1"}, {"TIPO_BEM", "1"}, {"VAL_ALI", "10"}});
  Put(7, kCpf, {{"CPFALIEN", "44444444444"}, {"BEM_NRO", "2"}, {"TIPO_BEM", "1"}});
  Put(8, kCpf, {{"BEM_NRO", "1"}, {"VALOR_CUST", "5"}});
  Put(8, kCpf, {{"BEM_NRO", "1"}, {"VALOR_CUST", "6"}});
  Put(8, kCpf, {{"BEM_NRO", "2"}, {"VALOR_CUST", "7"}});
  Open();

  RunScreen8(1, "{Ctrl G}S{Esc}");
  EXPECT_TRUE(ShowedBox("Deseja mesmo eliminar esse Ganho de Capital 01?"))
      << ::testing::PrintToString(Boxes());
  std::vector<store::Record> gains = Live(7);
  ASSERT_EQ(gains.size(), 1u);
  EXPECT_EQ(N(gains[0], "BEM_NRO"), Num("2"));
  std::vector<store::Record> costs = Live(8);
  ASSERT_EQ(costs.size(), 1u);
  EXPECT_EQ(N(costs[0], "BEM_NRO"), Num("2"));

  // The dependants' list: its only gain is the dependant's; refusing keeps it.
  RunScreen8(1, "{Ctrl G}N{Esc}", true);
  EXPECT_TRUE(ShowedBox("Deseja mesmo eliminar esse Ganho de Capital 02?"));
  EXPECT_EQ(Live(7).size(), 1u);
}

// Gain numbers hold two digits: with 1 to 99 taken a new gain is refused with
// its box and nothing is appended.
TEST_F(GainScreenTest, TheHundredthGainIsRefused) {
  AddTaxpayer();
  for (int n = 1; n <= 99; ++n) {
    Put(7, kCpf, {{"CPFALIEN", kCpf}, {"BEM_NRO", std::to_string(n)}, {"TIPO_BEM", "5"}});
  }
  Open();
  RunScreen8(1, "{Ctrl V}{Enter}{Esc}");
  EXPECT_TRUE(ShowedBox("Não é possível incluir outro ganho")) << ::testing::PrintToString(Boxes());
  EXPECT_EQ(Live(7).size(), 99u);
}

// A gain left without a buyer: Yes drops it (No would return to the gain).
TEST_F(GainScreenTest, LeavingWithoutABuyerDropsTheGain) {
  AddTaxpayer();
  Open();
  RunScreen8(5, "{Enter}{Esc}N{Esc}S{Esc}");
  EXPECT_EQ(Boxes().size(), 2u) << ::testing::PrintToString(Boxes());
  EXPECT_TRUE(ShowedBox("Falta o CPF adquirente! Termina esse ganho incompleto?"));
  EXPECT_TRUE(Live(7).empty());
}

// CPFNOME holds 250 characters: a list of several buyers longer than that
// was stored cut, its last pair broken. It is refused and nothing is stored
// until it fits.
TEST_F(GainScreenTest, ABuyersListThatDoesNotFitIsRefused) {
  AddTaxpayer();
  Open();
  std::string list = "111.444.777-35," + std::string(235, 'A') + ",";  // 251 characters
  ASSERT_EQ(list.size(), 251u);
  // Several buyers, the hint, the list refused, then a short one accepted.
  RunScreen8(5, "{Enter}S{Enter}" + list + "{Enter}{Enter}{Ctrl Y}111.444.777-35,BELTRANO,{Enter}"
                "{Esc}{Esc}");
  EXPECT_TRUE(ShowedBox("Atenção! A lista dos adquirentes não cabe em 250 caracteres."))
      << ::testing::PrintToString(Boxes());
  std::vector<store::Record> gains = Live(7);
  ASSERT_EQ(gains.size(), 1u);
  EXPECT_EQ(T(gains[0], "CPFNOME"), "111.444.777-35,BELTRANO,");
}

// The property of 150.000,00 bought on 01/07/2018 for 100.000,00, sold on
// 15/06/2019 in instalments: 30.000,00 received on 15 June and 60.000,00 on
// 20 July, typed in the monthly grid. Worked by hand, each month: the cost's
// share net x 100.000/150.000, then FR2 (07/2018 to 06/2019, 12 months:
// 1 - 1/1,0035^12 = 0,04105990, 8 places) taken off rounded to cents:
//   June: 30.000 - 20.000 = 10.000,00; 10.000 x 0,0410599 = 410,60;
//         taxable 9.589,40; tax 15 % = 1.438,41
//   July: 60.000 - 40.000 = 20.000,00; 20.000 x 0,0410599 = 821,20;
//         taxable 19.178,80; tax 2.876,82
// The year: taxable 28.768,20, tax 4.315,23, received 90.000,00, and
// 150.000 - 90.000 = 60.000,00 to receive in later years.
TEST_F(GainScreenTest, InstalmentSaleWithTwoMonthsReceived) {
  AddTaxpayer();
  Open();
  RunScreen8(1,
             "{Enter}N529.982.247-25{Enter}COMPRADOR{Enter}{Enter}{Enter}Apartamento{Enter}"
             "{Enter}N"                         // nature 1, not the only property
             "0107201815062019150000{Enter}"    // bought, sold, sale value
             "{Enter}N100000{Enter}"            // no brokerage, one parcel, its cost
             "S"                                // an instalment sale: no tax paid field
             "NN{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}"  // the pass: the grid
             "{Down}{Down}{Down}{Down}{Down}15{Enter}30000{Enter}"      // June
             "{Down}{Home}20{Enter}60000{Enter}"                        // July
             "{Esc}"                            // the grid left: the gain computed
             "{Esc}{Esc}");                     // the gain and the list left
  const std::vector<store::Record> gains = Live(7);
  ASSERT_EQ(gains.size(), 1u);
  const store::Record& g = gains[0];
  EXPECT_EQ(T(g, "VEN_PRAZO"), "S");
  struct MonthRow {
    const char* mm;
    const char* received;
    const char* day;
    const char* taxable;
    const char* tax;
  };
  const MonthRow months[] = {{"05", "0", "0", "0", "0"},
                             {"06", "30000", "15", "9589.40", "1438.41"},
                             {"07", "60000", "20", "19178.80", "2876.82"},
                             {"08", "0", "0", "0", "0"}};
  for (const MonthRow& m : months) {
    const std::string mm = m.mm;
    EXPECT_EQ(N(g, ("REC_MES" + mm).c_str()), Num(m.received)) << mm;
    EXPECT_EQ(N(g, ("DIA_REC" + mm).c_str()), Num(m.day)) << mm;
    EXPECT_EQ(N(g, ("VAL_TRI" + mm).c_str()), Num(m.taxable)) << mm;
    EXPECT_EQ(N(g, ("IMP_DEV" + mm).c_str()), Num(m.tax)) << mm;
  }
  EXPECT_EQ(N(g, "VAL_TRIBU"), Num("28768.20"));
  EXPECT_EQ(N(g, "VAL_IMPOSP"), Num("4315.23"));
  EXPECT_EQ(N(g, "VAL_RECOL"), Num("90000"));
  EXPECT_EQ(N(g, "IMPPAGO"), Num("0"));
  const std::vector<store::Record> costs = Live(8);
  ASSERT_EQ(costs.size(), 1u);
  EXPECT_EQ(N(costs[0], "VALOR_CUST"), Num("100000"));
  EXPECT_EQ(N(costs[0], "PER_RED2"), Num("0.0410599"));
  // The declaration: the year's taxable part, the rest receivable later.
  EXPECT_EQ(session_->vars().Number("I4_02"), Num("28768.20"));
  EXPECT_EQ(session_->vars().Number("VALFUTUR"), Num("60000"));
  EXPECT_EQ(session_->vars().Number("ENTRADGP"), Num("90000"));
}

// A cost bought in three parcels switched to one: the question names the
// three rows; Yes keeps the first row only, which takes the single cost
// (the sum of the parcels, 60.000,00, still in its field); No keeps the
// parcels and the answer "S".
struct ParcelsSwitchCase {
  const char* answer;
  const char* parcompra;
  std::vector<const char*> costs;
};
void PrintTo(const ParcelsSwitchCase& c, std::ostream* os) { *os << "answer " << c.answer; }

class GainParcelsSwitchTest : public GainScreenTest,
                              public ::testing::WithParamInterface<ParcelsSwitchCase> {};

TEST_P(GainParcelsSwitchTest, SeveralParcelsSwitchedToOne) {
  const ParcelsSwitchCase& k = GetParam();
  AddTaxpayer();
  Put(7, kCpf, {{"CPFALIEN", kCpf}, {"BEM_NRO", "1"}, {"TIPO_BEM", "1"}, {"MAISDE1", "N"},
                {"CPFADQ", "529.982.247-25"}, {"NOME_ADQ", "COMPRADOR"}, {"CODNATUR", "1"},
                {"NATUOPER", "Venda"}, {"UNIC_IMOV", "N"}, {"VAL_ALI", "100000"},
                {"PARCOMPRA", "S"}, {"CUS_ATUAL", "60000"}, {"VEN_PRAZO", "N"}});
  for (const char* v : {"10000", "20000", "30000"}) {
    Put(8, kCpf, {{"BEM_NRO", "1"}, {"VALOR_CUST", v}});
  }
  Open();
  // The gain opened; its fields passed (the item's note closed) down to the
  // parcels' answer; the gain and the list left.
  RunScreen8(1, std::string("{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}"
                            "{Enter}{Enter}{Enter}{Enter}N") +
                    k.answer + "{Esc}{Esc}");
  EXPECT_TRUE(ShowedBox("Já  existem 03 lançamentos de aquisição parcelada"))
      << ::testing::PrintToString(Boxes());
  const std::vector<store::Record> gains = Live(7);
  ASSERT_EQ(gains.size(), 1u);
  EXPECT_EQ(T(gains[0], "PARCOMPRA"), k.parcompra);
  EXPECT_EQ(N(gains[0], "CUS_ATUAL"), Num("60000"));
  std::vector<std::string> costs;
  for (const store::Record& r : Live(8)) costs.push_back(N(r, "VALOR_CUST").ToString());
  std::vector<std::string> expected;
  for (const char* v : k.costs) expected.push_back(Num(v).ToString());
  EXPECT_EQ(costs, expected);
}

INSTANTIATE_TEST_SUITE_P(Answers, GainParcelsSwitchTest,
                         ::testing::Values(ParcelsSwitchCase{"S", "N", {"60000"}},
                                           ParcelsSwitchCase{"N", "S", {"10000", "20000", "30000"}}),
                         [](const auto& info) { return std::string(info.param.answer); });

}  // namespace
}  // namespace dodu::shell::testing
