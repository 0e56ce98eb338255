/*
 * Registers three screen routines with a screen registry: the identification screen (6), the
 * warnings screen and a wrapper for screen 5. Each routine builds its options from the station's
 * exercise year, the hot keys and, for screen 6, today's date, then hands the session's variables
 * to the entry engine. Screen 6 also gets ports that read transmitted receipts, decide whether
 * automatic debit may be typed and tell the control the menu may have changed. An engine failure
 * is shown in a box and turned into Esc.
 */
#include "shell/internal/ident_screen.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/codepage.h"
#include "declaration/handover_input.h"
#include "entry/ident_screen.h"
#include "entry/ident_special.h"
#include "entry/lookup_fields.h"
#include "handover/official_folder.h"
#include "handover/receipts.h"
#include "screen/message_box.h"
#include "declaration/session.h"
#include "shell/internal/handover_station.h"
#include "shell/station.h"
#include "tax/quota.h"

namespace dodu::shell {
namespace {

// Yields the variable's text without trailing spaces, or an empty string when the variable is
// absent, so a blank flag reads as empty.
std::string PresentText(const core::Variables& v, const char* name) {
  std::string s = v.Has(name) ? v.Text(name) : std::string();
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The key a form's end hands to the screen loop; a failure is shown and
// leaves the screen as Esc would.
screen::Key KeyOf(screen::Toolkit& tk, const Result<screen::FormResult>& r) {
  // A failed form is shown at level 8 and reported as Esc, so the loop leaves the screen instead
  // of repeating it.
  if (!r.ok()) {
    screen::AVISOSN(tk, std::vector<std::string>{core::Cp850(r.status().ToString())}, 8);
    return screen::Key::Esc();
  }
  // An escaped form and one with no fields both count as Esc; any other end passes on the key that
  // ended the form.
  switch (r->end) {
    case screen::FormEnd::kEscaped:
    case screen::FormEnd::kNoFields:
      return screen::Key::Esc();
    default:
      return r->key;
  }
}

// BUSCAREC(CPF, 1): the receipts of the declaration transmitted from this
// station's official folder, and its notes into the warnings.
void ReadReceipts(ScreenContext& c, entry::EntryContext& entry, core::Variables& vars) {
  const handover::HandoverSettings hs = StationHandoverSettings(c.station, 11);
  // Without an official folder, or without a transmitted folder under it, there is nothing to read
  // and the variables stay as they were.
  if (hs.official_folder.empty()) return;
  std::optional<std::string> folder = handover::TransmittedFolder(hs.official_folder);
  if (!folder) return;
  declaration::PromptsHandOverDialog dialog(c.station);
  Result<handover::ReceiptInfo> info = handover::FindReceipts(
      c.station.env, dialog, *folder, c.session.cpf(), handover::ReceiptMode::kThisDeclaration);
  if (!info.ok()) return;  // none transmitted (or the read error was shown)
  handover::ApplyReceipts(*info, vars);
  // Each receipt note becomes an OBSERV line of work copy 11 when the session has it; a failed
  // append is ignored and the next note is still tried.
  if (store::WorkArea* notes = c.session.WorkCopy(11)) {
    for (const std::string& note : info->notes) {
      (void)entry::AppendLine(entry, *notes, {{"OBSERV", note}});
    }
  }
}

// DEBITAUT may be typed with quotas and when the single-quota rule allows.
bool DebitAllowed(ScreenContext& c, core::Variables& vars) {
  const int count =
      vars.Has("QTD_QUOTA") ? static_cast<int>(vars.Number("QTD_QUOTA").ToScaled(0)) : 0;
  // Quotas that are absent, zero or negative refuse the debit before the single-quota rule is
  // consulted.
  if (count <= 0) return false;
  const core::Date delivery = vars.Has("DENTREGA") ? vars.DateOf("DENTREGA") : core::Date();
  tax::DebitCheck d =
      tax::VejaUmaQuota(count, PresentText(vars, "DEBITAUT"), c.station.today, delivery);
  // A refusal rewrites DEBITAUT to the first character of the rule's debit value, padded to one
  // space when that value is empty, and shows the rule's message lines.
  if (!d.allowed && vars.Has("DEBITAUT")) {
    std::string flag = d.debit;
    flag.resize(1, ' ');
    vars.SetText("DEBITAUT", flag);
    if (!d.message.empty()) {
      std::vector<std::string> lines;
      for (const std::string& l : d.message) lines.push_back(core::Cp850(l));
      screen::AVISOSN(c.station.tk, lines, 1);
    }
  }
  return d.allowed;
}

// The base year: the exercise's year (CANOATUAL "20") less one.
int BaseYear(const ScreenContext& c) {
  const std::string& y = c.station.ctx.year;
  // Only two digits are read: "20" gives 2020 and base year 2019; any other form falls back to
  // 2020, so it also gives 2019.
  const int year = y.size() == 2 && y[0] >= '0' && y[0] <= '9' && y[1] >= '0' && y[1] <= '9'
                       ? 2000 + (y[0] - '0') * 10 + (y[1] - '0')
                       : 2020;
  return year - 1;
}

}  // namespace

std::optional<screen::Key> RunScreenFiveSpecial(ScreenContext& c, entry::EntryContext& entry) {
  const int code = c.state.pos.code;
  // Only the spouse, estate and exit codes take the special screen; nullopt lets screen 5 run its
  // other routine.
  if (code != entry::kCodeSpouse && code != entry::kCodeEstate && code != entry::kCodeExit) {
    return std::nullopt;
  }
  entry::SpecialOptions o;
  o.base_year = BaseYear(c);
  o.exercise = c.station.ctx.year;
  o.hot_keys = c.control.FormHotKeys();
  return KeyOf(c.station.tk, entry::RunSpecialScreen(entry, c.session.vars(), code, o));
}

void RegisterIdentificationScreens(ScreenRegistry& screens, entry::ProfileRegistry& profiles,
                                   entry::EntryContext& entry, IdentificationServices services) {
  // The routines outlive this call, so they share the services through this pointer; entry and
  // profiles are captured by reference and must outlive the registered routines.
  auto shared = std::make_shared<IdentificationServices>(std::move(services));
  // Screen 11 goes on to the warnings and notes of profile 11.
  if (!profiles.Has(11)) entry::RegisterEngineProfiles(profiles);

  screens.RegisterScreen(6, [&entry, shared](ScreenContext& c) {
    entry::IdentPorts ports;
    ports.postcode = shared->postcode;
    ports.receipts = [&c, &entry](core::Variables& v) { ReadReceipts(c, entry, v); };
    ports.debit_allowed = [&c](core::Variables& v) { return DebitAllowed(c, v); };
    ports.rural_changed = [&c] { c.control.MenuMayHaveChanged(); };
    entry::IdentOptions o;
    o.base_year = BaseYear(c);
    o.exercise = c.station.ctx.year;
    o.today = c.station.today;
    o.hot_keys = c.control.FormHotKeys();
    return KeyOf(c.station.tk, entry::RunIdentificationScreen(entry, c.session.vars(), ports, o));
  });

  screens.RegisterScreen(kScreenWarnings, [&entry, &profiles, shared](ScreenContext& c) {
    entry::OfficePorts ports;
    ports.ecac = shared->ecac;
    ports.inss = shared->inss;
    entry::OfficeOptions o;
    o.hot_keys = c.control.FormHotKeys();
    Result<screen::Key> k = entry::RunOfficeScreen(entry, profiles, c.session.vars(), ports, o);
    if (!k.ok()) {
      screen::AVISOSN(c.station.tk, std::vector<std::string>{core::Cp850(k.status().ToString())},
                      8);
      return screen::Key::Esc();
    }
    return *k;
  });

  ScreenRoutine assets;
  // A screen-5 routine registered before this call is kept and run for the other codes, so it must
  // be registered first; without one a placeholder is shown.
  if (const ScreenRoutine* before = screens.FindScreen(5)) assets = *before;
  screens.RegisterScreen(5, [&entry, assets](ScreenContext& c) {
    if (std::optional<screen::Key> k = RunScreenFiveSpecial(c, entry)) return *k;
    if (assets) return assets(c);
    return PlaceholderScreen(c.station.tk, 5);
  });
}

}  // namespace dodu::shell
