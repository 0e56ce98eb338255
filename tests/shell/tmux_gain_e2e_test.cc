// A capital gain in the real program in a real terminal (tmux), on the
// demonstration installation: F8 opens the holder's real-estate gains, a
// property sold for cash is typed in the gain screen, its tax read off the
// results and typed as paid on a second pass; the exempt and exclusive lines
// follow, the declaration is saved and opened again with the gain still
// listed, the declaration is handed over from the menu with the gain's
// statement in the document, the shared tables 07 and 08 hold the gain and
// its cost row, and `batch calc` prints the same figures. Skipped where tmux or the built
// program is missing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "core/codepage.h"
#include "core/decimal.h"
#include "platform/env.h"
#include "shell/internal/demo_install.h"
#include "shell/tmux_demo.h"
#include "store/catalogue.h"
#include "store/table.h"

namespace dodu::shell {
namespace {

using namespace core::literals;
using testing::RunCommand;

class TmuxGainEndToEndTest : public testing::TmuxDemoTest {
 protected:
  TmuxGainEndToEndTest() : TmuxDemoTest("dodu_gain_e2e") {}

  // The demo taxpayer's live rows of declaration table `number` in `demo`.
  std::vector<store::Record> StoredRows(const std::string& demo, int number) {
    return DemoTaxpayerRows(*env_, demo, number);
  }

  static core::Decimal Num(const store::Record& r, const char* field) {
    return r.GetNumber(field).value_or("-1"_dec);
  }

  // F8, the holder's real-estate gains; the empty list asks for a new gain:
  // the property bought 01/07/2018 for 100.000,00 and sold 15/06/2019 for
  // 150.000,00 in cash, typed until its results show.
  void TypePropertySoldForCash() {
    Keys("F8");
    ASSERT_TRUE(WaitFor("GANHO DE CAPITAL - BENS IMÓVEIS - TITULAR")) << Capture();
    Keys("Enter");
    ASSERT_TRUE(WaitFor("GANHO DE CAPITAL Nro 01")) << Capture();
    // One buyer; item 0 of the assets (its note closed); the description.
    Keys("N 52998224725 Enter 'FULANO DE TAL' Enter Enter");
    ASSERT_TRUE(WaitFor("Digitando 0 o texto")) << Capture();
    Keys("Enter 'Casa na praia' Enter");
    // Nature 1 (Venda), not the only property, the dates, the sale value, no
    // brokerage, the cost in one parcel, a cash sale, no tax paid yet, not of
    // small value, no reinvestment, and no address: the pass computes.
    // An Enter typed with a one-letter answer confirms it: after the cash sale
    // the next Enter leaves the tax paid empty, after the reinvestment's answer
    // eight more pass the address.
    Keys("Enter N 01072018 15062019 '150000' Enter Enter N '100000' Enter N Enter Enter N N Enter"
         " Enter Enter Enter Enter Enter Enter Enter Enter");
    ASSERT_TRUE(WaitFor("Ganho - Resultado 1      50.000,00")) << Capture();
  }

  std::unique_ptr<platform::Env> env_ = platform::NewPosixEnv();
};

// The property: bought 01/07/2018 for 100.000,00, sold 15/06/2019 for
// 150.000,00 in cash, no brokerage. Worked by hand:
//   result 1 = 150.000,00 - 100.000,00 = 50.000,00; bought after 1988, no
//   percentage reduction; bought after 2005, only FR2, over the months
//   07/2018 to 06/2019 inclusive = 12:
//   1,0035^12 = 1,042818007...; 1 - 1/1,042818007 = 0,041059904... -> 0,04105990
//   (kept to 8 places); the reduction 50.000,00 x 0,04105990 = 2.052,995 ->
//   2.052,99 is the exempt part; taxable 50.000,00 - 2.052,99 = 47.947,01; tax
//   15 % = 7.192,0515 -> 7.192,05 (cut). With that tax paid the exclusive line
//   02 holds 47.947,01 - 7.192,05 = 40.754,96.
TEST_F(TmuxGainEndToEndTest, PropertySoldForCashIsSavedComputedAndHandedOver) {
  const std::string demo = folder_ + "/demo";
  ASSERT_NO_FATAL_FAILURE(StartDemo(demo));
  ASSERT_NO_FATAL_FAILURE(OpenDemoTaxpayer());

  ASSERT_NO_FATAL_FAILURE(TypePropertySoldForCash());
  ASSERT_TRUE(WaitFor("Não tributado       2.052,99  Tributável      47.947,01")) << Capture();
  ASSERT_TRUE(WaitFor("Imposto       7.192,05  Alíquota 15,000000%")) << Capture();

  // The second pass starts on the first field: down to the tax paid (the
  // item's note shows again on the way), the tax typed, the gain left.
  Keys("Down Down Down Down");
  ASSERT_TRUE(WaitFor("Digitando 0 o texto")) << Capture();
  Keys("Enter");
  for (int i = 0; i < 10; ++i) Keys("Down");
  Keys("'7192,05' Enter");
  ASSERT_TRUE(WaitFor("Imposto pago             7.192,05")) << Capture();
  Escape();
  ASSERT_TRUE(WaitFor("GANHO DE CAPITAL - BENS IMÓVEIS - TITULAR")) << Capture();
  ASSERT_TRUE(WaitFor("Casa na praia                 │  47.947,01│   2.052,99")) << Capture();
  Escape();
  ASSERT_TRUE(WaitFor("Alt T sai")) << Capture();

  // The exclusive line 02 and the exempt lines 05-08.
  Keys("C-F10");
  Keys("Right Right Down Down Enter");
  ASSERT_TRUE(WaitFor("Ganhos de capital na alienação de bens e ou direitos")) << Capture();
  ASSERT_TRUE(WaitFor("40.754,96")) << Capture();
  Escape();
  ASSERT_TRUE(WaitFor("Alt T sai")) << Capture();
  Keys("C-F10");
  Keys("Right Right Down Enter");
  ASSERT_TRUE(WaitFor("05-08 Ganhos de capitais isentos (tecle enter para editar)            2.052,99"))
      << Capture();
  Escape();
  ASSERT_TRUE(WaitFor("Alt T sai")) << Capture();

  // Saved and opened again: the gain is listed with its figures.
  Keys("M-t");
  ASSERT_TRUE(WaitFor("F1=Nome F2=CPF")) << Capture();
  Keys(std::string(kDemoTaxpayerCpf) + " Enter");
  ASSERT_TRUE(WaitFor("Alt T sai")) << Capture();
  Keys("F8");
  ASSERT_TRUE(WaitFor("Casa na praia                 │  47.947,01│   2.052,99│   7.192,05"))
      << Capture();
  Escape();
  ASSERT_TRUE(WaitFor("Alt T sai")) << Capture();
  Keys("M-t");
  ASSERT_TRUE(WaitFor("F1=Nome F2=CPF")) << Capture();
  Escape();
  ASSERT_TRUE(WaitFor(kMenuBar)) << Capture();

  // Handed over from the menu: the document carries the gain's statement
  // with the figures of the screen.
  if (::access(SealToolForTests().c_str(), R_OK) == 0) {
    const std::string official = folder_ + "/IRPF2020/APLICACAO/DADOS";
    ASSERT_EQ(HandOverFromTheMenu(official, kDemoTaxpayerCpf), "");
    const std::string doc = ReadText(official + "/" + kDemoTaxpayerCpf + "/" +
                                     kDemoTaxpayerCpf + "-0000000000.xml");
    ASSERT_NE(doc.find("<bensImoveis"), std::string::npos) << doc.substr(0, 300);
    const std::string property = doc.substr(doc.find("<bensImoveis"));
    EXPECT_NE(property.find("custoAquisicao=\"100.000,00\""), std::string::npos) << property;
    EXPECT_NE(property.find("impostoDevido=\"7.192,05\""), std::string::npos) << property;
    EXPECT_NE(property.find("valorAlienacao=\"150.000,00\""), std::string::npos) << property;
    EXPECT_NE(doc.find("impostoDevidoGCAP=\"7.192,05\""), std::string::npos);
    EXPECT_NE(doc.find("impostoPagoGCAP=\"7.192,05\""), std::string::npos);
  }
  ASSERT_NO_FATAL_FAILURE(Leave());

  // The shared tables: the gain and its single cost row.
  const std::vector<store::Record> gains = StoredRows(demo, 7);
  ASSERT_EQ(gains.size(), 1u);
  const store::Record& g = gains[0];
  EXPECT_EQ(Num(g, "BEM_NRO"), "1"_dec);
  EXPECT_EQ(Num(g, "TIPO_BEM"), "1"_dec);
  EXPECT_EQ(g.GetTrimmed("CPFALIEN").value_or(""), kDemoTaxpayerCpf);
  EXPECT_EQ(g.GetTrimmed("CPFADQ").value_or(""), "529.982.247-25");
  EXPECT_EQ(g.GetTrimmed("NOME_ADQ").value_or(""), "FULANO DE TAL");
  EXPECT_EQ(g.GetTrimmed("ESPC_BEM").value_or(""), "Casa na praia");
  EXPECT_EQ(g.GetTrimmed("NATUOPER").value_or(""), "Venda");
  EXPECT_EQ(Num(g, "VAL_ALI"), "150000"_dec);
  EXPECT_EQ(Num(g, "CUS_ATUAL"), "100000"_dec);
  EXPECT_EQ(Num(g, "REDUCAO"), "0"_dec);
  EXPECT_EQ(Num(g, "FR2"), "0.0410599"_dec);
  EXPECT_EQ(Num(g, "FATOR2"), "2052.99"_dec);
  EXPECT_EQ(Num(g, "VAL_NAOTRI"), "2052.99"_dec);
  EXPECT_EQ(Num(g, "GAN_TRIV"), "47947.01"_dec);
  EXPECT_EQ(Num(g, "VAL_TRIBU"), "47947.01"_dec);
  EXPECT_EQ(Num(g, "VAL_IMPOSV"), "7192.05"_dec);
  EXPECT_EQ(Num(g, "IMPPAGO"), "7192.05"_dec);
  const std::vector<store::Record> costs = StoredRows(demo, 8);
  ASSERT_EQ(costs.size(), 1u);
  EXPECT_EQ(Num(costs[0], "BEM_NRO"), "1"_dec);
  EXPECT_EQ(Num(costs[0], "VALOR_CUST"), "100000"_dec);
  EXPECT_EQ(costs[0].GetDate("DATA_CUST").value_or(core::Date()).ToDmy(), "01/07/2018");
  EXPECT_EQ(Num(costs[0], "PER_RED"), "0"_dec);
  EXPECT_EQ(Num(costs[0], "PER_RED2"), "0.0410599"_dec);
  EXPECT_EQ(Num(costs[0], "RESUL_3"), "2052.99"_dec);

  // The batch's calculation of the saved declaration: the same figures.
  auto [out, status] = RunCommand("'" + program_ + "' batch calc --installation '" + demo +
                                  "' --data '" + demo + "' " + kDemoTaxpayerCpf + " 2>&1");
  ASSERT_EQ(status, 0) << out;
  EXPECT_NE(out.find("I13_46=7192.05"), std::string::npos) << out;
  EXPECT_NE(out.find("I13_44=2052.99"), std::string::npos) << out;
  EXPECT_NE(out.find("I13_45=40754.96"), std::string::npos) << out;
}

// The gains report chosen on the screen: Selecão › 1- O que imprimir ›
// "Ganho de capital", printed (to a PDF, the text shown first) for the demo
// taxpayer, "1 - Ganho de Imóveis",
// every number (0). The statement carries the sale typed; its FR2 line shows
// the rate applied, 4,105990 % (it printed the ratio of the reductions,
// 2.052,99 / 50.000,00 = 4,105980 %).
TEST_F(TmuxGainEndToEndTest, GainsReportChosenOnTheScreenPrintsTheSale) {
  const std::string demo = folder_ + "/demo";
  ASSERT_NO_FATAL_FAILURE(StartDemo(demo));
  ASSERT_NO_FATAL_FAILURE(OpenDemoTaxpayer());
  ASSERT_NO_FATAL_FAILURE(TypePropertySoldForCash());
  Escape();
  ASSERT_TRUE(WaitFor("GANHO DE CAPITAL - BENS IMÓVEIS - TITULAR")) << Capture();
  Escape();
  ASSERT_NO_FATAL_FAILURE(CloseDeclarationToMainMenu());

  // The sixth kind of report.
  Keys("C-F10");
  Keys("Right Right Down Right Down Down Down Down Down Enter");
  ASSERT_TRUE(WaitFor(kMenuBar)) << Capture();
  ASSERT_NO_FATAL_FAILURE(ChoosePdfDestination());
  PrintSelectedItems();
  ASSERT_TRUE(WaitFor("Pasta atual")) << Capture();
  Keys(kDemoTaxpayerCpf);  // a full CPF is taken as typed
  ASSERT_TRUE(WaitFor("1 - Ganho de Imóveis")) << Capture();
  Keys("1");
  ASSERT_TRUE(WaitFor("Nro. do Ganho de Imóveis a ser impresso (0 todos)")) << Capture();
  Keys("Enter");
  ASSERT_TRUE(WaitFor("Esc sai", 30)) << Capture();
  ASSERT_NO_FATAL_FAILURE(SaveShownText());
  ASSERT_TRUE(WaitFor(kMenuBar)) << Capture();
  ASSERT_NO_FATAL_FAILURE(Leave());

  const std::string printed = core::Cp850ToUtf8(ReadText(WorkFolder(demo) + "/NAO-DOS.TXT"));
  auto line_with = [&printed](const std::string& label) {
    const size_t at = printed.find(label);
    if (at == std::string::npos) return std::string();
    const size_t end = printed.find('\n', at);
    return printed.substr(at, end == std::string::npos ? std::string::npos : end - at);
  };
  EXPECT_NE(line_with("Valor da Alienacao").find("150.000,00"), std::string::npos) << printed;
  EXPECT_NE(line_with("Custo de Aquisicao").find("100.000,00"), std::string::npos) << printed;
  EXPECT_NE(line_with("Resultado 1").find("50.000,00"), std::string::npos) << printed;
  const std::string fr2 = line_with("2005 - FR2)");
  EXPECT_NE(fr2.find("4,105990%"), std::string::npos) << fr2;
  EXPECT_NE(fr2.find("2.052,99"), std::string::npos) << fr2;
  EXPECT_NE(line_with("Imposto devido").find("7.192,05"), std::string::npos) << printed;
}

// A car sold on 10/06/2018 for 100.000,00 (no brokerage, bought for
// 60.000,00), 40 % of it taxable as the earlier year worked out, 60.000,00
// deferred, 30.000,00 received on 15/03/2019. The deferral summary was
// computed and never shown. By hand:
//   tax on the deferred value (60.000,00 - 0,00) x 40 % = 24.000,00 x 15 %
//   = 3.600,00; March 30.000,00 x 40 % = 12.000,00, tax 1.800,00; left for
//   the years after 60.000,00 - 30.000,00 = 30.000,00 and 3.600,00 - 1.800,00
//   = 1.800,00.
TEST_F(TmuxGainEndToEndTest, EarlierYearSaleShowsItsDeferralRows) {
  const std::string demo = folder_ + "/demo";
  ASSERT_NO_FATAL_FAILURE(StartDemo(demo));
  ASSERT_NO_FATAL_FAILURE(OpenDemoTaxpayer());
  Keys("C-F10");
  ASSERT_TRUE(WaitFor("Rend. P.Jur.")) << Capture();
  Keys("G M");
  ASSERT_TRUE(WaitFor("Gcap no Brasil")) << Capture();
  Keys("Enter");
  ASSERT_TRUE(WaitFor("GANHO DE CAPITAL - BENS MÓVEIS")) << Capture();
  Keys("Enter");
  ASSERT_TRUE(WaitFor("GANHO DE CAPITAL Nro 01")) << Capture();
  Keys("N 52998224725 Enter 'FULANO DE TAL' Enter Enter");
  ASSERT_TRUE(WaitFor("Digitando 0 o texto")) << Capture();
  Keys("Enter 'Carro sedan' Enter");
  // Nature 1, not subject to registration, the dates: sold in 2018.
  Keys("Enter N 01032015 10062018");
  ASSERT_TRUE(WaitFor("A data informada para esse ganho de capital")) << Capture();
  // Instalments received this year; the sale, no brokerage, one parcel and
  // its cost, an instalment sale, 40 % taxable, not in the assets, no earlier
  // gain typed, the earlier sale and the deferred value: the grid opens.
  Keys("S");
  ASSERT_TRUE(WaitForGone("A data informada para esse ganho de capital")) << Capture();
  // (An Enter typed with a one-letter answer confirms it: after "not in the
  // assets" one more passes the earlier gain.)
  Keys("'100000' Enter Enter N '60000' Enter S '40' Enter N Enter Enter '100000' Enter '60000'"
       " Enter");
  ASSERT_TRUE(WaitFor("Parcelas recebidas em 2019")) << Capture();
  // March: the day and the 30.000,00 received.
  Keys("Down Down '15' Enter '30000' Enter");
  ASSERT_TRUE(WaitFor("     12.000,00│      1.800,00│ 15│     30.000,00")) << Capture();
  Escape();
  ASSERT_TRUE(WaitForGone("Parcelas recebidas em 2019")) << Capture();
  ASSERT_TRUE(WaitFor("Valor      Imposto")) << Capture();
  EXPECT_TRUE(WaitFor("Diferido 2018    60.000,00     3.600,00")) << Capture();
  EXPECT_TRUE(WaitFor("Valores  2019    30.000,00     1.800,00")) << Capture();
  EXPECT_TRUE(WaitFor("Diferido 2020    30.000,00     1.800,00")) << Capture();
  EXPECT_TRUE(WaitFor("Tributável       40.000,00")) << Capture();
  Escape();
  ASSERT_TRUE(WaitFor("GANHO DE CAPITAL - BENS MÓVEIS")) << Capture();
  Escape();
  ASSERT_NO_FATAL_FAILURE(CloseDeclarationToMainMenu());
  ASSERT_NO_FATAL_FAILURE(Leave());

  const std::vector<store::Record> gains = StoredRows(demo, 7);
  ASSERT_EQ(gains.size(), 1u);
  EXPECT_EQ(Num(gains[0], "IMP_DIFE"), "3600"_dec);
  EXPECT_EQ(Num(gains[0], "VAL_IMPOSP"), "1800"_dec);
  EXPECT_EQ(Num(gains[0], "VAL_RECOL"), "30000"_dec);
}

// The kind of the shares moved (`TIPO_ACAO`) had no column and no check, so
// a statement of quotas went out with whatever kind the row held. A sale of
// quotas: a new movement takes kind 3, and kind 1 (preferred shares) is
// refused with what the quotas take.
TEST_F(TmuxGainEndToEndTest, QuotasMovementTakesTheQuotasKindOnly) {
  const std::string demo = folder_ + "/demo";
  ASSERT_NO_FATAL_FAILURE(StartDemo(demo));
  ASSERT_NO_FATAL_FAILURE(OpenDemoTaxpayer());
  Keys("C-F10");
  ASSERT_TRUE(WaitFor("Rend. P.Jur.")) << Capture();
  Keys("G S");
  ASSERT_TRUE(WaitFor("GANHO DE CAPITAL - PARTICIPAÇÃO SOCIETÁRIA - TITULAR")) << Capture();
  Keys("Enter");
  ASSERT_TRUE(WaitFor("GANHO DE CAPITAL Nro 01")) << Capture();
  Keys("N 52998224725 Enter 'COMPRADOR' Enter 'Quotas XYZ' Enter");
  // Operation 1, kind 2 (quotas), no company data, the sale date and value,
  // no brokerage, a cash sale, no tax paid or withheld: the movements open.
  Keys("Enter 2 Enter Enter Enter Enter Enter 15052019 '50000' Enter Enter N Enter Enter Enter");
  ASSERT_TRUE(WaitFor("MOVIMENTAÇÃO DAS AÇÕES E QUOTAS")) << Capture();
  ASSERT_TRUE(WaitFor("Espécie")) << Capture();
  // A purchase of 1.000 quotas for 30.000,00: the kind is 3 already.
  Keys("2 Enter 01022019 Enter 1000 Enter '30000' Enter");
  ASSERT_TRUE(WaitFor("│2   │01/02/2019│      1.000│    30.000,00│3      │")) << Capture();
  Keys("1 Enter");
  ASSERT_TRUE(WaitFor("Digite 3 para Quotas e Fundos")) << Capture();
  Keys("Enter");
  ASSERT_TRUE(WaitForGone("Digite 3 para Quotas e Fundos")) << Capture();
  Escape();
  ASSERT_TRUE(WaitFor("│2   │01/02/2019│      1.000│    30.000,00│3      │")) << Capture();
  Escape();
  ASSERT_TRUE(WaitForGone("MOVIMENTAÇÃO DAS AÇÕES E QUOTAS")) << Capture();
  Escape();
  ASSERT_TRUE(WaitFor("GANHO DE CAPITAL - PARTICIPAÇÃO SOCIETÁRIA - TITULAR")) << Capture();
  Escape();
  ASSERT_NO_FATAL_FAILURE(CloseDeclarationToMainMenu());
  ASSERT_NO_FATAL_FAILURE(Leave());

  const std::vector<store::Record> costs = StoredRows(demo, 8);
  ASSERT_EQ(costs.size(), 1u);
  EXPECT_EQ(Num(costs[0], "TIPO_ACAO"), "3"_dec);
  EXPECT_EQ(Num(costs[0], "MOV_ACAO"), "1000"_dec);
}

// A nature not on the list showed the natures in a box and refused the field:
// the operator had to remember the code. The list opens to choose from.
TEST_F(TmuxGainEndToEndTest, ANatureNotOnTheListIsChosenFromTheList) {
  const std::string demo = folder_ + "/demo";
  ASSERT_NO_FATAL_FAILURE(StartDemo(demo));
  ASSERT_NO_FATAL_FAILURE(OpenDemoTaxpayer());
  Keys("F8");
  ASSERT_TRUE(WaitFor("GANHO DE CAPITAL - BENS IMÓVEIS - TITULAR")) << Capture();
  Keys("Enter");
  ASSERT_TRUE(WaitFor("GANHO DE CAPITAL Nro 01")) << Capture();
  Keys("N 52998224725 Enter 'FULANO DE TAL' Enter Enter");
  ASSERT_TRUE(WaitFor("Digitando 0 o texto")) << Capture();
  Keys("Enter 'Casa na praia' Enter");
  ASSERT_TRUE(WaitFor("Casa na praia")) << Capture();
  Keys("9 9");
  ASSERT_TRUE(WaitFor("12 = Transmissao Causa Mortis")) << Capture();
  Keys("Down Enter");
  ASSERT_TRUE(WaitForGone("12 = Transmissao Causa Mortis")) << Capture();
  ASSERT_TRUE(WaitFor("Natureza            2")) << Capture();
  Escape();
  ASSERT_TRUE(WaitFor("Enter abre o ganho")) << Capture();
  Escape();
  ASSERT_TRUE(WaitFor("Alt T sai")) << Capture();
  Keys("M-t");
  ASSERT_TRUE(WaitFor("F1=Nome F2=CPF")) << Capture();
  Escape();
  ASSERT_TRUE(WaitFor(kMenuBar)) << Capture();
  ASSERT_NO_FATAL_FAILURE(Leave());
  const std::vector<store::Record> gains = StoredRows(demo, 7);
  ASSERT_EQ(gains.size(), 1u);
  EXPECT_EQ(Num(gains[0], "CODNATUR"), "2"_dec);
  EXPECT_EQ(gains[0].GetTrimmed("NATUOPER").value_or(""), "Desapropriacao");
}

}  // namespace
}  // namespace dodu::shell
