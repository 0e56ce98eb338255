// The batch command line, run as the real program: a fresh installation, the
// import of generated official files and of the real one, the calculation,
// the hand-over and the listing, with their outputs and exit statuses, and the
// refusals (a declaration open elsewhere, a terminal in use, a damaged file)
// leaving the data folder as it was.
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "import/testutil.h"
#include "platform/env.h"
#include "store/table.h"

namespace dodu::shell {
namespace {

namespace it = dodu::import::testing;

// The program beside this test binary's build folder: <build>/src/shell/dodu2020.
std::string ProgramPath() {
  // Finds the program from this binary's own path: three cuts of the last "/" part take, say,
  // /b/tests/shell/batch_test to /b, giving /b/src/shell/dodu2020; a failed readlink returns "",
  // which SetUp's access check then skips.
  char self[4096];
  // readlink writes no terminating NUL, so one byte is kept spare and only the returned length n
  // is used below.
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return "";
  std::string path(self, static_cast<size_t>(n));
  for (int up = 0; up < 3; ++up) path = path.substr(0, path.rfind('/'));
  return path + "/src/shell/dodu2020";
}

// A file that cannot be opened gives an empty string, which the tests compare against like any
// other content.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The temporary stream truncates any earlier file and closes at the end of the statement, before
// the caller runs anything that reads it.
void WriteAll(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

struct Outcome {
  // Stays -1 when the shell did not exit normally, so a run ended by a signal fails every
  // exit-status check.
  int rc = -1;
  std::string out, err;
};

// A minimal declaration of `cpf` the import takes whole; `damaged` leaves its
// closing record out.
std::string Declaration(const std::string& cpf, const std::string& name, bool damaged = false) {
  it::Rec header = it::Header(2020);
  header.Put(22, cpf).Text(40, 53, name);
  it::Rec id = it::Identification();
  id.Put(3, cpf).Text(14, 53, name).Put(389, "N");
  it::Rec end = it::End();
  end.Put(3, cpf);
  if (damaged) return it::File({header, id});
  return it::File({header, id, end});
}

class BatchTest : public ::testing::Test {
 protected:
  // Only src is created here: inst_ and data_ are bare paths that the batch init command is left
  // to build, and a missing program skips the test before any folder exists.
  void SetUp() override {
    program_ = ProgramPath();
    if (access(program_.c_str(), X_OK) != 0) GTEST_SKIP() << program_ << " not built";
    char tmpl[] = "/tmp/dodu_batch_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    folder_ = tmpl;
    inst_ = folder_ + "/inst";
    data_ = folder_ + "/data";
    ASSERT_EQ(mkdir((folder_ + "/src").c_str(), 0755), 0);
  }
  void TearDown() override {
    // folder_ is empty when SetUp skipped before mkdtemp, so nothing is removed then.
    if (!folder_.empty()) std::system(("rm -rf '" + folder_ + "'").c_str());
  }

  Outcome Batch(const std::string& args, const std::string& path_prefix = "") {
    const std::string out = folder_ + "/out.txt", err = folder_ + "/err.txt";
    std::string cmd = "env -u DIR2020 -u TERMINAL HOME='" + folder_ + "' ";
    if (!path_prefix.empty()) cmd += "PATH='" + path_prefix + ":" + getenv("PATH") + "' ";
    cmd += "'" + program_ + "' batch " + args + " >'" + out + "' 2>'" + err + "'";
    const int st = std::system(cmd.c_str());
    Outcome o;
    o.rc = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    o.out = ReadAll(out);
    o.err = ReadAll(err);
    return o;
  }
  // Both folders are single-quoted so the shell passes each as one argument.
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
  // The register's NUSUAT of the first record, written as another terminal would.
  void MarkOpenOn(const std::string& terminal) {
    // Writes the terminal field straight into the register's first record, outside the program, to
    // play another terminal holding that declaration open.
    std::unique_ptr<platform::Env> env = platform::NewPosixEnv();
    auto t = store::Table::Open(*env, data_ + "/IMP0920.DBF", store::Sharing::kExclusive);
    ASSERT_TRUE(t.ok()) << t.status().ToString();
    auto r = (*t)->Read(store::RecNo{1});
    ASSERT_TRUE(r.ok());
    ASSERT_TRUE(r->PutText("NUSUAT", terminal).ok());
    ASSERT_TRUE((*t)->Write(store::RecNo{1}, *r).ok());
  }

  std::string program_, folder_, inst_, data_;
};

TEST_F(BatchTest, ImportCalculateAndListGeneratedDeclarations) {
  Init();
  const std::string a = Source("11144477735-IRPF-A-2020-2019-ORIGI.DEC",
                               Declaration("11144477735", "ANA PEREIRA"));
  const std::string b = Source("22233344405-IRPF-A-2020-2019-ORIGI.DEC",
                               Declaration("22233344405", "BRUNO COSTA"));
  Outcome imported = Batch("import " + Folders() + " '" + a + "' '" + b + "'");
  EXPECT_EQ(imported.rc, 0) << imported.err;
  // One tab-separated line per imported file, in the order the files were given.
  EXPECT_EQ(imported.out, "11144477735\tconvertido\n22233344405\tconvertido\n");

  Outcome listed = Batch("list " + Folders());
  EXPECT_EQ(listed.rc, 0) << listed.err;
  EXPECT_EQ(listed.out,
            "11144477735\tANA PEREIRA\t1\t0.00\n22233344405\tBRUNO COSTA\t1\t0.00\n");

  // The CPF is given with dots and dash here while the output shows only its digits.
  Outcome calc = Batch("calc " + Folders() + " 111.444.777-35");
  EXPECT_EQ(calc.rc, 0) << calc.err;
  // rfind(text, 0) == 0 checks that the output begins with text.
  EXPECT_EQ(calc.out.rfind("CPF=11144477735\nI13_01=0.00\n", 0), 0u) << calc.out;
  for (const char* line : {"\nI13_51=0.00\n", "\nUSAPADRAO=", "\nDESPADRAO=", "\nQTD_QUOTA=0\n",
                           "\nIMPPGRE=0.00\n", "\nSALDO="}) {
    EXPECT_NE(calc.out.find(line), std::string::npos) << line;
  }

  Outcome json = Batch("calc " + Folders() + " --json --all");
  EXPECT_EQ(json.rc, 0) << json.err;
  std::vector<std::string> objects;
  std::stringstream lines(json.out);
  // The JSON form is checked as one object per output line, one line per declaration.
  for (std::string l; std::getline(lines, l);) objects.push_back(l);
  ASSERT_EQ(objects.size(), 2u) << json.out;
  EXPECT_EQ(objects[0].rfind("{\"CPF\":\"11144477735\",\"I13_01\":0.00,", 0), 0u) << objects[0];
  EXPECT_NE(objects[1].find("\"USAPADRAO\":\""), std::string::npos);
  EXPECT_EQ(objects[1].back(), '}');
}

TEST_F(BatchTest, RefusalsExitNonZeroAndLeaveTheDataAsTheyWere) {
  Init();
  const std::string good = Source("11144477735-IRPF-A-2020-2019-ORIGI.DEC",
                                  Declaration("11144477735", "ANA PEREIRA"));
  ASSERT_EQ(Batch("import " + Folders() + " '" + good + "'").rc, 0);
  // Both data tables are read whole, so any byte written by a refused command shows up as a
  // difference.
  auto data = [&] { return ReadAll(data_ + "/IMP0920.DBF") + ReadAll(data_ + "/IMP0120.DBF"); };
  const std::string before = data();

  struct Case {
    const char* what;
    std::string args;
    const char* expected_err;
  };
  const std::string damaged = Source("22233344405-IRPF-A-2020-2019-ORIGI.DEC",
                                     Declaration("22233344405", "BRUNO COSTA", true));
  // The damaged case expects an empty error text, which find matches at position 0, so only its
  // exit status and the unchanged data are checked for it.
  const std::vector<Case> cases = {
      {"a damaged file", "import " + Folders() + " '" + damaged + "'", ""},
      {"a missing file", "import " + Folders() + " '" + folder_ + "/src/none.DEC'", "no such file"},
      {"a CPF not registered", "calc " + Folders() + " 22233344405", "não está cadastrado"},
      {"a missing data folder",
       "calc --installation '" + inst_ + "' --data '" + folder_ + "/none' --all", "no such folder"},
  };
  for (const Case& c : cases) {
    Outcome o = Batch(c.args);
    EXPECT_EQ(o.rc, 1) << c.what << "\n" << o.out << o.err;
    EXPECT_NE(o.err.find(c.expected_err), std::string::npos) << c.what << "\n" << o.err;
    EXPECT_TRUE(data() == before) << c.what << " changed the data folder";
  }
  // The damaged file is run once more to check stdout: its line starts with the CPF but never says
  // "convertido".
  Outcome damaged_run = Batch(cases[0].args);
  EXPECT_EQ(damaged_run.out.rfind("22233344405\t", 0), 0u) << damaged_run.out;
  EXPECT_EQ(damaged_run.out.find("convertido"), std::string::npos) << damaged_run.out;

  // A declaration open on another terminal.
  MarkOpenOn("07");
  Outcome open = Batch("calc " + Folders() + " 11144477735");
  EXPECT_EQ(open.rc, 1);
  EXPECT_NE(open.err.find("aberta no terminal 07"), std::string::npos) << open.err;
  // Blanking the field again puts the register back byte for byte, so the comparison below checks
  // only what the refused calc did.
  MarkOpenOn("  ");
  EXPECT_TRUE(data() == before) << "a refused declaration changed the data folder";

  // Usage errors are told apart.
  EXPECT_EQ(Batch("calc " + Folders()).rc, 2);
  EXPECT_EQ(Batch("frobnicate " + Folders()).rc, 2);
}

TEST_F(BatchTest, AStationWithTheSameTerminalKeepsTheBatchOut) {
  Init();
  std::unique_ptr<platform::Env> env = platform::NewPosixEnv();
  // A first run of terminal 05 makes its folder list; a running station
  // holds it exclusively.
  ASSERT_EQ(Batch("list " + Folders() + " --terminal 05").rc, 0);
  // The test keeps terminal 05's folder list open exclusively while the second run tries it,
  // standing in for a running station.
  auto held = store::Table::Open(*env, inst_ + "/DIRET05.DBF", store::Sharing::kExclusive);
  ASSERT_TRUE(held.ok()) << held.status().ToString();
  Outcome o = Batch("list " + Folders() + " --terminal 05");
  EXPECT_EQ(o.rc, 1);
  EXPECT_NE(o.err.find("O programa DODU2020 no terminal 05 está em uso"), std::string::npos)
      << o.err;
  // Another number runs beside it.
  EXPECT_EQ(Batch("list " + Folders() + " --terminal 06").rc, 0);
}

TEST_F(BatchTest, TheRealDeclarationThroughImportCalcAndHandover) {
  // The real declaration is optional; without it the test skips.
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

  // The hand-over, with a seal tool that writes the seal beside the document.
  const std::string bin = folder_ + "/bin", irpf = folder_ + "/irpf";
  ASSERT_EQ(mkdir(bin.c_str(), 0755), 0);
  ASSERT_EQ(mkdir(irpf.c_str(), 0755), 0);
  WriteAll(bin + "/java", "#!/bin/sh\nf=\"$3\"\necho sealed > \"${f%.*}.conf\"\n");
  ASSERT_EQ(chmod((bin + "/java").c_str(), 0755), 0);
  Outcome handed = Batch("handover " + Folders() + " --irpf '" + irpf + "' --all", bin);
  EXPECT_EQ(handed.rc, 0) << handed.err;
  EXPECT_EQ(handed.out, "22222222303\ttransferido\n");
  // The hand-over writes under the official folder, in a subfolder named by the CPF, and the
  // refund appears there with a decimal comma.
  const std::string xml = ReadAll(irpf + "/22222222303/22222222303-0000000000.xml");
  EXPECT_NE(xml.find("impostoRestituir=\"39,95\""), std::string::npos) << xml.substr(0, 300);

  // Without the official folder the hand-over is refused.
  Outcome refused = Batch("handover " + Folders() + " --irpf '" + folder_ + "/none' --all", bin);
  EXPECT_EQ(refused.rc, 1);
}

}  // namespace
}  // namespace dodu::shell
