// `dodu2020 batch calc` over a data folder whose taxpayer has six capital
// gains and two variable-income rows: the program loads the declaration, the
// gain totals are rebuilt from tables 07 and 08, and the printed I13_46 and
// I13_48 are the hand-computed ones.
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "import/testutil.h"
#include "platform/env.h"
#include "declaration/gains_testutil.h"
#include "test_paths.h"

namespace dodu::shell {
namespace {

namespace it = dodu::import::testing;
using namespace testing;
using namespace declaration::testing;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class GainsBatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    program_ = ::dodu::testing::ProgramPath();
    if (access(program_.c_str(), X_OK) != 0) GTEST_SKIP() << program_ << " not built";
    char tmpl[] = "/tmp/dodu_gains_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    folder_ = tmpl;
  }
  void TearDown() override {
    if (!folder_.empty()) std::system(("rm -rf '" + folder_ + "'").c_str());
  }
  // Runs `batch <args>`; answers the exit status, the output in `out`.
  int Batch(const std::string& args, std::string& out) {
    const std::string o = folder_ + "/out.txt", e = folder_ + "/err.txt";
    const std::string cmd = "env -u DIR2020 -u TERMINAL HOME='" + folder_ + "' '" + program_ +
                            "' batch " + args + " >'" + o + "' 2>'" + e + "'";
    const int st = std::system(cmd.c_str());
    out = ReadAll(o);
    err_ = ReadAll(e);
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  }
  std::string Folders() const {
    return "--installation '" + folder_ + "/inst' --data '" + folder_ + "/data'";
  }

  std::string program_, folder_, err_;
};

TEST_F(GainsBatchTest, CalcPrintsTheGainTaxesOfTheSixGains) {
  std::string out;
  ASSERT_EQ(Batch("init " + Folders(), out), 0) << err_;
  // A declaration of the taxpayer, imported as the office would.
  const std::string cpf = "11144477735";
  it::Rec header = it::Header(2020);
  header.Put(22, cpf).Text(40, 53, "GIL GANHOS");
  it::Rec id = it::Identification();
  id.Put(3, cpf).Text(14, 53, "GIL GANHOS").Put(389, "N");
  it::Rec end = it::End();
  end.Put(3, cpf);
  const std::string dec = folder_ + "/" + cpf + "-IRPF-A-2020-2019-ORIGI.DEC";
  std::ofstream(dec, std::ios::binary) << it::File({header, id, end});
  ASSERT_EQ(Batch("import " + Folders() + " '" + dec + "'", out), 0) << err_;

  // Its gains, as the gain screen leaves them.
  {
    std::unique_ptr<platform::Env> env = platform::NewPosixEnv();
    SessionStation s(*env, folder_, "98");
    PutGains(s, cpf, gains::testing::MakeSixGains());
  }

  ASSERT_EQ(Batch("calc " + Folders() + " " + cpf, out), 0) << err_;
  // 9,534.90 paid + 8.00 withheld and 4,792.00 paid on the shares + 1,000.00 paid
  // abroad and 14,000.00 paid + 480.00 on the currency; nothing withheld twice.
  EXPECT_NE(out.find("\nI13_46=29814.90\n"), std::string::npos) << out;
  EXPECT_NE(out.find("\nI13_48=0.00\n"), std::string::npos) << out;
  EXPECT_NE(out.find("\nI13_45=168951.16\n"), std::string::npos) << out;
}

}  // namespace
}  // namespace dodu::shell
