// The imports of the gains, the rural activity and the rural cash book in a
// real terminal (tmux), on the demonstration installation, for its taxpayer:
// Declaração › Importação › "Receita 2019 ou 2020", "G. Capital 2020", "So a
// Atividade Rural 2020" and "Livro Caixa Rural 2019" over a folder of fixture
// files, each with its box, marking, counters and summary, each writing its
// own rows and keeping the others; the declaration then opened shows the
// imported statement and computes its exclusive line from it. Skipped where
// tmux or the built program is missing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "import/gain_records.h"
#include "platform/env.h"
#include "shell/internal/demo_install.h"
#include "shell/tmux_demo.h"
#include "store/catalogue.h"
#include "store/table.h"

namespace dodu::shell {
namespace {

namespace it = dodu::import::testing;

class TmuxGainsImportTest : public testing::TmuxDemoTest {
 protected:
  TmuxGainsImportTest() : TmuxDemoTest("dodu_gains_import") {}

  std::string TablePath(int n) {
    return demo_ + "/" + store::TableFileName(*store::FindTable(n), store::NameContext{}) + ".DBF";
  }

  // The fixture records for the demo taxpayer.
  static std::string ForDemo(std::vector<it::Rec> recs, bool sealed = true) {
    for (it::Rec& r : recs) {
      if (r.str().substr(0, 2) == "IR") {
        if (r.str().size() > 32 && r.str().substr(21, 11) == it::kCpf) r.Put(22, kDemoTaxpayerCpf);
      } else if (r.str().substr(2, 11) == it::kCpf) {
        r.Put(3, kDemoTaxpayerCpf);
      }
    }
    return sealed ? it::File(recs) : it::UnsealedFile(recs);
  }

  // The demo taxpayer's live values of `field` in table `n`, trimmed.
  std::vector<std::string> Values(int n, const char* field) {
    std::vector<std::string> out;
    auto table = store::Table::Open(*env_, TablePath(n), store::Sharing::kShared);
    if (!table.ok()) return {table.status().ToString()};
    for (uint32_t i = 1; i <= (*table)->record_count(); ++i) {
      auto r = (*table)->Read(store::RecNo{i});
      if (!r.ok() || r->deleted() || r->GetTrimmed("CPF").value_or("") != kDemoTaxpayerCpf) continue;
      auto raw = r->Raw(field);
      std::string v = raw.ok() ? std::string(*raw) : "?";
      while (!v.empty() && v.back() == ' ') v.pop_back();
      v.erase(0, std::min(v.find_first_not_of(' '), v.size()));
      out.push_back(v);
    }
    return out;
  }

  // "number:nature" of each gain of table 07 (the statement rows left out).
  std::vector<std::string> Gains() {
    std::vector<std::string> kinds = Values(7, "TIPO_BEM"), numbers = Values(7, "BEM_NRO"),
                             natures = Values(7, "CODNATUR"), out;
    for (size_t i = 0; i < kinds.size(); ++i) {
      if (kinds[i] != "4") out.push_back(numbers[i] + ":" + natures[i]);
    }
    return out;
  }

  void Write(const std::string& name, const std::string& text) {
    ASSERT_TRUE(platform::WriteFileAtomic(*env_, src_ + "/" + name, text).ok());
  }

  // Declaração › Importação, the window's menu of the official files › entry
  // `downs`; the entry's box
  // (when `box` is not empty) answered; the source folder typed; the
  // taxpayer marked; the counters closed, and the summary box, which must
  // show `summary` (none when it is empty).
  void ImportThrough(int downs, const char* box, const char* summary) {
    Keys("C-F10");
    Keys("Down Down Down Down Down Down Down Down Enter");
    ASSERT_TRUE(WaitFor("Importacao de dados")) << Capture();
    Keys("C-F10");
    Keys("Enter");
    ASSERT_TRUE(WaitFor("Arquivo LCDPR")) << Capture();
    Keys("Right");
    ASSERT_TRUE(WaitFor("Livro Caixa Rural 2019")) << Capture();
    std::string keys;
    for (int i = 0; i < downs; ++i) keys += "Down ";
    Keys(keys + "Enter");
    if (*box != '\0') {
      ASSERT_TRUE(WaitFor(box)) << Capture();
      Keys("Enter");
    }
    ASSERT_TRUE(WaitFor("Origem:")) << Capture();
    Keys("C-y");
    Keys("'" + src_ + "' Enter Enter");
    ASSERT_TRUE(WaitFor("384.917.562-64│FULANO DE TAL")) << Capture();
    Keys("S");
    Escape();
    ASSERT_TRUE(WaitFor("Convertidos       1")) << Capture();
    Keys("Enter");
    if (WaitFor("Observações da importação", 3)) {
      EXPECT_TRUE(*summary != '\0' && WaitFor(summary)) << Capture();
      Keys("Enter");
    } else {
      EXPECT_EQ(std::string(summary), "") << Capture();
    }
    ASSERT_TRUE(WaitForGone("Importação buscando dados")) << Capture();
    // "Fim", the last caption of the window's bar, back to the main menu.
    Keys("C-F10");
    Keys("Left Enter");
    ASSERT_TRUE(WaitFor(kMenuBar)) << Capture();
  }

  std::unique_ptr<platform::Env> env_ = platform::NewPosixEnv();
  std::string demo_, src_;
};

TEST_F(TmuxGainsImportTest, GainsRuralActivityAndCashBookThroughTheImportWindow) {
  demo_ = folder_ + "/demo";
  src_ = folder_ + "/receita";
  ASSERT_TRUE(InstallDemo(*env_, demo_, ::dodu::testing::SourceDir() + "/data").ok());
  ASSERT_TRUE(env_->CreateDir(src_).ok());
  it::Rec jan = it::Stock(1, 1000000);
  it::StockCarried(jan, 150000, 0);
  const std::string dec = ForDemo(
      {it::Header(2020), it::Identification(), jan, it::Property('0', "SITIO"),
       it::RuralMonth(1, 1000000, 5000000), it::PropertySale("A01", 1, 20000000, 3000000),
       it::MovableSale("B02", 0, "JUROS DE CDB"), it::End()});
  ASSERT_NO_FATAL_FAILURE(Write("38491756264-IRPF-A-2020-2019-ORIGI.DEC", dec));
  ASSERT_NO_FATAL_FAILURE(StartDemo(demo_));

  // The whole declaration: statements, rural activity and gains.
  // (The fixture identification fills the professional register with its
  // sentinel, which is cut to its field.)
  ASSERT_NO_FATAL_FAILURE(ImportThrough(0, "", "Campo REGPROF cortado"));
  EXPECT_EQ(Gains(), (std::vector<std::string>{"1:1", "2:13"}));
  EXPECT_EQ(Values(16, "I2R_01"), std::vector<std::string>{"SITIO"});

  // Capital gains only: the gains again, the rest kept and said so.
  ASSERT_NO_FATAL_FAILURE(ImportThrough(1, "Aviso! Importa os ganhos de capital",
                                        "Mantidos os dados de renda vari"));
  EXPECT_EQ(Gains(), (std::vector<std::string>{"1:1", "2:13"}));
  EXPECT_EQ(Values(16, "I2R_01"), std::vector<std::string>{"SITIO"});

  // The rural activity only: its result computed, the gains kept.
  ASSERT_NO_FATAL_FAILURE(ImportThrough(3, "", "Mantidos os dados de ganho de capital"));
  EXPECT_EQ(Values(15, "I4R_07"), std::vector<std::string>{"40000.00"});
  EXPECT_EQ(Gains(), (std::vector<std::string>{"1:1", "2:13"}));

  // The cash book of the rural program's backup: its entries, the activity
  // in Brazil updated.
  it::Rec head("IR", 90, "", ' ');
  head.Put(1, "IRARURAL").Put(74, "2019");
  it::Rec entry("03", 300, "", ' ');
  entry.Put(4, "15012019").Put(12, "1").Text(20, 41, "NF - 1234 - MILHO").Cents(275, 150000);
  ASSERT_NO_FATAL_FAILURE(
      Write("38491756264-ARURAL-2019-00000COPIA-SEG.DBK",
            ForDemo({head, it::Rec("01", 80).Text(14, 53, "FULANO DE TAL"),
                     it::Rec("02", 40, "", ' '), entry},
                    false)));
  ASSERT_NO_FATAL_FAILURE(
      ImportThrough(7, "A importação do Arural pode ser da cópia de segurança", ""));
  EXPECT_EQ(Values(19, "NUM_DOC"), std::vector<std::string>{"NF - 1234"});
  EXPECT_EQ(Values(15, "TIPO_LANCA"), std::vector<std::string>{"1"});

  // The declaration opened: F9 shows the imported statement, and the
  // exclusive lines hold its net gains, 10.000,00 less the loss of 1.500,00
  // carried in.
  ASSERT_NO_FATAL_FAILURE(OpenDemoTaxpayer());
  Keys("F9");
  ASSERT_TRUE(WaitFor("Mercado/Ativo em Operacao Comum")) << Capture();
  ASSERT_TRUE(WaitFor("10.000,00")) << Capture();
  Escape();
  ASSERT_TRUE(WaitFor("Alt T sai")) << Capture();
  Keys("C-F10");
  Keys("Right Right Down Down Enter");
  ASSERT_TRUE(WaitFor("Ganhos líquidos em Renda variável")) << Capture();
  ASSERT_TRUE(WaitFor("8.500,00")) << Capture();
  Escape();
  ASSERT_TRUE(WaitFor("Alt T sai")) << Capture();
  ASSERT_NO_FATAL_FAILURE(CloseDeclarationToMainMenu());
  ASSERT_NO_FATAL_FAILURE(Leave());
}

}  // namespace
}  // namespace dodu::shell
