/*
 * Installs callbacks into a SelectionContext's hooks. These cover a register list whose lines can
 * show details and warnings, and a picker for status codes. A load hook refreshes the session
 * settings before each load, and a run hook reports whether the selection should end. The lambdas
 * capture the context, session and station by reference, so those must outlive the hooks.
 */
#include "shell/internal/selection_session.h"

#include "entry/lookup.h"
#include "entry/lookup_list.h"
#include "shell/internal/selection_windows.h"
#include "store/opener.h"
#include "store/record_values.h"

namespace dodu::shell {

void UseRegisterList(SelectionContext& s) {
  s.hooks.register_list =
      [&s](
          const entry::RegisterListRequest& request) -> Result<std::optional<entry::RegisterPick>> {
    entry::EntryContext ec{s.tk, s.ctx, s.areas, s.entry_state};
    entry::RegisterListHooks hooks;
    // The line's CPF is looked up again in the register area by MOS_DETAL, and its status is
    // dropped.
    hooks.details = [&s](const store::Record& line) {
      (void)MOS_DETAL(s, store::TextOr(line, "CPF"));
    };
    // The list is over area 9 with the line current: the warnings of that line.
    hooks.warnings = [&s](const store::Record&) { (void)MOS_PEND(s); };
    return entry::RegisterList(ec, request, hooks);
  };
  s.hooks.status_list = [&s]() -> std::optional<int> {
    // Only an area not yet open is opened here. A failed open means no pick.
    if (s.areas.Get(store::kStatusArea) == nullptr && !store::ABERTURA(s.ctx, s.areas, 66).ok())
      return {};
    // A successful ABERTURA is not taken as proof that the area is present.
    if (s.areas.Get(store::kStatusArea) == nullptr) return {};
    entry::EntryContext ec{s.tk, s.ctx, s.areas, s.entry_state};
    entry::LookupList list;
    list.area = store::kStatusArea;
    list.title = "Estatus";
    list.rect = {5, 20, 17, 45};
    list.columns = {{"COD", "", "99", "Cod", "", false, {}},
                    {"DESCRICAO", "", "", "Descricao", "", false, {}}};
    Result<std::optional<entry::LookupPick>> pick = entry::HBROWSE(ec, list);
    // An error, a list left without a pick, or an unreadable COD all give no code.
    if (!pick.ok() || !*pick) return {};
    Result<core::Decimal> code = (*pick)->record.GetNumber("COD");
    if (!code.ok()) return {};
    return static_cast<int>(code->ToScaled(0));
  };
}

void UseDeclarationSession(SelectionContext& s, declaration::DeclarationSession& session,
                           std::function<declaration::SessionSettings()> settings) {
  s.hooks.load = [&session, settings = std::move(settings)](const declaration::LoadRequest& request) {
    // Settings are fetched on every load, so changes made between loads apply. With no function,
    // the session keeps its current settings.
    if (settings) session.set_settings(settings());
    return session.Load(request);
  };
}

}  // namespace dodu::shell

namespace dodu::shell {

void UseDeclarationMenu(SelectionContext& s, Station& station, declaration::DeclarationSession& session,
                        const DeclarationRunOptions& options) {
  s.hooks.run_declaration = [&station, &session, options]() {
    Result<DeclarationResult> r = RunDeclaration(station, session, options);
    // 1 ends the selection, either after a failed run or when the result asks for it. Otherwise
    // the result is 0.
    return (!r.ok() || r->selection_ends) ? 1 : 0;
  };
}

}  // namespace dodu::shell
