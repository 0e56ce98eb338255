// The shared real declaration file taken through the real program (batch
// import, then batch hand-over with the stand-in seal tool) and the document
// it writes compared with the official program's own document of the same
// declaration, attribute by attribute. Every difference must be one of the
// list below (real_declaration_differences.inc, with its reason; the same list
// is explained in doc/handover_differences.md); any other difference, or an
// attribute or element one side lacks, fails. Skipped when the reference files
// or the program are absent.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <pugixml.hpp>
#include <sstream>
#include <string>

#include "test_paths.h"
#include "xml_walk.h"

namespace dodu::handover {
namespace {

const std::string kCpf = "22222222303";

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class RealDeclarationGoldenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string ref = ::dodu::testing::SharedDir() + "/reference/";
    dec_ = ref + kCpf + "-IRPF-A-2020-2019-ORIGI.DEC";
    official_ = ref + kCpf + "-0000000000.xml";
    program_ = ::dodu::testing::ProgramPath();
    if (access(dec_.c_str(), R_OK) != 0 || access(official_.c_str(), R_OK) != 0) {
      GTEST_SKIP() << "no reference declaration in " << ref;
    }
    if (access(program_.c_str(), X_OK) != 0) GTEST_SKIP() << program_ << " not built";
    char tmpl[] = "/tmp/dodu_golden_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    folder_ = tmpl;
  }
  void TearDown() override {
    if (!folder_.empty()) std::system(("rm -rf '" + folder_ + "'").c_str());
  }

  // Runs `dodu2020 batch <args>`; the exit status, stderr in `err`.
  int Batch(const std::string& args, std::string& err, const std::string& path_prefix = "") {
    std::string cmd = "env -u DIR2020 -u TERMINAL HOME='" + folder_ + "' ";
    if (!path_prefix.empty()) cmd += "PATH='" + path_prefix + ":" + getenv("PATH") + "' ";
    cmd += "'" + program_ + "' batch " + args + " >/dev/null 2>'" + folder_ + "/err.txt'";
    const int st = std::system(cmd.c_str());
    err = ReadAll(folder_ + "/err.txt");
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  }

  std::string dec_, official_, program_, folder_;
};

TEST_F(RealDeclarationGoldenTest, HandedOverDocumentAgreesWithTheOfficialOne) {
  const std::string folders =
      "--installation '" + folder_ + "/inst' --data '" + folder_ + "/data'";
  std::string err;
  ASSERT_EQ(Batch("init " + folders, err), 0) << err;
  ASSERT_EQ(Batch("import " + folders + " '" + dec_ + "'", err), 0) << err;

  // The seal: the stand-in seal tool in the official folder when a JDK built
  // it, else a `java` that writes the seal file beside the document.
  const std::string irpf = folder_ + "/irpf", bin = folder_ + "/bin";
  ASSERT_EQ(mkdir(irpf.c_str(), 0755), 0);
  std::string path_prefix;
  const std::string jar = ::dodu::testing::BuildDir() + "/tests/handover/seal_stub/IHash.jar";
  if (access(jar.c_str(), R_OK) == 0 && std::system("command -v java >/dev/null 2>&1") == 0) {
    std::filesystem::copy_file(jar, irpf + "/IHash.jar");
  } else {
    ASSERT_EQ(mkdir(bin.c_str(), 0755), 0);
    std::ofstream(bin + "/java") << "#!/bin/sh\nf=\"$3\"\necho sealed > \"${f%.*}.conf\"\n";
    ASSERT_EQ(chmod((bin + "/java").c_str(), 0755), 0);
    path_prefix = bin;
  }
  ASSERT_EQ(Batch("handover " + folders + " --irpf '" + irpf + "' " + kCpf, err, path_prefix), 0)
      << err;

  pugi::xml_document ours, official;
  const std::string ours_path = irpf + "/" + kCpf + "/" + kCpf + "-0000000000.xml";
  ASSERT_TRUE(ours.load_string(ReadAll(ours_path).c_str())) << ours_path;
  ASSERT_TRUE(official.load_string(ReadAll(official_).c_str()));

  testing::XmlWalk walk;
  walk.strict = true;
  walk.reasons = {
#include "real_declaration_differences.inc"
  };
  walk.Compare(ours.child("classe"), official.child("classe"), "classe");
  for (const auto& p : walk.problems) ADD_FAILURE() << p;
  for (const auto& [pattern, why] : walk.reasons) {
    EXPECT_TRUE(walk.used.count(pattern))
        << "difference no longer seen: " << pattern << " (" << why << ")";
  }
  std::printf("[ compared ] %zu attributes, %zu equal\n", walk.compared, walk.equal);
}

}  // namespace
}  // namespace dodu::handover
