// Stations sharing one data folder, as the real program: eight batch runs at
// once (terminals of their own), each importing and calculating taxpayers of
// its own. Every operation must go through, the tables must stay sound, and
// the folder must end as the same operations run one after another leave it.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/ids.h"
#include "import/testutil.h"
#include "platform/env.h"
#include "store/table.h"
#include "test_paths.h"

namespace dodu::batch {
namespace {

namespace it = dodu::import::testing;

constexpr int kRuns = 8;
constexpr int kTaxpayersPerRun = 6;  // an import and a calc each: 12 operations a run

std::string CpfOf(int n) {
  std::string base = std::to_string(100000000 + n);
  return base + *core::CpfDigits(base);
}

// A declaration of taxpayer `n`, with figures of its own.
std::string DeclarationOf(int n) {
  const std::string cpf = CpfOf(n);
  const std::string name = "CONTRIBUINTE " + std::to_string(n);
  it::Rec header = it::Header(2020);
  header.Put(22, cpf).Text(40, 53, name);
  it::Rec id = it::Identification();
  id.Put(3, cpf).Text(14, 53, name).Put(389, "N");
  it::Rec r21("21", 170, cpf, '0');
  r21.Put(14, "11222333000181").Text(28, 60, "EMPRESA").Cents(88, 5000000 + 10000 * n);
  r21.Cents(127, 100000 * (n % 7)).Put(140, "00000000");
  it::Rec end = it::End();
  end.Put(3, cpf);
  return it::File({header, id, r21, end});
}

// The live records of every declaration table, each as its bytes with the
// fields that tell runs apart blanked (the open mark, the working seconds a
// save adds, memo block numbers), sorted: the folder's declarations whatever
// order the runs wrote them in.
std::map<std::string, std::vector<std::string>> Declarations(const std::string& folder) {
  std::map<std::string, std::vector<std::string>> out;
  std::unique_ptr<platform::Env> env = platform::NewPosixEnv();
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    const std::string name = e.path().filename().string();
    if (name.rfind("IMP", 0) != 0 || e.path().extension() != ".DBF") continue;
    auto t = store::Table::Open(*env, e.path().string(), store::Sharing::kShared);
    if (!t.ok()) {
      out[name].push_back("<" + t.status().ToString() + ">");
      continue;
    }
    std::vector<std::string>& rows = out[name];
    for (uint32_t n = 1; n <= (*t)->record_count(); ++n) {
      auto r = (*t)->Read(store::RecNo{n});
      if (!r.ok()) {
        rows.push_back("<" + r.status().ToString() + ">");
        continue;
      }
      if (r->deleted()) continue;
      std::string bytes = r->bytes();
      for (const store::FieldSlot& s : r->layout().slots()) {
        if (s.spec.name == "NUSUAT" || s.spec.name == "TEM_USO" ||
            s.spec.type == store::FieldType::kMemo)
          bytes.replace(s.offset, static_cast<size_t>(s.spec.length), static_cast<size_t>(s.spec.length), ' ');
      }
      rows.push_back(bytes);
    }
    std::sort(rows.begin(), rows.end());
  }
  return out;
}

class BatchStationsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    program_ = ::dodu::testing::ProgramPath();
    if (access(program_.c_str(), X_OK) != 0) GTEST_SKIP() << program_ << " not built";
    char tmpl[] = "/tmp/dodu_stations_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    folder_ = tmpl;
    ASSERT_EQ(mkdir((folder_ + "/src").c_str(), 0755), 0);
    for (int n = 0; n < kRuns * kTaxpayersPerRun; ++n) {
      std::ofstream(File(n), std::ios::binary) << DeclarationOf(n);
    }
  }
  void TearDown() override {
    if (!folder_.empty()) std::system(("rm -rf '" + folder_ + "'").c_str());
  }

  std::string File(int n) const {
    return folder_ + "/src/" + CpfOf(n) + "-IRPF-A-2020-2019-ORIGI.DEC";
  }
  // The command line of one batch run on the folders under `where`.
  std::string Command(const std::string& where, const std::string& terminal,
                      const std::string& args) const {
    return "env -u DIR2020 -u TERMINAL -u DODU_REFDATA HOME='" + folder_ + "' '" + program_ +
           "' batch " + args + " --installation '" + where + "/inst' --data '" + where +
           "/data' --terminal " + terminal;
  }
  // Runs the operations of run `r` (import then calc of each of its
  // taxpayers) one after another; answers how many failed, their messages
  // appended to `log`.
  int Operations(const std::string& where, const std::string& terminal, int r,
                 const std::string& log) const {
    int failed = 0;
    for (int k = 0; k < kTaxpayersPerRun; ++k) {
      const int n = r * kTaxpayersPerRun + k;
      for (const std::string& args : {"import '" + File(n) + "'", "calc " + CpfOf(n)}) {
        const std::string cmd = Command(where, terminal, args) + " >/dev/null 2>>'" + log + "'";
        if (std::system(cmd.c_str()) != 0) ++failed;
      }
    }
    return failed;
  }
  void Init(const std::string& where) {
    ASSERT_EQ(std::system((Command(where, "99", "init") + " >/dev/null").c_str()), 0);
  }

  std::string program_, folder_;
};

// Fault: eight stations of one folder were refused "held exclusively" at
// once (660 of 800 operations); a run now waits for a table another holds.
TEST_F(BatchStationsTest, EightRunsAtOnceAllGoThroughAsOneAfterAnother) {
  const std::string parallel = folder_ + "/parallel", serial = folder_ + "/serial";
  Init(parallel);
  Init(serial);
  std::vector<pid_t> children;
  for (int r = 0; r < kRuns; ++r) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      const int failed =
          Operations(parallel, std::to_string(10 + r), r, parallel + "/run" + std::to_string(r) + ".err");
      _exit(failed > 100 ? 100 : failed);
    }
    children.push_back(pid);
  }
  int failed = 0;
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    failed += WEXITSTATUS(status);
  }
  std::string errors;
  for (int r = 0; r < kRuns; ++r) {
    std::ifstream in(parallel + "/run" + std::to_string(r) + ".err");
    std::stringstream s;
    s << in.rdbuf();
    errors += s.str();
  }
  EXPECT_EQ(failed, 0) << errors;

  for (int r = 0; r < kRuns; ++r) {
    EXPECT_EQ(Operations(serial, std::to_string(10 + r), r, serial + "/serial.err"), 0);
  }
  // The tables are sound: every index rebuilt from them, and the same
  // declarations as the runs one after another left.
  EXPECT_EQ(std::system((Command(parallel, "99", "reindex") + " >/dev/null").c_str()), 0);
  EXPECT_EQ(std::system((Command(serial, "99", "reindex") + " >/dev/null").c_str()), 0);
  const auto got = Declarations(parallel + "/data");
  const auto want = Declarations(serial + "/data");
  ASSERT_EQ(got.size(), want.size());
  for (const auto& [table, rows] : want) {
    EXPECT_TRUE(got.at(table) == rows) << table << ": " << got.at(table).size() << " records, "
                                       << rows.size() << " in the replay";
  }
  EXPECT_EQ(want.at("IMP0920.DBF").size(), static_cast<size_t>(kRuns * kTaxpayersPerRun));
}

}  // namespace
}  // namespace dodu::batch
