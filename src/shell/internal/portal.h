// The tax authority's portal and the social-security statement page, opened
// in the office's browser with what the taxpayer's record holds already typed
// (WEB_ECAC and WEB_PREV): main-menu option 10 (Declaração › E-cac), Ctrl
// Enter on screen 11's password and benefit numbers, and Ctrl Enter on a line
// of the corrected tax list.
//
// Which e-CAC page: the refund status page from the corrected tax list; the
// access-code creation page when the taxpayer has neither code nor password
// and the operator asks for one (from option 10 a three-way box, where "Não"
// lets the operator type the password, code and validity, which are written
// to the register under a record lock), or when the code has expired and the
// operator asks for a new one; otherwise the login page. Before the
// code-creation page a window shows what that page asks for (CPF, birth date,
// two receipt numbers).
//
// The browser is services::PortalBrowser: the program named by DODU_BROWSER;
// without one the page opens in the desktop's browser (xdg-open) and a window
// shows what to type. The password is never shown in a message or a log.
#ifndef DODU_SHELL_INTERNAL_PORTAL_H_
#define DODU_SHELL_INTERNAL_PORTAL_H_

#include <memory>
#include <string>

#include "core/date.h"
#include "entry/ident_office.h"
#include "services/portal_browser.h"
#include "shell/station.h"

namespace dodu::shell {

enum class PortalFrom {
  kMainMenu,       // option 10
  kElsewhere,      // screen 11
  kCorrectedList,  // a line of the corrected tax list
};

struct EcacRequest {
  PortalFrom from = PortalFrom::kElsewhere;
  std::string cpf;  // 11 digits
  std::string codacesso, senacesso;
  core::Date validsena, nascimento;
  std::string reciboatu, reciboant;  // this year's and last year's receipts
};

// The browser and the page hosts a station's portal routines use.
struct Portal {
  Station& st;
  std::unique_ptr<services::PortalBrowser> browser;
  services::PortalHosts hosts;
};

// The station's portal: DODU_BROWSER's program, else the desktop's browser.
Portal StationPortal(Station& st);

// WEB_ECAC: true when a page was opened and filled. False after a "Não" or a
// cancel, after the box "Form nao encontrado" (titled "Erro em WEB_ECAC") or
// the box of a browser that did not answer in time, and silently when the
// browser failed. From option 10 the typed access is
// written to the register record of the CPF (area 9, open) under its lock.
bool WEB_ECAC(Portal& portal, const EcacRequest& request);

// WEB_PREV: the statement page of `who`'s benefit. An empty benefit number:
// the error box "Para acessar o INSS é necessário estar " / "com o número do
// benefício preenchido " and false.
bool WEB_PREV(Portal& portal, const entry::BenefitPerson& who);

}  // namespace dodu::shell

#endif  // DODU_SHELL_INTERNAL_PORTAL_H_
