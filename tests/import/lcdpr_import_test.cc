// The LCDPR file read back into a taxpayer's rural tables: the golden file of
// two properties, three accounts and forty entries; a refused file (every cut
// of it, a missing record, a damaged field, a file of another CPF, a
// declaration open at another station) leaving every table as it was; the
// register question; the listing of a folder.
#include "import/lcdpr_import.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/codepage.h"
#include "import/apply.h"
#include "import/import_file.h"
#include "import/internal/lcdpr_file.h"
#include "import/store_fixture.h"
#include "store/catalogue.h"
#include "store/opener.h"
#include "store/table.h"
#include "test_paths.h"

namespace dodu::import {
namespace {

// The CPF that appears in the golden file's header and name; imports run for it unless a test
// passes another.
constexpr char kLcdprCpf[] = "12345678909";
// Rows seeded under this CPF must survive every import untouched.
constexpr char kOtherCpf[] = "22222222303";

// Read in binary so the "\r\n" line ends survive; WithLine and LineOf split on them.
std::string GoldenLcdpr() {
  std::ifstream in(::dodu::testing::SourceDir() + "/tests/handover/golden/lcdpr_two_properties.txt",
                   std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The file with line `n` (1-based) replaced by `text`, or removed when empty.
std::string WithLine(const std::string& file, int n, const std::string& text) {
  std::string out;
  size_t start = 0;
  for (int i = 1; start < file.size(); ++i) {
    const size_t end = file.find("\r\n", start) + 2;
    if (i != n) {
      out += file.substr(start, end - start);
    } else if (!text.empty()) {
      out += text + "\r\n";
    }
    start = end;
  }
  return out;
}

// Returns line `n` without its "\r\n", ready to be copied into another position with WithLine.
std::string LineOf(const std::string& file, int n) {
  size_t start = 0;
  for (int i = 1; i < n; ++i) start = file.find("\r\n", start) + 2;
  return file.substr(start, file.find("\r\n", start) - start);
}

using FieldValues = std::vector<std::pair<const char*, const char*>>;

class LcdprImportTest : public testing::StoreFixture {
 protected:
  // Every test starts from the tables CRIA_BASE creates.
  LcdprImportTest() { EXPECT_TRUE(CRIA_BASE(ctx, areas).ok()); }

  // Writes one row with the given CPF: numeric fields are parsed as Decimal, as the layout
  // requires, and all other fields are put as text. All areas are then closed, so Snapshot and
  // RecordsOf see the row on disk.
  void PutRow(int table, const char* cpf, const FieldValues& fields) {
    ASSERT_TRUE(store::ABERTURA(ctx, areas, table, true).ok());
    store::WorkArea* a = areas.Get(store::WorkAreaId::OfTable(table));
    store::Record r = a->table().BlankRecord();
    ASSERT_TRUE(r.PutText("CPF", cpf).ok());
    for (const auto& [name, value] : fields) {
      if (r.layout().Find(name)->spec.type == store::FieldType::kNumeric) {
        ASSERT_TRUE(r.PutNumber(name, *core::Decimal::Parse(value)).ok()) << name;
      } else {
        ASSERT_TRUE(r.PutText(name, value).ok()) << name;
      }
    }
    ASSERT_TRUE(a->table().Append(r).ok());
    areas.CloseAll();
  }

  // A registered taxpayer with rural rows of an earlier book, and another
  // taxpayer's rows beside them.
  void SeedEarlierBook(const char* address = "") {
    // One register row in table 9 for the taxpayer; the address is a parameter so the register
    // test can seed it empty or filled.
    PutRow(9, kLcdprCpf, {{"NOMECONTR", "JOSE DA SILVA"}, {"ENDERECO", address}});
    for (const char* cpf : {kLcdprCpf, kOtherCpf}) {
      // Two rows in table 15, one with ATV_BRASIL "S" and one with "N", let the golden test tell
      // an update in place from a replacement: I4R_01 55 must survive on the "S" row.
      PutRow(15, cpf, {{"ATV_BRASIL", "S"}, {"I3_01OR", "7"}, {"I4R_01", "55"}});
      PutRow(15, cpf, {{"ATV_BRASIL", "N"}, {"I3_01OR", "8"}});
      PutRow(16, cpf, {{"ATV_BRASIL", "S"}, {"I2R_00", "9"}, {"I2R_01", "ANTIGA"}});
      PutRow(19, cpf, {{"ATV_BRASIL", "S"}, {"DESCR", "ANTIGO"}, {"VALOR", "1"}});
      PutRow(21, cpf, {{"ATV_BRASIL", "S"}, {"COD_CONTA", "0"}, {"NOM_BANCO", "CAIXA"}});
    }
  }

  Result<ImportOutcome> Read(const std::string& bytes, const std::string& cpf = kLcdprCpf,
                             bool answer = true) {
    // The path is fixed, so every refusal message names LCDPR20-12345678909.txt.
    WriteFile("/src/LCDPR20-12345678909.txt", bytes);
    questions.clear();
    Result<ImportOutcome> out = ImportLcdprFile(
        ctx, areas, "/src/LCDPR20-12345678909.txt", cpf,
        [&](const std::vector<std::string>& lines) {
          questions.insert(questions.end(), lines.begin(), lines.end());
          return answer;
        });
    // Areas are closed whether or not the import succeeded, so the snapshots that follow compare
    // files on disk.
    areas.CloseAll();
    return out;
  }

  std::vector<store::Record> Records(int number, const std::string& cpf = kLcdprCpf) {
    return RecordsOf(number, cpf);
  }

  // "?" stands in when a field can't be read, so a missing field fails the comparison instead of
  // throwing.
  static std::string T(const store::Record& r, const char* f) {
    return r.GetTrimmed(f).value_or("?");
  }
  static std::string N(const store::Record& r, const char* f) {
    auto v = r.GetNumber(f);
    return v.ok() ? v->ToString() : "?";
  }

  std::vector<std::string> questions;
};

TEST_F(LcdprImportTest, GoldenFileReplacesTheTaxpayersRuralRows) {
  SeedEarlierBook();
  Result<ImportOutcome> r = Read(GoldenLcdpr());
  ASSERT_TRUE(r.ok()) << r.status().ToString();
  // The taxpayer is already registered, so no question may be asked.
  EXPECT_TRUE(questions.empty());

  std::vector<store::Record> properties = Records(16);
  ASSERT_EQ(properties.size(), 2u);
  EXPECT_EQ(T(properties[0], "I2R_01"), "FAZENDA SAO JOAO");
  EXPECT_EQ(N(properties[1], "I2R_00"), "2");
  // The property's CEP is a numeric field, so the leading zero of 01310100 is lost; the register
  // keeps it as text.
  EXPECT_EQ(N(properties[1], "CEP_IMR"), "1310100");
  EXPECT_EQ(N(properties[1], "I2R_04"), "100");
  EXPECT_EQ(T(properties[1], "ATV_BRASIL"), "S");
  std::vector<store::Record> accounts = Records(21);
  ASSERT_EQ(accounts.size(), 3u);
  EXPECT_EQ(T(accounts[2], "NOM_BANCO"), "BANCO TRES");
  EXPECT_EQ(N(accounts[2], "NRO_CONTA"), "98765");
  EXPECT_EQ(T(accounts[2], "PAIS_CTA"), "BR");
  std::vector<store::Record> entries = Records(19);
  ASSERT_EQ(entries.size(), 40u);
  EXPECT_EQ(T(entries[1], "DESCR"), "ADUBO");
  EXPECT_EQ(T(entries[1], "TIPOCR"), "D");
  EXPECT_EQ(N(entries[1], "VALOR"), "250");
  EXPECT_EQ(T(entries[1], "ID_PARTIC"), "12.345.678/0001-95");
  // DT_LC is a date field, so the file's date comes back through Dtos in year-month-day form.
  EXPECT_EQ(entries[1].GetDate("DT_LC")->Dtos(), "20190110");

  // The result record of the activity in Brazil is updated in place; the
  // activity abroad is kept.
  std::vector<store::Record> results = Records(15);
  ASSERT_EQ(results.size(), 2u);
  // The order of the two table-15 rows is not assumed; the swap puts the "S" row first.
  if (T(results[0], "ATV_BRASIL") != "S") std::swap(results[0], results[1]);
  EXPECT_EQ(N(results[0], "I3_06OD"), "3500.55");
  EXPECT_EQ(N(results[0], "I3_01OR"), "3000");
  // The 55 from the seeded row survives while the other figures change, which shows the row was
  // updated in place and not rewritten.
  EXPECT_EQ(N(results[0], "I4R_01"), "55");
  EXPECT_EQ(N(results[0], "TIPO_LANCA"), "2");
  EXPECT_EQ(T(results[0], "CPFCNPJ_CO"), "123.456.789-09");
  EXPECT_EQ(T(results[1], "ATV_BRASIL"), "N");
  EXPECT_EQ(N(results[1], "I3_01OR"), "8");

  // The other taxpayer is untouched.
  EXPECT_EQ(Records(16, kOtherCpf).size(), 1u);
  EXPECT_EQ(Records(19, kOtherCpf).size(), 1u);
  EXPECT_EQ(Records(21, kOtherCpf).size(), 1u);
  EXPECT_EQ(N(Records(15, kOtherCpf)[0], "I3_01OR"), "7");
}

TEST_F(LcdprImportTest, RegisterTakesTheAddressOnlyWhenItHasNone) {
  struct Case {
    const char* address;
    const char* street_after;
    const char* district_after;
  };
  for (const Case& c : {Case{"", "DAS FLORES", "CENTRO"}, Case{"AV PAULISTA", "AV PAULISTA", ""}}) {
    SCOPED_TRACE(c.address);
    for (const char* f : {"/data"}) {
      // Removes every file under /data so that CRIA_BASE below starts each case from fresh tables.
      for (const auto& e : env.ListDir(f).value_or({})) ASSERT_TRUE(env.Remove("/data/" + e.name).ok());
    }
    ASSERT_TRUE(CRIA_BASE(ctx, areas).ok());
    SeedEarlierBook(c.address);
    ASSERT_TRUE(Read(GoldenLcdpr()).ok());
    std::vector<store::Record> reg = Records(9);
    ASSERT_EQ(reg.size(), 1u);
    // An empty address takes the file's street and district; an existing address is kept, and the
    // district stays empty.
    EXPECT_EQ(T(reg[0], "ENDERECO"), c.street_after);
    EXPECT_EQ(T(reg[0], "BAIRRO"), c.district_after);
    EXPECT_EQ(T(reg[0], "NOMECONTR"), "JOSE DA SILVA");
  }
}

TEST_F(LcdprImportTest, UnregisteredTaxpayerIsAskedFor) {
  // Declining the register question cancels the import, and neither the register nor the
  // properties get any row.
  Result<ImportOutcome> declined = Read(GoldenLcdpr(), kLcdprCpf, false);
  EXPECT_TRUE(declined.status().IsCancelled()) << declined.status().ToString();
  // Exactly one question, with a single line, encoded in Cp850 as the reader emits it.
  EXPECT_EQ(questions,
            std::vector<std::string>{core::Cp850(
                "Não encontrado o CPF 123.456.789-09! Crie um cadastro novo?")});
  EXPECT_TRUE(Records(9).empty());
  EXPECT_TRUE(Records(16).empty());

  // After accepting, the register row is built from the file, and its CEP is kept as text with its
  // leading zero.
  ASSERT_TRUE(Read(GoldenLcdpr(), kLcdprCpf, true).ok());
  std::vector<store::Record> reg = Records(9);
  ASSERT_EQ(reg.size(), 1u);
  EXPECT_EQ(T(reg[0], "NOMECONTR"), "JOSE DA SILVA");
  EXPECT_EQ(T(reg[0], "TIPOEND"), "RUA");
  EXPECT_EQ(T(reg[0], "ENDERECO"), "DAS FLORES");
  EXPECT_EQ(T(reg[0], "CEP"), "01310100");
  EXPECT_EQ(T(reg[0], "TEMRURAL"), "S");
  // No table-15 row was seeded here, so the import creates exactly one.
  EXPECT_EQ(Records(15).size(), 1u);
  EXPECT_EQ(Records(16).size(), 2u);
}

TEST_F(LcdprImportTest, FurtherThirdPartiesCopyTheirProperty) {
  SeedEarlierBook();
  const std::string golden = GoldenLcdpr();
  const std::string first = LineOf(golden, 4);
  std::string file = WithLine(golden, 4, first + "\r\n0045|001|2|12345678000195|PARCEIRO UM|05000\r\n"
                                                 "0045|001|3|98765432100|PARCEIRO DOIS|02500");
  // Two more lines: the count of 9999 follows.
  file = WithLine(file, 63, "9999|CONTADOR|12345678909|SP-123456|c@example.com|1199998888|63");
  Result<ImportOutcome> r = Read(file);
  ASSERT_TRUE(r.ok()) << r.status().ToString();
  std::vector<store::Record> properties = Records(16);
  // Each third party of property 001 gets its own copy of the property row, so three rows come
  // back for two properties.
  ASSERT_EQ(properties.size(), 3u);
  EXPECT_EQ(N(properties[0], "I2R_00"), "1");
  // The 14-digit number is written back formatted as a CNPJ, and the 11-digit one at 362 as a CPF.
  EXPECT_EQ(T(properties[0], "CPFPJ_CONT"), "12.345.678/0001-95");
  EXPECT_EQ(N(properties[0], "PERC_CONTR"), "50");
  EXPECT_EQ(N(properties[1], "I2R_00"), "1");
  EXPECT_EQ(T(properties[1], "NOME_CONTR"), "PARCEIRO DOIS");
  EXPECT_EQ(T(properties[1], "CPFPJ_CONT"), "987.654.321-00");
  EXPECT_EQ(N(properties[1], "TIPO_CONTR"), "3");
  EXPECT_EQ(N(properties[2], "I2R_00"), "2");
  // Property 002 has no third party, so its row keeps an empty name.
  EXPECT_EQ(T(properties[2], "NOME_CONTR"), "");
}

// The reader deleted the taxpayer's properties, entries and accounts before it
// looked at the file, so a file it then refused left the taxpayer without
// them. The whole file is now checked first: every cut of the golden file is
// refused with its line and record and leaves every table byte for byte.
TEST_F(LcdprImportTest, EveryCutOfTheFileIsRefusedAndWritesNothing) {
  SeedEarlierBook();
  const std::string golden = GoldenLcdpr();
  // Guards the loop below: an unread golden file would make it prove nothing.
  ASSERT_GT(golden.size(), 1000u);
  const auto before = Snapshot();
  // Every prefix from 0 bytes up to one byte short is tried, including cuts inside a field and
  // between "\r" and "\n".
  for (size_t n = 0; n < golden.size(); ++n) {
    Result<ImportOutcome> r = Read(golden.substr(0, n));
    ASSERT_EQ(r.status().code(), StatusCode::kCorrupt) << n;
    ASSERT_NE(r.status().message().find("incompleto ou danificado (linha "), std::string::npos)
        << r.status().message();
    ASSERT_TRUE(Snapshot() == before) << n;
  }
  // The full file must change the snapshot, which shows the equality checks above could detect a
  // write.
  ASSERT_TRUE(Read(golden).ok());
  EXPECT_FALSE(Snapshot() == before);
}

TEST_F(LcdprImportTest, DamagedFilesAreRefusedWithTheirLineAndRecord) {
  SeedEarlierBook();
  const std::string golden = GoldenLcdpr();
  struct Case {
    const char* what;
    std::string file;
    const char* where;
  };
  const Case cases[] = {
      {"no 0030", WithLine(golden, 3, ""), "(linha 3, registro 0040: esperado 0030)"},
      {"no 0040", WithLine(WithLine(golden, 4, ""), 4, ""), "(linha 4, registro 0050: esperado 0040)"},
      {"first line not 0000", WithLine(golden, 1, "0010|1"), "(linha 1, registro 0010: esperado 0000)"},
      {"wrong CPF digits",
       WithLine(golden, 1, "0000|LCDPR|0013|12345678900|JOSE DA SILVA|0|0||01012019|31122019"),
       "(linha 1, registro 0000: CPF)"},
      {"entry value not a number",
       WithLine(golden, 9,
                "Q100|01012019|001|001|NF 10|1|VENDA DE SOJA|12345678000195|1|"
                "00000000000001000X0|0000000000000000000|0000000000000100000|P"),
       "(linha 9, registro Q100: campo receita não numérico)"},
      {"impossible date",
       WithLine(golden, 9,
                "Q100|31022019|001|001|NF 10|1|VENDA DE SOJA|12345678000195|1|"
                "0000000000000100000|0000000000000000000|0000000000000100000|P"),
       "(linha 9, registro Q100: campo data sem data)"},
      {"account after the entries", WithLine(golden, 10, LineOf(golden, 6)),
       "(linha 10, registro 0050: fora de ordem)"},
      {"a field missing", WithLine(golden, 6, "0050|001|BR|001|BANCO UM|0123"),
       "(linha 6, registro 0050: 6 campos, esperados 7)"},
      {"line count wrong", WithLine(golden, 61, "9999|CONTADOR|12345678909|SP-123456|c@example.com|1199998888|60"),
       "(linha 61, registro 9999: quantidade de linhas diferente da lida)"},
      {"cut after 0010", golden.substr(0, golden.find("0030|")), "(linha 3, registro 0030: fim do arquivo)"},
      {"a line after 9999", golden + "Q200|012019|0|0|0|P\r\n", "(linha 62, registro Q200: registro depois do 9999)"},
      {"special situation not a known code",
       WithLine(golden, 1, "0000|LCDPR|0013|12345678909|JOSE DA SILVA|1|0||01012019|31122019"),
       "(linha 1, registro 0000: situação especial)"},
      {"situation date not a date",
       WithLine(golden, 1, "0000|LCDPR|0013|12345678909|JOSE DA SILVA|2|0|3112|01012019|31122019"),
       "(linha 1, registro 0000: campo data da situação sem data)"},
      {"an opening record among the blocks", WithLine(golden, 6, LineOf(golden, 2)),
       "(linha 6, registro 0010: registro desconhecido)"},
      {"receipt past the amounts' limit",
       WithLine(golden, 9,
                "Q100|01012019|001|001|NF 10|1|VENDA DE SOJA|12345678000195|1|"
                "1000000000000100000|0000000000000000000|0000000000000100000|P"),
       "(linha 9, registro Q100: campo receita fora do limite)"},
      {"month thirteen",
       WithLine(golden, 49, "Q200|132019|0000000000000300000|0000000000000075000|0000000000000225000|P"),
       "(linha 49, registro Q200: mês)"},
      {"entry balance of no nature",
       WithLine(golden, 9,
                "Q100|01012019|001|001|NF 10|1|VENDA DE SOJA|12345678000195|1|"
                "0000000000000100000|0000000000000000000|0000000000000100000|X"),
       "(linha 9, registro Q100: natureza do saldo)"},
      {"third party of another property",
       WithLine(golden, 5, LineOf(golden, 5) + "\r\n0045|001|2|12345678000195|X|05000"),
       "(linha 6, registro 0045: imóvel sem registro 0040)"},
  };
  // A single snapshot taken before all the cases: each refusal must leave the tables as they were.
  const auto before = Snapshot();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Result<ImportOutcome> r = Read(c.file);
    ASSERT_EQ(r.status().code(), StatusCode::kCorrupt) << r.status().ToString();
    // The whole message is compared after Cp850 encoding, so accents and wording must match byte
    // for byte.
    EXPECT_EQ(r.status().message(),
              core::Cp850(std::string("Arquivo LCDPR20-12345678909.txt incompleto ou danificado ") +
                          c.where + ". Nada foi gravado."));
    EXPECT_TRUE(Snapshot() == before);
  }
}

// An account number of sixteen digits passes the field's own check but lies
// beyond the range of the numbers the tables keep: the reader threw a
// Decimal overflow out of the import (the program stopped) instead of
// refusing the file. It is a damaged field now, and nothing is written.
TEST_F(LcdprImportTest, AccountNumberBeyondTheTablesRangeIsADamagedField) {
  SeedEarlierBook();
  const auto before = Snapshot();
  Result<ImportOutcome> r =
      Read(WithLine(GoldenLcdpr(), 6, "0050|001|BR|001|BANCO UM|0123|9999999999999999"));
  ASSERT_EQ(r.status().code(), StatusCode::kCorrupt) << r.status().ToString();
  EXPECT_NE(r.status().message().find("(linha 6, registro 0050: campo conta fora do limite)"),
            std::string::npos)
      << r.status().message();
  EXPECT_TRUE(Snapshot() == before);
}

TEST_F(LcdprImportTest, FileOfAnotherCpfOrOpenElsewhereWritesNothing) {
  SeedEarlierBook();
  const auto before = Snapshot();
  Result<ImportOutcome> other = Read(GoldenLcdpr(), kOtherCpf);
  EXPECT_EQ(other.status().code(), StatusCode::kCorrupt) << other.status().ToString();
  EXPECT_EQ(other.status().message(),
            core::Cp850("Arquivo LCDPR20-12345678909.txt incompleto ou danificado (linha 1, "
                        "registro 0000: CPF 12345678909 diferente do listado). Nada foi gravado."));
  EXPECT_TRUE(Snapshot() == before);

  // The taxpayer's declaration open at terminal 07.
  ASSERT_TRUE(store::ABERTURA(ctx, areas, 9, true).ok());
  store::WorkArea* reg = areas.Get(store::kRegisterArea);
  // Top reaches the only register row, the one SeedEarlierBook wrote, and NUSUAT is set on it.
  ASSERT_TRUE(reg->Top().ok());
  store::Record r = *reg->Current();
  ASSERT_TRUE(r.PutText("NUSUAT", "07").ok());
  ASSERT_TRUE(reg->WriteCurrent(r).ok());
  areas.CloseAll();
  // The snapshot is taken after the NUSUAT change, so the comparison below checks only what the
  // import did.
  const auto open = Snapshot();
  Result<ImportOutcome> locked = Read(GoldenLcdpr());
  // A declaration open at another station gives a locked status, not a corrupt one, and the
  // message names that station.
  EXPECT_TRUE(locked.status().IsLocked()) << locked.status().ToString();
  EXPECT_NE(locked.status().message().find("aberta no terminal 07"), std::string::npos);
  EXPECT_TRUE(Snapshot() == open);
}

TEST_F(LcdprImportTest, MarkedFilesAreCountedAndEscOffersToStop) {
  const std::string golden = GoldenLcdpr();
  for (const char* f : {"declined.txt", "good.txt", "later.txt"})
    WriteFile(std::string("/src/") + f, golden);
  // Half of the golden file, which must be refused without any question being asked.
  WriteFile("/src/cut.txt", golden.substr(0, golden.size() / 2));
  // x.txt is unmarked and has no file on disk; it must not be read.
  const std::vector<ListingEntry> entries = {
      {"declined.txt", "LCDPR 2019", "", kLcdprCpf, "A", true},
      {"x.txt", "LCDPR 2019", "", kLcdprCpf, "X", false},
      {"cut.txt", "LCDPR 2019", "", kLcdprCpf, "C", true},
      {"good.txt", "LCDPR 2019", "", kLcdprCpf, "G", true},
      {"later.txt", "LCDPR 2019", "", kLcdprCpf, "L", true},
  };
  testing::ScriptedRunObserver obs;
  // The register declined for the first file, accepted for the fourth; then
  // an Esc typed during the fourth stops the run.
  obs.answers = {false, true, true};
  obs.esc_after = 3;
  const Counters c = ConvertMarkedLcdpr(ctx, areas, "/src", entries, obs);
  EXPECT_EQ(obs.converted, std::vector<std::string>{"good.txt"});
  EXPECT_EQ(obs.refused, std::vector<std::string>{"cut.txt"});
  const std::string asked =
      core::Cp850("Não encontrado o CPF 123.456.789-09! Crie um cadastro novo?");
  EXPECT_EQ(obs.questions, (std::vector<std::string>{
                               asked, asked, core::Cp850("Abandona a importação dos dados? S/N")}));
  // The returned counters and the ones last reported to the observer must be equal.
  EXPECT_EQ(c, (Counters{4, 1, 1, 2, 1}));
  EXPECT_EQ(obs.last, c);
}

TEST_F(LcdprImportTest, ListingTakesTheFilesNamedLcdpr) {
  WriteFile("/src/LCDPR20-12345678909.txt", GoldenLcdpr());
  // A file with no 0000 line is still listed, with an empty CPF.
  WriteFile("/src/meu_lcdpr.TXT", "0010|1\r\n");
  WriteFile("/src/outro.txt", GoldenLcdpr());
  WriteFile("/src/LCDPR.DEC", GoldenLcdpr());
  Result<std::vector<ListingEntry>> listed = ListLcdprFolder(env, "/src");
  ASSERT_TRUE(listed.ok()) << listed.status().ToString();
  // Only the two names that contain LCDPR in either case and end in .txt or .TXT are listed;
  // outro.txt lacks the word and LCDPR.DEC is not a .txt.
  ASSERT_EQ(listed->size(), 2u);
  EXPECT_EQ((*listed)[0].file_name, "LCDPR20-12345678909.txt");
  EXPECT_EQ((*listed)[0].cpf, kLcdprCpf);
  EXPECT_EQ((*listed)[0].name, "JOSE DA SILVA");
  EXPECT_EQ((*listed)[0].origem, "LCDPR 2019");
  EXPECT_EQ((*listed)[1].file_name, "meu_lcdpr.TXT");
  EXPECT_EQ((*listed)[1].cpf, "");

  struct Case {
    std::vector<const char*> files;
    const char* message;
  };
  // The first case is an empty folder; in the second, two .txt files lack the word, and LCDPR.DEC
  // is not counted, which gives the "2" in the message, kept with its own spacing.
  const Case cases[] = {
      {{}, "O local escolhido não contém os arquivos solicitados"},
      {{"a.txt", "b.txt", "LCDPR.DEC"},
       "Embora tenham   2 aquivos .TXT nessa pasta\nnão tem nenhuma com a palavra LCDPR no nome!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // CreateDir fails on the second case because the folder exists, so an existing folder is
    // accepted; the next line empties it between cases.
    ASSERT_TRUE(env.CreateDir("/empty").ok() || env.IsDirectory("/empty"));
    for (const auto& e : env.ListDir("/empty").value_or({})) ASSERT_TRUE(env.Remove("/empty/" + e.name).ok());
    for (const char* f : c.files) WriteFile(std::string("/empty/") + f, "x\r\n");
    Result<std::vector<ListingEntry>> none = ListLcdprFolder(env, "/empty");
    EXPECT_EQ(none.status().code(), StatusCode::kNotFound);
    EXPECT_EQ(none.status().message(), core::Cp850(c.message));
  }
}

}  // namespace
}  // namespace dodu::import
