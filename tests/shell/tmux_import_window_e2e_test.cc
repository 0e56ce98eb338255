// The import window of the real program in a real terminal (tmux), on the
// demonstration installation: its two menus and "Fim" walked; last year's
// installation, written as tables of the previous exercise in a folder of the
// test's, carried over, its taxpayers then opened with their assets; the asset
// text and XML files, the monthly income file and the portal access file each
// read into the demonstration taxpayer. Skipped where tmux or the built
// program is missing.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/env.h"
#include "shell/internal/demo_install.h"
#include "shell/tmux_demo.h"
#include "store/catalogue.h"
#include "store/table.h"

namespace dodu::shell {
namespace {

using Fields = std::vector<std::pair<const char*, const char*>>;

constexpr char kAna[] = "22222222303";
constexpr char kBia[] = "52998224725";

class TmuxImportWindowTest : public testing::TmuxDemoTest {
 protected:
  TmuxImportWindowTest() : TmuxDemoTest("dodu_import_window_e2e") {}

  void SetUp() override {
    TmuxDemoTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    demo_ = folder_ + "/demo";
    files_ = folder_ + "/files";
    ASSERT_TRUE(InstallDemo(*env_, demo_, ::dodu::testing::SourceDir() + "/data").ok());
    ASSERT_TRUE(env_->CreateDir(files_).ok());
  }

  // A record of last year's table `n` in `folder`.
  void AddPrevious(const std::string& folder, int n, const std::string& cpf, const Fields& fields) {
    char name[16];
    std::snprintf(name, sizeof name, "/IMP%02d19.DBF", n);
    const std::string path = folder + name;
    auto t = store::Table::Open(*env_, path, store::Sharing::kExclusive);
    if (!t.ok()) {
      t = store::Table::Create(*env_, path, store::FindTable(n)->layout, store::Sharing::kExclusive);
    }
    ASSERT_TRUE(t.ok()) << t.status().ToString();
    store::Record r = (*t)->BlankRecord();
    ASSERT_TRUE(r.PutText("CPF", cpf).ok());
    for (const auto& [field, value] : fields) {
      const store::FieldSlot* f = r.layout().Find(field);
      ASSERT_NE(f, nullptr) << field;
      if (f->spec.type == store::FieldType::kNumeric) {
        ASSERT_TRUE(r.PutNumber(field, *core::Decimal::Parse(value)).ok()) << field;
      } else {
        ASSERT_TRUE(r.PutText(field, value).ok()) << field;
      }
    }
    ASSERT_TRUE((*t)->Append(r).ok());
  }

  void Write(const std::string& name, const std::string& bytes) {
    ASSERT_TRUE(platform::WriteFileAtomic(*env_, files_ + "/" + name, bytes).ok());
  }

  // Option 17 from the main menu: the import window.
  void OpenWindow() {
    Keys("C-F10");
    Keys("Down Down Down Down Down Down Down Down Enter");
    ASSERT_TRUE(WaitFor("Importacao de dados")) << Capture();
  }

  // The window's first menu opened, then `keys` in it.
  void FirstMenu(const std::string& keys) {
    Keys("C-F10");
    Keys("Enter");
    ASSERT_TRUE(WaitFor("Talvo - TLV2")) << Capture();
    Keys(keys);
  }

  // The folder dialog given `folder` as origin, the destination kept.
  void Origin(const std::string& folder) {
    ASSERT_TRUE(WaitFor("Origem:")) << Capture();
    Keys("C-y");
    Keys("-l '" + folder + "'");
    Keys("Enter Enter");
  }

  // The one listed taxpayer marked, the counters read and left.
  void MarkOneAndConvert() {
    ASSERT_TRUE(WaitFor("384.917.562-64")) << Capture();
    Keys("S");
    Escape();
    ASSERT_TRUE(WaitFor("Convertidos       1")) << Capture();
    Keys("Enter");
    ASSERT_TRUE(WaitForGone("Convertidos       1")) << Capture();
  }

  // "Fim" (the last caption of the bar) closes the window.
  void Finish() {
    Keys("C-F10");
    Keys("Left Enter");
    ASSERT_TRUE(WaitFor(kMenuBar)) << Capture();
  }

  std::vector<std::string> DemoTexts(int n, const char* field) {
    std::vector<std::string> out;
    for (const store::Record& r : DemoTaxpayerRows(*env_, demo_, n)) {
      out.push_back(r.GetTrimmed(field).value_or("?"));
    }
    return out;
  }

  std::unique_ptr<platform::Env> env_ = platform::NewPosixEnv();
  std::string demo_, files_;
};

TEST_F(TmuxImportWindowTest, BothMenusAndFimAreWalked) {
  ASSERT_NO_FATAL_FAILURE(StartDemo(demo_));
  ASSERT_NO_FATAL_FAILURE(OpenWindow());
  Keys("C-F10");
  Keys("Enter");
  for (const char* entry : {"KEVA2019", "Talvo - TLV2", "Arquivos Auxiliares", "Bens no formato TXT",
                            "Bens no formato XML", "Comprovante", "C.Leao txt",
                            "Ecac- senha e código", "Arquivo LCDPR", "Terminar"}) {
    EXPECT_TRUE(WaitFor(entry)) << entry << "\n" << Capture();
  }
  Keys("Right");
  for (const char* entry : {"Receita 2019 ou 2020", "G. Capital 2020", "Nro. Recibo 2019 ou 2020",
                            "So a Atividade Rural 2020", "Pré-Preenchida da Receita  2019",
                            "Rendimento P.Fisica 2020", "Carne Leão 2019",
                            "Livro Caixa Rural 2019"}) {
    EXPECT_TRUE(WaitFor(entry)) << entry << "\n" << Capture();
  }
  // The payroll statements' form: Esc on its CPF leaves it. Esc closes the
  // dropdown, a second one leaves the bar.
  Escape();
  Escape();
  FirstMenu("Down Down Down Down Down Enter Down Enter");
  ASSERT_TRUE(WaitFor("(2) CPF :")) << Capture();
  Escape();
  ASSERT_TRUE(WaitForGone("(2) CPF :")) << Capture();
  // The instructions of the access-code file.
  FirstMenu("Down Down Down Down Down Down Down Enter Down Enter");
  ASSERT_TRUE(WaitFor("12345678901;418630962814;senha;23/06/2022;")) << Capture();
  Keys("Enter");
  ASSERT_TRUE(WaitForGone("12345678901;418630962814")) << Capture();
  ASSERT_NO_FATAL_FAILURE(Finish());
  Leave();
}

TEST_F(TmuxImportWindowTest, LastYearsTaxpayersAreCarriedAndOpenWithTheirAssets) {
  const std::string prev = folder_ + "/PREV";
  ASSERT_TRUE(env_->CreateDir(prev).ok());
  AddPrevious(prev, 9, kAna, {{"NOMECONTR", "ANA ANTIGA"}});
  AddPrevious(prev, 9, kBia, {{"NOMECONTR", "BIA ANTIGA"}});
  for (const char* cpf : {kAna, kBia}) {
    AddPrevious(prev, 1, cpf, {});
    AddPrevious(prev, 2, cpf, {{"I1_1", "J"}, {"I1_2", "EMPRESA ALFA"}, {"I1_4", "1000"}});
    AddPrevious(prev, 3, cpf, {});
    AddPrevious(prev, 5, cpf, {});
  }
  AddPrevious(prev, 4, kAna, {{"I7_0", "1"}, {"I7_1", "1"}, {"I7_2", "POUPANCA DA ANA"},
                              {"I7_5", "41"}, {"I7_4", "1000"}});
  AddPrevious(prev, 4, kBia, {{"I7_0", "1"}, {"I7_1", "1"}, {"I7_2", "APARTAMENTO DA BIA"},
                              {"I7_5", "11"}, {"I7_3", "90000"}, {"I7_4", "90000"}});
  ASSERT_NO_FATAL_FAILURE(StartDemo(demo_));
  ASSERT_NO_FATAL_FAILURE(OpenWindow());
  FirstMenu("Enter");
  ASSERT_TRUE(WaitFor("Importação buscando dados KEVA2019")) << Capture();
  // F1: the installation's folder list (the demonstration's folder); left
  // with Esc, back in the dialog, where the origin is then typed.
  ASSERT_TRUE(WaitFor("Origem:")) << Capture();
  Keys("F1");
  ASSERT_TRUE(WaitFor("Nome dos diretórios")) << Capture();
  Escape();
  ASSERT_TRUE(WaitForGone("Nome dos diretórios")) << Capture();
  ASSERT_NO_FATAL_FAILURE(Origin(prev));
  ASSERT_TRUE(WaitFor("ANA ANTIGA")) << Capture();
  ASSERT_TRUE(WaitFor("BIA ANTIGA")) << Capture();
  Keys("S");
  Keys("Down");
  Keys("S");
  Escape();
  // Sold assets left out; income from individuals not carried.
  ASSERT_TRUE(WaitFor("caso encontre um bem vendido qual")) << Capture();
  Keys("N");
  ASSERT_TRUE(WaitFor("caso encontre lançamentos na P. Física qual")) << Capture();
  Keys("N");
  ASSERT_TRUE(WaitFor("Convertidos       2")) << Capture();
  // Each taxpayer was shown in the identification's layout while converted;
  // the last one stays under the counters.
  ASSERT_TRUE(WaitFor("Identificação do Contribuinte")) << Capture();
  ASSERT_TRUE(WaitFor("CPF 529.982.247-25")) << Capture();
  ASSERT_TRUE(WaitFor("Nome       BIA ANTIGA")) << Capture();
  Keys("Enter");
  ASSERT_TRUE(WaitForGone("Convertidos       2")) << Capture();
  ASSERT_NO_FATAL_FAILURE(Finish());

  for (const auto& [cpf, asset] :
       std::vector<std::pair<const char*, const char*>>{{kAna, "POUPANCA DA ANA"},
                                                        {kBia, "APARTAMENTO DA BIA"}}) {
    SCOPED_TRACE(cpf);
    Keys("M-i");
    ASSERT_TRUE(WaitFor("F1=Nome F2=CPF")) << Capture();
    Keys(std::string(cpf) + " Enter");
    ASSERT_TRUE(WaitFor("Alt T sai")) << Capture();
    Keys("F5");
    ASSERT_TRUE(WaitFor("DECLARAÇÃO DE BENS - BENS E DIREITOS")) << Capture();
    ASSERT_TRUE(WaitFor(asset)) << Capture();
    Escape();
    ASSERT_TRUE(WaitFor("Alt T sai")) << Capture();
    ASSERT_NO_FATAL_FAILURE(CloseDeclarationToMainMenu());
  }
  Leave();
}

// Code 2: the cash-book program's tables, written by another xBase tool
// (python-dbf) with only the fields the conversion reads; a new taxpayer and
// the demonstration taxpayer, registered, both converted with "S"; the figures
// then in this year's tables, the registered one's status kept.
TEST_F(TmuxImportWindowTest, TalvoTaxpayersAreCarriedIntoThisYearsTables) {
  constexpr const char* kPython = "/usr/bin/python3";
  if (!env_->Exists(kPython)) GTEST_SKIP() << "no python3";
  const std::string tlv = folder_ + "/TLV";
  ASSERT_TRUE(env_->CreateDir(tlv).ok());
  const std::string script = R"PY(
import sys, datetime, dbf
folder, ana, demo = sys.argv[1], sys.argv[2], sys.argv[3]
def table(n, spec, rows):
    t = dbf.Table(folder + '/TLM%d.DBF' % n, 'CPF C(11); ' + spec, dbf_type='db3', codepage='cp850')
    t.open(dbf.READ_WRITE)
    for r in rows:
        t.append(r)
    t.close()
table(9, 'NOMECONTR C(60); UF C(2)',
      [{'cpf': ana, 'nomecontr': 'ANA DO TALVO', 'uf': 'MG'},
       {'cpf': demo, 'nomecontr': 'DEMO NO TALVO', 'uf': 'SP'}])
table(1, 'CAL_AUTO L', [{'cpf': ana, 'cal_auto': True}, {'cpf': demo}])
table(2, 'I1_1 C(1); I1_2 C(60); I1_3 C(18); I1_413 N(14,2); DT_LC D; TIPOCR C(1)',
      [{'cpf': ana, 'i1_1': 'J', 'i1_2': 'EMPRESA DO TALVO', 'i1_413': 12000},
       {'cpf': ana, 'i1_1': 'R', 'i1_2': 'VENDA DE SOJA', 'i1_413': 5000,
        'dt_lc': datetime.date(2019, 3, 5), 'tipocr': 'C'},
       {'cpf': demo, 'i1_1': 'J', 'i1_2': 'FIRMA DO TALVO', 'i1_413': 7000}])
table(6, 'I6_1 C(50); I6_3 N(2,0); I6_401 N(14,2); I6_402 N(14,2)',
      [{'cpf': ana, 'i6_1': 'ESCOLA DO TALVO', 'i6_3': 1, 'i6_401': 100, 'i6_402': 200}])
table(15, 'I2_01 C(60); I2_02 N(9,2)', [{'cpf': ana, 'i2_01': 'SITIO DO TALVO', 'i2_02': 12.5}])
table(16, 'MES N(2,0); I2_1 N(14,2)', [{'cpf': ana, 'mes': 3, 'i2_1': 1500}])
)PY";
  platform::SpawnOptions o;
  o.stdout_path = folder_ + "/py.out";
  o.stderr_path = folder_ + "/py.err";
  auto py = env_->Spawn({kPython, "-c", script, tlv, kAna, kDemoTaxpayerCpf}, o);
  if (py.ok() && py->exit_status != 0 &&
      platform::ReadWholeFile(*env_, o.stderr_path).value_or("").find("No module named") !=
          std::string::npos) {
    GTEST_SKIP() << "python module dbf missing";
  }
  ASSERT_TRUE(py.ok() && py->exit_status == 0)
      << platform::ReadWholeFile(*env_, o.stderr_path).value_or("");
  const std::vector<store::Record> demo_before = DemoTaxpayerRows(*env_, demo_, 9);
  ASSERT_EQ(demo_before.size(), 1u);

  ASSERT_NO_FATAL_FAILURE(StartDemo(demo_));
  ASSERT_NO_FATAL_FAILURE(OpenWindow());
  FirstMenu("Down Enter");
  ASSERT_TRUE(WaitFor("Continua a importação do TLV2?")) << Capture();
  Keys("S");
  ASSERT_TRUE(WaitFor("Importação buscando dados do Talvo 2")) << Capture();
  ASSERT_NO_FATAL_FAILURE(Origin(tlv));
  // Two tables the run can do without are named.
  ASSERT_TRUE(WaitFor("Tabela TLM10 do Talvo não encontrada")) << Capture();
  ASSERT_TRUE(WaitFor("Tabela TLM17 do Talvo não encontrada")) << Capture();
  Keys("Enter");
  ASSERT_TRUE(WaitFor("ANA DO TALVO")) << Capture();
  ASSERT_TRUE(WaitFor("DEMO NO TALVO")) << Capture();
  Keys("S");
  Keys("Down");
  Keys("S");
  Escape();
  ASSERT_TRUE(WaitFor("Encontrando Livro Caixa já convertido anteriormente?")) << Capture();
  Keys("S");
  ASSERT_TRUE(WaitFor("Encontrando Imóveis Rurais já convertido anteriormente?")) << Capture();
  Keys("S");
  ASSERT_TRUE(WaitFor("Convertidos       2")) << Capture();
  ASSERT_TRUE(WaitFor("Identificação do Contribuinte")) << Capture();
  ASSERT_TRUE(WaitFor("Nome       DEMO NO TALVO")) << Capture();
  Keys("Enter");
  ASSERT_TRUE(WaitForGone("Convertidos       2")) << Capture();
  ASSERT_NO_FATAL_FAILURE(Finish());

  // The new taxpayer opens with option 11.
  Keys("M-i");
  ASSERT_TRUE(WaitFor("F1=Nome F2=CPF")) << Capture();
  Keys(std::string(kAna) + " Enter");
  ASSERT_TRUE(WaitFor("Alt T sai")) << Capture();
  ASSERT_TRUE(WaitFor("ANA DO TALVO")) << Capture();
  ASSERT_NO_FATAL_FAILURE(CloseDeclarationToMainMenu());
  Leave();

  // The stored figures.
  auto rows = [&](int n, const std::string& cpf) {
    std::vector<store::Record> out;
    const std::string path =
        demo_ + "/" + store::TableFileName(*store::FindTable(n), store::NameContext{}) + ".DBF";
    auto t = store::Table::Open(*env_, path, store::Sharing::kShared);
    if (!t.ok()) return out;
    for (uint32_t i = 1; i <= (*t)->record_count(); ++i) {
      auto r = (*t)->Read(store::RecNo{i});
      if (r.ok() && !r->deleted() && r->GetTrimmed("CPF").value_or("") == cpf) out.push_back(*r);
    }
    return out;
  };
  auto text = [](const store::Record& r, const char* f) { return r.GetTrimmed(f).value_or("?"); };
  auto number = [](const store::Record& r, const char* f) {
    auto v = r.GetNumber(f);
    return v.ok() ? v->ToString() : "?";
  };
  const std::vector<store::Record> income = rows(2, kAna);
  ASSERT_EQ(income.size(), 1u);
  EXPECT_EQ(text(income[0], "I1_2"), "EMPRESA DO TALVO");
  EXPECT_EQ(number(income[0], "I1_4"), "12000");
  const std::vector<store::Record> payments = rows(6, kAna);
  ASSERT_EQ(payments.size(), 1u);
  EXPECT_EQ(number(payments[0], "I6_4"), "300");
  const std::vector<store::Record> months = rows(12, kAna);
  ASSERT_EQ(months.size(), 1u);
  EXPECT_EQ(number(months[0], "I2_103"), "1500");
  const std::vector<store::Record> property = rows(16, kAna);
  ASSERT_EQ(property.size(), 1u);
  EXPECT_EQ(text(property[0], "I2R_01"), "SITIO DO TALVO");
  const std::vector<store::Record> book = rows(19, kAna);
  ASSERT_EQ(book.size(), 1u);
  EXPECT_EQ(number(book[0], "VALOR"), "5000");
  const std::vector<store::Record> ana = rows(9, kAna);
  ASSERT_EQ(ana.size(), 1u);
  EXPECT_EQ(number(ana[0], "ESTATUS"), "4");
  // The registered taxpayer: his status and working time as they were, the
  // line of Talvo's in place of his lines of that kind.
  const std::vector<store::Record> demo = DemoTaxpayerRows(*env_, demo_, 9);
  ASSERT_EQ(demo.size(), 1u);
  for (const char* f : {"ESTATUS", "TEM_USO", "TAM_USO", "USAPADRAO"}) {
    EXPECT_EQ(text(demo[0], f), text(demo_before[0], f)) << f;
  }
  std::vector<std::string> demo_lines;
  for (const store::Record& r : DemoTaxpayerRows(*env_, demo_, 2)) {
    if (text(r, "I1_1") == "J") demo_lines.push_back(text(r, "I1_2"));
  }
  EXPECT_EQ(demo_lines, std::vector<std::string>{"FIRMA DO TALVO"});
}

TEST_F(TmuxImportWindowTest, SmallFilesAreReadIntoTheDemoTaxpayer) {
  const std::string cpf = kDemoTaxpayerCpf;
  std::string line = cpf + "\t1\tCASA DO ARQUIVO TXT\t1.000,00\t2.000,00\t11";
  for (int i = 7; i <= 23; ++i) line += "\tX";
  Write("Bens" + cpf + ".TXT", line + "\r\n");
  Write("Bens" + cpf + "x.XML",
        "<bens><item CPF=\"" + cpf +
            "\" nItem=\"2\" Discriminacao=\"AVIAO DO ARQUIVO XML\" ExercicioAnter=\"10,00\" "
            "ExercicioAtual=\"20,00\" codigo=\"22\" RegAviao=\"PT-XYZ\"/></bens>");
  Write(cpf + "Leao.txt", "03;PAGADOR DO LEAO;11144477735;1.500,00;\r\n99\r\n");
  Write("ECAC.TXT", cpf + ";418630962814;abcdefgh;23/06/2022;\r\n99999999999\r\n");
  ASSERT_NO_FATAL_FAILURE(StartDemo(demo_));
  ASSERT_NO_FATAL_FAILURE(OpenWindow());

  // Code 20, every asset: the file's line over the taxpayer's first asset.
  FirstMenu("Down Down Down Enter Down Enter");
  ASSERT_TRUE(WaitFor("Importação dos Bens buscando dados dos arquivos .TXT")) << Capture();
  ASSERT_NO_FATAL_FAILURE(Origin(files_));
  ASSERT_NO_FATAL_FAILURE(MarkOneAndConvert());
  std::vector<std::string> assets = DemoTexts(4, "I7_2");
  ASSERT_FALSE(assets.empty());
  EXPECT_EQ(assets[0], "CASA DO ARQUIVO TXT");

  // Code 21: the XML item over the same first asset.
  FirstMenu("Down Down Down Down Enter");
  ASSERT_TRUE(WaitFor("Importação dos Bens buscando dados dos arquivos .XML")) << Capture();
  ASSERT_NO_FATAL_FAILURE(Origin(files_));
  ASSERT_NO_FATAL_FAILURE(MarkOneAndConvert());
  assets = DemoTexts(4, "I7_2");
  ASSERT_FALSE(assets.empty());
  EXPECT_EQ(assets[0], "AVIAO DO ARQUIVO XML");
  EXPECT_EQ(DemoTexts(4, "REG_AVI")[0], "PT-XYZ");

  // Code 23: one line of income from individuals, told in a box.
  FirstMenu("Down Down Down Down Down Down Enter Enter");
  ASSERT_TRUE(WaitFor("Importação do Livro Caixa de arquivos CPFLEAO.TXT")) << Capture();
  ASSERT_NO_FATAL_FAILURE(Origin(files_));
  ASSERT_NO_FATAL_FAILURE(MarkOneAndConvert());
  ASSERT_TRUE(WaitFor("Feitos    1 lançamentos")) << Capture();
  Keys("Enter");
  ASSERT_TRUE(WaitForGone("Feitos    1 lançamentos")) << Capture();
  const std::vector<std::string> payers = DemoTexts(2, "I1_2");
  EXPECT_NE(std::find(payers.begin(), payers.end(), "PAGADOR DO LEAO"), payers.end());

  // Code 25: the access code and password into the register.
  FirstMenu("Down Down Down Down Down Down Down Enter Enter");
  ASSERT_TRUE(WaitFor("Importação das Senhas e códigos do ECAC do arquivo ECAC.TXT")) << Capture();
  ASSERT_NO_FATAL_FAILURE(Origin(files_));
  ASSERT_TRUE(WaitFor("1 senha(s)/códigos transferidos!")) << Capture();
  Keys("Enter");
  ASSERT_TRUE(WaitForGone("1 senha(s)/códigos transferidos!")) << Capture();
  EXPECT_EQ(DemoTexts(9, "CODACESSO"), std::vector<std::string>{"418630962814"});
  ASSERT_NO_FATAL_FAILURE(Finish());
  Leave();
}

// Comprovante › " Importar dados ": the three statements of "FOLHA.TXT"
// (quoted texts with commas, code page 1252 accents, a missing trailing
// field) fill table 63; a damaged file then is refused, table 63 untouched.
TEST_F(TmuxImportWindowTest, PayrollFileIsCheckedWholeAndReplacesTheStatements) {
  const std::string good =
      "\"52998224725\",\"BIA\",\"EMPRESA, FILIAL 2\",\"11.222.333/0001-81\",50000.00,0,0,0,"
      "1200.00,0,800.00,0,0,0,0,0,\"\",\"\",\"\",300.00,0,0,0,0,0,0,0,0,0\r\n"
      "\"22222222303\",\"ANA\",\"PADARIA S\xC3O JO\xC3O\",\"11222333000181\",1000.5\r\n"
      "\"38491756264\",\"MARIA\",\"LOJA\",\"\",10\r\n\x1a";
  ASSERT_TRUE(platform::WriteFileAtomic(*env_, demo_ + "/FOLHA.TXT", good).ok());
  ASSERT_NO_FATAL_FAILURE(StartDemo(demo_));
  ASSERT_NO_FATAL_FAILURE(OpenWindow());
  auto import = [this] {
    FirstMenu("Down Down Down Down Down Enter Enter");
    ASSERT_TRUE(WaitFor("Drive e pasta do Arquivo FOLHA.TXT")) << Capture();
    // The prompt offers the data folder, where the file is; it drops keys
    // typed before it waits: Enter is typed until it has gone.
    bool gone = false;
    for (int i = 0; i < 3 && !gone; ++i) {
      Keys("Enter");
      gone = WaitForGone("Drive e pasta do Arquivo FOLHA.TXT", 3);
    }
    ASSERT_TRUE(gone) << Capture();
  };
  ASSERT_NO_FATAL_FAILURE(import());
  ASSERT_TRUE(WaitFor("Importados    3 contribuintes")) << Capture();
  Keys("Enter");
  ASSERT_TRUE(WaitForGone("Importados")) << Capture();
  // A ten-digit CPF in the second line: nothing of the file is taken.
  ASSERT_TRUE(platform::WriteFileAtomic(*env_, demo_ + "/FOLHA.TXT",
                                        "\"52998224725\",\"BIA\",\"X\",\"\",1\r\n"
                                        "\"5299822472\",\"BIA\",\"X\",\"\",1\r\n")
                  .ok());
  ASSERT_NO_FATAL_FAILURE(import());
  ASSERT_TRUE(WaitFor("Arquivo FOLHA.TXT danificado (linha 2). Nada foi gravado.")) << Capture();
  Keys("Enter");
  ASSERT_TRUE(WaitForGone("danificado")) << Capture();
  ASSERT_NO_FATAL_FAILURE(Finish());
  Leave();
  auto table = store::Table::Open(*env_, demo_ + "/FOLHAPG.DBF", store::Sharing::kShared);
  ASSERT_TRUE(table.ok()) << table.status().ToString();
  std::vector<store::Record> rows;
  for (uint32_t i = 1; i <= (*table)->record_count(); ++i) {
    auto r = (*table)->Read(store::RecNo{i});
    if (r.ok() && !r->deleted()) rows.push_back(*r);
  }
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].GetTrimmed("NOMEFONTE").value_or(""), "EMPRESA, FILIAL 2");
  EXPECT_EQ(rows[0].GetNumber("DIARIAS").value_or(core::Decimal()), core::Decimal::FromInt(800));
  EXPECT_EQ(rows[0].GetNumber("VALOUTRO").value_or(core::Decimal()), core::Decimal::FromInt(300));
  EXPECT_EQ(rows[1].GetTrimmed("NOMEFONTE").value_or(""), "PADARIA SAO JOAO");
  EXPECT_EQ(rows[2].GetNumber("RENDIMENT").value_or(core::Decimal()), core::Decimal::FromInt(10));
  EXPECT_EQ(rows[2].GetNumber("QTDMES").value_or(core::Decimal::FromInt(-1)), core::Decimal());
}

// Comprovante › " editar Grupo " and " Transferir dados ": the demonstration
// taxpayer's statement (income, corrected in the grid, allowances and other
// exempt income) posted into its declaration,
// a taxpayer found nowhere included with "Inclui", a wrong CPF counted; the
// counts box, the stored lines, table 63 emptied and the batch's
// calculation with the new income.
TEST_F(TmuxImportWindowTest, PayrollStatementsTransferredIntoTheDeclarations) {
  auto taxable = [this]() -> std::optional<core::Decimal> {
    const auto [out, status] = RunProgram("batch calc --installation '" + demo_ + "' --data '" +
                                          demo_ + "' " + kDemoTaxpayerCpf);
    EXPECT_EQ(status, 0) << out;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
      if (line.rfind("I13_01=", 0) == 0) return core::Decimal::Parse(line.substr(7));
    }
    ADD_FAILURE() << "I13_01 not in\n" << out;
    return std::nullopt;
  };
  const size_t lines_before = DemoTaxpayerRows(*env_, demo_, 2).size();
  ASSERT_TRUE(platform::WriteFileAtomic(
                  *env_, demo_ + "/FOLHA.TXT",
                  std::string("\"") + kDemoTaxpayerCpf +
                      "\",\"MARIA\",\"EMPRESA, FILIAL 2\",\"11.222.333/0001-81\",50000.00,0,0,0,"
                      "1200.00,0,800.00,0,0,0,0,0,\"\",\"BOLSA\",\"\",300.00\r\n"
                      "\"" + kBia + "\",\"BIA\",\"LOJA\",\"99.888.777/0001-66\",1000.5\r\n"
                      "\"12345678900\",\"ERRADO\",\"LOJA\",\"\",10\r\n")
                  .ok());
  ASSERT_NO_FATAL_FAILURE(StartDemo(demo_));
  const std::optional<core::Decimal> before = taxable();  // the start prepared the folder
  ASSERT_TRUE(before.has_value());
  ASSERT_NO_FATAL_FAILURE(OpenWindow());
  FirstMenu("Down Down Down Down Down Enter Enter");
  ASSERT_TRUE(WaitFor("Drive e pasta do Arquivo FOLHA.TXT")) << Capture();
  bool gone = false;
  for (int i = 0; i < 3 && !gone; ++i) {
    Keys("Enter");
    gone = WaitForGone("Drive e pasta do Arquivo FOLHA.TXT", 3);
  }
  ASSERT_TRUE(gone) << Capture();
  ASSERT_TRUE(WaitFor("Importados    3 contribuintes")) << Capture();
  Keys("Enter");
  ASSERT_TRUE(WaitForGone("Importados")) << Capture();

  // " editar Grupo ": the first statement's income corrected in the grid.
  FirstMenu("Down Down Down Down Down Enter Down Down Enter");
  ASSERT_TRUE(WaitFor("Edição de grupo")) << Capture();
  ASSERT_TRUE(WaitFor("EMPRESA, FILIAL 2")) << Capture();
  Keys("Down Right Right");  // in CPF order: the second row; its income
  ASSERT_TRUE(WaitFor("50.000,00")) << Capture();
  Keys("60000, Enter");
  ASSERT_TRUE(WaitFor("60.000,00")) << Capture();
  Escape();
  ASSERT_TRUE(WaitForGone("Edição de grupo")) << Capture();

  FirstMenu("Down Down Down Down Down Enter Down Down Down Enter");
  ASSERT_TRUE(WaitFor("Encontrando um CPF igual")) << Capture();
  Keys("N");
  ASSERT_TRUE(WaitFor("cadastrado nas pastas indicadas")) << Capture();
  ASSERT_TRUE(WaitFor(std::string("O CPF ") + kBia + " - BIA")) << Capture();
  Keys("Enter");  // "Inclui"
  ASSERT_TRUE(WaitFor("Transferência")) << Capture();
  for (const char* line : {"De ...........   3 registros", "Saltou........   0",
                           "CPF Invalido..   1", "Lancou........   2", "Novos.........   1"}) {
    EXPECT_TRUE(WaitFor(line)) << line << "\n" << Capture();
  }
  Keys("Enter");
  ASSERT_TRUE(WaitForGone("Transferência")) << Capture();
  ASSERT_NO_FATAL_FAILURE(Finish());
  Leave();

  std::vector<store::Record> income = DemoTaxpayerRows(*env_, demo_, 2);
  ASSERT_EQ(income.size(), lines_before + 2);
  std::vector<std::string> posted;
  for (const store::Record& r : income) {
    if (r.GetTrimmed("I1_3").value_or("") != "11.222.333/0001-81") continue;
    posted.push_back(r.GetTrimmed("I1_1").value_or("") + " " +
                     r.GetNumber("I1_4").value_or(core::Decimal()).ToString() + " " +
                     r.GetNumber("I1_5").value_or(core::Decimal()).ToString() + " " +
                     r.GetNumber("I1_9").value_or(core::Decimal()).ToString() + " " +
                     r.GetTrimmed("I1_35").value_or(""));
  }
  EXPECT_EQ(posted, (std::vector<std::string>{"J 60000 1200 800 DIARIAS E AJUDA DE CUSTO",
                                              "J 0 0 300 BOLSA"}));
  auto table = store::Table::Open(*env_, demo_ + "/FOLHAPG.DBF", store::Sharing::kShared);
  ASSERT_TRUE(table.ok()) << table.status().ToString();
  for (uint32_t i = 1; i <= (*table)->record_count(); ++i) {
    auto r = (*table)->Read(store::RecNo{i});
    EXPECT_TRUE(r.ok() && r->deleted()) << "statement " << i << " left in table 63";
  }
  const std::optional<core::Decimal> after = taxable();
  ASSERT_TRUE(after.has_value());
  EXPECT_EQ(*after, *before + core::Decimal::FromInt(60000));
}

// Comprovante › " Editar individual ": the demonstration taxpayer's statement
// typed on the paper form (the payer's CNPJ typed as digits, kept
// punctuated), stored in table 63, brought back by its CPF ("N" to the
// question of a CPF already there); then " Transferir dados " posts it, the
// status line naming the taxpayer written, and the declaration has its income
// line and its alimony payment.
TEST_F(TmuxImportWindowTest, PayrollStatementTypedOnTheFormIsStoredAndTransferred) {
  const size_t lines_before = DemoTaxpayerRows(*env_, demo_, 2).size();
  ASSERT_NO_FATAL_FAILURE(StartDemo(demo_));
  ASSERT_NO_FATAL_FAILURE(OpenWindow());
  auto open_form = [this] {
    FirstMenu("Down Down Down Down Down Enter Down Enter");
    ASSERT_TRUE(WaitFor("(2) CPF :")) << Capture();
    ASSERT_TRUE(WaitFor("INFORMAÇÕES COMPLEMENTARES")) << Capture();
  };
  ASSERT_NO_FATAL_FAILURE(open_form());
  // The CPF fills its field and the cursor goes on to the name.
  Keys(std::string("-l ") + kDemoTaxpayerCpf);
  ASSERT_TRUE(WaitFor("384.917.562-64")) << Capture();
  for (const char* k : {"-l MARIA", "Enter", "-l 11222333000181", "Enter", "-l 'EMPRESA DO FORM'",
                        "Enter", "-l 45000,", "Enter", "Enter", "Enter", "-l 1500,", "Enter",
                        "-l 3000,", "PgDn"}) {
    Keys(k);
  }
  ASSERT_TRUE(WaitFor("Confirma os dados?")) << Capture();
  ASSERT_TRUE(WaitFor("11.222.333/0001-81")) << Capture();
  Keys("S");
  ASSERT_TRUE(WaitForGone("Confirma os dados?")) << Capture();
  ASSERT_TRUE(WaitForGone("MARIA")) << "the form is cleared for the next statement\n" << Capture();

  // The same CPF again: "N" brings the stored statement back; Esc and
  // "Cancelar" leave it as it was.
  Keys(std::string("-l ") + kDemoTaxpayerCpf);
  ASSERT_TRUE(WaitFor("CPF já existente! Outra fonte de Renda? (S/N)")) << Capture();
  Keys("N");
  ASSERT_TRUE(WaitFor("45.000,00")) << Capture();
  ASSERT_TRUE(WaitFor("EMPRESA DO FORM")) << Capture();
  Escape();
  ASSERT_TRUE(WaitFor("Confirma os dados?")) << Capture();
  Keys("C");
  ASSERT_TRUE(WaitForGone("(2) CPF :")) << Capture();

  {
    auto table = store::Table::Open(*env_, demo_ + "/FOLHAPG.DBF", store::Sharing::kShared);
    ASSERT_TRUE(table.ok()) << table.status().ToString();
    ASSERT_EQ((*table)->record_count(), 1u);
    auto r = (*table)->Read(store::RecNo{1});
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r->GetTrimmed("CPF").value_or(""), kDemoTaxpayerCpf);
    EXPECT_EQ(r->GetTrimmed("NOMECONTR").value_or(""), "MARIA");
    EXPECT_EQ(r->GetTrimmed("CNPJFONTE").value_or(""), "11.222.333/0001-81");
    EXPECT_EQ(r->GetTrimmed("NOMEFONTE").value_or(""), "EMPRESA DO FORM");
    EXPECT_EQ(r->GetNumber("RENDIMENT").value_or(core::Decimal()), core::Decimal::FromInt(45000));
    EXPECT_EQ(r->GetNumber("PENSAOPAG").value_or(core::Decimal()), core::Decimal::FromInt(1500));
    EXPECT_EQ(r->GetNumber("IRRETIDO").value_or(core::Decimal()), core::Decimal::FromInt(3000));
  }

  FirstMenu("Down Down Down Down Down Enter Down Down Down Enter");
  ASSERT_TRUE(WaitFor("Encontrando um CPF igual")) << Capture();
  Keys("N");
  ASSERT_TRUE(WaitFor("Transferência")) << Capture();
  EXPECT_TRUE(WaitFor("Lancou........   1")) << Capture();
  EXPECT_TRUE(WaitFor(std::string("Transferindo o cpf ") + kDemoTaxpayerCpf + " MARIA"))
      << Capture();
  Keys("Enter");
  ASSERT_TRUE(WaitForGone("Transferência")) << Capture();
  ASSERT_NO_FATAL_FAILURE(Finish());
  Leave();

  std::vector<store::Record> income = DemoTaxpayerRows(*env_, demo_, 2);
  ASSERT_EQ(income.size(), lines_before + 1);
  const store::Record& line = income.back();
  EXPECT_EQ(line.GetTrimmed("I1_1").value_or(""), "J");
  EXPECT_EQ(line.GetTrimmed("I1_3").value_or(""), "11.222.333/0001-81");
  EXPECT_EQ(line.GetNumber("I1_4").value_or(core::Decimal()), core::Decimal::FromInt(45000));
  EXPECT_EQ(line.GetNumber("I1_5").value_or(core::Decimal()), core::Decimal::FromInt(3000));
  std::vector<std::string> alimony;
  for (const store::Record& p : DemoTaxpayerRows(*env_, demo_, 6)) {
    if (p.GetNumber("I6_3").value_or(core::Decimal()) == core::Decimal::FromInt(30)) {
      alimony.push_back(p.GetNumber("I6_4").value_or(core::Decimal()).ToString());
    }
  }
  EXPECT_EQ(alimony, std::vector<std::string>{"1500"});
}

}  // namespace
}  // namespace dodu::shell
