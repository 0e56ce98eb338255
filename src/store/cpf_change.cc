// MUDA_CPF: the CPF of one declaration changed in every table, or in none.
#include "store/cpf_change.h"

#include "core/ids.h"
#include "platform/env.h"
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
  // Under the lock of the table's indexes, as every change of them.
  IndexChangeLock& index_lock = t.index_lock();
  DODU_RETURN_IF_ERROR(index_lock.Take(platform::LockType::kExclusive));
  Status st = index_lock.AnnounceChange();
  for (const IndexFile& f : CatalogueIndexFiles(ctx, def, path)) {
    if (!st.ok()) break;
    st = BuildIndexFile(ctx.env, t.file(), f.path, f.expression, stamp).status();
  }
  index_lock.Release();
  return st;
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

  if (areas.Get(kRegisterArea) == nullptr) DODU_RETURN_IF_ERROR(ABERTURA(ctx, areas, 9));
  WorkArea& reg = *areas.Get(kRegisterArea);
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
    if (n != 9) areas.Close(WorkAreaId::OfTable(n));
  }
  struct Opened {
    WorkAreaId area;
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
    req.area = WorkAreaId::HeldAlone(n);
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

  // The intent first: from here on a failure leaves part of the records
  // changed; the register is written last, so it still names the old CPF, and
  // the intent lets the next start run the change again to complete it.
  const std::string intent = CpfChangeIntentPath(ctx.data_folder, old_cpf);
  if (Status st = platform::WriteFileAtomic(ctx.env, intent, old_cpf + " " + new_cpf + "\n");
      !st.ok()) {
    close_all();
    unlock();
    return st;
  }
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
  // A removal that fails leaves an intent the next start finds complete.
  (void)ctx.env.Remove(intent);
  ctx.sink.Box(kInfoBox, {msg::CpfChanged()}, "");
  result.outcome = CpfChangeOutcome::kChanged;
  return result;
}

std::string CpfChangeIntentPath(const std::string& data_folder, const std::string& old_cpf) {
  return platform::JoinPath(data_folder, "C" + old_cpf + ".JNL");
}

namespace {

bool ElevenDigits(const std::string& s) {
  if (s.size() != 11) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

Result<std::vector<std::string>> CompleteInterruptedCpfChanges(OpenerContext& ctx,
                                                              WorkAreas& areas) {
  std::vector<std::string> done;
  DODU_ASSIGN_OR_RETURN(std::vector<platform::DirEntry> entries, ctx.env.ListDir(ctx.data_folder));
  Status first;
  for (const platform::DirEntry& entry : entries) {
    const std::string& name = entry.name;
    // "C" + 11 digits + ".JNL", in any case.
    if (name.size() != 16 || (name[0] != 'C' && name[0] != 'c') ||
        !platform::EqualsIgnoreCase(name.substr(12), ".JNL")) {
      continue;
    }
    const std::string path = platform::JoinPath(ctx.data_folder, name);
    Result<std::string> text = platform::ReadWholeFile(ctx.env, path);
    if (!text.ok()) {
      if (first.ok()) first = text.status();
      continue;
    }
    const std::string old_cpf = text->substr(0, 11);
    const std::string new_cpf = text->size() >= 23 ? text->substr(12, 11) : "";
    if (!ElevenDigits(old_cpf) || !ElevenDigits(new_cpf) || name.substr(1, 11) != old_cpf) {
      if (first.ok()) first = Status::Corrupt(path + ": not an intent of a CPF change");
      continue;
    }
    Result<CpfChangeResult> r = ChangeCpf(ctx, areas, old_cpf, new_cpf);
    if (!r.ok()) {
      if (first.ok()) first = r.status();
      continue;
    }
    switch (r->outcome) {
      case CpfChangeOutcome::kChanged:
        done.push_back(old_cpf);
        break;
      case CpfChangeOutcome::kNewExists:
      case CpfChangeOutcome::kOldNotFound:
        // The register already names the new CPF: the change had completed
        // and only its intent was left.
        (void)ctx.env.Remove(path);
        break;
      case CpfChangeOutcome::kBusy:
      case CpfChangeOutcome::kOpenElsewhere:
        if (first.ok()) first = Status::Locked("CPF change " + old_cpf + " -> " + new_cpf);
        break;
      case CpfChangeOutcome::kIncomplete:
        if (first.ok()) first = r->error;
        break;
      case CpfChangeOutcome::kInvalidNew:
        if (first.ok()) first = Status::Corrupt(path + ": the new CPF is not valid");
        break;
    }
  }
  if (!first.ok()) return first;
  return done;
}

}  // namespace dodu::store
