// The real program in a real terminal (tmux) deleting the demonstration
// taxpayer from the main menu ("e&Xclusão" › "Exclui Declaração" ›
// "Individual") and bringing it back ("Recupera declaração Excluida
// recentemente"), marking it in the list of several ("Vários"), and deleting
// only its rural-activity data ("Exclui somente o AAR"). Skipped where tmux
// or the built program is missing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/env.h"
#include "shell/internal/demo_install.h"
#include "shell/tmux_demo.h"
#include "store/catalogue.h"
#include "store/table.h"

namespace dodu::shell {
namespace {

class TmuxRemovalTest : public testing::TmuxDemoTest {
 protected:
  TmuxRemovalTest() : TmuxDemoTest("dodu_removal") {}

  static std::string TablePath(const std::string& demo, int n) {
    return demo + "/" + store::TableFileName(*store::FindTable(n), store::NameContext{}) + ".DBF";
  }

  // The live and deleted records of table n whose CPF is `cpf` (the demo
  // taxpayer's unless told).
  std::pair<int, int> TaxpayerRecords(const std::string& demo, int n,
                                      const std::string& cpf = kDemoTaxpayerCpf) {
    auto table = store::Table::Open(*env_, TablePath(demo, n), store::Sharing::kShared);
    if (!table.ok()) return {-1, -1};
    std::pair<int, int> out{0, 0};
    for (uint32_t i = 1; i <= (*table)->record_count(); ++i) {
      auto r = (*table)->Read(store::RecNo{i});
      if (!r.ok() || r->GetTrimmed("CPF").value_or("") != cpf) continue;
      (r->deleted() ? out.second : out.first)++;
    }
    return out;
  }

  // A live record of table n for `cpf`, with the text fields `fields`.
  void AddRecord(const std::string& demo, int n, const std::string& cpf,
                 const std::vector<std::pair<std::string, std::string>>& fields = {}) {
    auto table = store::Table::Open(*env_, TablePath(demo, n), store::Sharing::kExclusive);
    ASSERT_TRUE(table.ok()) << table.status().ToString();
    store::Record r = (*table)->BlankRecord();
    ASSERT_TRUE(r.PutText("CPF", cpf).ok());
    for (const auto& [name, value] : fields) ASSERT_TRUE(r.PutText(name, value).ok()) << name;
    auto added = (*table)->Append(r);
    ASSERT_TRUE(added.ok()) << added.status().ToString();
    (*table)->UnlockRecord(*added);
  }

  // The register record of `cpf`: its field `name`, trimmed ("?" when missing).
  std::string RegisterField(const std::string& demo, const std::string& cpf,
                            const std::string& name) {
    auto table = store::Table::Open(*env_, TablePath(demo, 9), store::Sharing::kShared);
    if (!table.ok()) return "?";
    for (uint32_t i = 1; i <= (*table)->record_count(); ++i) {
      auto r = (*table)->Read(store::RecNo{i});
      if (r.ok() && !r->deleted() && r->GetTrimmed("CPF").value_or("") == cpf) {
        return r->GetTrimmed(name).value_or("?");
      }
    }
    return "?";
  }

  // Sets the register's field `name` of `cpf` to `value`.
  void PutRegisterField(const std::string& demo, const std::string& cpf, const std::string& name,
                        const std::string& value) {
    auto table = store::Table::Open(*env_, TablePath(demo, 9), store::Sharing::kExclusive);
    ASSERT_TRUE(table.ok()) << table.status().ToString();
    for (uint32_t i = 1; i <= (*table)->record_count(); ++i) {
      auto r = (*table)->Read(store::RecNo{i});
      ASSERT_TRUE(r.ok());
      if (r->GetTrimmed("CPF").value_or("") != cpf) continue;
      ASSERT_TRUE(r->PutText(name, value).ok());
      ASSERT_TRUE((*table)->Write(store::RecNo{i}, *r).ok());
      return;
    }
    FAIL() << cpf << " not in the register";
  }

  // "Declaração", its seventh item "e&Xclusão", then `path` inside it.
  void ExclusionMenu(const std::string& path) {
    Keys("C-F10");
    Keys("Down Down Down Down Down Down Down Right " + path);
  }

  std::unique_ptr<platform::Env> env_ = platform::NewPosixEnv();
};

TEST_F(TmuxRemovalTest, OneTaxpayerDeletedFromTheMenuAndRecovered) {
  const std::string demo = folder_ + "/demo";
  ASSERT_NO_FATAL_FAILURE(StartDemo(demo));
  const std::pair<int, int> register_before = TaxpayerRecords(demo, 9);
  ASSERT_EQ(register_before.first, 1);

  ExclusionMenu("Right Down Enter");  // "Exclui Declaração" › "Individual"
  ASSERT_TRUE(WaitFor("Pasta atual")) << Capture();
  Keys(std::string("'") + kDemoTaxpayerCpf + "'");
  ASSERT_TRUE(WaitFor("Confirma exclusao do CPF 384.917.562-64")) << Capture();
  EXPECT_NE(Capture().find("Nome:MARIA JOS"), std::string::npos) << Capture();
  Keys("S");
  ASSERT_TRUE(WaitFor("Excluida a declaração de MARIA")) << Capture();
  Keys("Enter");
  ASSERT_TRUE(WaitFor(kMenuBar)) << Capture();
  EXPECT_EQ(TaxpayerRecords(demo, 9), std::make_pair(0, 1));
  EXPECT_EQ(TaxpayerRecords(demo, 4).first, 0);

  ExclusionMenu("Down Down Enter");  // "Recupera declaração Excluida recentemente"
  ASSERT_TRUE(WaitFor("Confirme! 1 contribuinte pode ser recuperado")) << Capture();
  Keys("S");
  // The recovery says what it did (it ended without a word).
  ASSERT_TRUE(WaitFor("1 declaração recuperada")) << Capture();
  Keys("Enter");
  ASSERT_TRUE(WaitFor(kMenuBar)) << Capture();
  ASSERT_NO_FATAL_FAILURE(Leave());
  EXPECT_EQ(TaxpayerRecords(demo, 9), std::make_pair(1, 0));
  EXPECT_EQ(TaxpayerRecords(demo, 4).second, 0);
}

// The deletion's question started on "Sim": an Enter typed ahead, or pressed
// without reading, deleted the declaration. It starts on "Não".
TEST_F(TmuxRemovalTest, EnterOnTheDeletionQuestionKeepsTheDeclaration) {
  const std::string demo = folder_ + "/demo";
  ASSERT_NO_FATAL_FAILURE(StartDemo(demo));
  ExclusionMenu("Right Down Enter");  // "Exclui Declaração" › "Individual"
  ASSERT_TRUE(WaitFor("Pasta atual")) << Capture();
  Keys(std::string("'") + kDemoTaxpayerCpf + "'");
  ASSERT_TRUE(WaitFor("Confirma exclusao do CPF 384.917.562-64")) << Capture();
  // A key the box ignores first: an Enter right after the full CPF would
  // belong to the CPF's burst of typing.
  Keys("F12 Enter");
  ASSERT_TRUE(WaitForGone("Confirma exclusao do CPF")) << Capture();
  ASSERT_TRUE(WaitFor(kMenuBar)) << Capture();
  ASSERT_NO_FATAL_FAILURE(Leave());
  EXPECT_EQ(TaxpayerRecords(demo, 9), std::make_pair(1, 0));
}

TEST_F(TmuxRemovalTest, SeveralDeclarationsMarkedInTheRegisterList) {
  const std::string demo = folder_ + "/demo";
  ASSERT_NO_FATAL_FAILURE(StartDemo(demo));

  ExclusionMenu("Right Enter");  // "Exclui Declaração" › "Vários"
  ASSERT_TRUE(WaitFor("Exclusão de toda a declaração")) << Capture();
  ASSERT_TRUE(WaitFor("Nro. de Contribuintes.")) << Capture();
  Keys("M-+");  // marks every row
  ASSERT_TRUE(WaitFor("│S  │")) << Capture();
  Escape();
  ASSERT_TRUE(WaitFor("Confirma a Exclusão de 1 contribuinte?")) << Capture();
  Keys("S");
  ASSERT_TRUE(WaitFor(kMenuBar)) << Capture();
  ASSERT_NO_FATAL_FAILURE(Leave());
  EXPECT_EQ(TaxpayerRecords(demo, 9), std::make_pair(0, 1));
}

TEST_F(TmuxRemovalTest, RuralDataOfTheMarkedTaxpayerDeletedTheRestKept) {
  const std::string demo = folder_ + "/demo";
  const std::string other = "11144477735";  // a taxpayer without rural activity
  ASSERT_TRUE(InstallDemo(*env_, demo, ::dodu::testing::SourceDir() + "/data").ok());
  ASSERT_NO_FATAL_FAILURE(PutRegisterField(demo, kDemoTaxpayerCpf, "TEMRURAL", "S"));
  ASSERT_NO_FATAL_FAILURE(PutRegisterField(demo, kDemoTaxpayerCpf, "ATV_BRASIL", "S"));
  ASSERT_NO_FATAL_FAILURE(
      AddRecord(demo, 9, other, {{"NOMECONTR", "JOAO SEM RURAL"}, {"TEMRURAL", "N"}}));
  // Rural records of both, and records of the other tables of the demo taxpayer.
  for (int n : {15, 16, 17, 18, 19}) ASSERT_NO_FATAL_FAILURE(AddRecord(demo, n, kDemoTaxpayerCpf));
  ASSERT_NO_FATAL_FAILURE(AddRecord(demo, 15, other));
  for (int n : {3, 4, 14, 20}) ASSERT_NO_FATAL_FAILURE(AddRecord(demo, n, kDemoTaxpayerCpf));
  ASSERT_NO_FATAL_FAILURE(StartDemo(demo));

  ExclusionMenu("Down Enter");  // "Exclui somente o AAR"
  ASSERT_TRUE(WaitFor("Exclusão apenas da Atividade Rural")) << Capture();
  ASSERT_TRUE(WaitFor("Nro. de Contribuintes.   1")) << Capture();
  EXPECT_NE(Capture().find("MARIA JOS"), std::string::npos) << Capture();
  EXPECT_EQ(Capture().find("JOAO SEM RURAL"), std::string::npos) << Capture();
  Keys("S");
  ASSERT_TRUE(WaitFor("│S  │")) << Capture();
  Escape();
  ASSERT_TRUE(WaitFor("Confirma a Exclusão de 1 contribuinte?")) << Capture();
  Keys("S");
  ASSERT_TRUE(WaitFor(kMenuBar)) << Capture();
  ASSERT_NO_FATAL_FAILURE(Leave());

  for (int n : {15, 16, 17, 18, 19}) {
    EXPECT_EQ(TaxpayerRecords(demo, n), std::make_pair(0, 1)) << "table " << n;
  }
  for (int n : {3, 4, 14, 20}) {
    EXPECT_EQ(TaxpayerRecords(demo, n), std::make_pair(1, 0)) << "table " << n;
  }
  EXPECT_EQ(TaxpayerRecords(demo, 15, other), std::make_pair(1, 0));
  EXPECT_EQ(TaxpayerRecords(demo, 9), std::make_pair(1, 0));
  EXPECT_EQ(RegisterField(demo, kDemoTaxpayerCpf, "TEMRURAL"), "N");
  EXPECT_EQ(RegisterField(demo, kDemoTaxpayerCpf, "ATV_BRASIL"), "");
  EXPECT_EQ(TaxpayerRecords(demo, 9, other), std::make_pair(1, 0));
}

}  // namespace
}  // namespace dodu::shell
