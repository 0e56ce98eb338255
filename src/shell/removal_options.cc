/*
 * Registers the removal menu actions: 16/1 removes declarations (or, when sub2 is 2, runs
 * DECLARA), 16/2 removes rural data and 16/3 recovers declarations. It also installs the
 * selection's single-taxpayer removal hook. Removing several taxpayers runs FECHA_PROV, MUDADIR to
 * the data folder, StartRemovalMarking, a marking list of its own and then RemoveMarkedTaxpayers.
 * After any removal, a CPF that no longer has a register record is blanked in the selection and in
 * ult_cpf. Failures go to the error box, and the action then reports false.
 */
#include "shell/internal/removal_options.h"

#include <string>
#include <vector>

#include "core/codepage.h"
#include "declaration/removal.h"
#include "entry/edita.h"
#include "entry/profile.h"
#include "platform/message_sink.h"
#include "shell/internal/register_marking.h"
#include "shell/internal/screen_helpers.h"
#include "store/folder_list.h"
#include "store/opener.h"
#include "store/work_areas.h"

namespace dodu::shell {
namespace {

using declaration::RemovalScope;

constexpr int kRemovalMarkingProfile = 51;

using screen_helpers::HasRuralActivity;

// A failure of the disk, told in the error box.
bool FailedWith(SelectionContext& s, const Status& st) {
  // Always returns false, so an action can return this call as its own result.
  s.ctx.sink.Box(static_cast<int>(platform::BoxStyle::kError), {st.ToString()}, "");
  return false;
}

// The selection's CPF and the terminal's last one no longer name a taxpayer
// when their register record went.
void ForgetRemovedCpf(SelectionContext& s) {
  store::WorkArea* reg = s.areas.Get(store::kRegisterArea);
  // Both the selection's CPF and the terminal's last CPF go through the same check.
  for (std::string* cpf : {&s.state.cpf, &s.ult_cpf}) {
    // An empty or all-blank CPF names nobody and is left as it is.
    if (cpf->find_first_not_of(' ') == std::string::npos) continue;
    bool live = false;
    if (reg != nullptr) {
      // The register is searched under order 1. The active order is saved first and restored even
      // when SetOrder(1) fails.
      const int order = reg->active_order();
      if (reg->SetOrder(1).ok()) {
        Result<bool> found = reg->Seek(*cpf);
        // A seek error counts as not found, so the CPF is blanked. The CPF is also blanked when
        // the register area is not open.
        live = found.ok() && *found;
      }
      (void)reg->SetOrder(order);
    }
    // Blanked to the same length, e.g. an 11-character CPF becomes 11 spaces.
    if (!live) *cpf = std::string(cpf->size(), ' ');
  }
}

// The marking list of EXCLUI's first chooser, then the deletion of the marked.
Result<bool> RemoveSeveral(SelectionContext& s, entry::EntryContext& ec,
                           declaration::Prompts& prompts, RemovalScope scope,
                           const char* title_utf8) {
  store::FECHA_PROV(s.areas);
  DODU_RETURN_IF_ERROR(store::MUDADIR(s.ctx, s.areas, s.ctx.data_folder, "").status());
  DODU_ASSIGN_OR_RETURN(declaration::MarkingStart start,
                        declaration::StartRemovalMarking(s.ctx, s.areas, prompts, scope));
  // When the start step declines, nothing is listed or removed and the action reports false.
  if (!start.go) return false;

  RegisterMarking m = PlainRegisterMarking(kRemovalMarkingProfile, core::Cp850(title_utf8));
  // With rural_only set, the same predicate both restricts which rows may be marked and filters
  // the rows shown.
  if (start.rural_only) m.markable = HasRuralActivity;
  entry::Profile profile = RegisterMarkingProfile(ec, std::move(m));
  if (start.rural_only) profile.filter = HasRuralActivity;
  // A list of its own: the hand-over's list has the same number and another title.
  entry::ProfileRegistry lists;
  // The registry captures its own copy of the profile; only number 51 is registered in it.
  lists.Register(kRemovalMarkingProfile,
                 [profile](entry::EntryContext&, int) -> Result<entry::Profile> { return profile; });
  // Only the status of EDITA is checked; the key that ended the list is not used.
  DODU_RETURN_IF_ERROR(entry::EDITA(ec, lists, kRemovalMarkingProfile).status());

  DODU_ASSIGN_OR_RETURN(bool removed,
                        declaration::RemoveMarkedTaxpayers(s.ctx, s.areas, prompts, scope,
                                                           start.rural_only,
                                                           core::Cp850(title_utf8),
                                                           start.impre_before));
  // Only a removal that reported success clears CPFs that now point at no register record.
  if (removed) ForgetRemovedCpf(s);
  return removed;
}

}  // namespace

void RegisterRemovalOptions(ActionRegistry& registry, SelectionContext& s, entry::EntryContext& ec,
                            declaration::Prompts& prompts) {
  // The hook returns nothing. Errors are shown in the box, and a successful removal clears stale
  // CPFs.
  s.hooks.remove = [&s, &prompts](const std::string& cpf) {
    Result<bool> r = declaration::RemoveOneTaxpayer(s.ctx, s.areas, prompts, cpf,
                                                    RemovalScope::kDeclaration,
                                                    core::Cp850(kRemoveDeclarationsTitle));
    if (!r.ok()) {
      FailedWith(s, r.status());
      return;
    }
    if (*r) ForgetRemovedCpf(s);
  };
  registry.Register(16, 1, [&s, &ec, &prompts](ActionContext& c) {
    // Sub-option 2 runs DECLARA with 16 instead of the marking list.
    if (c.sub2 == 2) {
      Result<bool> r = DECLARA(s, 16);
      return r.ok() ? *r : FailedWith(s, r.status());
    }
    Result<bool> r =
        RemoveSeveral(s, ec, prompts, RemovalScope::kDeclaration, kRemoveDeclarationsTitle);
    return r.ok() ? *r : FailedWith(s, r.status());
  });
  registry.Register(16, 2, [&s, &ec, &prompts](ActionContext&) {
    Result<bool> r = RemoveSeveral(s, ec, prompts, RemovalScope::kRuralData, kRemoveRuralTitle);
    return r.ok() ? *r : FailedWith(s, r.status());
  });
  registry.Register(16, 3, [&s, &prompts](ActionContext&) {
    store::FECHA_PROV(s.areas);
    if (Status st = store::MUDADIR(s.ctx, s.areas, s.ctx.data_folder, "").status(); !st.ok()) {
      return FailedWith(s, st);
    }
    Result<declaration::RecoveryReport> r = declaration::RecoverDeclarations(
        s.ctx, s.areas, prompts, core::Cp850(kRecoverTitle));
    // Recovery reports true only when at least one declaration was recovered.
    return r.ok() ? r->recovered > 0 : FailedWith(s, r.status());
  });
}

}  // namespace dodu::shell
