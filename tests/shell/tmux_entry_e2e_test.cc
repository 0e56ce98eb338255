// The entry screens of the real program in a real terminal (tmux), on the
// demonstration installation: a new taxpayer is created from the selection, its
// identification filled on screen 6, an income line from a company typed on
// screen 1 with its monthly values (Alt U), a dependant and a medical payment
// for that dependant on screen 4, two assets on screen 5; the declaration is
// saved, reopened and shown again, and after the program has left the shared
// tables hold for this taxpayer exactly what was typed.
// Skipped where tmux, the built program or the public lists are missing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/codepage.h"
#include "declaration/record_fields.h"
#include "platform/env.h"
#include "shell/station.h"
#include "shell/tmux_demo.h"
#include "store/catalogue.h"
#include "store/table.h"

namespace dodu::shell {
namespace {

constexpr char kEntryCpf[] = "11144477735";
constexpr char kChildCpf[] = "52998224725";

// A record's fields that hold something, as text: characters trimmed,
// numbers in their shortest form, dates as DD/MM/YYYY, logicals T.
using Filled = std::map<std::string, std::string>;

Filled FilledFields(const store::Record& record) {
  Filled out;
  for (const declaration::FieldValue& f : declaration::RecordFields(record)) {
    std::string text;
    if (const auto* s = std::get_if<std::string>(&f.value)) {
      text = core::Cp850ToUtf8(*s);
      while (!text.empty() && text.back() == ' ') text.pop_back();
    } else if (const auto* d = std::get_if<core::Decimal>(&f.value)) {
      if (!d->IsZero()) text = d->ToString();
    } else if (const auto* date = std::get_if<core::Date>(&f.value)) {
      if (!date->IsBlank()) text = date->ToDmy();
    } else if (std::get<bool>(f.value)) {
      text = "T";
    }
    if (!text.empty()) out[f.name] = text;
  }
  return out;
}

class TmuxEntryEndToEndTest : public testing::TmuxDemoTest {
 protected:
  TmuxEntryEndToEndTest() : TmuxDemoTest("dodu_entry_e2e") {}
  void SetUp() override {
    TmuxDemoTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    const std::string lists = ::dodu::testing::SourceDir() + "/data";
    if (access((lists + "/municipios.csv").c_str(), R_OK) != 0) {
      GTEST_SKIP() << "the public lists are not in " << lists;
    }
  }

  // Text typed as it is: each word sent literally, blanks as the Space key.
  void Type(const std::string& text) {
    std::string keys;
    std::string word;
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

  // The live records of the taxpayer in declaration table `number`.
  std::vector<Filled> Records(const std::string& demo, int number) {
    std::vector<Filled> out;
    const store::TableDef* def = store::FindTable(number);
    if (def == nullptr) {
      ADD_FAILURE() << "no table " << number;
      return out;
    }
    const std::string path = demo + "/" + store::TableFileName(*def, store::NameContext{}) + ".DBF";
    auto table = store::Table::Open(*env_, path, store::Sharing::kShared);
    if (!table.ok()) {
      ADD_FAILURE() << path << ": " << table.status().ToString();
      return out;
    }
    for (uint32_t i = 1; i <= (*table)->record_count(); ++i) {
      auto record = (*table)->Read(store::RecNo{i});
      if (!record.ok()) {
        ADD_FAILURE() << path << " record " << i << ": " << record.status().ToString();
        continue;
      }
      if (record->deleted()) continue;
      Filled f = FilledFields(*record);
      if (f["CPF"] == kEntryCpf) out.push_back(std::move(f));
    }
    return out;
  }

  std::unique_ptr<platform::Env> env_ = platform::NewPosixEnv();
};

TEST_F(TmuxEntryEndToEndTest, NewTaxpayerTypedOnTheScreensIsWhatTheSharedTablesHold) {
  const std::string demo = folder_ + "/demo";
  ASSERT_NO_FATAL_FAILURE(StartDemo(demo));

  // A CPF found in no folder: included as a new taxpayer.
  Keys("M-i");
  ASSERT_TRUE(WaitFor("F1=Nome F2=CPF")) << Capture();
  // The eleventh digit fills the field and the search runs: an Enter typed
  // after it would answer the question, and the "S" would reach the
  // identification that opens at once.
  Type(kEntryCpf);
  ASSERT_TRUE(WaitFor("Esse Contribuinte não está cadastrado")) << Capture();
  Keys("S");

  // A new taxpayer starts on screen 6. The cursor starts on the rural
  // activity, then name and birth.
  ASSERT_TRUE(WaitFor("Identificação do Contribuinte")) << Capture();
  Keys("Enter");
  Type("JOAO DA SILVA TESTE");
  Keys("Enter");
  // The full date moves on by itself; the Enter typed with it confirms it.
  Keys("'15031980' Enter");
  ASSERT_TRUE(WaitFor("39 anos e 9 meses")) << Capture();  // the age at the end of 2019
  // Past the voter card, the spouse, the illness mark, the receipts, the
  // bank and the residence (Brazil) to the postcode, and on to the street
  // type.
  for (int i = 0; i < 14; ++i) Keys("Enter");
  Type("RUA");
  Keys("Enter");
  Type("DAS FLORES");
  Keys("Enter");
  Type("100");
  Keys("Enter Enter");  // no complement
  Type("CENTRO");
  Keys("Enter");
  Type("SP");  // two letters fill the state: the cursor goes on to the municipality
  Type("ADAMANTINA");
  Keys("Enter");
  ASSERT_TRUE(WaitFor("Código 6101")) << Capture();
  Type("11");
  Keys("Enter");
  // The full phone moves on by itself; the Enter typed with it confirms it.
  Keys("'933334444' Enter Enter Enter");  // no e-mail
  Type("01");           // the nature of the occupation, then the occupation
  ASSERT_TRUE(WaitFor("Empregado de empresa do setor privado")) << Capture();
  // The full code moves on by itself; the Enter typed with it confirms it.
  Keys("'291' Enter");
  ASSERT_TRUE(WaitFor("Professor do ensino fundamental")) << Capture();
  Keys("Enter");  // the last field: on to screen 1

  // Screen 1: a company's line, its taxable income month by month.
  ASSERT_TRUE(WaitFor("RECEBIDOS DE PESSOAS JURÍDICAS")) << Capture();
  Type("EMPRESA ALFA LTDA");
  Keys("Enter M-u");
  ASSERT_TRUE(WaitFor("Valores Mensais")) << Capture();
  Type("1000,");
  Keys("Enter");
  Type("2000,");
  Keys("Enter");
  Type("3000,");
  Keys("Enter");
  ASSERT_TRUE(WaitFor("3.000,00")) << Capture();
  Escape();
  ASSERT_TRUE(WaitFor("P. Jurídica       6.000,00")) << Capture();
  // Social security, then the tax withheld (Enter moves on to the next column),
  // and two columns further the payer's CNPJ.
  Keys("Right");
  Type("300,");
  Keys("Enter");
  Type("450,");
  Keys("Enter Right Right");
  Type("11222333000181");
  Keys("Enter");
  ASSERT_TRUE(WaitFor("11.222.333/0001-81")) << Capture();
  ASSERT_TRUE(WaitFor("Rec. Fonte       450,00")) << Capture();

  // Screen 4: the dependant; the code's description is shown and closed.
  Keys("F4");
  ASSERT_TRUE(WaitFor("RELAÇÃO DOS DEPENDENTES")) << Capture();
  Type("MARIA TESTE FILHA");
  Keys("Enter");
  Type("21");
  Keys("Enter");
  ASSERT_TRUE(WaitFor("Filho(a) ou enteado(a) até 21 anos")) << Capture();
  Keys("Enter");
  Type("09032010");
  Keys("Enter");
  Type(kChildCpf);  // eleven digits fill the cell, which waits for Enter
  Keys("Enter");
  ASSERT_TRUE(WaitFor("529.982.247-25")) << Capture();

  // Alt F7: the payments; a medical payment for person 1 (the box naming the
  // people is shown before the number is typed).
  Keys("M-F7");
  ASSERT_TRUE(WaitFor("RELAÇÃO DOS PAGAMENTOS E DOAÇÕES EFETUADAS")) << Capture();
  Type("CLINICA SOL");
  Keys("Enter");
  Type("10");
  Keys("Enter");  // the full code cell waits for it; the code's description is shown
  ASSERT_TRUE(WaitFor("Médicos no Brasil")) << Capture();
  Keys("Enter Enter");
  ASSERT_TRUE(WaitFor("1 - MARIA TESTE FILHA")) << Capture();
  Keys("Enter");
  Type("1");
  Keys("Enter");
  Type("12345678909");
  Keys("Enter");
  ASSERT_TRUE(WaitFor("123.456.789-09")) << Capture();
  Type("500,");
  Keys("Enter");
  ASSERT_TRUE(WaitFor("500,00")) << Capture();

  // Screen 5: two assets, each from its description to its code.
  Keys("F5");
  ASSERT_TRUE(WaitFor("DECLARAÇÃO DE BENS - BENS E DIREITOS")) << Capture();
  Keys("Right");
  Type("CASA NA RUA DAS FLORES 100");
  Keys("Enter");
  Type("120000,");
  Keys("Enter");
  Type("150000,");
  Keys("Enter");
  Type("12");
  Keys("Enter");
  ASSERT_TRUE(WaitFor("Totais A    120.000,00 B    150.000,00")) << Capture();
  Keys("Down C-Home Right");
  Type("AUTOMOVEL MARCA X 2015");
  Keys("Enter");
  Type("30000,");
  Keys("Enter");
  Type("25000,");
  Keys("Enter");
  Type("21");
  Keys("Enter");
  ASSERT_TRUE(WaitFor("Totais A    150.000,00 B    175.000,00")) << Capture();

  // Alt T saves and goes back to the selection; the CPF opens it again and
  // the screens show what was saved.
  Escape();
  Keys("M-t");
  ASSERT_TRUE(WaitFor("F1=Nome F2=CPF")) << Capture();
  Type(kEntryCpf);
  Keys("Enter");
  ASSERT_TRUE(WaitFor("Alt T sai")) << Capture();
  Keys("F1");
  ASSERT_TRUE(WaitFor("EMPRESA ALFA LTDA")) << Capture();
  EXPECT_NE(Capture().find("6.000,00"), std::string::npos) << Capture();
  Keys("F4");
  ASSERT_TRUE(WaitFor("MARIA TESTE FILHA")) << Capture();
  Keys("F5");
  ASSERT_TRUE(WaitFor("AUTOMOVEL MARCA X 2015")) << Capture();
  Escape();
  Keys("M-t");
  ASSERT_TRUE(WaitFor("F1=Nome F2=CPF")) << Capture();
  Escape();
  ASSERT_NO_FATAL_FAILURE(Leave());

  // The register: what screen 6 was given (the figures of the calculation
  // and the station's marks are the program's own, not compared).
  std::vector<Filled> reg = Records(demo, 9);
  ASSERT_EQ(reg.size(), 1u);
  const Filled typed = {{"NOMECONTR", "JOAO DA SILVA TESTE"},
                        {"NASCIMENTO", "15/03/1980"},
                        {"TIPOEND", "RUA"},
                        {"ENDERECO", "DAS FLORES"},
                        {"NUMERO", "100"},
                        {"BAIRRO", "CENTRO"},
                        {"UF", "SP"},
                        {"MUNICIPIO", "ADAMANTINA"},
                        {"CODMUNI", "6101"},
                        {"DDDTEL", "11"},
                        {"TELEFO", "933334444"},
                        {"EBRASIL", "S"},
                        {"EXTERIOR", "N"},
                        {"TEMRURAL", "N"},
                        {"CODAT", "01"},
                        {"CDPRO", "291"},
                        {"OCUPACAO", "Professor do ensino fundamental"},
                        {"CGCPAGADOR", "11.222.333/0001-81"}};
  for (const auto& [field, value] : typed) EXPECT_EQ(reg[0][field], value) << field;
  for (const char* blank : {"COMPLEM", "CEP", "EMAIL", "CPFCONJU", "RETIFICA", "NUSUAT"}) {
    EXPECT_EQ(reg[0].count(blank), 0u) << blank << "=" << reg[0][blank];
  }

  // The other tables: every field that holds something, nothing more.
  EXPECT_EQ(Records(demo, 2), (std::vector<Filled>{{{"CPF", kEntryCpf},
                                                     {"I1_1", "J"},
                                                     {"I1_2", "EMPRESA ALFA LTDA"},
                                                     {"I1_3", "11.222.333/0001-81"},
                                                     {"I1_4", "6000"},
                                                     {"I1_401", "1000"},
                                                     {"I1_402", "2000"},
                                                     {"I1_403", "3000"},
                                                     {"I1_5", "450"},
                                                     {"I1_6", "300"},
                                                     {"I1_11", "S"}}}));
  EXPECT_EQ(Records(demo, 3), (std::vector<Filled>{{{"CPF", kEntryCpf},
                                                     {"NOMEDEPEN", "MARIA TESTE FILHA"},
                                                     {"CODIDEPEN", "21"},
                                                     {"DATADEPEN", "09/03/2010"},
                                                     {"CPFDEPEN", kChildCpf},
                                                     {"NRODEPEN", "1"}}}));
  EXPECT_EQ(Records(demo, 6), (std::vector<Filled>{{{"CPF", kEntryCpf},
                                                     {"I6_1", "CLINICA SOL"},
                                                     {"I6_2", "123.456.789-09"},
                                                     {"I6_3", "10"},
                                                     {"I6_4", "500"},
                                                     {"I6_6", "1"}}}));
  EXPECT_EQ(Records(demo, 4), (std::vector<Filled>{{{"CPF", kEntryCpf},
                                                     {"I7_0", "10"},
                                                     {"I7_1", "1"},
                                                     {"I7_2", "CASA NA RUA DAS FLORES 100"},
                                                     {"I7_3", "120000"},
                                                     {"I7_4", "150000"},
                                                     {"I7_5", "12"}},
                                                    {{"CPF", kEntryCpf},
                                                     {"I7_0", "20"},
                                                     {"I7_1", "2"},
                                                     {"I7_2", "AUTOMOVEL MARCA X 2015"},
                                                     {"I7_3", "30000"},
                                                     {"I7_4", "25000"},
                                                     {"I7_5", "21"}}}));
  // The declaration's figures follow the lines: the taxable income and the
  // assets' totals.
  std::vector<Filled> figures = Records(demo, 1);
  ASSERT_EQ(figures.size(), 1u);
  EXPECT_EQ(figures[0]["I13_01"], "6000");
  EXPECT_EQ(figures[0]["I13_39"], "150000");
  EXPECT_EQ(figures[0]["I13_40"], "175000");
}

}  // namespace
}  // namespace dodu::shell
