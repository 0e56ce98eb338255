// The real program in a real terminal (tmux) transferring declarations
// between two data folders from the main menu (Opções › Transfere
// declaração): every taxpayer copied and the destination made the current
// folder, where the demonstration taxpayer then opens; two marked taxpayers
// moved; a blank destination refused with both folders left as they were;
// the demonstration taxpayer's assets copied onto another taxpayer (Opções ›
// copia Parte declaração › Declaração dos Bens).
// Skipped where tmux or the built program is missing.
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

// Drives the real program by keystrokes and then reads the data folders' tables directly to check
// the outcome. Each test seeds extra records with AddRecord before StartDemo, walks the menus with
// TransferMenu or CopyPartMenu and answers each box with Answer. It then counts live records per
// CPF with Live, Declaration and Sum, or compares raw table bytes with FolderBytes. The table
// helpers share env_, a POSIX environment made with the fixture. kOther is a second taxpayer used
// as an extra marked taxpayer or as the target of a copy.
constexpr char kOther[] = "11144477735";

class TmuxTransferTest : public testing::TmuxDemoTest {
 protected:
  TmuxTransferTest() : TmuxDemoTest("dodu_transfer") {}

  // FindTable's result is dereferenced unchecked, so n must name a catalogued table.
  static std::string TablePath(const std::string& folder, int n) {
    return folder + "/" + store::TableFileName(*store::FindTable(n), store::NameContext{}) +
           ".DBF";
  }

  // The live records of table n in `folder` whose CPF is `cpf`.
  int Live(const std::string& folder, int n, const std::string& cpf) {
    // The table is opened shared so it can be read while the program is still running, as in the
    // first test; -1 marks a table that could not be opened, which Sum then skips.
    auto table = store::Table::Open(*env_, TablePath(folder, n), store::Sharing::kShared);
    if (!table.ok()) return -1;
    int live = 0;
    // Record numbers run from 1 to record_count inclusive; unreadable and deleted records are
    // skipped, and a missing CPF reads as "", which never matches a non-empty cpf.
    for (uint32_t i = 1; i <= (*table)->record_count(); ++i) {
      auto r = (*table)->Read(store::RecNo{i});
      if (r.ok() && !r->deleted() && r->GetTrimmed("CPF").value_or("") == cpf) ++live;
    }
    return live;
  }

  // The register field `name` of `cpf` in `folder` ("?" when not there).
  std::string RegisterField(const std::string& folder, const std::string& cpf,
                            const std::string& name) {
    // The first live record for the CPF wins; "?" stands alike for a table that won't open, a CPF
    // that isn't there and a field that is missing.
    auto table = store::Table::Open(*env_, TablePath(folder, 9), store::Sharing::kShared);
    if (!table.ok()) return "?";
    for (uint32_t i = 1; i <= (*table)->record_count(); ++i) {
      auto r = (*table)->Read(store::RecNo{i});
      if (r.ok() && !r->deleted() && r->GetTrimmed("CPF").value_or("") == cpf) {
        return r->GetTrimmed(name).value_or("?");
      }
    }
    return "?";
  }

  // A record of table n for `cpf` whose text field `field` holds `value`.
  void AddRecord(const std::string& folder, int n, const std::string& cpf,
                 const std::string& field, const std::string& value) {
    // The table is opened exclusively for writing, which each test does before StartDemo, while
    // the program is not yet running.
    auto table = store::Table::Open(*env_, TablePath(folder, n), store::Sharing::kExclusive);
    ASSERT_TRUE(table.ok()) << table.status().ToString();
    // Only CPF and one text field are set; every other field keeps the blank record's value.
    store::Record r = (*table)->BlankRecord();
    ASSERT_TRUE(r.PutText("CPF", cpf).ok());
    ASSERT_TRUE(r.PutText(field, value).ok());
    auto added = (*table)->Append(r);
    ASSERT_TRUE(added.ok()) << added.status().ToString();
    (*table)->UnlockRecord(*added);
  }

  // The live records of `cpf` in each declaration table of `folder`.
  std::vector<int> Declaration(const std::string& folder, const std::string& cpf) {
    std::vector<int> out;
    // Tables 1 to 21 in order, so two folders' vectors compare slot by slot; a table that can't be
    // opened puts -1 in its slot.
    for (int n = 1; n <= 21; ++n) out.push_back(Live(folder, n, cpf));
    return out;
  }
  static int Sum(const std::vector<int>& v) {
    int s = 0;
    // Negative slots add nothing: {1, -1, 2} sums to 3.
    for (int x : v) s += x > 0 ? x : 0;
    return s;
  }

  std::vector<std::string> FolderBytes(const std::string& folder) {
    std::vector<std::string> out;
    // Reads the raw contents of the same 21 table files, to show a folder left unchanged byte for
    // byte.
    for (int n = 1; n <= 21; ++n) out.push_back(ReadText(TablePath(folder, n)));
    return out;
  }

  // Opções › Transfere declaração, past the "be alone" box, to the dialog.
  void TransferMenu() {
    Keys("C-F10");
    Keys("Right Down Down Enter");
    ASSERT_TRUE(WaitFor("Para usar a transferência")) << Capture();
    // Enter dismisses the first box, and the dialog's title must then appear.
    Keys("Enter");
    ASSERT_TRUE(WaitFor("Transfere Declaração")) << Capture();
  }

  // Opções › copia Parte declaração › its entry `downs` below the first
  // (1: "Declaração dos Bens"), whose dialog shows `title`.
  void CopyPartMenu(int downs = 1,
                    const std::string& title = "Transfere parte da declaração -  Declaração de Bens") {
    Keys("C-F10");
    Keys("Right Down");
    // Ten Downs in all (one above plus nine) reach the copy-part entry; Right opens its submenu,
    // where `downs` counts from the first entry.
    for (int i = 0; i < 9; ++i) Keys("Down");
    Keys("Right");
    for (int i = 0; i < downs; ++i) Keys("Down");
    Keys("Enter");
    ASSERT_TRUE(WaitFor(title)) << Capture();
  }

  // The answer `key` to the box that shows `text`.
  void Answer(const std::string& text, const std::string& key) {
    // Waiting for the text to go stops the next Answer from matching a box that is still drawn.
    ASSERT_TRUE(WaitFor(text)) << Capture();
    Keys(key);
    ASSERT_TRUE(WaitForGone(text)) << Capture();
  }

  std::unique_ptr<platform::Env> env_ = platform::NewPosixEnv();
};

TEST_F(TmuxTransferTest, EveryTaxpayerCopiedAndTheDestinationMadeCurrent) {
  const std::string demo = folder_ + "/demo";
  const std::string dest = folder_ + "/destino";
  ASSERT_TRUE(InstallDemo(*env_, demo, ::dodu::testing::SourceDir() + "/data").ok());
  ASSERT_NO_FATAL_FAILURE(AddRecord(demo, 4, kDemoTaxpayerCpf, "I7_2", "APARTAMENTO"));
  ASSERT_NO_FATAL_FAILURE(AddRecord(demo, 6, kDemoTaxpayerCpf, "I6_1", "CLINICA"));
  ASSERT_TRUE(env_->CreateDir(dest).ok());
  const std::vector<std::string> origin_before = FolderBytes(demo);
  ASSERT_NO_FATAL_FAILURE(StartDemo(demo));

  ASSERT_NO_FATAL_FAILURE(TransferMenu());
  TypeSecondFolder(dest);
  // "Right Enter" takes the choice beside PARCIAL, so every taxpayer goes, as the one-taxpayer
  // count below shows; plain Enter on COPIAR keeps the origin.
  ASSERT_NO_FATAL_FAILURE(Answer("PARCIAL - Copia alguns selecionados", "Right Enter"));
  ASSERT_NO_FATAL_FAILURE(Answer("COPIAR - Copia e mantem o original", "Enter"));
  ASSERT_NO_FATAL_FAILURE(Answer("Tudo - Transfere IR e AAR", "Enter"));
  ASSERT_TRUE(WaitFor("Copiando os dados...   1 contribuintes da pasta:")) << Capture();
  // "S" confirms the destination, "1" answers the CPF clash, and "S" makes dest the current
  // folder, which the later OpenDemoTaxpayer relies on.
  ASSERT_NO_FATAL_FAILURE(Answer("Para a pasta:", "S"));
  ASSERT_NO_FATAL_FAILURE(Answer("Encontrando CPF iguais", "1"));
  ASSERT_NO_FATAL_FAILURE(Answer("Muda para a nova Pasta?", "S"));
  ASSERT_TRUE(WaitFor(kMenuBar)) << Capture();

  EXPECT_EQ(Live(dest, 9, kDemoTaxpayerCpf), 1);
  EXPECT_EQ(Declaration(dest, kDemoTaxpayerCpf), Declaration(demo, kDemoTaxpayerCpf));
  EXPECT_EQ(Sum(Declaration(dest, kDemoTaxpayerCpf)), 3);  // register, asset, payment
  // The origin's files match their earlier bytes, so copying wrote nothing there.
  EXPECT_EQ(FolderBytes(demo), origin_before);

  // The declaration opens in the destination: the station's mark is there.
  ASSERT_NO_FATAL_FAILURE(OpenDemoTaxpayer());
  // "00" appears only in dest, which shows the declaration was opened from the new current folder.
  EXPECT_EQ(RegisterField(dest, kDemoTaxpayerCpf, "NUSUAT"), "00");
  EXPECT_EQ(RegisterField(demo, kDemoTaxpayerCpf, "NUSUAT"), "");
  ASSERT_NO_FATAL_FAILURE(CloseDeclarationToMainMenu());
  ASSERT_NO_FATAL_FAILURE(Leave());
}

TEST_F(TmuxTransferTest, TwoMarkedTaxpayersMoved) {
  const std::string demo = folder_ + "/demo";
  const std::string dest = folder_ + "/destino";
  ASSERT_TRUE(InstallDemo(*env_, demo, ::dodu::testing::SourceDir() + "/data").ok());
  // kOther gets a register record and one asset, so both CPFs have data to move.
  ASSERT_NO_FATAL_FAILURE(AddRecord(demo, 9, kOther, "NOMECONTR", "JOAO SEGUNDO"));
  ASSERT_NO_FATAL_FAILURE(AddRecord(demo, 4, kOther, "I7_2", "SITIO DO JOAO"));
  ASSERT_NO_FATAL_FAILURE(AddRecord(demo, 5, kDemoTaxpayerCpf, "I8_2", "EMPRESTIMO"));
  ASSERT_TRUE(env_->CreateDir(dest).ok());
  const std::vector<int> demo_before = Declaration(demo, kDemoTaxpayerCpf);
  ASSERT_NO_FATAL_FAILURE(StartDemo(demo));

  ASSERT_NO_FATAL_FAILURE(TransferMenu());
  TypeSecondFolder(dest);
  ASSERT_NO_FATAL_FAILURE(Answer("PARCIAL - Copia alguns selecionados", "Enter"));
  // Enter keeps PARCIAL (marked taxpayers only), and "Right Enter" takes the option beside COPIAR,
  // so the originals are removed.
  ASSERT_NO_FATAL_FAILURE(Answer("COPIAR - Copia e mantem o original", "Right Enter"));
  ASSERT_NO_FATAL_FAILURE(Answer("Tudo - Transfere IR e AAR", "Enter"));
  ASSERT_TRUE(WaitFor("Nro. de Contribuintes.")) << Capture();
  // Alt + marks every listed taxpayer; the "S" cell shows the marks before Esc ends the choice.
  Keys("M-+");
  ASSERT_TRUE(WaitFor("│S  │")) << Capture();
  Escape();
  ASSERT_NO_FATAL_FAILURE(Answer("Encontrando CPF iguais", "2"));
  // "N" keeps demo as the current folder, so only the tables are checked afterwards.
  ASSERT_NO_FATAL_FAILURE(Answer("Muda para a nova Pasta?", "N"));
  ASSERT_TRUE(WaitFor(kMenuBar)) << Capture();
  ASSERT_NO_FATAL_FAILURE(Leave());

  for (const std::string& cpf : {std::string(kDemoTaxpayerCpf), std::string(kOther)}) {
    SCOPED_TRACE(cpf);
    // After the move, neither CPF has any live record left in demo, and each has exactly one
    // register record in dest.
    EXPECT_EQ(Sum(Declaration(demo, cpf)), 0);
    EXPECT_EQ(Live(dest, 9, cpf), 1);
  }
  EXPECT_EQ(Declaration(dest, kDemoTaxpayerCpf), demo_before);
  EXPECT_EQ(Live(dest, 4, kOther), 1);
  EXPECT_EQ(RegisterField(dest, kOther, "NOMECONTR"), "JOAO SEGUNDO");
}

TEST_F(TmuxTransferTest, ABlankDestinationIsAskedForAndNothingChanges) {
  const std::string demo = folder_ + "/demo";
  ASSERT_TRUE(InstallDemo(*env_, demo, ::dodu::testing::SourceDir() + "/data").ok());
  ASSERT_NO_FATAL_FAILURE(StartDemo(demo));
  const std::vector<std::string> before = FolderBytes(demo);
  ASSERT_NO_FATAL_FAILURE(TransferMenu());
  // Two Enters leave both folder fields blank, which is refused.
  Keys("Enter Enter");
  ASSERT_NO_FATAL_FAILURE(Answer("Informe a pasta solicitada!", "Enter"));
  // Back in the fields; the same folder twice is refused as well.
  TypeSecondFolder(demo);
  ASSERT_NO_FATAL_FAILURE(Answer("As Pastas não podem ser iguais", "Enter"));
  Escape();
  ASSERT_TRUE(WaitFor(kMenuBar)) << Capture();
  ASSERT_NO_FATAL_FAILURE(Leave());
  // Neither refusal changed any of demo's table files.
  EXPECT_EQ(FolderBytes(demo), before);
}

TEST_F(TmuxTransferTest, AssetsCopiedOntoAnotherTaxpayer) {
  const std::string demo = folder_ + "/demo";
  ASSERT_TRUE(InstallDemo(*env_, demo, ::dodu::testing::SourceDir() + "/data").ok());
  ASSERT_NO_FATAL_FAILURE(AddRecord(demo, 4, kDemoTaxpayerCpf, "I7_2", "APARTAMENTO"));
  ASSERT_NO_FATAL_FAILURE(AddRecord(demo, 4, kDemoTaxpayerCpf, "I7_2", "AUTOMOVEL"));
  ASSERT_NO_FATAL_FAILURE(AddRecord(demo, 9, kOther, "NOMECONTR", "JOAO SEGUNDO"));
  ASSERT_NO_FATAL_FAILURE(AddRecord(demo, 4, kOther, "I7_2", "SITIO DO JOAO"));
  ASSERT_NO_FATAL_FAILURE(StartDemo(demo));

  // An origin not registered is asked again; Esc leaves.
  ASSERT_NO_FATAL_FAILURE(CopyPartMenu());
  // The origin is a CPF with no register record, so the search fails even though the target kOther
  // exists.
  Keys(std::string("'") + "52998224725" + "'");
  Keys(std::string("'") + kOther + "'");
  ASSERT_NO_FATAL_FAILURE(Answer("CPF original não encontrado.", "Enter"));
  Escape();
  ASSERT_TRUE(WaitForGone("Transfere parte da declaração")) << Capture();

  ASSERT_NO_FATAL_FAILURE(CopyPartMenu());
  EXPECT_NE(Capture().find("F1 Contribuintes por Nome F2 Contribuintes por CPF"), std::string::npos)
      << Capture();
  // The demo taxpayer is the origin and kOther the target.
  Keys(std::string("'") + kDemoTaxpayerCpf + "'");
  Keys(std::string("'") + kOther + "'");
  ASSERT_TRUE(WaitFor("Confirme..")) << Capture();
  EXPECT_NE(Capture().find("Cópia da declaração de bens"), std::string::npos) << Capture();
  EXPECT_NE(Capture().find("para JOAO SEGUNDO"), std::string::npos) << Capture();
  Keys("S");
  ASSERT_NO_FATAL_FAILURE(Answer("Encontrando Dados na declaração?", "S"));
  ASSERT_NO_FATAL_FAILURE(Answer("Dados  transferidos", "Enter"));
  ASSERT_TRUE(WaitFor(kMenuBar)) << Capture();
  ASSERT_NO_FATAL_FAILURE(Leave());

  // kOther's own asset plus the demo taxpayer's two copied ones gives 3, while the origin keeps
  // its 2.
  EXPECT_EQ(Live(demo, 4, kOther), 3);
  EXPECT_EQ(Live(demo, 4, kDemoTaxpayerCpf), 2);
}

TEST_F(TmuxTransferTest, TheEstateOfADeclarationThatIsNoFinalEstateIsRefused) {
  const std::string demo = folder_ + "/demo";
  ASSERT_NO_FATAL_FAILURE(StartDemo(demo));
  const std::vector<std::string> before = FolderBytes(demo);
  // The eighth entry below the first is the estate copy; the demo declaration is no final estate,
  // so it must be refused.
  ASSERT_NO_FATAL_FAILURE(CopyPartMenu(8, "Transfere parte da declaração -  Bens do Espólio"));
  Keys(std::string("'") + kDemoTaxpayerCpf + "'");
  ASSERT_NO_FATAL_FAILURE(Answer("não e uma declaração final de espólio.", "Enter"));
  Escape();
  ASSERT_TRUE(WaitForGone("Transfere parte da declaração")) << Capture();
  ASSERT_NO_FATAL_FAILURE(Leave());
  // Comparing bytes shows the refusal wrote nothing.
  EXPECT_EQ(FolderBytes(demo), before);
}

}  // namespace
}  // namespace dodu::shell
