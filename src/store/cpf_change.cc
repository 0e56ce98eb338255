// MUDA_CPF: the CPF of one declaration changed in every table, or in none.
#include "store/cpf_change.h"

#include "core/ids.h"
#include "platform/paths.h"
#include "store/catalogue.h"
#include "store/folder_list.h"
#include "store/internal/routine_helpers.h"
#include "store/maintenance_messages.h"
#include "store/opener.h"
#include "store/rec_lock.h"
#include "store/upgrade.h"
#include "store/workarea_index.h"

namespace dodu::store {
namespace {

using internal::kErrorBox;
using internal::kInfoBox;

// Areas the exclusive opens use, away from the register and the work copies.
constexpr int kFirstArea = 100;

// Changes every record of `from` to `to` in the area's table; answers how many.
Result<int> ChangeRecords(WorkArea& area, const std::string& from, const std::string& to) {
  Table& t = area.table();
  DODU_ASSIGN_OR_RETURN(uint32_t count, t.RefreshCount());
  int changed = 0;
  for (uint32_t n = 1; n <= count; ++n) {
    DODU_ASSIGN_OR_RETURN(Record r, t.Read(RecNo{n}));
    DODU_ASSIGN_OR_RETURN(std::string cpf, r.GetTrimmed("CPF"));
    if (cpf != from) continue;
    const Record before = r;
    DODU_RETURN_IF_ERROR(r.PutText("CPF", to));
    if (Status st = t.Write(RecNo{n}, r); !st.ok()) {
      // The record may be on disk while its index entry is not: put the old
      // record back so that the table agrees with its index again and the
      // change run again finds it under the old CPF.
      (void)t.Write(RecNo{n}, before);
      return st;
    }
    ++changed;
  }
  return changed;
}

// Builds the catalogue indexes of a table held exclusively again from its
// records.
Status RebuildIndexes(OpenerContext& ctx, Table& t, const TableDef& def, const std::string& path) {
  DODU_ASSIGN_OR_RETURN(TableStamp stamp, t.Stamp());
  for (const IndexFile& f : CatalogueIndexFiles(ctx, def, path)) {
    DODU_RETURN_IF_ERROR(BuildIndexFile(ctx.env, t.file(), f.path, f.expression, stamp).status());
  }
  return Status::Ok();
}

}  // namespace

Result<CpfChangeResult> ChangeCpf(OpenerContext& ctx, WorkAreas& areas, const std::string& old_cpf,
                                  const std::string& new_cpf) {
  CpfChangeResult result;
  auto fail = [&](CpfChangeOutcome o, const std::string& text) {
    if (!text.empty()) ctx.sink.Box(kErrorBox, {text}, "");
    result.outcome = o;
    return result;
  };
  if (!core::ValCpf(ctx.sink, new_cpf, true)) return fail(CpfChangeOutcome::kInvalidNew, "");

  if (areas.Get(9) == nullptr) DODU_RETURN_IF_ERROR(ABERTURA(ctx, areas, 9));
  WorkArea& reg = *areas.Get(9);
  const int order = reg.active_order();
  DODU_RETURN_IF_ERROR(reg.SetOrder(1));
  auto restore = [&] { (void)reg.SetOrder(order); };
  DODU_ASSIGN_OR_RETURN(bool exists, reg.Seek(new_cpf));
  if (!exists) {
    // A register record of the new CPF that its order lost would get a twin.
    if (Status st = reg.VerifyOrderFor(new_cpf); !st.ok()) {
      restore();
      return st;
    }
  }
  if (exists) {
    restore();
    return fail(CpfChangeOutcome::kNewExists, msg::NewCpfExists());
  }
  DODU_ASSIGN_OR_RETURN(bool found, reg.Seek(old_cpf));
  if (!found) {
    restore();
    return fail(CpfChangeOutcome::kOldNotFound, msg::OldCpfNotFound());
  }
  const RecNo reg_rec = reg.recno();
  if (Status st = REC_LOCK(ctx, reg, 5); !st.ok()) {
    restore();
    return st;
  }
  auto unlock = [&] {
    reg.table().UnlockRecord(reg_rec);
    restore();
  };
  {
    DODU_ASSIGN_OR_RETURN(Record r, reg.Current());
    DODU_ASSIGN_OR_RETURN(std::string nusuat, r.GetTrimmed("NUSUAT"));
    if (!nusuat.empty() && nusuat != ctx.terminal && IsTerminalRunning(ctx, nusuat)) {
      unlock();
      return fail(CpfChangeOutcome::kOpenElsewhere, msg::CpfDeclarationOpen(nusuat));
    }
  }

  // Every other declaration table exclusively, before anything is written.
  for (int n = 1; n <= 21; ++n) {
    if (n != 9) areas.Close(n);
  }
  struct Opened {
    int area;
    const TableDef* def;
    std::string path;
  };
  std::vector<Opened> opened;
  auto close_all = [&] {
    for (const Opened& o : opened) areas.Close(o.area);
  };
  for (int n = 1; n <= 21; ++n) {
    if (n == 9) continue;
    const TableDef* def = FindTable(n);
    OpenRequest req;
    req.area = kFirstArea + n;
    req.number = n;
    req.file = platform::JoinPath(ctx.data_folder, TableFileName(*def, ctx.names()));
    req.exclusive = true;
    for (const IndexDef& k : def->keys) {
      req.keys.push_back({k.file.empty() ? "" : IndexFileName(k, TableFileName(*def, ctx.names())),
                          k.expression});
    }
    ctx.alias = TableFileName(*def, ctx.names()) + "X";
    Status st = ABREARQ(ctx, areas, req);
    ctx.alias.clear();
    if (!st.ok()) {
      close_all();
      unlock();
      if (st.IsLocked()) {
        result.busy_table = TableFileName(*def, ctx.names());
        return fail(CpfChangeOutcome::kBusy, msg::CpfTableBusy(result.busy_table));
      }
      return st;
    }
    opened.push_back({req.area, def, req.file});
  }

  // From here on a failure leaves part of the records changed; the register
  // is written last, so it still names the old CPF and the change can be run
  // again to complete it.
  auto incomplete = [&](Status st) {
    result.error = std::move(st);
    ctx.sink.Box(kErrorBox, {msg::CpfChangeIncomplete(), result.error.ToString()}, "");
    result.outcome = CpfChangeOutcome::kIncomplete;
    return result;
  };
  for (const Opened& o : opened) {
    Result<int> n = ChangeRecords(*areas.Get(o.area), old_cpf, new_cpf);
    if (!n.ok()) {
      // A change cut short between a key's removal and its insertion leaves
      // an index that lacks a record of its table; the table is still held,
      // so its indexes are built again for the next run to find every record.
      (void)RebuildIndexes(ctx, areas.Get(o.area)->table(), *o.def, o.path);
      close_all();
      unlock();
      return incomplete(n.status());
    }
    result.records += *n;
  }
  close_all();
  {
    auto write_register = [&]() -> Status {
      DODU_RETURN_IF_ERROR(reg.GoTo(reg_rec));
      DODU_ASSIGN_OR_RETURN(Record r, reg.Current());
      const Record before = r;
      DODU_RETURN_IF_ERROR(r.PutText("CPF", new_cpf));
      Status st = reg.WriteCurrent(r);
      // As for the tables: the register keeps the old CPF, so the change can
      // be run again.
      if (!st.ok()) (void)reg.WriteCurrent(before);
      return st;
    };
    Status st = write_register();
    unlock();
    if (!st.ok()) return incomplete(std::move(st));
    ++result.records;
  }
  ctx.sink.Box(kInfoBox, {msg::CpfChanged()}, "");
  result.outcome = CpfChangeOutcome::kChanged;
  return result;
}

}  // namespace dodu::store
