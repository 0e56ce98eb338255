/*
 * Lets the operator pick the register taxpayers a bulk run works on, and then walks that list.
 * Total takes every live record after a count confirmation. Parcial snapshots the IMPRE marks,
 * clears them all to "N", runs the marking list, and reads the register again. It then writes the
 * snapshot's marks back and builds the list from the re-read. All writes go through WriteMarks
 * under the register's table lock. WalkMarkedTaxpayers shows each chosen taxpayer in a selection
 * frame, runs the caller's step, and grows a progress bar.
 */
#include "shell/internal/marked_taxpayers.h"

#include <algorithm>
#include <utility>

#include "core/codepage.h"
#include "entry/edita.h"
#include "entry/profile.h"
#include "screen/message_box.h"
#include "shell/internal/register_marking.h"
#include "shell/internal/screen_helpers.h"
#include "shell/internal/selection_frame.h"
#include "store/rec_lock.h"
#include "store/record_values.h"
#include "store/table.h"
#include "store/work_areas.h"

namespace dodu::shell {
namespace {

using core::Cp850;

// The number the Parcial list is both registered and opened under in MarkInList.
constexpr int kMarkingProfile = 51;
constexpr int kAlertStyle = 6;
using screen_helpers::kError;
constexpr int kYesNoStyle = 2;

// Every record of the register in area 9, in record order.
Result<std::vector<store::Record>> RegisterRecords(store::WorkAreas& areas) {
  store::WorkArea* reg = areas.Get(store::kRegisterArea);
  if (reg == nullptr) return Status::NotFound("IMP09 not open");
  std::vector<store::Record> out;
  // The count is refreshed first, so records appended since the last read are included. Record
  // numbers run from 1 to count, and any failed read abandons the whole list.
  DODU_ASSIGN_OR_RETURN(uint32_t count, reg->table().RefreshCount());
  for (uint32_t n = 1; n <= count; ++n) {
    DODU_ASSIGN_OR_RETURN(store::Record r, reg->table().Read(store::RecNo{n}));
    out.push_back(std::move(r));
  }
  return out;
}

// The live taxpayers of `records` that `take` accepts, in CPF order.
std::vector<MarkedTaxpayer> Taxpayers(const std::vector<store::Record>& records,
                                      const std::function<bool(const store::Record&)>& take) {
  std::vector<MarkedTaxpayer> out;
  for (const store::Record& r : records) {
    // Deleted records are skipped, and CPF and name are taken stripped.
    if (!r.deleted() && take(r)) out.push_back({store::StrippedOr(r, "CPF"), store::StrippedOr(r, "NOMECONTR")});
  }
  // Sorted by CPF as strings. std::sort is not stable, so two records with the same CPF come out
  // in no set order.
  std::sort(out.begin(), out.end(),
            [](const MarkedTaxpayer& a, const MarkedTaxpayer& b) { return a.cpf < b.cpf; });
  return out;
}

// Writes IMPRE of every record of the register as `value` says (nullopt:
// leaves it), under the register's table lock.
Status WriteMarks(
    store::OpenerContext& ctx, store::WorkAreas& areas,
    const std::function<std::optional<std::string>(uint32_t, const store::Record&)>& value) {
  store::WorkArea* reg = areas.Get(store::kRegisterArea);
  if (reg == nullptr) return Status::NotFound("IMP09 not open");
  // Nothing is written unless the lock is obtained, and a lock failure is returned as is.
  DODU_RETURN_IF_ERROR(store::FIL_LOCK(ctx, *reg, 5));
  // The work runs in a lambda so that every early return still reaches UnlockTable below.
  Status st = [&]() -> Status {
    DODU_ASSIGN_OR_RETURN(std::vector<store::Record> records, RegisterRecords(areas));
    // n is the 1-based record number, so it matches records[n - 1] and RecNo{n}.
    for (uint32_t n = 1; n <= records.size(); ++n) {
      store::Record r = records[n - 1];
      std::optional<std::string> v = value(n, r);
      // Records whose mark already equals the wanted value, or for which value gives nullopt, are
      // not rewritten.
      if (!v || store::TextOr(r, "IMPRE") == *v) continue;
      DODU_RETURN_IF_ERROR(r.PutText("IMPRE", *v));
      DODU_RETURN_IF_ERROR(reg->table().Write(store::RecNo{n}, r));
    }
    return Status::Ok();
  }();
  reg->table().UnlockTable();
  return st;
}

// "Parcial": the marking list over the register with every mark cleared;
// the marks it held before (the print run's) are given back afterwards.
Result<std::vector<MarkedTaxpayer>> MarkInList(store::OpenerContext& ctx, store::WorkAreas& areas,
                                               entry::EntryContext& ec, const std::string& title) {
  // The snapshot is taken before clearing, so the marks that were there can be restored
  // afterwards.
  DODU_ASSIGN_OR_RETURN(std::vector<store::Record> before, RegisterRecords(areas));
  // Every record starts the list as "N", so only what the operator marks now counts.
  DODU_RETURN_IF_ERROR(WriteMarks(
      ctx, areas, [](uint32_t, const store::Record&) { return std::optional<std::string>("N"); }));
  entry::Profile profile = RegisterMarkingProfile(ec, PlainRegisterMarking(kMarkingProfile, title));
  entry::ProfileRegistry lists;
  lists.Register(kMarkingProfile, [profile](entry::EntryContext&, int) -> Result<entry::Profile> {
    return profile;
  });
  // These statuses are held, not returned at once, so the old marks are written back even if the
  // list or the re-read failed. Errors are then reported in this order: the list, the re-read, the
  // restore.
  Status shown = entry::EDITA(ec, lists, kMarkingProfile).status();
  Result<std::vector<store::Record>> after = RegisterRecords(areas);
  const Status given_back =
      WriteMarks(ctx, areas, [&](uint32_t n, const store::Record&) -> std::optional<std::string> {
        // Records added during the list lie past the snapshot and keep the mark they were given.
        if (n > before.size()) return std::nullopt;
        return store::TextOr(before[n - 1], "IMPRE");
      });
  DODU_RETURN_IF_ERROR(shown);
  DODU_RETURN_IF_ERROR(after.status());
  DODU_RETURN_IF_ERROR(given_back);
  // Built from the copy read before the restore. The operator's marks therefore choose the
  // taxpayers, even though the register again holds the earlier marks.
  return Taxpayers(*after, [](const store::Record& r) { return store::StrippedOr(r, "IMPRE") == "S"; });
}

std::string Centred(const std::string& text) {
  // Centred on 80 columns: a 20-character text gets 30 leading spaces, and a text of 80 or more
  // characters gets none.
  const size_t pad = text.size() < 80 ? (80 - text.size()) / 2 : 0;
  return std::string(pad, ' ') + text;
}

using screen_helpers::Count3;

}  // namespace

Result<std::optional<std::vector<MarkedTaxpayer>>> ChooseMarkedTaxpayers(
    screen::Toolkit& tk, store::OpenerContext& ctx, store::WorkAreas& areas,
    entry::EntryContext& ec, const MarkingChoice& choice) {
  // An empty answer means no button was chosen, "2" means the second button (Total), and any other
  // answer takes the Parcial path.
  const std::string answer =
      screen::AVISOSN(tk, choice.lines, kAlertStyle, {"&Parcial", "&Total "});
  // An engaged Result holding nullopt means the operator gave up, which is kept separate from an
  // error Status.
  if (answer.empty()) return std::optional<std::vector<MarkedTaxpayer>>();
  std::vector<MarkedTaxpayer> list;
  if (answer == "2") {
    DODU_ASSIGN_OR_RETURN(std::vector<store::Record> records, RegisterRecords(areas));
    list = Taxpayers(records, [](const store::Record&) { return true; });
    if (list.empty()) {
      (void)screen::AVISOSN(tk, std::vector<std::string>{Cp850(kNoTaxpayers)}, kError);
      return std::optional<std::vector<MarkedTaxpayer>>();
    }
    // The confirmation text gets the count formatted by Count3, and only "S" lets the Total run go
    // on.
    if (screen::AVISOSN(tk, choice.confirm_total(Count3(list.size())), kYesNoStyle) != "S") {
      return std::optional<std::vector<MarkedTaxpayer>>();
    }
  } else {
    DODU_ASSIGN_OR_RETURN(list, MarkInList(ctx, areas, ec, choice.list_title));
  }
  // The Total path has already rejected an empty list, so this check catches a Parcial list with
  // nothing marked.
  if (list.empty()) {
    (void)screen::AVISOSN(tk, std::vector<std::string>{Cp850(kNoneMarked1), Cp850(kNoneMarked2)},
                          kError);
    return std::optional<std::vector<MarkedTaxpayer>>();
  }
  return std::optional<std::vector<MarkedTaxpayer>>(std::move(list));
}

// Same body as MarkInRegister in marked_taxpayer_run.cc: the filter limits both what may be marked
// and what is listed.
Status MarkInRegister(entry::EntryContext& ec, int number, const std::string& title,
                      std::function<bool(const store::Record&)> filter) {
  RegisterMarking m = PlainRegisterMarking(number, title);
  if (filter) m.markable = filter;
  entry::Profile profile = RegisterMarkingProfile(ec, std::move(m));
  if (filter) profile.filter = filter;
  // A list of its own: other lists of the register share the number.
  entry::ProfileRegistry lists;
  lists.Register(number,
                 [profile](entry::EntryContext&, int) -> Result<entry::Profile> { return profile; });
  return entry::EDITA(ec, lists, number).status();
}

WalkEnd WalkMarkedTaxpayers(screen::Toolkit& tk, const std::vector<MarkedTaxpayer>& list,
                            const std::string& folder, const std::string& progress,
                            const std::function<bool(const MarkedTaxpayer&)>& step) {
  WalkEnd end;
  SelectionFrame frame(tk);
  frame.Open(folder, false);
  tk.SetStatusLine(Centred(Cp850(kEscStops)));
  std::string bar;
  // Unlike RunMarkedTaxpayers, Esc is also checked before the first taxpayer. Giving up sets
  // abandoned, while a false step sets stopped.
  for (size_t i = 0; i < list.size(); ++i) {
    if (tk.PollEsc() &&
        screen::AVISOSN(tk, std::vector<std::string>{"Abandona a " + progress + "?"},
                        kYesNoStyle) == "S") {
      end.abandoned = true;
      break;
    }
    frame.Show(list[i].cpf, list[i].name, folder);
    frame.FreeLine(6, progress);
    tk.Flush();
    if (!step(list[i])) {
      end.stopped = true;
      break;
    }
    // Counted only after step succeeds, so a taxpayer whose step ended the walk is not included in
    // done.
    ++end.done;
    // The bar reaches its full width with the last taxpayer.
    const size_t marks = (i + 1) * kBarWidth / list.size() - i * kBarWidth / list.size();
    frame.MOSTRADOR(bar, static_cast<int>(marks), 1);
  }
  frame.Close();
  tk.SetStatusLine("");
  return end;
}

}  // namespace dodu::shell
