// The LCDPR file of the real program in a real terminal (tmux), on the
// demonstration installation with a producer in ledger mode 2 put into its
// tables: the declaration menu's "Gera Arquivo LCDPR" writes the file with its
// success box, the main menu's import window reads it back over the rural
// rows of the producer; a property without municipality stops the file with
// its box; a property typed on the form of screen 12 goes into the file. Skipped where tmux or the built program is missing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/env.h"
#include "shell/internal/demo_install.h"
#include "shell/tmux_demo.h"
#include "store/catalogue.h"
#include "store/table.h"

namespace dodu::shell {
namespace {

constexpr char kProducerCpf[] = "11144477735";

using TmuxFields = std::vector<std::pair<const char*, const char*>>;

class TmuxLcdprEndToEndTest : public testing::TmuxDemoTest {
 protected:
  TmuxLcdprEndToEndTest() : TmuxDemoTest("dodu_lcdpr_e2e") {}

  std::string TablePath(int n) {
    return demo_ + "/" + store::TableFileName(*store::FindTable(n), store::NameContext{}) + ".DBF";
  }

  void Add(int n, const TmuxFields& fields) {
    auto table = store::Table::Open(*env_, TablePath(n), store::Sharing::kExclusive);
    ASSERT_TRUE(table.ok()) << table.status().ToString();
    store::Record r = (*table)->BlankRecord();
    ASSERT_TRUE(r.PutText("CPF", kProducerCpf).ok());
    for (const auto& [name, value] : fields) {
      const store::FieldSlot* f = r.layout().Find(name);
      ASSERT_NE(f, nullptr) << name;
      if (f->spec.type == store::FieldType::kNumeric) {
        ASSERT_TRUE(r.PutNumber(name, *core::Decimal::Parse(value)).ok()) << name;
      } else if (f->spec.type == store::FieldType::kDate) {
        ASSERT_TRUE(r.PutDate(name, *core::Date::FromDtos(value)).ok()) << name;
      } else {
        ASSERT_TRUE(r.PutText(name, value).ok()) << name;
      }
    }
    ASSERT_TRUE((*table)->Append(r).ok());
  }

  // The demo installed, and a producer in ledger mode 2 with one property
  // (in `district`), the cash account and a bank account, a receipt and an
  // expense. The producer lives abroad unless `uf` and `municipality` (code
  // page 850) say where.
  void InstallWithProducer(const char* district, bool with_property = true,
                           const char* uf = "EX", const char* municipality = "") {
    demo_ = folder_ + "/demo";
    ASSERT_TRUE(InstallDemo(*env_, demo_, ::dodu::testing::SourceDir() + "/data").ok());
    Add(9, {{"NOMECONTR", "JOAO PRODUTOR"}, {"TEMRURAL", "S"}, {"ATV_BRASIL", "S"},
            {"TIPOEND", "RUA"}, {"ENDERECO", "DAS FLORES"}, {"NUMERO", "10"},
            {"BAIRRO", "CENTRO"}, {"UF", uf}, {"MUNICIPIO", municipality},
            {"CEP", "01310100"}, {"EMAIL", "joao@example.com"}});
    Add(1, {});
    Add(15, {{"ATV_BRASIL", "S"}, {"TIPO_LANCA", "2"}, {"OPT_20", "N"}, {"I3_01OR", "1500"},
             {"I3_02OD", "2000"}, {"NOME_CONT", "CONTADOR"}, {"CPFCNPJ_CO", "123.456.789-09"}});
    if (with_property) {
      Add(16, {{"ATV_BRASIL", "S"}, {"I2R_00", "1"}, {"I2R_01", "FAZENDA BOA"},
             {"I2R_03", "1234567"}, {"CAEPF", "12345678901234"}, {"I2R_06", "ESTRADA 5"},
             {"DISTR_IMR", district}, {"UF_IMR", "SP"}, {"CODM_IMR", "3543402"},
               {"CEP_IMR", "1310100"}, {"I2R_05", "1"}, {"I2R_04", "100"}});
    }
    Add(21, {{"ATV_BRASIL", "S"}, {"COD_CONTA", "0"}, {"NOM_BANCO", "DINHEIRO"}});
    Add(21, {{"ATV_BRASIL", "S"}, {"COD_CONTA", "1"}, {"NRO_BANCO", "001"},
             {"NOM_BANCO", "BANCO UM"}, {"NRO_AGENC", "123"}, {"NRO_CONTA", "98765"}});
    for (const auto& [date, kind, value, descr] :
         std::vector<std::tuple<const char*, const char*, const char*, const char*>>{
             {"20190105", "C", "1500", "VENDA DE MILHO"}, {"20190210", "D", "2000", "ADUBO"}}) {
      Add(19, {{"ATV_BRASIL", "S"}, {"DT_LC", date}, {"DESCR", descr}, {"VALOR", value},
               {"TIPOCR", kind}, {"ID_PARTIC", "98765432100"}, {"TIPODOC", "1"},
               {"COD_CONTA", "1"}, {"NROIMO", "1"}});
    }
  }

  // The producer's declaration opened, its menu's rural entry "Gera Arquivo
  // LCDPR" (the last of the rural menu, the tenth of the bar without
  // dependants).
  void GenerateLcdpr() {
    ASSERT_NO_FATAL_FAILURE(OpenProducer());
    ASSERT_NO_FATAL_FAILURE(MenuLcdpr());
  }

  void OpenProducer() {
    Keys("M-i");
    ASSERT_TRUE(WaitFor("F1=Nome F2=CPF")) << Capture();
    Keys(std::string(kProducerCpf) + " Enter");
    ASSERT_TRUE(WaitFor("Alt T sai")) << Capture();
  }

  void MenuLcdpr() {
    Keys("C-F10");
    Keys("Right Right Right Right Right Right Right Right Right Down");
    ASSERT_TRUE(WaitFor("Gera Arquivo LCDPR")) << Capture();
    Keys("End Enter");
  }

  // The live records of the producer in table `n`, as field values.
  std::vector<std::string> Values(int n, const char* field) {
    std::vector<std::string> out;
    auto table = store::Table::Open(*env_, TablePath(n), store::Sharing::kShared);
    if (!table.ok()) return {table.status().ToString()};
    for (uint32_t i = 1; i <= (*table)->record_count(); ++i) {
      auto r = (*table)->Read(store::RecNo{i});
      if (!r.ok() || r->deleted() || r->GetTrimmed("CPF").value_or("") != kProducerCpf) continue;
      const store::FieldSlot* f = r->layout().Find(field);
      if (f != nullptr && f->spec.type == store::FieldType::kNumeric) {
        auto n = r->GetNumber(field);
        out.push_back(n.ok() ? n->ToString() : "?");
      } else {
        out.push_back(r->GetTrimmed(field).value_or("?"));
      }
    }
    return out;
  }

  std::unique_ptr<platform::Env> env_ = platform::NewPosixEnv();
  std::string demo_;
};

// A producer of IBIÚNA (SP) with a property there: record 0030 carried the
// four-digit code of the tax office (6495) where the file's layout wants the
// seven-digit national code (3519709), and the names went through the
// document's letter table, which turned Ú into "e" ("IBIeNA"). Each accented
// letter is now its base letter.
TEST_F(TmuxLcdprEndToEndTest, TaxpayerMunicipalityCodeAndAccentedNamesInTheFile) {
  ASSERT_NO_FATAL_FAILURE(InstallWithProducer("IBI\xE9NA", true, "SP", "IBI\xE9NA"));
  ASSERT_NO_FATAL_FAILURE(StartDemo(demo_));
  ASSERT_NO_FATAL_FAILURE(GenerateLcdpr());
  ASSERT_TRUE(WaitFor("gerado com sucesso.")) << Capture();
  Result<std::string> text =
      platform::ReadWholeFile(*env_, demo_ + "/LCDPR20-" + kProducerCpf + ".txt");
  ASSERT_TRUE(text.ok()) << text.status().ToString();
  EXPECT_NE(text->find("0030|RUA DAS FLORES|10||CENTRO|SP|3519709|01310100||joao@example.com"),
            std::string::npos)
      << *text;
  EXPECT_NE(text->find("|ESTRADA 5|||IBIUNA|SP|"), std::string::npos) << *text;
  Keys("Enter");
  ASSERT_TRUE(WaitForGone("gerado com sucesso.")) << Capture();
  Keys("M-t");
  ASSERT_TRUE(WaitFor("F1=Nome F2=CPF")) << Capture();
  Escape();
  ASSERT_TRUE(WaitFor(kMenuBar)) << Capture();
  ASSERT_NO_FATAL_FAILURE(Leave());
}

TEST_F(TmuxLcdprEndToEndTest, FileWrittenByTheDeclarationMenuIsReadBackByTheImportWindow) {
  ASSERT_NO_FATAL_FAILURE(InstallWithProducer("RIBEIRAO PRETO"));
  ASSERT_NO_FATAL_FAILURE(StartDemo(demo_));
  ASSERT_NO_FATAL_FAILURE(GenerateLcdpr());
  ASSERT_TRUE(WaitFor("gerado com sucesso.")) << Capture();
  const std::string file = demo_ + "/LCDPR20-" + kProducerCpf + ".txt";
  Result<std::string> text = platform::ReadWholeFile(*env_, file);
  ASSERT_TRUE(text.ok()) << text.status().ToString();
  EXPECT_EQ(text->substr(0, text->find("\r\n")),
            "0000|LCDPR|0013|11144477735|JOAO PRODUTOR|0|0||01012019|31122019");
  Keys("Enter");
  // The box closed before the next key, which is meant for the declaration.
  ASSERT_TRUE(WaitForGone("gerado com sucesso.")) << Capture();
  Keys("M-t");
  ASSERT_TRUE(WaitFor("F1=Nome F2=CPF")) << Capture();
  Escape();
  ASSERT_TRUE(WaitFor(kMenuBar)) << Capture();

  // A property the file does not know, added meanwhile: the reading replaces
  // the producer's properties by the file's.
  Add(16, {{"ATV_BRASIL", "S"}, {"I2R_00", "7"}, {"I2R_01", "FAZENDA VELHA"}});
  ASSERT_EQ(Values(16, "I2R_01"), (std::vector<std::string>{"FAZENDA BOA", "FAZENDA VELHA"}));

  // Declaração › Importação, then the window's first menu › "Arquivo LCDPR".
  Keys("C-F10");
  Keys("Down Down Down Down Down Down Down Down Enter");
  ASSERT_TRUE(WaitFor("Importacao de dados")) << Capture();
  Keys("C-F10");
  Keys("Enter");
  ASSERT_TRUE(WaitFor("Arquivo LCDPR")) << Capture();
  Keys("Down Down Down Down Down Down Down Down Enter");
  ASSERT_TRUE(WaitFor("Importação do Livro Caixa Digital Produtor Rural")) << Capture();
  ASSERT_TRUE(WaitFor("Origem:")) << Capture();
  Keys("C-y");
  Keys("'" + demo_ + "' Enter Enter");
  ASSERT_TRUE(WaitFor("111.444.777-35│JOAO PRODUTOR")) << Capture();
  ASSERT_TRUE(WaitFor("LCDPR 2019")) << Capture();
  Keys("S");
  Escape();
  ASSERT_TRUE(WaitFor("Convertidos       1")) << Capture();
  Keys("Enter");
  ASSERT_TRUE(WaitForGone("Convertidos       1")) << Capture();
  Escape();
  ASSERT_TRUE(WaitFor(kMenuBar)) << Capture();
  EXPECT_EQ(Values(16, "I2R_01"), std::vector<std::string>{"FAZENDA BOA"});
  EXPECT_EQ(Values(19, "DESCR"), (std::vector<std::string>{"VENDA DE MILHO", "ADUBO"}));
  EXPECT_EQ(Values(21, "NOM_BANCO"), std::vector<std::string>{"BANCO UM"});
  EXPECT_EQ(Values(15, "TIPO_LANCA"), std::vector<std::string>{"2"});
  Leave();
}

TEST_F(TmuxLcdprEndToEndTest, PropertyTypedOnTheFormOfScreen12GoesIntoTheFile) {
  ASSERT_NO_FATAL_FAILURE(InstallWithProducer("", false));
  ASSERT_NO_FATAL_FAILURE(StartDemo(demo_));
  ASSERT_NO_FATAL_FAILURE(OpenProducer());
  Keys("F12");
  ASSERT_TRUE(WaitFor("Livro Caixa  Modo LCDPR")) << Capture();
  // Agriculture, the whole of it, sole owner; then the name opens the form.
  Keys("1 0 Enter");
  ASSERT_TRUE(WaitFor("10 = Agricultura - Cultivo do solo")) << Capture();
  Keys("Enter 1 0 0 Enter 1");
  ASSERT_TRUE(WaitFor("1 = Proprietario Unico/Posseiro")) << Capture();
  Keys("Enter");
  ASSERT_TRUE(WaitFor("100.00│1   │")) << Capture();
  Keys("Enter");
  ASSERT_TRUE(WaitFor("Imóvel - Livro Caixa Digital")) << Capture();
  Keys("1 Enter 'FAZENDA' Space 'NOVA' Enter Enter 'ESTRADA' Space '9' Enter '7' Enter Enter");
  // The state, then the municipality found among the state's with its code.
  Keys("'SP' 'CAMPINAS' Enter");
  ASSERT_TRUE(WaitFor("Cod. 3509502")) << Capture();
  Keys("'13000100' '120' Enter '12345679' '12345678901242' '123456' Enter");
  ASSERT_TRUE(WaitFor("FAZENDA NOVA")) << Capture();
  Escape();
  ASSERT_TRUE(WaitFor("Alt T sai")) << Capture();
  ASSERT_NO_FATAL_FAILURE(MenuLcdpr());
  ASSERT_TRUE(WaitFor("gerado com sucesso.")) << Capture();
  Result<std::string> text =
      platform::ReadWholeFile(*env_, demo_ + "/LCDPR20-" + kProducerCpf + ".txt");
  ASSERT_TRUE(text.ok()) << text.status().ToString();
  EXPECT_NE(text->find("0040|001|BR|BRL|12345679|12345678901242|123456|FAZENDA NOVA|ESTRADA 9|7||"
                       "CAMPINAS|SP|3509502|13000100|1|"),
            std::string::npos)
      << *text;
  EXPECT_EQ(text->find("0045|"), std::string::npos) << "a sole owner has no third participant";
  Keys("Enter");
  // The box closed before the next key, which is meant for the declaration.
  ASSERT_TRUE(WaitForGone("gerado com sucesso.")) << Capture();
  Keys("M-t");
  ASSERT_TRUE(WaitFor("F1=Nome F2=CPF")) << Capture();
  EXPECT_EQ(Values(16, "CODM_IMR"), std::vector<std::string>{"3509502"});
  Escape();
  ASSERT_TRUE(WaitFor(kMenuBar)) << Capture();
  Leave();
}

// A letter typed on the list's name opened the form and was lost there: the
// form began on the property's number, where the rest of the name went
// nowhere. The letter starts the name on the form.
TEST_F(TmuxLcdprEndToEndTest, TheLetterThatOpensTheFormStartsThePropertyName) {
  ASSERT_NO_FATAL_FAILURE(InstallWithProducer("", false));
  ASSERT_NO_FATAL_FAILURE(StartDemo(demo_));
  ASSERT_NO_FATAL_FAILURE(OpenProducer());
  Keys("F12");
  ASSERT_TRUE(WaitFor("Livro Caixa  Modo LCDPR")) << Capture();
  Keys("1 0 Enter");
  ASSERT_TRUE(WaitFor("10 = Agricultura - Cultivo do solo")) << Capture();
  Keys("Enter 1 0 0 Enter 1");
  ASSERT_TRUE(WaitFor("1 = Proprietario Unico/Posseiro")) << Capture();
  Keys("Enter");
  ASSERT_TRUE(WaitFor("100.00│1   │")) << Capture();
  Keys("F");
  ASSERT_TRUE(WaitFor("Imóvel - Livro Caixa Digital")) << Capture();
  Keys("'AZENDA' Space 'NOVA' Enter");
  Escape();
  ASSERT_TRUE(WaitForGone("Imóvel - Livro Caixa Digital")) << Capture();
  ASSERT_TRUE(WaitFor("FAZENDA NOVA")) << Capture();
  Keys("M-t");
  ASSERT_TRUE(WaitFor("F1=Nome F2=CPF")) << Capture();
  EXPECT_EQ(Values(16, "I2R_01"), std::vector<std::string>{"FAZENDA NOVA"});
  Escape();
  ASSERT_TRUE(WaitFor(kMenuBar)) << Capture();
  Leave();
}

// The accountant's 8-digit phone showed as "(11)44445-555": the picture's
// place for a mobile's ninth digit stays blank before it.
TEST_F(TmuxLcdprEndToEndTest, AccountantsEightDigitPhoneShowsAsItIsRead) {
  ASSERT_NO_FATAL_FAILURE(InstallWithProducer(""));
  ASSERT_NO_FATAL_FAILURE(StartDemo(demo_));
  ASSERT_NO_FATAL_FAILURE(OpenProducer());
  Keys("C-F10");
  Keys("Right Right Right Right Right Right Right Right Right Down");
  ASSERT_TRUE(WaitFor("Gera Arquivo LCDPR")) << Capture();
  Keys("End Up Enter");
  ASSERT_TRUE(WaitFor("Contador do LCDPR")) << Capture();
  Keys("Enter Enter 1144445555 Enter");
  ASSERT_TRUE(WaitFor("Telefone  (11) 4444-5555")) << Capture();
  Keys("Enter Enter");
  ASSERT_TRUE(WaitForGone("Contador do LCDPR")) << Capture();
  Keys("M-t");
  ASSERT_TRUE(WaitFor("F1=Nome F2=CPF")) << Capture();
  EXPECT_EQ(Values(15, "FONE_CONT"), std::vector<std::string>{"11 44445555"});
  Escape();
  ASSERT_TRUE(WaitFor(kMenuBar)) << Capture();
  Leave();
}

TEST_F(TmuxLcdprEndToEndTest, PropertyWithoutMunicipalityStopsTheFile) {
  ASSERT_NO_FATAL_FAILURE(InstallWithProducer(""));
  ASSERT_NO_FATAL_FAILURE(StartDemo(demo_));
  ASSERT_NO_FATAL_FAILURE(GenerateLcdpr());
  ASSERT_TRUE(WaitFor("Falta a cidade/distrito no imóvel 1")) << Capture();
  Keys("Enter");
  ASSERT_TRUE(WaitFor("Arquivo não foi criado devido a pendências.")) << Capture();
  Keys("Enter");
  ASSERT_TRUE(WaitFor("Alt T sai")) << Capture();
  EXPECT_FALSE(env_->Exists(demo_ + "/LCDPR20-" + kProducerCpf + ".txt"));
}

}  // namespace
}  // namespace dodu::shell
