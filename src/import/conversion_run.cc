/*
 * Runs the conversion of the marked taxpayers of a selection list. RunMarked walks the entries,
 * keeps the counters and calls one step per marked taxpayer. ConvertMarked supplies that step: it
 * asks before a departure or final-estate declaration, may point the writes at another data
 * folder, and imports the file. FolderSwitch restores the station's folder when the step returns.
 * EndGroupedRun ends a batch that holds its tables: it commits and reports each taxpayer whose
 * writes never became durable.
 */
#include "import/conversion_run.h"

#include "core/codepage.h"
#include "import/held_tables.h"
#include "import/internal/marked_run.h"
#include "platform/paths.h"

namespace dodu::import {
namespace {

// Restores the station's data folder when a taxpayer written elsewhere is done.
class FolderSwitch {
 public:
  // The folder is saved at construction, so the destructor restores the one in use before this
  // taxpayer.
  FolderSwitch(store::OpenerContext& ctx, store::WorkAreas& areas)
      : ctx_(ctx), areas_(areas), saved_(ctx.data_folder) {}
  void To(const std::string& folder) {
    // Tables 1 to 21 are closed first, so no work area stays open on the previous folder's files.
    for (int n = 1; n <= 21; ++n) areas_.Close(store::WorkAreaId::OfTable(n));
    ctx_.data_folder = folder;
  }
  ~FolderSwitch() {
    // When To was never called the folder is unchanged and nothing is closed.
    if (ctx_.data_folder == saved_) return;
    for (int n = 1; n <= 21; ++n) areas_.Close(store::WorkAreaId::OfTable(n));
    ctx_.data_folder = saved_;
  }

 private:
  store::OpenerContext& ctx_;
  store::WorkAreas& areas_;
  std::string saved_;
};

bool NeedsRegistered(ImportMode mode) {
  return mode == ImportMode::kReceipts || mode == ImportMode::kLeao ||
         mode == ImportMode::kRuralBook;
}

}  // namespace

namespace internal {

Counters RunMarked(const std::vector<ListingEntry>& entries, RunObserver& observer,
                   const std::string& abandon,
                   const std::function<void(const ListingEntry&, Counters&)>& one) {
  Counters c;
  for (const ListingEntry& e : entries) c.to_convert += e.marked ? 1 : 0;
  c.remaining = c.to_convert;
  observer.ShowCounters(c, true);
  for (const ListingEntry& e : entries) {
    // An unmarked entry counts as not converted and leaves `remaining` untouched.
    if (!e.marked) {
      ++c.not_converted;
      continue;
    }
    one(e, c);
    --c.remaining;
    observer.ShowCounters(c, false);
    // Esc is looked at only while taxpayers remain; an abandon returns the counters so far.
    if (c.remaining > 0 && observer.EscPending() && observer.Confirm({abandon})) break;
  }
  return c;
}

void EndGroupedRun(HeldTables& run, DurableOutcomes& outcomes, RunObserver& observer,
                   Counters& counters, int Counters::*lost,
                   const std::function<ListingEntry(const std::string& cpf)>& entry_of) {
  // The snapshot lets the counters be shown again only when the commit changed them.
  const Counters before_commit = counters;
  const Status committed = run.Commit();
  for (const std::string& cpf : outcomes.NeverDurable()) {
    // `lost` picks which counter takes each taxpayer whose writes were never durable.
    ++(counters.*lost);
    observer.Refused(entry_of(cpf),
                     Status::IoError(core::Cp850(
                         "não gravado em disco (completado na próxima execução, se possível)")));
  }
  // A failed commit is reported once, with an empty entry.
  if (!committed.ok()) observer.Refused(ListingEntry{}, committed);
  if (!(counters == before_commit)) observer.ShowCounters(counters, false);
}

}  // namespace internal

Counters ConvertMarked(store::OpenerContext& ctx, store::WorkAreas& areas,
                       const std::string& folder, const std::vector<ListingEntry>& entries,
                       ImportMode mode, const ConversionInputs& in, RunObserver& observer,
                       const LocateFn& locate) {
  // A copy, so a missing `confirm` can route to the observer without changing the caller's inputs.
  ConversionInputs inputs = in;
  if (!inputs.confirm)
    inputs.confirm = [&](const std::vector<std::string>& l) { return observer.Confirm(l); };
  return internal::RunMarked(
      entries, observer, core::Cp850("Abandona a conversão dos dados? S/N"),
      [&](const ListingEntry& e, Counters& c) {
        // The first five characters of ORIGEM; a shorter ORIGEM is taken whole.
        const std::string kind = e.origem.substr(0, 5);
        if ((kind == "Saida" || kind == "Final") &&
            !observer.Confirm({"Essa foi uma declaracao " + kind + ".",
                               "Deseja converte-la para uma retificacao?"})) {
          // A declined taxpayer still lowers `remaining`, since RunMarked does so after each step.
          ++c.not_converted;
          observer.Declined(e, kind);
          return;
        }
        // Built per taxpayer, so its destructor restores the folder before the next one.
        FolderSwitch folder_switch(ctx, areas);
        // Capital gains go to a taxpayer found in another folder as well,
        // instead of starting him here.
        if ((NeedsRegistered(mode) || mode == ImportMode::kGains) && locate) {
          Result<Existing> here = ReadExisting(ctx, areas, e.cpf);
          // Another folder is looked up only when the destination answered and the taxpayer is not
          // registered there; a read error keeps the destination.
          if (here.ok() && !here->registered) {
            if (std::optional<std::string> other = locate(e.cpf)) folder_switch.To(*other);
          }
        }
        // The file is taken from the listing's `folder` even when the data folder was switched.
        Result<ImportOutcome> r =
            ImportFile(ctx, areas, platform::JoinPath(folder, e.file_name), mode, inputs);
        if (r.ok()) {
          ++c.converted;
          observer.Converted(e, *r);
        } else {
          // Every failed import counts under " Já existente".
          ++c.existing;
          observer.Refused(e, r.status());
        }
      });
}

}  // namespace dodu::import
