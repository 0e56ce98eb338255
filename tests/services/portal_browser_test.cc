// The office's browser program as the portal runs it: the address its only
// argument, what to type in its environment (so that no other user of the
// machine reads the password on its command line), and its exit status read
// as filled, no such form, or failed.
#include "services/portal_browser.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>

#include "testutil.h"

namespace dodu::services {
namespace {

class PortalBrowserTest : public ::testing::Test {
 protected:
  // A browser script that writes its arguments and the page's variables into
  // "log" and exits with `status` (or, for `hang`, never answers).
  std::string Script(int status, bool hang = false) {
    const std::string path = tmp_ / "browser.sh";
    std::ofstream out(path);
    out << "#!/bin/sh\n"
        << "{ echo \"argc=$#\"; echo \"args=$*\"; echo \"form=$DODU_PAGE_FORM\";\n"
        << "  echo \"items=$DODU_PAGE_ITEMS\"; echo \"NI=$DODU_PAGE_ITEM_NI\";\n"
        << "  echo \"Senha=$DODU_PAGE_ITEM_Senha\"; echo \"focus=$DODU_PAGE_FOCUS\";\n"
        << "  echo \"submit=$DODU_PAGE_SUBMIT\"; echo \"place=$DODU_PAGE_PLACE\"; } > '"
        << (tmp_ / "log") << "'\n"
        << (hang ? "exec sleep 60\n" : "") << "exit " << status << "\n";
    out.close();
    chmod(path.c_str(), 0755);
    return path;
  }
  std::string Log() {
    std::ifstream in(tmp_ / "log");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  dodu::testing::TempDir tmp_;
  std::unique_ptr<platform::Env> env_ = platform::NewPosixEnv();
};

TEST_F(PortalBrowserTest, ThePageGoesByArgumentAndWhatToTypeByEnvironment) {
  PortalPage page;
  page.url = "https://ecac.test/autenticacao/login/";
  page.items = {{"NI", "38491756264"}, {"Senha", "se gredo"}};
  page.focus = "txtCaptcha";
  page.submit = true;
  page.place_top_left = true;
  auto browser = NewProgramBrowser(*env_, Script(0));
  Result<PageOutcome> r = browser->Open(page);
  ASSERT_TRUE(r.ok()) << r.status().ToString();
  EXPECT_EQ(*r, PageOutcome::kFilled);
  EXPECT_EQ(Log(),
            "argc=1\nargs=https://ecac.test/autenticacao/login/\nform=#0\nitems=NI,Senha\n"
            "NI=38491756264\nSenha=se gredo\nfocus=txtCaptcha\nsubmit=1\nplace=top-left\n");
}

TEST_F(PortalBrowserTest, TheExitStatusTellsTheOutcome) {
  PortalPage page;
  page.url = "https://ecac.test/x";
  page.form_name = "frmPrincipal";
  page.items = {{"Senha", "segredo1"}};
  struct Case {
    int status;
    bool ok;
  };
  for (const Case c : {Case{3, true}, Case{1, false}, Case{127, false}}) {
    auto browser = NewProgramBrowser(*env_, Script(c.status));
    Result<PageOutcome> r = browser->Open(page);
    ASSERT_EQ(r.ok(), c.ok) << c.status;
    if (r.ok()) {
      EXPECT_EQ(*r, PageOutcome::kNoForm);
    } else {
      // The failure never carries the values typed.
      EXPECT_EQ(r.status().message().find("segredo1"), std::string::npos);
    }
  }
  EXPECT_NE(Log().find("form=frmPrincipal"), std::string::npos);
  auto missing = NewProgramBrowser(*env_, tmp_ / "no-such-browser");
  EXPECT_FALSE(missing->Open(page).ok());
}

TEST_F(PortalBrowserTest, ABrowserThatNeverAnswersIsStoppedAtTheTimeLimit) {
  PortalPage page;
  page.url = "https://ecac.test/x";
  auto browser = NewProgramBrowser(*env_, Script(0, true), 1);
  const auto start = std::chrono::steady_clock::now();
  Result<PageOutcome> r = browser->Open(page);
  ASSERT_TRUE(r.ok()) << r.status().ToString();
  EXPECT_EQ(*r, PageOutcome::kNoAnswer);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

}  // namespace
}  // namespace dodu::services
