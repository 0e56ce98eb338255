// The portal routines against a browser that records what it was asked: the
// page chosen for each case, the items set by name, the focus and the submit,
// the boxes on the way, and the access typed in option 10 written to the
// register.
#include "shell/internal/portal.h"

#include <gtest/gtest.h>

#include "core/codepage.h"
#include "declaration/record_fields.h"
#include "platform/memory_env.h"
#include "screen/virtual_terminal.h"
#include "store/opener.h"
#include "store/work_areas.h"

namespace dodu::shell {
namespace {

using services::PageOutcome;
using services::PortalPage;
using Items = std::vector<std::pair<std::string, std::string>>;

class RecordingBrowser : public services::PortalBrowser {
 public:
  Result<PageOutcome> Open(const PortalPage& page) override {
    pages.push_back(page);
    return outcome;
  }
  std::vector<PortalPage> pages;
  // By default every page counts as filled, so WEB_ECAC succeeds unless a test changes this.
  Result<PageOutcome> outcome = PageOutcome::kFilled;
};

constexpr char kCpf[] = "38491756264";

class PortalTest : public ::testing::Test {
 protected:
  // Today is fixed at 15 June 2020, so validity dates before it count as expired. The host names
  // are test names, and every expected URL is built from them.
  PortalTest() {
    for (const char* f : {"/inst", "/data", "/work"}) EXPECT_TRUE(mem_.CreateDir(f).ok());
    station_.ctx.installation_folder = "/inst";
    station_.ctx.data_folder = "/data";
    station_.ctx.work_folder = "/work";
    station_.today = *core::Date::FromYmd(2020, 6, 15);
    tk_.Start("DODU2020");
    auto browser = std::make_unique<RecordingBrowser>();
    // The raw pointer is taken before the move. portal_ owns the browser for the whole test, so
    // browser_ stays valid for inspection.
    browser_ = browser.get();
    portal_.browser = std::move(browser);
    portal_.hosts.ecac = "ecac.test";
    portal_.hosts.refund = "refund.test";
    portal_.hosts.inss = "inss.test";
  }
  // Every area is closed on teardown, which lets go of the register opened by Register().
  ~PortalTest() override { station_.areas.CloseAll(); }

  // The register with the taxpayer, open in area 9 as the selection holds it.
  void Register() {
    // Opens area 9 and appends one row that holds only the CPF. Option 10 needs this record so it
    // can write back the access typed.
    ASSERT_TRUE(store::ABERTURA(station_.ctx, station_.areas, 9).ok());
    ASSERT_TRUE(declaration::AppendFields(station_.ctx, *station_.areas.Get(store::kRegisterArea),
                                          {declaration::CharField("CPF", kCpf)})
                    .ok());
  }

  // Returns the first line of each box shown, converted from code page 850 to UTF-8, or an empty
  // string for a box with no lines.
  std::vector<std::string> BoxFirstLines() const {
    std::vector<std::string> out;
    for (const auto& b : vt_.boxes())
      out.push_back(b.lines.empty() ? "" : core::Cp850ToUtf8(b.lines[0]));
    return out;
  }

  // The birth date 1970-02-01 reaches the page items as "01/02/1970", day first. `valid` defaults
  // to an empty Date.
  static EcacRequest Request(PortalFrom from, const char* code, const char* password,
                             core::Date valid = {}) {
    EcacRequest r;
    r.from = from;
    r.cpf = kCpf;
    r.codacesso = code;
    r.senacesso = password;
    r.validsena = valid;
    r.nascimento = *core::Date::FromYmd(1970, 2, 1);
    r.reciboant = "1234567890";
    return r;
  }

  platform::MemoryEnv mem_;
  screen::VirtualTerminal vt_{mem_.fake_clock()};
  screen::Toolkit tk_{vt_};
  Station station_{mem_, tk_};
  Portal portal_{station_, nullptr, {}};
  RecordingBrowser* browser_ = nullptr;
};

TEST_F(PortalTest, EachCaseOpensItsPage) {
  // This is the day before the station's today, so a code valid until this day is out of date.
  const core::Date expired = *core::Date::FromYmd(2020, 6, 14);
  struct Case {
    const char* what;
    EcacRequest request;
    const char* keys;
    const char* url;  // "" : nothing opened
    const char* form;
    Items items;
    const char* focus;
  };
  const Items login = {{"NI", kCpf}, {"CodigoAcesso", "123456789012"}, {"Senha", "segredo1"}};
  const Items code = {{"txtCPF", kCpf}, {"txtDtNascimento", "01/02/1970"}};
  // With code and password the login page opens with no question, and the code's trailing blank is
  // trimmed in the items. With neither, or with an expired code, S asks for a new code and opens
  // the code page, while N or Esc opens nothing. The corrected list opens its page without asking.
  const std::vector<Case> cases = {
      {"code and password", Request(PortalFrom::kElsewhere, "123456789012 ", "segredo1"), "",
       "https://ecac.test/autenticacao/login/", "", login, ""},
      {"neither, a code wanted", Request(PortalFrom::kElsewhere, "", ""), "S{Enter}",
       "https://ecac.test/aplicacoes/ssl/atbhe/codacesso.app/PFCodAcesso.aspx", "frmPrincipal",
       code, "txtCaptcha"},
      {"neither, no code wanted", Request(PortalFrom::kElsewhere, "", ""), "N", "", "", {}, ""},
      {"option 10, a code wanted", Request(PortalFrom::kMainMenu, "", ""), "S{Enter}",
       "https://ecac.test/aplicacoes/ssl/atbhe/codacesso.app/PFCodAcesso.aspx", "frmPrincipal",
       code, "txtCaptcha"},
      {"option 10, cancelled", Request(PortalFrom::kMainMenu, "", ""), "{Esc}", "", "", {}, ""},
      {"an expired code, no new one",
       Request(PortalFrom::kElsewhere, "123456789012", "segredo1", expired),
       "N",
       "",
       "",
       {},
       ""},
      {"an expired code, a new one",
       Request(PortalFrom::kElsewhere, "123456789012", "segredo1", expired), "S{Enter}",
       "https://ecac.test/aplicacoes/ssl/atbhe/codacesso.app/PFCodAcesso.aspx", "frmPrincipal",
       code, "txtCaptcha"},
      {"a line of the corrected list",
       Request(PortalFrom::kCorrectedList, "", ""),
       "",
       "https://refund.test/Servicos/ConsRest/Atual.app/paginas/index.asp",
       "Situacao",
       {{"CPF", kCpf}, {"data_nascimento", "01/02/1970"}},
       "txtTexto_captcha_serpro_gov_br"},
  };
  for (const Case& c : cases) {
    browser_->pages.clear();
    vt_.Feed(c.keys);
    const bool opened = WEB_ECAC(portal_, c.request);
    // An empty url marks the cases where nothing may be opened, and then WEB_ECAC must return
    // false.
    EXPECT_EQ(opened, *c.url != '\0') << c.what;
    if (*c.url == '\0') {
      EXPECT_TRUE(browser_->pages.empty()) << c.what;
      continue;
    }
    ASSERT_EQ(browser_->pages.size(), 1u) << c.what;
    const PortalPage& p = browser_->pages[0];
    EXPECT_EQ(p.url, c.url) << c.what;
    EXPECT_EQ(p.form_name, c.form) << c.what;
    // None of these pages is submitted: each is only filled, in form 0, and given its focus.
    EXPECT_EQ(p.form_index, 0) << c.what;
    EXPECT_EQ(p.items, c.items) << c.what;
    EXPECT_EQ(p.focus, c.focus) << c.what;
    EXPECT_FALSE(p.submit) << c.what;
  }
}

TEST_F(PortalTest, TheCodePageWindowShowsWhatThePageAsks) {
  vt_.Feed("S{Enter}");
  ASSERT_TRUE(WEB_ECAC(portal_, Request(PortalFrom::kElsewhere, "", "")));
  // The first box is the question answered with S. The second lists what the code page will ask
  // for.
  ASSERT_EQ(vt_.boxes().size(), 2u);
  std::vector<std::string> shown;
  for (const std::string& l : vt_.boxes()[1].lines) shown.push_back(core::Cp850ToUtf8(l));
  // No receipt of this year: the one of two years back (none found) and last year's.
  EXPECT_EQ(shown, (std::vector<std::string>{"CPF:    384.917.562-64", "Nascimento: 01/02/1970",
                                             "Recibo 2018:          ", "Recibo 2019:1234567890"}));
  EXPECT_TRUE(browser_->pages[0].place_top_left);
}

TEST_F(PortalTest, OptionTenWritesTheTypedAccessAndLogsIn) {
  ASSERT_NO_FATAL_FAILURE(Register());
  // "Não": the password, the code and the validity typed.
  vt_.Feed("Nsenha9{Enter}CODIGO12345{Enter}31122020{Enter}");
  ASSERT_TRUE(WEB_ECAC(portal_, Request(PortalFrom::kMainMenu, "", "")));
  ASSERT_EQ(browser_->pages.size(), 1u);
  EXPECT_EQ(browser_->pages[0].url, "https://ecac.test/autenticacao/login/");
  EXPECT_EQ(browser_->pages[0].items,
            (Items{{"NI", kCpf}, {"CodigoAcesso", "CODIGO12345"}, {"Senha", "senha9"}}));
  store::WorkArea* reg = station_.areas.Get(store::kRegisterArea);
  // Record 1 is the row Register() appended; option 10 writes the typed access into it.
  ASSERT_TRUE(reg->table().Read(store::RecNo{1}).ok());
  const store::Record r = *reg->table().Read(store::RecNo{1});
  EXPECT_EQ(*r.GetTrimmed("SENACESSO"), "senha9");
  EXPECT_EQ(*r.GetTrimmed("CODACESSO"), "CODIGO12345");
  EXPECT_EQ(*r.GetDate("VALIDSENA"), *core::Date::FromYmd(2020, 12, 31));
}

TEST_F(PortalTest, APageWithoutTheFormOrABrowserOutOfTimeIsToldABrokenOneIsNot) {
  // A page without the form gives an error box titled after WEB_ECAC, and the call returns false.
  browser_->outcome = PageOutcome::kNoForm;
  vt_.Feed("{Enter}");
  EXPECT_FALSE(WEB_ECAC(portal_, Request(PortalFrom::kElsewhere, "123456789012", "segredo1")));
  ASSERT_EQ(vt_.boxes().size(), 1u);
  EXPECT_EQ(BoxFirstLines(), std::vector<std::string>{"Form nao encontrado"});
  EXPECT_EQ(vt_.boxes()[0].title, "Erro em WEB_ECAC");
  // The password is in no box.
  for (const auto& b : vt_.boxes())
    for (const std::string& l : b.lines) EXPECT_EQ(l.find("segredo1"), std::string::npos);

  browser_->outcome = PageOutcome::kNoAnswer;
  vt_.Feed("{Enter}");
  EXPECT_FALSE(WEB_ECAC(portal_, Request(PortalFrom::kElsewhere, "123456789012", "segredo1")));
  ASSERT_EQ(vt_.boxes().size(), 2u);
  EXPECT_EQ(BoxFirstLines().back(), "O navegador não respondeu a tempo.");

  // An error status from the browser returns false without a box, so no key is fed for it.
  browser_->outcome = Status::IoError("browser gone");
  EXPECT_FALSE(WEB_ECAC(portal_, Request(PortalFrom::kElsewhere, "123456789012", "segredo1")));
  EXPECT_EQ(vt_.boxes().size(), 2u);  // silently
}

TEST_F(PortalTest, TheBenefitPageNeedsTheNumber) {
  entry::BenefitPerson who{kCpf, "", "MARIA JOSE DA SILVA", *core::Date::FromYmd(1950, 3, 4)};
  vt_.Feed("{Enter}");
  // Without a benefit number a box explains what is missing, no page opens and the call returns
  // false.
  EXPECT_FALSE(WEB_PREV(portal_, who));
  EXPECT_EQ(BoxFirstLines(), std::vector<std::string>{"Para acessar o INSS é necessário estar "});
  EXPECT_TRUE(browser_->pages.empty());

  who.benefit = "1234567890 ";
  // 38 letters, a blank and BEATRIZ come to 46 characters. Cut at 40 they become the 38 letters, a
  // blank and B. The benefit number's trailing blank is trimmed the same way.
  who.name = std::string(38, 'A') + " BEATRIZ";  // cut at 40, then trimmed
  ASSERT_TRUE(WEB_PREV(portal_, who));
  ASSERT_EQ(browser_->pages.size(), 1u);
  const PortalPage& p = browser_->pages[0];
  EXPECT_EQ(p.url, "https://inss.test/irpf01/pages/consultarExtratoIR.xhtml");
  EXPECT_EQ(p.items, (Items{{"inputNumeroBeneficio", "1234567890"},
                            {"inputDataNascimento", "04/03/1950"},
                            {"inputNomeBeneficiario", std::string(38, 'A') + " B"},
                            {"inputCpf", kCpf}}));
  EXPECT_EQ(p.focus, "reCaptcha");
  // Unlike the WEB_ECAC pages, this page is submitted, with focus on the captcha item.
  EXPECT_TRUE(p.submit);
}

}  // namespace
}  // namespace dodu::shell

namespace dodu::shell {
namespace {

// Without DODU_BROWSER the desktop's browser shows the page and a box tells
// what to type, the password only by where it is kept; with it, the named
// program gets the page.
TEST_F(PortalTest, TheStationsBrowserIsTheNamedProgramOrTheDesktops) {
  // A request with code and password asks nothing, so each case ends with just the box that tells
  // what to type.
  const EcacRequest login = Request(PortalFrom::kElsewhere, "123456789012", "segredo1");
  struct Case {
    const char* what;
    bool desktop_browser;  // xdg-open present
    std::vector<std::string> first_lines;
  };
  const std::vector<Case> cases = {
      {"desktop", true, {"Digite na página aberta no navegador:", "NI: 38491756264"}},
      {"no desktop browser",
       false,
       {"Abra no navegador o endereço:", "https://cav.receita.fazenda.gov.br/autenticacao/login/"}},
  };
  for (const Case& c : cases) {
    // A spawn of xdg-open that exits 0 stands for a desktop browser, and a NotFound status for
    // none.
    if (c.desktop_browser) {
      mem_.SetSpawnExitStatus("xdg-open", 0);
    } else {
      mem_.SetSpawnHandler("xdg-open", [](platform::MemoryEnv&, const auto&, const auto&) {
        return Result<platform::SpawnResult>(Status::NotFound("xdg-open"));
      });
    }
    // The portal is built after the spawn behaviour of the case is set.
    Portal desktop = StationPortal(station_);
    vt_.Feed("{Enter}");
    EXPECT_TRUE(WEB_ECAC(desktop, login)) << c.what;
    const screen::BoxRecord& box = vt_.boxes().back();
    std::vector<std::string> shown;
    for (const std::string& l : box.lines) shown.push_back(core::Cp850ToUtf8(l));
    ASSERT_GE(shown.size(), 2u) << c.what;
    EXPECT_EQ(std::vector<std::string>(shown.begin(), shown.begin() + 2), c.first_lines) << c.what;
    // The last box line names where the password is kept and never shows the password itself.
    EXPECT_EQ(shown.back(), "Senha: (a senha do cadastro)") << c.what;
  }

  mem_.SetEnv("DODU_BROWSER", "office-browser");
  // The spawn of timeout succeeds. Only the last two arguments of the single new spawn are
  // compared: the named program and the login address.
  mem_.SetSpawnExitStatus("timeout", 0);
  Portal named = StationPortal(station_);
  // The spawns are counted first, so only those made by this call are checked.
  const size_t calls = mem_.spawned().size();
  ASSERT_TRUE(WEB_ECAC(named, login));
  ASSERT_EQ(mem_.spawned().size(), calls + 1);
  const std::vector<std::string>& argv = mem_.spawned().back().argv;
  EXPECT_EQ(std::vector<std::string>(argv.end() - 2, argv.end()),
            (std::vector<std::string>{"office-browser",
                                      "https://cav.receita.fazenda.gov.br/autenticacao/login/"}));
}

}  // namespace
}  // namespace dodu::shell
