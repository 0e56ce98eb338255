// The rural activity of the real program in a real terminal (tmux), on the
// demonstration installation: a new taxpayer marked with rural activity, a
// property with half the participation on screen 12, a receipt and an expense
// of the cash book from screen 13 (the receipt counts its half, the month is
// marked), the losses of earlier years on screen 14, a herd sale refused on
// screen 15; after the declaration is left, the shared tables hold the
// activity's figures, `batch calc` computes the declaration from them, and the
// declaration handed over from the menu carries them in its document.
// Skipped where tmux or the built program is missing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "core/codepage.h"
#include "platform/env.h"
#include "shell/tmux_demo.h"
#include "store/catalogue.h"
#include "store/table.h"

namespace dodu::shell {
namespace {

constexpr char kRuralCpf[] = "11144477735";

class TmuxRuralEndToEndTest : public testing::TmuxDemoTest {
 protected:
  TmuxRuralEndToEndTest() : TmuxDemoTest("dodu_rural_e2e") {}

  // Text typed as it is: each word sent literally, blanks as the Space key.
  void TypeText(const std::string& text) {
    std::string keys, word;
    auto flush = [&] {
      if (!word.empty()) keys += " '" + word + "'";
      word.clear();
    };
    for (char c : text) {
      if (c == ' ') {
        flush();
        keys += " Space";
      } else {
        word += c;
      }
    }
    flush();
    Keys(keys);
  }

  // A number of the taxpayer's record of table 15 for the activity in Brazil.
  std::string RuralFigure(const std::string& demo, const char* field) {
    const store::TableDef* def = store::FindTable(15);
    const std::string path = demo + "/" + store::TableFileName(*def, store::NameContext{}) + ".DBF";
    auto table = store::Table::Open(*env_, path, store::Sharing::kShared);
    if (!table.ok()) return table.status().ToString();
    for (uint32_t i = 1; i <= (*table)->record_count(); ++i) {
      auto r = (*table)->Read(store::RecNo{i});
      if (!r.ok() || r->deleted()) continue;
      if (r->GetTrimmed("CPF").value_or("") != kRuralCpf) continue;
      if (r->GetTrimmed("ATV_BRASIL").value_or("") != "S") continue;
      return r->GetNumber(field)->ToString();
    }
    return "missing";
  }

  std::unique_ptr<platform::Env> env_ = platform::NewPosixEnv();
};

TEST_F(TmuxRuralEndToEndTest, RuralActivityTypedOnTheScreensIsSavedAndComputed) {
  const std::string demo = folder_ + "/demo";
  ASSERT_NO_FATAL_FAILURE(StartDemo(demo));

  Keys("M-i");
  ASSERT_TRUE(WaitFor("F1=Nome F2=CPF")) << Capture();
  TypeText(kRuralCpf);
  ASSERT_TRUE(WaitFor("Esse Contribuinte não está cadastrado")) << Capture();
  Keys("S");
  // The cursor starts on the rural activity.
  ASSERT_TRUE(WaitFor("Identificação do Contribuinte")) << Capture();
  // The Enter typed with the one-letter answer confirms it; the next one
  // passes "Exterior".
  Keys("S Enter Enter");
  TypeText("JOAO RURAL");
  Keys("Enter");
  TypeText("15031980");
  Keys("Enter");
  ASSERT_TRUE(WaitFor("39 anos e 9 meses")) << Capture();

  // Screen 12: a property of agriculture, half of it, sole owner.
  Keys("F12");
  ASSERT_TRUE(WaitFor("Atividade Rural exercida no Brasil - Livro Caixa  Modo Normal")) << Capture();
  TypeText("10");
  Keys("Enter");
  ASSERT_TRUE(WaitFor("10 = Agricultura - Cultivo do solo")) << Capture();
  Keys("Enter");
  TypeText("150");
  Keys("Enter");
  ASSERT_TRUE(WaitFor("Não pode ser mais que 100%!")) << Capture();
  Keys("Enter BSpace BSpace BSpace BSpace BSpace BSpace");
  TypeText("50");
  Keys("Enter");
  // A one-digit cell is filled by its key: the box comes without Enter.
  TypeText("1");
  ASSERT_TRUE(WaitFor("1 = Proprietario Unico/Posseiro")) << Capture();
  Keys("Enter");
  ASSERT_TRUE(WaitFor(" 50.00│1   │")) << Capture();  // the box closed, the condition written
  TypeText("SITIO BOA VISTA");
  Keys("Enter");
  ASSERT_TRUE(WaitFor("SITIO BOA VISTA")) << Capture();

  // Screen 13: the receipts' cash book, an entry of 1,000.00 on the property
  // (a year 1900 is the base year); half of it counts in the cash-book mode.
  Keys("Tab");
  ASSERT_TRUE(WaitFor("(3) RECEITAS E DESPESAS")) << Capture();
  Keys("Enter");
  ASSERT_TRUE(WaitFor("Livro Caixa - Receitas")) << Capture();
  TypeText("10031900");
  Keys("Enter");
  TypeText("VENDA DE MILHO");
  Keys("Enter");
  TypeText("1000");
  Keys("Enter");
  TypeText("1");
  Keys("Enter");
  ASSERT_TRUE(WaitFor("10/03/2019")) << Capture();
  Escape();
  ASSERT_TRUE(WaitFor("500,00")) << Capture();
  // An expense of 800.00 in the same month, on no property: March is marked.
  Keys("Right Enter");
  ASSERT_TRUE(WaitFor("Livro Caixa - Despesas")) << Capture();
  TypeText("15031900");
  Keys("Enter");
  TypeText("ADUBO");
  Keys("Enter");
  TypeText("800");
  Keys("Enter");
  TypeText("0");
  Keys("Enter");
  ASSERT_TRUE(WaitFor("15/03/2019")) << Capture();
  Escape();
  ASSERT_TRUE(WaitFor("* indica despesa maior que receita")) << Capture();

  // Screen 14: 1,000.00 of earlier losses; result I is -300.00, so 1,300.00
  // is carried and nothing is taxed.
  Keys("Tab");
  ASSERT_TRUE(WaitFor("RESULTADO TRIBUTAVEL")) << Capture();
  TypeText("1000");
  Keys("Enter");
  ASSERT_TRUE(WaitFor("1.300,00")) << Capture();

  // Screen 15: ten head, two born, three lost; a sale of ten is refused.
  Keys("Tab");
  ASSERT_TRUE(WaitFor("MOVIMENTAÇÃO DO REBANHO")) << Capture();
  Keys("1 0 Enter 0 Enter 2 Enter 3 Enter 1 0 Enter");
  ASSERT_TRUE(WaitFor("Atenção! Estoque Final negativo")) << Capture();
  Keys("Enter");
  Escape();

  // Leaving saves the declaration.
  Keys("M-t");
  ASSERT_TRUE(WaitFor("F1=Nome F2=CPF")) << Capture();
  EXPECT_EQ(RuralFigure(demo, "I3_03OR"), "500");
  EXPECT_EQ(RuralFigure(demo, "I3_03OD"), "800");
  EXPECT_EQ(RuralFigure(demo, "I4R_04"), "1000");
  EXPECT_EQ(RuralFigure(demo, "I5_08"), "1300");
  EXPECT_EQ(RuralFigure(demo, "I7_1B"), "10");

  auto [out, status] = testing::RunCommand(program_ + " batch calc --installation '" + demo +
                                           "' --data '" + demo + "' --terminal 05 " + kRuralCpf +
                                           " 2>&1");
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("I13_07=0.00"), std::string::npos) << out;

  // Handed over from the menu: the document's rural activity carries the
  // figures typed (March's half of the receipt and its expense, the earlier
  // losses and the loss carried).
  Escape();
  ASSERT_TRUE(WaitFor(kMenuBar)) << Capture();
  if (::access(SealToolForTests().c_str(), R_OK) != 0) return;
  const std::string official = folder_ + "/IRPF2020/APLICACAO/DADOS";
  ASSERT_EQ(HandOverFromTheMenu(official, kRuralCpf), "");
  const std::string doc = ReadText(official + "/" + kRuralCpf + "/" + kRuralCpf +
                                   "-0000000000.xml");
  const size_t rural = doc.find("<atividadeRural");
  ASSERT_NE(rural, std::string::npos) << doc.substr(0, 300);
  const std::string activity = doc.substr(rural);
  for (const char* figure :
       {"receitaBrutaMensal=\"500,00\"", "despesaCusteioInvestimento=\"800,00\"",
        "receitaBrutaTotal=\"500,00\"", "prejuizoExercicioAnterior=\"1.000,00\"",
        "prejuizoCompensar=\"1.300,00\"", "participacao=\"50,00\""}) {
    EXPECT_NE(activity.find(figure), std::string::npos)
        << figure << "\n" << activity.substr(0, 3000);
  }
}

}  // namespace
}  // namespace dodu::shell
