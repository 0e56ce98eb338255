/*
 * Tests InstallDemo, which fills a data folder with the declaration tables, the reference lists
 * and one demonstration taxpayer. Each test installs into a folder named demo inside a fresh
 * temporary folder and then inspects the files with its own table reads. The tests check that a
 * second install leaves everything as it was, that a missing lists folder still leaves the tables
 * and taxpayer in place, and that a folder whose parent is missing is refused.
 */
#include "shell/internal/demo_install.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/codepage.h"
#include "core/ids.h"
#include "platform/env.h"
#include "platform/testutil.h"
#include "store/catalogue.h"
#include "store/table.h"
#include "test_paths.h"

namespace dodu::shell {
namespace {

// The reference lists shipped with the sources; the first test skips when this folder is absent.
const std::string kReferenceLists = ::dodu::testing::SourceDir() + "/data";

class DemoInstallTest : public ::testing::Test {
 protected:
  // The demo folder is not created here, but its parent, the temporary folder, exists.
  DemoInstallTest() : env(platform::NewPosixEnv()), folder(dir / "demo") {}

  // On an open failure this records a non-fatal failure and returns 0, so the caller's count check
  // fails as well.
  uint32_t Records(const std::string& file) {
    auto t = store::Table::Open(*env, folder + "/" + file, store::Sharing::kShared);
    EXPECT_TRUE(t.ok()) << file << ": " << t.status().ToString();
    return t.ok() ? (*t)->record_count() : 0;
  }

  std::unique_ptr<platform::Env> env;
  dodu::testing::TempDir dir;
  std::string folder;
};

TEST_F(DemoInstallTest, InstallsOnceAndAgainChangesNothing) {
  if (!env->IsDirectory(kReferenceLists)) GTEST_SKIP() << "no reference lists in " << kReferenceLists;
  Result<DemoInstallation> first = InstallDemo(*env, folder, kReferenceLists);
  ASSERT_TRUE(first.ok()) << first.status().ToString();
  EXPECT_TRUE(first->taxpayer_added);
  EXPECT_TRUE(first->reference.complete());
  EXPECT_EQ(first->data_folder, folder);

  // The declaration tables of the data folder, with every index file.
  store::NameContext names;
  // Tables 1 through 21 must each have their .DBF and every .CDX that IndexFileNames gives.
  for (int n = 1; n <= 21; ++n) {
    const store::TableDef* def = store::FindTable(n);
    ASSERT_NE(def, nullptr);
    const std::string base = store::TableFileName(*def, names);
    EXPECT_TRUE(env->Exists(folder + "/" + base + ".DBF")) << base;
    for (const std::string& index : store::IndexFileNames(*def, names)) {
      EXPECT_TRUE(env->Exists(folder + "/" + index + ".CDX")) << index;
    }
  }
  EXPECT_TRUE(env->Exists(folder + "/IMP0920C.CDX"));

  // The taxpayer: a CPF whose check digits are right, the register's fields.
  const std::string cpf = kDemoTaxpayerCpf;
  // The last digits of the CPF must equal the check digits worked out from its first nine.
  EXPECT_EQ(core::CpfDigits(cpf.substr(0, 9)), cpf.substr(9));
  ASSERT_EQ(Records("IMP0920.DBF"), 1u);
  {
    auto reg = store::Table::Open(*env, folder + "/IMP0920.DBF", store::Sharing::kShared);
    ASSERT_TRUE(reg.ok());
    store::Record r = *(*reg)->Read({1});
    EXPECT_EQ(*r.GetTrimmed("CPF"), cpf);
    EXPECT_EQ(*r.GetTrimmed("NOMECONTR"), core::Cp850(kDemoTaxpayerName));
    EXPECT_EQ(*r.GetTrimmed("MUNICIPIO"), core::Cp850("SÃO PAULO"));
    EXPECT_EQ(*r.GetTrimmed("CODMUNI"), "7107");
    EXPECT_EQ(*r.GetTrimmed("NUSUAT"), "");
    EXPECT_EQ(r.GetDate("NASCIMENTO")->Dtos(), "19750314");
  }
  // Kept so the second install can be shown to add no banks.
  const uint32_t banks = Records("BANCOS.DBF");

  // Over an installed folder: no taxpayer is added and every reference table comes back kept.
  Result<DemoInstallation> second = InstallDemo(*env, folder, kReferenceLists);
  ASSERT_TRUE(second.ok()) << second.status().ToString();
  EXPECT_FALSE(second->taxpayer_added);
  for (const auto& t : second->reference.tables) {
    EXPECT_EQ(t.outcome, services::ReferenceOutcome::kKept) << t.file;
  }
  EXPECT_EQ(Records("IMP0920.DBF"), 1u);
  EXPECT_EQ(Records("BANCOS.DBF"), banks);
}

TEST_F(DemoInstallTest, WithoutListsTheRestIsStillInstalled) {
  Result<DemoInstallation> demo = InstallDemo(*env, folder, dir / "no-lists-here");
  ASSERT_TRUE(demo.ok()) << demo.status().ToString();
  EXPECT_FALSE(demo->reference.complete());
  EXPECT_TRUE(demo->taxpayer_added);
  EXPECT_EQ(Records("IMP0920.DBF"), 1u);
  EXPECT_FALSE(env->Exists(folder + "/BANCOS.DBF"));
  EXPECT_TRUE(env->Exists(folder + "/LisErro.DBF"));
  const std::vector<std::string> lines = DemoReportLines(*demo);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines.front().rfind("Tabela ", 0), 0u) << lines.front();
  EXPECT_NE(lines.back().find(kDemoTaxpayerCpf), std::string::npos);
}

TEST_F(DemoInstallTest, AFolderWhoseParentIsMissingIsRefused) {
  // Two missing levels fail as NotFound, and nothing is left behind under the temporary folder.
  Result<DemoInstallation> demo = InstallDemo(*env, dir / "a/b/demo", kReferenceLists);
  ASSERT_FALSE(demo.ok());
  EXPECT_TRUE(demo.status().IsNotFound()) << demo.status().ToString();
  EXPECT_FALSE(env->Exists(dir / "a"));
}

}  // namespace
}  // namespace dodu::shell
