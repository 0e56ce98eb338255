/*
 * Opens government web pages for a taxpayer in a browser and fills in their forms. StationPortal
 * picks the browser: the program named by DODU_BROWSER when that variable is set and non-empty,
 * otherwise DesktopBrowser, which opens the address with xdg-open and shows the operator what to
 * type. WEB_ECAC works on a copy of the request. ChoosePage picks the login, access-code or
 * refund-status page through question boxes, and may store a typed password and code in the
 * register. WEB_ECAC then builds a PortalPage for the chosen page and hands it to FillPage.
 * WEB_PREV builds the benefit-statement page directly. FillPage turns the browser's outcome into
 * true, or into an error box and false.
 */
#include "shell/internal/portal.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/codepage.h"
#include "core/id_format.h"
#include "declaration/handover_input.h"
#include "declaration/record_fields.h"
#include "declaration/settings_defaults.h"
#include "handover/official_folder.h"
#include "handover/receipts.h"
#include "screen/form.h"
#include "screen/form_variables.h"
#include "screen/message_box.h"
#include "shell/internal/form_values.h"
#include "shell/internal/handover_station.h"
#include "store/work_areas.h"

namespace dodu::shell {
namespace {

using core::Cp850;
using services::PageOutcome;
using services::PortalPage;

// The items whose values are never shown.
bool Secret(const std::string& item) { return item == "Senha"; }

// Without a browser program: the desktop's browser shows the page and a
// window tells the operator what to type in it.
class DesktopBrowser : public services::PortalBrowser {
 public:
  // Only a reference is kept, so the Station must outlive the browser.
  explicit DesktopBrowser(Station& st) : st_(st) {}

  // The window cannot tell whether the operator typed anything, so it reports kFilled whether or
  // not xdg-open could start.
  Result<PageOutcome> Open(const PortalPage& page) override {
    // The launcher is not waited for, and its output is sent to /dev/null so it does not land on
    // the text screen.
    platform::SpawnOptions o;
    o.wait = false;
    o.stdout_path = "/dev/null";
    o.stderr_path = "/dev/null";
    // Not waited for: some desktops keep it until the browser is closed.
    const bool opened = st_.env.Spawn({"xdg-open", page.url}, o).ok();
    std::vector<std::string> lines;
    // The first line depends on the spawn: if it started, the page is already open; if not, the
    // address itself is listed for the operator to open.
    if (opened) {
      lines.push_back(Cp850("Digite na página aberta no navegador:"));
    } else {
      // No desktop browser either: the address is for the operator to open.
      lines.push_back(Cp850("Abra no navegador o endereço:"));
      lines.push_back(page.url);
      lines.push_back(Cp850("e digite na página:"));
    }
    // Each item is listed as "item: value", in the page's order; for an item that Secret matches,
    // a placeholder takes the place of the value, so the password never shows.
    for (const auto& [item, value] : page.items) {
      lines.push_back(item + ": " + (Secret(item) ? std::string("(a senha do cadastro)") : value));
    }
    (void)screen::AVISOSN(st_.tk, lines, 0);
    return PageOutcome::kFilled;
  }

 private:
  Station& st_;
};

// Each UTF-8 line and the title are converted to code page 850 before the box is shown; the answer
// is dropped.
void PortalBox(Station& st, const std::vector<std::string>& utf8, int style,
               const std::vector<std::string>& choices = {}, std::string_view title = {}) {
  std::vector<std::string> lines;
  for (const std::string& l : utf8) lines.push_back(Cp850(l));
  (void)screen::AVISOSN(st.tk, lines, style, choices, Cp850(std::string(title)));
}

// Like PortalBox, but the box's answer is returned; callers compare it with "S" or "N".
std::string PortalAsk(Station& st, const std::vector<std::string>& utf8, int style,
                      std::string_view title = {}) {
  std::vector<std::string> lines;
  for (const std::string& l : utf8) lines.push_back(Cp850(l));
  return screen::AVISOSN(st.tk, lines, style, {}, Cp850(std::string(title)));
}

using form_values::Trim;

// The typed access of option 10's "Não": nullopt on Esc.
struct TypedAccess {
  // Trimmed values, so an all-blank field comes back empty.
  std::string senha, codigo;
  core::Date vencimento;
};
// The window covers rows 9 to 13 and columns 20 to 52. The screen under it is saved first and
// restored before the result is checked, so it comes back on error and on Esc too.
Result<std::optional<TypedAccess>> AskAccess(Station& st) {
  const auto attr = static_cast<screen::Attr>(st.tk.colours().COR_TEL2);
  const int top = 9, left = 20, bottom = 13, right = 52;
  screen::SavedRegion under = st.tk.Save(top, left, bottom, right);
  st.tk.Fill(top, left, bottom, right, ' ', attr);
  st.tk.Frame(top, left, bottom, right, attr);
  st.tk.Write(top + 1, left + 2, "Senha :", attr);
  st.tk.Write(top + 2, left + 2, "Codigo:", attr);
  st.tk.Write(top + 3, left + 2, "Vencimento:", attr);
  screen::MapVariableStore store;
  // The blank initial strings set the field widths: 15 for the password and 12 for the code.
  store.Define("SENHA", std::string(15, ' '));
  store.Define("CODIGO", std::string(12, ' '));
  store.Define("VENC", core::Date());
  screen::Form form(st.tk, store,
                    {{top + 1, left + 14, "SENHA", "", 0, {}, {}},
                     {top + 2, left + 14, "CODIGO", "", 0, {}, {}},
                     {top + 3, left + 14, "VENC", "@D", 0, {}, {}}});
  Result<screen::FormResult> r = form.Read();
  st.tk.Restore(under);
  if (!r.ok()) return r.status();
  // Esc is not an error: it gives an empty optional, which ChoosePage treats as leaving.
  if (r->end == screen::FormEnd::kEscaped) return std::optional<TypedAccess>();
  TypedAccess a;
  a.senha = Trim(std::get<std::string>(*store.Get("SENHA")));
  a.codigo = Trim(std::get<std::string>(*store.Get("CODIGO")));
  a.vencimento = std::get<core::Date>(*store.Get("VENC"));
  return std::optional<TypedAccess>(std::move(a));
}

// The typed access into the register record of the CPF, under its lock.
Status WriteAccess(Station& st, const std::string& cpf, const TypedAccess& a) {
  // NotFound if the register work area is not open.
  store::WorkArea* reg = st.areas.Get(store::kRegisterArea);
  if (reg == nullptr) return Status::NotFound("the register is not open");
  // Order 1 is selected before the Seek, so the CPF is looked up in CPF order whatever order the
  // register was left in.
  DODU_RETURN_IF_ERROR(reg->SetOrder(1));
  DODU_ASSIGN_OR_RETURN(bool found, reg->Seek(cpf));
  if (!found) return Status::NotFound("CPF " + cpf + " not in the register");
  // The three access fields are written into the record the Seek landed on.
  return declaration::WriteCurrentFields(
      st.ctx, *reg,
      {declaration::CharField("SENACESSO", a.senha), declaration::CharField("CODACESSO", a.codigo),
       declaration::DateField("VALIDSENA", a.vencimento)});
}

// The receipt of the declaration two exercises back (BUSCAREC mode 2); blank
// when it cannot be found.
std::string ReceiptTwoYearsBack(Station& st, const std::string& cpf) {
  // Each missing step returns blank: no official folder, no transmitted folder, no folder for that
  // exercise, or a failed search.
  const handover::HandoverSettings hs = StationHandoverSettings(st, 10);
  if (hs.official_folder.empty()) return "";
  std::optional<std::string> now = handover::TransmittedFolder(hs.official_folder);
  if (!now) return "";
  std::optional<std::string> folder =
      handover::ExerciseFolder(*now, "20" + std::to_string(declaration::kNanoAtual % 100 - 2));
  if (!folder) return "";
  declaration::PromptsHandOverDialog dialog(st);
  Result<handover::ReceiptInfo> info =
      handover::FindReceipts(st.env, dialog, *folder, cpf, handover::ReceiptMode::kTwoYearsBefore);
  // Any error from FindReceipts shows as a blank receipt, not as a box.
  return info.ok() ? info->reciboate : "";
}

// Pads with spaces or cuts to exactly 10 characters, so the receipts line up in the box. "123"
// becomes "123" followed by 7 spaces.
std::string Ten(std::string s) {
  s.resize(10, ' ');
  return s;
}

// What the code-creation page asks for, shown before it opens.
void ShowCodePageData(Station& st, const EcacRequest& r) {
  // The two-digit year. With 2024: now "24", before "23", two_before "22".
  const int year = declaration::kNanoAtual % 100;
  const std::string now = std::to_string(year), before = std::to_string(year - 1),
                    two_before = std::to_string(year - 2);
  // The CPF in ContaPonto's form, cut to 14 characters.
  std::vector<std::string> lines = {"CPF:    " + core::ContaPonto(r.cpf).substr(0, 14),
                                    "Nascimento: " + r.nascimento.ToDmy()};
  // The receipt lines depend on the current one. If it is blank, the receipts shown are from two
  // years back (searched in the folders) and from the year before. Otherwise they are from the
  // year before and the current year.
  if (Trim(r.reciboatu).empty()) {
    lines.push_back("Recibo 20" + two_before + ":" + Ten(ReceiptTwoYearsBack(st, r.cpf)));
    lines.push_back("Recibo 20" + before + ":" + Ten(r.reciboant));
  } else {
    lines.push_back("Recibo 20" + before + ":" + Ten(r.reciboant));
    lines.push_back("Recibo 20" + now + ":" + Ten(r.reciboatu));
  }
  // Shown before the page opens, so the operator can copy the values into the fields the page does
  // not fill.
  PortalBox(st, lines, 0);
}

// kNone means nothing is opened and WEB_ECAC returns false.
enum class EcacPage { kLogin, kCode, kRefund, kNone };

// The page kind, after the boxes that choose it; an access typed in option
// 10's window replaces the request's.
Result<EcacPage> ChoosePage(Portal& p, EcacRequest& r) {
  Station& st = p.st;
  // From the corrected list, the refund-status page opens without any question.
  if (r.from == PortalFrom::kCorrectedList) return EcacPage::kRefund;
  // With neither a code nor a password, the question depends on where the call came from. Outside
  // the main menu, a single yes/no offers to create a code. From the main menu, a three-way box
  // also lets the operator type existing ones.
  if (Trim(r.codacesso).empty() && Trim(r.senacesso).empty()) {
    if (r.from != PortalFrom::kMainMenu) {
      return PortalAsk(st, {"Deseja gerar um código de acesso no E-cac?"}, 2) == "S"
                 ? EcacPage::kCode
                 : EcacPage::kNone;
    }
    const std::string a = PortalAsk(
        st,
        {"Contribuinte sem a senha e o código de acesso!", "Sim = Criar a senha e o código.",
         "Não = Digitar a senha e o código já existentes", "Cancelar = Sair sem acessar Ecac"},
        3, "Senha do E-cac");
    if (a == "S") return EcacPage::kCode;
    // Anything other than "S" or "N", the cancel answer included, opens nothing.
    if (a != "N") return EcacPage::kNone;
    DODU_ASSIGN_OR_RETURN(std::optional<TypedAccess> typed, AskAccess(st));
    if (!typed) return EcacPage::kNone;
    Status w = WriteAccess(st, r.cpf, *typed);
    // A locked record is skipped silently. Other write failures are shown. In both cases the typed
    // values are still used for this page.
    if (!w.ok() && !w.IsLocked()) PortalBox(st, {core::Cp850ToUtf8(w.ToString())}, 8);
    // Only the local copy made in WEB_ECAC changes; the caller's request keeps its fields.
    r.codacesso = typed->codigo;
    r.senacesso = typed->senha;
    // Both fields left blank counts as wanting a new code.
    if (typed->codigo.empty() && typed->senha.empty()) return EcacPage::kCode;
    return EcacPage::kLogin;
  }
  // A blank date never expires. Only a date strictly before today counts as expired, so a code
  // that runs out today still goes to the login page.
  if (!r.validsena.IsBlank() && r.validsena < st.today) {
    const std::string a = PortalAsk(st,
                                    {"A código de acesso está vencido desde " + r.validsena.ToDmy(),
                                     "Deseja criar um novo código? "},
                                    2);
    return a == "S" ? EcacPage::kCode : EcacPage::kNone;
  }
  return EcacPage::kLogin;
}

// Opens `page`; false (after the box) when the form is missing or the browser
// did not answer in time, silently when it failed.
bool FillPage(Portal& p, const PortalPage& page, const char* routine) {
  // An error from the browser itself returns false with no box.
  Result<PageOutcome> out = p.browser->Open(page);
  if (!out.ok()) return false;
  if (*out == PageOutcome::kNoAnswer) {
    PortalBox(p.st, {"O navegador não respondeu a tempo.", "A página não foi preenchida."}, 8, {},
              std::string("Erro em ") + routine);
    return false;
  }
  if (*out == PageOutcome::kNoForm) {
    PortalBox(p.st, {"Form nao encontrado"}, 8, {}, std::string("Erro em ") + routine);
    return false;
  }
  return true;
}

}  // namespace

Portal StationPortal(Station& st) {
  // The browser starts null and is always replaced below.
  Portal p{st, nullptr, services::PortalHostsFrom(st.env)};
  std::optional<std::string> program = st.env.GetEnv("DODU_BROWSER");
  if (program && !program->empty()) {
    p.browser = services::NewProgramBrowser(st.env, *program);
  } else {
    p.browser = std::make_unique<DesktopBrowser>(st);
  }
  return p;
}

bool WEB_ECAC(Portal& p, const EcacRequest& request) {
  // ChoosePage may replace the access fields, so it gets a copy.
  EcacRequest r = request;
  Result<EcacPage> kind = ChoosePage(p, r);
  // An error from ChoosePage and the choice to open nothing both give false, with no further box
  // here.
  if (!kind.ok() || *kind == EcacPage::kNone) return false;
  PortalPage page;
  switch (*kind) {
    case EcacPage::kLogin:
      page.url = services::LoginPage(p.hosts);
      page.form_index = 0;
      // The code and password are trimmed, so the field padding is not typed into the page.
      page.items = {
          {"NI", r.cpf}, {"CodigoAcesso", Trim(r.codacesso)}, {"Senha", Trim(r.senacesso)}};
      break;
    case EcacPage::kCode:
      // The data box comes first, and the page opens after the operator closes it.
      ShowCodePageData(p.st, r);
      page.url = services::AccessCodePage(p.hosts);
      page.form_name = "frmPrincipal";
      page.items = {{"txtCPF", r.cpf}, {"txtDtNascimento", r.nascimento.ToDmy()}};
      // Focus is left on the captcha field, which the operator must type in.
      page.focus = "txtCaptcha";
      page.place_top_left = true;
      break;
    case EcacPage::kRefund:
      page.url = services::RefundStatusPage(p.hosts);
      page.form_name = "Situacao";
      page.items = {{"CPF", r.cpf}, {"data_nascimento", r.nascimento.ToDmy()}};
      page.focus = "txtTexto_captcha_serpro_gov_br";
      page.place_top_left = true;
      break;
    // Already turned away above; listed so that the switch covers every kind.
    case EcacPage::kNone:
      return false;
  }
  return FillPage(p, page, "WEB_ECAC");
}

bool WEB_PREV(Portal& p, const entry::BenefitPerson& who) {
  const std::string benefit = Trim(who.benefit);
  // A blank benefit number stops here, with a box, before any page opens.
  if (benefit.empty()) {
    PortalBox(p.st,
              {"Para acessar o INSS é necessário estar ", "com o número do benefício preenchido "},
              8);
    return false;
  }
  PortalPage page;
  page.url = services::BenefitStatementPage(p.hosts);
  page.form_index = 0;
  page.items = {{"inputNumeroBeneficio", benefit},
                {"inputDataNascimento", who.birth.ToDmy()},
                {"inputNomeBeneficiario", Trim(who.name.substr(0, 40))},
                {"inputCpf", who.cpf}};
  page.focus = "reCaptcha";
  // The form is submitted once filled.
  page.submit = true;
  return FillPage(p, page, "WEB_PREV");
}

}  // namespace dodu::shell
