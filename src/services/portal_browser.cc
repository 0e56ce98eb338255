/*
 * Runs the office's browser program for one page at a time through coreutils' `timeout` and turns
 * its exit status into a PageOutcome or an error. ProgramBrowser keeps the env, the program name
 * and the time limit, and builds the page's form, item values, focus, submit flag and placement
 * into extra environment variables before each run. PortalHostsFrom reads the three host names
 * from the environment, keeping each default when its variable is unset or empty. The four page
 * builders put those hosts into fixed https addresses.
 */
#include "services/portal_browser.h"

namespace dodu::services {
namespace {

constexpr int kNoFormExit = 3;
constexpr int kTimedOutExit = 124;  // coreutils' timeout

class ProgramBrowser : public PortalBrowser {
 public:
  ProgramBrowser(platform::Env& env, std::string program, int seconds)
      : env_(env), program_(std::move(program)), seconds_(seconds) {}

  Result<PageOutcome> Open(const PortalPage& page) override {
    platform::SpawnOptions o;
    o.wait = true;
    auto& e = o.extra_env;
    // An empty form name selects by index, so index 2 gives "#2"; a named form ignores the index.
    e.emplace_back("DODU_PAGE_FORM",
                   page.form_name.empty() ? "#" + std::to_string(page.form_index) : page.form_name);
    // Item names are joined with commas while each value goes into its own variable: items
    // ("a","1"), ("b","2") give DODU_PAGE_ITEMS "a,b", DODU_PAGE_ITEM_a "1" and DODU_PAGE_ITEM_b
    // "2".
    std::string names;
    for (const auto& [name, value] : page.items) {
      if (!names.empty()) names += ',';
      names += name;
      e.emplace_back("DODU_PAGE_ITEM_" + name, value);
    }
    e.emplace_back("DODU_PAGE_ITEMS", names);
    e.emplace_back("DODU_PAGE_FOCUS", page.focus);
    e.emplace_back("DODU_PAGE_SUBMIT", page.submit ? "1" : "0");
    e.emplace_back("DODU_PAGE_PLACE", page.place_top_left ? "top-left" : "");
    // KILL a moment after TERM: a browser that ignores TERM is still stopped.
    DODU_ASSIGN_OR_RETURN(
        platform::SpawnResult r,
        env_.Spawn({"timeout", "-k", "2", std::to_string(seconds_), program_, page.url}, o));
    // 124 is timeout's status when TERM stopped the program; 137 (128 + 9) is the status when KILL
    // had to follow two seconds later. Both count as no answer.
    if (r.exit_status == 0) return PageOutcome::kFilled;
    if (r.exit_status == kNoFormExit) return PageOutcome::kNoForm;
    if (r.exit_status == kTimedOutExit || r.exit_status == 128 + 9) return PageOutcome::kNoAnswer;
    // timeout's own: the program could not be started.
    if (r.exit_status == 126 || r.exit_status == 127) {
      return Status::NotFound(program_ + ": cannot be started");
    }
    // The address only: the values typed may hold the password.
    return Status::IoError(program_ + " " + page.url + ": exit status " +
                           std::to_string(r.exit_status));
  }

 private:
  platform::Env& env_;
  std::string program_;
  int seconds_;
};

// An unset variable and one set to "" both give `fallback`.
std::string HostOr(platform::Env& env, const char* name, const std::string& fallback) {
  std::optional<std::string> v = env.GetEnv(name);
  return v && !v->empty() ? *v : fallback;
}

}  // namespace

std::unique_ptr<PortalBrowser> NewProgramBrowser(platform::Env& env, std::string program,
                                                 int seconds) {
  return std::make_unique<ProgramBrowser>(env, std::move(program), seconds);
}

PortalHosts PortalHostsFrom(platform::Env& env) {
  PortalHosts h;
  // Each fallback is the default already held by the fresh PortalHosts, so only a set, non-empty
  // variable replaces it.
  h.ecac = HostOr(env, "DODU_ECAC_HOST", h.ecac);
  h.refund = HostOr(env, "DODU_REFUND_HOST", h.refund);
  h.inss = HostOr(env, "DODU_INSS_HOST", h.inss);
  return h;
}

std::string LoginPage(const PortalHosts& h) { return "https://" + h.ecac + "/autenticacao/login/"; }
std::string AccessCodePage(const PortalHosts& h) {
  return "https://" + h.ecac + "/aplicacoes/ssl/atbhe/codacesso.app/PFCodAcesso.aspx";
}
std::string RefundStatusPage(const PortalHosts& h) {
  return "https://" + h.refund + "/Servicos/ConsRest/Atual.app/paginas/index.asp";
}
std::string BenefitStatementPage(const PortalHosts& h) {
  return "https://" + h.inss + "/irpf01/pages/consultarExtratoIR.xhtml";
}

}  // namespace dodu::services
