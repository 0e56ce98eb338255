// The real program in a real terminal (tmux) over the demonstration folder,
// with two more taxpayers in its register: Opções › Boletos from the payee's
// settings to the remittance file, compared with a golden file (the day fixed
// by DODU_TODAY). Skipped where tmux or the built program is missing.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/codepage.h"
#include "core/decimal.h"
#include "golden_bytes.h"
#include "platform/env.h"
#include "shell/internal/demo_install.h"
#include "shell/tmux_demo.h"
#include "store/catalogue.h"
#include "store/table.h"

namespace dodu::shell {
namespace {

class TmuxFeeSlipsTest : public testing::TmuxDemoTest {
 protected:
  TmuxFeeSlipsTest() : TmuxDemoTest("dodu_fee_slips") {}

  std::string TablePath(const std::string& demo, int number) {
    return demo + "/" + store::TableFileName(*store::FindTable(number), store::NameContext{}) +
           ".DBF";
  }

  // The demo taxpayer's fee set to 150,00; JOÃO (fee 200,00, an address of
  // his own) and ANA (no fee) added to the register.
  void AddTaxpayers(platform::Env& env, const std::string& demo) {
    auto reg = store::Table::Open(env, TablePath(demo, 9), store::Sharing::kExclusive);
    ASSERT_TRUE(reg.ok()) << reg.status().ToString();
    auto demo_row = (*reg)->Read(store::RecNo{1});
    ASSERT_TRUE(demo_row.ok());
    ASSERT_TRUE(demo_row->PutNumber("VALOREC", core::Decimal::FromInt(150)).ok());
    ASSERT_TRUE((*reg)->Write(store::RecNo{1}, *demo_row).ok());
    struct Row {
      const char* cpf;
      const char* name;
      int fee;
    };
    for (const Row& row : {Row{"52998224725", "JOÃO PEREIRA DA SILVA", 200},
                           Row{"11144477735", "ANA SEM HONORÁRIO", 0}}) {
      store::Record r = (*reg)->BlankRecord();
      ASSERT_TRUE(r.PutText("CPF", row.cpf).ok());
      ASSERT_TRUE(r.PutText("NOMECONTR", core::Cp850(row.name)).ok());
      ASSERT_TRUE(r.PutNumber("VALOREC", core::Decimal::FromInt(row.fee)).ok());
      ASSERT_TRUE(r.PutNumber("ESTATUS", core::Decimal::FromInt(1)).ok());
      ASSERT_TRUE(r.PutText("TIPOEND", "AVENIDA").ok());
      ASSERT_TRUE(r.PutText("ENDERECO", "PAULISTA").ok());
      ASSERT_TRUE(r.PutText("NUMERO", "1000").ok());
      ASSERT_TRUE(r.PutText("BAIRRO", "BELA VISTA").ok());
      ASSERT_TRUE(r.PutText("CEP", "01310100").ok());
      ASSERT_TRUE(r.PutText("MUNICIPIO", core::Cp850("SÃO PAULO")).ok());
      ASSERT_TRUE(r.PutText("UF", "SP").ok());
      ASSERT_TRUE((*reg)->Append(r).ok());
    }
  }

  // Opções › Boletos, then `path` inside it.
  void Boletos(const std::string& path) {
    Keys("C-F10");
    Keys("Right Down");
    for (int i = 0; i < 11; ++i) Keys("Down");
    Keys("Right " + path);
  }

  uint32_t LiveSlips(platform::Env& env, const std::string& demo) {
    auto t = store::Table::Open(env, demo + "/BOLETO.DBF", store::Sharing::kShared);
    if (!t.ok()) return 0;
    uint32_t live = 0;
    for (uint32_t i = 1; i <= (*t)->record_count(); ++i) {
      auto r = (*t)->Read(store::RecNo{i});
      if (r.ok() && !r->deleted()) ++live;
    }
    return live;
  }
};

TEST_F(TmuxFeeSlipsTest, PayeeSlipsAndTheRemittanceFileThroughTheMenu) {
  const std::string demo = folder_ + "/demo";
  std::unique_ptr<platform::Env> env = platform::NewPosixEnv();
  ASSERT_TRUE(InstallDemo(*env, demo, ::dodu::testing::SourceDir() + "/data").ok());
  ASSERT_NO_FATAL_FAILURE(AddTaxpayers(*env, demo));
  ASSERT_NO_FATAL_FAILURE(StartDemo(demo, "DODU_TODAY=2020-07-09"));

  // The payee: a CNPJ, so the CPF is passed by.
  Boletos("Enter");
  ASSERT_TRUE(WaitFor("Configura o Boleto para o Itaú")) << Capture();
  Keys("0123 456781");
  Keys("'ESCRITORIO MODELO' Enter");
  Keys("11222333000181");
  Keys("109");
  ASSERT_TRUE(WaitFor("Confirma os dados ?")) << Capture();
  Keys("S");
  ASSERT_TRUE(WaitFor(kMenuBar)) << Capture();

  // One slip: F1 on the CPF lists the register by name; the demo taxpayer
  // (the third) brings her name and fee.
  Boletos("Down Right Enter");
  ASSERT_TRUE(WaitFor("Prepara Boleto")) << Capture();
  Keys("F1");
  ASSERT_TRUE(WaitFor("ANA SEM HONOR")) << Capture();
  Keys("Down Down Enter");
  ASSERT_TRUE(WaitFor("MARIA JOS")) << Capture();
  Keys("Enter");           // the CPF chosen
  Keys("20072020 Enter");  // due date
  ASSERT_TRUE(WaitFor("150,00")) << Capture();
  Keys("Enter");    // the fee proposed
  Keys("1 Enter");  // document number
  Keys("Enter");    // the nosso número offered
  ASSERT_TRUE(WaitFor("Confirma os dados ?")) << Capture();
  Keys("S");
  ASSERT_TRUE(WaitFor("Outro boleto ?")) << Capture();
  Keys("N");
  ASSERT_TRUE(WaitFor(kMenuBar)) << Capture();

  // Several: the three marked, ANA without a fee: two slips.
  Boletos("Down Right Down Enter");
  ASSERT_TRUE(WaitFor("Prepara Boleto")) << Capture();
  Keys("2 Enter Enter");
  ASSERT_TRUE(WaitFor("Confirma os dados ?")) << Capture();
  Keys("S");
  ASSERT_TRUE(WaitFor("Seleção para os boletos")) << Capture();
  Keys("M-+");
  Escape();
  ASSERT_TRUE(WaitFor("  2boletos gerados")) << Capture();
  Keys("Enter");
  ASSERT_TRUE(WaitFor(kMenuBar)) << Capture();
  EXPECT_EQ(LiveSlips(*env, demo), 3u);

  // The file.
  Boletos("Down Down Enter");
  ASSERT_TRUE(WaitFor("sucesso.")) << Capture();  // the path wraps the line
  Keys("Enter");
  ASSERT_NO_FATAL_FAILURE(Leave());

  const std::string written = ReadText(demo + "/C200709A.txt");
  ASSERT_FALSE(written.empty());
  dodu::testing::ExpectGoldenBytes("shell", "remittance_demo.txt", written);
  EXPECT_EQ(LiveSlips(*env, demo), 0u);
}

}  // namespace
}  // namespace dodu::shell
