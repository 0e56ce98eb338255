// Menu code 109 on the virtual terminal: the LCDPR file of a declaration in
// ledger mode 2 written into the installation folder with its success box, the
// entries of other years moved into 2019 in the cash book, and a property
// without municipality stopping the file with its box and no file at all.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "declaration_menu_testutil.h"
#include "platform/env.h"
#include "shell/internal/declaration_menu_window.h"
#include "shell/internal/lcdpr_action.h"
#include "store/work_areas.h"

namespace dodu::shell {
namespace {

using namespace testing;

class LcdprActionTest : public DeclarationMenuTest {
 protected:
  void Seed(const char* district) {
    AddTaxpayer({{"TEMRURAL", "S"}, {"ATV_BRASIL", "S"}, {"TIPOEND", "RUA"},
                 {"ENDERECO", "DAS FLORES"}, {"NUMERO", "10"}, {"BAIRRO", "CENTRO"},
                 {"UF", "EX"}, {"CEP", "01310100"}, {"EMAIL", "ana@example.com"}});
    Put(15, kCpf, {{"ATV_BRASIL", "S"}, {"TIPO_LANCA", "2"}, {"OPT_20", "N"},
                   {"NOME_CONT", "CONTADOR"}, {"CPFCNPJ_CO", "123.456.789-09"}});
    Put(16, kCpf, {{"ATV_BRASIL", "S"}, {"I2R_00", "1"}, {"I2R_01", "FAZENDA BOA"},
                   {"I2R_03", "1234567"}, {"CAEPF", "12345678901234"}, {"I2R_06", "ESTRADA 5"},
                   {"DISTR_IMR", district}, {"UF_IMR", "SP"}, {"CODM_IMR", "3543402"},
                   {"CEP_IMR", "1310100"}, {"I2R_05", "1"}, {"I2R_04", "100"}});
    Put(21, kCpf, {{"ATV_BRASIL", "S"}, {"COD_CONTA", "0"}, {"NOM_BANCO", "DINHEIRO"}});
    Put(21, kCpf, {{"ATV_BRASIL", "S"}, {"COD_CONTA", "1"}, {"NRO_BANCO", "001"},
                   {"NOM_BANCO", "BANCO UM"}, {"NRO_AGENC", "123"}, {"NRO_CONTA", "98765"}});
    PutLedgerEntry("20160229", {{"ATV_BRASIL", "S"}, {"DESCR", "VENDA"},
                         {"VALOR", "1500"}, {"TIPOCR", "C"}, {"ID_PARTIC", "98765432100"},
                         {"TIPODOC", "1"}, {"COD_CONTA", "1"}, {"NROIMO", "1"}});
    PutLedgerEntry("20190101", {{"ATV_BRASIL", "S"}, {"DESCR", "ADUBO"},
                         {"VALOR", "2000"}, {"TIPOCR", "D"}, {"ID_PARTIC", "98765432100"},
                         {"TIPODOC", "1"}, {"COD_CONTA", "1"}, {"NROIMO", "1"}});
    Open();
    RegisterLcdprAction(screens_);
  }

  void Code109() {
    vt_.Feed("{Enter}{Enter}");
    DeclarationRunOptions o;
    o.screens = &screens_;
    DeclarationWindow w(station_, *session_, o);
    w.Menucomum(109);
  }

  std::vector<std::string> InstallationFiles() {
    std::vector<std::string> names;
    for (const platform::DirEntry& e : env_->ListDir(root_ + "/inst").value_or({})) {
      names.push_back(e.name);
    }
    return names;
  }
};

TEST_F(LcdprActionTest, WritesTheFileIntoTheInstallationFolder) {
  Seed("RIBEIRAO PRETO");
  Code109();
  const std::string path = root_ + "/inst/LCDPR20-" + kCpf + ".txt";
  EXPECT_TRUE(ShowedBox("Arquivo " + path + " / gerado com sucesso.")) << Boxes().front();
  Result<std::string> text = platform::ReadWholeFile(*env_, path);
  ASSERT_TRUE(text.ok()) << text.status().ToString();
  EXPECT_EQ(text->substr(0, text->find("\r\n")), "0000|LCDPR|0013|11111111111|ANA DOS SANTOS|0|0||01012019|31122019");
  // 29 February 2016 is written as 28 February 2019, after 1 January.
  EXPECT_NE(text->find("Q100|01012019|001|001||1|ADUBO|98765432100|2|"), std::string::npos);
  EXPECT_NE(text->find("Q100|28022019|001|001||1|VENDA|98765432100|1|0000000000000150000|"
                       "0000000000000000000|0000000000000050000|N\r\n"),
            std::string::npos);
  EXPECT_NE(text->find("|SP|3543402|01310100|1|10000\r\n"), std::string::npos);
  EXPECT_EQ(InstallationFiles().size(), 1u);
  // The moved date stands in the cash book's work copy.
  store::WorkArea* ledger = session_->areas().Get(store::kRuralLedgerArea);
  ASSERT_NE(ledger, nullptr);
  EXPECT_EQ(ledger->table().Read(store::RecNo{1})->GetDate("DT_LC")->Dtos(), "20190228");
}

// The success box was one line of "Arquivo " + path + " gerado com sucesso.":
// with an installation folder of some length the box cut it, and the operator
// never read that the file was written. The text is broken into lines the
// box shows whole.
TEST_F(LcdprActionTest, SuccessBoxOfALongPathIsShownWhole) {
  Seed("RIBEIRAO PRETO");
  const std::string inst = root_ + "/inst/" + std::string(60, 'p');
  ASSERT_TRUE(env_->CreateDir(inst).ok());
  station_.ctx.installation_folder = inst;
  Code109();
  const std::string path = inst + "/LCDPR20-" + kCpf + ".txt";
  ASSERT_TRUE(env_->Exists(path));
  ASSERT_FALSE(vt_.boxes().empty());
  std::string joined;
  for (const std::string& l : vt_.boxes().front().lines) {
    EXPECT_LE(l.size(), 70u) << l;
    joined += l;
  }
  EXPECT_EQ(joined, "Arquivo" + path + "gerado com sucesso.");
}

TEST_F(LcdprActionTest, PropertyWithoutMunicipalityLeavesNoFile) {
  Seed("");
  Code109();
  // The box says where the value is typed.
  EXPECT_EQ(Boxes(),
            (std::vector<std::string>{
                "Falta a cidade/distrito no imóvel 1 / Preencha em Rural > Identificação (Enter no "
                "nome do imóvel).",
                "Arquivo não foi criado devido a pendências."}));
  EXPECT_TRUE(InstallationFiles().empty());
}

}  // namespace
}  // namespace dodu::shell
