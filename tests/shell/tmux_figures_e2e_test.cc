// Figures an operator found wrong or lost on a second day with the real
// program in a real terminal (tmux), on the demonstration installation: each
// test types what the operator typed and reads the figure where the operator
// saw it wrong (the screen, the DARF slip, the printout's text, the document
// of the hand-over, the tables), and failed before its fault was mended.
// Skipped where tmux or the built program is missing.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/decimal.h"
#include "platform/env.h"
#include "shell/internal/demo_install.h"
#include "shell/tmux_demo.h"
#include "store/catalogue.h"
#include "store/table.h"

namespace dodu::shell {
namespace {

using namespace core::literals;

class TmuxFiguresTest : public testing::TmuxDemoTest {
 protected:
  TmuxFiguresTest() : TmuxDemoTest("dodu_figures") {}

  // Ganhos de Capital (F8) on the menu bar, then the item with accelerator
  // `letter` of the holder's gains (the taxpayer has no dependants).
  void HolderGainsItem(const char* letter) {
    Keys("C-F10");
    ASSERT_TRUE(WaitFor("Rend. P.Jur.")) << Capture();
    Keys(std::string("G ") + letter);
  }

  // The print run of the selected report for the demo taxpayer, into the
  // work file shown first and then saved; the text of that file.
  std::string PrintForDemoTaxpayer(const std::string& demo) {
    PrintSelectedItems();
    if (!WaitFor("F1=Nome F2=CPF")) return "no selection\n" + Capture();
    Keys(std::string(kDemoTaxpayerCpf) + " Enter");
    if (!WaitFor("Esc sai", 30)) return "nothing shown\n" + Capture();
    SaveShownText();
    return ReadText(WorkFolder(demo) + "/NAO-DOS.TXT");
  }

  // Selecão › 1- O que imprimir › "Darfes", the fifth report.
  void ChooseDarfes() {
    Keys("C-F10");
    Keys("Right Right Down Right Down Down Down Down Enter");
    ASSERT_TRUE(WaitFor(kMenuBar)) << Capture();
  }

  // The document the batch's hand-over places in the official folder for the
  // demo taxpayer. A stand-in for Java seals it (without a seal the official
  // folder keeps nothing, and the batch's work copy stays in memory).
  std::string HandedOverDocument(const std::string& demo) {
    const std::string irpf = folder_ + "/irpf", bin = folder_ + "/bin";
    (void)testing::RunCommand("mkdir -p '" + irpf + "' '" + bin + "'");
    std::ofstream(bin + "/java") << "#!/bin/sh\nf=\"$3\"\n[ -f \"$f\" ] && echo sealed > \"${f%.*}.conf\"\n";
    (void)testing::RunCommand("chmod 755 '" + bin + "/java'");
    (void)RunProgram("batch handover --installation '" + demo + "' --data '" + demo +
                         "' --irpf '" + irpf + "' " + kDemoTaxpayerCpf,
                     "PATH='" + bin + "':\"$PATH\" ");
    return ReadText(irpf + "/" + kDemoTaxpayerCpf + "/" + kDemoTaxpayerCpf + "-0000000000.xml");
  }

  // The demo taxpayer's live rows of declaration table `number` in `demo`.
  std::vector<store::Record> StoredRows(const std::string& demo, int number) {
    return DemoTaxpayerRows(*env_, demo, number);
  }

  // The line of `text` that holds `label` ("" when none).
  static std::string LineWith(const std::string& text, const std::string& label) {
    const size_t at = text.find(label);
    if (at == std::string::npos) return "";
    const size_t start = text.rfind('\n', at);
    const size_t end = text.find('\n', at);
    const size_t from = start == std::string::npos ? 0 : start + 1;
    return text.substr(from, end == std::string::npos ? std::string::npos : end - from);
  }

  // The text of `text` from `from` up to `to` (or its end).
  static std::string Between(const std::string& text, const std::string& from,
                             const std::string& to) {
    const size_t a = text.find(from);
    if (a == std::string::npos) return "";
    const size_t b = text.find(to, a + from.size());
    return text.substr(a, b == std::string::npos ? std::string::npos : b - a);
  }

  // F8, a new gain: the property of the operator's day, bought 15/03/2010
  // for 300.000,00 and sold 15/08/2019 for 500.000,00 in cash, typed until
  // its results show.
  void TypeThePropertySale() {
    Keys("F8");
    ASSERT_TRUE(WaitFor("GANHO DE CAPITAL - BENS IMÓVEIS - TITULAR")) << Capture();
    Keys("Enter");
    ASSERT_TRUE(WaitFor("GANHO DE CAPITAL Nro 01")) << Capture();
    Keys("N 52998224725 Enter 'FULANO DE TAL' Enter Enter");
    ASSERT_TRUE(WaitFor("Digitando 0 o texto")) << Capture();
    Keys("Enter 'Apartamento' Enter");
    // Nature 1, not the only property, the dates, the sale value, no
    // brokerage, one cost parcel and its value, a cash sale, no tax paid, not
    // of small value, no reinvestment, no address (an Enter typed with a
    // one-letter answer confirms it).
    Keys("Enter N 15032010 15082019 '500000' Enter Enter N '300000' Enter N Enter Enter N N Enter"
         " Enter Enter Enter Enter Enter Enter Enter Enter");
    ASSERT_TRUE(WaitFor("Ganho - Resultado 1     200.000,00")) << Capture();
  }

  // Envia p/ Receita › Local do programa da Receita, the next to last item.
  void OfficialFolderDialog() {
    Keys("C-F10");
    ASSERT_TRUE(WaitFor("Declaração Opções")) << Capture();
    Keys("E");
    ASSERT_TRUE(WaitFor("Local do programa da Receita")) << Capture();
    Keys("End Up Enter");
    ASSERT_TRUE(WaitFor("ALT P preenche com o Padrão")) << Capture();
  }

  // ROTAJAVA of terminal 00's settings record in the installation `demo`.
  std::string StoredOfficialFolder(const std::string& demo) {
    const std::string path =
        demo + "/" + store::TableFileName(*store::FindTable(42), store::NameContext{}) + ".DBF";
    auto table = store::Table::Open(*env_, path, store::Sharing::kShared);
    if (!table.ok()) return table.status().ToString();
    for (uint32_t i = 1; i <= (*table)->record_count(); ++i) {
      auto r = (*table)->Read(store::RecNo{i});
      if (!r.ok() || r->deleted() || r->GetTrimmed("NRO_TERM").value_or("") != "00") continue;
      return r->GetTrimmed("ROTAJAVA").value_or("?");
    }
    return "no record of terminal 00";
  }

  std::unique_ptr<platform::Env> env_ = platform::NewPosixEnv();
};

// Common operations of 10.000,00 in March (F9), then day trade of 2.000,00
// with 20,00 withheld in May, and the declaration closed at once: the May tax
// to pay, 2.000,00 x 20 % - 20,00 = 380,00, was kept only in the common
// statement's rows, written before the day trade was typed, so the DARF 6015
// of May found nothing to pay ("Não há Ganho em Renda Variável a pagar nesse
// mês."), the printout's May block and the document's May had no tax; it
// showed only after F9 was opened again. The month's tax due, 400,00, and the
// year's, 1.500,00 + 400,00 = 1.900,00, reach the document too.
TEST_F(TmuxFiguresTest, DayTradeTaxToPayIsKeptWithoutReopeningTheCommonStatement) {
  const std::string demo = folder_ + "/demo";
  ASSERT_NO_FATAL_FAILURE(StartDemo(demo, "DODU_TODAY=2020-07-15"));
  ASSERT_NO_FATAL_FAILURE(OpenDemoTaxpayer());

  Keys("F9");
  ASSERT_TRUE(WaitFor("Mercado/Ativo em Operacao Comum")) << Capture();
  ASSERT_TRUE(WaitFor("ENTER no mês calcula o custo | ESC - Sai")) << Capture();
  Keys("Right Right '10000,' Enter");
  ASSERT_TRUE(WaitFor("1.500,00")) << Capture();  // line 18, March
  Escape();
  ASSERT_TRUE(WaitFor("Alt T sai")) << Capture();

  ASSERT_NO_FATAL_FAILURE(HolderGainsItem("D"));
  ASSERT_TRUE(WaitFor("Mercado/Ativo em Oper. DayTrade")) << Capture();
  Keys("Right Right Right Right '2000,' Enter");
  ASSERT_TRUE(WaitFor("2.000,00")) << Capture();
  // Line 21, the tax withheld in May.
  Keys("Left");
  for (int i = 0; i < 20; ++i) Keys("Down");
  Keys("'20,' Enter");
  ASSERT_TRUE(WaitFor("400,00")) << Capture();  // line 19, the day-trade tax
  Escape();
  ASSERT_TRUE(WaitFor("Alt T sai")) << Capture();
  ASSERT_NO_FATAL_FAILURE(CloseDeclarationToMainMenu());

  // The printout: the May block charges 380,00.
  ASSERT_NO_FATAL_FAILURE(ChoosePdfDestination());
  const std::string printed = PrintForDemoTaxpayer(demo);
  const std::string may = Between(printed, "GANHOS LIQUIDOS OU PERDAS EM MAIO do Titular",
                                  "GANHOS LIQUIDOS OU PERDAS EM JUNHO");
  ASSERT_FALSE(may.empty()) << printed;
  EXPECT_NE(LineWith(may, "Imposto a pagar").find("380,00"), std::string::npos) << may;
  EXPECT_NE(LineWith(may, "Total do Imposto devido").find("400,00"), std::string::npos) << may;

  // The DARF 6015 of May: "6015 - Renda Variável  : Só um Mês", the seventh
  // kind; the month typed; the slip charges 380,00.
  ASSERT_NO_FATAL_FAILURE(ChooseDarfes());
  PrintSelectedItems();
  ASSERT_TRUE(WaitFor("F1=Nome F2=CPF")) << Capture();
  Keys(kDemoTaxpayerCpf);
  ASSERT_TRUE(WaitFor("Impressão de Darfes")) << Capture();
  Keys("Down Down Down Down Down Down Enter");
  ASSERT_TRUE(WaitFor("Quota ou mês Inicial")) << Capture();
  Keys("05");
  const std::string shown = WaitForAny({"Ganho em R. variavel", "Não há Ganho"});
  ASSERT_EQ(shown, "Ganho em R. variavel") << Capture();
  EXPECT_NE(Capture().find("380,00"), std::string::npos) << Capture();
  Keys("NPage");
  ASSERT_TRUE(WaitFor("Confirma a alteração")) << Capture();
  Keys("S");
  ASSERT_TRUE(WaitFor("Esc sai", 30)) << Capture();
  ASSERT_NO_FATAL_FAILURE(SaveShownText());
  ASSERT_TRUE(WaitFor("Outro tipo de DARF?")) << Capture();
  Keys("N");
  const std::string slip = ReadText(WorkFolder(demo) + "/NAO-DOS.TXT");
  EXPECT_NE(slip.find("6015"), std::string::npos) << slip;
  EXPECT_NE(slip.find("380,00"), std::string::npos) << slip;
  ASSERT_TRUE(WaitFor(kMenuBar)) << Capture();
  ASSERT_NO_FATAL_FAILURE(Leave());

  // The document: May's tax due and to pay, and the year's tax due on
  // variable income in the summary.
  const std::string doc = HandedOverDocument(demo);
  EXPECT_NE(doc.find("totalImpostoDevido=\"400,00\""), std::string::npos) << doc.substr(0, 400);
  EXPECT_NE(doc.find("impostoApagar=\"380,00\""), std::string::npos);
  EXPECT_NE(doc.find("impostoDevidoRendaVariavel=\"1.900,00\""), std::string::npos);
}

// The property: result 200.000,00; FR2 over the 114 months 03/2010 to
// 08/2019 is 1 - 1/1,0035^114 = 0,328541706..., kept to 8 places 0,32854170;
// the reduction 200.000,00 x 0,32854170 = 65.708,34; taxable 134.291,66; tax
// 15 % = 20.143,749 -> 20.143,74. The factor cut to 6 places (0,328541) gave
// a reduction of 65.708,20 and a tax of 20.143,77.
TEST_F(TmuxFiguresTest, PropertyReductionFactorKeepsItsEightPlaces) {
  const std::string demo = folder_ + "/demo";
  ASSERT_NO_FATAL_FAILURE(StartDemo(demo));
  ASSERT_NO_FATAL_FAILURE(OpenDemoTaxpayer());
  ASSERT_NO_FATAL_FAILURE(TypeThePropertySale());
  ASSERT_TRUE(WaitFor("Imposto      20.143,74")) << Capture();
  Escape();
  ASSERT_TRUE(WaitFor("GANHO DE CAPITAL - BENS IMÓVEIS - TITULAR")) << Capture();
  Escape();
  ASSERT_NO_FATAL_FAILURE(CloseDeclarationToMainMenu());
  ASSERT_NO_FATAL_FAILURE(Leave());

  const std::vector<store::Record> gains = StoredRows(demo, 7);
  ASSERT_EQ(gains.size(), 1u);
  EXPECT_EQ(gains[0].GetNumber("FR2").value_or("-1"_dec), "0.3285417"_dec);
  EXPECT_EQ(gains[0].GetNumber("FATOR2").value_or("-1"_dec), "65708.34"_dec);
  EXPECT_EQ(gains[0].GetNumber("VAL_IMPOSV").value_or("-1"_dec), "20143.74"_dec);
}

// The same sale's tax due, 20.143,74, not paid: the document's summary wrote
// impostoDevidoGCAP="0,00" (it carried the tax paid, I13_46). The declaration
// file keeps the tax due on gains apart from the tax paid, and the attribute
// is named for the tax due.
TEST_F(TmuxFiguresTest, DocumentSummaryCarriesTheGainTaxDue) {
  const std::string demo = folder_ + "/demo";
  ASSERT_NO_FATAL_FAILURE(StartDemo(demo));
  ASSERT_NO_FATAL_FAILURE(OpenDemoTaxpayer());
  ASSERT_NO_FATAL_FAILURE(TypeThePropertySale());
  Escape();
  ASSERT_TRUE(WaitFor("GANHO DE CAPITAL - BENS IMÓVEIS - TITULAR")) << Capture();
  Escape();
  ASSERT_NO_FATAL_FAILURE(CloseDeclarationToMainMenu());
  ASSERT_NO_FATAL_FAILURE(Leave());
  const std::string doc = HandedOverDocument(demo);
  ASSERT_FALSE(doc.empty());
  EXPECT_NE(doc.find("impostoDevidoGCAP=\"20.143,74\""), std::string::npos)
      << Between(doc, "<resumo>", "</resumo>");
  EXPECT_NE(doc.find("impostoPagoGCAP=\"0,00\""), std::string::npos);
}

// A boat bought 15/03/2015 for 50.000,00 and sold 15/08/2019 for 80.000,00:
// the gain of a movable asset wrote no cost row, and the balance (F10) counts
// the cost of what was sold from the cost rows, so "Custo Bem Baixado" left
// the boat's 50.000,00 out and the balance came out 50.000,00 too high.
TEST_F(TmuxFiguresTest, MovableAssetSoldCountsItsCostInTheBalance) {
  const std::string demo = folder_ + "/demo";
  ASSERT_NO_FATAL_FAILURE(StartDemo(demo));
  ASSERT_NO_FATAL_FAILURE(OpenDemoTaxpayer());
  ASSERT_NO_FATAL_FAILURE(HolderGainsItem("M"));
  ASSERT_TRUE(WaitFor("Gcap no Brasil")) << Capture();
  Keys("Enter");
  ASSERT_TRUE(WaitFor("GANHO DE CAPITAL - BENS MÓVEIS")) << Capture();
  Keys("Enter");
  ASSERT_TRUE(WaitFor("GANHO DE CAPITAL Nro 01")) << Capture();
  Keys("N 52998224725 Enter 'FULANO DE TAL' Enter Enter");
  ASSERT_TRUE(WaitFor("Digitando 0 o texto")) << Capture();
  Keys("Enter 'Barco' Enter");
  // Nature 1, not subject to registration, the dates, the sale value, no
  // brokerage, one cost parcel and its value, a cash sale, no tax paid.
  Keys("Enter N 15032015 15082019 '80000' Enter Enter N '50000' Enter N Enter Enter");
  ASSERT_TRUE(WaitFor("30.000,00")) << Capture();  // the gain
  Escape();
  ASSERT_TRUE(WaitFor("GANHO DE CAPITAL - BENS MÓVEIS")) << Capture();
  Escape();
  ASSERT_TRUE(WaitFor("Alt T sai")) << Capture();
  Keys("F10");
  ASSERT_TRUE(WaitFor("Custo Bem Baixado  AltF6")) << Capture();
  const std::string screen = Capture();
  const std::string line = LineWith(screen, "Custo Bem Baixado  AltF6");
  EXPECT_NE(line.substr(line.find("Custo Bem Baixado")).find("50.000,00"), std::string::npos)
      << screen;
  Escape();
  ASSERT_NO_FATAL_FAILURE(CloseDeclarationToMainMenu());
  ASSERT_NO_FATAL_FAILURE(Leave());
  const std::vector<store::Record> costs = StoredRows(demo, 8);
  ASSERT_EQ(costs.size(), 1u);
  EXPECT_EQ(costs[0].GetNumber("VALOR_CUST").value_or("-1"_dec), "50000"_dec);
}

// A quota's slip on a day whose SELIC months the table does not hold yet (the
// table ends in May 2023, the payment is in August): the charges could not be
// computed, the total stayed 0,00, and the slip of a quota of hundreds said
// "VALOR INFERIOR R$ 10,00 - NAO PAGAR / SOME C/OUTROS DARFS". The texts
// judge the principal until the total is known.
TEST_F(TmuxFiguresTest, QuotaSlipWithoutItsSelicMonthsIsNotMarkedNotToPay) {
  const std::string demo = folder_ + "/demo";
  ASSERT_NO_FATAL_FAILURE(StartDemo(demo, "DODU_TODAY=2023-08-15"));
  ASSERT_NO_FATAL_FAILURE(OpenDemoTaxpayer());
  ASSERT_NO_FATAL_FAILURE(TypeIncomeLineOfAlfa());
  Keys("F7");
  ASSERT_TRUE(WaitFor("TOTAL IMPOSTO DEVIDO")) << Capture();
  Escape();
  ASSERT_TRUE(WaitFor("Alt T sai")) << Capture();
  ASSERT_NO_FATAL_FAILURE(CloseDeclarationToMainMenu());

  ASSERT_NO_FATAL_FAILURE(ChooseDarfes());
  ASSERT_NO_FATAL_FAILURE(ChoosePdfDestination());
  PrintSelectedItems();
  ASSERT_TRUE(WaitFor("F1=Nome F2=CPF")) << Capture();
  Keys(kDemoTaxpayerCpf);
  ASSERT_TRUE(WaitFor("Impressão de Darfes")) << Capture();
  // "0211 - Imposto de renda: Só uma Quota", the first kind (Home first:
  // an Enter right after the full CPF would belong to its burst of typing).
  Keys("Home Enter");
  ASSERT_TRUE(WaitFor("Quota ou mês Inicial")) << Capture();
  Keys("1");
  // Each computation of the charges tells the SELIC month missing ("Taxa
  // Selic de Junho/2023 não cadastrada"); the box is closed (after a key it
  // ignores, for the same reason) until `text` shows.
  auto past_selic_boxes = [this](const std::string& text) {
    for (int i = 0; i < 5; ++i) {
      const std::string shown = WaitForAny({"Selic", text});
      if (shown != "Selic") return shown == text;
      Keys("F12 Enter");
      (void)tmux_.WaitForGone("Selic", 3);
    }
    return false;
  };
  ASSERT_TRUE(past_selic_boxes("Pagto. da quota 1")) << Capture();
  const std::string slip = Capture();
  EXPECT_EQ(slip.find("VALOR INFERIOR"), std::string::npos) << slip;
  EXPECT_EQ(slip.find("NAO PAGAR"), std::string::npos) << slip;
  EXPECT_NE(slip.find("Imposto devido..... R$"), std::string::npos) << slip;
  // (Printing it is refused until the SELIC months are there: the print run
  // computes the charges again and stops with the same message.)
}

// Envia p/ Receita › Local do programa da Receita: the folder typed was
// stored with a backslash appended (another folder on Linux), then the
// settings written at exit put back the folder the station had started with,
// so the next hand-over asked "Pasta nova para IRPF?" and did not hand over.
// The folder stays as typed, across the exit.
TEST_F(TmuxFiguresTest, OfficialProgramFolderIsKeptAsTypedAcrossTheExit) {
  const std::string demo = folder_ + "/demo";
  const std::string official = folder_ + "/IRPF2020/APLICACAO/DADOS";
  ASSERT_TRUE(env_->CreateDir(folder_ + "/IRPF2020").ok());
  ASSERT_TRUE(env_->CreateDir(folder_ + "/IRPF2020/APLICACAO").ok());
  ASSERT_TRUE(env_->CreateDir(official).ok());
  ASSERT_NO_FATAL_FAILURE(StartDemo(demo));
  ASSERT_NO_FATAL_FAILURE(OfficialFolderDialog());
  Keys("C-y");
  Keys("-l '" + official + "'");
  Keys("Enter");
  ASSERT_TRUE(WaitForGone("ALT P preenche com o Padrão")) << Capture();
  ASSERT_TRUE(WaitFor(kMenuBar)) << Capture();
  // Shown again as typed.
  ASSERT_NO_FATAL_FAILURE(OfficialFolderDialog());
  EXPECT_NE(Capture().find(official + " "), std::string::npos) << Capture();
  Escape();
  ASSERT_TRUE(WaitForGone("ALT P preenche com o Padrão")) << Capture();
  ASSERT_NO_FATAL_FAILURE(Leave());
  EXPECT_EQ(StoredOfficialFolder(demo), official);
}

// "Imposto Fonte" -500 in the company-income grid gave "Rec. Fonte -500,00"
// without a word: an income or a tax withheld has no meaning below zero, and
// the minus sign is refused as a letter would be.
TEST_F(TmuxFiguresTest, IncomeGridRefusesAMinusSign) {
  const std::string demo = folder_ + "/demo";
  ASSERT_NO_FATAL_FAILURE(StartDemo(demo));
  ASSERT_NO_FATAL_FAILURE(OpenDemoTaxpayer());
  Keys("F1");
  ASSERT_TRUE(WaitFor("RECEBIDOS DE PESSOAS JURÍDICAS")) << Capture();
  Keys("'EMPRESA ALFA' Enter");
  Keys("1000, Enter");
  ASSERT_TRUE(WaitFor("1.000,00")) << Capture();
  Keys("Right '-500,' Enter");
  ASSERT_TRUE(WaitFor("500,00")) << Capture();
  EXPECT_EQ(Capture().find("-500,00"), std::string::npos) << Capture();
  Escape();
  ASSERT_NO_FATAL_FAILURE(CloseDeclarationToMainMenu());
  ASSERT_NO_FATAL_FAILURE(Leave());
  const std::vector<store::Record> income = StoredRows(demo, 2);
  ASSERT_EQ(income.size(), 1u);
  EXPECT_EQ(income[0].GetNumber("I1_5").value_or("-1"_dec), "500"_dec);
}

}  // namespace
}  // namespace dodu::shell
