// The browser the portal pages open in, as the portal routines use it: a page
// is shown, one of its forms is found (by index or by name), items of the form
// are given values by name, one item gets the focus, the form may be
// submitted, and the window may be placed at the screen's top-left corner and
// is brought to the front.
//
// The office's browser is a program it names (DODU_BROWSER): it is started
// with the page's address as its only argument; what it must type is handed
// over in its environment, never on its command line, where any user of the
// machine could read the access code and the password:
//   DODU_PAGE_FORM    the form's name, or "#" + its index ("#0" the first)
//   DODU_PAGE_ITEMS   the item names to set, separated by ","
//   DODU_PAGE_ITEM_x  the value of item x
//   DODU_PAGE_FOCUS   the item to give the focus ("" none)
//   DODU_PAGE_SUBMIT  "1" when the form is to be submitted
//   DODU_PAGE_PLACE   "top-left" when the window goes to the top-left corner,
//                     as wide as the screen and 30 pixels less high
// It answers by its exit status once the page is filled: 0 done, 3 the page
// has no such form, anything else a failure of the browser. A program that
// has not answered within the time limit is stopped (through coreutils'
// `timeout`) and counts as not answering.
#ifndef DODU_SERVICES_PORTAL_BROWSER_H_
#define DODU_SERVICES_PORTAL_BROWSER_H_

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/env.h"
#include "platform/status.h"

namespace dodu::services {

// The page a portal routine opens and what it types into it.
struct PortalPage {
  std::string url;
  std::string form_name;  // "" : the form of index `form_index`
  int form_index = 0;
  std::vector<std::pair<std::string, std::string>> items;  // name, value
  std::string focus;
  bool submit = false;
  bool place_top_left = false;
};

enum class PageOutcome {
  kFilled,    // shown, filled and in front
  kNoForm,    // shown, but the page has no such form
  kNoAnswer,  // the browser did not answer within the time limit (stopped)
};

class PortalBrowser {
 public:
  virtual ~PortalBrowser() = default;
  // Shows and fills `page`. Errors: the browser could not be started or
  // failed (kNotFound, kIoError); nothing is said to the operator here.
  virtual Result<PageOutcome> Open(const PortalPage& page) = 0;
};

// The office's browser program `program` (searched on PATH), run through
// `env`, given `seconds` to answer.
inline constexpr int kBrowserSeconds = 30;
std::unique_ptr<PortalBrowser> NewProgramBrowser(platform::Env& env, std::string program,
                                                 int seconds = kBrowserSeconds);

// The host names of the portal pages: DODU_ECAC_HOST (the login and the
// access-code pages), DODU_REFUND_HOST (the refund status page) and
// DODU_INSS_HOST (the social-security statement page), each defaulting to the
// public host.
struct PortalHosts {
  std::string ecac = "cav.receita.fazenda.gov.br";
  std::string refund = "servicos.receita.fazenda.gov.br";
  std::string inss = "www8.dataprev.gov.br";
};
PortalHosts PortalHostsFrom(platform::Env& env);

// The addresses of the four pages on those hosts.
std::string LoginPage(const PortalHosts& h);
std::string AccessCodePage(const PortalHosts& h);
std::string RefundStatusPage(const PortalHosts& h);
std::string BenefitStatementPage(const PortalHosts& h);

}  // namespace dodu::services

#endif  // DODU_SERVICES_PORTAL_BROWSER_H_
