/*
 * Builds the services a running station offers and hooks them into its dispatcher. The
 * StationServices constructor creates the computation hooks, the taxpayer selection, the
 * declaration session, the maintenance, entry and import contexts, the printers and the print run.
 * It then registers the declaration's entry screens, including screen 7, which runs the
 * calculation over the session's work copies. RegisterStationServices runs afterwards on the same
 * object. It adds every option to the dispatcher's registry and attaches the selection's hooks.
 * The Portal the constructor creates is shared by copying its pointer into those hooks, so the
 * identification screen, the corrected list and the main menu all use one portal.
 */
#include "shell/internal/station_services.h"

#include "shell/internal/letter_editor.h"
#include "declaration/calc_hooks.h"
#include "declaration/recalculate_stored.h"
#include "entry/profile_import.h"
#include "screen/message_box.h"
#include "shell/internal/agenda_screen.h"
#include "shell/internal/assets_screen.h"
#include "shell/internal/backup_options.h"
#include "shell/internal/balance_screen.h"
#include "shell/internal/calculation_screen.h"
#include "shell/internal/calculation_screen_ports.h"
#include "shell/internal/conference_options.h"
#include "shell/internal/corrected_list.h"
#include "shell/internal/export_options.h"
#include "shell/internal/fee_slips_menu.h"
#include "shell/internal/gain_screen.h"
#include "shell/internal/handover_station.h"
#include "shell/history_years.h"
#include "shell/internal/ident_screen.h"
#include "shell/internal/income_screen.h"
#include "shell/internal/leao_screen.h"
#include "shell/internal/letter_editor.h"
#include "shell/internal/mail_options.h"
#include "shell/internal/option_lists.h"
#include "shell/internal/people_screen.h"
#include "shell/internal/portal.h"
#include "shell/internal/postcode_lookup.h"
#include "shell/internal/print_screens.h"
#include "shell/internal/removal_options.h"
#include "shell/internal/partial_copy_option.h"
#include "shell/internal/transfer_option.h"
#include "shell/internal/lcdpr_action.h"
#include "shell/internal/ledger_screen.h"
#include "shell/internal/rural_screens.h"
#include "shell/internal/selection_session.h"
#include "shell/internal/short_menu_actions.h"
#include "shell/internal/variable_income_screen.h"

namespace dodu::shell {
namespace {

// The lookup holds the session by reference and asks it for work copy `n` at each call, so it
// always sees the copies open at that moment; the session must outlive the lookup.
declaration::WorkCopyLookup WorkCopiesOf(declaration::DeclarationSession& s) {
  return [&s](int n) { return s.WorkCopy(n); };
}

// Screen 7: the calculation, on the open declaration's variables and work copies.
screen::Key CalculationScreen(ScreenContext& c) {
  // Shared with the calculation hooks, which record a failure here that the screen's own result
  // would not show.
  auto last = std::make_shared<Status>();
  CalculationScreenPorts ports = WorkCopyPorts(c.session.ctx(), WorkCopiesOf(c.session),
                                               declaration::DeclarationCalcHooks(c.session, last));
  ports.today = c.station.today;
  Result<CalculationScreenResult> r = RunCalculationScreen(c.station.tk, c.session.vars(), ports);
  // When the screen itself succeeded but a hook recorded a failure, that failure becomes the
  // result; a failure of the screen itself is kept as it is.
  if (r.ok() && !last->ok()) r = *last;
  // Any failure is shown in a box and the screen ends as if Esc had been pressed.
  if (!r.ok()) {
    screen::AVISOSN(c.station.tk, std::vector<std::string>{r.status().ToString()}, 1);
    return screen::Key::Esc();
  }
  // A screen that was escaped returns Esc; otherwise it returns the key that left it, so the
  // caller can move to the next screen.
  return r->end == CalculationScreenEnd::kEscaped ? screen::Key::Esc() : r->key;
}

}  // namespace

// The hand-over settings are read from `st.menu` each time the lambda runs, so later changes to
// the menu are seen.
ComputationHooks::ComputationHooks(Station& st)
    : declaration::ComputationHooks(
          st, {.handover_menu = [&st] { return HandOverMenuSettingsOf(st.menu); }}),
      st_(st) {}

// Called by the constructor and again through the lambda given to UseDeclarationSession, so each
// call reads the station's current values.
declaration::SessionSettings SessionSettingsOf(const Station& st) {
  declaration::SessionSettings s;
  s.operator_name = declaration::OperatorName(st.settings.nomeag, st.ctx.terminal);
  s.opttran = st.menu.opttran;
  s.soeste = st.menu.soeste;
  // A STATRAVA of zero or less becomes -1, so 0 gives -1 and 3 stays 3.
  s.statrava = st.installation.statrava > 0 ? st.installation.statrava : -1;
  s.temp_sal = st.menu.temp_sal;
  return s;
}

// Members are built in their declaration order in the header, and this list depends on it. `hooks`
// and `selection` come before `session`, which uses both. `entry_state` comes before `entry`.
// `entry` and `profiles` come before `import`. `printers` comes before `print_run`, which takes
// `*printers`.
StationServices::StationServices(Station& station)
    : st(station),
      hooks(station),
      selection(station.tk, station.ctx, station.areas, station.menu, station.settings.ult_cpf),
      session(station.ctx, station.areas, SessionSettingsOf(station), hooks, selection.frame),
      maintenance{station.tk, station.ctx, station.areas, ""},
      entry{station.tk, station.ctx, station.areas, entry_state},
      import{station.tk, station.ctx, station.areas, entry, profiles, nullptr, nullptr},
      printers(print::NewCupsPrinters(station.env, station.ctx.work_folder)),
      print_run(station, entry, profiles, *printers) {
  selection.base_year = declaration::kNanoAtual - 1;
  // The import profiles go in before the screen registrations below, which are given the same
  // registry.
  entry::RegisterImportProfiles(profiles);
  // A taxpayer of the import found in another folder of the list is written there.
  import.locate = [this](const std::string& cpf) -> std::optional<std::string> {
    // BUSCA_OUTRO may switch the data folder while searching. The folder it found is taken first,
    // and the previous folder is then restored, so the station stays on its own folder. An error
    // or a "not found" gives no folder.
    const std::string before = st.ctx.data_folder;
    Result<bool> found = BUSCA_OUTRO(selection, cpf, 1, 0);
    std::optional<std::string> folder;
    if (found.ok() && *found) folder = st.ctx.data_folder;
    st.ctx.data_folder = before;
    return folder;
  };
  import.recalculate = [this](const std::string& cpf, const std::string& name) {
    // Recalculates the stored declaration of the imported taxpayer with the same hooks and frame
    // as the open session.
    return declaration::RecalculateStored(st, hooks, selection.frame, cpf, name);
  };
  // The entry screens of the declaration. The identification comes after the
  // assets: its screen 5 runs the spouse, estate and exit sub-screens and hands
  // every other code of screen 5 to the assets registered before it.
  RegisterIncomeScreens(screens, profiles, entry);
  RegisterPeopleScreens(screens, profiles, entry);
  RegisterAssetsScreens(screens, profiles, entry);
  IdentificationServices ident;
  // The lookup's status is discarded; the identification screen goes on whatever the lookup did.
  ident.postcode = [this](entry::IdentVariables& v) {
    (void)LookUpPostcode(st, services::PostcodeTarget::kTaxpayer, v);
  };
  // Created before the lambdas below that dereference it. They capture `this` and read `portal`
  // only when they run.
  portal = std::make_shared<Portal>(StationPortal(st));
  ident.ecac = [this](const entry::EcacAccess& a) {
    // The access codes come from the screen. Validity, birth date and receipt numbers come from
    // the session's variables, and each is filled only when that variable exists, so an absent one
    // stays at its default.
    const core::Variables& v = session.vars();
    EcacRequest r;
    r.cpf = a.cpf;
    r.codacesso = a.codacesso;
    r.senacesso = a.senacesso;
    if (v.Has("VALIDSENA")) r.validsena = v.DateOf("VALIDSENA");
    if (v.Has("NASCIMENTO")) r.nascimento = v.DateOf("NASCIMENTO");
    if (v.Has("RECIBOATU")) r.reciboatu = v.Text("RECIBOATU");
    if (v.Has("RECIBOANT")) r.reciboant = v.Text("RECIBOANT");
    (void)WEB_ECAC(*portal, r);
  };
  // The INSS query's result is discarded, as the ecac one is.
  ident.inss = [this](const entry::BenefitPerson& who) { (void)WEB_PREV(*portal, who); };
  RegisterIdentificationScreens(screens, profiles, entry, std::move(ident));
  screens.RegisterScreen(7, CalculationScreen);
  RegisterGainScreens(screens, profiles, entry);
  RegisterCarneLeaoScreen(screens, profiles, entry);
  RegisterVariableIncomeScreen(screens, entry);
  // The balance screen's callback runs the declaration check on the open session and ignores its
  // status.
  RegisterBalanceScreen(screens, profiles, entry, [this] { (void)hooks.CheckDeclaration(session); });
  RegisterRuralScreens(screens, profiles, entry);
  RegisterLcdprAction(screens);
}

void RegisterStationServices(StationServices& s) {
  // Every option below goes into the one registry owned by the station's dispatcher.
  ActionRegistry& registry = s.st.dispatcher->registry();
  RegisterMaintenanceOptions(registry, s.maintenance);
  RegisterListOptions(registry, s.maintenance);
  RegisterImportOption(registry, s.import);
  RegisterPrintOptions(registry, s.st, *s.printers);
  RegisterShortMenuActions(registry, s.st);
  RegisterAgendaOption(registry, s.st, s.entry);
  RegisterFeeSlipOptions(registry, s.st, s.entry, s.profiles);
  RegisterLetterEditor(registry, s.st);
  RegisterMailOptions(registry, s.st, s.entry, s.profiles);
  RegisterPersonalNotes(s.screens, s.entry, s.profiles);

  UseRegisterList(s.selection);
  // The date is read from the station at each call. The portal is captured as a copy of the shared
  // pointer, so it stays alive as long as the hook does.
  UseCorrectedList(s.selection, [&st = s.st] { return st.today; },
                   [portal = s.portal](const std::string& cpf, const core::Date& birth) {
                     EcacRequest r;
                     r.from = PortalFrom::kCorrectedList;
                     r.cpf = cpf;
                     r.nascimento = birth;
                     (void)WEB_ECAC(*portal, r);
                   });
  // Unlike the ecac calls from the identification screen and the corrected list, this hook returns
  // WEB_ECAC's result to the selection.
  s.selection.hooks.portal = [portal = s.portal](const PortalAccess& a) {
    EcacRequest r;
    r.from = PortalFrom::kMainMenu;
    r.cpf = a.cpf;
    r.codacesso = a.codacesso;
    r.senacesso = a.senacesso;
    r.validsena = a.validsena;
    r.nascimento = a.nascimento;
    r.reciboatu = a.reciboatu;
    r.reciboant = a.reciboant;
    return WEB_ECAC(*portal, r);
  };
  RegisterHistoryOption(registry, s.st, s.entry, s.profiles);
  // The session's settings are rebuilt from the station each time the selection asks for them.
  UseDeclarationSession(s.selection, s.session, [&st = s.st] { return SessionSettingsOf(st); });
  UseHandOver(s.selection, s.st, s.session);
  UseHandOverMarking(s.selection, s.entry, s.profiles);
  UseConference(s.selection, s.st, s.session, s.hooks);
  UseLedger(s.selection, s.st, s.entry, s.profiles);
  // `run` holds raw pointers into `s`, so `s` must outlive the declaration menu that keeps them.
  DeclarationRunOptions run;
  run.screens = &s.screens;
  run.hooks = &s.hooks;
  run.entry_state = &s.entry_state;
  UseDeclarationMenu(s.selection, s.st, s.session, run);
  RegisterSelectionOptions(registry, s.selection, *s.st.dispatcher);
  RegisterRemovalOptions(registry, s.selection, s.entry, s.st.prompts);
  RegisterPartialCopyOption(registry, s.selection, s.entry);
  // The start of the folder dialog is computed again each time the transfer option runs, not once
  // here.
  RegisterTransferOption(registry, s.selection, s.entry,
                         [&st = s.st] { return BackupDialogStart(st); });
  RegisterExportOptions(registry, s.st, s.entry);
  RegisterStationPrintRun(registry, s.selection, s.profiles, s.print_run);
}

}  // namespace dodu::shell
