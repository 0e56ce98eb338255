// The small formats: the asset text and XML files, the monthly income file
// and the access-code file, read and written into a destination data folder.
#include "import/small_files.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/codepage.h"
#include "import/apply.h"
#include "platform/fault_env.h"
#include "store/catalogue.h"
#include "store/table.h"
#include "store_fixture.h"

namespace dodu::import {
namespace {

// Tests the readers of the small formats and their import into a fixture's data folder. Each
// reader (asset text, asset XML, monthly income, access codes) takes a file's bytes and a
// taxpayer's CPF and returns rows or codes, or a refusal whose message is matched in code page
// 850. The fixture tests register taxpayers, write source files and run single imports, marked
// runs and listings, then check which rows land in tables 4 and 9. A marked run is also repeated
// with a planned fault and then recovered, to show each taxpayer ends whole.
constexpr char kCpf[] = "22222222303";
constexpr char kOther[] = "33333333404";

// An amount with its two decimals ("1500.00").
std::string Money(const Row& r, const char* f) {
  // ToScaled(2) yields cents, so 150000 prints as "1500.00".
  const int64_t cents = r.NumberOf(f).ToScaled(2);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%lld.%02lld", static_cast<long long>(cents / 100),
                static_cast<long long>(cents % 100));
  return buf;
}

// A text line of `n` fields for `cpf`: item 1, a house, 1.000,00 and 2.000,00.
std::string TextLine(const std::string& cpf, int n = 23) {
  // Thirty fields in file order. The first is the CPF, the fourth and fifth are the two amounts,
  // and the eleventh is a CEP missing its leading zero.
  std::vector<std::string> f = {cpf, "1", "CASA", "1.000,00", "2.000,00", "11", "RUA A", "10",
                                "", "CENTRO", "1310100", "SAO PAULO", "sp", "105", "IPTU1", "",
                                "01/02/2010", "120", "M2", "S", "MAT1", "LIVRO", "CARTORIO 1",
                                "REN", "BARCO", "AVIAO", "0001", "12345", "6",
                                "12.345.678/0001-95"};
  // Cutting to `n` drops trailing fields. The default 23 is one more than the 22 fields that end
  // the file.
  f.resize(static_cast<size_t>(n));
  std::string line;
  for (size_t i = 0; i < f.size(); ++i) line += (i ? "\t" : "") + f[i];
  return line + "\r\n";
}

TEST(AssetTextTest, FieldsOfALine) {
  // With all thirty fields, the trailing vehicle, aircraft and payer columns are filled.
  Result<std::vector<Row>> rows = ReadAssetText("Bens.TXT", TextLine(kCpf, 30), kCpf, 2);
  ASSERT_TRUE(rows.ok()) << rows.status().ToString();
  ASSERT_EQ(rows->size(), 1u);
  const Row& r = (*rows)[0];
  EXPECT_EQ(Money(r, "I7_3"), "1000.00");
  // I7_9 repeats the first amount.
  EXPECT_EQ(Money(r, "I7_9"), "1000.00");
  EXPECT_EQ(Money(r, "I7_4"), "2000.00");
  // The CEP is padded to eight digits and the state is upper-cased.
  EXPECT_EQ(r.TextOf("CEPIMO"), "01310100");
  EXPECT_EQ(r.TextOf("UFIMO"), "SP");
  EXPECT_EQ(r.TextOf("I7_7"), "");
  EXPECT_EQ(r.TextOf("RENAVAM"), "REN");
  EXPECT_EQ(r.TextOf("REG_AVI"), "AVIAO");
  // Punctuation is removed from the CNPJ.
  EXPECT_EQ(r.TextOf("CPF_CNPJ"), "12345678000195");
}

TEST(AssetTextTest, LinesThatEndTheFileOrRefuseIt) {
  struct Case {
    const char* what;
    std::string text;
    size_t rows;           // when read
    const char* refusal;   // message of a refusal, or nullptr
  } cases[] = {
      {"a line of 22 fields ends the file", TextLine(kCpf) + TextLine(kCpf, 22) + TextLine(kCpf), 1,
       nullptr},
      {"a CPF of zeros ends the file", TextLine(kCpf) + TextLine("0") + TextLine(kCpf), 1, nullptr},
      {"an empty line ends the file", TextLine(kCpf) + "\r\n" + TextLine(kCpf), 1, nullptr},
      // The asset text export writes a caption row first: passed over.
      {"a caption row is passed over", "CPF\tItem\tDescricao\r\n" + TextLine(kCpf), 1, nullptr},
      // Rows of another CPF were written for whatever taxpayer a line named.
      {"a line of another CPF refuses the file",
       TextLine(kCpf) + TextLine(kCpf) + TextLine("33333333404"), 0,
       "Arquivo Bens.TXT: a linha 3 é de outro CPF. Nada foi gravado."},
  };
  // A short line, a zero CPF or an empty line stops reading and keeps the rows before it. Only a
  // foreign CPF refuses the whole file, and the refusal names its line.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Result<std::vector<Row>> rows = ReadAssetText("Bens.TXT", c.text, kCpf, 1);
    if (c.refusal != nullptr) {
      ASSERT_FALSE(rows.ok());
      EXPECT_EQ(rows.status().message(), core::Cp850(c.refusal));
      continue;
    }
    ASSERT_TRUE(rows.ok()) << rows.status().ToString();
    EXPECT_EQ(rows->size(), c.rows);
  }
  // The "," fields are dropped before counting: 22 fields and a "," are 22.
  std::string with_comma = TextLine(kCpf, 22);
  // The field is inserted before the closing CRLF, so the line still counts 22 fields and ends the
  // file at its first line, and no row is read.
  with_comma.insert(with_comma.size() - 2, "\t,");
  EXPECT_EQ(ReadAssetText("Bens.TXT", with_comma, kCpf, 1)->size(), 0u);
}

// An item's opening tag, left open so tests can add attributes and close it. CnpjCPF carries the
// payer, CPF the taxpayer with punctuation, and cep a value with no digits.
constexpr char kItem[] =
    "<item CnpjCPF=\"12.345.678/0001-95\" CPF=\"222.222.223-03\" nItem=\"1\" "
    "Discriminacao=\"AVIAO\" ExercicioAnter=\"1.500,00\" ExercicioAtual=\"2.500,00\" "
    "codigo=\"21\" RegAviao=\"PT-ABC\" Banco=\"001\" cep=\"...\" ";

TEST(AssetXmlTest, AttributesByTheirWholeName) {
  const std::string xml = std::string("<bens>") + kItem + "/></bens>";
  // The punctuated "222.222.223-03" has the same digits as kCpf, so the item is accepted.
  Result<std::vector<Row>> rows = ReadAssetXml("Bens.XML", xml, kCpf);
  ASSERT_TRUE(rows.ok()) << rows.status().ToString();
  ASSERT_EQ(rows->size(), 1u);
  const Row& r = (*rows)[0];
  EXPECT_EQ(Money(r, "I7_3"), "1500.00");
  EXPECT_EQ(Money(r, "I7_4"), "2500.00");
  // Code 21: the bank, not the aircraft's registration.
  EXPECT_EQ(r.TextOf("REG_AVI"), "001");
  // A CEP of "..." is read as empty.
  EXPECT_EQ(r.TextOf("CEPIMO"), "");
  EXPECT_EQ(r.TextOf("CPF_CNPJ"), "12345678000195");
  // PEGAINFO matches whole attribute names, so "CPF" does not take the earlier CnpjCPF value. A
  // missing attribute yields "0".
  EXPECT_EQ(PEGAINFO("CPF", kItem), "222.222.223-03");
  EXPECT_EQ(PEGAINFO("Nada", kItem), "0");
}

// Regression: values were taken with their character references as written,
// so an account "12&3" exported as "12&amp;3" came back as "12&amp;3".
TEST(AssetXmlTest, CharacterReferencesAreRead) {
  const std::string xml = std::string("<bens>") + kItem +
                          "conta=\"12&amp;3&lt;4\" nomeCartorio=\"A &quot;B&quot; &gt; C&apos;s\" "
                          "complemento=\"&nbsp; & x\"/></bens>";
  Result<std::vector<Row>> rows = ReadAssetXml("Bens.XML", xml, kCpf);
  ASSERT_TRUE(rows.ok()) << rows.status().ToString();
  ASSERT_EQ(rows->size(), 1u);
  // Only the five named references are decoded; "&nbsp;" and a bare "&" stay as written.
  EXPECT_EQ((*rows)[0].TextOf("CONTABAN"), "12&3<4");
  EXPECT_EQ((*rows)[0].TextOf("CARTORIO"), "A \"B\" > C's");
  EXPECT_EQ((*rows)[0].TextOf("COMPIMO"), "&nbsp; & x");
}

TEST(AssetXmlTest, CutOrForeignItemsRefuseTheFile) {
  // The second item never closes, so the file is refused naming item 2, even though item 1 was
  // whole.
  const std::string cut = std::string("<bens>") + kItem + "/>" + kItem + "Renavam=\"12";
  Result<std::vector<Row>> rows = ReadAssetXml("Bens.XML", cut, kCpf);
  ASSERT_FALSE(rows.ok());
  EXPECT_EQ(rows.status().message(),
            core::Cp850("Arquivo Bens.XML incompleto ou danificado (item 2). Nada foi gravado."));
  rows = ReadAssetXml("Bens.XML", std::string(kItem) + "/>", "33333333404");
  ASSERT_FALSE(rows.ok());
  EXPECT_EQ(rows.status().message(),
            core::Cp850("Arquivo Bens.XML: a linha 1 é de outro CPF. Nada foi gravado."));
}

TEST(LeaoFileTest, LinesSplitAtTheirSeparators) {
  struct Case {
    const char* line;
    const char* value;     // I1_4, or nullptr for a refusal
    const char* payer;
  } cases[] = {
      {"03;JOSE;11144477735;1.500,00;", "1500.00", "11144477735"},
      {"03;JOSE;11144477735;1500;", "15.00", "11144477735"},
      // A payer number of 14 characters moved the value by three places.
      {"03;EMPRESA;12345678000195;1.500,00;", "1500.00", "12345678000195"},
      {"03 JOSE 11144477735 1500", nullptr, nullptr},
      {"13;JOSE;11144477735;1500;", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Result<std::vector<Row>> rows = ReadLeaoFile(std::string(c.line) + "\r\n99\r\n", kCpf);
    if (c.value == nullptr) {
      ASSERT_FALSE(rows.ok());
      EXPECT_EQ(rows.status().message(),
                core::Cp850("Arquivo incompleto ou danificado (linha 1). Nada foi gravado."));
      continue;
    }
    ASSERT_TRUE(rows.ok()) << rows.status().ToString();
    ASSERT_EQ(rows->size(), 1u);
    EXPECT_EQ(Money((*rows)[0], "I1_4"), c.value);
    EXPECT_EQ(Money((*rows)[0], "I1_403"), c.value);
    EXPECT_EQ((*rows)[0].TextOf("I1_3"), c.payer);
    // The eleven-digit and the fourteen-digit payer both give "F" in I1_1.
    EXPECT_EQ((*rows)[0].TextOf("I1_1"), "F");
  }
  EXPECT_EQ(ReadLeaoFile("", kCpf).status().message(), "Arquivo vazio!");
  EXPECT_EQ(ReadLeaoFile("abc\r\n", kCpf).status().message(),
            core::Cp850("Arquivo com conteúdo fora do padrão"));
}

TEST(AccessFileTest, FieldsSplitAtTheLinesSeparator) {
  // The first line splits at ";" and the second at blanks. The trailing CPF-length line adds no
  // code, leaving two.
  Result<std::vector<AccessCode>> codes = ReadAccessFile(
      "ECAC.TXT", "22222222303;418630962814;abcdefgh;23/06/2022;\r\n"
                  "33333333404 418630962815 x 01/01/2021\r\n99999999999\r\n");
  ASSERT_TRUE(codes.ok()) << codes.status().ToString();
  ASSERT_EQ(codes->size(), 2u);
  EXPECT_EQ((*codes)[0].code, "418630962814");
  EXPECT_EQ((*codes)[0].password, "abcdefgh");
  // Dates are day/month/year: "23/06/2022" becomes 2022-06-23.
  EXPECT_EQ((*codes)[0].valid, *core::Date::FromDtos("20220623"));
  EXPECT_EQ((*codes)[1].password, "x");
  // A separator inside the password, or an empty one, refuses the file
  // without naming the password.
  for (const char* bad : {"22222222303;418630962814;ab;cd;23/06/2022;",
                          "22222222303;418630962814;;23/06/2022;"}) {
    SCOPED_TRACE(bad);
    codes = ReadAccessFile("ECAC.TXT", bad);
    ASSERT_FALSE(codes.ok());
    EXPECT_EQ(codes.status().message().find("ab"), std::string::npos);
  }
  // A file holding only that trailing line is refused as having no data.
  EXPECT_EQ(ReadAccessFile("ECAC.TXT", "99999999999\r\n").status().message(),
            core::Cp850("O arquivo ECAC.TXT não contém dados!"));
}

class SmallFileImportTest : public testing::StoreFixture {
 protected:
  // Registers the taxpayer through a plan under the name "ANA", which the listing test expects
  // back.
  void Register(const std::string& cpf) {
    TaxpayerPlan plan;
    plan.cpf = cpf;
    plan.register_fields.Set("CPF", cpf).Set("NOMECONTR", std::string("ANA"));
    ASSERT_TRUE(ApplyPlan(ctx, areas, plan).ok());
  }
  // Trimmed values of `field` in table `n` for kCpf, in the order RecordsOf returns them. A value
  // that cannot be read shows as "?".
  std::vector<std::string> Texts(int n, const char* field) {
    std::vector<std::string> out;
    for (const store::Record& r : RecordsOf(n, kCpf)) out.push_back(r.GetTrimmed(field).value_or("?"));
    return out;
  }
};

TEST_F(SmallFileImportTest, AssetsOverwriteInOrderAndAddTheRest) {
  Register(kCpf);
  WriteFile("/src/Bens22222222303.TXT", TextLine(kCpf));
  std::string two = TextLine(kCpf);
  two += TextLine(kCpf);
  // The second file's second line is renamed LOJA. Its first line overwrites the CASA row the
  // first file wrote, and its second line is added.
  two.replace(two.rfind("CASA"), 4, "LOJA");
  WriteFile("/src/Bens22222222303b.TXT", two);
  ASSERT_TRUE(ImportSmallFile(ctx, areas, "/src/Bens22222222303.TXT", SmallFileKind::kAssetText,
                              kCpf, 2, nullptr)
                  .ok());
  ASSERT_TRUE(ImportSmallFile(ctx, areas, "/src/Bens22222222303b.TXT", SmallFileKind::kAssetText,
                              kCpf, 2, nullptr)
                  .ok());
  EXPECT_EQ(Texts(4, "I7_2"), (std::vector<std::string>{"CASA", "LOJA"}));
}

// The entries of the selection list for `files` (file name, CPF), all marked.
std::vector<ListingEntry> Marked(const std::vector<std::pair<std::string, std::string>>& files) {
  std::vector<ListingEntry> out;
  for (const auto& [name, cpf] : files) {
    ListingEntry e;
    e.file_name = name;
    e.cpf = cpf;
    e.marked = true;
    out.push_back(e);
  }
  return out;
}

// The marked files are read in one run that holds the assets table: a second
// file of a taxpayer lays its assets over what the first wrote (read through
// the run's own open of the table), and each file counts once it is durable.
TEST_F(SmallFileImportTest, MarkedFilesOfOneTaxpayerInOneRunLayOverEachOther) {
  Register(kCpf);
  Register(kOther);
  WriteFile("/src/Bens22222222303.TXT", TextLine(kCpf));
  std::string two = TextLine(kCpf) + TextLine(kCpf);
  two.replace(two.rfind("CASA"), 4, "LOJA");
  WriteFile("/src/Bens22222222303b.TXT", two);
  WriteFile("/src/Bens33333333404.TXT", TextLine(kOther));
  const std::vector<ListingEntry> entries = Marked({{"Bens22222222303.TXT", kCpf},
                                                    {"Bens22222222303b.TXT", kCpf},
                                                    {"Bens33333333404.TXT", kOther}});
  testing::ScriptedRunObserver seen;
  int rows = 0;
  // The files are read from /src, and `rows` counts every row written: 1 + 2 + 1 = 4.
  const Counters c = ImportMarkedSmallFiles(ctx, areas, "/src", SmallFileKind::kAssetText, 2,
                                            entries, seen, &rows);
  areas.CloseAll();
  EXPECT_EQ(c.converted, 3);
  EXPECT_EQ(rows, 4);
  EXPECT_EQ(seen.converted, (std::vector<std::string>{"Bens22222222303.TXT", "Bens22222222303b.TXT",
                                                      "Bens33333333404.TXT"}));
  EXPECT_TRUE(seen.refused.empty());
  EXPECT_EQ(Texts(4, "I7_2"), (std::vector<std::string>{"CASA", "LOJA"}));
  EXPECT_EQ(RecordsOf(4, kOther).size(), 1u);
}

// Killed after any write of a run over the marked files, or failing any write
// or sync, each taxpayer holds his old assets or the file's (never a mix) once
// the next start has recovered, and a file told imported holds.
TEST_F(SmallFileImportTest, MarkedRunKilledOrFailingLeavesEachTaxpayerWhole) {
  Register(kCpf);
  Register(kOther);
  // The old assets are CASA and VELHA. The new file has one line, NOVA, so a complete import puts
  // NOVA over CASA and keeps VELHA.
  std::string old_lines = TextLine(kCpf) + TextLine(kCpf);
  old_lines.replace(old_lines.rfind("CASA"), 4, "VELHA");
  WriteFile("/src/old.TXT", old_lines);
  ASSERT_TRUE(
      ImportSmallFile(ctx, areas, "/src/old.TXT", SmallFileKind::kAssetText, kCpf, 2, nullptr)
          .ok());
  areas.CloseAll();
  std::string new_a = TextLine(kCpf);
  new_a.replace(new_a.find("CASA"), 4, "NOVA");
  WriteFile("/src/Bens22222222303.TXT", new_a);
  WriteFile("/src/Bens33333333404.TXT", TextLine(kOther) + TextLine(kOther));
  const std::vector<ListingEntry> entries =
      Marked({{"Bens22222222303.TXT", kCpf}, {"Bens33333333404.TXT", kOther}});
  auto assets = [&](const char* cpf) {
    std::vector<std::string> out;
    for (const store::Record& r : RecordsOf(4, cpf))
      out.push_back(r.GetTrimmed("I7_2").value_or("?"));
    return out;
  };
  // Taken before any fault: each taxpayer's old assets and a snapshot restored before every
  // attempt. After one clean run, the new assets each faulty run must match, or fall back from.
  const std::vector<std::string> old_of[2] = {assets(kCpf), assets(kOther)};
  const std::map<std::string, std::string> before = Snapshot();
  {
    testing::ScriptedRunObserver seen;
    ASSERT_EQ(
        ImportMarkedSmallFiles(ctx, areas, "/src", SmallFileKind::kAssetText, 2, entries, seen)
            .converted,
        2);
    areas.CloseAll();
  }
  const std::vector<std::string> new_of[2] = {assets(kCpf), assets(kOther)};
  ASSERT_EQ(new_of[0], (std::vector<std::string>{"NOVA", "VELHA"}));
  ASSERT_NE(new_of[1], old_of[1]);

  for (const testing::PlannedFault& fault :
       {testing::PlannedFault{"crash after write", true, platform::FaultEnv::Op::kWrite},
        testing::PlannedFault{"failed write", false, platform::FaultEnv::Op::kWrite},
        testing::PlannedFault{"failed sync", false, platform::FaultEnv::Op::kSync}}) {
    bool finished = false;
    int wrong = 0;
    // Each attempt passes n to the fault's plan. The loop ends once a run converts both files
    // without the fault firing, after more than three mismatches, or at n = 999.
    for (int n = 1; n < 1000 && !finished && wrong <= 3; ++n) {
      SCOPED_TRACE(std::string(fault.name) + " " + std::to_string(n));
      Restore(before);
      testing::ScriptedRunObserver seen;
      {
        // Each attempt runs over a fault environment wrapping the fixture's, with its own context
        // and work areas, apart from the areas recovery uses.
        platform::FaultEnv faulty(env);
        store::OpenerContext fctx = ContextOver(faulty);
        fault.PlanOn(faulty, n);
        store::WorkAreas fareas;
        const Counters c = ImportMarkedSmallFiles(fctx, fareas, "/src", SmallFileKind::kAssetText,
                                                  2, entries, seen);
        // A crash plan counts as finished only if it never crashed, and a failure plan only if
        // nothing failed. Both also need the two files converted.
        finished = c.converted == 2 && (fault.crash ? !faulty.crashed() : faulty.failures() == 0);
        fareas.CloseAll();
      }
      // Recovery runs on the plain context, as the next start would, before the assets are read.
      Result<std::vector<std::string>> recovered = RecoverInterruptedImports(ctx, areas);
      areas.CloseAll();
      ASSERT_TRUE(recovered.ok()) << recovered.status().ToString();
      for (int i = 0; i < 2; ++i) {
        const std::vector<std::string> now = assets(i == 0 ? kCpf : kOther);
        const bool told =
            std::count(seen.converted.begin(), seen.converted.end(), entries[i].file_name) > 0;
        // Whole means the file's assets, or the old ones when the observer was never told the file
        // converted. A file that was told must hold its new assets.
        const bool whole = now == new_of[i] || (!told && now == old_of[i]);
        EXPECT_TRUE(whole) << entries[i].file_name << " told " << told;
        wrong += !whole;
      }
    }
    EXPECT_TRUE(finished) << "the run never went to its end";
  }
}

TEST_F(SmallFileImportTest, RefusedFilesLeaveTheFolderAsItWas) {
  Register(kCpf);
  // The third line's CPF refuses the asset file, and the income file's second line has no
  // separators.
  WriteFile("/src/Bens22222222303.TXT", TextLine(kCpf) + TextLine(kCpf) + TextLine("33333333404"));
  WriteFile("/src/22222222303Leao.txt", "01;JOSE;11144477735;100;\r\n02 JOSE\r\n99\r\n");
  const auto before = Snapshot();
  EXPECT_FALSE(ImportSmallFile(ctx, areas, "/src/Bens22222222303.TXT", SmallFileKind::kAssetText,
                               kCpf, 2, nullptr)
                   .ok());
  EXPECT_FALSE(ImportSmallFile(ctx, areas, "/src/22222222303Leao.txt", SmallFileKind::kLeao, kCpf,
                               3, nullptr)
                   .ok());
  // Neither refusal may change the folder.
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(SmallFileImportTest, ListingKeepsTheRegisteredCpfs) {
  Register(kCpf);
  WriteFile("/src/22222222303LEAO.TXT", "01;JOSE;11144477735;100;\r\n");
  WriteFile("/src/33333333404Leao.txt", "01;JOSE;11144477735;100;\r\n");
  // Only the file whose CPF is registered is listed, with the register's name.
  Result<std::vector<ListingEntry>> listed = ListSmallFiles(ctx, areas, "/src", SmallFileKind::kLeao);
  ASSERT_TRUE(listed.ok()) << listed.status().ToString();
  ASSERT_EQ(listed->size(), 1u);
  EXPECT_EQ((*listed)[0].name, "ANA");
  // No XML asset file is in /src, so listing that kind fails with this message.
  listed = ListSmallFiles(ctx, areas, "/src", SmallFileKind::kAssetXml);
  EXPECT_EQ(listed.status().message(),
            core::Cp850("O local escolhido não contém os arquivos solicitados"));
}

TEST_F(SmallFileImportTest, AccessCodesGoToTheRegister) {
  Register(kCpf);
  int missing = 0;
  // The second code belongs to an unregistered CPF. It goes to the callback instead of being
  // written, so the result counts one.
  Result<int> n = WriteAccessCodes(
      ctx, areas,
      {{kCpf, "418630962814", "abcdefgh", *core::Date::FromDtos("20220623")},
       {"33333333404", "1", "x", *core::Date::FromDtos("20220623")}},
      nullptr, [&](const std::string&) { ++missing; });
  ASSERT_TRUE(n.ok()) << n.status().ToString();
  EXPECT_EQ(*n, 1);
  EXPECT_EQ(missing, 1);
  // Table 9 holds the registered taxpayer's code and password.
  EXPECT_EQ(Texts(9, "CODACESSO"), std::vector<std::string>{"418630962814"});
  EXPECT_EQ(Texts(9, "SENACESSO"), std::vector<std::string>{"abcdefgh"});
}

}  // namespace
}  // namespace dodu::import
