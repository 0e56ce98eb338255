// The office's reports through the real program's `batch print`: the notes
// (report 9, and after the whole declaration), the fees list (11), the access
// report (15) and the history (16) of imported taxpayers, with rows in the
// data folder's table 11, the register's working time and fees, and the
// installation's usage log and history; each PDF read back as text.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "batch/batch_binary_fixture.h"
#include "core/variables.h"
#include "platform/env.h"
#include "store/catalogue.h"
#include "store/table.h"

namespace dodu::batch::office_print_test {
namespace {

// The CPF and name of one taxpayer, handed to InitWithTaxpayers in SetUp before each test.
struct Taxpayer {
  const char* cpf;
  const char* name;
};
// The first taxpayer gets the notes, the fees, the usage log and the history. The second gets none
// of them, so the fees list shows it with no working time and report 16 refuses it.
const Taxpayer kTaxpayers[] = {
    {"11144477735", "ANA MARIA SOUZA"},
    {"52998224725", "BRUNO LIMA"},
};

class BatchOfficePrintTest : public binary_test::BatchBinaryTest {
 protected:
  // When the base fixture skipped the test or failed fatally, SetUp returns before
  // InitWithTaxpayers, so the taxpayers are never set up against a missing program.
  void SetUp() override {
    BatchBinaryTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    InitWithTaxpayers(kTaxpayers);
  }

  // Appends `row` to table `number` at `path` (created with its catalogue
  // layout when missing), each value into the field of its name.
  void Append(int number, const std::string& path, const core::VariableMap& row) {
    std::unique_ptr<platform::Env> env = platform::NewPosixEnv();
    // An existing file is opened as it is. A missing one is created from the catalogue entry of
    // `number`, which is dereferenced at once, so `number` must be one the catalogue knows.
    auto t = access(path.c_str(), F_OK) == 0
                 ? store::Table::Open(*env, path, store::Sharing::kExclusive)
                 : store::Table::Create(*env, path, store::FindTable(number)->layout,
                                        store::Sharing::kExclusive);
    ASSERT_TRUE(t.ok()) << t.status().ToString();
    // Fields that `row` does not name stay as the blank record leaves them.
    store::Record r = (*t)->BlankRecord();
    Put(r, row);
    ASSERT_TRUE((*t)->Append(r).ok());
  }

  // Writes `row`'s values into the register record of `cpf`.
  void Register(const std::string& cpf, const core::VariableMap& row) {
    std::unique_ptr<platform::Env> env = platform::NewPosixEnv();
    auto t = store::Table::Open(*env, folder_ + "/data/IMP0920.DBF", store::Sharing::kExclusive);
    ASSERT_TRUE(t.ok()) << t.status().ToString();
    // Record numbers start at 1, so the loop runs up to and including record_count().
    for (uint32_t n = 1; n <= (*t)->record_count(); ++n) {
      auto r = (*t)->Read(store::RecNo{n});
      ASSERT_TRUE(r.ok());
      // Only the first 11 characters of the CPF field are compared, so anything stored after the
      // digits is ignored. A missing value reads as empty and never matches.
      if (r->GetText("CPF").value_or("").substr(0, 11) != cpf) continue;
      Put(*r, row);
      ASSERT_TRUE((*t)->Write(store::RecNo{n}, *r).ok());
      // Only the first matching record is rewritten.
      return;
    }
    // Reached only when no register record carries `cpf`.
    ADD_FAILURE() << cpf << " not in the register";
  }

  // Walks the record's layout, not the row, so names in `row` that the table lacks are silently
  // dropped. Each value is written by its held type, and a type other than text, number or date
  // leaves `put` Ok.
  static void Put(store::Record& r, const core::VariableMap& row) {
    for (const store::FieldSpec& field : r.layout().fields()) {
      if (!row.Has(field.name)) continue;
      const core::Value& value = row.Get(field.name);
      Status put = Status::Ok();
      if (const auto* s = std::get_if<std::string>(&value)) put = r.PutText(field.name, *s);
      if (const auto* n = std::get_if<core::Decimal>(&value)) put = r.PutNumber(field.name, *n);
      if (const auto* d = std::get_if<core::Date>(&value)) put = r.PutDate(field.name, *d);
      // Inside this helper, ASSERT returns only from Put; the caller goes on to write the record.
      ASSERT_TRUE(put.ok()) << field.name << ": " << put.ToString();
    }
  }

  // `batch print` of `report` for `cpfs` into a PDF: its text, or nullopt
  // without pdftotext. The run must succeed.
  std::optional<std::string> Print(int report, const std::string& cpfs, std::string& err) {
    // One file per report number, for example report 9 gives r9.pdf, so each printed report keeps
    // its own file.
    const std::string pdf = folder_ + "/r" + std::to_string(report) + ".pdf";
    std::string out;
    // EXPECT rather than ASSERT, because ASSERT cannot return from a function that gives a value.
    // A failed run is recorded and its PDF is still read back.
    EXPECT_EQ(Run("print " + Folders() + " --report " + std::to_string(report) + " --pdf '" + pdf +
                      "' " + cpfs,
                  out, err),
              0)
        << err;
    return PdfLayoutText(pdf);
  }
};

core::Value Text(const char* s) { return core::Value(std::string(s)); }
// Dereferences the parse result, so the literal must be a valid decimal.
core::Value Number(const char* s) { return core::Value(*core::Decimal::Parse(s)); }

core::VariableMap Fields(std::initializer_list<std::pair<const char*, core::Value>> fields) {
  core::VariableMap m;
  for (const auto& [name, value] : fields) m.Declare(name, value);
  return m;
}

// The line of `text` holding `label`.
std::string LineOf(const std::string& text, const std::string& label) {
  // When the label is absent, the returned placeholder makes the caller's find fail with the label
  // shown.
  const size_t at = text.find(label);
  if (at == std::string::npos) return "<no " + label + ">";
  // On the first line rfind gives npos, and npos + 1 wraps to 0, so the line starts at the text's
  // beginning.
  const size_t start = text.rfind('\n', at) + 1;
  return text.substr(start, text.find('\n', at) - start);
}

TEST_F(BatchOfficePrintTest, NotesAloneAndAfterTheDeclaration) {
  const std::string notes = folder_ + "/data/IMP1120.DBF";
  Append(11, notes,
         Fields({{"CPF", Text(kTaxpayers[0].cpf)},
                 {"OBSERV", Text("Falta o recibo da declaracao anterior")}}));
  // The second note is marked in IMPRE, and the test expects that "X" on the same printed line as
  // the note.
  Append(11, notes,
         Fields({{"CPF", Text(kTaxpayers[0].cpf)},
                 {"NOTAS", Text("Ligar para a contadora")},
                 {"IMPRE", Text("X")}}));
  std::string err;
  std::optional<std::string> alone = Print(9, kTaxpayers[0].cpf, err);
  if (!alone) GTEST_SKIP() << "no pdftotext";
  EXPECT_NE(alone->find("AVISOS DO PROGRAMA"), std::string::npos) << *alone;
  EXPECT_NE(alone->find("Falta o recibo da declaracao anterior"), std::string::npos);
  EXPECT_NE(LineOf(*alone, "Ligar para a contadora").find("X"), std::string::npos);
  EXPECT_NE(LineOf(*alone, "CPF:").find("111.444.777-35"), std::string::npos);

  std::optional<std::string> whole = Print(1, kTaxpayers[0].cpf, err);
  ASSERT_TRUE(whole);
  // Report 1's error output must not name the notes as left out.
  EXPECT_EQ(err.find("anotações"), std::string::npos) << err;
  const size_t declaration = whole->find("111.444.777-35");
  const size_t warnings = whole->find("AVISOS DO PROGRAMA");
  ASSERT_NE(warnings, std::string::npos) << *whole;
  // The notes follow the declaration, whose first CPF appears before the warnings heading.
  EXPECT_LT(declaration, warnings);
  EXPECT_NE(whole->find("NOTAS PESSOAIS"), std::string::npos);
}

TEST_F(BatchOfficePrintTest, OneFeesListForTheRun) {
  // Working time, size and fee are set for the first taxpayer only.
  Register(kTaxpayers[0].cpf, Fields({{"TEM_USO", Number("5400")},
                                      {"TAM_USO", Number("30000")},
                                      {"VALOREC", Number("250.00")}}));
  std::string err;
  std::optional<std::string> text =
      Print(11, std::string(kTaxpayers[0].cpf) + " " + kTaxpayers[1].cpf, err);
  if (!text) GTEST_SKIP() << "no pdftotext";
  size_t headings = 0;
  // `at` advances one past each match, so every heading is counted once. Exactly one heading for
  // two taxpayers means one list per run, not one per taxpayer.
  for (size_t at = 0; (at = text->find("Relacao dos contribuintes", at)) != std::string::npos;
       ++at) {
    ++headings;
  }
  EXPECT_EQ(headings, 1u) << *text;
  EXPECT_NE(LineOf(*text, "ANA MARIA SOUZA").find("250,00"), std::string::npos) << *text;
  // With no working time stored, the second taxpayer's time is all zeros.
  EXPECT_NE(LineOf(*text, "BRUNO LIMA").find("00D00h00m"), std::string::npos) << *text;
  EXPECT_NE(text->find("TOTAIS"), std::string::npos);
  EXPECT_NE(text->find("MEDIAS"), std::string::npos);
}

TEST_F(BatchOfficePrintTest, AccessReportAndHistory) {
  const std::string log = folder_ + "/inst/USOLOG.DBF";
  // Two usage rows of 00:45:30 each, which add up to the 01:31:00 expected as Tempo Total.
  for (const char* who : {"JOAO", "MARIA"}) {
    Append(73, log,
           Fields({{"NOMEAG", Text(who)},
                   {"CPF", Text(kTaxpayers[0].cpf)},
                   {"DATAUSO", core::Value(*core::Date::FromYmd(2020, 3, 2))},
                   {"INIUSO", Text("09:00:00")},
                   {"FIMUSO", Text("09:45:30")},
                   {"TEMUSO", Text("00:45:30")}}));
  }
  const std::string history = folder_ + "/inst/ULTANOS.DBF";
  // A negative VALIRPF with RESULTAD 2. The report is expected to word it as Restituicao and to
  // print the amount with Brazilian grouping, 1.234,56.
  Append(80, history,
         Fields({{"CPF", Text(kTaxpayers[0].cpf)},
                 {"ANOBASE", Text("2018")},
                 {"COMPLETA", Text("S")},
                 {"RESULTAD", Number("2")},
                 {"BENSBASE", Number("100000")},
                 {"VALIRPF", Number("-1234.56")}}));
  std::string err;
  std::optional<std::string> uses = Print(15, kTaxpayers[0].cpf, err);
  if (!uses) GTEST_SKIP() << "no pdftotext";
  EXPECT_NE(uses->find("feita por todos usuarios"), std::string::npos) << *uses;
  EXPECT_NE(LineOf(*uses, "JOAO").find("02/03/2020"), std::string::npos) << *uses;
  EXPECT_NE(LineOf(*uses, "Tempo Total").find("01:31:00"), std::string::npos) << *uses;

  std::optional<std::string> years = Print(16, kTaxpayers[0].cpf, err);
  ASSERT_TRUE(years);
  EXPECT_NE(years->find("Ano 2018"), std::string::npos) << *years;
  EXPECT_NE(years->find("Restituicao"), std::string::npos) << *years;
  EXPECT_NE(years->find("1.234,56"), std::string::npos) << *years;

  // No history: the taxpayer is not printed, and the reason is given.
  std::string out;
  const std::string pdf = folder_ + "/none.pdf";
  // A taxpayer without a history row makes the run exit 1 and leaves no PDF.
  EXPECT_EQ(
      Run("print " + Folders() + " --report 16 --pdf '" + pdf + "' " + kTaxpayers[1].cpf, out, err),
      1);
  EXPECT_NE(err.find("Cadastro histórico não encontrado!"), std::string::npos) << err;
  EXPECT_NE(access(pdf.c_str(), F_OK), 0);
}

}  // namespace
}  // namespace dodu::batch::office_print_test
