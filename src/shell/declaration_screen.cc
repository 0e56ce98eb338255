/*
 * Works out which declaration screen (tela) and screen code follow a key, given the
 * ScreenConditions that ConditionsOf builds from the session's TEMRURAL and CATVATUAL values and
 * the window state. ScreenForKey maps function and Alt hot keys to positions. NextScreen handles
 * Esc, Tab, Shift Tab, PgUp, PgDn, Enter and other endings first, then falls back to ScreenForKey.
 * Previous and Following walk the three lists of screen 4, the two halves of screen 3 and the two
 * zoom screens. Leaving the sequence is expressed as tela kScreenNone with the old code kept.
 * ScreenRegistry stores routines by screen and by action code, and PlaceholderScreen shows a
 * framed box that waits for a key that ends a screen.
 */
#include "shell/internal/declaration_screen.h"

#include <array>
#include <string>

#include "core/codepage.h"
#include "declaration/session.h"
#include "screen/message_box.h"
#include "screen/toolkit.h"

namespace dodu::shell {

using screen::Key;
using screen::KeyType;

// The last ordinary screen number: 17 when rural screens are present, 11 otherwise.
int TelaMax(bool rural) { return rural ? 17 : 11; }

// Worked examples: tela 5 gives 51. Rural tela 14 gives 103, or 203 with rural_abroad. Screens 10,
// 11 and the two zoom screens have fixed codes.
int CodeOfScreen(int tela, bool rural_abroad) {
  switch (tela) {
    case 10:
      return 72;
    case 11:
      return 62;
    case kScreenZoom:
      return 54;
    case kScreenAssetsOnly:
      return 52;
    default:
      break;
  }
  if (tela >= 12 && tela <= 17) return (rural_abroad ? 200 : 100) + tela - 11;
  return tela * 10 + 1;
}

namespace {

ScreenPos At(int tela, const ScreenConditions& c) {
  return {tela, CodeOfScreen(tela, c.rural_abroad)};
}

bool IsBack(const Key& k) { return k.type == KeyType::kShiftTab || k.type == KeyType::kPgUp; }
bool IsForward(const Key& k) { return k.type == KeyType::kTab || k.type == KeyType::kPgDn; }

// One screen forward, over the rural revenue screen when the activity abroad
// is shown (it has no monthly revenue of its own).
int OneForward(int tela, const ScreenConditions& c) {
  int next = tela + 1;
  if (next == 13 && c.rural_abroad) next = 14;
  return next;
}

// Screen 1 steps back to 11, even when rural screens follow 11.
ScreenPos Previous(const ScreenPos& from, const ScreenConditions& c) {
  const int t = from.tela;
  if (t == 1) return At(11, c);
  // {3,32} goes back to {3,31}, and {3,31} goes back to screen 2.
  if (t == 3) return from.code == 32 ? ScreenPos{3, 31} : At(2, c);
  // Screen 4's lists go back in the order Tab walks them.
  if (t == 4 && from.code == 43) return {4, 42};
  if (t == 4 && from.code == 42) return {4, 41};
  // On either zoom screen, the second list goes back to the first, and the first goes back to the
  // last list of screen 4.
  if (t == kScreenZoom) return from.code == 55 ? ScreenPos{kScreenZoom, 54} : ScreenPos{4, 43};
  if (t == kScreenAssetsOnly) {
    return from.code == 53 ? ScreenPos{kScreenAssetsOnly, 52} : ScreenPos{4, 43};
  }
  // Screens 8, 9 and 10 all go back to 7.
  if (t >= 8 && t <= 10) return At(7, c);
  // From 14 with rural_abroad, the previous screen 13 is skipped to give 12. From 5, the step
  // lands on {4,43}, the last list of screen 4, not on its first.
  if (t >= 2 && t <= TelaMax(c.rural)) {
    int prev = t - 1;
    if (prev == 13 && c.rural_abroad) prev = 12;
    if (prev == 4) return {4, 43};
    return At(prev, c);
  }
  return {kScreenNone, from.code};
}

ScreenPos Following(const ScreenPos& from, const ScreenConditions& c) {
  const int t = from.tela;
  // A new taxpayer on the identification screen is sent to screen 1 before any other rule applies.
  if (c.new_taxpayer && t == kScreenIdentification) return At(1, c);
  switch (t) {
    case 3:
      return from.code == 31 ? ScreenPos{3, 32} : ScreenPos{4, 41};
    case 4:
      if (from.code == 41) return {4, 42};
      if (from.code == 42) return {4, 43};
      return At(5, c);
    case 7:
      return At(10, c);
    case 8:
    case 9:
      return At(7, c);
    case 10:
      return At(11, c);
    case 11:
      return c.rural ? At(12, c) : At(1, c);
    case kScreenZoom:
      return from.code == 54 ? ScreenPos{kScreenZoom, 55} : At(6, c);
    case kScreenAssetsOnly:
      return from.code == 52 ? ScreenPos{kScreenAssetsOnly, 53} : At(6, c);
    default:
      break;
  }
  // The last screen wraps to 1, for example 17 to 1 when rural screens are present.
  if (t == TelaMax(c.rural)) return At(1, c);
  if (t < 1 || t > TelaMax(c.rural)) return {kScreenNone, from.code};
  // An ordinary step, for example 5 to 6, or 12 to 14 with rural_abroad.
  return At(OneForward(t, c), c);
}

// Enter on the last field, and the part of "any other ending" it shares.
std::optional<ScreenPos> EnterMove(const ScreenPos& from, const ScreenConditions& c) {
  if (c.new_taxpayer && from.tela == kScreenIdentification) return At(1, c);
  if (from.tela == 3) return from.code == 31 ? ScreenPos{3, 32} : ScreenPos{4, 41};
  return std::nullopt;
}

}  // namespace

std::optional<ScreenPos> ScreenForKey(Key key, const ScreenConditions& c) {
  // F12 and Alt F2 share this target: rural screen 12 with the fixed code 101, or calculation
  // screen 7 when there is no rural activity.
  const ScreenPos rural_or_calc = c.rural ? ScreenPos{12, 101} : At(7, c);
  switch (key.type) {
    case KeyType::kF:
      // F11 goes to {11,62}, the same place as Alt F1.
      if (key.code == 11) return ScreenPos{11, 62};
      if (key.code == 12) return rural_or_calc;
      if (key.code >= 1 && key.code <= 10) return At(key.code, c);
      return std::nullopt;
    case KeyType::kAltF:
      if (key.code == 1) return ScreenPos{11, 62};
      if (key.code == 2) return rural_or_calc;
      if (key.code == 3) return ScreenPos{5, 56};
      if (key.code == 7) return ScreenPos{4, 43};
      return std::nullopt;
    case KeyType::kAlt:
      if (key.code == 'X') return ScreenPos{kScreenAssetsOnly, 52};
      if (key.code == 'Z') return ScreenPos{kScreenZoom, 54};
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

// The order matters. Esc, back and forward keys are handled first. Hot keys come next, then Enter,
// and last every other ending.
ScreenPos NextScreen(const ScreenPos& from, Key key, const ScreenConditions& c) {
  if (key.type == KeyType::kEsc) return {kScreenNone, from.code};
  if (IsBack(key)) return Previous(from, c);
  if (IsForward(key)) return Following(from, c);
  // The spouse's screen belongs to the income screens (codes below 40).
  const bool spouse_refused = key == Key::AltF(3) && from.code >= 40;
  // Alt keys are kept out of ScreenForKey here, so Alt X and Alt Z do not change screens through
  // NextScreen. They fall through to the endings below.
  if (!spouse_refused && key.type != KeyType::kAlt) {
    if (auto pos = ScreenForKey(key, c)) return *pos;
  }
  // Enter moves only from the new taxpayer's identification screen and from screen 3. Everywhere
  // else it leaves with kScreenNone.
  if (key.type == KeyType::kEnter) {
    if (auto pos = EnterMove(from, c)) return *pos;
    return {kScreenNone, from.code};
  }
  // Any other ending (a field's own exit, a menu choice): when a hot key or the
  // menu already chose the screen, that choice stands.
  if (c.key_changed) return from;
  if (auto pos = EnterMove(from, c)) return *pos;
  const int t = from.tela;
  // Screens 7 to 10 and both zoom screens end rather than step on.
  if (t >= 7 && t <= 10) return {kScreenNone, from.code};
  if (t == kScreenZoom || t == kScreenAssetsOnly) return {kScreenNone, from.code};
  // Without rural screens, 11 goes to 10. With them, 11 steps on to 12, and the last rural screen
  // wraps back to 12.
  if (t == 11 && !c.rural) return At(10, c);
  if (t == TelaMax(c.rural) && c.rural) return At(12, c);
  if (t < 1 || t > TelaMax(c.rural)) return {kScreenNone, from.code};
  return At(OneForward(t, c), c);
}

std::optional<ScreenPos> BringIntoRange(const ScreenPos& pos, const ScreenConditions& c) {
  // Any tela up to TelaMax passes unchanged, including 0 and negative values. Of the screens
  // beyond it, only the two zoom screens pass, and screen 18 with rural activity is mapped to 12.
  if (pos.tela <= TelaMax(c.rural)) return pos;
  if (pos.tela == kScreenZoom || pos.tela == kScreenAssetsOnly) return pos;
  if (pos.tela == 18 && c.rural) return At(12, c);
  return std::nullopt;
}

ScreenConditions ConditionsOf(const declaration::DeclarationSession& session,
                              const DeclarationState& state) {
  // Trailing spaces are stripped, so "S " counts as having rural activity. Only an exact "S"
  // enables it.
  std::string rural = session.vars().Text("TEMRURAL");
  while (!rural.empty() && rural.back() == ' ') rural.pop_back();
  const bool has_rural = rural == "S";
  return ScreenConditions{.rural = has_rural,
                          .rural_abroad = has_rural && session.CATVATUAL() == "N",
                          .new_taxpayer = state.new_taxpayer,
                          .key_changed = state.key_changed};
}

// Unlike NextScreen, this path lets Alt X and Alt Z move and does not apply the spouse rule. It
// returns false for keys with no screen; otherwise it returns MoveTo's result, and MoveTo receives
// only the code.
bool RunDeclarationKey(ScreenContext& c, Key key) {
  if (key == Key::Alt('T')) return c.control.Leave();
  const std::optional<ScreenPos> pos = ScreenForKey(key, ConditionsOf(c.session, c.state));
  if (!pos) return false;
  return c.control.MoveTo(pos->code);
}

std::optional<ScreenPos> ZoomFor(int zoom_screen, int browser_mode) {
  // Browser modes 5 and 30 count as assets, 6 and 31 as debts. Any other mode, or a screen other
  // than the two zoom screens, yields no position.
  const bool assets = browser_mode == 5 || browser_mode == 30;
  const bool debts = browser_mode == 6 || browser_mode == 31;
  if (!assets && !debts) return std::nullopt;
  if (zoom_screen == kScreenZoom) return ScreenPos{kScreenZoom, assets ? 54 : 55};
  if (zoom_screen == kScreenAssetsOnly) return ScreenPos{kScreenAssetsOnly, assets ? 52 : 53};
  return std::nullopt;
}

// ---- registry -----------------------------------------------------------------

void ScreenRegistry::RegisterScreen(int tela, ScreenRoutine routine) {
  // Registering the same number again replaces the earlier routine.
  screens_[tela] = std::move(routine);
}
void ScreenRegistry::RegisterAction(int code, ActionRoutine routine) {
  actions_[code] = std::move(routine);
}
const ScreenRoutine* ScreenRegistry::FindScreen(int tela) const {
  auto it = screens_.find(tela);
  // An entry that tests false counts as absent, just like a missing key, and yields nullptr.
  return it == screens_.end() || !it->second ? nullptr : &it->second;
}
const ActionRoutine* ScreenRegistry::FindAction(int code) const {
  auto it = actions_.find(code);
  return it == actions_.end() || !it->second ? nullptr : &it->second;
}

// ---- placeholder --------------------------------------------------------------

namespace {

std::string ScreenName(int tela) {
  static const std::array<const char*, 18> kNames = {
      "",
      "Rendimentos recebidos de Pessoa Jurídica",
      "Rendimentos recebidos de Pessoa Física",
      "Rendimentos isentos e de tributação exclusiva",
      "Dependentes, alimentandos, pagamentos e doações",
      "Bens e dívidas",
      "Identificação",
      "Cálculo do imposto",
      "Ganhos de capital",
      "Renda variável",
      "Balanço da declaração",
      "Avisos e notas",
      "Atividade rural: identificação",
      "Atividade rural: receitas e despesas",
      "Atividade rural: apuração",
      "Atividade rural: movimentação do rebanho",
      "Atividade rural: bens",
      "Atividade rural: dívidas"};
  // Index 0 is an empty name. Numbers outside 0 to 17, other than the two zoom screens, also give
  // an empty name.
  if (tela >= 0 && tela < static_cast<int>(kNames.size())) return kNames[tela];
  if (tela == kScreenZoom) return "Bens e dívidas ampliados";
  if (tela == kScreenAssetsOnly) return "Só bens ou só dívidas";
  return "";
}

// The key types that NextScreen acts on, plus the menu key. Of the Alt keys, only X, Z and T end
// the screen.
bool EndsScreen(const Key& k) {
  switch (k.type) {
    case KeyType::kEsc:
    case KeyType::kEnter:
    case KeyType::kTab:
    case KeyType::kShiftTab:
    case KeyType::kPgUp:
    case KeyType::kPgDn:
    case KeyType::kF:
    case KeyType::kAltF:
    case KeyType::kMenu:
      return true;
    case KeyType::kAlt:
      return k.code == 'X' || k.code == 'Z' || k.code == 'T';
    default:
      return false;
  }
}

}  // namespace

Key PlaceholderScreen(screen::Toolkit& tk, int tela) {
  const auto& col = tk.colours();
  // The saved region matches the frame exactly and is restored before returning the key.
  const screen::SavedRegion under = tk.Save(8, 10, 14, 69);
  tk.Fill(8, 10, 14, 69, ' ', static_cast<screen::Attr>(col.COR_TEL1));
  tk.Frame(8, 10, 14, 69, static_cast<screen::Attr>(col.COR_TEL1),
           core::Cp850(" Tela " + std::to_string(tela) + " "));
  tk.Write(10, 12, core::Cp850(ScreenName(tela)), static_cast<screen::Attr>(col.COR_TEL1));
  tk.Write(12, 12, core::Cp850("Tela ainda não disponível. Esc volta ao menu."),
           static_cast<screen::Attr>(col.COR_TEL1));
  tk.Flush();
  Key k;
  for (;;) {
    k = tk.WaitKey();
    if (EndsScreen(k)) break;
    // Any key that does not end the screen only beeps and is ignored.
    tk.Beep();
  }
  tk.Restore(under);
  tk.Flush();
  return k;
}

}  // namespace dodu::shell
