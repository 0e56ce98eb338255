// The portal and the history of earlier years in the real program (tmux,
// demonstration installation, HOME the test's folder so that the official
// program's tree is the test's own). The browser is a small script named by
// DODU_BROWSER that writes down the address and what it was asked to type.
// Skipped where tmux or the built program is missing.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <memory>
#include <string>

#include "platform/env.h"
#include "shell/tmux_demo.h"

namespace dodu::shell {
namespace {

class TmuxPortalHistoryTest : public testing::TmuxDemoTest {
 protected:
  TmuxPortalHistoryTest() : TmuxDemoTest("dodu_portal_history") {}

  // The demo installed, with the register record of the demo taxpayer given
  // `fields` (name, value) before the program starts.
  void InstallWith(platform::Env& env, const std::string& demo,
                   const std::vector<std::pair<std::string, std::string>>& fields) {
    ASSERT_TRUE(InstallDemo(env, demo, ::dodu::testing::SourceDir() + "/data").ok());
    auto table = store::Table::Open(
        env, demo + "/" + store::TableFileName(*store::FindTable(9), store::NameContext{}) + ".DBF",
        store::Sharing::kExclusive);
    ASSERT_TRUE(table.ok()) << table.status().ToString();
    for (uint32_t i = 1; i <= (*table)->record_count(); ++i) {
      auto r = (*table)->Read(store::RecNo{i});
      ASSERT_TRUE(r.ok());
      if (r->GetTrimmed("CPF").value_or("") != kDemoTaxpayerCpf) continue;
      for (const auto& [name, value] : fields) ASSERT_TRUE(r->PutText(name, value).ok()) << name;
      ASSERT_TRUE((*table)->Write(store::RecNo{i}, *r).ok());
    }
  }

  // The browser script: one line per thing it was asked, into `log`; its
  // exit status `status`.
  std::string BrowserScript(const std::string& log, int status) {
    const std::string path = folder_ + "/browser.sh";
    std::ofstream out(path);
    out << "#!/bin/sh\n"
        << "{\n"
        << "  echo \"url=$1\"\n"
        << "  echo \"form=$DODU_PAGE_FORM\"\n"
        << "  for n in $(echo \"$DODU_PAGE_ITEMS\" | tr , ' '); do\n"
        << "    eval \"echo item.$n=\\$DODU_PAGE_ITEM_$n\"\n"
        << "  done\n"
        << "  echo \"focus=$DODU_PAGE_FOCUS\"\n"
        << "  echo \"submit=$DODU_PAGE_SUBMIT\"\n"
        << "} >> '" << log << "'\n"
        << "exit " << status << "\n";
    out.close();
    chmod(path.c_str(), 0755);
    return path;
  }
};

TEST_F(TmuxPortalHistoryTest, DeclarationEcacOpensTheLoginPageFilled) {
  const std::string demo = folder_ + "/demo";
  std::unique_ptr<platform::Env> env = platform::NewPosixEnv();
  ASSERT_NO_FATAL_FAILURE(
      InstallWith(*env, demo, {{"CODACESSO", "123456789012"}, {"SENACESSO", "segredo1"}}));
  const std::string log = folder_ + "/browser.log";
  const std::string script = BrowserScript(log, 0);
  ASSERT_NO_FATAL_FAILURE(
      StartDemo(demo, "DODU_BROWSER=" + script + " DODU_ECAC_HOST=127.0.0.1:9"));
  // Declaração › E-cac, the fourth item.
  Keys("C-F10");
  Keys("Down Down Down Down Enter");
  ASSERT_TRUE(WaitFor("Pasta atual")) << Capture();
  Keys(std::string(kDemoTaxpayerCpf) + " Enter");
  // The page opened: the program waits for a key.
  for (int i = 0; i < 50 && ReadText(log).find("submit=") == std::string::npos; ++i) usleep(100000);
  Keys("Enter");
  ASSERT_TRUE(WaitFor(kMenuBar)) << Capture();
  EXPECT_EQ(ReadText(log),
            "url=https://127.0.0.1:9/autenticacao/login/\n"
            "form=#0\n"
            "item.NI=" +
                std::string(kDemoTaxpayerCpf) +
                "\n"
                "item.CodigoAcesso=123456789012\n"
                "item.Senha=segredo1\n"
                "focus=\n"
                "submit=0\n");
  // The password is in no box on the screen.
  EXPECT_EQ(Capture().find("segredo1"), std::string::npos);
  ASSERT_NO_FATAL_FAILURE(Leave());
}

TEST_F(TmuxPortalHistoryTest, APageWithoutTheFormIsTold) {
  const std::string demo = folder_ + "/demo";
  std::unique_ptr<platform::Env> env = platform::NewPosixEnv();
  ASSERT_NO_FATAL_FAILURE(
      InstallWith(*env, demo, {{"CODACESSO", "123456789012"}, {"SENACESSO", "segredo1"}}));
  const std::string script = BrowserScript(folder_ + "/browser.log", 3);
  ASSERT_NO_FATAL_FAILURE(StartDemo(demo, "DODU_BROWSER=" + script));
  Keys("C-F10");
  Keys("Down Down Down Down Enter");
  ASSERT_TRUE(WaitFor("Pasta atual")) << Capture();
  Keys(std::string(kDemoTaxpayerCpf) + " Enter");
  ASSERT_TRUE(WaitFor("Form nao encontrado")) << Capture();
  EXPECT_NE(Capture().find("Erro em WEB_ECAC"), std::string::npos) << Capture();
  Keys("Enter");
  ASSERT_TRUE(WaitFor(kMenuBar)) << Capture();
  ASSERT_NO_FATAL_FAILURE(Leave());
}

TEST_F(TmuxPortalHistoryTest, HistoryOfLastYearReadAndShown) {
  const std::string reference =
      ::dodu::testing::SharedDir() + "/reference/22222222303-IRPF-A-2020-2019-ORIGI.DEC";
  const std::string bytes = ReadText(reference);
  if (bytes.empty()) GTEST_SKIP() << "reference files absent";
  const std::string demo = folder_ + "/demo";
  std::unique_ptr<platform::Env> env = platform::NewPosixEnv();
  ASSERT_TRUE(InstallDemo(*env, demo, ::dodu::testing::SourceDir() + "/data").ok());
  // Last year's transmitted folder: the real declaration, and a copy cut short
  // that is named and passed over.
  const std::string transmitted = folder_ + "/ProgramasRFB/IRPF2019/TRANSMITIDAS";
  ASSERT_TRUE(env->CreateDir(transmitted).ok());
  ASSERT_TRUE(platform::WriteFileAtomic(
                  *env, transmitted + "/22222222303-IRPF-A-2020-2019-ORIGI.DEC", bytes)
                  .ok());
  ASSERT_TRUE(platform::WriteFileAtomic(*env, transmitted + "/99999999999-CORTADO.DEC",
                                        bytes.substr(0, bytes.size() / 2))
                  .ok());
  ASSERT_NO_FATAL_FAILURE(StartDemo(demo));
  // Declaração › Históricos Anteriores (the ninth item) › Buscar ano 2019.
  Keys("C-F10");
  Keys("Down Down Down Down Down Down Down Down Down Right Enter");
  ASSERT_TRUE(WaitFor("99999999999-CORTADO.DEC")) << Capture();
  Keys("Enter");
  ASSERT_TRUE(WaitFor("Buscado dados de    1 contribuintes do anobase 2019")) << Capture();
  Keys("Enter");
  ASSERT_TRUE(WaitFor(kMenuBar)) << Capture();
  // › Observar resultados.
  Keys("C-F10");
  Keys("Down Down Down Down Down Down Down Down Down Right Down Down Down Down Down Down Enter");
  ASSERT_TRUE(WaitFor("Histórico das declarações transmitidas")) << Capture();
  ASSERT_TRUE(WaitFor("OLZEFU BYAISNO")) << Capture();
  EXPECT_NE(Capture().find("-39,95"), std::string::npos) << Capture();
  EXPECT_NE(Capture().find("110.623,52"), std::string::npos) << Capture();
  Escape();
  ASSERT_TRUE(WaitFor(kMenuBar)) << Capture();
  ASSERT_NO_FATAL_FAILURE(Leave());
}

}  // namespace
}  // namespace dodu::shell
