// The office's reports through the real program in a real terminal (tmux),
// on the demonstration installation with two more taxpayers and a warning of
// the demo taxpayer: "O que imprimir" set to the warnings and notes (9), the
// cash book of income from individuals (10), the fees to charge (11), the
// register listing (12), the income statements (13) and the labels (14), each
// printed for the marked taxpayers to "Arquivo PDF" and read back; the fees
// list and the labels are one list and one sheet for the three, not three.
// Then the whole declaration of the demo taxpayer prints the warning after
// its pages. Skipped where tmux, poppler's tools or the built program are
// missing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "core/decimal.h"
#include "import/testutil.h"
#include "platform/env.h"
#include "shell/internal/demo_install.h"
#include "shell/tmux_demo.h"
#include "store/catalogue.h"
#include "store/table.h"

namespace dodu::shell {
namespace office_reports_e2e {
namespace {

using testing::PdfFiles;
using testing::RunCommand;

namespace it = dodu::import::testing;

constexpr char kWarning[] = "Falta o informe do banco";

class TmuxOfficeReportsTest : public testing::TmuxDemoTest {
 protected:
  TmuxOfficeReportsTest() : TmuxDemoTest("dodu_office_reports_e2e", PdfTools::kUsed) {}

  void ImportTwoTaxpayers(const std::string& demo) {
    const struct {
      const char* cpf;
      const char* name;
    } more[] = {{"11144477735", "ANA MARIA SOUZA"}, {"52998224725", "BRUNO LIMA"}};
    auto [init, init_status] =
        RunProgram("batch init --installation '" + demo + "' --data '" + demo + "'");
    ASSERT_EQ(init_status, 0) << init;
    for (const auto& t : more) {
      it::Rec header = it::Header(2020);
      header.Put(22, t.cpf).Text(40, 53, t.name);
      it::Rec id = it::Identification();
      id.Put(3, t.cpf).Text(14, 53, t.name).Put(389, "N");
      it::Rec end = it::End();
      end.Put(3, t.cpf);
      const std::string dec = folder_ + "/" + t.cpf + "-IRPF-A-2020-2019-ORIGI.DEC";
      std::ofstream(dec, std::ios::binary) << it::File({header, id, end});
      auto [out, status] = RunProgram("batch import --installation '" + demo + "' --data '" + demo +
                                      "' '" + dec + "'");
      ASSERT_EQ(status, 0) << out;
    }
  }

  // A warning row of the demo taxpayer in the data folder's table 11.
  void AddWarning(const std::string& demo) {
    std::unique_ptr<platform::Env> env = platform::NewPosixEnv();
    const store::TableDef* def = store::FindTable(11);
    ASSERT_NE(def, nullptr);
    const std::string path = demo + "/" + store::TableFileName(*def, store::NameContext{}) + ".DBF";
    auto t = store::Table::Open(*env, path, store::Sharing::kExclusive);
    ASSERT_TRUE(t.ok()) << t.status().ToString();
    store::Record r = (*t)->BlankRecord();
    ASSERT_TRUE(r.PutText("CPF", kDemoTaxpayerCpf).ok());
    ASSERT_TRUE(r.PutText("OBSERV", kWarning).ok());
    ASSERT_TRUE((*t)->Append(r).ok());
  }

  // A payroll statement of the demo taxpayer in the installation's
  // FOLHAPG.DBF, as the payroll import leaves it.
  void AddPayrollStatement(const std::string& demo) {
    std::unique_ptr<platform::Env> env = platform::NewPosixEnv();
    auto t = store::Table::Create(*env, demo + "/FOLHAPG.DBF", store::FindTable(63)->layout,
                                  store::Sharing::kExclusive);
    ASSERT_TRUE(t.ok()) << t.status().ToString();
    store::Record r = (*t)->BlankRecord();
    ASSERT_TRUE(r.PutText("CPF", kDemoTaxpayerCpf).ok());
    ASSERT_TRUE(r.PutText("NOMEFONTE", "EMPRESA ALFA LTDA").ok());
    ASSERT_TRUE(r.PutNumber("RENDIMENT", *core::Decimal::Parse("60000")).ok());
    ASSERT_TRUE((*t)->Append(r).ok());
  }

  // The demo taxpayer's income from individuals taken month by month from
  // dated lines (fill mode 3, in its record of table 01, written when it has
  // none), with two dated lines in table 02.
  void AddDatedIncome(const std::string& demo) {
    std::unique_ptr<platform::Env> env = platform::NewPosixEnv();
    auto path = [&demo](int number) {
      return demo + "/" + store::TableFileName(*store::FindTable(number), store::NameContext{}) +
             ".DBF";
    };
    auto declaration = store::Table::Open(*env, path(1), store::Sharing::kExclusive);
    ASSERT_TRUE(declaration.ok()) << declaration.status().ToString();
    bool found = false;
    for (uint32_t n = 1; n <= (*declaration)->record_count(); ++n) {
      auto r = (*declaration)->Read(store::RecNo{n});
      ASSERT_TRUE(r.ok());
      if (r->GetTrimmed("CPF").value_or("") != kDemoTaxpayerCpf) continue;
      ASSERT_TRUE(r->PutNumber("CAL_AUTO", core::Decimal::FromInt(3)).ok());
      ASSERT_TRUE((*declaration)->Write(store::RecNo{n}, *r).ok());
      found = true;
    }
    if (!found) {
      store::Record r = (*declaration)->BlankRecord();
      ASSERT_TRUE(r.PutText("CPF", kDemoTaxpayerCpf).ok());
      ASSERT_TRUE(r.PutNumber("CAL_AUTO", core::Decimal::FromInt(3)).ok());
      ASSERT_TRUE((*declaration)->Append(r).ok());
    }
    auto lines = store::Table::Open(*env, path(2), store::Sharing::kExclusive);
    ASSERT_TRUE(lines.ok()) << lines.status().ToString();
    const struct {
      const char* what;
      int month;
      const char* value;
    } kLines[] = {{"CONSULTA MARCO", 3, "800"}, {"CONSULTA JANEIRO", 1, "300"}};
    for (const auto& l : kLines) {
      store::Record r = (*lines)->BlankRecord();
      ASSERT_TRUE(r.PutText("CPF", kDemoTaxpayerCpf).ok());
      ASSERT_TRUE(r.PutText("I1_1", "F").ok());
      ASSERT_TRUE(r.PutText("I1_11", "S").ok());
      ASSERT_TRUE(r.PutText("I1_2", l.what).ok());
      ASSERT_TRUE(r.PutNumber("I1_4", *core::Decimal::Parse(l.value)).ok());
      ASSERT_TRUE(r.PutDate("DT_LC", *core::Date::FromYmd(2019, l.month, 10)).ok());
      ASSERT_TRUE((*lines)->Append(r).ok());
    }
  }

  // Selecão › 1 - O que imprimir › the report `n` of the list.
  void ChooseReport(int n) {
    Keys("C-F10");
    std::string keys = "Right Right Down Right";
    for (int i = 1; i < n; ++i) keys += " Down";
    Keys(keys + " Enter");
    ASSERT_TRUE(WaitFor(kMenuBar)) << Capture();
  }

  // The print run over the marked taxpayers (the marks kept from the first
  // run), `answer` typed at the report's questions, the text saved as a PDF:
  // its text, the PDF removed.
  std::string PrintMarked(const std::string& demo, const std::vector<std::string>& answers,
                          const char* question = nullptr) {
    PrintSelectedItems();
    EXPECT_TRUE(WaitFor("Alt + Marca todos")) << Capture();
    Keys("M-+");
    EXPECT_TRUE(WaitFor("BRUNO LIMA                    │ 1  │S  │")) << Capture();
    Escape();
    if (question != nullptr) {
      EXPECT_TRUE(WaitFor(question)) << Capture();
    }
    for (const std::string& a : answers) Keys(a);
    EXPECT_TRUE(WaitFor("Esc sai", 30)) << Capture();
    SaveShownText();
    const std::string work = WorkFolder(demo);
    const std::vector<std::string> pdfs = PdfFiles(work);
    EXPECT_EQ(pdfs.size(), 1u);
    if (pdfs.empty()) return "";
    const std::string pdf = work + "/" + pdfs.front();
    auto [text, status] = RunCommand("pdftotext -layout '" + pdf + "' - 2>&1");
    EXPECT_EQ(status, 0) << text;
    std::remove(pdf.c_str());
    return text;
  }

  // The line of `text` holding `label`, or "".
  static std::string LineOf(const std::string& text, const std::string& label) {
    const size_t at = text.find(label);
    if (at == std::string::npos) return "";
    const size_t start = text.rfind('\n', at) + 1;
    return text.substr(start, text.find('\n', at) - start);
  }

  static int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
};

TEST_F(TmuxOfficeReportsTest, OfficeReportsForMarkedTaxpayersAndTheNotesAfterTheDeclaration) {
  const std::string demo = folder_ + "/demo";
  std::unique_ptr<platform::Env> env = platform::NewPosixEnv();
  ASSERT_TRUE(InstallDemo(*env, demo, ::dodu::testing::SourceDir() + "/data").ok());
  ASSERT_NO_FATAL_FAILURE(ImportTwoTaxpayers(demo));
  ASSERT_NO_FATAL_FAILURE(AddWarning(demo));
  ASSERT_NO_FATAL_FAILURE(StartDemo(demo));
  ASSERT_NO_FATAL_FAILURE(ChoosePdfDestination());
  Keys("C-F10");
  Keys("Right Right Down Down Down Down Right Down Enter");  // 4 - Quem imprimir › Vários
  ASSERT_TRUE(WaitFor(kMenuBar)) << Capture();

  // 9: "1 - Todos avisos e Notas pessoais"; only the demo taxpayer has any.
  ASSERT_NO_FATAL_FAILURE(ChooseReport(9));
  std::string text = PrintMarked(demo, {"Enter"}, "Todos avisos e Notas pessoais");
  EXPECT_NE(text.find("AVISOS DO PROGRAMA"), std::string::npos) << text;
  EXPECT_NE(text.find(kWarning), std::string::npos) << text;
  EXPECT_NE(text.find("384.917.562-64"), std::string::npos) << text;
  EXPECT_EQ(text.find("BRUNO LIMA"), std::string::npos) << text;

  // 11: one list of the three taxpayers.
  ASSERT_NO_FATAL_FAILURE(ChooseReport(11));
  text = PrintMarked(demo, {});
  EXPECT_EQ(Count(text, "Relacao dos contribuintes"), 1) << text;
  for (const char* name : {"ANA MARIA SOUZA", "BRUNO LIMA", kDemoTaxpayerName}) {
    EXPECT_EQ(Count(text, name), 1) << name << "\n" << text;
  }
  EXPECT_NE(text.find("MEDIAS"), std::string::npos) << text;

  // 12: address labels in CPF order, every status, any tax.
  ASSERT_NO_FATAL_FAILURE(ChooseReport(12));
  text = PrintMarked(demo, {"Enter", "S", "Enter"}, "Ordem de impress");
  const size_t ana = text.find("ANA MARIA SOUZA"), bruno = text.find("BRUNO LIMA");
  ASSERT_NE(ana, std::string::npos) << text;
  ASSERT_NE(bruno, std::string::npos) << text;
  EXPECT_LT(ana, bruno);

  // 10: the cash book of the demo taxpayer, every month, a page each: the
  // months in date order from page 2, then the two terms.
  ASSERT_NO_FATAL_FAILURE(AddDatedIncome(demo));
  ASSERT_NO_FATAL_FAILURE(ChooseReport(10));
  text = PrintMarked(demo, {"Enter", "S"}, "Todos os meses");
  const size_t january = text.find("CONSULTA JANEIRO"), march = text.find("CONSULTA MARCO");
  ASSERT_NE(january, std::string::npos) << text;
  ASSERT_NE(march, std::string::npos) << text;
  EXPECT_LT(january, march);
  EXPECT_NE(text.find("Ref. Jan/2019 Pag. 002"), std::string::npos) << text;
  EXPECT_NE(text.find("Ref. Mar/2019 Pag. 003"), std::string::npos) << text;
  EXPECT_NE(text.find("T E R M O   D E   A B E R T U R A"), std::string::npos) << text;
  EXPECT_NE(text.find("Este livro contem 4 folhas"), std::string::npos) << text;
  EXPECT_EQ(Count(text, "Livro Caixa de"), 2) << text;

  // 13: the income statement of the one taxpayer with a payroll statement,
  // signed by the responsible person asked.
  ASSERT_NO_FATAL_FAILURE(AddPayrollStatement(demo));
  ASSERT_NO_FATAL_FAILURE(ChooseReport(13));
  text = PrintMarked(demo, {"-l 'JOSE CONTADOR'", "Enter"}, "Informe nome do Responsavel");
  EXPECT_EQ(Count(text, "COMPROVANTE DE RENDIMENTOS PAGOS"), 1) << text;
  EXPECT_NE(LineOf(text, "EMPRESA ALFA LTDA"), "") << text;
  EXPECT_NE(LineOf(text, "Total dos Rendimentos").find("60.000,00"), std::string::npos) << text;
  EXPECT_NE(LineOf(text, "JOSE CONTADOR").find("Dispensa assinatura"), std::string::npos) << text;

  // 14: labels of the first kind, one per taxpayer, on one sheet.
  ASSERT_NO_FATAL_FAILURE(ChooseReport(14));
  text = PrintMarked(demo, {});
  EXPECT_EQ(Count(text, "Declaracao de ajuste anual 2020"), 3) << text;
  EXPECT_EQ(Count(text, "\f"), 1) << text;

  // The whole declaration (report 1) prints the warning after its pages.
  ASSERT_NO_FATAL_FAILURE(ChooseReport(1));
  text = PrintMarked(demo, {});
  const size_t assets = text.find("DECLARACAO DE BENS E DIREITOS");
  const size_t warning = text.find(kWarning);
  ASSERT_NE(warning, std::string::npos) << text;
  EXPECT_LT(assets, warning);
  EXPECT_EQ(Capture().find("anotações"), std::string::npos) << Capture();
  Leave();
}

}  // namespace
}  // namespace office_reports_e2e
}  // namespace dodu::shell
