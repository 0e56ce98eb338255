/*
 * Batch updates over declaration tables of the data folder: clearing 0.01 markers, setting NOVREG
 * and filling municipality codes. ChangeEveryRecord walks one table through TableWalk and asks a
 * Change callback whether each record needs work. When it does, the record is locked, read again
 * and written. FillMunicipalityCodes takes the same path with its own lock wait. Records of
 * taxpayers whose declaration is open at another running terminal, as found by
 * OpenAtOtherTerminals, are left alone and listed in the report, and NotChangedLines turns that
 * list into message lines.
 */
#include "shell/internal/folder_updates.h"

#include <functional>
#include <map>
#include <utility>

#include "core/codepage.h"
#include "core/decimal.h"
#include "core/id_format.h"
#include "core/picture.h"
#include "handover/municipality_lookup.h"
#include "platform/env.h"
#include "platform/paths.h"
#include "shell/internal/form_values.h"
#include "store/catalogue.h"
#include "store/folder_list.h"
#include "store/opener.h"
#include "store/rec_lock.h"
#include "store/rec_lock_wait.h"
#include "store/record_values.h"
#include "store/table.h"

namespace dodu::shell {
namespace {

using form_values::Trim;

// Declaration table `n` of the data folder open in its own area for the walk;
// closed again at the end when this walk opened it.
class TableWalk {
 public:
  // Open must succeed before area() is called.
  TableWalk(store::OpenerContext& ctx, store::WorkAreas& areas, int n)
      : ctx_(ctx), areas_(areas), n_(n) {}
  // Closes only an area that Open itself opened, so a table that was open before the walk stays
  // open.
  ~TableWalk() {
    if (opened_) areas_.Close(store::WorkAreaId::OfTable(n_));
  }
  // Not copyable, so the area is closed at most once.
  TableWalk(const TableWalk&) = delete;
  TableWalk& operator=(const TableWalk&) = delete;

  Status Open() {
    if (areas_.Get(store::WorkAreaId::OfTable(n_)) == nullptr) {
      DODU_RETURN_IF_ERROR(store::ABERTURA(ctx_, areas_, n_));
      opened_ = true;
    }
    area_ = areas_.Get(store::WorkAreaId::OfTable(n_));
    if (area_ == nullptr) return Status::NotFound("declaration table " + std::to_string(n_));
    // hide_deleted is set on the area the walk uses, whether or not this walk opened it.
    area_->hide_deleted = true;
    return Status::Ok();
  }
  store::WorkArea& area() { return *area_; }

 private:
  store::OpenerContext& ctx_;
  store::WorkAreas& areas_;
  const int n_;
  bool opened_ = false;
  store::WorkArea* area_ = nullptr;
};

// What a walk does with one record: false when it needs no change; otherwise
// the change is made in `r`.
using Change = std::function<Result<bool>(store::Record& r)>;

// Walks table `n`, changing under REC_LOCK(2) every record `change` asks for,
// except those of the taxpayers in `skip`.
Result<FolderUpdateReport> ChangeEveryRecord(store::OpenerContext& ctx, store::WorkAreas& areas,
                                             int n, const Change& change) {
  // The terminal check runs before the table is opened, so a failure there opens nothing.
  DODU_ASSIGN_OR_RETURN(std::set<std::string> skip, OpenAtOtherTerminals(ctx));
  TableWalk walk(ctx, areas, n);
  DODU_RETURN_IF_ERROR(walk.Open());
  store::WorkArea& a = walk.area();
  FolderUpdateReport report;
  for (Status s = a.Top();; s = a.Skip()) {
    DODU_RETURN_IF_ERROR(s);
    if (a.eof()) break;
    DODU_ASSIGN_OR_RETURN(store::Record seen, a.Current());
    const std::string cpf = store::StrippedOr(seen, "CPF");
    // This first call to change only decides whether work is needed; its edits to `seen` are
    // discarded.
    DODU_ASSIGN_OR_RETURN(bool needed, change(seen));
    if (!needed) continue;
    // A skipped taxpayer or a refused lock puts the CPF in not_changed, and the walk goes on.
    if (skip.count(cpf) > 0 || !store::REC_LOCK(ctx, a, 2).ok()) {
      report.not_changed.insert(cpf);
      continue;
    }
    const store::RecNo at = a.recno();
    // Read again under the lock: another station may have written it meanwhile.
    Status written = [&]() -> Status {
      DODU_ASSIGN_OR_RETURN(store::Record r, a.Current());
      // change runs a second time on the fresh record, so it must decide from the record alone. A
      // record that no longer needs work is released unwritten and not counted.
      DODU_ASSIGN_OR_RETURN(bool still, change(r));
      if (!still) return Status::Ok();
      DODU_RETURN_IF_ERROR(a.WriteCurrent(r));
      ++report.records_changed;
      return Status::Ok();
    }();
    // The lock is released before the write's status is looked at, so an error still leaves the
    // record unlocked.
    a.table().UnlockRecord(at);
    // Any read or write error ends the walk, and records already written stay written.
    DODU_RETURN_IF_ERROR(written);
  }
  return report;
}

}  // namespace

Result<std::set<std::string>> OpenAtOtherTerminals(store::OpenerContext& ctx) {
  std::set<std::string> cpfs;
  // The file name comes from table 9's catalogue entry and is looked for with the .DBF extension
  // in the data folder. No such file gives an empty set.
  const std::string base = store::TableFileName(*store::FindTable(9), ctx.names());
  std::optional<std::string> path =
      store::FindExisting(ctx, platform::JoinPath(ctx.data_folder, base + ".DBF"));
  if (!path) return cpfs;
  DODU_ASSIGN_OR_RETURN(std::unique_ptr<store::Table> reg,
                        store::Table::Open(ctx.env, *path, store::Sharing::kShared));
  std::map<std::string, bool> running;  // each terminal probed once
  DODU_RETURN_IF_ERROR(
      store::ForEachLive(*reg, [&](store::RecNo, const store::Record& r) -> Status {
        const std::string nusuat = store::StrippedOr(r, "NUSUAT");
        // Records without NUSUAT, and those of this terminal (compared against the trimmed
        // ctx.terminal), are ignored.
        if (nusuat.empty() || nusuat == Trim(ctx.terminal)) return Status::Ok();
        auto [it, fresh] = running.try_emplace(nusuat, false);
        // Example: five records of terminal "03" probe IsTerminalRunning once and reuse the answer
        // four times.
        if (fresh) it->second = store::IsTerminalRunning(ctx, nusuat);
        if (it->second) cpfs.insert(store::StrippedOr(r, "CPF"));
        return Status::Ok();
      }));
  return cpfs;
}

Result<FolderUpdateReport> ClearCentMarkers(store::OpenerContext& ctx, store::WorkAreas& areas) {
  static constexpr const char* kMarkerFields[] = {"I1_4",  "I1_15", "I1_16", "I1_17", "I1_18",
                                                  "I1_32", "I1_33", "I1_37", "I1_38"};
  // FromScaled(1, 2) is 0.01. Only a field exactly equal to it is zeroed, so 0.02 or 0.10 stays as
  // it is.
  const core::Decimal cent = core::Decimal::FromScaled(1, 2);
  return ChangeEveryRecord(ctx, areas, 2, [&](store::Record& r) -> Result<bool> {
    bool changed = false;
    for (const char* field : kMarkerFields) {
      DODU_ASSIGN_OR_RETURN(core::Decimal v, r.GetNumber(field));
      if (v != cent) continue;
      DODU_RETURN_IF_ERROR(r.PutNumber(field, core::Decimal()));
      changed = true;
    }
    // A record counts as needing change when at least one of the nine fields was zeroed.
    return changed;
  });
}

Result<FolderUpdateReport> SetContactFlag(store::OpenerContext& ctx, store::WorkAreas& areas,
                                          bool send) {
  // Records that already hold the wanted NOVREG are neither locked nor counted.
  return ChangeEveryRecord(ctx, areas, 1, [send](store::Record& r) -> Result<bool> {
    DODU_ASSIGN_OR_RETURN(bool now, r.GetLogical("NOVREG"));
    if (now == send) return false;
    DODU_RETURN_IF_ERROR(r.PutLogical("NOVREG", send));
    return true;
  });
}

Result<FolderUpdateReport> FillMunicipalityCodes(store::OpenerContext& ctx, store::WorkAreas& areas,
                                                 FolderUpdateReport* partial) {
  // When `partial` is given, the caller keeps the counts gathered so far even if an error returns
  // early.
  FolderUpdateReport local;
  FolderUpdateReport& report = partial != nullptr ? *partial : local;
  DODU_ASSIGN_OR_RETURN(std::set<std::string> skip, OpenAtOtherTerminals(ctx));
  TableWalk walk(ctx, areas, 4);
  if (Status st = walk.Open(); !st.ok()) {
    // Any open failure is returned as a locked status, keeping the original text.
    return st.IsLocked() ? st : Status::Locked("assets table: " + st.ToString());
  }
  store::WorkArea& a = walk.area();
  std::map<std::pair<std::string, std::string>, std::string> codes;  // by name and state
  std::set<std::string> taxpayers;
  for (Status s = a.Top();; s = a.Skip()) {
    DODU_RETURN_IF_ERROR(s);
    if (a.eof()) break;
    DODU_ASSIGN_OR_RETURN(store::Record seen, a.Current());
    const std::string cpf = store::StrippedOr(seen, "CPF");
    taxpayers.insert(cpf);
    // declarations counts the distinct CPFs met so far, including records that have no
    // municipality data.
    report.declarations = static_cast<int>(taxpayers.size());
    const std::string name = store::StrippedOr(seen, "MUNICIMO");
    const std::string uf = store::StrippedOr(seen, "UFIMO");
    if (name.empty() || uf.empty()) continue;
    // Codes are cached by name and state, so each pair is looked up once. An empty code means no
    // match, and the record is passed over.
    auto [it, fresh] = codes.try_emplace({name, uf});
    if (fresh) {
      it->second = handover::FindMunicipalityCode(ctx.env, ctx.installation_folder, name, uf);
    }
    const std::string& code = it->second;
    if (code.empty()) continue;
    // A record that already holds the code counts as filled without being written.
    if (store::StrippedOr(seen, "CODMIMO") == code) {
      ++report.items_filled;
      continue;
    }
    if (skip.count(cpf) > 0) {
      report.not_changed.insert(cpf);
      continue;
    }
    // Tried at once; a station running this same fill holds a record only for
    // its write, so a refusal is looked at again for a second before the run
    // gives up.
    const store::RecNo at = a.recno();
    store::WaitRule rule{1000, true, ""};
    Status locked = store::WaitWhileLocked(ctx, rule, [&] { return a.table().LockRecord(at); });
    // Unlike ChangeEveryRecord, a single refused lock ends the whole fill, and a lock still held
    // and a cancelled wait both come back as Locked.
    if (!locked.ok()) {
      report.not_changed.insert(cpf);
      return locked.IsLocked() || locked.IsCancelled() ? Status::Locked("asset record") : locked;
    }
    Status written = [&]() -> Status {
      DODU_ASSIGN_OR_RETURN(store::Record r, a.Current());
      // Read again under the lock. A code written meanwhile is left as it is and not counted as
      // changed, though it still counts as filled.
      if (store::StrippedOr(r, "CODMIMO") == code) return Status::Ok();
      DODU_RETURN_IF_ERROR(r.PutText("CODMIMO", code));
      DODU_RETURN_IF_ERROR(a.WriteCurrent(r));
      ++report.records_changed;
      return Status::Ok();
    }();
    a.table().UnlockRecord(at);
    DODU_RETURN_IF_ERROR(written);
    ++report.items_filled;
  }
  return report;
}

// Example: six CPFs give the header line, a line of four and a line of two; an empty set gives no
// lines at all.
std::vector<std::string> NotChangedLines(const std::set<std::string>& cpfs) {
  std::vector<std::string> lines;
  if (cpfs.empty()) return lines;
  lines.push_back(core::Cp850("Não alterados ") + std::to_string(cpfs.size()) +
                  core::Cp850(" contribuinte(s) com a declaração aberta em outro terminal:"));
  std::string line;
  int on_line = 0;
  for (const std::string& cpf : cpfs) {
    if (on_line == 4) {
      lines.push_back(line);
      line.clear();
      on_line = 0;
    }
    // Each CPF is formatted through kCpfPicture, two spaces apart, four to a line.
    line += (line.empty() ? "" : "  ") + core::Transform(cpf, core::kCpfPicture);
    ++on_line;
  }
  lines.push_back(line);
  return lines;
}

}  // namespace dodu::shell
