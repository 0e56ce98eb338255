/*
 * Opens a browse for a registered profile and returns the key that ended it. EDITA builds the
 * profile, hides deleted records and disables Alt U around the browse. MOSTRA picks and selects
 * the work area, draws the window if the frame asks for one, and runs a RecordBrowser. It then
 * closes that window and syncs every open table to disk.
 */
#include "entry/edita.h"

#include <utility>

#include "entry/record_browser.h"

namespace dodu::entry {

// Syncs every writable open table, carrying on past failures, and returns the first error.
Status CommitAll(store::WorkAreas& areas) {
  Status first;
  for (store::WorkAreaId open : areas.OpenAreas()) {
    store::WorkArea* a = areas.Get(open);
    if (a == nullptr) continue;
    if (a->table().read_only()) continue;
    Status st = a->table().file().Sync();
    if (first.ok() && !st.ok()) first = st;
  }
  return first;
}

Result<screen::Key> MOSTRA(EntryContext& ec, Profile& profile, BrowseRect rect, int frame,
                           store::WorkAreaId area) {
  // An explicitly named area wins, then the profile's, then whatever area is current.
  const store::WorkAreaId number =
      area.named() ? area : (profile.area.named() ? profile.area : ec.areas.current());
  store::WorkArea* wa = ec.areas.Get(number);
  if (wa == nullptr)
    return Status::NotFound("work area " + std::to_string(number.number()) + " is empty");
  ec.areas.Select(number);
  // A refusal from before_show returns an empty key without browsing.
  if (profile.hooks.before_show && !profile.hooks.before_show(ec)) return screen::Key();
  screen::Toolkit& tk = ec.tk;
  const screen::ColourSettings& cs = tk.colours();
  // Frame 0 draws no window. Frame 6 uses the lookup window, and only frames 1 and 6 close it
  // afterwards.
  const int window = frame == 6 ? kLookupWindow : kBrowseWindow;
  if (frame != 0) {
    tk.REDEFJAN(window, cs.COR_TEL1, cs.COR_TEL2, cs.COR_TEL3, rect.top, rect.left, rect.bottom,
                rect.right, 2);
    tk.ABREJAN(window);
    if (!profile.title.empty())
      tk.Frame(rect.top, rect.left, rect.bottom, rect.right, static_cast<screen::Attr>(cs.COR_TEL2),
               profile.title);
  }
  RecordBrowser browser(ec, profile, *wa, rect);
  Status st = browser.Init();
  Result<screen::Key> key = screen::Key();
  if (st.ok()) {
    key = browser.Run();
  } else if (st.code() != StatusCode::kInvalid) {
    key = st;
  }
  if (frame == 1 || frame == 6) tk.FECHAJAN(window);
  Status committed = CommitAll(ec.areas);
  // A browse error takes precedence; a sync error is reported only when the browse itself
  // succeeded.
  if (key.ok() && !committed.ok()) return committed;
  return key;
}

Result<screen::Key> EDITA(EntryContext& ec, const ProfileRegistry& registry, int number,
                          int option) {
  DODU_ASSIGN_OR_RETURN(Profile profile, registry.Build(ec, number, option));
  const store::WorkAreaId area = profile.area.named() ? profile.area : ec.areas.current();
  store::WorkArea* wa = ec.areas.Get(area);
  if (wa == nullptr)
    return Status::NotFound("work area " + std::to_string(area.number()) + " is empty");
  wa->hide_deleted = true;
  ec.state.LASTECLA = screen::Key();
  ec.state.OPC = number;
  const screen::Key alt_u = screen::Key::Alt('U');
  // Alt U is unbound for the browse and its previous action restored afterwards, whatever the
  // browse returned.
  screen::Toolkit::KeyAction outer = ec.tk.BindKey(alt_u, nullptr);
  Result<screen::Key> key = MOSTRA(ec, profile, profile.rect, profile.frame, area);
  (void)ec.tk.BindKey(alt_u, std::move(outer));
  return key;
}

}  // namespace dodu::entry
