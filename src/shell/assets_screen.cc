/*
 * Sets up screen 5 and two zoom screens that edit the assets and debts lists through entry::EDITA
 * and draw the totals lines under them. One AssetsShared, kept alive by the registered lambdas,
 * holds the profile registry, the entry context, the hooks given to the profiles, the current
 * session and the layout on show. PrepareAssets must run on every entry to a screen, because it
 * binds the open session into the hooks before anything is drawn. The totals are read fresh from
 * the assets and debts work areas, copied into the I13_ declaration variables, and drawn on rows
 * that depend on the layout. Screen 5 passes codes 56 to 58 to the routine that held screen 5
 * before.
 */
#include "shell/internal/assets_screen.h"

#include <memory>

#include "core/codepage.h"
#include "core/picture.h"
#include "core/variables.h"
#include "declaration/session.h"
#include "entry/assets_cascade.h"
#include "entry/assets_profiles.h"
#include "entry/edita.h"
#include "screen/message_box.h"
#include "screen/toolkit.h"
#include "shell/internal/postcode_lookup.h"
#include "shell/internal/screen_helpers.h"
#include "store/record_values.h"
#include "store/work_areas.h"

namespace dodu::shell {
namespace {

using core::Cp850;
using screen::Key;
using screen::KeyType;

using screen_helpers::kMoney;
// A declared sum in the attention colour shows even when it is zero.
constexpr const char* kMoneyShown = "@E 999,999,999.99";
// The debts' totals take two lines (the sums, then what was paid against the
// amortisation), both inside the frame, whose bottom border is row 23; the
// debts lists end above them. A zoom on the assets has one line, on row 22.
constexpr int kAssetsTotalsRow = 11, kDebtsTitleRow = 12, kDebtsTotalsRow = 21,
              kZoomAssetsTotalsRow = 22;

// Which lists the screen shows now, for the totals drawn under them.
enum class Layout { kSplit, kAssetsOnly, kDebtsOnly };

// State shared by screen 5, the two zoom screens and the hooks' lambdas. It lives as long as the
// longest-held copy of the shared_ptr made in RegisterAssetsScreens.
struct AssetsShared {
  entry::ProfileRegistry* profiles = nullptr;
  // Owned by the caller of RegisterAssetsScreens, which must keep it alive while the screens are
  // registered.
  entry::EntryContext* entry = nullptr;
  // The same object is handed to RegisterAssetsProfiles, so the closures PrepareAssets sets here
  // are the ones the list profiles call.
  std::shared_ptr<entry::AssetsHooks> hooks;
  // Null until the first PrepareAssets; DrawTotals does nothing while it is null.
  declaration::DeclarationSession* session = nullptr;
  // Decides which totals rows DrawTotals paints. Each screen sets it before it draws.
  Layout layout = Layout::kSplit;
  ScreenRoutine other_screen5;  // spouse, estate, departure (codes 56..58)
};

using screen_helpers::TextVariable;

// Gives a default Date when the variable is missing or is not a date, so a declaration without the
// field reads as having no date.
core::Date DateVar(const core::Variables& v, std::string_view name) {
  if (!v.Has(name) || v.Type(name) != core::ValueType::kDate) return core::Date();
  return v.DateOf(name);
}

// Each flag is true only for an exact "S". The partition date is DATADECIS when DECJUDI is "S",
// and DATALAVRA otherwise.
entry::AssetsDeclaration DeclarationOf(const core::Variables& v) {
  entry::AssetsDeclaration d;
  d.final_declaration = TextVariable(v, "DECFINAL") == "S";
  d.exit_declaration = TextVariable(v, "DECSAIDA") == "S";
  d.rectifying = TextVariable(v, "RETIFICA") == "S";
  d.partition_date =
      TextVariable(v, "DECJUDI") == "S" ? DateVar(v, "DATADECIS") : DateVar(v, "DATALAVRA");
  return d;
}

using screen_helpers::Money;

// One totals line: label/value pairs, the values flagged for the attention colour.
struct Piece {
  std::string text;  // UTF-8
  bool attention = false;
};

// Blanks the inner width of the row (columns 1 to kScreenCols-2) in the normal colour, then writes
// the pieces left to right. Widths are counted on the CP850 bytes, one per accented letter.
void DrawLine(screen::Toolkit& tk, int row, const std::vector<Piece>& pieces) {
  const screen::ColourSettings& cs = tk.colours();
  const auto normal = static_cast<screen::Attr>(cs.COR_TEL1);
  const auto attention = static_cast<screen::Attr>(cs.COR_FERID);
  tk.Fill(row, 1, row, screen::kScreenCols - 2, ' ', normal);
  int col = 1;
  for (const Piece& p : pieces) {
    const std::string t = Cp850(p.text);
    // The first piece that would reach the right border column is dropped, and so is every piece
    // after it, even a shorter one that would fit.
    if (col + static_cast<int>(t.size()) > screen::kScreenCols - 1) break;
    tk.Write(row, col, t, p.attention ? attention : normal);
    col += static_cast<int>(t.size());
  }
}

// Returns without drawing before the first PrepareAssets or when the work areas can't be read. The
// totals are stored into the declaration variables before anything is painted, so the I13_ lines
// follow every redraw.
void DrawTotals(AssetsShared& sh) {
  if (sh.entry == nullptr || sh.session == nullptr) return;
  Result<tax::AssetScreenTotals> got = ReadAssetTotals(sh.entry->areas);
  if (!got.ok()) return;
  const tax::AssetScreenTotals& t = *got;
  StoreAssetTotals(t, sh.session->vars());
  const bool rectifying = DeclarationOf(sh.session->vars()).rectifying;
  const std::string year = std::to_string(sh.entry->state.base_year - 1);
  screen::Toolkit& tk = sh.entry->tk;
  // Split view: the assets totals go on row 11, just above the debts frame. An assets-only zoom
  // puts them on row 22.
  const int assets_row = sh.layout == Layout::kSplit ? kAssetsTotalsRow : kZoomAssetsTotalsRow;
  if (sh.layout != Layout::kDebtsOnly) {
    // When the declared sum needs attention, it is formatted with kMoneyShown (so a zero still
    // shows) and painted in COR_FERID.
    const bool flag = tax::DeclaredSumNeedsAttention(t.assets_declared,
                                                     t.lines.assets_previous, rectifying);
    DrawLine(tk, assets_row,
             {{"Declarado em " + year + " "},
              {core::Transform(t.assets_declared, flag ? kMoneyShown : kMoney), flag},
              {" Totais "},
              {"A" + Money(t.lines.assets_previous)},
              {" B" + Money(t.lines.assets_current)}});
  }
  // Debts totals are drawn in the split view and in a debts zoom, always on rows 21 and 22,
  // whatever the layout.
  if (sh.layout != Layout::kAssetsOnly) {
    const bool flag =
        tax::DeclaredSumNeedsAttention(t.debts_declared, t.lines.debts_previous, rectifying);
    DrawLine(tk, kDebtsTotalsRow,
             {{"Declarado em " + year + " "},
              {core::Transform(t.debts_declared, flag ? kMoneyShown : kMoney), flag},
              {" Totais "},
              {"C" + Money(t.lines.debts_previous)},
              {" D" + Money(t.lines.debts_current)}});
    // The second line: F is what was paid, E is C minus D, and the last figure is F minus E.
    DrawLine(tk, kDebtsTotalsRow + 1,
             {{" Pagos F" + Money(t.lines.debts_paid)},
              {"  E=(C-D)" + Money(t.amortisation())},
              {" DIFER.(F-E) " + Money(t.paid_less_amortisation())}});
  }
  tk.Flush();
}

// What every run of the screens sets up: the entry state of the open
// declaration and the hooks bound to this session.
void PrepareAssets(AssetsShared& sh, ScreenContext& c) {
  // The session pointer and the lambdas below capture addresses. The hooks read DECFINAL, RETIFICA
  // and the rest each time they are called, so later changes to those variables are seen.
  sh.session = &c.session;
  entry::EntryState& s = sh.entry->state;
  const core::Variables& v = c.session.vars();
  s.cpf = TextVariable(v, "CPF");
  s.declaration_open = true;
  s.has_rural = TextVariable(v, "TEMRURAL") == "S";
  declaration::DeclarationSession* session = &c.session;
  sh.hooks->declaration = [session] { return DeclarationOf(session->vars()); };
  AssetsShared* shared = &sh;
  // Lets the list profiles redraw the totals after an edit, with the layout of the screen showing
  // at that time.
  sh.hooks->totals_changed = [shared] { DrawTotals(*shared); };
  Station* station = &c.station;
  sh.hooks->postcode = [station](screen::VariableStore& v) {
    return LookUpPostcode(*station, services::PostcodeTarget::kAssetLine, v);
  };
}

// Clears and frames rows 1 to kScreenRows-2. The split view adds a second frame from row 12 that
// titles the debts half.
void DrawBackground(AssetsShared& sh, bool split) {
  screen::Toolkit& tk = sh.entry->tk;
  const screen::ColourSettings& cs = tk.colours();
  tk.Fill(1, 0, screen::kScreenRows - 2, screen::kScreenCols - 1, ' ',
          static_cast<screen::Attr>(cs.COR_TEL1));
  tk.Frame(1, 0, screen::kScreenRows - 2, screen::kScreenCols - 1,
           static_cast<screen::Attr>(cs.COR_TEL2),
           Cp850(split ? "DECLARAÇÃO DE BENS - BENS E DIREITOS" : "DECLARAÇÃO DE BENS"));
  if (split) {
    tk.Frame(kDebtsTitleRow, 0, screen::kScreenRows - 2, screen::kScreenCols - 1,
             static_cast<screen::Attr>(cs.COR_TEL2), Cp850("DÍVIDAS E ONUS REAIS"));
  }
}

// A leaving key that switches to a zoom screen on the list being edited.
bool Zoom(ScreenContext& c, Key k, int mode) {
  // Alt+Z asks for kScreenZoom and Alt+X for kScreenAssetsOnly. Any other key, or a mode that
  // ZoomFor has no screen for, returns false and leaves the state untouched.
  int zoom = 0;
  if (k == Key::Alt('Z')) zoom = kScreenZoom;
  if (k == Key::Alt('X')) zoom = kScreenAssetsOnly;
  if (zoom == 0) return false;
  std::optional<ScreenPos> pos = ZoomFor(zoom, mode);
  if (!pos) return false;
  c.state.pos = *pos;
  c.state.key_changed = true;
  return true;
}

// Totals are redrawn after every EDITA, including a failed one. A locked or cancelled store is not
// reported, but it still ends the screen with Esc.
Key Run(AssetsShared& sh, int profile) {
  Result<Key> k = entry::EDITA(*sh.entry, *sh.profiles, profile);
  DrawTotals(sh);
  if (!k.ok()) {
    // The store failed under the list: said here, and back to the menu
    // rather than on with a table that cannot be read.
    if (!k.status().IsLocked() && !k.status().IsCancelled()) {
      screen::AVISOSN(sh.entry->tk, k.status().ToString(), 8);
    }
    return Key::Esc();
  }
  return *k;
}

Key Screen5(AssetsShared& sh, ScreenContext& c) {
  const int code = c.state.pos.code;
  // These codes belong to the earlier screen-5 routine, when one was registered, and none of the
  // assets setup runs for them.
  if ((code == 56 || code == 57 || code == 58) && sh.other_screen5) return sh.other_screen5(c);
  PrepareAssets(sh, c);
  sh.layout = Layout::kSplit;
  DrawBackground(sh, true);
  entry::EntryState& s = sh.entry->state;
  // The debts first, drawn once without the focus.
  s.SO_MOS = 0;
  (void)entry::EDITA(*sh.entry, *sh.profiles, 6);
  // SO_MOS back to 1 so that every later EDITA, on either list, runs with it set.
  s.SO_MOS = 1;
  DrawTotals(sh);
  // Tab from the assets moves to the debts, and Shift+Tab from the debts moves back. Tab on the
  // debts, Shift+Tab on the assets, and any other key leave the screen.
  bool on_assets = true;
  for (;;) {
    const int profile = on_assets ? 5 : 6;
    const Key k = Run(sh, profile);
    if (k.type == KeyType::kTab && on_assets) {
      on_assets = false;
      continue;
    }
    if (k.type == KeyType::kShiftTab && !on_assets) {
      on_assets = true;
      continue;
    }
    // The key is returned whether or not it switched to a zoom; Zoom has already set the next
    // position when it did.
    Zoom(c, k, profile);
    return k;
  }
}

// Code 55 under kScreenZoom, or code 53 under kScreenAssetsOnly, selects the debts. Example:
// kScreenAssetsOnly with code 53 gives zoom_div2, Layout::kDebtsOnly, profile 23 and zoom mode 31.
Key ZoomScreen(AssetsShared& sh, ScreenContext& c, int tela) {
  PrepareAssets(sh, c);
  const int code = c.state.pos.code;
  const bool assets = tela == kScreenZoom ? code != 55 : code != 53;
  // Exactly one of the four zoom flags ends up true for each call.
  c.state.zoom_bem = tela == kScreenZoom && assets;
  c.state.zoom_div = tela == kScreenZoom && !assets;
  c.state.zoom_bem2 = tela == kScreenAssetsOnly && assets;
  c.state.zoom_div2 = tela == kScreenAssetsOnly && !assets;
  sh.layout = assets ? Layout::kAssetsOnly : Layout::kDebtsOnly;
  DrawBackground(sh, false);
  DrawTotals(sh);
  const int profile = tela == kScreenZoom ? (assets ? 8 : 9) : (assets ? 22 : 23);
  const Key k = Run(sh, profile);
  // From a zoom the switch names the zoomed lists' modes.
  Zoom(c, k, assets ? 30 : 31);
  return k;
}

}  // namespace

// A work area that isn't open counts as an empty list. The first field that fails GetNumber aborts
// the read with its status.
Result<tax::AssetScreenTotals> ReadAssetTotals(store::WorkAreas& areas) {
  std::vector<core::VariableMap> asset_rows, debt_rows;
  auto read = [&](store::WorkAreaId area, std::vector<core::VariableMap>& out,
                  std::initializer_list<const char*> fields) -> Status {
    store::WorkArea* a = areas.Get(area);
    if (a == nullptr) return Status::Ok();
    DODU_RETURN_IF_ERROR(
        store::ForEachLive(a->table(), [&](store::RecNo, const store::Record& r) -> Status {
          core::VariableMap row;
          for (const char* f : fields) {
            DODU_ASSIGN_OR_RETURN(core::Decimal v, r.GetNumber(f));
            row.Declare(f, v);
          }
          out.push_back(std::move(row));
          return Status::Ok();
        }));
    return Status::Ok();
  };
  DODU_RETURN_IF_ERROR(read(store::kAssetsArea, asset_rows, {"I7_3", "I7_4", "I7_9"}));
  DODU_RETURN_IF_ERROR(read(store::kDebtsArea, debt_rows, {"I8_3", "I8_4", "I8_6", "I8_7"}));
  // Pointers are taken only after both vectors are full, so no later push_back can move the rows
  // they point to.
  std::vector<const core::Variables*> a, d;
  for (const auto& r : asset_rows) a.push_back(&r);
  for (const auto& r : debt_rows) d.push_back(&r);
  return tax::AssetScreenTotalsOf(a, d);
}

// Only variables that exist and hold numbers are set. A missing or text variable is skipped
// without an error.
void StoreAssetTotals(const tax::AssetScreenTotals& t, core::Variables& vars) {
  const std::pair<const char*, core::Decimal> lines[] = {
      {"I13_39", t.lines.assets_previous}, {"I13_40", t.lines.assets_current},
      {"I13_41", t.lines.debts_previous},  {"I13_42", t.lines.debts_current},
      {"I13_51", t.lines.debts_paid}};
  for (const auto& [name, value] : lines) {
    if (vars.Has(name) && vars.Type(name) == core::ValueType::kNumber) vars.SetNumber(name, value);
  }
}

void RegisterAssetsScreens(ScreenRegistry& screens, entry::ProfileRegistry& profiles,
                           entry::EntryContext& entry) {
  auto sh = std::make_shared<AssetsShared>();
  sh->profiles = &profiles;
  sh->entry = &entry;
  sh->hooks = std::make_shared<entry::AssetsHooks>();
  // The previous screen 5 is looked up before being replaced, so Screen5 can still hand it codes
  // 56 to 58. The order of these two calls matters.
  if (const ScreenRoutine* before = screens.FindScreen(5)) sh->other_screen5 = *before;
  entry::RegisterAssetsProfiles(profiles, sh->hooks);
  screens.RegisterScreen(5, [sh](ScreenContext& c) { return Screen5(*sh, c); });
  screens.RegisterScreen(kScreenZoom,
                         [sh](ScreenContext& c) { return ZoomScreen(*sh, c, kScreenZoom); });
  screens.RegisterScreen(kScreenAssetsOnly,
                         [sh](ScreenContext& c) { return ZoomScreen(*sh, c, kScreenAssetsOnly); });
}

}  // namespace dodu::shell
