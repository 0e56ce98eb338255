// The batch command line, run as the real program: a fresh installation, the
// import of generated official files and of the real one, the calculation,
// the print to PDF, the hand-over and the listing, with their outputs and exit
// statuses, a save stopped midway and completed by the next run, and the
// refusals (a declaration open elsewhere, a terminal in use, a damaged file)
// leaving the data folder as it was.
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "import/declaration_journal.h"
#include "import/gain_records.h"
#include "import/testutil.h"
#include "core/collation.h"
#include "core/decimal.h"
#include "core/ids.h"
#include "platform/env.h"
#include "platform/fault_env.h"
#include "batch/batch.h"
#include "store/table.h"
#include "test_paths.h"

namespace dodu::batch {
namespace {

namespace it = dodu::import::testing;

// The stand-in seal tool the hand-over tests build, when a JDK was found.
std::string SealStubJar() { return ::dodu::testing::BuildDir() + "/tests/handover/seal_stub/IHash.jar"; }

// Every file of a folder with its bytes, to tell whether a run changed it.
std::map<std::string, std::string> Snapshot(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    std::ifstream in(e.path(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    files[e.path().filename().string()] = s.str();
  }
  return files;
}

// The text of a PDF as pdftotext reads it; nullopt without the tool.
std::optional<std::string> PdfText(const std::string& pdf, const std::string& scratch) {
  if (std::system("command -v pdftotext >/dev/null 2>&1") != 0) return std::nullopt;
  const std::string txt = scratch + "/pdf.txt";
  if (std::system(("pdftotext -layout '" + pdf + "' '" + txt + "' 2>/dev/null").c_str()) != 0) {
    return std::string();
  }
  std::ifstream in(txt, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The page count pdfinfo reads; -1 when it cannot read the file, 0 without the tool.
int PdfPages(const std::string& pdf) {
  if (std::system("command -v pdfinfo >/dev/null 2>&1") != 0) return 0;
  FILE* p = popen(("pdfinfo '" + pdf + "' 2>/dev/null").c_str(), "r");
  if (p == nullptr) return -1;
  int pages = -1;
  char line[512];
  while (std::fgets(line, sizeof line, p) != nullptr) {
    if (std::sscanf(line, "Pages: %d", &pages) == 1) break;
  }
  pclose(p);
  return pages;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteAll(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

struct Outcome {
  int rc = -1;
  std::string out, err;
};

// A minimal declaration of `cpf` the import takes whole; `damaged` leaves its
// closing record out; `delivered` keeps the receipt number of a declaration
// already handed in.
std::string Declaration(const std::string& cpf, const std::string& name, bool damaged = false,
                        bool delivered = true) {
  it::Rec header = it::Header(2020);
  header.Put(22, cpf).Text(40, 53, name);
  if (!delivered) header.Text(165, 10, "");
  it::Rec id = it::Identification();
  id.Put(3, cpf).Text(14, 53, name).Put(389, "N");
  it::Rec end = it::End();
  end.Put(3, cpf);
  if (damaged) return it::File({header, id});
  return it::File({header, id, end});
}

// A declaration whose only income was received cumulatively by the taxpayer
// and taxed exclusively (record 45): `cents` received over `tenths_of_months`
// (one implied decimal) with the official program's tax `tax_cents`, the
// file's control number after it, and `quotas` chosen in the identification.
std::string RraDeclaration(const std::string& cpf, const std::string& quotas,
                           int64_t cents, int tenths_of_months, int64_t tax_cents) {
  it::Rec header = it::Header(2020);
  header.Put(22, cpf).Text(40, 53, "RRA " + cpf);
  it::Rec id = it::Identification();
  id.Put(3, cpf).Text(14, 53, "RRA " + cpf).Put(387, quotas).Put(389, "N");
  it::Rec rra("45", 177, cpf);
  rra.Put(14, "01").Put(16, "99111111000132").Text(30, 60, "FONTE DO RRA");
  rra.Cents(90, cents).Cents(103, 0).Cents(116, 0).Cents(129, 0).Put(142, "03");
  rra.Text(144, 6, "").Put(150, "1").Num(151, 4, tenths_of_months).Cents(155, tax_cents);
  rra.Num(168, 10, 1234567890);
  it::Rec end = it::End();
  end.Put(3, cpf);
  return it::File({header, id, rra, end});
}

// The value of `name` in `calc`'s output ("NAME=value" lines).
std::string Figure(const std::string& out, const std::string& name) {
  const std::string key = "\n" + name + "=";
  size_t at = out.find(key);
  if (at == std::string::npos) return "<absent>";
  at += key.size();
  return out.substr(at, out.find('\n', at) - at);
}

class BatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    program_ = ::dodu::testing::ProgramPath();
    if (access(program_.c_str(), X_OK) != 0) GTEST_SKIP() << program_ << " not built";
    char tmpl[] = "/tmp/dodu_batch_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    folder_ = tmpl;
    inst_ = folder_ + "/inst";
    data_ = folder_ + "/data";
    ASSERT_EQ(mkdir((folder_ + "/src").c_str(), 0755), 0);
  }
  void TearDown() override {
    if (!folder_.empty()) std::system(("rm -rf '" + folder_ + "'").c_str());
  }

  Outcome Batch(const std::string& args, const std::string& path_prefix = "",
                const std::string& extra_env = "") {
    const std::string out = folder_ + "/out.txt", err = folder_ + "/err.txt";
    std::string cmd = "env -u DIR2020 -u TERMINAL -u DODU_REFDATA HOME='" + folder_ + "' " + extra_env + " ";
    if (!path_prefix.empty()) cmd += "PATH='" + path_prefix + ":" + getenv("PATH") + "' ";
    cmd += "'" + program_ + "' batch " + args + " >'" + out + "' 2>'" + err + "'";
    const int st = std::system(cmd.c_str());
    Outcome o;
    o.rc = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    o.out = ReadAll(out);
    o.err = ReadAll(err);
    return o;
  }
  std::string Folders() const { return "--installation '" + inst_ + "' --data '" + data_ + "'"; }
  void Init() {
    Outcome o = Batch("init " + Folders());
    ASSERT_EQ(o.rc, 0) << o.err;
  }
  std::string Source(const std::string& name, const std::string& text) {
    const std::string path = folder_ + "/src/" + name;
    WriteAll(path, text);
    return path;
  }
  // A number of the first record of `table`, as the screens would set it.
  void SetNumber(const std::string& table, const char* field, int value) {
    std::unique_ptr<platform::Env> env = platform::NewPosixEnv();
    auto t = store::Table::Open(*env, table, store::Sharing::kExclusive);
    ASSERT_TRUE(t.ok()) << t.status().ToString();
    auto r = (*t)->Read(store::RecNo{1});
    ASSERT_TRUE(r.ok());
    ASSERT_TRUE(r->PutNumber(field, core::Decimal::FromInt(value)).ok());
    ASSERT_TRUE((*t)->Write(store::RecNo{1}, *r).ok());
  }
  // The register's NUSUAT of the first record, written as another terminal would.
  void MarkOpenOn(const std::string& terminal) {
    std::unique_ptr<platform::Env> env = platform::NewPosixEnv();
    auto t = store::Table::Open(*env, data_ + "/IMP0920.DBF", store::Sharing::kExclusive);
    ASSERT_TRUE(t.ok()) << t.status().ToString();
    auto r = (*t)->Read(store::RecNo{1});
    ASSERT_TRUE(r.ok());
    ASSERT_TRUE(r->PutText("NUSUAT", terminal).ok());
    ASSERT_TRUE((*t)->Write(store::RecNo{1}, *r).ok());
  }

  // Fields of the register record of `cpf`, written as a save would leave them.
  void SetRegister(const std::string& cpf,
                   const std::vector<std::pair<std::string, std::string>>& fields) {
    std::unique_ptr<platform::Env> env = platform::NewPosixEnv();
    auto t = store::Table::Open(*env, data_ + "/IMP0920.DBF", store::Sharing::kExclusive);
    ASSERT_TRUE(t.ok()) << t.status().ToString();
    for (uint32_t n = 1; n <= (*t)->record_count(); ++n) {
      auto r = (*t)->Read(store::RecNo{n});
      ASSERT_TRUE(r.ok());
      if (r->GetTrimmed("CPF").value_or("") != cpf) continue;
      for (const auto& [name, value] : fields) {
        std::optional<core::Decimal> number = core::Decimal::Parse(value);
        const bool numeric = r->layout().Find(name)->spec.type == store::FieldType::kNumeric;
        ASSERT_TRUE((numeric ? r->PutNumber(name, *number) : r->PutText(name, value)).ok()) << name;
      }
      ASSERT_TRUE((*t)->Write(store::RecNo{n}, *r).ok());
      return;
    }
    FAIL() << cpf << " is not in the register";
  }
  std::string RegisterText(const std::string& cpf, const std::string& field) {
    std::unique_ptr<platform::Env> env = platform::NewPosixEnv();
    auto t = store::Table::Open(*env, data_ + "/IMP0920.DBF", store::Sharing::kShared);
    if (!t.ok()) return "<" + t.status().ToString() + ">";
    for (uint32_t n = 1; n <= (*t)->record_count(); ++n) {
      auto r = (*t)->Read(store::RecNo{n});
      if (r.ok() && r->GetTrimmed("CPF").value_or("") == cpf) return r->GetTrimmed(field).value_or("?");
    }
    return "<none>";
  }
  core::Decimal RegisterNumber(const std::string& cpf, const std::string& field) {
    std::unique_ptr<platform::Env> env = platform::NewPosixEnv();
    auto t = store::Table::Open(*env, data_ + "/IMP0920.DBF", store::Sharing::kShared);
    for (uint32_t n = 1; t.ok() && n <= (*t)->record_count(); ++n) {
      auto r = (*t)->Read(store::RecNo{n});
      if (r.ok() && r->GetTrimmed("CPF").value_or("") == cpf) {
        return r->GetNumber(field).value_or(core::Decimal::FromInt(-1));
      }
    }
    return core::Decimal::FromInt(-1);
  }

  std::string program_, folder_, inst_, data_;
};

// The value of `name` in the output of calc as a number (-999999 when absent).
core::Decimal FigureNumber(const std::string& out, const std::string& name) {
  std::optional<core::Decimal> d = core::Decimal::Parse(Figure(out, name));
  return d ? *d : core::Decimal::FromInt(-999999);
}

// The record count of a DBF table (bytes 4-7 of its header); -1 when unreadable.
long DbfRecords(const std::string& path) {
  const std::string head = ReadAll(path);
  if (head.size() < 32) return -1;
  auto byte = [&](size_t i) { return static_cast<long>(static_cast<unsigned char>(head[i])); };
  return byte(4) | byte(5) << 8 | byte(6) << 16 | byte(7) << 24;
}

// The program read its reference lists from a folder outside the checkout:
// an installation made without it had eleven empty tables and "batch init"
// still answered 0. The lists ship with the program and are found beside it;
// without them the init stops with 1.
TEST_F(BatchTest, InitFindsTheListsInstalledWithTheProgram) {
  // Installed as <prefix>/bin/dodu2020 with <prefix>/share/dodu2020/data,
  // nothing else around it and no variable naming the lists.
  const std::string prefix = folder_ + "/prefix";
  const std::string lists = prefix + "/share/dodu2020/data";
  std::filesystem::create_directories(prefix + "/bin");
  std::filesystem::create_directories(lists);
  std::filesystem::copy_file(program_, prefix + "/bin/dodu2020");
  for (const auto& e : std::filesystem::directory_iterator(::dodu::testing::SourceDir() + "/data")) {
    std::filesystem::copy_file(e.path(), lists + "/" + e.path().filename().string());
  }
  const std::string built_program = program_;
  program_ = prefix + "/bin/dodu2020";
  Outcome o = Batch("init " + Folders());
  ASSERT_EQ(o.rc, 0) << o.err;
  EXPECT_EQ(o.err, "");
  struct Table {
    const char* file;
    long at_least;
  };
  for (const Table& t : std::vector<Table>{{"CODBENS", 50},
                                           {"CODEPEN", 10},
                                           {"CODDIVI", 6},
                                           {"DESPESA", 43},
                                           {"UFIRM", 300},
                                           {"BANCOS", 200},
                                           {"OCUPACAO", 134},
                                           {"CODNATUR", 23},
                                           {"TABPAIS", 200},
                                           {"TABMUNI", 5570},
                                           {"TAB_MUNI", 5570}}) {
    EXPECT_GE(DbfRecords(inst_ + "/" + t.file + ".DBF"), t.at_least) << t.file;
  }

  // Without the lists beside it the init is an error and says why.
  std::filesystem::remove_all(prefix + "/share");
  inst_ = folder_ + "/inst2";
  o = Batch("init " + Folders());
  EXPECT_EQ(o.rc, 1) << o.err;
  EXPECT_NE(o.err.find("listas de referência não instaladas"), std::string::npos) << o.err;
  EXPECT_FALSE(std::filesystem::exists(inst_ + "/BANCOS.DBF"));

  // A folder named by the variable overrides them; one missing a list stops the init.
  std::filesystem::create_directories(folder_ + "/partial");
  std::filesystem::copy_file(::dodu::testing::SourceDir() + "/data/bens.csv",
                             folder_ + "/partial/bens.csv");
  o = Batch("init " + Folders(), "", "DODU_REFDATA='" + folder_ + "/partial'");
  EXPECT_EQ(o.rc, 1) << o.err;
  EXPECT_NE(o.err.find("Tabela BANCOS não criada: falta bancos.csv"), std::string::npos) << o.err;
  EXPECT_GE(DbfRecords(inst_ + "/CODBENS.DBF"), 50);
  program_ = built_program;
}

// Every message of the command line is in the operator's language.
TEST_F(BatchTest, CommandLineRefusalsArePortuguese) {
  struct Case {
    std::string args;
    const char* expected_err;
  };
  for (const Case& c : std::vector<Case>{
           {"foo", "verbo desconhecido: foo"},
           {"list --installation x", "falta --data"},
           {"list " + Folders() + " --nada", "opção desconhecida: --nada"},
           {"calc " + Folders(), "calc leva CPFs ou --all"},
           {"calc " + Folders() + " 123", ""},
       }) {
    Outcome o = Batch(c.args);
    EXPECT_NE(o.rc, 0) << c.args;
    EXPECT_NE(o.err.find(c.expected_err), std::string::npos) << c.args << "\n" << o.err;
    for (const char* english : {"unknown", "no such", "required", "takes", "not a", "usage"}) {
      EXPECT_EQ(o.err.find(english), std::string::npos) << c.args << "\n" << o.err;
    }
  }
}

TEST_F(BatchTest, ImportCalculateAndListGeneratedDeclarations) {
  Init();
  // As a first start: the terminal's settings and the defaults, and the
  // declaration tables with an empty register.
  for (const std::string& made : {inst_ + "/CONFIG.DBF", inst_ + "/DEFINE.DBF",
                                  data_ + "/IMP0920.DBF", data_ + "/IMP0120.DBF"}) {
    EXPECT_TRUE(std::filesystem::exists(made)) << made;
  }
  EXPECT_EQ(Batch("list " + Folders()).out, "");
  // Not yet delivered: nothing would stop a hand-over of it.
  const std::string a = Source("11144477735-IRPF-A-2020-2019-ORIGI.DEC",
                               Declaration("11144477735", "ANA PEREIRA", false, false));
  const std::string b = Source("22233344405-IRPF-A-2020-2019-ORIGI.DEC",
                               Declaration("22233344405", "BRUNO COSTA"));
  Outcome imported = Batch("import " + Folders() + " '" + a + "' '" + b + "'");
  EXPECT_EQ(imported.rc, 0) << imported.err;
  EXPECT_EQ(imported.out, "11144477735\tconvertido\n22233344405\tconvertido\n");

  Outcome listed = Batch("list " + Folders());
  EXPECT_EQ(listed.rc, 0) << listed.err;
  EXPECT_EQ(listed.out,
            "11144477735\tANA PEREIRA\t1\t0.00\n22233344405\tBRUNO COSTA\t1\t0.00\n");

  // The calculation saves the declaration but keeps no working time, and the
  // terminal's automatic hand-over on saving does not run.
  const std::string usage_log = ReadAll(inst_ + "/USOLOG.DBF");
  SetNumber(inst_ + "/CONFIG.DBF", "OPTTRAN", 1);
  Outcome calc = Batch("calc " + Folders() + " 111.444.777-35");
  EXPECT_EQ(calc.rc, 0) << calc.err;
  EXPECT_EQ(ReadAll(inst_ + "/USOLOG.DBF"), usage_log) << "calc wrote the usage log";
  EXPECT_FALSE(std::filesystem::exists(inst_ + "/TRAB99/Decla99.xml")) << "calc began a hand-over";
  EXPECT_EQ(calc.err.find("transferida"), std::string::npos) << calc.err;
  EXPECT_EQ(calc.out.rfind("CPF=11144477735\nI13_01=0.00\n", 0), 0u) << calc.out;
  for (const char* line : {"\nI13_51=0.00\n", "\nUSAPADRAO=", "\nDESPADRAO=", "\nQTD_QUOTA=0\n",
                           "\nIMPPGRE=0.00\n", "\nSALDO="}) {
    EXPECT_NE(calc.out.find(line), std::string::npos) << line;
  }

  Outcome json = Batch("calc " + Folders() + " --json --all");
  EXPECT_EQ(json.rc, 0) << json.err;
  std::vector<std::string> objects;
  std::stringstream lines(json.out);
  for (std::string l; std::getline(lines, l);) objects.push_back(l);
  ASSERT_EQ(objects.size(), 2u) << json.out;
  EXPECT_EQ(objects[0].rfind("{\"CPF\":\"11144477735\",\"I13_01\":0.00,", 0), 0u) << objects[0];
  EXPECT_NE(objects[1].find("\"USAPADRAO\":\""), std::string::npos);
  EXPECT_EQ(objects[1].back(), '}');
  // Each line one flat object: quoted names, numbers with '.' or quoted texts.
  const std::regex object(
      R"(\{"CPF":"[0-9]{11}"(,"[A-Z0-9_]+":(-?[0-9]+(\.[0-9]+)?|"([^"\\]|\\.)*"))*\})");
  for (const std::string& line : objects) {
    EXPECT_TRUE(std::regex_match(line, object)) << line;
    EXPECT_NE(line.find("\"I13_51\":"), std::string::npos) << line;
    EXPECT_NE(line.find("\"SALDO\":"), std::string::npos) << line;
  }

  // A second init keeps the declarations as they are.
  const auto declarations = Snapshot(data_);
  Outcome again = Batch("init " + Folders());
  EXPECT_EQ(again.rc, 0) << again.err;
  EXPECT_EQ(again.out, "installation\t" + inst_ + "\ndata\t" + data_ + "\n");
  EXPECT_TRUE(Snapshot(data_) == declarations) << "init changed the declarations";
}

// The refusals of the batch, a step each: every step starts from a fresh
// installation with one imported declaration (ANA PEREIRA) and checks that
// what was refused exits non-zero and leaves the data folder as it was. The
// steps run apart, side by side.
class BatchRefusalTest;
struct RefusalStep {
  const char* name;
  void (BatchRefusalTest::*run)();
};
void PrintTo(const RefusalStep& step, std::ostream* os) { *os << step.name; }

class BatchRefusalTest : public BatchTest, public ::testing::WithParamInterface<RefusalStep> {
 protected:
  void SetUp() override {
    BatchTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    Init();
    if (HasFatalFailure()) return;
    good_ = Source("11144477735-IRPF-A-2020-2019-ORIGI.DEC", Declaration("11144477735", "ANA PEREIRA"));
    ASSERT_EQ(Batch("import " + Folders() + " '" + good_ + "'").rc, 0);
    before_ = data();
  }
  std::map<std::string, std::string> data() const { return Snapshot(data_); }

 public:
  // A damaged or missing file, a CPF not registered, a missing data folder.
  void FilesAndFolders() {
    struct Case {
      const char* what;
      std::string args;
      const char* expected_err;
    };
    const std::string damaged = Source("22233344405-IRPF-A-2020-2019-ORIGI.DEC",
                                       Declaration("22233344405", "BRUNO COSTA", true));
    const std::vector<Case> cases = {
        {"a damaged file", "import " + Folders() + " '" + damaged + "'", ""},
        {"a missing file", "import " + Folders() + " '" + folder_ + "/src/none.DEC'", "arquivo não encontrado"},
        {"a CPF not registered", "calc " + Folders() + " 22233344405", "não está cadastrado"},
        {"a missing data folder",
         "calc --installation '" + inst_ + "' --data '" + folder_ + "/none' --all", "pasta não encontrada"},
    };
    for (const Case& c : cases) {
      Outcome o = Batch(c.args);
      EXPECT_EQ(o.rc, 1) << c.what << "\n" << o.out << o.err;
      EXPECT_NE(o.err.find(c.expected_err), std::string::npos) << c.what << "\n" << o.err;
      EXPECT_TRUE(data() == before_) << c.what << " changed the data folder";
    }
    Outcome damaged_run = Batch(cases[0].args);
    EXPECT_EQ(damaged_run.out.rfind("22233344405\t", 0), 0u) << damaged_run.out;
    EXPECT_EQ(damaged_run.out.find("convertido"), std::string::npos) << damaged_run.out;
  }

  // A declaration open on another terminal.
  void OpenOnAnotherTerminal() {
    MarkOpenOn("07");
    const auto marked = data();
    Outcome open = Batch("calc " + Folders() + " 11144477735");
    EXPECT_EQ(open.rc, 1);
    EXPECT_NE(open.err.find("aberta no terminal 07"), std::string::npos) << open.err;
    Outcome reimport = Batch("import " + Folders() + " --yes '" + good_ + "'");
    EXPECT_EQ(reimport.rc, 1);
    EXPECT_EQ(reimport.out,
              "11144477735\tA declaração de ANA PEREIRA está aberta no terminal 07. Nada foi "
              "gravado.\n");
    EXPECT_TRUE(data() == marked) << "an import over a declaration open elsewhere wrote";
    MarkOpenOn("  ");
    EXPECT_TRUE(data() == before_) << "a refused declaration changed the data folder";
  }

  // A declaration table held by another station while the declaration would
  // be loaded: the wait is refused, nothing is written.
  void TableHeldByAnotherStation() {
    {
      std::unique_ptr<platform::Env> env = platform::NewPosixEnv();
      auto held = store::Table::Open(*env, data_ + "/IMP0220.DBF", store::Sharing::kExclusive);
      ASSERT_TRUE(held.ok()) << held.status().ToString();
      Outcome o = Batch("calc " + Folders() + " 11144477735");
      EXPECT_EQ(o.rc, 1) << o.out;
      EXPECT_NE(o.err.find("11144477735: a declaração não foi aberta: outro terminal está usando o "
                           "arquivo IMP0220.DBF"),
                std::string::npos)
          << o.err;
      // In the operator's language only.
      EXPECT_EQ(o.err.find("another station"), std::string::npos) << o.err;
      EXPECT_EQ(o.out, "");
    }
    EXPECT_TRUE(data() == before_) << "a refused table changed the data folder";
  }

  // A declaration with the installation's protected status is reported, not saved.
  void ProtectedStatus() {
    SetNumber(inst_ + "/DEFINE.DBF", "STATRAVA", 7);
    SetNumber(data_ + "/IMP0920.DBF", "ESTATUS", 7);
    const auto protected_before = data();
    Outcome protected_calc = Batch("calc " + Folders() + " 11144477735");
    EXPECT_EQ(protected_calc.rc, 1);
    EXPECT_EQ(protected_calc.out, "");
    EXPECT_NE(
        protected_calc.err.find("11144477735: a declaração tem o status protegido 7 e não foi salva"),
        std::string::npos)
        << protected_calc.err;
    EXPECT_TRUE(data() == protected_before) << "a protected declaration was written";
  }

  // A damaged table of the data folder: every verb that reads it stops with
  // the file named, and nothing is repaired or written behind its back.
  void DamagedTables() {
    struct Damage {
      const char* table;
      std::string bytes;  // the file's new content
      std::string args;
      const char* expected_err;
    };
    const std::string pdf = " --report 1 --pdf '" + folder_ + "/x.pdf' --all";
    const std::vector<Damage> damages = {
        {"IMP0920.DBF", ReadAll(data_ + "/IMP0920.DBF").substr(0, 100), "list " + Folders(),
         "IMP0920.DBF: header cut short"},
        {"IMP0920.DBF", ReadAll(data_ + "/IMP0920.DBF").substr(0, 100), "calc " + Folders() + " --all",
         "IMP0920.DBF: header cut short"},
        {"IMP0220.DBF", std::string(3000, '\xA5'), "calc " + Folders() + " --all",
         "11144477735: a declaração não foi aberta: Corrupt: "},
        {"IMP0220.DBF", std::string(3000, '\xA5'), "print " + Folders() + pdf,
         "11144477735: não impresso: Corrupt: "},
    };
    for (const Damage& d : damages) {
      const std::string path = data_ + "/" + d.table;
      const std::string good_bytes = ReadAll(path);
      WriteAll(path, d.bytes);
      const auto damaged_folder = data();
      Outcome o = Batch(d.args);
      EXPECT_EQ(o.rc, 1) << d.args << "\n" << o.err;
      EXPECT_NE(o.err.find(d.expected_err), std::string::npos) << d.args << "\n" << o.err;
      EXPECT_TRUE(data() == damaged_folder) << d.args << " changed the data folder";
      EXPECT_FALSE(std::filesystem::exists(folder_ + "/x.pdf")) << d.args;
      WriteAll(path, good_bytes);
    }
  }

  // A taxpayer deleted from the register is gone for every verb.
  void DeletedTaxpayer() {
    {
      std::unique_ptr<platform::Env> env = platform::NewPosixEnv();
      auto t = store::Table::Open(*env, data_ + "/IMP0920.DBF", store::Sharing::kExclusive);
      ASSERT_TRUE(t.ok()) << t.status().ToString();
      ASSERT_TRUE((*t)->SetDeleted(store::RecNo{1}, true).ok());
    }
    const auto deleted = data();
    EXPECT_EQ(Batch("list " + Folders()).out, "");
    for (const std::string& verb :
         std::vector<std::string>{"calc", "print --report 1 --pdf '" + folder_ + "/x.pdf'"}) {
      Outcome named = Batch(verb + " " + Folders() + " 11144477735");
      EXPECT_EQ(named.rc, 1) << verb;
      EXPECT_TRUE(named.err.find("11144477735: não está cadastrado") != std::string::npos ||
                  named.err.find("11144477735: não impresso: CPF não cadastrado") != std::string::npos)
          << verb << "\n" << named.err;
      EXPECT_EQ(Batch(verb + " " + Folders() + " --all").out, "") << verb;
    }
    EXPECT_TRUE(data() == deleted) << "a deleted taxpayer was written";
  }

  // Usage errors are told apart.
  void UsageErrors() {
    EXPECT_EQ(Batch("calc " + Folders()).rc, 2);
    EXPECT_EQ(Batch("frobnicate " + Folders()).rc, 2);
    EXPECT_TRUE(data() == before_) << "a usage error changed the data folder";
  }

 protected:
  std::string good_;
  std::map<std::string, std::string> before_;
};

TEST_P(BatchRefusalTest, ExitsNonZeroAndLeavesTheDataAsItWas) { (this->*GetParam().run)(); }

INSTANTIATE_TEST_SUITE_P(
    Refusals, BatchRefusalTest,
    ::testing::Values(RefusalStep{"FilesAndFolders", &BatchRefusalTest::FilesAndFolders},
                      RefusalStep{"OpenOnAnotherTerminal", &BatchRefusalTest::OpenOnAnotherTerminal},
                      RefusalStep{"TableHeldByAnotherStation", &BatchRefusalTest::TableHeldByAnotherStation},
                      RefusalStep{"ProtectedStatus", &BatchRefusalTest::ProtectedStatus},
                      RefusalStep{"DamagedTables", &BatchRefusalTest::DamagedTables},
                      RefusalStep{"DeletedTaxpayer", &BatchRefusalTest::DeletedTaxpayer},
                      RefusalStep{"UsageErrors", &BatchRefusalTest::UsageErrors}));

TEST_F(BatchTest, AStationWithTheSameTerminalKeepsTheBatchOut) {
  Init();
  std::unique_ptr<platform::Env> env = platform::NewPosixEnv();
  // A first run of terminal 05 makes its folder list; a running station
  // holds it exclusively.
  ASSERT_EQ(Batch("list " + Folders() + " --terminal 05").rc, 0);
  auto held = store::Table::Open(*env, inst_ + "/DIRET05.DBF", store::Sharing::kExclusive);
  ASSERT_TRUE(held.ok()) << held.status().ToString();
  Outcome o = Batch("list " + Folders() + " --terminal 05");
  EXPECT_EQ(o.rc, 1);
  EXPECT_NE(o.err.find("O programa DODU2020 no terminal 05 está em uso"), std::string::npos)
      << o.err;
  // Another number runs beside it.
  EXPECT_EQ(Batch("list " + Folders() + " --terminal 06").rc, 0);
}

TEST_F(BatchTest, TheRealDeclarationThroughImportCalcPrintAndHandover) {
  const std::string real =
      it::SharedDir() + "/reference/22222222303-IRPF-A-2020-2019-ORIGI.DEC";
  if (access(real.c_str(), R_OK) != 0) GTEST_SKIP() << real << " not present";
  Init();
  Outcome imported = Batch("import " + Folders() + " '" + real + "'");
  ASSERT_EQ(imported.rc, 0) << imported.err;
  EXPECT_EQ(imported.out, "22222222303\tconvertido\n");

  // The figures of the official program's own calculation of this declaration.
  Outcome calc = Batch("calc " + Folders() + " 22222222303");
  ASSERT_EQ(calc.rc, 0) << calc.err;
  for (const char* line : {"\nI13_20=93869.18\n", "\nI13_26=15381.70\n", "\nI13_27=15421.65\n",
                           "\nI13_38=39.95\n", "\nDESPADRAO=16754.34\n", "\nIMPPGRE=-39.95\n"}) {
    EXPECT_NE(calc.out.find(line), std::string::npos) << line << calc.out;
  }
  Outcome listed = Batch("list " + Folders());
  EXPECT_NE(listed.out.find("\t-39.95\n"), std::string::npos) << listed.out;

  // Printed after the calculation, the summary page carries its figures.
  const std::string pdf = folder_ + "/real.pdf";
  Outcome printed = Batch("print " + Folders() + " --report 1 --pdf '" + pdf + "' 22222222303");
  EXPECT_EQ(printed.rc, 0) << printed.err;
  EXPECT_EQ(printed.out, "22222222303\timpresso\n");
  if (std::optional<std::string> text = PdfText(pdf, folder_)) {
    for (const char* t : {"OLZEFU BYAISNO ASRIM", "CPF: 222.222.223-03", "Base de calculo",
                          "93.869,18", "TOTAL IMPOSTO DEVIDO..      15.381,70"}) {
      EXPECT_NE(text->find(t), std::string::npos) << t;
    }
    EXPECT_TRUE(std::regex_search(*text, std::regex(R"(IMPOSTO A RESTITUIR\.+ +39,95)")));
  }

  // The hand-over, with a seal tool that writes the seal beside the document.
  const std::string bin = folder_ + "/bin", irpf = folder_ + "/irpf";
  ASSERT_EQ(mkdir(bin.c_str(), 0755), 0);
  ASSERT_EQ(mkdir(irpf.c_str(), 0755), 0);
  WriteAll(bin + "/java", "#!/bin/sh\nf=\"$3\"\necho sealed > \"${f%.*}.conf\"\n");
  ASSERT_EQ(chmod((bin + "/java").c_str(), 0755), 0);
  Outcome handed = Batch("handover " + Folders() + " --irpf '" + irpf + "' --all", bin);
  EXPECT_EQ(handed.rc, 0) << handed.err;
  EXPECT_EQ(handed.out, "22222222303\ttransferido\n");
  const std::string xml = ReadAll(irpf + "/22222222303/22222222303-0000000000.xml");
  EXPECT_NE(xml.find("impostoRestituir=\"39,95\""), std::string::npos) << xml.substr(0, 300);

  // Without the official folder the hand-over is refused.
  Outcome refused = Batch("handover " + Folders() + " --irpf '" + folder_ + "/none' --all", bin);
  EXPECT_EQ(refused.rc, 1);
}

// Faults: the number of quotas of an imported declaration went to the
// register only, so the first calculation found none chosen and put the
// largest number back; and the tax of income received cumulatively and taxed
// exclusively, as the official file carries it, did not reach the balance
// when the line had no months to recompute it from.
TEST_F(BatchTest, ImportedQuotasAndCumulativeIncomeTaxSurviveTheCalculation) {
  struct Case {
    const char* what;
    const char* cpf;
    const char* quotas;  // as chosen in the file
    int tenths_of_months;
    int64_t file_tax_cents;
    const char* rra_tax;       // line 25 after calc
    const char* kept_quotas;   // QTD_QUOTA after calc
  };
  // 60,000.00 over 12 months: 5,000.00 a month, 27.5 % less 869.36, times 12.
  const std::vector<Case> cases = {
      {"one quota", "33344455508", "1", 120, 606768, "6067.68", "1"},
      {"three quotas", "44455566619", "3", 120, 606768, "6067.68", "3"},
      {"no months: the file's tax stands", "55566677720", "1", 0, 123456, "1234.56", "1"},
  };
  Init();
  std::string files;
  for (const Case& c : cases) {
    files += " '" + Source(std::string(c.cpf) + "-IRPF-A-2020-2019-ORIGI.DEC",
                           RraDeclaration(c.cpf, c.quotas, 6000000, c.tenths_of_months,
                                          c.file_tax_cents)) +
             "'";
  }
  Outcome imported = Batch("import " + Folders() + files);
  ASSERT_EQ(imported.rc, 0) << imported.err;
  for (const Case& c : cases) {
    Outcome calc = Batch("calc " + Folders() + " " + c.cpf);
    ASSERT_EQ(calc.rc, 0) << c.what << "\n" << calc.err;
    EXPECT_EQ(Figure(calc.out, "I13_25"), c.rra_tax) << c.what;
    EXPECT_EQ(Figure(calc.out, "I13_26"), c.rra_tax) << c.what;
    EXPECT_EQ(Figure(calc.out, "I13_36"), c.rra_tax) << c.what;
    EXPECT_EQ(Figure(calc.out, "QTD_QUOTA"), c.kept_quotas) << c.what;
    // A second calculation keeps the count as well.
    Outcome again = Batch("calc " + Folders() + " " + c.cpf);
    EXPECT_EQ(Figure(again.out, "QTD_QUOTA"), c.kept_quotas) << c.what;
  }
  // The line itself carries the tax.
  std::unique_ptr<platform::Env> env = platform::NewPosixEnv();
  auto lines = store::Table::Open(*env, data_ + "/IMP0220.DBF", store::Sharing::kShared);
  ASSERT_TRUE(lines.ok()) << lines.status().ToString();
  std::map<std::string, std::string> due;
  for (uint32_t n = 1; n <= (*lines)->record_count(); ++n) {
    auto r = (*lines)->Read(store::RecNo{n});
    ASSERT_TRUE(r.ok());
    if (r->GetText("I1_1").value_or("") != "A") continue;
    due[r->GetText("CPF").value_or("")] = r->GetNumber("I1_20").value_or(core::Decimal()).ToFixed(2);
  }
  for (const Case& c : cases) EXPECT_EQ(due[c.cpf], c.rra_tax) << c.what;

  // The summary page prints the tax of the income received cumulatively.
  const std::string pdf = folder_ + "/rra.pdf";
  Outcome printed =
      Batch("print " + Folders() + " --report 1 --pdf '" + pdf + "' " + cases[0].cpf);
  EXPECT_EQ(printed.rc, 0) << printed.err;
  if (std::optional<std::string> text = PdfText(pdf, folder_)) {
    EXPECT_TRUE(std::regex_search(*text, std::regex(R"(Imposto devido RRA +6\.067,68)")))
        << *text;
  }
}

// A declaration of the current year with a salary of 40,000.00 (record 21),
// the carnê-leão months of record 22 (`monthly`), the records of the model's
// summary (`summary`: 17 simplified, 19 complete) and a dependant (code 11,
// `dependant`) when not empty.
std::string FiguresDeclaration(const std::string& cpf, bool complete,
                               const std::vector<it::Rec>& monthly,
                               const std::vector<it::Rec>& summary,
                               const std::string& dependant = "") {
  it::Rec header = it::Header(2020);
  header.Put(22, cpf).Text(40, 53, "FIGURAS " + cpf).Text(165, 10, "");  // not delivered yet
  it::Rec id = it::Identification();
  id.Put(3, cpf).Text(14, 53, "FIGURAS " + cpf).Put(388, complete ? "S" : "N");
  it::Rec salary("21", 170, cpf, ' ');
  salary.Put(14, "11222333000181").Text(28, 60, "EMPRESA").Cents(88, 4000000).Cents(127, 0);
  std::vector<it::Rec> records = {header, id};
  records.insert(records.end(), summary.begin(), summary.end());
  records.push_back(salary);
  records.insert(records.end(), monthly.begin(), monthly.end());
  if (!dependant.empty()) {
    it::Rec dep("25", 121, cpf, ' ');
    dep.Num(14, 5, 1).Num(19, 2, 11).Text(21, 41, "DEPENDENTE").Put(81, "01011980");
    dep.Put(89, dependant);
    records.push_back(dep);
  }
  it::Rec end = it::End();
  end.Put(3, cpf);
  records.push_back(end);
  return it::File(records);
}

// Record 22: one month of `cpf`'s carnê-leão, the titular's or the dependant's.
it::Rec MonthlyRecord(const std::string& cpf, const std::string& dependant, int month,
                      int64_t other, int64_t abroad, int64_t inss, int64_t paid) {
  it::Rec r("22", 167, cpf, ' ');
  r.Put(14, dependant.empty() ? "N" : "S").Text(15, 11, dependant).Num(26, 2, month);
  r.Cents(41, 0).Cents(54, other).Cents(67, abroad).Cents(80, 0).Cents(119, inss).Cents(145, paid);
  return r;
}

// Faults: a dependant's carnê-leão of an imported declaration (records 22)
// never reached the year's totals (lines 04, 50 and 30 were 0.00 while his
// social security was deducted), because only the table of the person on
// screen was recomputed; the tax paid abroad of records 17 and 19 was not
// imported into the field the calculation reads, so line 32 came out 0; and a
// whole import left a taxpayer in typed-totals mode, where the imported
// monthly lines are ignored. The figures are worked by hand below.
TEST_F(BatchTest, ImportedCarneLeaoAndTaxPaidAbroadReachTheBalance) {
  const std::string kDependant = "33333333414";
  struct Case {
    const char* what;
    std::string cpf;
    std::string file;
    std::map<std::string, std::string> figures;
  };
  it::Rec simplified_summary("17", 361, "66677788830", ' ');
  simplified_summary.Cents(14, 0).Cents(79, 0).Cents(313, 50000);
  it::Rec complete_summary("19", 346, "77788899941", ' ');
  complete_summary.Put(14, "11222333000181").Cents(28, 50000).Cents(41, 0).Cents(54, 0);
  const std::vector<Case> cases = {
      // Salary 40,000.00; the dependant's March: 5,000.00 from individuals,
      // 1,000.00 from abroad, 200.00 social security, 400.00 paid. Simplified:
      // total 46,000.00, discount 9,200.00, base 36,800.00, tax 36,800.00 x 15 %
      // - 4,257.57 = 1,262.43; paid 400.00 (only the paid tax is carried).
      {"a dependant's carnê-leão", "12312312387",
       FiguresDeclaration("12312312387", false,
                          {MonthlyRecord("12312312387", kDependant, 3, 500000, 100000, 20000, 40000)},
                          {}, kDependant),
       {{"I13_04", "5000.00"}, {"I13_50", "1000.00"}, {"I13_08", "46000.00"},
        {"I13_30", "400.00"}, {"I13_26", "1262.43"}, {"I13_36", "862.43"}}},
      // Salary 40,000.00 and 6,000.00 from abroad in March, 500.00 paid abroad.
      // Simplified: base 36,800.00, tax 1,262.43; without the foreign income
      // 32,000.00 x 7.5 % - 1,713.58 = 686.42; limit 576.01; credit 500.00.
      {"tax paid abroad, simplified", "66677788830",
       FiguresDeclaration("66677788830", false,
                          {MonthlyRecord("66677788830", "", 3, 0, 600000, 0, 0)},
                          {simplified_summary}),
       {{"I13_49", "6000.00"}, {"I13_26", "1262.43"}, {"I13_32", "500.00"},
        {"I13_35", "500.00"}, {"I13_36", "762.43"}}},
      // The same, complete: base 46,000.00, tax x 22.5 % - 7,633.51 = 2,716.49;
      // without: 40,000.00 x 15 % - 4,257.57 = 1,742.43; limit 974.06.
      {"tax paid abroad, complete", "77788899941",
       FiguresDeclaration("77788899941", true,
                          {MonthlyRecord("77788899941", "", 3, 0, 600000, 0, 0)},
                          {complete_summary}),
       {{"I13_49", "6000.00"}, {"I13_26", "2716.49"}, {"I13_32", "500.00"},
        {"I13_35", "500.00"}, {"I13_36", "2216.49"}}},
  };
  Init();
  std::string files;
  for (const Case& c : cases) {
    files += " '" + Source(c.cpf + "-IRPF-A-2020-2019-ORIGI.DEC", c.file) + "'";
  }
  Outcome imported = Batch("import " + Folders() + files);
  ASSERT_EQ(imported.rc, 0) << imported.err;
  for (const Case& c : cases) {
    Outcome calc = Batch("calc " + Folders() + " " + c.cpf);
    ASSERT_EQ(calc.rc, 0) << c.what << "\n" << calc.err;
    for (const auto& [name, value] : c.figures) {
      EXPECT_EQ(Figure(calc.out, name), value) << c.what << ": " << name;
    }
  }

  // The hand-over and the printout carry the dependant's figures.
  const std::string bin = folder_ + "/bin", irpf = folder_ + "/irpf";
  ASSERT_EQ(mkdir(bin.c_str(), 0755), 0);
  ASSERT_EQ(mkdir(irpf.c_str(), 0755), 0);
  WriteAll(bin + "/java", "#!/bin/sh\nf=\"$3\"\necho sealed > \"${f%.*}.conf\"\n");
  ASSERT_EQ(chmod((bin + "/java").c_str(), 0755), 0);
  Outcome handed = Batch("handover " + Folders() + " --irpf '" + irpf + "' 12312312387", bin);
  EXPECT_EQ(handed.rc, 0) << handed.err;
  const std::string xml = ReadAll(irpf + "/12312312387/12312312387-0000000000.xml");
  for (const char* t : {"carneLeaoDependentes=\"400,00\"", "rendPFEXTRecebidoDependentes=\"6.000,00\"",
                        "saldoImpostoPagar=\"862,43\""}) {
    EXPECT_NE(xml.find(t), std::string::npos) << t;
  }
  const std::string pdf = folder_ + "/figures.pdf";
  Outcome printed = Batch("print " + Folders() + " --report 1 --pdf '" + pdf + "' 12312312387");
  EXPECT_EQ(printed.rc, 0) << printed.err;
  if (std::optional<std::string> text = PdfText(pdf, folder_)) {
    for (const char* t : {"6.000,00", "400,00", "862,43"}) {
      EXPECT_NE(text->find(t), std::string::npos) << t;
    }
  }

  // The taxpayer left in typed-totals mode, then imported again with 7,000.00
  // in March: the whole import puts him back in the mode that reads the lines.
  SetNumber(data_ + "/IMP0120.DBF", "CAL_AUTO", 2);
  const std::string again = FiguresDeclaration(
      "12312312387", false,
      {MonthlyRecord("12312312387", kDependant, 3, 700000, 100000, 20000, 40000)}, {}, kDependant);
  imported = Batch("import " + Folders() + " --yes '" +
                   Source("12312312387-IRPF-A-2020-2019-ORIGI.DEC", again) + "'");
  ASSERT_EQ(imported.rc, 0) << imported.err;
  Outcome calc = Batch("calc " + Folders() + " 12312312387");
  ASSERT_EQ(calc.rc, 0) << calc.err;
  EXPECT_EQ(Figure(calc.out, "I13_04"), "7000.00");
  EXPECT_EQ(Figure(calc.out, "I13_08"), "48000.00");
}

// The name indexes were in an order no xBase engine keeps (accents folded
// into their base letter): an office's other tools walked the banks' name
// index with "BANCO CRÉDIT AGRICOLE" before "BANCO CREFISA" and missed their
// seeks. An outside reader (Perl's XBase::Index) walks the index a fresh
// installation builds in the national order.
TEST_F(BatchTest, AnOutsideReaderWalksTheBanksNameIndexInTheNationalOrder) {
  if (std::system("perl -MXBase::Index -e 1 >/dev/null 2>&1") != 0) GTEST_SKIP() << "no XBase::Index";
  Init();
  const std::string cmd =
      "cd '" + inst_ + "' && perl -MXBase::Index -e '"
      "my $i = XBase::Index->new(\"BANCOSB.CDX\", tag => \"BANCOSB\", type => \"char\") or die;"
      " $i->prepare_select; while (my ($k, $v) = $i->fetch) { print \"$k\\n\" }'";
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::vector<std::string> keys;
  char line[512];
  while (std::fgets(line, sizeof line, p) != nullptr) {
    std::string k(line);
    while (!k.empty() && (k.back() == '\n' || k.back() == ' ')) k.pop_back();
    keys.push_back(k);
  }
  ASSERT_EQ(pclose(p), 0);
  ASSERT_GT(keys.size(), 100u);
  EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end(), core::NationalLess));
  auto at = [&](const std::string& prefix) {
    return std::find_if(keys.begin(), keys.end(),
                        [&](const std::string& k) { return k.rfind(prefix, 0) == 0; }) -
           keys.begin();
  };
  const auto crefisa = at("BANCO CREFISA"), credit = at("BANCO CR\x90" "DIT");
  ASSERT_LT(credit, static_cast<long>(keys.size()));
  EXPECT_LT(crefisa, credit);
}

TEST_F(BatchTest, PrintRendersTheDeclarationToPdf) {
  Init();
  const std::string a = Source("11144477735-IRPF-A-2020-2019-ORIGI.DEC",
                               Declaration("11144477735", "ANA PEREIRA"));
  const std::string b = Source("22233344405-IRPF-A-2020-2019-ORIGI.DEC",
                               Declaration("22233344405", "BRUNO COSTA"));
  ASSERT_EQ(Batch("import " + Folders() + " '" + a + "' '" + b + "'").rc, 0);
  ASSERT_EQ(Batch("calc " + Folders() + " --all").rc, 0);
  const auto before = Snapshot(data_);
  // The last job of the terminal's work folder (its own folder under the
  // installation folder), which a reprint sends again.
  const std::string work = inst_ + "/TRAB99";
  ASSERT_TRUE(std::filesystem::is_directory(work));
  const std::string station_job = work + "/NAO-DOS.TXT";
  WriteAll(station_job, "a station's job\r\n\f");

  struct Case {
    const char* report;
    const char* whom;
    const char* expected_out;
    std::vector<const char*> shown, not_shown;
  };
  const std::vector<Case> cases = {
      // The official layout: the summary titled with the date of the run.
      {"1", "--all", "11144477735\timpresso\n22233344405\timpresso\n",
       {"ANA PEREIRA", "111.444.777-35", "BRUNO COSTA", "222.333.444-05", "RESUMO - "},
       {}},
      // The office's layout, for one taxpayer.
      {"2", "222.333.444-05", "22233344405\timpresso\n",
       {"BRUNO COSTA", "IDENTIFICACAO DO CONTRIBUINTE", "B A L A N C O"},
       {"ANA PEREIRA", "RESUMO - "}},
  };
  for (const Case& c : cases) {
    const std::string pdf = folder_ + "/report" + c.report + ".pdf";
    Outcome o = Batch("print " + Folders() + " --report " + c.report + " --pdf '" + pdf + "' " +
                      c.whom);
    EXPECT_EQ(o.rc, 0) << c.report << "\n" << o.err;
    EXPECT_EQ(o.out, c.expected_out) << c.report;
    EXPECT_EQ(ReadAll(pdf).rfind("%PDF-", 0), 0u) << c.report << ": no PDF";
    EXPECT_NE(PdfPages(pdf), -1) << c.report << ": pdfinfo cannot read " << pdf;
    std::optional<std::string> text = PdfText(pdf, folder_);
    if (text) {
      for (const char* t : c.shown) {
        EXPECT_NE(text->find(t), std::string::npos) << c.report << ": " << t;
      }
      for (const char* t : c.not_shown) {
        EXPECT_EQ(text->find(t), std::string::npos) << c.report << ": " << t;
      }
    }
    EXPECT_TRUE(Snapshot(data_) == before) << c.report << ": printing changed the data folder";
  }
  EXPECT_EQ(ReadAll(station_job), "a station's job\r\n\f") << "the batch wrote over a station's job";
  for (const auto& [name, bytes] : Snapshot(work)) {
    EXPECT_EQ(name.find(".tmp~"), std::string::npos) << name << " left in the work folder";
  }

  // Two taxpayers take more pages than one.
  const int both = PdfPages(folder_ + "/report1.pdf"), one = PdfPages(folder_ + "/report2.pdf");
  if (both > 0) {
    EXPECT_GT(both, one);
  }

  // A CPF not in the register fails and makes the exit non-zero; the others print.
  const std::string mixed = folder_ + "/mixed.pdf";
  Outcome o = Batch("print " + Folders() + " --report 1 --pdf '" + mixed +
                    "' 99999999999 11144477735");
  EXPECT_EQ(o.rc, 1);
  EXPECT_EQ(o.out, "11144477735\timpresso\n");
  EXPECT_NE(o.err.find("99999999999: não impresso: CPF não cadastrado"), std::string::npos)
      << o.err;
  EXPECT_EQ(ReadAll(mixed).rfind("%PDF-", 0), 0u);
}

TEST_F(BatchTest, PrintRefusalsWriteNoPdf) {
  Init();
  const std::string a = Source("11144477735-IRPF-A-2020-2019-ORIGI.DEC",
                               Declaration("11144477735", "ANA PEREIRA"));
  ASSERT_EQ(Batch("import " + Folders() + " '" + a + "'").rc, 0);
  const auto before = Snapshot(data_);
  const std::string pdf = folder_ + "/out.pdf";
  const std::string to_pdf = " --pdf '" + pdf + "' ";

  struct Case {
    const char* what;
    std::string args;
    int rc;
    const char* expected_err;
  };
  const std::vector<Case> cases = {
      {"the DARF, chosen on a screen", "--report 5" + to_pdf + "--all", 1,
       "o relatório 5 não pode ser impresso pela linha de comando (o tipo e o período do DARF"},
      {"a report without batch pages", "--report 12" + to_pdf + "--all", 1,
       "o relatório 12 não pode ser impresso pela linha de comando; a linha de comando imprime "
       "os relatórios 1 e 2"},
      {"only CPFs not registered", "--report 1" + to_pdf + "99999999999", 1,
       "nenhum contribuinte impresso"},
      {"a PDF in a missing folder", "--report 1 --pdf '" + folder_ + "/none/x.pdf' --all", 1,
       "pasta não encontrada"},
      {"no report number", "--report x" + to_pdf + "--all", 2, "--report inválido: x"},
      {"no PDF file", "--report 1 --all", 2, "print precisa de --report e --pdf"},
  };
  for (const Case& c : cases) {
    Outcome o = Batch("print " + Folders() + " " + c.args);
    EXPECT_EQ(o.rc, c.rc) << c.what << "\n" << o.err;
    EXPECT_NE(o.err.find(c.expected_err), std::string::npos) << c.what << "\n" << o.err;
    EXPECT_EQ(o.out, "") << c.what;
    EXPECT_FALSE(std::filesystem::exists(pdf)) << c.what << " wrote a PDF";
    EXPECT_TRUE(Snapshot(data_) == before) << c.what << " changed the data folder";
  }
}

TEST_F(BatchTest, HandoverSealedByTheStandInSealTool) {
  const std::string jar = SealStubJar();
  if (access(jar.c_str(), R_OK) != 0 || std::system("command -v java >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "no stand-in seal tool (" << jar << ") or no java";
  }
  Init();
  const std::string fresh = Source("11144477735-IRPF-A-2020-2019-ORIGI.DEC",
                                   Declaration("11144477735", "ANA PEREIRA", false, false));
  const std::string delivered = Source("22233344405-IRPF-A-2020-2019-ORIGI.DEC",
                                       Declaration("22233344405", "BRUNO COSTA"));
  ASSERT_EQ(Batch("import " + Folders() + " '" + fresh + "' '" + delivered + "'").rc, 0);
  ASSERT_EQ(Batch("calc " + Folders() + " --all").rc, 0);

  struct Case {
    const char* what;
    const char* cpf;
    const char* mode;  // the stand-in's behaviour
    int rc;
    bool seal_ran, sealed;
    const char* expected_err;
  };
  const std::vector<Case> cases = {
      {"a seal tool that fails", "11144477735", "fail", 1, true, false,
       "11144477735: não transferido"},
      {"a sealed document", "11144477735", "", 0, true, true, ""},
      // The question before a second delivery has the batch answer no.
      {"a declaration already delivered", "22233344405", "", 1, false, false,
       "foi entregue na receita"},
  };
  int n = 0;
  for (const Case& c : cases) {
    // The seal tool is looked for in the official program's folder.
    const std::string irpf = folder_ + "/irpf" + std::to_string(++n);
    ASSERT_EQ(mkdir(irpf.c_str(), 0755), 0);
    std::filesystem::copy_file(jar, irpf + "/IHash.jar");
    const std::string log = irpf + "/seal.log";
    Outcome o = Batch("handover " + Folders() + " --irpf '" + irpf + "' " + c.cpf, "",
                      std::string("IHASH_STUB_MODE='") + c.mode + "' IHASH_STUB_LOG='" + log + "'");
    EXPECT_EQ(o.rc, c.rc) << c.what << "\n" << o.err;
    EXPECT_NE(o.err.find(c.expected_err), std::string::npos) << c.what << "\n" << o.err;
    EXPECT_EQ(o.out, c.sealed ? std::string(c.cpf) + "\ttransferido\n" : "") << c.what;
    const std::string doc = irpf + "/" + c.cpf + "/" + c.cpf + "-0000000000";
    EXPECT_EQ(ReadAll(log).find(doc + ".xml") != std::string::npos, c.seal_ran)
        << c.what << ", the seal tool's calls:\n" << ReadAll(log);
    EXPECT_EQ(std::filesystem::exists(doc + ".conf"), c.sealed) << c.what;
    // The index names the declaration only once it is sealed.
    const std::string cpf = c.cpf;
    const std::string shown = "cpf=\"" + cpf.substr(0, 3) + "." + cpf.substr(3, 3) + "." +
                              cpf.substr(6, 3) + "-" + cpf.substr(9) + "\"";
    EXPECT_EQ(ReadAll(irpf + "/iddeclaracoes.xml").find(shown) != std::string::npos, c.sealed)
        << c.what << ": " << shown;
  }
}

// The hand-over wrote the load's work copies and its work document to the
// disk, files made, written and dropped for each table of each taxpayer that
// no other program reads (the seal tool reads the copy in the official
// folder). They now stay in memory, but not when the official folder lies in
// the work folder, where the seal tool would not have found the document.
TEST_F(BatchTest, HandoverKeepsItsWorkFilesOffTheDisk) {
  Init();
  const std::string work = inst_ + "/TRAB99";
  struct Case {
    const char* what;
    std::string cpf, irpf;
    bool work_files_on_disk;
  };
  const std::vector<Case> cases = {
      {"an official folder of its own", "11144477735", folder_ + "/irpf", false},
      {"an official folder in the work folder", "22233344405", work + "/irpf", true},
  };
  std::string files;
  for (const Case& c : cases) {
    files += " '" + Source(c.cpf + "-IRPF-A-2020-2019-ORIGI.DEC",
                           Declaration(c.cpf, "CONTRIBUINTE " + c.cpf, false, false)) + "'";
  }
  ASSERT_EQ(Batch("import " + Folders() + files).rc, 0);
  ASSERT_EQ(Batch("calc " + Folders() + " --all").rc, 0);
  // A seal tool that writes the seal beside the document it finds on the disk.
  const std::string bin = folder_ + "/bin";
  ASSERT_EQ(mkdir(bin.c_str(), 0755), 0);
  WriteAll(bin + "/java", "#!/bin/sh\nf=\"$3\"\n[ -f \"$f\" ] && echo sealed > \"${f%.*}.conf\"\n");
  ASSERT_EQ(chmod((bin + "/java").c_str(), 0755), 0);
  for (const Case& c : cases) {
    std::filesystem::create_directories(c.irpf);
    for (const auto& e : std::filesystem::directory_iterator(work)) {
      if (e.is_regular_file()) std::filesystem::remove(e.path());
    }
    Outcome o = Batch("handover " + Folders() + " --irpf '" + c.irpf + "' " + c.cpf, bin);
    EXPECT_EQ(o.rc, 0) << c.what << "\n" << o.err;
    EXPECT_EQ(o.out, c.cpf + "\ttransferido\n") << c.what;
    EXPECT_TRUE(std::filesystem::exists(c.irpf + "/" + c.cpf + "/" + c.cpf + "-0000000000.conf"))
        << c.what;
    EXPECT_EQ(std::filesystem::exists(work + "/Decla99.xml"), c.work_files_on_disk) << c.what;
    bool work_copies = false;
    for (const auto& e : std::filesystem::directory_iterator(work)) {
      work_copies |= e.path().filename().string().rfind("TMP_", 0) == 0;
    }
    EXPECT_EQ(work_copies, c.work_files_on_disk) << c.what;
  }
}

// Each seal of a hand-over started a Java machine of its own (two per
// taxpayer: the document and the index), most of what a hand-over of a whole
// folder took. A run now seals everything in one machine, through our
// launcher beside the program; a document the seal tool refuses still fails
// its taxpayer alone, and a program without the launcher beside it seals
// each file with a Java of its own, as before.
TEST_F(BatchTest, HandoverSealsTheWholeRunInOneJavaMachine) {
  const std::string jar = SealStubJar();
  const std::string launcher =
      std::filesystem::path(program_).parent_path().string() + "/SealLauncher.jar";
  if (access(jar.c_str(), R_OK) != 0 || access(launcher.c_str(), R_OK) != 0 ||
      std::system("command -v java >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "no stand-in seal tool, no launcher (" << launcher << ") or no java";
  }
  // The same program alone in a folder: no launcher beside it.
  const std::string bare = folder_ + "/bare/dodu2020";
  std::filesystem::create_directories(folder_ + "/bare");
  std::filesystem::copy_file(program_, bare);

  struct Case {
    const char* what;
    std::string program;
    const char* mode;  // the stand-in's behaviour
    int java_starts;
    std::vector<bool> transferred;  // per taxpayer of the case
  };
  const std::vector<Case> cases = {
      {"a run with the launcher", program_, "", 1, {true, true, true}},
      // Java 17 lets the launcher catch the tool's exit: the machine goes on.
      {"a document the tool refuses", program_, "fail:-SECOND-", 1, {true, false, true}},
      {"a program without the launcher", bare, "", 6, {true, true, true}},
  };
  // Three taxpayers of their own per case: a declaration handed over asks
  // before it goes again.
  Init();
  std::vector<std::vector<std::string>> cpfs(cases.size());
  std::string files;
  for (size_t c = 0; c < cases.size(); ++c) {
    for (int t = 0; t < 3; ++t) {
      const std::string base = std::to_string(300000000 + 100 * static_cast<int>(c) + t);
      const std::string cpf = base + *core::CpfDigits(base);
      cpfs[c].push_back(cpf);
      files += " '" + Source(cpf + "-IRPF-A-2020-2019-ORIGI.DEC",
                             Declaration(cpf, "CONTRIBUINTE " + cpf, false, false)) + "'";
    }
  }
  ASSERT_EQ(Batch("import " + Folders() + files).rc, 0);
  ASSERT_EQ(Batch("calc " + Folders() + " --all").rc, 0);

  int n = 0;
  for (const Case& c : cases) {
    const std::string irpf = folder_ + "/irpf" + std::to_string(++n);
    ASSERT_EQ(mkdir(irpf.c_str(), 0755), 0);
    std::filesystem::copy_file(jar, irpf + "/IHash.jar");
    // The refused document is the second taxpayer's: its folder is renamed
    // in the stand-in's eyes by the text it looks for.
    std::string mode = c.mode;
    if (mode == "fail:-SECOND-") mode = "fail:" + cpfs[n - 1][1];
    const std::string starts = irpf + "/starts.log";
    std::string named;
    for (const std::string& cpf : cpfs[n - 1]) named += " " + cpf;
    const std::string saved_program = program_;
    program_ = c.program;
    Outcome o = Batch("handover " + Folders() + " --irpf '" + irpf + "'" + named, "",
                      "IHASH_STUB_MODE='" + mode + "' IHASH_STUB_STARTS='" + starts + "'");
    program_ = saved_program;
    std::string expected_out;
    bool all = true;
    for (size_t t = 0; t < 3; ++t) {
      const std::string& cpf = cpfs[n - 1][t];
      if (c.transferred[t]) expected_out += cpf + "\ttransferido\n";
      all &= c.transferred[t];
      const std::string conf = irpf + "/" + cpf + "/" + cpf + "-0000000000.conf";
      EXPECT_EQ(std::filesystem::exists(conf), c.transferred[t]) << c.what << ": " << cpf;
    }
    EXPECT_EQ(o.rc, all ? 0 : 1) << c.what << "\n" << o.err;
    EXPECT_EQ(o.out, expected_out) << c.what << "\n" << o.err;
    const std::string started = ReadAll(starts);
    EXPECT_EQ(std::count(started.begin(), started.end(), '\n'), c.java_starts) << c.what;
  }
}

// An Env over the real one whose opens of one table fail once a run has
// loaded the declaration (it has read `last_loaded`, the last table a load
// copies): the save stops at that table as when the disk or another station
// refuses it (a save has only the tables whose records it changes).
class SaveBreaker final : public platform::Env {
 public:
  SaveBreaker(platform::Env& base, std::string table, std::string last_loaded)
      : base_(base), table_(std::move(table)), last_loaded_(std::move(last_loaded)) {}
  Result<std::unique_ptr<platform::File>> Open(const std::string& path,
                                               platform::OpenMode mode) override {
    if (path == table_ && loaded_) {
      return Status::IoError(path + ": refused by the test");
    }
    if (path == last_loaded_) loaded_ = true;
    return base_.Open(path, mode);
  }
  bool Exists(const std::string& p) override { return base_.Exists(p); }
  bool IsDirectory(const std::string& p) override { return base_.IsDirectory(p); }
  Status Remove(const std::string& p) override { return base_.Remove(p); }
  Status Rename(const std::string& f, const std::string& t) override { return base_.Rename(f, t); }
  Status CreateDir(const std::string& p) override { return base_.CreateDir(p); }
  Status RemoveDir(const std::string& p) override { return base_.RemoveDir(p); }
  Result<std::vector<platform::DirEntry>> ListDir(const std::string& p) override {
    return base_.ListDir(p);
  }
  Result<uint64_t> FreeSpace(const std::string& p) override { return base_.FreeSpace(p); }
  Result<bool> IsNetworkFilesystem(const std::string& p) override {
    return base_.IsNetworkFilesystem(p);
  }
  Result<platform::SpawnResult> Spawn(const std::vector<std::string>& argv,
                                      const platform::SpawnOptions& o) override {
    return base_.Spawn(argv, o);
  }
  Result<platform::SpawnResult> Wait(int pid) override { return base_.Wait(pid); }
  std::optional<std::string> GetEnv(const std::string& name) override {
    if (name == "TERMINAL" || name == "USUAR" || name == "EQUIP") return std::nullopt;
    return base_.GetEnv(name);
  }
  platform::Clock& clock() override { return base_.clock(); }
  int ProcessId() override { return base_.ProcessId(); }

 private:
  platform::Env& base_;
  std::string table_, last_loaded_;
  bool loaded_ = false;
};

TEST_F(BatchTest, ASaveStoppedMidwayIsReportedAndTheNextRunCompletesIt) {
  Init();
  const std::string a = Source("11144477735-IRPF-A-2020-2019-ORIGI.DEC",
                               Declaration("11144477735", "ANA PEREIRA"));
  ASSERT_EQ(Batch("import " + Folders() + " '" + a + "'").rc, 0);

  std::unique_ptr<platform::Env> posix = platform::NewPosixEnv();
  SaveBreaker env(*posix, data_ + "/IMP0120.DBF", data_ + "/IMP2120.DBF");
  std::ostringstream out, err;
  // The run names its installation in the process environment, as a station
  // finds it; the variable is put back for the tests that follow.
  const char* was = getenv("DIR2020");
  const std::string previous = was != nullptr ? was : "";
  const int rc = RunBatch(env, {"calc", "--installation", inst_, "--data", data_, "11144477735"},
                          out, err);
  if (was != nullptr) {
    setenv("DIR2020", previous.c_str(), 1);
  } else {
    unsetenv("DIR2020");
  }
  EXPECT_EQ(rc, 1);
  EXPECT_EQ(out.str(), "");
  EXPECT_NE(err.str().find("11144477735: o salvamento parou: "), std::string::npos) << err.str();
  // One change: the tables before the refused one are not written either, and
  // the report lists none of them as saved.
  EXPECT_NE(err.str().find("tabelas salvas: -; não salvas: 01 02 03 04 05 06 "), std::string::npos)
      << err.str();
  EXPECT_NE(err.str().find("rode o comando de novo"), std::string::npos) << err.str();

  // The next run finishes the save; the declaration is free again.
  Outcome again = Batch("calc " + Folders() + " 11144477735");
  EXPECT_EQ(again.rc, 0) << again.err;
  EXPECT_EQ(again.out.rfind("CPF=11144477735\n", 0), 0u) << again.out;
  Outcome listed = Batch("list " + Folders());
  EXPECT_EQ(listed.out, "11144477735\tANA PEREIRA\t1\t0.00\n");
  Outcome elsewhere = Batch("calc " + Folders() + " --terminal 07 11144477735");
  EXPECT_EQ(elsewhere.rc, 0) << "the declaration stayed marked open: " << elsewhere.err;
}

// The taxpayer's records of every declaration table of `data`, by table.
std::map<int, std::vector<std::string>> TaxpayerTables(const std::string& data,
                                                       const std::string& cpf) {
  std::unique_ptr<platform::Env> env = platform::NewPosixEnv();
  std::map<int, std::vector<std::string>> out;
  for (const auto& e : std::filesystem::directory_iterator(data)) {
    const std::string name = e.path().filename().string();
    if (name.size() != 11 || name.rfind("IMP", 0) != 0 || name.substr(7) != ".DBF") continue;
    const int number = std::stoi(name.substr(3, 2));
    auto t = store::Table::Open(*env, e.path().string(), store::Sharing::kShared);
    if (!t.ok()) continue;
    for (uint32_t n = 1; n <= (*t)->record_count(); ++n) {
      auto r = (*t)->Read(store::RecNo{n});
      if (r.ok() && !r->deleted() && r->GetTrimmed("CPF").value_or("") == cpf)
        out[number].push_back(r->bytes());
    }
  }
  return out;
}

// An import killed after it had decided the new declaration (its intent log
// synced) and before the tables were written: the next batch run, whatever
// its verb, completes it, so no table keeps the old declaration.
TEST_F(BatchTest, AnImportCutShortIsCompletedByTheNextRun) {
  Init();
  const std::string cpf = "11144477735";
  const std::string old_file =
      Source("OLD-" + cpf + ".DEC", Declaration(cpf, "ANA PEREIRA", false, false));
  it::Rec header = it::Header(2020);
  header.Put(22, cpf).Text(40, 53, "ANA PEREIRA").Text(165, 10, "");
  it::Rec id = it::Identification();
  id.Put(3, cpf).Text(14, 53, "ANA PEREIRA").Put(389, "N");
  it::Rec asset("27", 1110, cpf, ' ');
  asset.Num(14, 2, 11).Put(16, "0").Put(17, "105").Text(20, 512, "CASA").Cents(532, 100).Cents(545, 200);
  it::Rec payment("26", 156, cpf, ' ');
  payment.Num(14, 2, 10).Text(35, 50, "CLINICA").Cents(106, 5000);
  it::Rec end = it::End();
  end.Put(3, cpf);
  const std::string new_file =
      Source("NEW-" + cpf + ".DEC", it::File({header, id, payment, asset, end}));
  ASSERT_EQ(Batch("import " + Folders() + " '" + old_file + "'").rc, 0);
  const auto before = Snapshot(data_);
  const auto old_tables = TaxpayerTables(data_, cpf);
  Outcome imported = Batch("import " + Folders() + " '" + new_file + "'");
  ASSERT_EQ(imported.rc, 0) << imported.err;
  const auto new_tables = TaxpayerTables(data_, cpf);
  ASSERT_NE(old_tables, new_tables);

  // The folder as the killed run left it: the old tables and the log.
  import::DeclarationImage image;
  image.cpf = cpf;
  for (const auto& [number, records] : new_tables) {
    if (number == 1 || number == 9) continue;
    image.tables.push_back({number, false, records});
  }
  image.tables.push_back({1, true, new_tables.at(1)});
  image.tables.push_back({9, true, new_tables.at(9)});
  for (const auto& e : std::filesystem::directory_iterator(data_)) {
    if (!before.count(e.path().filename().string())) std::filesystem::remove(e.path());
  }
  for (const auto& [name, bytes] : before) WriteAll(data_ + "/" + name, bytes);
  ASSERT_EQ(TaxpayerTables(data_, cpf), old_tables);
  std::unique_ptr<platform::Env> env = platform::NewPosixEnv();
  const std::string log = import::DeclarationJournalPath(data_, cpf);
  ASSERT_TRUE(import::WriteDeclarationJournal(*env, log, image).ok());

  Outcome listed = Batch("list " + Folders());
  EXPECT_EQ(listed.rc, 0) << listed.err;
  EXPECT_NE(listed.err.find(cpf + ": interrupted import completed"), std::string::npos) << listed.err;
  EXPECT_FALSE(std::filesystem::exists(log));
  EXPECT_EQ(TaxpayerTables(data_, cpf), new_tables);
}

// Fault: `batch calc --all` killed, or failing a write, left declarations with
// some tables calculated and others not until another calc, and on a full disk
// said "tabelas salvas: -" after writing every register record. Each save is
// now one change under an intent log: the machine stops after N writes of the
// run, or its Nth write fails, for N across the run, and once the next run
// (another process) has started every taxpayer is wholly as imported or wholly
// calculated; a failure says whether it was undone or will be completed.
TEST_F(BatchTest, CalcKilledOrFailingAnywhereLeavesEveryDeclarationWhole) {
  Init();
  const std::vector<std::string> cpfs = {"11144477735", "22233344405"};
  for (const std::string& cpf : cpfs) {
    const std::string file = Source(cpf + ".DEC", RraDeclaration(cpf, "1", 5000000, 120, 20000));
    Outcome o = Batch("import " + Folders() + " '" + file + "'");
    ASSERT_EQ(o.rc, 0) << o.err;
  }
  const std::string saved = folder_ + "/saved";
  for (const char* f : {"/inst", "/data"}) {
    std::filesystem::create_directories(saved + f);
    std::filesystem::copy(folder_ + f, saved + f, std::filesystem::copy_options::recursive);
  }
  auto restore = [&] {
    for (const char* f : {"/inst", "/data"}) {
      std::filesystem::remove_all(folder_ + f);
      std::filesystem::copy(saved + f, folder_ + f, std::filesystem::copy_options::recursive);
    }
  };
  // The register's working time follows the clock and its mark of an open
  // declaration the station (a load cut short leaves it, for the recovery):
  // neither is part of the declaration compared.
  auto tables_of = [&](const std::string& cpf) {
    auto tables = TaxpayerTables(data_, cpf);
    std::unique_ptr<platform::Env> env = platform::NewPosixEnv();
    auto reg = store::Table::Open(*env, data_ + "/IMP0920.DBF", store::Sharing::kShared);
    if (!reg.ok()) return tables;
    for (std::string& bytes : tables[9]) {
      store::Record r((*reg)->shared_layout(), bytes);
      (void)r.PutText("NUSUAT", "");
      (void)r.PutNumber("TEM_USO", core::Decimal());
      bytes = r.bytes();
    }
    return tables;
  };
  std::map<std::string, std::map<int, std::vector<std::string>>> imported, calculated;
  for (const std::string& cpf : cpfs) imported[cpf] = tables_of(cpf);
  ASSERT_EQ(Batch("calc " + Folders() + " --all").rc, 0);
  for (const std::string& cpf : cpfs) {
    calculated[cpf] = tables_of(cpf);
    ASSERT_NE(imported[cpf], calculated[cpf]) << cpf;
  }

  std::unique_ptr<platform::Env> posix = platform::NewPosixEnv();
  const char* was = getenv("DIR2020");
  const std::string previous = was != nullptr ? was : "";
  for (bool crash : {true, false}) {
    bool finished = false;
    for (int n = 0; !finished && n < 20000; n += 1 + n / 5) {
      SCOPED_TRACE((crash ? "crash after write " : "failed write ") + std::to_string(n));
      restore();
      std::ostringstream out, err;
      int rc = 0;
      {
        platform::FaultEnv faulty(*posix);
        if (crash) {
          faulty.CrashAfterWrites(n, n % 3 == 0 ? 0 : 7);
        } else {
          faulty.FailNth(platform::FaultEnv::Op::kWrite, n + 1);
        }
        rc = RunBatch(faulty, {"calc", "--installation", inst_, "--data", data_, "--all"}, out, err);
        finished = crash ? !faulty.crashed() : faulty.failures() == 0;
      }
      if (was != nullptr) {
        setenv("DIR2020", previous.c_str(), 1);
      } else {
        unsetenv("DIR2020");
      }
      if (finished) {
        EXPECT_EQ(rc, 0) << err.str();
      }
      // A save is never reported with a table it did not write.
      const std::string told = err.str();
      EXPECT_EQ(told.find("tabelas salvas: 0"), std::string::npos) << told;

      Outcome next = Batch("list " + Folders());
      EXPECT_EQ(next.rc, 0) << next.err;
      for (const std::string& cpf : cpfs) {
        const auto now = tables_of(cpf);
        const bool is_old = now == imported[cpf], is_new = now == calculated[cpf];
        EXPECT_TRUE(is_old || is_new) << cpf << "\n" << told << next.err;
        if (rc == 0) {
          EXPECT_TRUE(is_new) << cpf;
        }
        // The taxpayer's own line says what became of its save.
        const size_t at = told.find(cpf + ": o salvamento parou");
        if (at == std::string::npos) continue;
        const std::string line = told.substr(at, told.find('\n', at) - at);
        if (line.find("desfeito: nada foi gravado") != std::string::npos) {
          EXPECT_TRUE(is_old) << line;
        }
        if (line.find("completada no próximo início") != std::string::npos) {
          EXPECT_TRUE(is_new) << line;
        }
      }
    }
    EXPECT_TRUE(finished);
  }
}

// Every live record of every declaration table of `data`, by CPF and table.
std::map<std::string, std::map<int, std::vector<std::string>>> EveryTaxpayersTables(
    const std::string& data) {
  std::unique_ptr<platform::Env> env = platform::NewPosixEnv();
  std::map<std::string, std::map<int, std::vector<std::string>>> out;
  for (const auto& e : std::filesystem::directory_iterator(data)) {
    const std::string name = e.path().filename().string();
    if (name.size() != 11 || name.rfind("IMP", 0) != 0 || name.substr(7) != ".DBF") continue;
    const int number = std::stoi(name.substr(3, 2));
    auto t = store::Table::Open(*env, e.path().string(), store::Sharing::kShared);
    if (!t.ok()) continue;
    for (uint32_t n = 1; n <= (*t)->record_count(); ++n) {
      auto r = (*t)->Read(store::RecNo{n});
      if (r.ok() && !r->deleted()) out[r->GetTrimmed("CPF").value_or("")][number].push_back(r->bytes());
    }
  }
  return out;
}

// A batch import tells a taxpayer converted only once the group of
// declarations holding it is durable (one sync for the group). Killed at a
// random moment, an import of a thousand files leaves every taxpayer it
// reported converted wholly imported once the next run has completed what the
// journals decided, and every other taxpayer wholly imported or absent: the
// same records, table by table, as an import of the same files run to its end.
TEST_F(BatchTest, AnImportKilledAtRandomKeepsEveryTaxpayerItReportedConverted) {
  constexpr int kFiles = 1000;
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  Init();
  std::string files;
  std::vector<std::string> cpfs;
  for (int i = 0; i < kFiles; ++i) {
    const std::string base = std::to_string(400000000 + i);
    const std::string cpf = base + *core::CpfDigits(base);
    const std::string name = "CONTRIBUINTE " + std::to_string(i);
    it::Rec header = it::Header(2020);
    header.Put(22, cpf).Text(40, 53, name).Text(165, 10, "");
    it::Rec id = it::Identification();
    id.Put(3, cpf).Text(14, 53, name).Put(389, "N");
    std::vector<it::Rec> recs = {header, id};
    if (i % 2 == 0) {
      it::Rec payment("26", 156, cpf, ' ');
      payment.Num(14, 2, 10).Text(35, 50, "CLINICA").Cents(106, 5000 + i);
      recs.push_back(payment);
    }
    for (int a = 0; a <= i % 3; ++a) {
      it::Rec asset("27", 1110, cpf, ' ');
      asset.Num(14, 2, 11).Put(16, "0").Put(17, "105").Text(20, 512, "BEM " + std::to_string(a));
      asset.Cents(532, 100 * a).Cents(545, 200 + i);
      recs.push_back(asset);
    }
    it::Rec end = it::End();
    end.Put(3, cpf);
    recs.push_back(end);
    cpfs.push_back(cpf);
    files += " '" + Source(cpf + "-IRPF-A-2020-2019-ORIGI.DEC", it::File(recs)) + "'";
  }
  // The reference: the same files imported to the end into a folder of their own.
  const std::string reference = folder_ + "/reference";
  ASSERT_EQ(Batch("init --installation '" + inst_ + "' --data '" + reference + "'").rc, 0);
  Outcome whole = Batch("import --installation '" + inst_ + "' --data '" + reference + "'" + files);
  ASSERT_EQ(whole.rc, 0) << std::regex_replace(whole.out, std::regex("[0-9]+\tconvertido\n"), "");
  const auto imported = EveryTaxpayersTables(reference);
  ASSERT_EQ(imported.size(), cpfs.size());

  // The run killed once it has told some taxpayers converted, a little later.
  const std::string out = folder_ + "/killed.txt";
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const std::string cmd = "exec env -u DIR2020 -u TERMINAL -u DODU_REFDATA '" + program_ +
                            "' batch import " + Folders() + files + " >'" + out + "' 2>/dev/null";
    execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  const size_t told = std::uniform_int_distribution<size_t>(0, kFiles * 3 / 4)(random);
  int status = 0;
  bool ended = false;
  while (!ended) {
    const std::string lines = ReadAll(out);
    if (static_cast<size_t>(std::count(lines.begin(), lines.end(), '\n')) >= told) break;
    ended = waitpid(pid, &status, WNOHANG) == pid;
    if (!ended) usleep(1000);
  }
  if (!ended) {
    usleep(std::uniform_int_distribution<int>(0, 30000)(random));
    kill(pid, SIGKILL);
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
  }
  std::set<std::string> converted;
  std::istringstream said(ReadAll(out));
  for (std::string line; std::getline(said, line);) {
    const size_t tab = line.find('\t');
    ASSERT_NE(tab, std::string::npos) << line;
    ASSERT_EQ(line.substr(tab + 1), "convertido") << line;
    converted.insert(line.substr(0, tab));
  }
  SCOPED_TRACE(std::to_string(converted.size()) + " told converted before the kill");

  // The next run completes what the journals decided.
  Outcome listed = Batch("list " + Folders());
  ASSERT_EQ(listed.rc, 0) << listed.err;
  const auto after = EveryTaxpayersTables(data_);
  int mixed = 0, lost = 0;
  for (const std::string& cpf : cpfs) {
    const auto found = after.find(cpf);
    const bool absent = found == after.end();
    const bool whole_new = !absent && found->second == imported.at(cpf);
    if (!absent && !whole_new && ++mixed <= 3) ADD_FAILURE() << cpf << " is neither absent nor whole";
    if (converted.count(cpf) && !whole_new && ++lost <= 3) ADD_FAILURE() << cpf << " was told converted";
  }
  EXPECT_EQ(mixed, 0);
  EXPECT_EQ(lost, 0);
  // No one else in the tables.
  for (const auto& [cpf, tables] : after) {
    EXPECT_TRUE(imported.count(cpf)) << "records of " << cpf;
  }
}

// A missing declaration table was recreated empty and the loss saved by
// `calc`; a zeroed index page was believed ("no record 0", "not registered",
// a second register record on import). Both now stop the run with their
// message and nothing written, and `reindex` repairs the index.
TEST_F(BatchTest, MissingTableAndDamagedIndexAreRefusedAndReindexRepairs) {
  Init();
  const std::string good = Source("11144477735-IRPF-A-2020-2019-ORIGI.DEC",
                                  Declaration("11144477735", "ANA PEREIRA"));
  ASSERT_EQ(Batch("import " + Folders() + " '" + good + "'").rc, 0);
  const std::string table = data_ + "/IMP0320.DBF";
  const std::string kept = ReadAll(table);
  ASSERT_FALSE(kept.empty());
  std::filesystem::remove(table);
  const auto without = Snapshot(data_);
  Outcome calc = Batch("calc " + Folders() + " --all");
  EXPECT_EQ(calc.rc, 1) << calc.out;
  EXPECT_NE(calc.err.find("Falta o arquivo IMP0320.DBF"), std::string::npos) << calc.err;
  EXPECT_TRUE(Snapshot(data_) == without) << "a missing table was recreated";
  WriteAll(table, kept);

  {
    std::fstream cdx(data_ + "/IMP0920.CDX", std::ios::in | std::ios::out | std::ios::binary);
    ASSERT_TRUE(cdx.good());
    unsigned char tag[4] = {};
    cdx.seekg(1536);
    cdx.read(reinterpret_cast<char*>(tag), 4);
    const uint32_t root = tag[0] | (tag[1] << 8) | (tag[2] << 16) | (uint32_t{tag[3]} << 24);
    cdx.seekp(root);
    const std::string zeros(512, '\0');
    cdx.write(zeros.data(), 512);
  }
  const auto damaged = Snapshot(data_);
  for (const std::string& args : {"list " + Folders(), "import " + Folders() + " '" + good + "'"}) {
    Outcome o = Batch(args);
    EXPECT_EQ(o.rc, 1) << args << "\n" << o.out;
    EXPECT_NE((o.out + o.err).find("index damaged"), std::string::npos) << args << "\n" << o.out << o.err;
    EXPECT_TRUE(Snapshot(data_) == damaged) << args << " wrote over a damaged index";
  }
  Outcome reindexed = Batch("reindex " + Folders());
  EXPECT_EQ(reindexed.rc, 0) << reindexed.err;
  EXPECT_EQ(reindexed.out, "reindexed\t" + data_ + "\n");
  Outcome listed = Batch("list " + Folders());
  EXPECT_EQ(listed.rc, 0) << listed.err;
  EXPECT_EQ(listed.out.rfind("11144477735\tANA PEREIRA\t", 0), 0u) << listed.out;
  EXPECT_EQ(std::count(listed.out.begin(), listed.out.end(), '\n'), 1);
}

// One taxpayer in two files of one import: which one stayed depended on the
// folders' and names' order. The file named later on the command line wins,
// whichever order the names sort in. A folder or an over-long name was told
// as "arquivo não encontrado", and a FIFO hung the run.
TEST_F(BatchTest, ATaxpayerInTwoFilesGetsTheOneNamedLater) {
  Init();
  ASSERT_EQ(mkdir((folder_ + "/src2").c_str(), 0755), 0);
  const std::string first = Source("A.DEC", Declaration("11144477735", "ANA PRIMEIRA"));
  const std::string second = folder_ + "/src2/Z.DEC";
  WriteAll(second, Declaration("11144477735", "ANA SEGUNDA"));
  for (const auto& [a, b, name] : {std::tuple{first, second, "ANA SEGUNDA"},
                                   std::tuple{second, first, "ANA PRIMEIRA"}}) {
    Outcome o = Batch("import " + Folders() + " --yes '" + a + "' '" + b + "'");
    EXPECT_EQ(o.rc, 0) << o.err;
    EXPECT_EQ(o.out, "11144477735\tconvertido\n");
    Outcome listed = Batch("list " + Folders());
    EXPECT_EQ(listed.out.rfind(std::string("11144477735\t") + name + "\t", 0), 0u) << listed.out;
  }
  // Operands that are no declaration: each told as what it is, the run fails
  // and does not hang (a FIFO blocked it for ever).
  const std::string fifo = folder_ + "/src2/P.DEC";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  struct Case {
    std::string operand;
    const char* told;
  };
  for (const Case& c : {Case{folder_ + "/src2", "é uma pasta, não um arquivo de declaração"},
                        Case{folder_ + "/" + std::string(300, 'x') + ".DEC", "nome de arquivo longo demais"},
                        Case{fifo, "P.DEC"}}) {
    Outcome o = Batch("import " + Folders() + " '" + c.operand + "'");
    EXPECT_EQ(o.rc, 1) << c.operand;
    EXPECT_NE((o.out + o.err).find(c.told), std::string::npos) << o.out << o.err;
  }
}

// A departure declaration exited 0 importing nothing and saying nothing on
// standard output: declined without --yes, it is a line of its own and a
// failed run; with --yes it is converted.
TEST_F(BatchTest, ADepartureDeclarationIsNamedWhenNotConverted) {
  Init();
  it::Rec header = it::Header(2020);
  header.Put(22, "11144477735").Put(17, "2420");
  it::Rec id = it::Identification();
  id.Put(3, "11144477735").Put(389, "N");
  it::Rec end = it::End();
  end.Put(3, "11144477735");
  const std::string file = Source("11144477735-IRPF-A-2020-2019-SAIDA.DEC", it::File({header, id, end}));
  const auto before = Snapshot(data_);
  Outcome no = Batch("import " + Folders() + " '" + file + "'");
  EXPECT_EQ(no.rc, 1);
  EXPECT_EQ(no.out, "11144477735\tdeclaração de saída definitiva não convertida (--yes a converte em "
                    "retificadora)\n");
  EXPECT_TRUE(Snapshot(data_) == before);
  Outcome yes = Batch("import " + Folders() + " --yes '" + file + "'");
  EXPECT_EQ(yes.rc, 0) << yes.err;
  EXPECT_EQ(yes.out, "11144477735\tconvertido\n");
}

// Every save of a calc wrote the intent log and synced every declaration
// table, and the register was written twice (the mark of an open declaration,
// then its clearing, with the working time grown by the second the run
// crossed), though nothing of the declaration had changed; and the register's
// quota due (DFQUOTA) was taken before the save's calculation, so the first
// calc after an import left 0.00 there and the next one wrote the quota. A
// calc of an unchanged declaration now leaves every file of the data folder
// as it was, its time of change included.
TEST_F(BatchTest, CalcOfUnchangedDeclarationsWritesNothing) {
  Init();
  std::string files;
  for (const std::string cpf : {"11144477735", "22233344405"}) {
    files += " '" + Source(cpf + ".DEC", RraDeclaration(cpf, "1", 5000000, 120, 20000)) + "'";
  }
  ASSERT_EQ(Batch("import " + Folders() + files).rc, 0);
  ASSERT_EQ(Batch("calc " + Folders() + " --all").rc, 0);
  auto state = [&] {
    std::map<std::string, std::pair<std::string, std::filesystem::file_time_type>> files;
    for (const auto& [name, bytes] : Snapshot(data_)) {
      files[name] = {bytes, std::filesystem::last_write_time(data_ + "/" + name)};
    }
    return files;
  };
  const auto calculated = state();
  const Outcome first = Batch("calc " + Folders() + " --all");
  // Past a second of the clock: a working time counted would show.
  sleep(1);
  const Outcome again = Batch("calc " + Folders() + " --all");
  EXPECT_EQ(again.rc, 0) << again.err;
  EXPECT_EQ(again.out, first.out);
  const auto now = state();
  EXPECT_EQ(now.size(), calculated.size());
  for (const auto& [name, was] : calculated) {
    auto it = now.find(name);
    ASSERT_NE(it, now.end()) << name;
    EXPECT_TRUE(it->second.first == was.first) << name << " changed";
    EXPECT_TRUE(it->second.second == was.second) << name << " was written";
  }
}

// A run keeps what it can from one taxpayer to the next (the work copies,
// emptied and filled again; the tables it opens): nothing of one taxpayer may
// reach the next. Two unlike declarations (one with income received
// cumulatively, one without) calculated in one run give each the figures it
// gets alone, and the run writes nothing the runs alone had not written. The
// work copies of a calc stay in memory: none is left in the terminal's work
// folder.
TEST_F(BatchTest, TaxpayersOfOneRunGetTheFiguresEachGetsAlone) {
  Init();
  const std::string rra = "11144477735", plain = "22233344405";
  const std::string a = Source(rra + ".DEC", RraDeclaration(rra, "2", 9000000, 240, 70000));
  const std::string b = Source(plain + ".DEC", Declaration(plain, "BRUNO COSTA"));
  ASSERT_EQ(Batch("import " + Folders() + " '" + a + "' '" + b + "'").rc, 0);
  const Outcome alone_a = Batch("calc " + Folders() + " " + rra);
  const Outcome alone_b = Batch("calc " + Folders() + " " + plain);
  ASSERT_EQ(alone_a.rc, 0) << alone_a.err;
  ASSERT_EQ(alone_b.rc, 0) << alone_b.err;
  // The figures themselves differ (past each one's CPF line).
  ASSERT_NE(alone_a.out.substr(alone_a.out.find('\n')), alone_b.out.substr(alone_b.out.find('\n')));
  const auto tables_a = TaxpayerTables(data_, rra);
  const auto tables_b = TaxpayerTables(data_, plain);

  for (const char* order : {"--all", "22233344405 11144477735"}) {
    const Outcome both = Batch("calc " + Folders() + " " + order);
    EXPECT_EQ(both.rc, 0) << order << "\n" << both.err;
    const bool rra_first = std::string(order) == "--all";
    EXPECT_EQ(both.out, rra_first ? alone_a.out + alone_b.out : alone_b.out + alone_a.out) << order;
    EXPECT_TRUE(TaxpayerTables(data_, rra) == tables_a) << order;
    EXPECT_TRUE(TaxpayerTables(data_, plain) == tables_b) << order;
  }
  for (const auto& e : std::filesystem::directory_iterator(inst_ + "/TRAB99")) {
    EXPECT_NE(e.path().filename().string().rfind("TMP_", 0), 0u) << e.path() << " left on disk";
  }
}

// Another station's doing at a moment of a run: `change` runs once, just
// before the run opens the first file for which `when` answers true.
class ChangedMeanwhile final : public platform::Env {
 public:
  ChangedMeanwhile(platform::Env& base, std::function<bool(const std::string&)> when,
                   std::function<Status()> change)
      : base_(base), when_(std::move(when)), change_(std::move(change)) {}
  Result<std::unique_ptr<platform::File>> Open(const std::string& path,
                                               platform::OpenMode mode) override {
    if (!changed_ && when_(path)) {
      changed_ = true;
      DODU_RETURN_IF_ERROR(change_());
    }
    return base_.Open(path, mode);
  }
  bool Exists(const std::string& p) override { return base_.Exists(p); }
  bool IsDirectory(const std::string& p) override { return base_.IsDirectory(p); }
  Status Remove(const std::string& p) override { return base_.Remove(p); }
  Status Rename(const std::string& f, const std::string& t) override { return base_.Rename(f, t); }
  Status CreateDir(const std::string& p) override { return base_.CreateDir(p); }
  Status RemoveDir(const std::string& p) override { return base_.RemoveDir(p); }
  Result<std::vector<platform::DirEntry>> ListDir(const std::string& p) override {
    return base_.ListDir(p);
  }
  Result<uint64_t> FreeSpace(const std::string& p) override { return base_.FreeSpace(p); }
  Result<bool> IsNetworkFilesystem(const std::string& p) override {
    return base_.IsNetworkFilesystem(p);
  }
  Result<platform::SpawnResult> Spawn(const std::vector<std::string>& argv,
                                      const platform::SpawnOptions& o) override {
    return base_.Spawn(argv, o);
  }
  Result<platform::SpawnResult> Wait(int pid) override { return base_.Wait(pid); }
  std::optional<std::string> GetEnv(const std::string& name) override {
    if (name == "TERMINAL" || name == "USUAR" || name == "EQUIP") return std::nullopt;
    return base_.GetEnv(name);
  }
  platform::Clock& clock() override { return base_.clock(); }
  int ProcessId() override { return base_.ProcessId(); }
  bool changed() const { return changed_; }

 private:
  platform::Env& base_;
  std::function<bool(const std::string&)> when_;
  std::function<Status()> change_;
  bool changed_ = false;
};

// RunBatch in this process over `env`, DIR2020 as it was before.
int RunBatchHere(platform::Env& env, const std::vector<std::string>& args, std::ostream& out,
                 std::ostream& err) {
  const char* was = getenv("DIR2020");
  const std::string previous = was != nullptr ? was : "";
  const int rc = RunBatch(env, args, out, err);
  if (was != nullptr) {
    setenv("DIR2020", previous.c_str(), 1);
  } else {
    unsetenv("DIR2020");
  }
  return rc;
}

// The register record of taxpayer `cpf` marked open on terminal 07, as
// another station that opens the declaration marks it.
Status MarkOpenOn07(platform::Env& env, const std::string& data, const std::string& cpf) {
  auto t = store::Table::Open(env, data + "/IMP0920.DBF", store::Sharing::kShared);
  if (!t.ok()) return t.status();
  for (uint32_t n = 1; n <= (*t)->record_count(); ++n) {
    auto r = (*t)->Read(store::RecNo{n});
    if (!r.ok() || r->GetTrimmed("CPF").value_or("") != cpf) continue;
    DODU_RETURN_IF_ERROR((*t)->LockRecord(store::RecNo{n}));
    DODU_RETURN_IF_ERROR(r->PutText("NUSUAT", "07"));
    DODU_RETURN_IF_ERROR((*t)->Write(store::RecNo{n}, *r));
    (*t)->UnlockRecord(store::RecNo{n});
  }
  return Status::Ok();
}

// A calc no longer marks the register while a declaration is open in it (its
// save follows at once); a station that opened the declaration in between
// would have lost its mark to the save, and its own save would later have
// overwritten the calc's. The save now refuses such a declaration and leaves
// it, and the other station's mark, as they were.
TEST_F(BatchTest, CalcRefusesADeclarationAnotherTerminalOpenedBeforeItsSave) {
  Init();
  const std::string cpf = "11144477735";
  const std::string a = Source(cpf + ".DEC", RraDeclaration(cpf, "1", 5000000, 120, 20000));
  ASSERT_EQ(Batch("import " + Folders() + " '" + a + "'").rc, 0);
  const auto imported = TaxpayerTables(data_, cpf);

  std::unique_ptr<platform::Env> posix = platform::NewPosixEnv();
  // When the run's save first opens the register (the load has read table
  // 21, the last table it copies, by then): another station opened the
  // declaration between the run's load and its save.
  bool loaded = false;
  ChangedMeanwhile env(
      *posix,
      [&](const std::string& path) {
        if (path == data_ + "/IMP2120.DBF") loaded = true;
        return loaded && path == data_ + "/IMP0920.DBF";
      },
      [&] { return MarkOpenOn07(*posix, data_, cpf); });
  std::ostringstream out, err;
  const int rc =
      RunBatchHere(env, {"calc", "--installation", inst_, "--data", data_, cpf}, out, err);
  ASSERT_TRUE(env.changed());
  EXPECT_EQ(rc, 1);
  EXPECT_EQ(out.str(), "");
  EXPECT_NE(err.str().find(cpf + ": o salvamento parou: "), std::string::npos) << err.str();
  EXPECT_NE(err.str().find("opened on terminal 07"), std::string::npos) << err.str();
  auto now = TaxpayerTables(data_, cpf);
  ASSERT_EQ(now[9].size(), 1u);
  std::unique_ptr<platform::Env> reader = platform::NewPosixEnv();
  auto reg = store::Table::Open(*reader, data_ + "/IMP0920.DBF", store::Sharing::kShared);
  ASSERT_TRUE(reg.ok());
  store::Record r((*reg)->shared_layout(), now[9][0]);
  EXPECT_EQ(r.GetTrimmed("NUSUAT").value_or(""), "07");
  (void)r.PutText("NUSUAT", "");
  now[9][0] = r.bytes();
  EXPECT_TRUE(now == imported) << "the refused save wrote the declaration";
}

// A run opens the shared tables afresh for every taxpayer and keeps what it
// found of an order's check from one taxpayer to the next while the files stay
// as they were. A change another station makes between two taxpayers is seen
// by the second: a row written through the store is what its load reads (its
// save leaves the change there), and a key another program changed without
// the index stops that taxpayer as a damaged index instead of leaving the row
// out of the figures.
TEST_F(BatchTest, ACalcRunSeesWhatAnotherStationChangedBetweenTwoTaxpayers) {
  Init();
  const std::string first = "11144477735", second = "22233344405";
  const std::string a = Source(first + ".DEC", RraDeclaration(first, "1", 5000000, 120, 20000));
  const std::string b = Source(second + ".DEC", RraDeclaration(second, "2", 9000000, 240, 70000));
  ASSERT_EQ(Batch("import " + Folders() + " '" + a + "' '" + b + "'").rc, 0);
  ASSERT_EQ(Batch("calc " + Folders() + " " + first + " " + second).rc, 0);
  // A table other than the register and table 01 where the second has a row.
  const auto rows = TaxpayerTables(data_, second);
  int table = 0;
  for (const auto& [n, records] : rows) {
    if (n != 1 && n != 9 && !records.empty()) {
      table = n;
      break;
    }
  }
  ASSERT_NE(table, 0) << "the second taxpayer has rows in no other table";
  const std::string path = data_ + "/IMP" + (table < 10 ? "0" : "") + std::to_string(table) + "20.DBF";
  // The tables' files settled (their change time a second old), as between
  // the runs of an office: only then does a run keep an order's check.
  usleep(1100 * 1000);
  std::unique_ptr<platform::Env> posix = platform::NewPosixEnv();
  // The table's lock file is the first file an open of the table opens: a
  // change made then comes before the run holds the table.
  const std::string lock_path = path + ".LCK";
  auto opens_of_table = [&](int* count) {
    return [&lock_path, count](const std::string& p) { return p == lock_path && ++*count == 0; };
  };
  // How often a run of the first taxpayer alone opens the table.
  int first_alone = 0;
  {
    ChangedMeanwhile counting(*posix, opens_of_table(&first_alone), [] { return Status::Ok(); });
    std::ostringstream out, err;
    ASSERT_EQ(RunBatchHere(counting, {"calc", "--installation", inst_, "--data", data_, first},
                           out, err),
              0)
        << err.str();
  }
  ASSERT_GT(first_alone, 0);

  // A row of taxpayer `cpf` in `table` changed by `change` (a station given
  // the table open shared and the row's number).
  auto change_row = [&](const std::string& cpf,
                        const std::function<Status(store::Table&, store::RecNo)>& change) {
    auto t = store::Table::Open(*posix, path, store::Sharing::kShared);
    if (!t.ok()) return t.status();
    for (uint32_t n = 1; n <= (*t)->record_count(); ++n) {
      auto r = (*t)->Read(store::RecNo{n});
      if (r.ok() && !r->deleted() && r->GetTrimmed("CPF").value_or("") == cpf) {
        return change(**t, store::RecNo{n});
      }
    }
    return Status::NotFound("no row of " + cpf);
  };
  // A field of the row outside its table's keys and figures: its last text field.
  std::string field;
  {
    auto t = store::Table::Open(*posix, path, store::Sharing::kShared);
    ASSERT_TRUE(t.ok());
    for (const store::FieldSpec& f : (*t)->layout().fields()) {
      if (f.type == store::FieldType::kChar && f.name != "CPF") field = f.name;
    }
  }
  ASSERT_FALSE(field.empty());
  std::string written;
  auto through_the_store = [&](store::Table& t, store::RecNo n) -> Status {
    DODU_RETURN_IF_ERROR(t.LockRecord(n));
    DODU_ASSIGN_OR_RETURN(store::Record r, t.Read(n));
    DODU_RETURN_IF_ERROR(r.PutText(field, "MUDADO EM OUTRO TERMINAL"));
    written = r.bytes();
    Status st = t.Write(n, r);
    t.UnlockRecord(n);
    return st;
  };
  // The first taxpayer's row given to the second, its index entry left
  // under the first: only a whole comparison of the order finds it.
  auto key_without_index = [&](store::Table& t, store::RecNo n) -> Status {
    DODU_ASSIGN_OR_RETURN(store::Record r, t.Read(n));
    DODU_RETURN_IF_ERROR(r.PutText("CPF", second));
    return t.file().WriteRecord(n, r.bytes());
  };
  struct Case {
    const char* change;
    std::string row_of;
    std::function<Status(store::Table&, store::RecNo)> make;
    bool second_fails;
  };
  const Case cases[] = {
      {"a row written through the store", second, through_the_store, false},
      {"a key changed without the index", first, key_without_index, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    int opens = -(first_alone + 1);
    Status made = Status::Invalid("not made");
    ChangedMeanwhile env(*posix, opens_of_table(&opens), [&] {
      made = change_row(c.row_of, c.make);
      return made;
    });
    std::ostringstream out, err;
    const int rc = RunBatchHere(
        env, {"calc", "--installation", inst_, "--data", data_, first, second}, out, err);
    ASSERT_TRUE(env.changed());
    ASSERT_TRUE(made.ok()) << made.ToString();
    EXPECT_NE(out.str().find(first), std::string::npos) << out.str();
    if (c.second_fails) {
      EXPECT_EQ(rc, 1);
      EXPECT_EQ(out.str().find(second), std::string::npos) << out.str();
      EXPECT_NE(err.str().find("index damaged"), std::string::npos) << err.str();
      continue;
    }
    EXPECT_EQ(rc, 0) << err.str();
    EXPECT_NE(out.str().find(second), std::string::npos) << out.str();
    const auto now = TaxpayerTables(data_, second);
    ASSERT_TRUE(now.count(table));
    EXPECT_NE(std::find(now.at(table).begin(), now.at(table).end(), written), now.at(table).end())
        << "the run's save put the row back as it was before the change";
  }
}

}  // namespace
}  // namespace dodu::batch

namespace dodu::batch {
namespace {

// Fault: the spouse's figures stayed those of the declaration's own last
// save; calc now takes what the spouse's last save left in the register (the
// cash balance follows the spouse's), and writes nothing to the spouse's
// register.
TEST_F(BatchTest, CalcFollowsTheSpousesLastSave) {
  Init();
  const std::string a = Source("11144477735-IRPF-A-2020-2019-ORIGI.DEC",
                               Declaration("11144477735", "ANA PEREIRA"));
  const std::string b = Source("22233344405-IRPF-A-2020-2019-ORIGI.DEC",
                               Declaration("22233344405", "BRUNO COSTA"));
  ASSERT_EQ(Batch("import " + Folders() + " '" + a + "' '" + b + "'").rc, 0);
  SetRegister("11144477735", {{"CPFCONJU", "22233344405"}, {"I9_4", "S"}, {"I9_5", "N"}});
  SetRegister("22233344405", {{"CPFCONJU", "11144477735"}, {"USAPADRAO", "N"},
                              {"I13_20", "50000.00"}, {"I13_44", "1000.00"},
                              {"I13_45", "2000.00"}, {"I13_35", "3000.00"},
                              {"EXGSUSP", "0.00"}, {"SALDO", "7000.00"}});
  Outcome first = Batch("calc " + Folders() + " 11144477735");
  ASSERT_EQ(first.rc, 0) << first.err;

  // The spouse's declaration changed and saved.
  SetRegister("22233344405", {{"I13_20", "80000.00"}, {"I13_44", "1500.00"},
                              {"SALDO", "9500.00"}});
  Outcome second = Batch("calc " + Folders() + " 11144477735");
  ASSERT_EQ(second.rc, 0) << second.err;
  EXPECT_EQ(FigureNumber(second.out, "SALDO") - FigureNumber(first.out, "SALDO"),
            *core::Decimal::Parse("2500.00"))
      << first.out << second.out;
  // I13_43 carries the spouse's official income (I9_2).
  EXPECT_GT(FigureNumber(second.out, "I13_43"), FigureNumber(first.out, "I13_43")) << second.out;
  // The spouse's register is as the spouse's save left it.
  EXPECT_EQ(RegisterNumber("22233344405", "I13_20"), *core::Decimal::Parse("80000.00"));
  EXPECT_EQ(RegisterText("22233344405", "DIRCONJU"), "");
}

}  // namespace
}  // namespace dodu::batch

namespace dodu::batch {
namespace {

// A declaration with one company income of `income_cents`, `withheld_cents`
// of it withheld: much withheld is a refund, nothing withheld a debt.
std::string IncomeDeclaration(const std::string& cpf, const std::string& name,
                              int64_t income_cents, int64_t withheld_cents) {
  it::Rec header = it::Header(2020);
  header.Put(22, cpf).Text(40, 53, name);
  it::Rec id = it::Identification();
  id.Put(3, cpf).Text(14, 53, name).Put(389, "N");
  it::Rec r21("21", 170, cpf, '0');
  r21.Put(14, "11222333000181").Text(28, 60, "EMPRESA").Cents(88, income_cents);
  r21.Cents(127, withheld_cents).Put(140, "00000000");
  it::Rec end = it::End();
  end.Put(3, cpf);
  return it::File({header, id, r21, end});
}

// Fault: an import over a calculated declaration kept the old calculation's
// figures: `list` showed the old file's refund beside the new file's debt
// until somebody ran calc. The import now calculates it again, its work
// copies in memory (their syncs cost a re-import ten syncs a declaration).
TEST_F(BatchTest, ImportOverACalculatedDeclarationCalculatesItAgain) {
  Init();
  const std::string cpf = "11144477735";
  const std::string refund = Source("11144477735-IRPF-A-2020-2019-ORIGI.DEC",
                                    IncomeDeclaration(cpf, "ANA PEREIRA", 10000000, 3000000));
  ASSERT_EQ(Batch("import " + Folders() + " '" + refund + "'").rc, 0);
  Outcome first = Batch("calc " + Folders() + " " + cpf);
  ASSERT_EQ(first.rc, 0) << first.err;
  ASSERT_LT(FigureNumber(first.out, "IMPPGRE"), core::Decimal()) << first.out;

  std::filesystem::create_directory(folder_ + "/src2");
  const std::string debt = folder_ + "/src2/11144477735-IRPF-A-2020-2019-RETIF.DEC";
  WriteAll(debt, IncomeDeclaration(cpf, "ANA PEREIRA", 10000000, 0));
  Outcome imported = Batch("import " + Folders() + " '" + debt + "'");
  ASSERT_EQ(imported.rc, 0) << imported.err;
  EXPECT_EQ(imported.out, cpf + "\tconvertido\n");
  // Its work copies stayed in memory, as a calc's do.
  for (const auto& e : std::filesystem::directory_iterator(inst_ + "/TRAB99")) {
    EXPECT_NE(e.path().filename().string().rfind("TMP_", 0), 0u) << e.path() << " left on disk";
  }

  // What list shows right after the import is what a calc finds.
  const core::Decimal listed = RegisterNumber(cpf, "IMPPGRE");
  EXPECT_GT(listed, core::Decimal());
  Outcome again = Batch("calc " + Folders() + " " + cpf);
  ASSERT_EQ(again.rc, 0) << again.err;
  EXPECT_EQ(listed, FigureNumber(again.out, "IMPPGRE")) << again.out;
  EXPECT_NE(Batch("list " + Folders()).out.find(cpf + "\tANA PEREIRA\t1\t" + Figure(again.out, "IMPPGRE")),
            std::string::npos);
}

// Fault: the PDF was written through a rename over whatever had the name, so
// a device node (or a link, or a FIFO) was replaced by the PDF. Only a
// regular file is replaced now; anything else is refused and left as it was.
TEST_F(BatchTest, PrintReplacesOnlyARegularFile) {
  Init();
  const std::string a = Source("11144477735-IRPF-A-2020-2019-ORIGI.DEC",
                               Declaration("11144477735", "ANA PEREIRA"));
  ASSERT_EQ(Batch("import " + Folders() + " '" + a + "'").rc, 0);
  const std::string elsewhere = folder_ + "/elsewhere.txt";
  WriteAll(elsewhere, "not a PDF");
  ASSERT_EQ(mkdir((folder_ + "/folder.pdf").c_str(), 0755), 0);
  ASSERT_EQ(symlink(elsewhere.c_str(), (folder_ + "/link.pdf").c_str()), 0);
  ASSERT_EQ(mkfifo((folder_ + "/fifo.pdf").c_str(), 0644), 0);
  struct Case {
    std::string name, expected;
  };
  std::vector<Case> cases = {{"folder.pdf", "é uma pasta"},
                             {"link.pdf", "é um link"},
                             {"fifo.pdf", "é um dispositivo ou outro arquivo especial"}};
  // A device node of our own (the null device's numbers), where nodes can be made.
  if (mknod((folder_ + "/device.pdf").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
    cases.push_back({"device.pdf", "é um dispositivo ou outro arquivo especial"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string target = folder_ + "/" + c.name;
    struct stat before {};
    ASSERT_EQ(lstat(target.c_str(), &before), 0);
    Outcome o = Batch("print " + Folders() + " --report 1 --pdf '" + target + "' --all");
    EXPECT_EQ(o.rc, 1);
    EXPECT_NE(o.err.find(c.expected), std::string::npos) << o.err;
    struct stat after {};
    ASSERT_EQ(lstat(target.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
  }
  EXPECT_EQ(ReadAll(elsewhere), "not a PDF");
  // A regular file is replaced.
  WriteAll(folder_ + "/old.pdf", "old");
  Outcome replaced = Batch("print " + Folders() + " --report 1 --pdf '" + folder_ + "/old.pdf' --all");
  EXPECT_EQ(replaced.rc, 0) << replaced.err;
  EXPECT_EQ(ReadAll(folder_ + "/old.pdf").rfind("%PDF", 0), 0u);
}

// Fault: any folder served as an installation or a data folder: `batch list
// --data /` created 45 files there. Only init makes them; the other verbs
// refuse a folder without the settings table or the register, writing nothing.
TEST_F(BatchTest, VerbsButInitRefuseFoldersThatAreNoInstallationOrData) {
  Init();
  const std::string empty = folder_ + "/empty";
  ASSERT_EQ(mkdir(empty.c_str(), 0755), 0);
  const std::string a = Source("11144477735-IRPF-A-2020-2019-ORIGI.DEC",
                               Declaration("11144477735", "ANA PEREIRA"));
  const std::string tail_of[] = {"list", "reindex", "calc --all", "import '" + a + "'",
                                 "print --report 1 --pdf '" + folder_ + "/x.pdf' --all",
                                 "handover --irpf '" + folder_ + "' --all"};
  for (const std::string& verb : tail_of) {
    const std::string name = verb.substr(0, verb.find(' '));
    const std::string rest = verb.size() > name.size() ? verb.substr(name.size()) : "";
    for (bool data : {true, false}) {
      SCOPED_TRACE(verb + (data ? " --data" : " --installation"));
      const std::string folders = data ? "--installation '" + inst_ + "' --data '" + empty + "'"
                                       : "--installation '" + empty + "' --data '" + data_ + "'";
      Outcome o = Batch(name + " " + folders + rest);
      EXPECT_EQ(o.rc, 1);
      EXPECT_NE(o.err.find(data ? "não é uma pasta de dados" : "não é uma pasta de instalação"),
                std::string::npos)
          << o.err;
      EXPECT_TRUE(std::filesystem::is_empty(empty)) << "written into " << empty;
    }
  }
  EXPECT_FALSE(std::filesystem::exists(folder_ + "/x.pdf"));
}

// Fault: a relative --data was kept as typed and in capitals ("dbg/d" became
// "DBG/D"), so no later run from another folder found it. Folders are kept
// whole, in the case they have on disk.
TEST_F(BatchTest, RelativeFoldersAreKeptWholeInTheirCaseOnDisk) {
  const std::string run_in = "cd '" + folder_ + "' && ";
  const std::string prog = "env -u DIR2020 -u TERMINAL -u DODU_REFDATA HOME='" + folder_ + "' '" +
                           program_ + "' batch ";
  ASSERT_EQ(std::system((run_in + prog + "init --installation inst --data Dbg/d >/dev/null").c_str()), 0);
  // Named in another case, from a folder below.
  ASSERT_EQ(mkdir((folder_ + "/sub").c_str(), 0755), 0);
  ASSERT_EQ(std::system(("cd '" + folder_ + "/sub' && " + prog +
                         "list --installation ../inst --data ../dbg/D >/dev/null")
                            .c_str()),
            0);
  std::vector<std::string> folders;
  {
    std::unique_ptr<platform::Env> env = platform::NewPosixEnv();
    auto list = store::Table::Open(*env, inst_ + "/DIRET99.DBF", store::Sharing::kShared);
    ASSERT_TRUE(list.ok()) << list.status().ToString();
    for (uint32_t n = 1; n <= (*list)->record_count(); ++n) {
      auto r = (*list)->Read(store::RecNo{n});
      if (r.ok() && !r->deleted()) folders.push_back(r->GetTrimmed("DIRETOR").value_or(""));
    }
  }
  // The system's own form of the whole path ("C:" is the root), in the case on disk.
  std::string system = "C:" + folder_ + "/Dbg/d";
  std::replace(system.begin(), system.end(), '/', '\\');
  EXPECT_NE(std::find(folders.begin(), folders.end(), system), folders.end())
      << ::testing::PrintToString(folders);
  // And a run from anywhere finds it.
  Outcome from_here = Batch("list --installation '" + inst_ + "' --data '" + folder_ + "/Dbg/d'");
  EXPECT_EQ(from_here.rc, 0) << from_here.err;
}

// Fault: list printed the register and answered 0 in a folder that had lost
// a declaration table.
TEST_F(BatchTest, ListFailsWhenADeclarationTableIsMissing) {
  Init();
  const std::string a = Source("11144477735-IRPF-A-2020-2019-ORIGI.DEC",
                               Declaration("11144477735", "ANA PEREIRA"));
  ASSERT_EQ(Batch("import " + Folders() + " '" + a + "'").rc, 0);
  ASSERT_EQ(Batch("list " + Folders()).rc, 0);
  std::filesystem::remove(data_ + "/IMP0520.DBF");
  Outcome o = Batch("list " + Folders());
  EXPECT_EQ(o.rc, 1);
  EXPECT_NE(o.err.find("Falta o arquivo IMP0520.DBF na pasta de dados"), std::string::npos) << o.err;
}

// A declaration of `lines` income lines of company income, each the largest
// amount the official file holds (999,999,999.99): their total is past the
// range of the numbers.
std::string HugeIncomeDeclaration(const std::string& cpf, const std::string& name, int lines) {
  it::Rec header = it::Header(2020);
  header.Put(22, cpf).Text(40, 53, name);
  it::Rec id = it::Identification();
  id.Put(3, cpf).Text(14, 53, name).Put(389, "N");
  std::vector<it::Rec> recs = {header, id};
  for (int i = 0; i < lines; ++i) {
    it::Rec r21("21", 170, cpf, '0');
    r21.Put(14, "11222333000181").Text(28, 60, "EMPRESA").Cents(88, 99999999999);
    r21.Cents(127, 0).Put(140, "00000000");
    recs.push_back(r21);
  }
  it::Rec end = it::End();
  end.Put(3, cpf);
  recs.push_back(end);
  return it::File(recs);
}

// Fault: a total past the range of the numbers in calc or handover left the
// taxpayer's turn as an exception: the whole run stopped with "Decimal out of
// range", the taxpayers after it were never calculated. That taxpayer now
// fails with a message naming the figure, the others go on, and no
// declaration stays marked open.
TEST_F(BatchTest, ATotalTooLargeFailsThatTaxpayerAlone) {
  Init();
  const std::string huge = "11144477735", fine = "22233344405";
  const std::string a = Source(huge + "-IRPF-A-2020-2019-ORIGI.DEC",
                               HugeIncomeDeclaration(huge, "ANA PEREIRA", 100));
  const std::string b = Source(fine + "-IRPF-A-2020-2019-ORIGI.DEC",
                               IncomeDeclaration(fine, "BRUNO COSTA", 10000000, 0));
  ASSERT_EQ(Batch("import " + Folders() + " '" + a + "' '" + b + "'").rc, 0);
  const std::string named =
      huge + ": a declaração não foi aberta: Invalid: Valor grande demais para o cálculo de "
             "rendimentos (I13_01 a I13_34); confira os valores digitados.";

  Outcome calc = Batch("calc " + Folders() + " --all");
  EXPECT_EQ(calc.rc, 1) << calc.err;
  EXPECT_NE(calc.err.find(named), std::string::npos) << calc.err;
  EXPECT_EQ(calc.err.find("Decimal out of range"), std::string::npos) << calc.err;
  EXPECT_EQ(calc.out.find("CPF=" + huge), std::string::npos) << calc.out;
  EXPECT_EQ(Figure(calc.out, "I13_01"), "100000.00") << calc.out;

  const std::string irpf = folder_ + "/irpf";
  ASSERT_EQ(mkdir(irpf.c_str(), 0755), 0);
  Outcome handover = Batch("handover " + Folders() + " --irpf '" + irpf + "' " + huge);
  EXPECT_EQ(handover.rc, 1) << handover.err;
  EXPECT_NE(handover.err.find(named), std::string::npos) << handover.err;

  for (const std::string& cpf : {huge, fine}) EXPECT_EQ(RegisterText(cpf, "NUSUAT"), "") << cpf;
  Outcome again = Batch("calc " + Folders() + " " + fine);
  EXPECT_EQ(again.rc, 0) << again.err;
}

// The variable income, rural activity and capital gains of an official file
// through the real program: imported with the declaration, calculated from
// the imported rows, printed and handed over.
TEST_F(BatchTest, GainsStatementsAndRuralActivityThroughImportCalcPrintAndHandover) {
  Init();
  it::Rec header = it::Header(2020);
  header.Text(165, 10, "");  // not delivered yet
  // January: 10,000.00 of common operations, 1,500.00 of loss carried in and
  // the tax of the rest paid (15 % of 8,500.00).
  it::Rec jan = it::Stock(1, 1000000);
  it::StockCarried(jan, 150000, 0);
  jan.Cents(367, 127500);
  const std::string file = Source(
      "22222222303-IRPF-A-2020-2019-ORIGI.DEC",
      it::File({header, it::Identification(), jan, it::Property('0', "SITIO"),
                it::RuralMonth(1, 1000000, 5000000), it::PropertySale("A01", 1, 20000000, 3000000),
                it::End()}));
  Outcome imported = Batch("import " + Folders() + " '" + file + "'");
  ASSERT_EQ(imported.rc, 0) << imported.err;
  EXPECT_EQ(imported.out, "22222222303\tconvertido\n");

  Outcome calc = Batch("calc " + Folders() + " 22222222303");
  ASSERT_EQ(calc.rc, 0) << calc.err;
  EXPECT_EQ(Figure(calc.out, "I13_47"), "1275.00") << calc.out;
  EXPECT_EQ(Figure(calc.out, "I13_07"), "40000.00") << calc.out;

  const std::string pdf = folder_ + "/gains.pdf";
  Outcome printed = Batch("print " + Folders() + " --report 6 --pdf '" + pdf + "' 22222222303");
  EXPECT_EQ(printed.rc, 0) << printed.err;
  if (std::optional<std::string> text = PdfText(pdf, folder_)) {
    EXPECT_NE(text->find("APARTAMENTO"), std::string::npos) << *text;
  }

  const std::string bin = folder_ + "/bin", irpf = folder_ + "/irpf";
  ASSERT_EQ(mkdir(bin.c_str(), 0755), 0);
  ASSERT_EQ(mkdir(irpf.c_str(), 0755), 0);
  WriteAll(bin + "/java", "#!/bin/sh\nf=\"$3\"\necho sealed > \"${f%.*}.conf\"\n");
  ASSERT_EQ(chmod((bin + "/java").c_str(), 0755), 0);
  Outcome handed = Batch("handover " + Folders() + " --irpf '" + irpf + "' --all", bin);
  ASSERT_EQ(handed.rc, 0) << handed.err;
  const std::string xml = irpf + "/22222222303/22222222303-0000000000.xml";
  if (std::system("command -v xmllint >/dev/null 2>&1") == 0) {
    EXPECT_EQ(std::system(("xmllint --noout '" + xml + "' 2>/dev/null").c_str()), 0);
  }
  EXPECT_NE(ReadAll(xml).find("APARTAMENTO"), std::string::npos);
}

}  // namespace
}  // namespace dodu::batch
