// The exports of the real program in a real terminal (tmux), on the
// demonstration installation: Opções › eXporta Arquivo › " declaração de Bens "
// › " Separada por CPF (TXT)" ("Todos", "Total") and "(XML)" ("Parcial", the
// taxpayer marked in the list) into a folder typed in the dialog, and
// " Cadastro " into the work folder; the asset files compared with their
// goldens, then the text file read back through Declaração › Importação ›
// "Bens no formato TXT" into a second data folder. Skipped where tmux or the
// built program is missing.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "golden_bytes.h"
#include "platform/env.h"
#include "shell/internal/demo_install.h"
#include "shell/tmux_demo.h"
#include "store/catalogue.h"
#include "store/table.h"

namespace dodu::shell {
namespace {

using Fields = std::vector<std::pair<const char*, const char*>>;

class TmuxExportTest : public testing::TmuxDemoTest {
 protected:
  TmuxExportTest() : TmuxDemoTest("dodu_export_e2e") {}

  void SetUp() override {
    TmuxDemoTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    demo_ = folder_ + "/demo";
    out_ = folder_ + "/exportados";
    second_ = folder_ + "/segunda";
    ASSERT_TRUE(InstallDemo(*env_, demo_, ::dodu::testing::SourceDir() + "/data").ok());
    ASSERT_TRUE(env_->CreateDir(out_).ok());
    ASSERT_TRUE(env_->CreateDir(second_).ok());
    // The second data folder knows the taxpayer and has no assets.
    ASSERT_TRUE(platform::CopyFile(*env_, demo_ + "/IMP0920.DBF", second_ + "/IMP0920.DBF").ok());
  }

  void AddAsset(const Fields& fields) {
    auto t = store::Table::Open(*env_, demo_ + "/IMP0420.DBF", store::Sharing::kExclusive);
    ASSERT_TRUE(t.ok()) << t.status().ToString();
    store::Record r = (*t)->BlankRecord();
    ASSERT_TRUE(r.PutText("CPF", kDemoTaxpayerCpf).ok());
    for (const auto& [field, value] : fields) {
      const store::FieldSlot* f = r.layout().Find(field);
      ASSERT_NE(f, nullptr) << field;
      if (f->spec.type == store::FieldType::kNumeric) {
        ASSERT_TRUE(r.PutNumber(field, *core::Decimal::Parse(value)).ok()) << field;
      } else if (f->spec.type == store::FieldType::kDate) {
        ASSERT_TRUE(r.PutRaw(field, value).ok()) << field;
      } else {
        ASSERT_TRUE(r.PutText(field, value).ok()) << field;
      }
    }
    ASSERT_TRUE((*t)->Append(r).ok());
  }

  // Opções › eXporta Arquivo opened, then `path` inside it.
  void ExportMenu(const std::string& path) {
    Keys("C-F10");
    Keys("Right Down");
    for (int i = 0; i < 10; ++i) Keys("Down");
    Keys("Right " + path);
  }

  // The bytes of `path` once it is there (the program writes it whole under
  // another name first); "" after 20 seconds without it.
  std::string WhenWritten(const std::string& path) {
    for (int i = 0; i < 200 && !env_->Exists(path); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return ReadText(path);
  }

  // A field as text; a number by its value (a blank number is 0).
  static std::string Value(const store::Record& r, const char* field) {
    if (r.layout().Find(field)->spec.type == store::FieldType::kNumeric) {
      return r.GetNumber(field).value_or(core::Decimal::FromInt(-1)).ToString();
    }
    return std::string(r.Raw(field).value_or("?"));
  }

  // The live asset rows of the demo taxpayer in `folder`.
  std::vector<store::Record> Assets(const std::string& folder) {
    return DemoTaxpayerRows(*env_, folder, 4);
  }

  std::unique_ptr<platform::Env> env_ = platform::NewPosixEnv();
  std::string demo_, out_, second_;
};

TEST_F(TmuxExportTest, AssetsAndRegisterExportedAndTheTextReadBack) {
  ASSERT_NO_FATAL_FAILURE(AddAsset({{"I7_0", "10"},
                                    {"I7_1", "1"},
                                    {"I7_2", "APARTAMENTO NA RUA DAS FLORES"},
                                    {"I7_3", "250000"},
                                    {"I7_4", "250000"},
                                    {"I7_5", "11"},
                                    {"ENDEIMO", "RUA DAS FLORES & FILHOS"},
                                    {"NUMIMO", "10"},
                                    {"CEPIMO", "01310100"},
                                    {"MUNICIMO", "SAO PAULO"},
                                    {"UFIMO", "SP"},
                                    {"DATA_IMO", "20120415"},
                                    {"AREAIMO", "82.5"},
                                    {"UNIDADE", "M"}}));
  ASSERT_NO_FATAL_FAILURE(AddAsset({{"I7_0", "20"}, {"I7_1", "2"}, {"I7_5", "99"}}));
  ASSERT_NO_FATAL_FAILURE(AddAsset({{"I7_0", "30"},
                                    {"I7_1", "3"},
                                    {"I7_2", "CONTA CORRENTE NO BANCO DO POVO"},
                                    {"I7_3", "1200.5"},
                                    {"I7_4", "3400.75"},
                                    {"I7_5", "61"},
                                    {"REG_AVI", "BANCO DO POVO"},
                                    {"AGENCBAN", "0123"},
                                    {"CONTABAN", "4567<8"},
                                    {"DVBAN", "9"},
                                    {"CPF_CNPJ", "00360305000104"}}));
  ASSERT_NO_FATAL_FAILURE(StartDemo(demo_));
  const std::string stem = out_ + "/Bens" + kDemoTaxpayerCpf + "MARIA CONCEIÇÃO";

  // " Separada por CPF (TXT)": every asset, every taxpayer of the folder.
  ExportMenu("Right Down Enter");
  ASSERT_TRUE(WaitFor("Exporta Declaração de Bens")) << Capture();
  TypeSecondFolder(out_);
  ASSERT_TRUE(WaitFor("Imoveis - Somente os Imoveis")) << Capture();
  Keys("Right Enter");
  ASSERT_TRUE(WaitFor("PARCIAL - Copia dos selecionados")) << Capture();
  Keys("Right Enter");
  ASSERT_TRUE(WaitFor("Exporta os   1 contribuintes na pasta:")) << Capture();
  Keys("S");
  const std::string text = WhenWritten(stem + ".txt");
  ASSERT_FALSE(text.empty()) << Capture();
  dodu::testing::ExpectGoldenBytes("shell", "export_demo_assets.txt", text);

  // "(XML)": the taxpayer marked in the list.
  ExportMenu("Right Down Down Enter");
  ASSERT_TRUE(WaitFor("Exporta Declaração de Bens")) << Capture();
  TypeSecondFolder(out_);
  ASSERT_TRUE(WaitFor("PARCIAL - Copia dos selecionados")) << Capture();
  Keys("Enter");
  ASSERT_TRUE(WaitFor("384.917.562-64")) << Capture();
  Keys("S");
  Escape();
  const std::string xml = WhenWritten(stem + ".xml");
  ASSERT_FALSE(xml.empty()) << Capture();
  dodu::testing::ExpectGoldenBytes("shell", "export_demo_assets.xml", xml);
  if (testing::Have("xmllint")) {
    EXPECT_EQ(testing::RunCommand("xmllint --noout '" + stem + ".xml' 2>&1").second, 0);
  }

  // " Cadastro ": the register whole in the work folder.
  ExportMenu("Down Down Down Enter");
  ASSERT_TRUE(WaitFor("Criado arquivo Cadastro.txt na pasta")) << Capture();
  Keys("Enter");
  ASSERT_TRUE(WaitForGone("Criado arquivo")) << Capture();
  const std::string cadastro = ReadText(WorkFolder(demo_) + "/Cadastro.txt");
  EXPECT_EQ(cadastro.rfind(std::string("\"") + kDemoTaxpayerCpf + "\",", 0), 0u) << cadastro;
  EXPECT_EQ(cadastro.size() - 2, cadastro.find("\r\n"));

  // Declaração › Importação › "Bens no formato TXT", every asset, from the
  // export folder into the second data folder.
  Keys("C-F10");
  Keys("Down Down Down Down Down Down Down Down Enter");
  ASSERT_TRUE(WaitFor("Importacao de dados")) << Capture();
  Keys("C-F10");
  Keys("Enter");
  ASSERT_TRUE(WaitFor("Talvo - TLV2")) << Capture();
  Keys("Down Down Down Enter Down Enter");
  ASSERT_TRUE(WaitFor("Importação dos Bens buscando dados dos arquivos .TXT")) << Capture();
  ASSERT_TRUE(WaitFor("Origem:")) << Capture();
  Keys("C-y");
  Keys("-l '" + out_ + "'");
  Keys("Enter C-y");
  Keys("-l '" + second_ + "'");
  Keys("Enter");
  ASSERT_TRUE(WaitFor("384.917.562-64")) << Capture();
  Keys("S");
  Escape();
  ASSERT_TRUE(WaitFor("Convertidos       1")) << Capture();
  Keys("Enter");
  ASSERT_TRUE(WaitForGone("Convertidos       1")) << Capture();
  Keys("C-F10");
  Keys("Left Enter");
  ASSERT_TRUE(WaitFor(kMenuBar)) << Capture();
  ASSERT_NO_FATAL_FAILURE(Leave());

  std::vector<store::Record> before;
  for (const store::Record& r : Assets(demo_)) {
    if (!r.GetTrimmed("I7_2").value_or("").empty()) before.push_back(r);
  }
  const std::vector<store::Record> after = Assets(second_);
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i) {
    for (const char* f : {"I7_1", "I7_2", "I7_3", "I7_4", "I7_5", "ENDEIMO", "NUMIMO", "CEPIMO",
                          "MUNICIMO", "UFIMO", "DATA_IMO", "AREAIMO", "UNIDADE", "REG_AVI",
                          "AGENCBAN", "CONTABAN", "DVBAN", "CPF_CNPJ"}) {
      EXPECT_EQ(Value(after[i], f), Value(before[i], f)) << f << " of line " << i + 1;
    }
  }
}

// A destination that cannot be created, an origin that is not there and a
// list left with nobody marked: each says so, and no file is written, not
// even a temporary one.
TEST_F(TmuxExportTest, BadFoldersAndNobodyMarkedLeaveNoFile) {
  ASSERT_NO_FATAL_FAILURE(AddAsset(
      {{"I7_0", "10"}, {"I7_1", "1"}, {"I7_2", "CASA"}, {"I7_4", "1000"}, {"I7_5", "11"}}));
  ASSERT_TRUE(platform::WriteFileAtomic(*env_, folder_ + "/arquivo", "x").ok());
  ASSERT_NO_FATAL_FAILURE(StartDemo(demo_));

  ExportMenu("Right Down Down Enter");
  ASSERT_TRUE(WaitFor("Exporta Declaração de Bens")) << Capture();
  TypeSecondFolder(folder_ + "/arquivo/dentro");
  ASSERT_TRUE(WaitFor("Cria a nova pasta?")) << Capture();
  Keys("S");
  ASSERT_TRUE(WaitFor("Problemas ao criar a pasta")) << Capture();
  Keys("Enter");
  ASSERT_TRUE(WaitForGone("Problemas ao criar a pasta")) << Capture();
  // Back in the fields: an origin that is not there.
  Keys("Up C-y");
  Keys("-l '" + folder_ + "/nada'");
  Keys("Enter C-y");
  Keys("-l '" + out_ + "'");
  Keys("Enter");
  ASSERT_TRUE(WaitFor("inexistente !!")) << Capture();
  EXPECT_NE(Capture().find("Pasta de  origem"), std::string::npos) << Capture();
  Keys("Enter");
  ASSERT_TRUE(WaitForGone("inexistente !!")) << Capture();
  Escape();
  ASSERT_TRUE(WaitForGone("Exporta Declaração de Bens")) << Capture();

  // "Parcial" and the list left without a mark.
  ExportMenu("Right Down Down Enter");
  ASSERT_TRUE(WaitFor("Exporta Declaração de Bens")) << Capture();
  TypeSecondFolder(out_);
  ASSERT_TRUE(WaitFor("PARCIAL - Copia dos selecionados")) << Capture();
  Keys("Enter");
  ASSERT_TRUE(WaitFor("384.917.562-64")) << Capture();
  Escape();
  ASSERT_TRUE(WaitFor("Nenhum contribuinte foi marcado para a transferência.")) << Capture();
  EXPECT_NE(Capture().find("Marque com S (sim) nos que deseja transferir."), std::string::npos);
  Keys("Enter");
  ASSERT_TRUE(WaitForGone("Nenhum contribuinte foi marcado")) << Capture();
  ASSERT_NO_FATAL_FAILURE(Leave());

  Result<std::vector<platform::DirEntry>> left = env_->ListDir(out_);
  ASSERT_TRUE(left.ok());
  EXPECT_TRUE(left->empty()) << left->front().name;
  EXPECT_FALSE(env_->Exists(folder_ + "/nada"));
}

}  // namespace
}  // namespace dodu::shell
